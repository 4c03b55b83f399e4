/*
 * Edits the source of a script unit by finding positions in its current text and storing the
 * changed text as a whole. The overridable members answer here with empty texts, zero or an
 * abstract error, and a language class builds its own on the shared steps: checking names, opening
 * the edit bracket, compiling so that symbols carry positions, and splicing lines or characters.
 * The rows of routines count from 0 and text positions from 1. Searches run on an upper-cased
 * copy, rebuilt only after SourceChanged has marked it stale.
 */
#include "engine/script_refactor.h"

#include "engine/class_registry_method.h"
#include "engine/class_registry_property.h"
#include "engine/engine_errors.h"
#include "engine/script.h"
#include "engine/script_info.h"
#include "platform/rtl/string_list.h"
#include "platform/rtl/strings.h"

#include <algorithm>

namespace kv {

TsxScriptRefactor::TsxScriptRefactor(TsxScript* AScript) : FScript(AScript) {}

std::unique_ptr<TsxScriptRefactor> TsxScriptRefactor::Create(TsxScript* AScript) {
    return std::make_unique<TsxScriptRefactor>(AScript);
}

QString TsxScriptRefactor::DoBuildMethodArgs(const TsxMethod*) {
    return QString();
}

QString TsxScriptRefactor::BuildRoutineArgs(const TsxRoutineInfo*) {
    return QString();
}

QString TsxScriptRefactor::DoBuildPropertyArgs(const TsxProperty* property) {
    // A null property and one without indexes both end as an empty text, since the loop below then
    // runs zero times.
    const int count = property ? property->IndexCount() : 0;
    if (count == 1) return QStringLiteral("Index");
    QStringList names;
    for (int i = 0; i < count; ++i) names.push_back(QStringLiteral("Index%1").arg(i));
    return names.join(u';');
}

QString TsxScriptRefactor::EmptyText() {
    return QString();
}

bool TsxScriptRefactor::IsSeparatorChar(QChar) {
    throw EAbstractError();
}

// Takes ASCII letters and digits, the underscore and also the point, so that a dotted name such as
// Form1.Caption reads as one word.
bool TsxScriptRefactor::IsIdentChar(QChar c) {
    const char16_t u = c.unicode();
    return (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9') || u == u'.' ||
           u == u'_';
}

QString TsxScriptRefactor::BuildMethodHeader(const TsxMethod*) {
    throw EAbstractError();
}

QString TsxScriptRefactor::BuildPropertyDeclaration(const TsxProperty*) {
    throw EAbstractError();
}

void TsxScriptRefactor::UpdateFormHeader(const QString&, const QString&) {}

int TsxScriptRefactor::DeclareRoutine(TsxRoutineInfo*) {
    return 0;
}

void TsxScriptRefactor::AddUsedUnit(const QString&) {}

int TsxScriptRefactor::DeclareRoutine(const QString& ProcName) {
    // The record lives only for this call, so an override of the other overload must not keep its
    // address.
    TsxRoutineInfo info;
    info.Name = ProcName;
    return DeclareRoutine(&info);
}

void TsxScriptRefactor::BeginRefactor() {
    // A count and not a flag, so brackets may nest; a Begin without its End leaves the unit marked
    // as being edited.
    if (FScript) ++FScript->FRefactoring;
}

void TsxScriptRefactor::EndRefactor() {
    if (FScript) --FScript->FRefactoring;
}

const QStringList* TsxScriptRefactor::ScriptSource() const {
    return FScript ? &FScript->SourceCode() : nullptr;
}

const QString& TsxScriptRefactor::UpcaseSource() {
    if (FDirtySource) {
        const QStringList* lines = ScriptSource();
        // Upper-casing ASCII letters replaces one character by one, so a position found in this
        // copy also holds in the text as written.
        FUpcaseSource = lines ? UpperCase(lines->join(QLatin1String("\r\n"))) : QString();
        FDirtySource = false;
    }
    return FUpcaseSource;
}

int TsxScriptRefactor::FindInSource(const QString& text, int start) {
    if (start < 1) return 0;
    const QString& source = UpcaseSource();
    // The last start at which the text still fits: in a source of 10 characters a text of 3 may
    // start at 8, while 9 gives 0. The search below returns -1 for no match, which the added 1
    // turns into the same 0.
    if (start > source.size() - text.size() + 1) return 0;
    return static_cast<int>(source.indexOf(text, start - 1)) + 1;
}

// ---------------------------------------------------------------- argument lists

QString TsxScriptRefactor::JoinArguments(const std::vector<TArgument>& args, const TArgumentSyntax& syntax) {
    // With "var ", ": " and "; " as the syntax, a by-reference A of type Integer followed by an
    // untyped B with default 5 gives "var A: Integer; B = 5".
    QString text;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const TArgument& a = args[i];
        if (i > 0) text += syntax.Separator;
        if (a.ByRef) text += syntax.ByRefPrefix;
        text += a.Name;
        if (!a.TypeName.isEmpty()) text += syntax.TypeSeparator + a.TypeName;
        if (!a.DefaultText.isEmpty()) text += QLatin1String(" = ") + a.DefaultText;
    }
    return text;
}

std::vector<TsxScriptRefactor::TArgument> TsxScriptRefactor::MethodArguments(const TsxMethod* method) {
    std::vector<TArgument> args;
    if (!method) return args;
    const TsxDataDefs& defs = method->ArgDefs();
    for (int i = 0; i < method->ArgCount(); ++i) {
        TArgument a;
        // A method may have fewer definitions than arguments. An argument past the last definition
        // keeps an empty type and default and is named by its place, the third being Param2.
        if (i < defs.Count()) {
            const TsxDataDef* def = defs.Items(i);
            a.Name = def->Name();
            a.TypeName = def->DataTypeName();
            a.DefaultText = def->DefaultValueText();
        }
        if (a.Name.isEmpty()) a.Name = QStringLiteral("Param%1").arg(i);
        a.ByRef = method->IsByRefArg(i);
        args.push_back(std::move(a));
    }
    return args;
}

std::vector<TsxScriptRefactor::TArgument> TsxScriptRefactor::RoutineArguments(const TsxRoutineInfo* routine) {
    std::vector<TArgument> args;
    if (!routine) return args;
    const TsxVariablesInfo& vars = routine->Variables();
    for (int i = 0; i < routine->ArgCount; ++i) {
        TArgument a;
        // The first ArgCount variables of a routine are taken as its arguments, in order.
        if (i < vars.Count()) {
            a.Name = vars.Items(i)->VarName;
            a.TypeName = vars.Items(i)->TypeDecl;
        }
        if (a.Name.isEmpty()) a.Name = QStringLiteral("Param%1").arg(i);
        a.ByRef = routine->IsByRefArg(i);
        args.push_back(std::move(a));
    }
    return args;
}

// ---------------------------------------------------------------- checks

void TsxScriptRefactor::CheckIdentifier(const QString& name, const QString& what) {
    // The arg call with two values fills both places in one pass, so a name that itself contains
    // %2 is shown unchanged.
    if (!IsValidIdent(name)) RaiseScripterFatal(QStringLiteral("'%1' is not a valid %2").arg(name, what));
}

void TsxScriptRefactor::CheckFileName(const QString& fileName, const QStringList& forbidden) {
    // A blank name is refused, and so is one that contains any of the forbidden texts, wherever it
    // stands.
    bool valid = !fileName.trimmed().isEmpty();
    for (const QString& text : forbidden) valid = valid && !fileName.contains(text);
    if (!valid) RaiseScripterFatal(QStringLiteral("'%1' is not a valid form file name").arg(fileName));
}

void TsxScriptRefactor::CheckRoutine(const TsxRoutineInfo* AInfo) {
    CheckIdentifier(AInfo->Name, QStringLiteral("routine name"));
    const TsxVariablesInfo& vars = AInfo->Variables();
    for (int i = 0; i < vars.Count(); ++i) {
        const TsxVariableInfo* v = vars.Items(i);
        // Local variables are skipped. A variable counts as an argument when it has an argument
        // index or lies among the first ArgCount, which is the range RoutineArguments reads.
        if (v->ArgIndex < 0 && i >= AInfo->ArgCount) continue;
        if (!v->VarName.isEmpty()) CheckIdentifier(v->VarName, QStringLiteral("argument name"));
        // Type names may be qualified, so the test that allows points comes first; CheckIdentifier
        // is called only for a name that failed it, to raise the error.
        if (!v->TypeDecl.isEmpty() && !IsValidIdent(v->TypeDecl, true))
            CheckIdentifier(v->TypeDecl, QStringLiteral("type name"));
    }
    if (!AInfo->ResultTypeDecl().isEmpty() && !IsValidIdent(AInfo->ResultTypeDecl(), true))
        CheckIdentifier(AInfo->ResultTypeDecl(), QStringLiteral("type name"));
}

// ---------------------------------------------------------------- editing

void TsxScriptRefactor::PrepareSymbols(const QString& what) {
    // The unit must not be null here; InsertRoutine and AddUnitNames return before this call when
    // there is none. Work that is already done is not repeated.
    if (!FScript->SilentCompiled()) FScript->SilentCompile();
    if (!FScript->ExpandedDebugInfo()) FScript->ExpandDebugInfo(false);
    // What a text that does not parse recorded is not where it stands.
    if (FScript->SyntaxError() || !FScript->ScriptInfo()->MainRoutine())
        RaiseScripterFatal(QStringLiteral("Cannot %1: the script has a syntax error").arg(what));
}

int TsxScriptRefactor::InsertRoutine(TsxRoutineInfo* AInfo, const QStringList& declaration, int bodyOffset) {
    if (!FScript) return 0;
    CheckRoutine(AInfo);
    TRefactoring refactoring(this);
    PrepareSymbols(QStringLiteral("declare routine '%1'").arg(AInfo->Name));
    TsxScriptInfo* info = FScript->ScriptInfo();
    // A routine that exists is left as it is and no source is stored. The result still adds
    // `bodyOffset`, which takes its header to have as many lines as the one that would have been
    // written.
    if (const TsxRoutineInfo* existing = info->RoutineByName(AInfo->Name))
        return InstructionRow(existing->DeclarationInstruction) + bodyOffset;

    QStringList lines = FScript->SourceCode();
    const TSimplifiedCode* mainStart = info->MainRoutine()->DeclarationInstruction;
    const int count = static_cast<int>(lines.size());
    // The row may equal the line count, which means after the last line; the clamp keeps the
    // insertions below within the list.
    int r = std::clamp(InstructionRow(mainStart), 0, count);
    const int c = InstructionColumn(mainStart);
    // The main block goes to a line of its own when text precedes it; the
    // line breaks where the block starts (c characters precede it), so no
    // character of what precedes moves along with it.
    if (r < count && c > 0 && !lines[r].left(c).trimmed().isEmpty()) {
        // With "end; begin" and c = 5 the line becomes "end; " and "begin", and r moves on to the
        // row of "begin".
        const QString line = lines[r];
        lines[r] = line.left(c);
        lines.insert(r + 1, line.mid(c));
        ++r;
    }
    // An empty line parts the new routine from text above it. Advancing r past that line keeps it
    // at the row where the declaration will start.
    if (r > 0 && !lines[r - 1].trimmed().isEmpty()) lines.insert(r++, QString());
    QStringList inserted = declaration;
    // The empty line at the end parts the routine from the main block, which the insertion pushes
    // down.
    inserted.push_back(QString());
    for (int i = 0; i < inserted.size(); ++i) lines.insert(r + i, inserted[i]);
    FScript->SetSourceCode(lines);
    // r is now the row of the declaration's first line: a header at row 10 with an offset of 2
    // gives 12.
    return r + bodyOffset;
}

void TsxScriptRefactor::ReplaceFormDirective(const QString& word, QChar end, const QString& directive,
                                             const QString& missing) {
    if (!FScript) return;
    TRefactoring refactoring(this);
    QString text = FScript->InputText();
    // The position comes from the upper-cased lines joined with CR LF and is used on the input
    // text, so both must have the same layout.
    const int p = FindInSource(word, 1);
    if (p > 0) {
        // q stops on the end character, which is removed too: p = 3 and q = 10 remove 8
        // characters. When that character never comes, q runs one past the text and the minimum
        // below cuts the removal at its end.
        int q = p;
        while (q <= text.size() && text[q - 1] != end) ++q;
        text.remove(p - 1, std::min<qsizetype>(q, text.size()) - p + 1);
        text.insert(p - 1, directive);
    } else {
        text.prepend(missing);
    }
    FScript->SetSourceText(text);
}

QString TsxScriptRefactor::UnitsNotYetUsed(const QString& names) const {
    TStringList given;
    given.SetCommaText(names);
    TStringList result;
    auto contains = [](const TStringList& list, const QString& name) {
        for (int i = 0; i < list.Count(); ++i)
            if (SameText(list.Strings(i), name)) return true;
        return false;
    };
    // The order and the first spelling of the names are kept: "Math,Forms,math" in a unit that
    // already uses Forms gives "Math".
    for (int i = 0; i < given.Count(); ++i) {
        const QString name = given.Strings(i);
        if (FScript && FScript->UsedUnits().FindByName(name)) continue;
        if (contains(result, name)) continue;
        result.Add(name);
    }
    return result.Count() ? result.CommaText() : QString();
}

QString TsxScriptRefactor::WrapUnitList(const QString& names, int startColumn) {
    TStringList list;
    list.SetCommaText(names);
    QString result;
    int column = startColumn;
    for (int i = 0; i < list.Count(); ++i) {
        const QString name = list.Strings(i);
        QString text;
        // From column 50, "Graphics" ends at 58 and stays on the line. "Controls" would reach 66,
        // so it starts a new line and the column becomes 10, or 11 with its separator. The comma
        // is added before the break and so closes the line above.
        if (column + name.size() > 60) {
            text = QLatin1String("\r\n  ") + name;
            column = static_cast<int>(name.size()) + 2;
        } else {
            text = name;
            column += static_cast<int>(name.size());
        }
        // The separator counts as one column.
        if (!result.isEmpty()) {
            result += QLatin1String(", ");
            ++column;
        }
        result += text;
    }
    return result;
}

void TsxScriptRefactor::AddUnitNames(const QString& AUnitName, const TUsesSyntax& syntax) {
    if (!FScript) return;
    TRefactoring refactoring(this);
    PrepareSymbols(QStringLiteral("add used units"));
    // Names already in use are dropped before the check, so only names about to be written can be
    // refused. This happens before the source is stored, so a refusal leaves it unchanged.
    const QString names = UnitsNotYetUsed(AUnitName);
    if (names.isEmpty()) return;
    {
        TStringList list;
        list.SetCommaText(names);
        for (int i = 0; i < list.Count(); ++i) CheckIdentifier(list.Strings(i), QStringLiteral("unit name"));
    }
    QString text = FScript->InputText();
    // After the name that ends last in the text, whichever clause holds it.
    int after = 0;
    const TsxUsedUnits& used = FScript->UsedUnits();
    for (int i = 0; i < used.Count(); ++i) {
        const TsxUsedUnit* u = used.Items(i);
        // A unit without a position in the text takes no part. For "uses Math;" the name starts at
        // 6 and has 4 characters, so `after` is 10, the place of the semicolon, and the new names
        // go in at index 9, right before it.
        if (u->DeclSourcePos > 0)
            after = std::max(after, u->DeclSourcePos + static_cast<int>(u->UnitName.size()));
    }
    if (after > 0) {
        int row, col;
        // Wrapping has to count from the column where the existing list ends, not from the start
        // of a line.
        PosToRowCol(FScript->SourceCode(), after, row, col);
        text.insert(std::min<qsizetype>(after - 1, text.size()),
                    QLatin1String(", ") + WrapUnitList(names, col));
    } else {
        // A new clause: on the line after the last directive, else first.
        int at = 0;
        // The largest position wins, so the clause follows the directive that stands lowest; 0
        // means that none was found.
        for (const QString& word : syntax.DirectiveWords) at = std::max(at, FindInSource(word, 1));
        if (at > 0) {
            // The search starts at the directive and takes the first line end after it. A carriage
            // return at index 20 puts the clause at 22, past the CR LF; without one it goes to the
            // end of the text.
            const qsizetype cr = text.indexOf(u'\r', at - 1);
            const qsizetype next = cr < 0 ? text.size() : std::min<qsizetype>(cr + 2, text.size());
            text.insert(next, syntax.ClauseAfterDirective.arg(WrapUnitList(names, 4)));
        } else {
            text.prepend(syntax.ClauseAtStart.arg(WrapUnitList(names, 4)));
        }
    }
    FScript->SetSourceText(text);
}

} // namespace kv
