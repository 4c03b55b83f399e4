/*
 * Writes routine headers, argument lists, the form directive and the uses clause as Basic source
 * text. The overrides build only the Basic wording and leave finding the place and changing the
 * source to helpers of the base class. A new routine takes its first line from BuildRoutineHeader,
 * and names for the form directive are checked before any text is built from them.
 */
#include "languages/basic/basic_refactor.h"

#include "engine/script_info.h"

namespace kv {

const TsxScriptRefactor::TArgumentSyntax& TsxBasicRefactor::BasicArguments() {
    static const TArgumentSyntax syntax{QStringLiteral("ByRef "), QStringLiteral(" AS "),
                                        QStringLiteral(", ")};
    return syntax;
}

std::unique_ptr<TsxScriptRefactor> TsxBasicRefactor::Create(TsxScript* AScript) {
    return std::make_unique<TsxBasicRefactor>(AScript);
}

QString TsxBasicRefactor::DoBuildMethodArgs(const TsxMethod* method) {
    return JoinArguments(MethodArguments(method), BasicArguments());
}

QString TsxBasicRefactor::BuildRoutineArgs(const TsxRoutineInfo* routine) {
    return JoinArguments(RoutineArguments(routine), BasicArguments());
}

bool TsxBasicRefactor::IsSeparatorChar(QChar c) {
    return c == u'\n' || c == u'\r' || c == u':';
}

QString TsxBasicRefactor::BuildRoutineHeader(const TsxRoutineInfo* AInfo) {
    QString args;
    const TsxVariablesInfo& vars = AInfo->Variables();
    for (int i = 0; i < vars.Count(); ++i) {
        const TsxVariableInfo* v = vars.Items(i);
        // Locals share this list with the arguments and carry a negative index, so only declared
        // arguments reach the header.
        if (v->ArgIndex < 0) continue;
        if (!args.isEmpty()) args += QLatin1String(", ");
        if (v->Modifier == moVar) args += QLatin1String("BYREF ");
        args += v->VarName;
        if (!v->TypeDecl.isEmpty()) args += QLatin1String(" AS ") + v->TypeDecl;
    }
    // Without arguments the parentheses go too, giving "SUB Name" and not "SUB Name()".
    if (!args.isEmpty()) args = QStringLiteral("(%1)").arg(args);
    if (!AInfo->IsFunction) return QStringLiteral("SUB %1%2").arg(AInfo->Name, args);
    const QString result =
        AInfo->ResultTypeDecl().isEmpty() ? QString() : QLatin1String(" AS ") + AInfo->ResultTypeDecl();
    // The three texts are filled in by one call, so a "%" inside a name or type is not taken for a
    // placeholder.
    return QStringLiteral("FUNCTION %1%2%3").arg(AInfo->Name, args, result);
}

int TsxBasicRefactor::DeclareRoutine(TsxRoutineInfo* AInfo) {
    // BuildRoutineHeader chooses by the same flag, so the block closes with the word that opened
    // it.
    const QString end = AInfo->IsFunction ? QStringLiteral("END FUNCTION") : QStringLiteral("END SUB");
    // The body starts on the empty line after the header.
    return InsertRoutine(AInfo, {BuildRoutineHeader(AInfo), QString(), end}, 1);
}

void TsxBasicRefactor::UpdateFormHeader(const QString& AFormClass, const QString& AFileName) {
    CheckIdentifier(AFormClass, QStringLiteral("form class name"));
    // The directive ends with its line.
    CheckFileName(AFileName, {QStringLiteral("\r"), QStringLiteral("\n")});
    const QString directive = QStringLiteral("#FORM %1, %2").arg(AFormClass, AFileName);
    // The CR deleted with the old directive leaves its LF to end the new one.
    ReplaceFormDirective(QStringLiteral("#FORM"), u'\r', directive, directive + QLatin1String("\r\n"));
}

void TsxBasicRefactor::AddUsedUnit(const QString& AUnitName) {
    // Without a directive the clause opens the text, as in the Base Language.
    static const TUsesSyntax syntax{{QStringLiteral("#FORM"), QStringLiteral("#CLASS")},
                                    QStringLiteral("\r\nuses\r\n  %1\r\n"),
                                    QStringLiteral("uses\r\n  %1\r\n")};
    AddUnitNames(AUnitName, syntax);
}

} // namespace kv
