// Preparing a scripter: every class name and constant, the named objects,
// a form with its components, a missing application object, and preparing
// twice.

#include "engine/script_library.h"
#include "environment/application_object.h"
#include "environment/prepare_scripter.h"
#include "environment/script_class_catalogue.h"
#include "environment/script_constants.h"
#include "environment/script_environment.h"
#include "environment/selected_info.h"
#include "languages/product_scripter.h"
#include "platform/rtl/class_list.h"
#include "platform/rtl/reflection.h"
#include "app/script_classes.h"
#include "wrappers/services/script_json.h"

#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

using namespace kv;

namespace {

// Gives the tests a fresh script environment with its projects path inside a temporary directory.
// Messages the environment would show go to FMessages, so a test can assert that none, or exactly
// one, came up.
class PrepareScripter_ : public ::testing::Test {
protected:
    void SetUp() override {
        AddClientScriptClasses();
        SetProjectsPath(FRoot.filePath("Projects"));
        SetEnvironmentMessageSink([this](const QString& text) { FMessages << text; });
        // Comes last, so whatever the reset builds or reports already meets the registered
        // classes, the projects path and the message sink.
        ResetScriptEnvironment();
    }
    void TearDown() override {
        // Freed while the sink is still installed, so a message raised during the freeing still
        // has somewhere to go. The sink is cleared next because its lambda holds a pointer to this
        // fixture.
        FreeScriptEnvironment();
        SetEnvironmentMessageSink(nullptr);
        SetProjectsPath(QString());
    }
    // Replaces the text of the scripter's current script and executes it; the value is whatever
    // the script assigned to Result. The classes and objects prepared in s stay between calls, so
    // a test prepares once and runs many short sources. Compile and run errors come out as
    // exceptions, which several tests expect.
    TScriptValue Run(NXOScripter& s, const QString& source) {
        s.CurrentScript()->SetSourceText(source);
        return s.Execute();
    }
    // A member rather than a local of SetUp, because QTemporaryDir deletes the directory in its
    // destructor and the projects path points into it until TearDown.
    QTemporaryDir FRoot;
    QStringList FMessages;
};

} // namespace

TEST(ScriptConstants, TheTwoBatchesHoldThe269ConstantsOnce) {
    EXPECT_EQ(FirstScriptConstants().size(), 32u);
    EXPECT_EQ(OtherScriptConstants().size(), 237u);
    // Collects the names across both batches. 32 + 237 = 269 entries and 269 distinct names
    // together prove that no constant is repeated, within a batch or between the two.
    QSet<QString> names;
    int events = 0;
    for (auto batch : {FirstScriptConstants(), OtherScriptConstants()})
        for (const TScriptConstant& c : batch) {
            EXPECT_FALSE(names.contains(c.FName)) << c.FName;
            names.insert(c.FName);
            // The comparison yields a bool, which adds 1 for a name beginning with tbeOn and 0
            // otherwise.
            events += QString::fromLatin1(c.FName).startsWith("tbeOn");
        }
    EXPECT_EQ(names.size(), 269);
    EXPECT_EQ(events, 39);
    // These two names must stay out of the catalogue. The fixture test below shows the effect for
    // a script: using ftNone raises an exception.
    EXPECT_FALSE(names.contains("ftNone"));
    EXPECT_FALSE(names.contains("ftThreadDetails"));
    // Pins the order as well as the content: the first batch has to end with this constant.
    EXPECT_EQ(FirstScriptConstants().back().FName, QString("tbeOnChange"));
}

