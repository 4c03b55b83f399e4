// Class units: objects that scripts create from a unit declared as a class,
// each running its own copy of the unit.

#include "base_language_support.h"

#include "engine/script_based_object.h"
#include "platform/rtl/object.h"

#include <gtest/gtest.h>

using namespace kv;
using kv::test::TBaseScripter;

namespace {

// The main block tells the host each time it runs.
const char* const kCounterUnit = "(*{$CLASS TCounter}*)\r\n"
                                 "var Count;\r\n"
                                 "procedure Add(n);\r\n"
                                 "begin\r\n"
                                 "  Count := Count + n;\r\n"
                                 "end;\r\n"
                                 "function Total: Integer;\r\n"
                                 "begin\r\n"
                                 "  Result := Count;\r\n"
                                 "end;\r\n"
                                 "function Me;\r\n"
                                 "begin\r\n"
                                 "  Result := Self;\r\n"
                                 "end;\r\n"
                                 "begin\r\n"
                                 "  Count := 0;\r\n"
                                 "  Started;\r\n"
                                 "end.";

// Registered with the scripter as the method Started. The data pointer is the int given beside it
// in TMachineProc, so each scripter can count in its own variable.
void CountStart(TsxVirtualMachine&, void* data) {
    ++*static_cast<int*>(data);
}

class ScriptObjects : public ::testing::Test {
protected:
    // The scripter's first unit becomes the class unit and a second one becomes the main unit.
    // SetCurrentScript must come last, because Run relies on Execute running FMain and not
    // Counter.
    void SetUp() override {
        FScripter.DefineMethod(QStringLiteral("Started"), 0, tkNone, nullptr,
                               TMachineProc{&CountStart, &FStarts});
        TsxScript* counter = FScripter.CurrentScript();
        counter->SetUnitName(QStringLiteral("Counter"));
        counter->SetSourceText(QString::fromUtf8(kCounterUnit));
        FMain = FScripter.AddScript();
        FScripter.SetCurrentScript(FMain);
    }
    // Replaces the source of the main unit only. Counter keeps the text SetUp gave it.
    TScriptValue Run(const char* source) {
        FMain->SetSourceText(QString::fromUtf8(source));
        return FScripter.Execute();
    }

