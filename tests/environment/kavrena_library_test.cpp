// The product library in a prepared scripter with the units Main and
// Unit2: its registration, the routine-call texts as the caller's run-time
// errors, the dialogs' call-backs, conversions, animations, event dispatch
// and the reflection routines.

#include "engine/event_adapters.h"
#include "engine/script.h"
#include "engine/script_library.h"
#include "engine/script_value.h"
#include "environment/application_object.h"
#include "environment/kavrena_library.h"
#include "environment/project_units.h"
#include "environment/rtti_access.h"
#include "engine/class_registry.h"
#include "environment/script_environment.h"
#include "languages/product_scripter.h"
#include "platform/rtl/exceptions.h"
#include "platform/ui/animation.h"
#include "platform/ui/buttons.h"
#include "platform/ui/dialog_answers.h"
#include "app/script_classes.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kv;

namespace {

// Holds the values themselves and not their texts, so that an object passed to Mark can be
// compared by identity.
std::vector<TScriptValue> gMarks;
void Mark(TsxVirtualMachine& m, void*) {
    for (int i = 0; i < m.InputArgCount(); ++i) gMarks.push_back(m.GetInputArg(i));
}
QStringList MarkTexts() {
    QStringList texts;
    for (const TScriptValue& v : gMarks) texts << v.AsString();
    return texts;
}

// Prepares the main scripter with two units whose routines overlap on purpose. Twice is in both,
// Start only in Main and Other only in Unit2, so a call by name can succeed, be ambiguous or fail.
class KavrenaLibrary_ : public ::testing::Test {
protected:
    void SetUp() override {
        AddClientScriptClasses();
        SetProjectsPath(FRoot.filePath("Projects"));
        SetEnvironmentMessageSink([](const QString&) {});
        ResetScriptEnvironment();
        TKvaApp* app = AppObject();
        app->PrepareScripter(app->MainScripter, nullptr, QString());
        app->MainScripter->DefineMethod("Mark", 1, tkNone, nullptr, {&Mark, nullptr}, false, 1);
        gMarks.clear();
        // OnOk marks GlobalResult at the moment it runs, which shows whether the value was set
        // before the call. Down and Move mark the event arguments one by one, in the order of
        // their parameters.
        Main()->SetSourceText("procedure Start; begin Mark('main start') end;\r\n"
                              "procedure Twice; begin Mark('main twice') end;\r\n"
                              "procedure OnOk; begin Mark(Kavrena.GlobalResult) end;\r\n"
                              "procedure Down(Sender: TObject; Button, Shift: Integer; X, Y: Double);\r\n"
                              "begin Mark(Sender); Mark(Button); Mark(Shift); Mark(X); Mark(Y) end;\r\n"
                              "procedure Move(Sender: TObject; Shift: Integer; X, Y: Double);\r\n"
                              "begin Mark(Shift); Mark(X); Mark(Y) end;\r\n"
                              "begin end.");
        Main()->SetUnitName("Main");
        app->SetActiveScripter(app->MainScripter);
        AddProjectUnit("procedure Twice; begin Mark('unit2 twice') end;\r\n"
                       "procedure Other; begin Mark('unit2 other') end;\r\nbegin end.",
                       "Unit2", "NXOBJECT");
    }
    void TearDown() override {
        FreeScriptEnvironment();
        SetEnvironmentMessageSink(nullptr);
        SetProjectsPath(QString());
    }
    // Looked up on each use, because every SetUp builds the environment anew.
    static TsxScript* Main() { return AppObject()->MainScripter->CurrentScript(); }
    // Runs a main block in a unit of its own in the main scripter; the text
    // of the error it ends with, if any.
    QString Run(const QString& block) {
        NXOScripter* s = AppObject()->MainScripter;
        // The block gets its own unit in the same scripter, so it reaches the registered routines
        // and Main, and is itself a unit in which names can be found. It is removed on both ways
        // out, so a later run does not search it.
        TsxScript* caller = s->AddScript();
        caller->SetUnitName(QStringLiteral("Caller%1").arg(++FCallers));
        caller->SetSourceText(block);
        try {
            caller->Compile();
            caller->VirtualMachine()->Execute();
        } catch (const Exception& e) {
            s->RemoveScript(caller);
            return e.Message();
        }
        s->RemoveScript(caller);
        return QString();
    }

    QTemporaryDir FRoot;
    int FCallers = 0;
};

} // namespace