TEST_F(PrepareScripter_, APreparedScripterKnowsEveryClassConstantAndObject) {
    TKvaApp* app = AppObject();
    NXOScripter s(nullptr, slPascal);
    // The null form and empty name select preparation without a form, where Self stands for the
    // application object.
    app->PrepareScripter(&s, nullptr, QString());

    // Gathers the names that do not resolve instead of stopping at the first, so one failing run
    // lists them all.
    QStringList unresolved;
    for (const QString& name : PreparedScriptClassNames())
        if (!s.ClassByName(name)) unresolved << name;
    EXPECT_TRUE(unresolved.isEmpty()) << unresolved.join(' ').toStdString();
    EXPECT_EQ(PreparedScriptClassNames().size(), 171);
    // Ties the total to its parts: the prepared class names, 1 + 4 further names and the array
    // aliases have to add up to the same 171. Adding a class name means updating these numbers on
    // purpose.
    EXPECT_EQ(PreparedClassNames().size() + 1 + 4 + PreparedArrayAliases().size(), 171u);

    // Classes stand as themselves.
    EXPECT_EQ(ScriptClassByName("TKVJSONObject"), TKVJSONObject::StaticClass());
    EXPECT_EQ(ScriptClassByName("TKvaApp"), TKvaApp::StaticClass());
    EXPECT_EQ(ScriptClassByName("TBaseForm"), ScriptClassByName("TkvForm")) << "one base form, several names";
    EXPECT_TRUE(GetProperty(ScriptClassByName("TKvButton"), u"Text"))
        << "members come from the ancestors too";
    // Persistent classes can be streamed by name, except the SQLite query.
    EXPECT_EQ(GetClass("TKvJSONQuery"), ScriptClassByName("TKvJSONQuery"));

    // Constants compile to their values; members of the objects are the
    // type-information bridge's, so the objects are checked as values.
    const struct {
        const char* name;
        // The number the constant must compile to. Negative values are among them, such as
        // crHandPoint at -21, so the sign has to survive as well.
        int value;
    } spots[] = {{"alClient", 9},       {"fmCreate", 65280}, {"tbeOnMouseDown", 27},  {"ftPollquizs", 15},
                 {"crHandPoint", -21},  {"taDate", 5},       {"ssHorizontal", 10},    {"fmClosed", 55216},
                 {"kvRecord_GUID", 10}, {"tbeOnChange", 4},  {"weEdgeIfAvailable", 3}};
    // Compiles a one-line script per constant. For alClient the source is "begin Result :=
    // alClient; end." and the result must be 9.
    for (const auto& c : spots)
        EXPECT_EQ(Run(s, QStringLiteral("begin Result := %1; end.").arg(c.name)).AsInteger(), c.value)
            << c.name;
    // A name in neither batch is an error, not an empty value, so a constant dropped from the
    // catalogue breaks the scripts that use it.
    EXPECT_THROW(Run(s, QStringLiteral("begin Result := ftNone; end.")), Exception);
    // Lets a script return the named object and turns the value back into a pointer, so the checks
    // below compare identity and not just type.
    const auto objectNamed = [&](const char* name) {
        return VariantToObject(Run(s, QStringLiteral("begin Result := %1; end.").arg(name)));
    };
    EXPECT_EQ(objectNamed("Kavrena"), app);
    EXPECT_EQ(objectNamed("Self"), app);
    EXPECT_EQ(objectNamed("kvTemplateValues"), GlobalSelectedInfo());
    EXPECT_EQ(objectNamed("kvMath"), kv::ScriptEnvironment().Math);
    // With an application object in place, preparing and running must show no message. The test
    // without one expects exactly one.
    EXPECT_TRUE(FMessages.isEmpty());
}

