/*
 * Builds Pascal text for edits to a script: argument lists, headers, a routine skeleton, the form
 * directive and the uses clause. Two paths lead to an argument list. Methods, properties and
 * BuildRoutineArgs work from separate arguments joined with one fixed set of separators, while
 * DeclareRoutine goes through RoutineDeclaration and BuildRoutineHeader to GroupedArguments, which
 * merges neighbours of one type. The finished text then goes to shared helpers that place it in
 * the script.
 */
#include "languages/base/nxo_pascal_refactor.h"

#include "engine/class_registry_method.h"
#include "engine/class_registry_property.h"
#include "engine/script_info.h"
#include "platform/rtl/strings.h"

namespace kv {

// A function-local static: the three strings are built on the first call, and the reference handed
// out stays valid afterwards.
const TsxScriptRefactor::TArgumentSyntax& TsxNXOPascalRefactor::PascalArguments() {
    static const TArgumentSyntax syntax{QStringLiteral("var "), QStringLiteral(": "), QStringLiteral("; ")};
    return syntax;
}

std::unique_ptr<TsxScriptRefactor> TsxNXOPascalRefactor::Create(TsxScript* AScript) {
    return std::make_unique<TsxNXOPascalRefactor>(AScript);
}

QString TsxNXOPascalRefactor::DoBuildMethodArgs(const TsxMethod* method) {
    return JoinArguments(MethodArguments(method), PascalArguments());
}

QString TsxNXOPascalRefactor::BuildRoutineArgs(const TsxRoutineInfo* routine) {
    return JoinArguments(RoutineArguments(routine), PascalArguments());
}

bool TsxNXOPascalRefactor::IsSeparatorChar(QChar c) {
    return c == u';';
}

// The brackets are added only around a non-empty list, so a method without arguments gives
// "procedure Name". Both values go into one arg call, which fills the markers in a single pass: a
// percent sign in the arguments is not taken for a marker.
QString TsxNXOPascalRefactor::BuildMethodHeader(const TsxMethod* meth) {
    const QString args = BuildMethodArgs(meth);
    const QString format =
        meth->ResultDataType() != tkNone ? QStringLiteral("function %1%2") : QStringLiteral("procedure %1%2");
    return format.arg(meth->Name(), args.isEmpty() ? QString() : QStringLiteral("(%1)").arg(args));
}

QString TsxNXOPascalRefactor::BuildPropertyDeclaration(const TsxProperty* prop) {
    const QString args = BuildPropertyArgs(prop);
    return QStringLiteral("property %1%2")
        .arg(prop->Name(), args.isEmpty() ? QString() : QStringLiteral("[%1]").arg(args));
}

// For A: Integer, B: Integer, var C: string the loop writes "A", then ", B", then closes the group
// with ": Integer" and goes on with "; var C"; the last type follows after the loop.
QString TsxNXOPascalRefactor::GroupedArguments(const TsxRoutineInfo* AInfo) {
    QString text;
    const TsxVariableInfo* previous = nullptr;
    auto closeGroup = [&text, &previous] {
        if (previous && !previous->TypeDecl.isEmpty()) text += QLatin1String(": ") + previous->TypeDecl;
    };
    const TsxVariablesInfo& vars = AInfo->Variables();
    for (int i = 0; i < vars.Count(); ++i) {
        const TsxVariableInfo* v = vars.Items(i);
        // Variables that are no arguments have a negative ArgIndex. They are skipped before
        // previous changes, so one between two arguments does not split a group.
        if (v->ArgIndex < 0) continue;
        if (previous && SameText(previous->TypeDecl, v->TypeDecl) && previous->Modifier == v->Modifier) {
            text += QLatin1String(", ");
        } else {
            // previous still points at the last argument of the old group, so its type has to be
            // written before the new name replaces it.
            closeGroup();
            if (!text.isEmpty()) text += QLatin1String("; ");
            if (v->Modifier == moVar) text += QLatin1String("var ");
        }
        text += v->VarName;
        previous = v;
    }
    closeGroup();
    return text.isEmpty() ? text : QStringLiteral("(%1)").arg(text);
}

QString TsxNXOPascalRefactor::BuildRoutineHeader(const TsxRoutineInfo* AInfo) {
    const QString args = GroupedArguments(AInfo);
    if (!AInfo->IsFunction) return QStringLiteral("procedure %1%2;").arg(AInfo->Name, args);
    const QString result =
        AInfo->ResultTypeDecl().isEmpty() ? QString() : QLatin1String(": ") + AInfo->ResultTypeDecl();
    return QStringLiteral("function %1%2%3;").arg(AInfo->Name, args, result);
}

// DeclareRoutine passes 2 as the index of the empty line; an override that adds lines before it
// must keep that index in step.
QStringList TsxNXOPascalRefactor::RoutineDeclaration(const TsxRoutineInfo* AInfo) {
    return {BuildRoutineHeader(AInfo), QStringLiteral("begin"), QString(), QStringLiteral("end;")};
}

int TsxNXOPascalRefactor::DeclareRoutine(TsxRoutineInfo* AInfo) {
    // The empty line between the body's opening and closing lines.
    return InsertRoutine(AInfo, RoutineDeclaration(AInfo), 2);
}

void TsxNXOPascalRefactor::UpdateFormHeader(const QString& AFormClass, const QString& AFileName) {
    CheckIdentifier(AFormClass, QStringLiteral("form class name"));
    // Any of these would end the directive or the comment around it.
    CheckFileName(AFileName, {QStringLiteral("}"), QStringLiteral("*)"), QStringLiteral("*/"),
                              QStringLiteral("\r"), QStringLiteral("\n")});
    // ExtractRemark splits the directive at its first comma, so the class name has to come first
    // and a comma in the file name does no harm.
    const QString directive = QStringLiteral("{$FORM %1, %2}").arg(AFormClass, AFileName);
    // A new directive goes inside a comment, as the designer writes it: the
    // text stays a unit of this language, and the directive is seen.
    ReplaceFormDirective(QStringLiteral("{$FORM"), u'}', directive,
                         QStringLiteral("(*%1*)\r\n").arg(directive));
}

void TsxNXOPascalRefactor::AddUsedUnit(const QString& AUnitName) {
    static const TUsesSyntax syntax{{QStringLiteral("{$FORM"), QStringLiteral("{$CLASS")},
                                    QStringLiteral("\r\nuses\r\n  %1;\r\n"),
                                    QStringLiteral("uses\r\n  %1;\r\n")};
    AddUnitNames(AUnitName, syntax);
}

} // namespace kv
