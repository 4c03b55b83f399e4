// Host events bound to script routines: placements and chain repair, the
// set and unset modes of scripts' assignments, destroy versus remove,
// vetoes, bindings that unset themselves while they run, routines of other
// units and of units that are gone, and events of every signature through
// the adapters generated from the reflection layer.

#include "base_language_support.h"

#include "engine/event_broker.h"
#include "platform/rtl/reflection_builder.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace kv;
using kv::test::TBaseScripter;

namespace {

// Host handlers and the script procedure Trace both append here, so the order of entries shows the
// order of calls across the two sides. It outlives a single test, which is why SetUp and Clicked
// empty it.
QStringList gTrace;

// The order of the elements matters: fbMiddle has ordinal 2, and the Mouse routine, which takes
// the button as an Integer, is expected to trace "2".
enum TFixButton { fbLeft, fbRight, fbMiddle };
KV_REFLECT_ENUM(TFixButton, "fbLeft", "fbRight", "fbMiddle")
using TFixMouseEvent = Event<void(TObject* Sender, TFixButton Button, double X, double Y)>;
using TFixKeyEvent = Event<void(TObject* Sender, int& Key)>;

} // namespace

namespace kv {
// The names follow the order of the signature's parameters, so a parameter added to the event type
// needs its name added here at the same position.
KV_REFLECT_EVENT(TFixMouseEvent, "Sender", "Button", "X", "Y")
KV_REFLECT_EVENT(TFixKeyEvent, "Sender", "Key")
} // namespace kv

namespace {

// A type described by hand, without generated code: no adapter exists.
struct TFixOtherEvent : TMethod {};
// The kind tkMethod lets the property pass as an event, so that binding it gets as far as the
// search for an adapter and fails there. The type name given here is the one quoted in that error.
const TTypeInfo* KvTypeInfo(const TFixOtherEvent*) {
    static const TTypeInfo type = [] {
        TTypeInfo t;
        t.Kind = TTypeKind::tkMethod;
        t.Name = QStringLiteral("TFixOtherEvent");
        return t;
    }();
    return &type;
}

// The component fixture: a button with events of four types.
class TFixButtonControl : public TComponent {
    KV_OBJECT(TFixButtonControl, TComponent)
public:
    explicit TFixButtonControl(TComponent* owner = nullptr) : TComponent(owner) {}
    TNotifyEvent FOnClick;
    TFixMouseEvent FOnMouseDown;
    TFixKeyEvent FOnKeyDown;
    TFixOtherEvent FOnOther;
    void Click() { FOnClick(this); }
};
// These are the names by which SetEvent and the scripts find the fields. A name that is not listed
// is refused as not published, which the test with OnMissing relies on.
KV_REFLECT(TFixButtonControl) {
    c.Event("OnClick", &TFixButtonControl::FOnClick);
    c.Event("OnMouseDown", &TFixButtonControl::FOnMouseDown);
    c.Event("OnKeyDown", &TFixButtonControl::FOnKeyDown);
    c.Event("OnOther", &TFixButtonControl::FOnOther);
}

// An event source that is no component: nothing tells when it goes.
class TFixSource : public TPersistent {
    KV_OBJECT(TFixSource, TPersistent)
public:
    TNotifyEvent FOnChange;
};
KV_REFLECT(TFixSource) {
    c.Event("OnChange", &TFixSource::FOnChange);
}

void HostClick(TObject*) {
    gTrace << QStringLiteral("host");
}
// The argument is taken as text whatever its type, so the Mouse routine can pass an Integer and a
// Double through the same procedure.
void TraceProc(TsxVirtualMachine& m, void*) {
    gTrace << m.GetInputArgAsString(0);
}

// The main block traces MAIN so that a binding which ran it by mistake would show up in the trace.
// SilenceMe traces before it clears the event, which proves that it ran even though its binding is
// then undone.
const char* kRoutines = "procedure A(Sender: TObject);\r\n"
                        "begin Trace('A') end;\r\n"
                        "procedure B(Sender: TObject);\r\n"
                        "begin Trace('B') end;\r\n"
                        "procedure SilenceMe(Sender: TObject);\r\n"
                        "begin Trace('S'); Button1.OnClick := nil end;\r\n"
                        "procedure Mouse(Sender: TObject; Button: Integer; X, Y: Double);\r\n"
                        "begin Trace(Button); Trace(X * 4 + Y * 4) end;\r\n"
                        "procedure DoubleKey(Sender: TObject; var Key: Integer);\r\n"
                        "begin Key := Key * 2 end;\r\n"
                        "begin Trace('MAIN') end.";

class ScriptEvents : public ::testing::Test {
protected:
    // The class, the object and Trace are made known before the unit is compiled, because the
    // routines refer to Button1 and Trace. The button already has a host handler, so every binding
    // made later has something below it to keep, call or restore.
    void SetUp() override {
        gTrace.clear();
        FButton.SetName(QStringLiteral("Button1"));
        FButton.FOnClick = TNotifyEvent(&HostClick);
        FScripter.DefineClass(TFixButtonControl::StaticClass());
        FScripter.AddObject(QStringLiteral("Button1"), &FButton);
        FScripter.DefineMethod(QStringLiteral("Trace"), 1, tkNone, nullptr, {&TraceProc, nullptr});
        FMain = FScripter.CurrentScript();
        FMain->SetUnitName(QStringLiteral("Main"));
        FMain->SetSourceText(QString::fromUtf8(kRoutines));
        FMain->Compile();
    }