TEST_F(KavrenaLibrary_, IsLoadedByPrepareScripterWithItsRoutinesInTableOrder) {
    TsxLibraryListItem* item = LibraryList().FindByLibraryName("KavrenaLib");
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->ExplicitLoad());
    // The adapters replace their entries: preparing again adds none.
    const int adapters = EventAdapters().Count();
    NXOScripter other(nullptr, slPascal);
    AppObject()->PrepareScripter(&other, nullptr, QString());
    EXPECT_EQ(EventAdapters().Count(), adapters);
    EXPECT_EQ(EventAdapters().FindAdapter(TypeOf<TMouseEvent>())->DispatcherClass(),
              TsxKavrenaDispatcher::StaticClass());
    EXPECT_NE(other.ClassByName("TSuperRecord"), nullptr);

    // Omissible is how many of the Args may be left out. kvAnimateFloatDelay has 7 with 6
    // omissible and so needs at least the control; Ask has 1 with 1 and can be called with none.
    const struct {
        const char* Name;
        int Args;
        int Omissible;
        bool ClassMethod;
    } rows[] = {
        {"APISearchBooks", 1, 0, false}, {"Ask", 1, 1, false},          {"InputAndCall", 4, 4, false},
        {"kvAnimateFloat", 6, 6, true},  {"kvAnimateFloatDelay", 7, 6, true}, {"kvDoClick", 1, 1, true},
        {"kvRTMethod", 2, 2, true},      {"kvRTGetProperty", 2, 2, false}, {"IfThenStr", 3, 0, false},
        {"TryStrToDateTime", 2, 0, false}, {"CallProc", 1, 0, false},
    };
    for (const auto& row : rows) {
        const TsxMethod* m = other.InternalClass()->MethodByName(row.Name);
        ASSERT_NE(m, nullptr) << row.Name;
        EXPECT_EQ(m->ArgCount(), row.Args) << row.Name;
        EXPECT_EQ(m->DefArgCount(), row.Omissible) << row.Name;
        EXPECT_EQ(m->IsClassMethod(), row.ClassMethod) << row.Name;
    }
    EXPECT_EQ(other.InternalClass()->MethodByName("kvRTGetProperty")->ResultClass(), TkvValue::StaticClass());
    // Arguments are counted from 0: the second receives the converted number and is passed by
    // reference, while the first is the text.
    EXPECT_TRUE(other.InternalClass()->MethodByName("TryStrToFloat")->IsByRefArg(1));
    EXPECT_FALSE(other.InternalClass()->MethodByName("TryStrToFloat")->IsByRefArg(0));
}

TEST_F(KavrenaLibrary_, CallProcFindsTheRoutineOrFailsTheCallerWithTheTextOfWhy) {
    // A row has either a Mark, when a routine runs, or an Error, when the caller fails; the empty
    // text has neither. The name is split at its first dot, so Main.B.C looks for a routine B.C in
    // Main.
    const struct {
        const char* Text;
        const char* Mark;  // what ran
        const char* Error; // the caller's run-time error
        const char* Why;
    } rows[] = {
        {"", nullptr, nullptr, "an empty text does nothing"},
        {"Start", "main start", nullptr, "a bare name in one unit"},
        {"main.Start", "main start", nullptr, "unit names ignore letter case"},
        {"Unit2.Other", "unit2 other", nullptr, "a routine of another unit"},
        {"Twice", nullptr, "Ambiguous routine \"Twice\". Use UnitName.Twice",
         "a bare name in two units, one of them the calling scripter's own"},
        {"Nowhere", nullptr, "Routine not found: Nowhere", "a bare name in no unit"},
        {"Unit3.Start", nullptr, "Script unit not found: Unit3", "no such unit"},
        {"unit2.Start", nullptr, "Routine not found: Unit2.Start", "the unit's name as it stores it"},
        {"Main.B.C", nullptr, "Routine not found: Main.B.C", "the routine is everything after the first dot"},
    };
    for (const auto& row : rows) {
        gMarks.clear();
        const QString error = Run(QStringLiteral("begin CallProc('%1') end.").arg(row.Text));
        // Checked for failing rows too, where the list must be empty: a call that fails may not
        // have run some other routine first.
        EXPECT_EQ(MarkTexts(), row.Mark ? QStringList{row.Mark} : QStringList()) << row.Why;
        // Looks for the text within the error, as a run-time error may say more than that.
        if (row.Error)
            EXPECT_TRUE(error.contains(row.Error)) << row.Why << ": " << error.toStdString();
        else
            EXPECT_TRUE(error.isEmpty()) << row.Why << ": " << error.toStdString();
    }

    // Start still exists in the scripter that runs the block. The call fails because names are
    // looked up through the active scripter and not through the one that is running.
    AppObject()->SetActiveScripter(nullptr);
    EXPECT_TRUE(Run("begin CallProc('Start') end.").contains("ActiveScripter is Nil"));
}