TEST_F(PrepareScripter_, AFormAndItsComponentsAreNamedObjects) {
    TKvaApp* app = AppObject();
    TComponent previous(nullptr);
    // Set beforehand to a recognisable object, so the check can tell a value left alone from one
    // reset to null.
    app->SetScripterActiveForm(&previous);
    NXOScripter plain(nullptr, slPascal);
    app->PrepareScripter(&plain, nullptr, QString());
    EXPECT_EQ(app->ScripterActiveForm, &previous) << "without a form it keeps its value";

    TComponent form(nullptr);
    form.SetName(QStringLiteral("MyForm"));
    // The form is passed as owner, so it deletes B and E with itself and the test must not.
    // Ownership is also what makes them the form's components, which PrepareScripter turns into
    // named objects.
    auto* b = new TComponent(&form);
    b->SetName(QStringLiteral("B"));
    auto* e = new TComponent(&form);
    e->SetName(QStringLiteral("E"));
    NXOScripter s(nullptr, slPascal);
    // The script's name for the form is the third argument, F, and is independent of the form's
    // own Name, MyForm.
    app->PrepareScripter(&s, &form, QStringLiteral("F"));
    EXPECT_EQ(app->ScripterActiveForm, &form);
    const auto objectNamed = [&](const char* name) {
        return VariantToObject(Run(s, QStringLiteral("begin Result := %1; end.").arg(name)));
    };
    EXPECT_EQ(objectNamed("F"), &form);
    EXPECT_EQ(objectNamed("B"), b);
    EXPECT_EQ(objectNamed("E"), e);
    // Preparing again keeps working.
    app->PrepareScripter(&s, &form, QStringLiteral("F"));
    // Preparing the same scripter a second time must not fail on names it already knows, and the
    // names must still lead to the same objects.
    EXPECT_EQ(objectNamed("E"), e);

    // A form without a Name of its own is refused with an exception, even though a script name, X,
    // is passed for it.
    TComponent nameless(nullptr);
    NXOScripter other(nullptr, slPascal);
    EXPECT_THROW(app->PrepareScripter(&other, &nameless, QStringLiteral("X")), Exception);
}

TEST_F(PrepareScripter_, WithoutAnApplicationObjectTheMessageShowsOnceAndSelfStays) {
    TKvaApp* app = AppObject();
    // AppObject() returns a reference to the global pointer, so it can be assigned. The object
    // itself stays alive and is reached through app, which was read first.
    AppObject() = nullptr; // freed and not yet made again
    NXOScripter s(nullptr, slPascal);
    app->PrepareScripter(&s, nullptr, QString());
    // Must be an ASSERT, because the next check indexes FMessages[0].
    ASSERT_EQ(FMessages.size(), 1);
    // Accepts the English or the Turkish wording, so the test does not depend on the language the
    // message is shown in.
    EXPECT_TRUE(FMessages[0].startsWith("Kavrena Object is Nil. Project Closed Or In Terminate") ||
                FMessages[0].startsWith("Kavrena Nesnesi"));
    // Self is bound to the object PrepareScripter was called on, while Kavrena depends on the
    // global pointer. Clearing the global therefore takes away just the second name.
    EXPECT_EQ(VariantToObject(Run(s, QStringLiteral("begin Result := Self; end."))), app);
    EXPECT_THROW(Run(s, QStringLiteral("begin Result := Kavrena; end.")), Exception);
    // Put back so that TearDown finds the global as the other tests leave it.
    AppObject() = app;
}