    TsxScripterEventBroker& Broker() { return FScripter.EventBroker(); }
    // Without an instance the binding goes to FButton. The routine name is passed bare, and the
    // dispatcher answers it with the unit's identity in front, in the form Qualified builds. The
    // result is null when a handler of OnSettingEvent refuses the binding.
    TsxEventDispatcher* Bind(const char* routine, TsxEventPlacement placement, TObject* instance = nullptr,
                             const char* prop = "OnClick") {
        return Broker().SetEvent(instance ? instance : &FButton, QString::fromLatin1(prop),
                                 QString::fromLatin1(routine), &FScripter, placement);
    }
    // The form is the unit's identity in brackets and then the routine, such as [7]A for a unit
    // with identity 7. It names the routine independently of which unit is current.
    QString Qualified(const char* routine) const {
        return QStringLiteral("[%1]").arg(FMain->UnitId()) + routine;
    }
    // Runs a statement as the main block of a unit of its own.
    void RunStatement(const QString& statement) {
        // A new unit is added on every call and stays in the scripter. Because the statement runs
        // in that unit and not in FMain, a routine of FMain has to be named with its unit. FMain
        // is made current again for the calls that follow.
        TsxScript* unit = FScripter.AddScript();
        unit->SetSourceText(QStringLiteral("begin ") + statement + QStringLiteral(" end."));
        FScripter.SetCurrentScript(unit);
        FScripter.Execute();
        FScripter.SetCurrentScript(FMain);
    }
    // Removes every binding, also those no chain holds any more.
    void Reset() {
        // The order matters: the chain is unset first, then the remaining dispatchers are dropped,
        // and the host handler is written last, so that it replaces whatever value the first two
        // steps left in the property.
        Broker().UnsetEvents(&FButton, QStringLiteral("OnClick"));
        Broker().Dispatchers().Clear();
        FButton.FOnClick = TNotifyEvent(&HostClick);
    }
    QString Clicked() {
        // The trace is emptied first, so the result holds the calls of this one click, separated
        // by blanks and in the order they ran. An event that runs nothing gives an empty string.
        gTrace.clear();
        FButton.Click();
        return gTrace.join(u' ');
    }

    // Members are destroyed in reverse order of declaration, so the button must stay declared
    // before the scripter. The scripter then goes first, while the button it holds bindings to
    // still exists.
    TFixButtonControl FButton;
    TBaseScripter FScripter;
    TsxScript* FMain = nullptr;
};

TEST_F(ScriptEvents, PlacementsDecideWhereTheRoutineRunsBesideTheHandlerBelow) {
    const struct {
        TsxEventPlacement Placement;
        const char* Expected;
    } rows[] = {
        {epReplaceCall, "A"},     // the former handler is only kept
        {epTopCall, "A host"},    // the routine first
        {epBottomCall, "host A"}, // the former handler first
    };
    for (const auto& r : rows) {
        TsxEventDispatcher* d = Bind("A", r.Placement);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->RoutineName(), Qualified("A"));
        EXPECT_EQ(Clicked(), QString::fromLatin1(r.Expected)) << r.Placement;
        // Unsetting puts the host handler back into the property, so the next row starts from the
        // same state without a call to Reset.
        EXPECT_TRUE(d->Unset());
        EXPECT_EQ(FButton.FOnClick, TNotifyEvent(&HostClick));
    }
}

