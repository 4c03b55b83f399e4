// Base Language scripts that use registered host classes: properties and
// methods bound when compiling, default properties, default arguments and
// by-reference arguments, class members, casts, with statements, default
// instances, the unknown-element event, and every resolver error.

#include "base_language_support.h"

#include "engine/class_registry.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

using namespace kv;
using kv::test::TBaseScripter;

namespace {

// A small host class: a value, four numbered cells (its default property)
// and a chain to another counter.
class TCounter : public TObject {
    KV_OBJECT(TCounter, TObject)
public:
    int Value = 0;
    int Cells[4] = {};
    // Not owned: GetNext fills it on first use with a counter that the Created list owns.
    TCounter* Next = nullptr;
};

// A class of its own with a member named as one of TCounter's.
class TGauge : public TObject {
    KV_OBJECT(TGauge, TObject)
};

// Owns the counters that scripts bring into being, through Create or Next. Scripts and Next hold
// plain pointers to them; these stay valid while the vector grows, because only the unique_ptrs
// move, not the counters.
std::vector<std::unique_ptr<TCounter>>& Created() {
    static std::vector<std::unique_ptr<TCounter>> created;
    return created;
}

// The cast is unchecked, so a handler that calls this may be registered on TCounter only.
// GetSeven, which TGauge also uses, leaves the object alone for that reason.
TCounter* Self(TsxVirtualMachine& m) {
    return static_cast<TCounter*>(m.CurrentObject());
}

void GetValue(TsxVirtualMachine& m, void*) {
    m.ReturnOutputArg(Self(m)->Value);
}
void SetValue(TsxVirtualMachine& m, void*) {
    Self(m)->Value = m.GetInputArgAsInteger(0);
}
void GetName(TsxVirtualMachine& m, void*) {
    m.ReturnOutputArg(QStringLiteral("counter"));
}
void GetCell(TsxVirtualMachine& m, void*) {
    // The mask folds an index into 0 to 3, so no script index reaches outside the array: 5 reads
    // cell 1.
    m.ReturnOutputArg(Self(m)->Cells[m.GetArrayIndexAsInteger(0) & 3]);
}
void SetCell(TsxVirtualMachine& m, void*) {
    // The index and the value to store come through separate calls, each counted from 0, so both
    // use position 0 here.
    Self(m)->Cells[m.GetArrayIndexAsInteger(0) & 3] = m.GetInputArgAsInteger(0);
}
void GetNext(TsxVirtualMachine& m, void*) {
    TCounter* self = Self(m);
    // Made once and then kept, so repeated reads reach the same object: Next.Value := 3 followed
    // by Next.Add(1) leaves 4 in it.
    if (!self->Next) {
        Created().push_back(std::make_unique<TCounter>());
        self->Next = Created().back().get();
    }
    m.ReturnOutputArg(ObjectToScriptValue(self->Next));
}
void Add(TsxVirtualMachine& m, void*) {
    // Returns the new total, not the amount added. With Value at 5, Counter1.Value +
    // Counter1.Add(2) is 5 + 7 = 12.
    Self(m)->Value += m.GetInputArgAsInteger(0);
    m.ReturnOutputArg(Self(m)->Value);
}
// Scale(a, b = 1): a * b.
void Scale(TsxVirtualMachine& m, void*) {
    // An omitted argument is not counted in InputArgCount, so the default is supplied here; the
    // registration only says that one may be omitted.
    const int b = m.InputArgCount() > 1 ? m.GetInputArgAsInteger(1) : 1;
    m.ReturnOutputArg(m.GetInputArgAsInteger(0) * b);
}
void Twice(TsxVirtualMachine& m, void*) {
    // Writes the result back into the argument. It reaches the caller's variable because the
    // registration lists parameter 0 in SetVarArgs; two calls turn 4 into 8 and then 16.
    m.SetInputArg(0, TScriptValue(m.GetInputArgAsInteger(0) * 2));
}
void Reset(TsxVirtualMachine& m, void*) {
    Self(m)->Value = 0;
}
void Create(TsxVirtualMachine& m, void*) {
    // Registered as a class member and called on TCounter itself, so it must not use Self.
    Created().push_back(std::make_unique<TCounter>());
    m.ReturnOutputArg(ObjectToScriptValue(Created().back().get()));
}
void Instances(TsxVirtualMachine& m, void*) {
    // Counts the counters made by Create and by GetNext; the fixture's own two are not in the
    // list.
    m.ReturnOutputArg(int(Created().size()));
}
void Double(TsxVirtualMachine& m, void*) {
    m.ReturnOutputArg(m.GetInputArgAsInteger(0) * 2);
}
void GetSeven(TsxVirtualMachine& m, void*) {
    m.ReturnOutputArg(7);
}
void Boom(TsxVirtualMachine&, void*) {
    // Thrown from a property getter, so the script compiles and fails only when the property is
    // read.
    throw EsxRuntimeError(QStringLiteral("boom"));
}

// A scripter with TCounter registered and two counters for the scripts:
// the object Counter1 and the default instance Def, whose members need no
// object before them.
class BaseLanguageHost : public ::testing::Test {
protected:
    // Runs before each test on a new fixture, so a test may add or remove members without
    // disturbing the next one.
    void SetUp() override {
        TsxClass* cls = FScripter.DefineClass(TCounter::StaticClass());
        // Given as the result class of Next and Create, it lets the compiler resolve what follows
        // them, as in TCounter.Create.Add(4).
        TClass counter = TCounter::StaticClass();
        cls->DefineProp(QStringLiteral("Value"), tkInteger, {&GetValue, nullptr}, {&SetValue, nullptr});
        // An empty accessor makes that direction a compile error: Name has no setter and WriteOnly
        // below has no getter.
        cls->DefineProp(QStringLiteral("Name"), tkString, {&GetName, nullptr}, {});
        cls->DefineProp(QStringLiteral("WriteOnly"), tkInteger, {}, {&SetValue, nullptr});
        // The last argument is the number of indexes, which the resolver reports as "Expected 1
        // dimensions" when Items is used without one.
        TsxProperty* items = cls->DefineProp(QStringLiteral("Items"), tkInteger, {&GetCell, nullptr},
                                             {&SetCell, nullptr}, nullptr, false, 1);
        cls->SetDefaultProperty(items);
        cls->DefineProp(QStringLiteral("Next"), tkClass, {&GetNext, nullptr}, {}, counter);
        // The closing true makes this a class member, read as TCounter.Instances with no object
        // before it.
        cls->DefineProp(QStringLiteral("Instances"), tkInteger, {&Instances, nullptr}, {}, nullptr, true);
        cls->DefineProp(QStringLiteral("Boom"), tkInteger, {&Boom, nullptr}, {});
        cls->DefineMethod(QStringLiteral("Add"), 1, tkInteger, nullptr, {&Add, nullptr});
        // Two parameters of which the last one may be omitted, hence "Expected 1 to 2 parameters"
        // in the error table.
        cls->DefineMethod(QStringLiteral("Scale"), 2, tkInteger, nullptr, {&Scale, nullptr}, false, 1);
        cls->DefineMethod(QStringLiteral("Twice"), 1, tkNone, nullptr, {&Twice, nullptr})->SetVarArgs({0});
        cls->DefineMethod(QStringLiteral("Reset"), 0, tkNone, nullptr, {&Reset, nullptr});
        // Registered without a handler on purpose: naming it has to give the "was not defined"
        // error.
        cls->DefineMethod(QStringLiteral("Undefined"), 0, tkInteger, nullptr, {});
        cls->DefineMethod(QStringLiteral("Create"), 0, tkClass, counter, {&Create, nullptr}, true);
        FScripter.AddObject(QStringLiteral("Counter1"), &FCounter1);
        FScripter.UsesObject(&FDefault, QStringLiteral("Def"));
        FScripter.DefineMethod(QStringLiteral("Double"), 1, tkInteger, nullptr, {&Double, nullptr});
        FCounter1.Value = 1;
        FDefault.Value = 100;
    }
    // The list is static and outlives the fixture; left filled, it would make Instances count the
    // counters of earlier tests.
    void TearDown() override { Created().clear(); }