// The application object's owned slots hold whatever a script puts there;
// a reset must neither free the console a script stored nor touch an
// object the script freed meanwhile (both ended the process before).
TEST_F(PrepareScripter_, TheOwnedSlotsLetGoOfFreedObjectsAndFreeOnlyWhatTheApplicationMade) {
    TKvaApp* app = AppObject();
    NXOScripter s(nullptr, slPascal);
    app->PrepareScripter(&s, nullptr, QString());
    // Stores an object the environment owns in a slot of the application object. If the reset
    // below freed slots blindly, the console would be freed twice.
    Run(s, QStringLiteral("begin Kavrena.DBSQLServerConnection := Console; end."));
    EXPECT_EQ(app->FDBSQLServerConnection, kv::ScriptEnvironment().ConsoleObject);
    // The same component sits in two slots when the script frees it. Both must become null, so
    // emptying the first slot found would not be enough.
    Run(s, QStringLiteral("var c: TComponent; begin c := TComponent.Create(nil); "
                          "Kavrena.LocationManager := c; Kavrena.DBSQLiteConnection := c; c.Free; end."));
    EXPECT_EQ(app->FLocationManager, nullptr) << "freeing the object empties the slot";
    EXPECT_EQ(app->FDBSQLiteConnection, nullptr);
    auto* made = new TComponent(nullptr);
    // Keep marks the object as made by the application, so the reset has to free it. The setter
    // used for stranger below stores the pointer without taking ownership.
    app->FDBSQLServerQuery.Keep(made);
    auto* stranger = new TComponent(nullptr);
    app->SetDBSQLiteConnection(stranger);
    // Cleared before the reset, since the prepared script still names objects of the environment
    // that is about to go.
    s.Clear();

    ResetScriptEnvironment();
    // The pointer made dangles by now, so it must not be dereferenced. IsLiveObject is asked about
    // its address instead. For the same reason app is not used after the reset.
    EXPECT_FALSE(IsLiveObject(made)) << "what the application object made goes with it";
    EXPECT_TRUE(IsLiveObject(stranger)) << "an object it did not make is not freed by it";
    // Nobody else owns this object, so the test has to delete it.
    delete stranger;
    // Read afresh from the environment: after a reset a console object has to be there again.
    EXPECT_NE(kv::ScriptEnvironment().ConsoleObject, nullptr);
}

TEST_F(PrepareScripter_, ScriptsReachTheMembersOfTheRegisteredClasses) {
    TKvaApp* app = AppObject();
    NXOScripter s(nullptr, slPascal);
    app->PrepareScripter(&s, nullptr, QString());
    // Published properties and public methods of the application object,
    // through the named objects and a typed variable.
    EXPECT_EQ(Run(s, QStringLiteral("begin Kavrena.GlobalResult := 'ok'; "
                                    "Result := Self.GlobalResult + IntToStr(Kavrena.AppPlatform); end."))
                  .AsString(),
              QString("ok5"));
    // The script's write through the property has to arrive in the host's own field. The 5 in ok5
    // above is AppPlatform, and the text was written through Kavrena but read through Self.
    EXPECT_EQ(app->FGlobalResult, QString("ok"));
    // Asking for the text of a unit that does not exist must give an empty string, so the sum is 0
    // + 7 = 7.
    EXPECT_EQ(
        Run(s, QStringLiteral("var a: TKvaApp; begin a := Kavrena; a.GlobalVariableInteger := 7; "
                              "Result := Length(a.GetUnitText('None')) + a.GlobalVariableInteger; end."))
            .AsInteger(),
        7);
    // A real wrapper class: its class functions and the objects they make.
    EXPECT_EQ(
        Run(s, QStringLiteral(
                   "var o: TKVJSONObject; begin "
                   "o := TKVJSON.ParseToJSONObject('{\"a\":[1,2]}'); "
                   "Result := IntToStr(Ord(TKVJSON.IsValidJSON('{'))) + TKVJSON.ParseObjectToString(o); "
                   "o.Free; end."))
            .AsString(),
        QString("0{\"a\":[1,2]}"));
    // A late-bound list's element is stored through its default property.
    EXPECT_EQ(Run(s, QStringLiteral("var l, v; begin l := TStringList.Create; l.Add('a'); l.Add('b'); v := l; "
                                    "v[1] := 'zz'; Result := l.Strings[0] + l.Strings[1]; l.Free end."))
                  .AsString(),
              QString("azz"));
    // A member of nil is an error.
    EXPECT_THROW(Run(s, QStringLiteral("var b: TButton; begin b := nil; b.Text := 'x'; end.")), Exception);
    // The product and mathematics libraries need no prefix and no uses clause.
    EXPECT_EQ(
        Run(s, QStringLiteral("begin Result := Log10(1000) + Power(2, 3) + kvInteger(7); end.")).AsDouble(),
        18.0);
}