TEST_F(ScriptEvents, UnsettingAnyLinkRepairsTheChain) {
    const TsxEventPlacement placements[] = {epReplaceCall, epTopCall, epBottomCall};
    // What B alone over the host handler gives, per placement.
    const char* alone[] = {"B", "B host", "host B"};
    // All nine pairs of placements are tried, because the link that B keeps to what lies below it
    // has to be redirected whatever either placement does with that link.
    for (TsxEventPlacement lower : placements)
        for (TsxEventPlacement upper : placements) {
            Bind("A", lower);
            Bind("B", upper);
            // The lower one goes: B now leads to the host handler directly.
            EXPECT_TRUE(Broker().UnsetEvent(&FButton, QStringLiteral("OnClick"), Qualified("A"), &FScripter));
            // The placement serves as the index into the table, so the order of the table has to
            // follow the values of the enumeration. What A's placement was must no longer matter:
            // with B on top the click gives "B host" for all three values of lower.
            EXPECT_EQ(Clicked(), QString::fromLatin1(alone[upper])) << lower << upper;
            EXPECT_EQ(Broker().Dispatchers().Count(), 1);
            EXPECT_TRUE(Broker().UnsetEvents(&FButton, QStringLiteral("OnClick")));
            EXPECT_EQ(FButton.FOnClick, TNotifyEvent(&HostClick));
        }
    // The newest goes: the property is the binding below again.
    Bind("A", epTopCall);
    Bind("B", epBottomCall);
    // B is placed at the bottom, so it first runs everything below it. That is A, which is on top
    // of the host handler, hence A, then host, then B.
    EXPECT_EQ(Clicked(), QStringLiteral("A host B"));
    // The routine is reported here by its bare name, while the calls that unset it pass the
    // qualified one.
    EXPECT_EQ(Broker().GetAssignedRoutineName(&FButton, QStringLiteral("OnClick"), &FScripter),
              QStringLiteral("B"));
    EXPECT_TRUE(Broker().UnsetEvent(&FButton, QStringLiteral("OnClick"), Qualified("B"), nullptr));
    EXPECT_EQ(Clicked(), QStringLiteral("A host"));
    // B's binding is already gone, so a second attempt answers false and leaves A's binding alone.
    EXPECT_FALSE(Broker().UnsetEvent(&FButton, QStringLiteral("OnClick"), Qualified("B"), nullptr));
}

TEST_F(ScriptEvents, AScriptAssignsAndReadsEventProperties) {
    RunStatement(QStringLiteral("Trace(Button1.OnClick)"));
    // A host handler reads as its object and code addresses.
    ASSERT_EQ(gTrace.size(), 1);
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^@[0-9A-F]{4,}-[0-9A-F]{4,}$")).match(gTrace[0]).hasMatch())
        << gTrace[0].toStdString();

    // Only the main block is exchanged, so A still exists in the same unit. The bare name 'A'
    // belongs to the unit that assigns it, which is why another unit later reads it back with
    // FMain's identity in front.
    FMain->SetSourceText(QString::fromUtf8(kRoutines).replace(
        QLatin1String("begin Trace('MAIN') end."), QLatin1String("begin Button1.OnClick := 'A' end.")));
    FScripter.Execute();
    EXPECT_EQ(Clicked(), QStringLiteral("A"));
    gTrace.clear();
    RunStatement(QStringLiteral("Trace(Button1.OnClick)"));
    EXPECT_EQ(gTrace, QStringList{Qualified("A")});
}

TEST_F(ScriptEvents, SetModesOfScriptAssignments) {
    const struct {
        TEventSetMode Mode;
        const char* Expected;
    } rows[] = {{esReplaceEvent, "B"}, {esAddEventOnTop, "B host"}, {esAddEventOnBottom, "host B"}};
    for (const auto& r : rows) {
        FScripter.EventSetMode = r.Mode;
        // The statement runs in a unit of its own that has no B, so the name must carry FMain's
        // identity.
        RunStatement(QStringLiteral("Button1.OnClick := '[%1]B'").arg(FMain->UnitId()));
        EXPECT_EQ(Clicked(), QString::fromLatin1(r.Expected)) << r.Mode;
        Reset();
    }
}

