// The refactoring base: the cached upper-cased source and its search, the
// index part of property declarations, and a base object that edits
// nothing and has no language texts.

#include "engine/script_refactor.h"

#include "engine/class_registry.h"
#include "toy_language.h"

#include <gtest/gtest.h>

using namespace kv;
using kv::test::TToyScripter;

namespace {

// Opens the operations the language classes use.
class TProbe : public TsxScriptRefactor {
public:
    using TsxScriptRefactor::FindInSource;
    using TsxScriptRefactor::TsxScriptRefactor;
    using TsxScriptRefactor::UpcaseSource;
};

// A unit whose refactor is a probe.
TsxScript* NewProbedUnit(TsxCustomScripter* scripter) {
    return new TsxScript(scripter, [](TsxScript* unit) -> std::unique_ptr<TsxScriptRefactor> {
        return std::make_unique<TProbe>(unit);
    });
}

void Noop(TsxVirtualMachine&, void*) {}
const TMachineProc kProc{&Noop, nullptr};

} // namespace

TEST(ScriptRefactor, UpcaseSourceIsKeptUntilTheLinesChange) {
    TToyScripter s;
    TsxScript* unit = s.AddScriptOf(&NewProbedUnit);
    unit->SetSourceText("a := 'x';\r\nb");
    TProbe& probe = static_cast<TProbe&>(*unit->Refactor());
    const QString& first = probe.UpcaseSource();
    EXPECT_EQ(first, QStringLiteral("A := 'X';\r\nB"));
    const QChar* cached = first.constData();
    // A second search reads the same copy.
    EXPECT_EQ(probe.FindInSource("B", 1), 12);
    EXPECT_EQ(probe.UpcaseSource().constData(), cached);
    // The unit tells its own refactor of every change of its lines.
    unit->SetSourceText("c");
    EXPECT_EQ(probe.FindInSource("B", 1), 0);
    EXPECT_EQ(probe.FindInSource("C", 1), 1);
    // Upper-casing is ASCII only: other letters are left as they are.
    unit->SetSourceText(QStringLiteral("ı ä"));
    EXPECT_EQ(probe.UpcaseSource(), QStringLiteral("ı ä"));
}

TEST(ScriptRefactor, FindInSourceBoundaries) {
    TToyScripter s;
    TsxScript* unit = s.CurrentScript();
    unit->SetSourceText("abcab"); // five characters
    TProbe probe(unit);
    struct Row {
        const char* text;
        int start;
        int expected;
        const char* why;
    } rows[] = {
        {"AB", 1, 1, "first occurrence"},
        {"AB", 2, 4, "from the start on"},
        {"AB", 4, 4, "the text just fits"},
        {"AB", 5, 0, "fewer characters left than the text has"},
        {"AB", 0, 0, "a start below 1"},
        {"AB", -3, 0, "a negative start"},
        {"ABCABX", 1, 0, "longer than the source"},
        {"CA", 1, 3, "inside the text"},
        {"ab", 1, 0, "the text is expected in upper case"},
        {"X", 1, 0, "absent"},
    };
    for (const Row& r : rows) EXPECT_EQ(probe.FindInSource(r.text, r.start), r.expected) << r.why;
}

TEST(ScriptRefactor, PropertyArgsNameEachIndex) {
    TToyScripter s;
    TsxClass* c = s.Classes().Add();
    c->SetName("TFixList");
    TsxScriptRefactor refactor(s.CurrentScript());
    const char* expected[] = {"", "Index", "Index0;Index1", "Index0;Index1;Index2"};
    for (int count = 0; count < 4; ++count) {
        const TsxProperty* p =
            c->AddProp(QStringLiteral("P%1").arg(count), tkVariant, kProc, {}, nullptr, false, count);
        EXPECT_EQ(refactor.BuildPropertyArgs(p), QString::fromLatin1(expected[count])) << count;
    }
}

TEST(ScriptRefactor, BaseObjectEditsNothingAndHasNoLanguageTexts) {
    TToyScripter s;
    TsxScript* unit = s.CurrentScript();
    unit->SetSourceText("a := 1");
    // A unit of a language without a refactor class gets the base object.
    TsxScriptRefactor* refactor = unit->Refactor();
    ASSERT_NE(refactor, nullptr);
    EXPECT_EQ(refactor->Script(), unit);
    EXPECT_EQ(unit->DeclareRoutineInSource("Button1Click"), 0);
    EXPECT_EQ(s.DeclareEventHandler("Button1Click"), 0);
    refactor->AddUsedUnit("Math");
    refactor->UpdateFormHeader("TForm1", "Unit1.sfm");
    EXPECT_EQ(unit->SourceCode(), QStringList{"a := 1"});
    EXPECT_TRUE(refactor->EmptyText().isEmpty());
    EXPECT_TRUE(refactor->BuildMethodArgs(nullptr).isEmpty());
    EXPECT_TRUE(refactor->BuildRoutineArgs(nullptr).isEmpty());
    EXPECT_THROW(refactor->IsSeparatorChar(u';'), EAbstractError);
    EXPECT_THROW(refactor->BuildMethodHeader(nullptr), EAbstractError);
    EXPECT_THROW(refactor->BuildPropertyDeclaration(nullptr), EAbstractError);
    // Letters, digits, the point and the underscore.
    for (QChar c : QStringLiteral("azAZ09._")) EXPECT_TRUE(refactor->IsIdentChar(c)) << int(c.unicode());
    for (QChar c : QStringLiteral(" ;(-ä")) EXPECT_FALSE(refactor->IsIdentChar(c)) << int(c.unicode());
    // Without a unit there is nothing to edit.
    TsxScriptRefactor alone(nullptr);
    EXPECT_EQ(alone.DeclareRoutine(QStringLiteral("P")), 0);
    alone.BeginRefactor();
    alone.EndRefactor();
}

TEST(ScriptRefactor, ScripterWithoutCurrentUnitDeclaresNothing) {
    TToyScripter s;
    s.SetCurrentScript(nullptr);
    EXPECT_EQ(s.DeclareEventHandler("Button1Click"), 0);
}