TEST_F(KavrenaLibrary_, QuestionsAndInputCallTheRoutineOfTheAnswer) {
    TAnsweringDialogs dialogs;
    // Answers are used up in the order they are queued: the first question gets Yes and runs the
    // first routine, the second gets No and runs the other.
    dialogs.Answer(mrYes);
    dialogs.Answer(mrNo);
    EXPECT_EQ(Run("begin AskAndCall('Go?', 'Main.Start', 'Unit2.Other'); "
                  "AskAndCall('Go?', 'Main.Start', 'Unit2.Other') end."),
              QString());
    EXPECT_EQ(MarkTexts(), QStringList({"main start", "unit2 other"}));
    ASSERT_EQ(dialogs.Requests().size(), 2u);
    const TDialogRequest& question = dialogs.Requests()[0];
    EXPECT_EQ(question.Text, "Go?");
    EXPECT_EQ(question.Type, TMsgDlgType::mtInformation);
    EXPECT_EQ(question.Buttons, (TMsgDlgButtons{TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}));
    EXPECT_EQ(question.DefaultButton, TMsgDlgBtn::mbCancel);
    EXPECT_EQ(question.HelpContext, 0);

    // OK: the text is in GlobalResult before the OK routine runs.
    gMarks.clear();
    dialogs.Clear();
    dialogs.AnswerInput(true, {"typed"});
    EXPECT_EQ(Run("begin Mark(InputAndCall('Title', 'default', 'Main.OnOk', 'Unit2.Other')) end."), QString());
    // The first text comes from OnOk reading GlobalResult, the second from the function's own
    // result, which is marked after the routine has run.
    EXPECT_EQ(MarkTexts(), QStringList({"typed", "typed"}));
    ASSERT_EQ(dialogs.Requests().size(), 1u);
    EXPECT_EQ(dialogs.Requests()[0].Caption, "Title");
    // There is one input line with an empty label; the default text is its starting value.
    EXPECT_EQ(dialogs.Requests()[0].Prompts, QStringList({""}));
    EXPECT_EQ(dialogs.Requests()[0].Values, QStringList({"default"}));

    // Cancel: the Cancel routine, no value, GlobalResult as it was.
    gMarks.clear();
    // A value that neither the dialog nor a routine would produce, so any write to GlobalResult on
    // Cancel would show.
    AppObject()->FGlobalResult = "before";
    dialogs.AnswerInput(false);
    EXPECT_EQ(Run("begin Mark(InputAndCall('Title', 'default', 'Main.OnOk', 'Unit2.Other')) end."), QString());
    EXPECT_EQ(MarkTexts(), QStringList({"unit2 other", ""}));
    EXPECT_EQ(AppObject()->FGlobalResult, "before");

    // A routine named without an active scripter: the message, no dialog.
    dialogs.Clear();
    AppObject()->SetActiveScripter(nullptr);
    // The Cancel routine is left out here. Unlike CallProc, which fails its caller in this state,
    // the missing scripter is only shown and the script goes on.
    EXPECT_EQ(Run("begin InputAndCall('Title', 'default', 'Main.OnOk') end."), QString());
    EXPECT_EQ(dialogs.Texts(), QStringList({"ActiveScripter is Nil"}));
}