    // There is no separate compile step: Execute is called straight after the text is set, so
    // compile errors come out of here as exceptions too.
    TScriptValue Run(const char* source) {
        FScripter.CurrentScript()->SetSourceText(QString::fromUtf8(source));
        return FScripter.Execute();
    }
    QString CompileError(const char* source) {
        FScripter.CurrentScript()->SetSourceText(QString::fromUtf8(source));
        try {
            FScripter.Compile();
        } catch (const EsxCompileError& e) {
            return e.Message();
        }
        return QString();
    }

    // Both counters are registered by address and declared before the scripter, so they are
    // destroyed after it.
    TCounter FCounter1;
    TCounter FDefault;
    TBaseScripter FScripter;
};

TEST_F(BaseLanguageHost, MembersOfRegisteredClasses) {
    struct Row {
        const char* Source;
        const char* Expected;
    } rows[] = {
        {"Counter1.Value := 5; Result := Counter1.Value + Counter1.Add(2)", "12"},
        {"Result := Counter1.Name", "counter"},
        {"var c: TCounter; begin c := TCounter.Create; c.Add(2); c.Add(3); Result := c.Value end", "5"},
        {"Result := TCounter.Create.Add(4) + TCounter.Instances", "6"},
        // The default property takes the indexes after the object.
        {"var c: TCounter; begin c := Counter1; c[2] := 7; Counter1[3] := 1; Result := c[2] + "
         "Counter1.Items[2] + c[3] end",
         "15"},
        // A late-bound object's element is stored through the default property too.
        {"var v; begin v := Counter1; v[1] := 9; v[2] := '3'; Result := Counter1[1] * 10 + Counter1[2] end",
         "93"},
        // Default arguments; arguments by reference.
        {"Result := Counter1.Scale(3) * 10 + Counter1.Scale(3, 2)", "36"},
        {"var x; begin x := 4; Counter1.Twice(x); Counter1.Twice(x); Result := x end", "16"},
        // Object-valued members chain.
        {"Counter1.Next.Value := 3; Counter1.Next.Add(1); Result := Counter1.Next.Value", "4"},
        // Inside a with statement the object's members are found, but after
        // the variables: a variable of the same name wins.
        {"var Value; begin Value := 50; with Counter1 do begin Value := 9; Add(1) end; Result := "
         "Counter1.Value + Value end",
         "11"},
        {"with Counter1 do begin Add(Scale(2, 3)); Items[1] := 4 end; Result := Counter1.Value * 10 + "
         "Counter1[1]",
         "74"},
        {"var c: TCounter; begin c := TCounter.Create; with Counter1, c do Value := 8; Result := "
         "Counter1.Value * 10 + c.Value end",
         "18"},
        // Casts, class values and the is test.
        {"var o; begin o := Counter1; Result := TCounter(o).Value + o as TCounter.Value * 10 end", "11"},
        {"var o; begin o := Counter1; Result := (o is TCounter) and not (o is TComponent) end", "True"},
        // Indexes after an object-valued member or result go to its class's
        // default property, also for a member of a with object.
        {"with Counter1 do Next[2] := 5; Result := Counter1.Next[2] * 10 + TCounter.Create[2]", "50"},
        // Members of default instances and global host routines need no object.
        {"Add(5); Result := Value + Double(21)", "147"},
        // A variable passed alone to a host parameter that is no reference is read.
        {"var x; begin x := 4; Result := Double(x); x := 0 end", "8"},
        {"Result := True and not False", "True"},
    };
    // The rows share one fixture and their order matters. Instances gives 2 in the fourth row
    // because the third row made one counter and the fourth makes another, so the sum is 4 + 2 =
    // 6. A row that calls Create, put in before it, would change that.
    for (const Row& r : rows) {
        // Only the two values start over for each row. Cells, the Next chain and the Created list
        // carry on, so a row has to set the cells it reads from Counter1.
        FCounter1.Value = 1;
        FDefault.Value = 100;
        try {
            EXPECT_EQ(Run(r.Source).AsString(), QString::fromUtf8(r.Expected)) << r.Source;
        } catch (const Exception& e) {
            // Records the failure and goes on, so one throwing row does not hide the results of
            // those after it.
            ADD_FAILURE() << r.Source << ": " << e.Message().toStdString();
        }
    }
}

// The rows are compiled but never run. An error is placed one column past the member or its
// argument list: Missing fills columns 10 to 16 and is reported at 17. Where the source ends
// there, the last character is taken: WriteOnly fills 20 to 28 and is reported at 28.
TEST_F(BaseLanguageHost, ResolverErrors) {
    struct Row {
        const char* Source;
        const char* Expected;
    } rows[] = {
        {"Counter1.Missing := 1", "Unknown member identifier: 'Missing'.\r\nSource position: 1,17"},
        {"Counter1.Missing(1)", "Unknown member method: 'Missing'.\r\nSource position: 1,19"},
        {"Counter1.Name := 'x'", "Property 'Name' cannot be written.\r\nSource position: 1,14"},
        {"Result := Counter1.WriteOnly", "Property 'WriteOnly' cannot be read.\r\nSource position: 1,28"},
        {"Counter1.Items := 1",
         "Invalid array indexing for property 'Items'. Expected 1 dimensions.\r\nSource position: 1,15"},
        {"Counter1.Value", "Property 'Value' cannot be called as a method.\r\nSource position: 1,14"},
        {"Result := Counter1.Reset", "Method 'Reset' not result any value.\r\nSource position: 1,24"},
        {"Counter1.Add(1).Value := 2", "Method 'Add' not result an object.\r\nSource position: 1,16"},
        {"Counter1.Undefined", "Method 'Undefined' was not defined.\r\nSource position: 1,18"},
        {"Counter1.Add := 1", "Assign to method 'Add' is not allowed.\r\nSource position: 1,13"},
        {"Counter1.Add()",
         "Not enough actual parameters for method 'Add'. Expected 1 parameters.\r\nSource position: 1,14"},
        {"Counter1.Scale()", "Not enough actual parameters for method 'Scale'. Expected 1 to 2 "
                             "parameters.\r\nSource position: 1,16"},
        {"Counter1.Add(1, 2)",
         "Too many parameters for method 'Add'. Expected 1 parameters.\r\nSource position: 1,18"},
        {"var x; begin Counter1.Twice(x + 1) end",
         "Method 'Twice' expects variable reference.\r\nSource position: 1,29"},
        {"Result := Counter1.Add(1)[0]",
         "Method indexation as an array is not supported.\r\nSource position: 1,28"},
        {"function F; begin end;\r\nbegin Result := F as TCounter end",
         "Object required to cast to 'TCounter'.\r\nSource position: 2,29"},
        {"function F; begin end;\r\nbegin with F do Result := 1 end",
         "Object required in \"with\" clause.\r\nSource position: 2,12"},
        {"var o; begin with o do Result := 1 end",
         "Undefined class in \"with\" clause. \r\nCast the expression to a known class or use a variable "
         "that was declared "
         "with a defined class.\r\nSource position: 1,19"},
        {"Result := Double",
         "Not enough actual parameters for method 'Double'. Expected 1 parameters.\r\nSource position: 1,16"},
    };
    // The second compile, in the failure text, runs only when the comparison has failed.
    for (const Row& r : rows)
        EXPECT_EQ(CompileError(r.Source), QString::fromUtf8(r.Expected))
            << r.Source << " gives "
            << CompileError(r.Source).replace(QLatin1String("\r\n"), QLatin1String(" / ")).toStdString();
}

TEST_F(BaseLanguageHost, CompileAndRunTimeErrorsPointAtTheSameColumn) {
    // Bomb and Boom have the same length, so both sources put the error at the same place. The
    // name fills columns 17 to 20 of the third line and the position is the column after it, 21.
    // Bomb is not registered and fails in the compiler; Boom is, and its getter throws.
    const char* source = "var x;\r\nbegin\r\n  x := Counter1.%1 + 1\r\nend";
    EXPECT_EQ(CompileError(QString::fromUtf8(source).arg(QLatin1String("Bomb")).toUtf8().constData()),
              QStringLiteral("Unknown member identifier: 'Bomb'.\r\nSource position: 3,21"));
    try {
        Run(QString::fromUtf8(source).arg(QLatin1String("Boom")).toUtf8().constData());
        FAIL() << "ran";
    } catch (const EsxScripterRuntime& e) {
        EXPECT_EQ(e.Row(), 3);
        EXPECT_EQ(e.Col(), 21);
    }
}

// TCounter has none of the three names, yet the unit must compile, because o is declared without a
// class. The script is not run.
TEST_F(BaseLanguageHost, MembersOfUntypedObjectsAreBoundWhenTheCodeRuns) {
    TsxScript* unit = FScripter.CurrentScript();
    unit->SetSourceText(
        QStringLiteral("var o; begin o := Counter1; o.Anything := 1; Result := o.Other(1, 2) + o.Third end"));
    ASSERT_NO_THROW(unit->Compile());
    std::vector<std::int64_t> targets;
    // Walks the emitted instructions in order and picks the calls whose vInteger is -1, the ones
    // left without a target. They come in source order: the assignment to Anything, the call of
    // Other, the read of Third.
    for (const TSimplifiedCode* c = unit->FirstInstruction(); c; c = c->Next)
        if (c->OpCode == inCallProc && c->vInteger == -1) {
            targets.push_back(c->vSave2);
            EXPECT_EQ(c->vSave1, 0);
        }
    // A late-bound write, call and read carry the bare member kinds.
    EXPECT_EQ(targets, (std::vector<std::int64_t>{mkSetProperty, mkCallMethod, mkGetProperty}));
}

TEST_F(BaseLanguageHost, LateBoundMembersFollowTheObjectsClassAndEveryRegistryChange) {
    TGauge gauge;
    FScripter.DefineClass(TGauge::StaticClass())
        ->DefineProp(QStringLiteral("Value"), tkInteger, {&GetSeven, nullptr}, {});
    FScripter.AddObject(QStringLiteral("Gauge1"), &gauge);
    // One record reads the member of objects of both classes, in turn; a
    // run ends on the class it starts with.
    FScripter.CurrentScript()->SetSourceText(
        QStringLiteral("var o, i, s; begin s := 0; for i := 1 to 3 do begin "
                       "if i = 2 then o := Gauge1 else o := Counter1; s := s * 10 + o.Value end; "
                       "Result := s end"));
    // Counter1 gives 1 and Gauge1 gives 7, and each read adds one decimal digit: 1, then 17, then
    // 171.
    EXPECT_EQ(FScripter.Execute().AsString(), QStringLiteral("171"));
    // The same compiled records after the registry changed under them.
    TsxClass* counter = FScripter.ClassByName(QStringLiteral("TCounter"));
    // Adds a second Value to the class and leaves the first in place. The first RemoveProperty
    // below takes away this newer one, so 171 comes back; the second takes away the original.
    counter->DefineNewProp(QStringLiteral("Value"), tkInteger, {&GetSeven, nullptr}, {});
    EXPECT_EQ(FScripter.Execute().AsString(), QStringLiteral("777")) << "a newer member shadows the one found";
    counter->RemoveProperty(QStringLiteral("Value"));
    EXPECT_EQ(FScripter.Execute().AsString(), QStringLiteral("171")) << "the removed member is not called";
    counter->RemoveProperty(QStringLiteral("Value"));
    // Gauge1 still has its Value, but the loop reads Counter1 first, so the run fails in its first
    // round.
    try {
        FScripter.Execute();
        FAIL() << "ran without the member";
    } catch (const EsxScripterRuntime& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("Unknown property or method: 'Value'")))
            << e.Message().toStdString();
    }
}