    // Declared before FScripter so that it outlives it: the scripter holds this address for
    // Started.
    int FStarts = 0;
    TBaseScripter FScripter;
    TsxScript* FMain = nullptr;
};

TEST_F(ScriptObjects, EachObjectHasItsOwnFieldsAndRunsTheMainBlockOnce) {
    // With fields of their own, a reaches 2 + 3 = 5 and b reaches 10; one shared Count would give
    // 15 for both. a.Count reads the unit's variable directly and must agree with a.Total.
    const TScriptValue r = Run("uses Counter;\r\n"
                               "var a, b;\r\n"
                               "begin\r\n"
                               "  a := TCounter.Create;\r\n"
                               "  b := TCounter.Create;\r\n"
                               "  a.Add(2); a.Add(3); b.Add(10);\r\n"
                               "  Result := [a.Total, b.Total, a.Count];\r\n"
                               "end.");
    ASSERT_TRUE(r.IsArray());
    EXPECT_EQ(r.ArrayGet(0).AsInteger(), 5);
    EXPECT_EQ(r.ArrayGet(1).AsInteger(), 10);
    EXPECT_EQ(r.ArrayGet(2).AsInteger(), 5);
    // Once per object; the class unit itself never runs its main block.
    EXPECT_EQ(FStarts, 2);
}

TEST_F(ScriptObjects, SelfIsTheObjectAndFreeingItFreesItsUnit) {
    const TScriptValue r = Run("uses Counter;\r\n"
                               "var a;\r\n"
                               "begin\r\n"
                               "  a := TCounter.Create;\r\n"
                               "  Result := [a, a.Me];\r\n"
                               "end.");
    TObject* object = ScriptValueToObject(r.ArrayGet(0));
    // The assertion has to stop the test here, since the static_cast below does no check of its
    // own.
    ASSERT_NE(ObjectAs<TScriptBaseObject>(object), nullptr);
    EXPECT_EQ(ScriptValueToObject(r.ArrayGet(1)), object);
    TsxScript* unit = static_cast<TScriptBaseObject*>(object)->GetRunScript();
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(unit->OriginalObject(), object);
    EXPECT_EQ(unit->ScriptInfo()->Behavior, sbClass);

    // Counted while the object still has its unit, so freeing it must lower the number by exactly
    // one.
    const int units = FScripter.ScriptCount();
    TObject::Free(object);
    EXPECT_EQ(FScripter.ScriptCount(), units - 1);
    // The unit pointer dangles by now. Only its address is looked up; it must not be dereferenced.
    EXPECT_FALSE(IsLiveObject(unit));
}

TEST_F(ScriptObjects, AnObjectGoesWithTheScripterThatRunsIt) {
    TObject* object = nullptr;
    int starts = 0;
    {
        // The inner scope ends this scripter's life before the last check, while object and starts
        // outlive it.
        TBaseScripter scripter;
        scripter.DefineMethod(QStringLiteral("Started"), 0, tkNone, nullptr,
                              TMachineProc{&CountStart, &starts});
        scripter.CurrentScript()->SetUnitName(QStringLiteral("Counter"));
        scripter.CurrentScript()->SetSourceText(QString::fromUtf8(kCounterUnit));
        TsxScript* main = scripter.AddScript();
        scripter.SetCurrentScript(main);
        main->SetSourceText(QStringLiteral("uses Counter; begin Result := TCounter.Create end."));
        object = ScriptValueToObject(scripter.Execute());
        // Shows that the object was alive before the scope closed; without this the final check
        // would also pass for an object that never existed.
        ASSERT_TRUE(IsLiveObject(object));
    }
    EXPECT_FALSE(IsLiveObject(object));
}

TEST_F(ScriptObjects, AMemberOfAClassUnitNeedsAnObject) {
    // Total is called on the class name, so there is no copy of the unit whose Count it could
    // read.
    EXPECT_THROW(Run("uses Counter; begin Result := TCounter.Total end."), Exception);
}

TEST_F(ScriptObjects, AnObjectWhoseCreationCreatesItsOwnClassIsAStackOverflowAtTheCreatingCall) {
    // The main block of Loop creates another TLoop before Next is assigned, so each creation
    // starts the next one and the script has no end of its own.
    TsxScript* loop = FScripter.AddScript();
    loop->SetUnitName(QStringLiteral("Loop"));
    loop->SetSourceText(QStringLiteral("(*{$CLASS TLoop}*)\r\nvar Next;\r\nbegin\r\n  Next := TLoop.Create;\r\nend."));
    // Taken after Loop is added, so the unit itself is part of the baseline and only units made
    // for objects could raise the number.
    const int units = FScripter.ScriptCount();
    const std::size_t objects = LiveObjectCount();
    // The second round shows that the scripter still works after the first overflow and reports it
    // in the same way.
    for (int run = 0; run < 2; ++run) {
        try {
            Run("uses Loop;\r\nbegin\r\n  Result := TLoop.Create;\r\nend.");
            ADD_FAILURE() << "no error";
        } catch (const EsxScripterRuntime& e) {
            EXPECT_TRUE(e.OriginalMessage().contains(QStringLiteral("Stack overflow when evaluating instruction CallClassProc")))
                << e.OriginalMessage().toStdString();
        }
    }
    // The objects made on the way went with the error.
    EXPECT_EQ(FScripter.ScriptCount(), units);
    // The baseline was taken before the first run, so the allowance of 16 covers both rounds
    // together. Units get no such allowance.
    EXPECT_LE(LiveObjectCount(), objects + 16);
}

} // namespace
