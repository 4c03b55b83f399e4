/*
 * Fills in the language profile for the Pascal-family front end and answers lookups in it. The
 * profile is built once, on first request, and then shared read-only. Rule numbers, operators and
 * reserved words are tables here, and the lookups search those tables, so a change to the language
 * is mostly a change of data that must stay in step with the grammar.
 */
#include "languages/base/language_profile.h"

#include "languages/base/nxo_pascal_grammar.h"
#include "languages/base/nxo_pascal_refactor.h"
#include "platform/rtl/strings.h"

#include <QVarLengthArray>

namespace kv {

// The comparison is exact, so the token must already be trimmed and upper case: "DIV" is found,
// "div" is not. The pointer leads into the Operators vector and holds as long as that is
// unchanged.
const TsxOperatorEntry* TsxLanguageProfile::FindOperator(const QString& token) const {
    for (const TsxOperatorEntry& e : Operators)
        if (e.Text == token) return &e;
    return nullptr;
}

// Lower binds tighter: in a + b * c the multiplication has 2 and the addition 3, so the
// multiplication goes first. An instruction missing from the table gets 0, tighter than any entry.
int TsxLanguageProfile::PrecedenceOf(TInstruction instruction) const {
    for (const TsxOperatorEntry& e : Operators)
        if (e.Instruction == instruction) return e.Precedence;
    return 0; // the unary operators
}

bool TsxLanguageProfile::IsReservedWord(QStringView name) const {
    // Looked up in a lower-cased copy on the stack: names are checked as
    // they are matched, most of them short.
    QVarLengthArray<QChar, 32> lower(name.size());
    // "Begin" becomes "begin", the form the set holds.
    for (qsizetype i = 0; i < name.size(); ++i) lower[i] = QChar(AsciiLower(name[i].unicode()));
    // fromRawData wraps the buffer without copying it, so the string must not outlive lower; it is
    // used for this one lookup.
    return ReservedWordSet.contains(QString::fromRawData(lower.constData(), lower.size()));
}

namespace {

// The order of steps matters in two places: ResultType copies a number the loop has set, and the
// word set is made from the finished word list.
TsxLanguageProfile MakeNXOPascalProfile() {
    TsxLanguageProfile p;
    p.Grammar = QString::fromUtf16(kNXOPascalGrammar);
    p.RuleCount = kNXOPascalRuleCount;
    // The grammar lists the rules in the order of the map's fields.
    TsxRuleMap& r = p.Rules;
    // The position in this array becomes the rule number: Program is 0, GlobalDecl 1, Id 52 and
    // ArrayDecl 72. Inserting or moving a rule in the grammar needs the same change here.
    int* fields[] = {
        &r.Program,     &r.GlobalDecl, &r.Main,          &r.Libraries,
        &r.Uses,        &r.Imports,    &r.Subroutine,    &r.CallingConvention,
        &r.External,    &r.FileName,   &r.Forward,       &r.Procedure,
        &r.Function,    &r.InputArgs,  &r.ByRef,         &r.ByVal,
        &r.ConstDecl,   &r.ConstExpr,  &r.ConstName,     &r.VarDecl,
        &r.VarList,     &r.VarName,    &r.VarType,       &r.Statement,
        &r.Block,       &r.Call,       &r.CallCode,      &r.CallPtr,
        &r.CallPtrCode, &r.DataVal,    &r.DataValCode,   &r.DataRef,
        &r.DataRefCode, &r.ArgList,    &r.Indexing,      &r.Assign,
        &r.PushOutput,  &r.For,        &r.ForControl,    &r.ForDowntoControl,
        &r.Step,        &r.While,      &r.WhileControl,  &r.Repeat,
        &r.Until,       &r.If,         &r.Then,          &r.Else,
        &r.Expression,  &r.Operator,   &r.Unary,         &r.Label,
        &r.Id,          &r.Real,       &r.Hex,           &r.Frac,
        &r.Exp,         &r.String,     &r.Vector,        &r.Try,
        &r.Finally,     &r.Except,     &r.TryStatements, &r.TryUpshot,
        &r.Case,        &r.CaseExpr,   &r.CaseBranch,    &r.CaseTest,
        &r.CaseMatch,   &r.With,       &r.WithObj,       &r.AsClass,
        &r.ArrayDecl,
    };
    // Catches a missing or extra field, but not two fields that have changed places.
    static_assert(sizeof(fields) / sizeof(fields[0]) == kNXOPascalRuleCount, "one field per rule");
    for (int i = 0; i < kNXOPascalRuleCount; ++i) *fields[i] = i;
    // A result type is a plain identifier in this grammar, so it shares the number of Id. NewCall
    // keeps -1, as no rule here makes objects with "new".
    r.ResultType = r.Id;

    p.StringDelimiter = QLatin1Char('\'');
    p.Comments = {{QStringLiteral("/*"), QStringLiteral("*/"), QString()},
                  {QStringLiteral("(*"), QStringLiteral("*)"), QString()},
                  {QStringLiteral("//"), QStringLiteral("\r"), QString()}};
    p.ReservedWords = QStringList{
        QStringLiteral("begin"),   QStringLiteral("end"),       QStringLiteral("var"),
        QStringLiteral("try"),     QStringLiteral("except"),    QStringLiteral("finally"),
        QStringLiteral("do"),      QStringLiteral("if"),        QStringLiteral("then"),
        QStringLiteral("while"),   QStringLiteral("for"),       QStringLiteral("repeat"),
        QStringLiteral("until"),   QStringLiteral("case"),      QStringLiteral("with"),
        QStringLiteral("not"),     QStringLiteral("and"),       QStringLiteral("or"),
        QStringLiteral("xor"),     QStringLiteral("div"),       QStringLiteral("mod"),
        QStringLiteral("shl"),     QStringLiteral("shr"),       QStringLiteral("is"),
        QStringLiteral("as"),      QStringLiteral("procedure"), QStringLiteral("function"),
        QStringLiteral("program"), QStringLiteral("to"),        QStringLiteral("step"),
        QStringLiteral("const"),   QStringLiteral("forward"),
    };
    // IsReservedWord consults the set alone, so a word added to the list after this point would
    // not be reserved.
    p.ReservedWordSet = QSet<QString>(p.ReservedWords.begin(), p.ReservedWords.end());
    // Position in this table is the instruction, from inOperNE on.
    p.Operators = {
        {QStringLiteral("<>"), inOperNE, 4},     {QStringLiteral(">="), inOperGE, 4},
        {QStringLiteral("<="), inOperLE, 4},     {QStringLiteral("="), inOperEqual, 4},
        {QStringLiteral(">"), inOperGreater, 4}, {QStringLiteral("<"), inOperLess, 4},
        {QStringLiteral("+"), inOperAdd, 3},     {QStringLiteral("XXXX"), inOperConcat, 3},
        {QStringLiteral("-"), inOperSub, 3},     {QStringLiteral("OR"), inOperOr, 3},
        {QStringLiteral("XOR"), inOperXor, 3},   {QStringLiteral("*"), inOperMul, 2},
        {QStringLiteral("/"), inOperSlash, 2},   {QStringLiteral("DIV"), inOperDiv, 2},
        {QStringLiteral("MOD"), inOperMod, 2},   {QStringLiteral("AND"), inOperAnd, 2},
        {QStringLiteral("SHL"), inOperShl, 2},   {QStringLiteral("SHR"), inOperShr, 2},
        {QStringLiteral("^"), inOperExp, 1},     {QStringLiteral("IS"), inOperIs, 1},
    };
    // The numbers are positions among the constants and not the values themselves: FALSE has 1 and
    // TRUE has 0.
    p.SpecialValues = {{QStringLiteral("TRUE"), 0},
                       {QStringLiteral("FALSE"), 1},
                       {QStringLiteral("NULL"), 2},
                       {QStringLiteral("UNASSIGNED"), 3},
                       {QStringLiteral("NIL"), 4}};
    // These words are not in the reserved list; they are told apart by this table.
    p.SpecialCalls = {{QStringLiteral("EXIT"), TsxSpecialCall::scExit},
                      {QStringLiteral("BREAK"), TsxSpecialCall::scBreak},
                      {QStringLiteral("CONTINUE"), TsxSpecialCall::scContinue},
                      {QStringLiteral("ABORT"), TsxSpecialCall::scAbort},
                      {QStringLiteral("NOTHING"), TsxSpecialCall::scNothing}};
    // Since this is not empty, ResultVariableName never falls back to the routine's own name for
    // this language.
    p.ResultName = QStringLiteral("Result");
    p.MainResultName = p.ResultName;
    p.HexPrefix = QStringLiteral("$");
    p.WithObjectRequiredMessage = QStringLiteral("Object required in \"with\" clause");
    p.PropertyNotReadableMessage = QStringLiteral("Property '%1' cannot be read");
    p.RefactorClass = &TsxNXOPascalRefactor::Create;
    // For the name W and the expression a + 1 the text after the dummy routine declares W and then
    // runs W := a + 1.
    p.WatchScriptFormat =
        QStringLiteral("procedure ____Dummy; begin end;\r\nvar %1;\r\nbegin\r\n  %2 := %3;\r\nend;");
    return p;
}

} // namespace

// The static is initialized once even with several threads calling, and the reference stays good
// until the program ends.
const TsxLanguageProfile& NXOPascalProfile() {
    static const TsxLanguageProfile profile = MakeNXOPascalProfile();
    return profile;
}

} // namespace kv
