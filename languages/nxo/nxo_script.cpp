/*
 * Derives the NXObject language profile from a copy of the Base Language's and gives it to the
 * script units. NXObjectProfile builds it on the first call and returns the same object from then
 * on. The TsxNXOScript constructor passes that object to its base class, and Create makes such
 * units for a scripter.
 */
#include "languages/nxo/nxo_script.h"

#include "languages/base/nxo_pascal_grammar.h"
#include "languages/nxo/nxo_grammar.h"
#include "languages/nxo/nxo_refactor.h"

namespace kv {

namespace {

TsxLanguageProfile MakeNXObjectProfile() {
    // The rule numbers, special words and result name are the Base
    // Language's; what is written differently is replaced.
    TsxLanguageProfile p = NXOPascalProfile();
    // Only the count is checked here: two rules swapped in the grammar would still build, yet run
    // each other's handlers.
    static_assert(kNXObjectRuleCount == kNXOPascalRuleCount, "the handlers are attached by rule number");
    p.Grammar = QString::fromUtf16(kNXObjectGrammar);
    p.RuleCount = kNXObjectRuleCount;
    p.RefactorClass = &TMorvelanRefactor::Create;
    // Braces delimit blocks in this language, so they cannot be a comment pair as well.
    p.Comments = {{QStringLiteral("(*"), QStringLiteral("*)"), QString()},
                  {QStringLiteral("/*"), QStringLiteral("*/"), QString()},
                  {QStringLiteral("//"), QStringLiteral("\r"), QString()}};
    p.ReservedWords = QStringList{
        QStringLiteral("{"),       QStringLiteral("}"),       QStringLiteral("var"),
        QStringLiteral("try"),     QStringLiteral("except"),  QStringLiteral("finally"),
        QStringLiteral("do"),      QStringLiteral("if"),      QStringLiteral("then"),
        QStringLiteral("while"),   QStringLiteral("for"),     QStringLiteral("repeat"),
        QStringLiteral("until"),   QStringLiteral("case"),    QStringLiteral("with"),
        QStringLiteral("not"),     QStringLiteral("&&"),      QStringLiteral("||"),
        QStringLiteral("xor"),     QStringLiteral("div"),     QStringLiteral("mod"),
        QStringLiteral("shl"),     QStringLiteral("shr"),     QStringLiteral("is"),
        QStringLiteral("as"),      QStringLiteral("void"),    QStringLiteral("function"),
        QStringLiteral("program"), QStringLiteral("to"),      QStringLiteral("step"),
        QStringLiteral("const"),   QStringLiteral("forward"),
    };
    // The copied profile brings its own set, so this must follow the new list, or the two would
    // disagree.
    p.ReservedWordSet = QSet<QString>(p.ReservedWords.begin(), p.ReservedWords.end());
    // Equality, disjunction and conjunction; the positions (and so the
    // instructions and precedences) stay.
    auto respell = [&p](TInstruction instruction, const char* text) {
        // The loop does not stop at a match: each entry with the instruction gets the new
        // spelling, and without a match nothing changes.
        for (TsxOperatorEntry& e : p.Operators)
            if (e.Instruction == instruction) e.Text = QString::fromLatin1(text);
    };
    respell(inOperEqual, "==");
    respell(inOperOr, "||");
    respell(inOperAnd, "&&");
    // A unit the NXObject grammar accepts: a routine, the declaration and a
    // main block that assigns the expression.
    p.WatchScriptFormat = QStringLiteral("void ____Dummy { }\r\nvar %1;\r\n{\r\n  %2 = %3;\r\n}");
    return p;
}

} // namespace

const TsxLanguageProfile& NXObjectProfile() {
    // Built once, even when threads race to the first call, and kept until the process exits, so
    // references to it stay valid.
    static const TsxLanguageProfile profile = MakeNXObjectProfile();
    return profile;
}

TsxNXOScript::TsxNXOScript(TsxCustomScripter* scripter) : TsxNXOPascalScript(scripter, NXObjectProfile()) {}

TsxScript* TsxNXOScript::Create(TsxCustomScripter* scripter) {
    return new TsxNXOScript(scripter);
}

} // namespace kv