TEST_F(BaseLanguageHost, UnknownElementEventMayRegisterTheNameAndAskForAnotherLook) {
    std::vector<TElementContext> seen;
    FScripter.OnUnknownElement = [&](TsxCustomScripter* s, TElementContext& c) {
        // Copied before RepeatChecking is changed, so the list keeps each context as the resolver
        // passed it.
        seen.push_back(c);
        if (c.ElementName == QLatin1String("Later")) {
            s->AddConstant(QStringLiteral("Later"), TScriptValue(41));
            // Without this the constant would be registered but the pending lookup would still
            // fail.
            c.RepeatChecking = true;
        }
    };
    EXPECT_EQ(Run("Result := Later + 1").AsString(), QStringLiteral("42"));
    // One call only: the repeated look finds the constant and does not raise the event again.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].Operation, doRead);
    EXPECT_FALSE(seen[0].HasArgList);
    EXPECT_FALSE(seen[0].HasUpnode);

    seen.clear();
    // The handler does nothing for this name, so the lookup fails after the event. The context
    // describes the whole element: an object before it, two arguments, one index, and no member
    // after it.
    EXPECT_FALSE(CompileError("Counter1.Nope(1, 2)[3]").isEmpty());
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].ElementName, QStringLiteral("Nope"));
    EXPECT_EQ(seen[0].Operation, doExec);
    EXPECT_TRUE(seen[0].HasArgList);
    EXPECT_TRUE(seen[0].HasUpnode);
    EXPECT_FALSE(seen[0].HasSubNode);
    EXPECT_EQ(seen[0].ArgCount, 2);
    EXPECT_EQ(seen[0].IdxCount, 1);
    EXPECT_EQ(seen[0].CurrentClass, FScripter.ClassByName(QStringLiteral("TCounter")));
}

} // namespace