// Every mode is tried with three ways of writing "no handler": nil, zero and the empty string. The
// number of dispatchers tells apart modes that sound alike to a click: euReplaceNil adds an empty
// binding over A and leaves two, while euClearEvent empties the property and leaves A's dispatcher
// alone, which is one.
TEST_F(ScriptEvents, UnsetModesOfScriptAssignments) {
    const struct {
        TEventUnsetMode Mode;
        const char* Expected; // a click after A (on top of the host) was cleared
        bool HostHandlerBack;
        int Dispatchers;
    } rows[] = {
        // A binding without routine silences the event (never the main block).
        {euReplaceNil, "", false, 2},
        {euOriginalEvent, "host", true, 0},
        {euClearEvent, "", false, 1},
        {euPreviousEvent, "host", true, 0},
    };
    const char* clearing[] = {"nil", "0", "''"};
    for (const auto& r : rows)
        for (const char* value : clearing) {
            FScripter.EventUnsetMode = r.Mode;
            Bind("A", epTopCall);
            RunStatement(QStringLiteral("Button1.OnClick := %1").arg(QLatin1String(value)));
            EXPECT_EQ(Clicked(), QString::fromLatin1(r.Expected)) << r.Mode << " " << value;
            // An empty trace does not say whether the property is empty or holds a silent binding,
            // so the property itself is compared with the host handler.
            EXPECT_EQ(FButton.FOnClick == TNotifyEvent(&HostClick), r.HostHandlerBack) << r.Mode;
            EXPECT_EQ(Broker().Dispatchers().Count(), r.Dispatchers) << r.Mode << " " << value;
            Reset();
        }

    // Null and Empty clear as well; any other value is a routine name.
    const TPropertyInfo* prop = GetPropInfo(FButton.ClassType(), u"OnClick");
    FScripter.EventUnsetMode = euPreviousEvent;
    for (const TScriptValue& value : {TScriptValue::Null(), TScriptValue()}) {
        Bind("A", epReplaceCall);
        // The setter is called directly, without a script, because this is the plainest way to
        // hand it a Null and an Empty value. Under euPreviousEvent each call takes away the
        // binding just made, so the list is empty again after the loop.
        FScripter.OnTranslateMethodSetter(*FMain->VirtualMachine(), &FButton, prop, value);
        EXPECT_EQ(Clicked(), QStringLiteral("host"));
    }
    // The number becomes the text "1" and is taken as a routine of FMain. No such routine exists
    // there, and the binding is made all the same.
    FScripter.OnTranslateMethodSetter(*FMain->VirtualMachine(), &FButton, prop, TScriptValue(1.0));
    EXPECT_EQ(Broker().Dispatchers().Items(0)->RoutineName(), Qualified("1"));
}

TEST_F(ScriptEvents, DestroyingABoundComponentForgetsItRemovingItUnsetsTheBinding) {
    TComponent form(nullptr);
    auto* removed = new TFixButtonControl(&form);
    auto* destroyed = new TFixButtonControl(&form);
    removed->FOnClick = TNotifyEvent(&HostClick);
    TsxEventDispatcher* kept = Bind("A", epReplaceCall, destroyed);
    Bind("A", epReplaceCall, removed);
    EXPECT_EQ(Broker().Dispatchers().Count(), 2);

    // The component is still alive when its owner lets go of it, so its binding can be undone
    // properly and the host handler returns. From here on the form no longer owns it, and the test
    // has to delete it.
    form.RemoveComponent(removed);
    EXPECT_EQ(Broker().Dispatchers().Count(), 1);
    EXPECT_EQ(removed->FOnClick, TNotifyEvent(&HostClick));
    delete removed;

    TObject::Free(destroyed);
    // The dispatcher stays in the list but has lost its instance. The count is asserted, not
    // merely expected, because the lines below go through the pointer kept from before, which
    // would dangle if the dispatcher had been freed.
    ASSERT_EQ(Broker().Dispatchers().Count(), 1);
    EXPECT_EQ(kept->Instance(), nullptr);
    EXPECT_FALSE(kept->Unset());
}