TEST_F(KavrenaLibrary_, ConversionsAndTextHelpers) {
    // Halves round to the even neighbour: 2.5 gives 2 and 3.5 gives 4. Without the separator
    // kvGetStringAfter returns the whole text. Replacing ignores letter case and takes every
    // match, and a path that is already absolute is not joined to the folder.
    const struct {
        const char* Expression;
        const char* Result;
    } rows[] = {
        {"kvInteger(2.5)", "2"},
        {"kvInteger(3.5)", "4"},
        {"kvInteger('12')", "12"},
        {"BoolToStr(True) + BoolToStr(False)", "TrueFalse"},
        {"BoolToStr(StrToBool('true'))", "True"},
        {"IfThenStr(False, 'a', 'b')", "b"},
        {"IfThenInt(True, 3, 4)", "3"},
        {"QuotedStr('O''Neil')", "'O''Neil'"},
        {"kvGetStringTo('key=value', '=')", "key"},
        {"kvGetStringAfter('key=value', '=')", "value"},
        {"kvGetStringAfter('key', '=')", "key"},
        {"kvGetStringReplace('aXbxc', 'x', '-')", "a-b-c"},
        {"kvPathCombine('a.txt', '/tmp')", "/tmp/a.txt"},
        {"kvPathCombine('/etc/hosts', '/tmp')", "/etc/hosts"},
        {"kvStrToLan('Yes|Evet')", "Yes"},
    };
    for (const auto& row : rows) {
        gMarks.clear();
        EXPECT_EQ(Run(QStringLiteral("begin Mark(%1) end.").arg(row.Expression)), QString()) << row.Expression;
        EXPECT_EQ(MarkTexts(), QStringList({row.Result})) << row.Expression;
    }

    // By reference: set on success, untouched on failure.
    gMarks.clear();
    // The variable starts at 7, so a failed conversion that wrote anything, even 0, would show up
    // in the second mark.
    EXPECT_EQ(Run("var v: Integer; begin v := 7; Mark(BoolToStr(TryStrToInt('12x', v))); Mark(v); "
                  "Mark(BoolToStr(TryStrToInt('12', v))); Mark(v) end."),
              QString());
    EXPECT_EQ(MarkTexts(), QStringList({"False", "7", "True", "12"}));

    // A left-out argument reads as empty.
    EXPECT_EQ(Run("begin kvAnimateFloat(); kvAnimateFloatDelay(nil); kvDoClick() end."), QString());
    EXPECT_FALSE(Run("begin kvInteger('x') end.").isEmpty()) << "the platform's conversion error";
}

TEST_F(KavrenaLibrary_, FilesAreReadAndWrittenWithErrorsShownNotRaised) {
    TAnsweringDialogs dialogs;
    const QString file = FRoot.filePath("note.txt");
    const QString link = FRoot.filePath("link.txt");
    gMarks.clear();
    EXPECT_EQ(Run(QStringLiteral("begin kvSaveToFile('%1', 'hello'); Mark(kvLoadFromFile('%1')) end.").arg(file)),
              QString());
    ASSERT_EQ(gMarks.size(), 1u);
    // Trimmed, so that a line break added at the end on saving or loading does not matter.
    EXPECT_EQ(MarkTexts()[0].trimmed(), "hello");
    // The rest of the check needs the link, so the test stops here if it cannot be made.
    ASSERT_TRUE(QFile::link(file, link));
    gMarks.clear();
    EXPECT_EQ(Run(QStringLiteral("begin Mark(BoolToStr(kvFileExists('link.txt', '%1'))); "
                                 "Mark(BoolToStr(kvFileExists('none.txt', '%1'))) end.")
                      .arg(FRoot.path())),
              QString());
    EXPECT_EQ(MarkTexts(), QStringList({"True", "False"})) << "a link is followed";
    // The folder does not exist, so saving must fail. Run still returns no error text, because the
    // failure goes to a dialog.
    EXPECT_EQ(Run(QStringLiteral("begin kvSaveToFile('%1/no/such/dir/x.txt', 'x') end.").arg(FRoot.path())),
              QString());
    // The dialogs have been recorded since the start of the test, so a count of one also shows
    // that the earlier calls reported nothing.
    EXPECT_EQ(dialogs.Texts().size(), 1) << "the error is shown";
}

TEST_F(KavrenaLibrary_, AnimationsReadTheirTimesAsFloatsAndTenthsAboveTen) {
    TButton button(nullptr);
    AppObject()->MainScripter->AddObject("Btn", &button);
    // Above 10 the number is read as tenths of a second, so 15 is 1.5 s. Exactly 10 is still ten
    // seconds, and fractions are kept as they are.
    const struct {
        const char* Duration;
        float Seconds;
    } rows[] = {{"15", 1.5f}, {"10", 10.0f}, {"0.2", 0.2f}};
    for (const auto& row : rows) {
        // The last two arguments are ordinals: 1 is expected as the animation type Out and 2 as
        // the interpolation Cubic.
        EXPECT_EQ(Run(QStringLiteral("begin kvAnimateFloat(Btn, 'Opacity', 0.5, %1, 1, 2) end.").arg(row.Duration)),
                  QString());
        // The newest child: the one before is stopped and goes later.
        ASSERT_GE(button.ChildrenCount(), 1) << row.Duration;
        auto* animation = ObjectAs<TFloatAnimation>(button.Child(button.ChildrenCount() - 1));
        ASSERT_NE(animation, nullptr);
        EXPECT_FLOAT_EQ(animation->Duration(), row.Seconds) << row.Duration;
        EXPECT_FLOAT_EQ(animation->StopValue(), 0.5f);
        EXPECT_EQ(animation->AnimationType(), TAnimationType::Out);
        EXPECT_EQ(animation->Interpolation(), TInterpolationType::Cubic);
    }
    // The last value is the delay and follows the same rule as a duration, so 15 becomes 1.5 s.
    // The arguments after it are left out.
    EXPECT_EQ(Run("begin kvAnimateFloatDelay(Btn, 'Opacity', 1, 5, 15) end."), QString());
    auto* delayed = ObjectAs<TFloatAnimation>(button.Child(button.ChildrenCount() - 1));
    ASSERT_NE(delayed, nullptr);
    EXPECT_FLOAT_EQ(delayed->Delay(), 1.5f);
}