TEST_F(PrepareScripter_, TheRecordTypesHaveTheirFieldsAndMethods) {
    NXOScripter s(nullptr, slPascal);
    AppObject()->PrepareScripter(&s, nullptr, QString());
    // Small scripts with the text they must return. In the first, Offset(1, 1) moves the rectangle
    // from 1, 2, 11, 22 to 2, 3, 12, 23, so width and height stay 10 and 20 while Left becomes 2.
    // In the path case, combining with the absolute /b drops /a, and just the last extension, .gz,
    // counts.
    const struct {
        const char* source;
        const char* expected;
    } cases[] = {
        {"var r: TRectF; begin r := TRectF.Create; r.Left := 1; r.Top := 2; r.Right := 11; r.Bottom := 22; "
         "r.Offset(1, 1); Result := FloatToStr(r.Width) + ' ' + FloatToStr(r.Height) + ' ' + "
         "FloatToStr(r.Left); "
         "end.",
         "10 20 2"},
        {"var p: TPointF; begin p := TPointF.Create; p.X := 3; p.Y := 5; Result := FloatToStr(p.X + p.Y); "
         "end.",
         "8"},
        {"var p: TPoint3D; begin p := TPoint3D.Create; p.Z := 2; Result := FloatToStr(p.Z); end.", "2"},
        {"var g: TGestureEventInfo; begin g := TGestureEventInfo.Create; Result := IntToStr(g.Distance); "
         "end.",
         "0"},
        {"begin Result := TPath.Combine('/data/projects', 'unit.kvs') + ' ' + TPath.Combine('/a', '/b') + ' "
         "' + "
         "TPath.GetExtension('x/a.tar.gz') + ' ' + TPath.ChangeExtension('a.txt', 'kvs') + ' ' + "
         "TPath.GetDirectoryName('/a/b/c.txt') + ' ' + TPath.GetFileNameWithoutExtension('/a/b/c.txt'); end.",
         "/data/projects/unit.kvs /b .gz a.kvs /a/b c"},
        {"var v: TValue; begin v := TValue.FromVariant(42); "
         "Result := v.ToString + ' ' + IntToStr(v.AsInteger + 1) + ' ' + IntToStr(Ord(v.IsEmpty)); end.",
         "42 43 0"},
    };
    for (const auto& c : cases) {
        // Puts the script's source into a failure message, since all the cases fail at the same
        // line.
        SCOPED_TRACE(c.source);
        EXPECT_EQ(Run(s, QString::fromLatin1(c.source)).AsString(), QString::fromLatin1(c.expected));
    }
    EXPECT_TRUE(s.ClassByName("TShiftState")) << "the set type is known by name";
}