TEST_F(ScriptEvents, VetoesOfSettingUnsettingAndFiring) {
    // The three handlers share this flag by reference, so switching it changes the answer to
    // setting, unsetting and firing together.
    bool allow = false;
    auto setting = [&](TObject*, TObject*, const QString&, const QString&, TsxCustomScripter*,
                       TsxEventPlacement, bool& proceed) { proceed = allow; };
    auto unsetting = [&](TsxEventDispatcher*, bool& proceed) { proceed = allow; };
    auto executing = [&](TsxEventDispatcher*, bool& execute) { execute = allow; };
    FScripter.OnSettingEvent() = TSettingEventProc::Callable(&setting);
    FScripter.OnUnsettingEvent() = TUnsetEventProc::Callable(&unsetting);
    FScripter.OnExecuteEvent() = TExecuteEventProc::Callable(&executing);

    // A refused binding gives null and leaves the property untouched.
    EXPECT_EQ(Bind("A", epBottomCall), nullptr);
    EXPECT_EQ(FButton.FOnClick, TNotifyEvent(&HostClick));
    allow = true;
    ASSERT_NE(Bind("A", epBottomCall), nullptr);
    allow = false;
    // A firing that is not allowed runs neither the routine nor its neighbours.
    EXPECT_EQ(Clicked(), QString());
    // The refusal reaches the caller as false, and the binding survives: the click after
    // permission returns still runs the host handler and then A.
    EXPECT_FALSE(Broker().UnsetEvents(&FButton, QStringLiteral("OnClick")));
    EXPECT_EQ(Broker().Dispatchers().Count(), 1);
    allow = true;
    EXPECT_EQ(Clicked(), QStringLiteral("host A"));
    // The handlers live in this test; the scripter outlives it.
    FScripter.OnSettingEvent().Clear();
    FScripter.OnUnsettingEvent().Clear();
    FScripter.OnExecuteEvent().Clear();
}

TEST_F(ScriptEvents, ARoutineMayUnsetItsOwnBindingWhileItRuns) {
    // Under this mode, assigning nil undoes the newest binding, which is that of SilenceMe itself.
    // A's binding below it survives and answers the second click.
    FScripter.EventUnsetMode = euPreviousEvent;
    Bind("A", epTopCall);
    Bind("SilenceMe", epTopCall);
    // This firing still runs what it found: the binding and everything below.
    EXPECT_EQ(Clicked(), QStringLiteral("S A host"));
    EXPECT_EQ(Clicked(), QStringLiteral("A host"));
    EXPECT_EQ(Broker().Dispatchers().Count(), 1);
}

TEST_F(ScriptEvents, RoutinesOfOtherUnitsAndOfUnitsThatAreGone) {
    TsxScript* lib = FScripter.AddScript();
    lib->SetUnitName(QStringLiteral("Lib"));
    lib->SetSourceText(QStringLiteral("procedure C(Sender: TObject); begin Trace('C') end;\r\n"
                                      "procedure Setup; begin Button1.OnClick := 'C' end;\r\n"
                                      "begin end."));
    // Assigned while Lib runs: the name is qualified by Lib's identity.
    FScripter.ExecuteSubroutine(QStringLiteral("[%1]Setup").arg(lib->UnitId()));
    EXPECT_EQ(FScripter.CurrentScript(), FMain);
    EXPECT_EQ(Clicked(), QStringLiteral("C"));
    // The assignment named C without a unit while FMain was current before and after the call. The
    // dispatcher still points to Lib, the unit whose code was running.
    EXPECT_EQ(Broker().Dispatchers().Items(0)->Script(), lib);

    // Recompiling a unit keeps the bindings of the routines it still has.
    lib->Compile();
    EXPECT_EQ(Clicked(), QStringLiteral("C"));

    // A unit that goes takes its bindings along.
    const std::int64_t libId = lib->UnitId();
    FScripter.RemoveScript(lib);
    EXPECT_EQ(Broker().Dispatchers().Count(), 0);
    EXPECT_EQ(Clicked(), QStringLiteral("host"));

    // A name kept past its unit runs nothing and is reported.
    RunStatement(QStringLiteral("Button1.OnClick := '[%1]C'").arg(libId));
    // The click above left "host" in the trace. It has to go, since the check at the end expects
    // that nothing has run.
    gTrace.clear();
    try {
        // The assignment itself raised nothing: the unit is looked up when the event fires, so the
        // error surfaces in the host code that fires it.
        FButton.Click();
        ADD_FAILURE() << "no error";
    } catch (const EsxScripterRuntime& e) {
        EXPECT_EQ(e.OriginalMessage(), QStringLiteral("Unit of routine '[%1]C' not found").arg(libId));
    }
    EXPECT_TRUE(gTrace.isEmpty());
}