TEST_F(KavrenaLibrary_, ClicksAndMouseEventsReachTheBoundRoutine) {
    TButton button(nullptr);
    button.SetName("Btn");
    NXOScripter* s = AppObject()->MainScripter;
    s->AddObject("Btn", &button);
    int clicks = 0;
    // Counts a click only when the button itself is the sender, so a call with another sender
    // would leave the count at 0.
    auto click = [&](TObject* sender) { clicks += sender == &button; };
    // The event is given the address of the lambda, which therefore has to live as long as the
    // button can fire.
    button.OnClick = TNotifyEvent::Callable(&click);
    EXPECT_EQ(Run("begin kvDoClick(Btn) end."), QString());
    EXPECT_EQ(clicks, 1) << "the control is the sender";

    TsxScripterEventBroker& broker = s->EventBroker();
    // Binds a routine of Main to the event by name. A null result means that no binding was made,
    // and the calls below would then have nothing to run.
    ASSERT_NE(broker.SetEvent(&button, "OnMouseDown", "Down", s, epReplaceCall, Main()), nullptr);
    ASSERT_NE(broker.SetEvent(&button, "OnMouseMove", "Move", s, epReplaceCall, Main()), nullptr);
    gMarks.clear();
    // Sets and enumerations reach the script as integers. mbRight is 1, and the shift state is a
    // bit mask in which ssShift is 1 and ssLeft is 8, together 9. Both coordinates are exact in
    // binary, so they print without rounding digits.
    button.OnMouseDown(&button, mbRight, TShiftState{ssShift, ssLeft}, 1.5f, 2.25f);
    ASSERT_EQ(gMarks.size(), 5u);
    // The sender is compared as an object; the other four values are compared as texts, from the
    // second mark on.
    EXPECT_EQ(ScriptValueToObject(gMarks[0]), &button);
    EXPECT_EQ(MarkTexts().mid(1), QStringList({"1", "9", "1.5", "2.25"}));
    gMarks.clear();
    button.OnMouseMove(&button, TShiftState{ssShift, ssLeft}, 3.5f, 4.0f);
    EXPECT_EQ(MarkTexts(), QStringList({"9", "3.5", "4"}));

    // A refusal runs nothing.
    auto refuse = [](TsxEventDispatcher*, bool& execute) { execute = false; };
    // The broker asks this before it runs a routine, and setting execute to false stops it. The
    // binding itself remains in place.
    broker.OnExecuteEvent = TExecuteEventProc::Callable(&refuse);
    gMarks.clear();
    button.OnMouseMove(&button, TShiftState{}, 1, 1);
    EXPECT_TRUE(gMarks.empty());
}

TEST_F(KavrenaLibrary_, MembersAreReachedByNameIgnoringCase) {
    TButton button(nullptr);
    button.SetWidth(80);
    AppObject()->MainScripter->AddObject("Btn", &button);
    gMarks.clear();
    // Reads Width through a name in lower case, then sets Text by name and reads it back in
    // ordinary script syntax, which shows that the write reached the control itself.
    EXPECT_EQ(Run("begin Mark(kvRTGetProperty(Btn, 'width')); kvRTSetProperty(Btn, 'Text', 'Go'); "
                  "Mark(Btn.Text) end."),
              QString());
    EXPECT_EQ(MarkTexts(), QStringList({"80", "Go"}));
    // An unknown member ends the caller with an error that quotes the name as the script wrote it,
    // with separate texts for properties and methods.
    EXPECT_TRUE(Run("begin kvRTGetProperty(Btn, 'Width2') end.").contains("Property Not Found [Width2]"));
    EXPECT_TRUE(Run("begin kvRTMethod(Btn, 'Nothing') end.").contains("Method Not Found [Nothing]"));
}