// The scripter's published members as a script of a prepared scripter sees
// them: its unit's lines, its event options, and its events, which take a
// routine where their type has an adapter, on top of the host's handler.
TEST_F(PrepareScripter_, AScriptReadsAndWritesTheScriptersPublishedMembers) {
    TKvaApp* app = AppObject();
    NXOScripter s(nullptr, slPascal);
    app->PrepareScripter(&s, nullptr, QString());
    EXPECT_EQ(Run(s, QStringLiteral("begin\r\n  Result := Scripter.SourceCode[1];\r\nend.")).AsString(),
              QStringLiteral("  Result := Scripter.SourceCode[1];"));
    // Runs a source and returns the runtime error's original message, or an empty string if it ran
    // through. Other kinds of exception are not caught here and fail the test.
    const auto errorOf = [&](const char* source) {
        try {
            Run(s, QString::fromUtf8(source));
        } catch (const EsxScripterRuntime& e) {
            return e.OriginalMessage();
        }
        return QString();
    };
    EXPECT_TRUE(errorOf("begin Scripter.SourceCode.Add('x') end.")
                    .startsWith(QStringLiteral("Cannot change script source code while script is running.")));

    int hostStops = 0;
    // Installed before a script binds its routine, so there is a host handler for the binding to
    // sit on top of and later to restore.
    s.OnBreakpointStop = [&](TObject*) { ++hostStops; };
    // A host handler reads as a method reference; the bound routine reads as
    // its qualified name.
    EXPECT_TRUE(Run(s, QStringLiteral("begin Result := Scripter.OnBreakpointStop end.")).AsString().startsWith(u'@'));
    // Stopped appends an s to GlobalResult, so the length of that text counts its calls. Mode 1 is
    // set before the assignment, because the assignment is what binds the routine.
    const char* const bind =
        "procedure Stopped(Sender); begin Kavrena.GlobalResult := Kavrena.GlobalResult + 's' end;\r\n"
        "begin Scripter.EventSetMode := 1; Scripter.OnBreakpointStop := 'Stopped';\r\n"
        "  Result := Scripter.OnBreakpointStop end.";
    EXPECT_TRUE(Run(s, QString::fromUtf8(bind)).AsString().endsWith(QStringLiteral("]Stopped")));
    // Emptied so that the single s expected next can come from the direct call alone.
    app->FGlobalResult.clear();
    s.OnBreakpointStop(&s);
    EXPECT_EQ(app->FGlobalResult, QStringLiteral("s"));
    EXPECT_EQ(hostStops, 1) << "the host's handler runs after the routine";
    // Unsetting to the original event, from another unit, puts the host's
    // handler back.
    TsxScript* other = s.AddScript(slPascal);
    other->SetSourceText(QStringLiteral("begin Scripter.EventUnsetMode := 1; Scripter.OnBreakpointStop := '' end."));
    // Run works on whichever script is current, so the second unit is compiled and executed
    // directly through its own virtual machine.
    other->Compile();
    other->VirtualMachine()->Execute();
    // No dispatcher may remain after the unbinding. The next call therefore raises hostStops from
    // 1 to 2 while GlobalResult keeps its single s.
    EXPECT_EQ(s.EventBroker().Dispatchers().Count(), 0);
    s.OnBreakpointStop(&s);
    EXPECT_EQ(hostStops, 2);
    EXPECT_EQ(app->FGlobalResult, QStringLiteral("s"));

    // An error event takes a routine too; the broker's members are there for
    // form text and the host.
    EXPECT_TRUE(Run(s, QStringLiteral("procedure Failed(Sender, Msg, Row, Col, Show); begin end;\r\n"
                                      "begin Scripter.OnRuntimeError := 'Failed'; Result := Scripter.OnRuntimeError end."))
                    .AsString()
                    .endsWith(QStringLiteral("]Failed")));
    TsxScripterEventBroker& broker = s.EventBroker();
    const TPropertyInfo* dispatchers = GetPropInfo(broker.ClassType(), u"Dispatchers");
    ASSERT_NE(dispatchers, nullptr);
    // The property holds an object reference, so it is compared as the 64-bit number that the same
    // object gives when converted to a script value.
    EXPECT_EQ(dispatchers->GetValue(&broker).AsInt64(), Variant(ObjectToScriptValue(&broker.Dispatchers())).AsInt64());
    const TPropertyInfo* onSet = GetPropInfo(broker.ClassType(), u"OnSetEvent");
    ASSERT_NE(onSet, nullptr);
    int sets = 0;
    // A named local, because Callable takes its address: the lambda has to outlive the assignment
    // and still exist when the script below triggers the event.
    auto countSet = [&](TsxEventDispatcher*) { ++sets; };
    onSet->SetMethodValue(&broker, TSetEventProc::Callable(&countSet).Method());
    Run(s, QStringLiteral("procedure Stopped(Sender); begin end; begin Scripter.OnBreakpointStop := 'Stopped' end."));
    EXPECT_EQ(sets, 1);
    // The scripter's OnSetEvent and the broker's must read as the same method, so a handler set on
    // one is seen on the other.
    EXPECT_EQ(GetPropInfo(s.ClassType(), u"OnSetEvent")->GetMethodValue(&s), onSet->GetMethodValue(&broker));
}