TEST_F(ScriptEvents, EventsOfEverySignatureReachTheirRoutines) {
    Bind("Mouse", epReplaceCall, &FButton, "OnMouseDown");
    // The weights make a whole number out of the fractions: 1.5 * 4 + 2.25 * 4 is 6 + 9, so the
    // trace is "15". An X or Y that was lost would give another sum.
    FButton.FOnMouseDown(&FButton, fbMiddle, 1.5, 2.25);
    EXPECT_EQ(gTrace, (QStringList{QStringLiteral("2"), QStringLiteral("15")}));

    // By-reference arguments come back to the host.
    int key = 21;
    Bind("DoubleKey", epReplaceCall, &FButton, "OnKeyDown");
    FButton.FOnKeyDown(&FButton, key);
    EXPECT_EQ(key, 42);

    try {
        Bind("A", epReplaceCall, &FButton, "OnOther");
        ADD_FAILURE() << "bound";
    } catch (const EsxScripterFatal& e) {
        EXPECT_EQ(e.Message(),
                  QStringLiteral("Event adapter not defined for 'OnOther' property (TFixOtherEvent)"));
    }
    const struct {
        const char* Property;
        const char* Expected;
    } refusals[] = {
        {"", "Cannot set event without an instance and a published property name"},
        {"OnMissing", "Invalid property (event) information or property is not published"},
    };
    for (const auto& r : refusals) {
        try {
            Bind("A", epReplaceCall, &FButton, r.Property);
            ADD_FAILURE() << r.Property;
        } catch (const EsxScripterFatal& e) {
            EXPECT_EQ(e.Message(), QString::fromLatin1(r.Expected));
        }
    }
}

TEST(ScriptEventsBroker, ABrokerThatGoesGivesLiveObjectsTheirHandlersBack) {
    TFixSource source;
    source.FOnChange = TNotifyEvent(&HostClick);
    auto* gone = new TFixSource;
    {
        TBaseScripter scripter;
        TsxScripterEventBroker& broker = scripter.EventBroker();
        // No unit has any source here, so routine A does not exist. Binding works without it, and
        // the event is never fired while the scripter lives.
        broker.SetEvent(&source, QStringLiteral("OnChange"), QStringLiteral("A"), &scripter, epReplaceCall);
        broker.SetEvent(gone, QStringLiteral("OnChange"), QStringLiteral("A"), &scripter, epReplaceCall);
        // The broker still holds a binding to this object, and as the object is no component, it
        // is not told of the deletion. When the scripter goes at the end of the block, the broker
        // must restore source without writing to this one.
        delete gone;
    }
    EXPECT_EQ(source.FOnChange, TNotifyEvent(&HostClick));
}

TEST(ScriptEventsBroker, AVetoDoesNotKeepABindingOfABrokerThatGoes) {
    gTrace.clear();
    TFixButtonControl button;
    button.SetName(QStringLiteral("Button1"));
    button.FOnClick = TNotifyEvent(&HostClick);
    int asked = 0;
    auto veto = [&](TsxEventDispatcher*, bool& proceed) {
        ++asked;
        proceed = false;
    };
    {
        TBaseScripter scripter;
        scripter.DefineMethod(QStringLiteral("Trace"), 1, tkNone, nullptr, {&TraceProc, nullptr});
        scripter.DefineClass(TFixButtonControl::StaticClass());
        scripter.AddObject(QStringLiteral("Button1"), &button);
        scripter.CurrentScript()->SetSourceText(QString::fromUtf8(kRoutines));
        scripter.Compile();
        TsxScripterEventBroker& broker = scripter.EventBroker();
        broker.SetEvent(&button, QStringLiteral("OnClick"), QStringLiteral("A"), &scripter, epTopCall);
        // The veto is installed after the binding is made, so it would concern nothing but the
        // unsetting. The scripter ends with the block while the veto and the button still exist.
        scripter.OnUnsettingEvent() = TUnsetEventProc::Callable(&veto);
        button.Click();
        EXPECT_EQ(gTrace.join(u' '), QStringLiteral("A host"));
    }
    // On its way out the broker does not ask at all. Had the veto been respected, the button would
    // have kept a handler leading into a scripter that is gone.
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(button.FOnClick, TNotifyEvent(&HostClick));
    gTrace.clear();
    button.Click();
    EXPECT_EQ(gTrace.join(u' '), QStringLiteral("host"));
}

} // namespace
