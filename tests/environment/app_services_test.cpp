// The application object's services as a project script reaches them
// through "Kavrena": colours, the selected-record texts, the record-set
// copies, anchors, the JSON path reader, date differences, GUIDs, Base64
// and streams, the timed calls on a manual clock and the location fetch.

#include "app/script_classes.h"
#include "engine/script.h"
#include "engine/script_value.h"
#include "environment/app_screen_hooks.h"
#include "environment/application_object.h"
#include "environment/project_units.h"
#include "environment/script_environment.h"
#include "environment/selected_info.h"
#include "languages/product_scripter.h"
#include "platform/data/json_query.h"
#include "platform/rtl/base64.h"
#include "platform/rtl/date_time.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/streams.h"
#include "platform/ui/layouts.h"
#include "platform/ui/timer.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

using namespace kv;

namespace {

// A date is a count of days and a time a fraction of one, so the two add up: At(1, 11, 30) lies 90
// minutes after At(1, 10, 0).
TDateTime At(int day, int hour, int minute) {
    return EncodeDate(2026, 3, day) + EncodeTime(hour, minute, 0, 0);
}

// What the script reported, in the order it ran. It sits outside the fixture because Mark is
// registered as a plain function with a null data pointer and so has no fixture to write to.
QStringList gMarks;
void Mark(TsxVirtualMachine& m, void*) {
    gMarks << m.GetInputArg(0).AsString();
}

// Gives each test a fresh script environment with a compiled unit Main, and two ways in from a
// script: Run for statements and MarkOf for the value of one expression.
class AppServices_ : public ::testing::Test {
protected:
    void SetUp() override {
        AddClientScriptClasses();
        SetProjectsPath(FRoot.filePath("Projects"));
        // The sink holds this fixture's address, so TearDown has to take it out again before the
        // fixture is destroyed.
        SetEnvironmentMessageSink([this](const QString& text) { FMessages << text; });
        ResetScriptEnvironment();
        TKvaApp* app = AppObject();
        app->PrepareScripter(app->MainScripter, nullptr, QString());
        // Registered before Main is compiled, as the routines of Main call it.
        app->MainScripter->DefineMethod("Mark", 1, tkNone, nullptr, {&Mark, nullptr});
        gMarks.clear();
        TsxScript* main = app->MainScripter->CurrentScript();
        // The main block is empty: Main is there for its routines, and the word each one marks
        // tells which of them ran.
        main->SetSourceText("procedure Now; begin Mark('now') end;\r\n"
                            "procedure Later; begin Mark('later') end;\r\n"
                            "procedure First; begin Mark('first') end;\r\n"
                            "procedure Second; begin Mark('second') end;\r\n"
                            "begin end.");
        main->SetUnitName("Main");
        main->Compile();
        app->SetActiveScripter(app->MainScripter);
    }
    // The hooks go first because tests install lambdas that refer to their own local variables,
    // which are gone by now. The message sink stays until the environment is freed, so a message
    // sent during that step still finds a live list.
    void TearDown() override {
        AppScreenHooks() = {};
        FreeScriptEnvironment();
        SetEnvironmentMessageSink(nullptr);
        SetProjectsPath(QString());
    }
    // Runs a main block in a unit of its own; the error text it ends with.
    QString Run(const QString& block) {
        NXOScripter* s = AppObject()->MainScripter;
        TsxScript* caller = s->AddScript();
        // The counter gives each run a unit name of its own, starting with Caller1. It keeps its
        // value after the run, so a test can work out the name of the unit it ran last.
        caller->SetUnitName(QStringLiteral("Caller%1").arg(++FCallers));
        caller->SetSourceText(block);
        QString error;
        // Compiling is inside the try as well, so a block that does not compile is reported in the
        // same way as one that fails while running.
        try {
            caller->Compile();
            caller->VirtualMachine()->Execute();
        } catch (const Exception& e) {
            error = e.Message();
        }
        // The unit is gone once Run returns. A routine that is to run later on the clock therefore
        // has to be one of Main's, not one of the block's.
        s->RemoveScript(caller);
        return error;
    }
    // Wraps the expression in a call of Mark and returns the text that arrives. Anything but
    // exactly one mark without an error gives a text starting with "error: ", so an expected empty
    // result cannot be mistaken for a failed run.
    QString MarkOf(const QString& expression) {
        gMarks.clear();
        const QString error = Run("begin Mark(" + expression + ") end.");
        return error.isEmpty() && gMarks.size() == 1 ? gMarks[0] : QStringLiteral("error: ") + error;
    }

    QTemporaryDir FRoot;
    QStringList FMessages;
    int FCallers = 0;
};

} // namespace

TEST_F(AppServices_, HexToColorReadsOpaqueColoursAndRaisesTheConversionError) {
    // The expected numbers carry a full alpha byte: 4294901760 is $FFFF0000 and 4278255360 is
    // $FF00FF00. The leading # may be left out, and NULL in either letter case gives 0, with no
    // alpha.
    const struct {
        const char* Text;
        const char* Expected;
    } rows[] = {
        {"#FF0000", "4294901760"}, {"#00FF00", "4278255360"}, {"00FF00", "4278255360"},
        {"NULL", "0"},             {"null", "0"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(MarkOf(QStringLiteral("Kavrena.HexToColor('%1')").arg(row.Text)), row.Expected) << row.Text;
    // Called directly and not through Run, which would reduce the exception to its text and lose
    // its class. The first text is too short; the second has the right length but letters that are
    // not hex digits.
    for (const char* bad : {"#12", "zz0000"}) {
        try {
            AppObject()->HexToColor(QString::fromLatin1(bad));
            ADD_FAILURE() << bad;
        } catch (const EConvertError&) {
        }
    }
    EXPECT_EQ(MarkOf("Kavrena.KavrenaID"), "1");
}

TEST_F(AppServices_, GetFormVariableReadsTheKindsTextsByNameInAnyCase) {
    TPSelectedInfo* s = GlobalSelectedInfo();
    s->Rec_Customer_GUID = "C-GUID";
    s->Rec_Customer_Code = "C01";
    // The semicolon is part of the value and has to come back with it: the text is not split.
    s->Rec_Customer_Name = "Acme; and Sons";
    s->Rec_Pollquiz_Code = "P7";
    // ftCustomers 3, ftPollquizs 15, ftThreads 6 (no row).
    EXPECT_EQ(MarkOf("Kavrena.GetFormVariable(3, 'name')"), "Acme; and Sons");
    EXPECT_EQ(MarkOf("Kavrena.GetFormVariable(3, 'Guid')"), "C-GUID");
    EXPECT_EQ(MarkOf("Kavrena.GetFormVariable(15, 'CODE')"), "P7");
    // A name or a kind that is not known answers with an empty text, not with an error; MarkOf
    // would show an error as "error: ...".
    EXPECT_EQ(MarkOf("Kavrena.GetFormVariable(3, 'title')"), "");
    EXPECT_EQ(MarkOf("Kavrena.GetFormVariable(6, 'name')"), "");
}

TEST_F(AppServices_, TheSelectedItemCopyKeepsOnlyMatchingRecordsAndShowsNoFilter) {
    std::unique_ptr<TKvJSONQuery> source(
        JsonToQuery(R"([{"NAME":"a","KIND":"x"},{"NAME":"b","KIND":"y"},{"NAME":"c","KIND":"x"}])"));
    TKvaApp* app = AppObject();
    app->RzAssignToSelectedItemDataSet(source.get(), QString());
    ASSERT_NE(app->FDBSelectedQItemForThread, nullptr);
    EXPECT_EQ(app->FDBSelectedQItemForThread->RecordCount(), 3);
    // Takes over the copy, so that it is freed when the test ends; the field goes on holding the
    // bare pointer.
    std::unique_ptr<TKvJSONQuery> full(app->FDBSelectedQItemForThread);

    app->RzAssignToSelectedItemDataSetGuide(source.get(), "KIND = 'x'");
    TKvJSONQuery* copy = app->FDBSelectedQItemForGuide;
    ASSERT_NE(copy, nullptr);
    std::unique_ptr<TKvJSONQuery> owned(copy);
    // Two of the three records have KIND x. With the empty filter checked below, the count shows
    // that the third record was left out of the copy and is not merely hidden in it.
    EXPECT_EQ(copy->RecordCount(), 2);
    EXPECT_TRUE(copy->Filter().isEmpty());
    EXPECT_FALSE(copy->Filtered());
    EXPECT_FALSE(source->Filtered()) << "the source is left as it was";
}

TEST_F(AppServices_, SetAnchorsGivesExactlyTheSidesAndNoAlignment) {
    auto* layout = new TLayout(nullptr);
    std::unique_ptr<TLayout> owned(layout);
    // Starts from an alignment other than None, so that the call can be seen to clear it.
    layout->SetAlign(TAlignLayout::Client);
    AppObject()->SetAnchors(layout, false, false, false, false);
    EXPECT_EQ(layout->Align(), TAlignLayout::None);
    EXPECT_EQ(layout->Anchors(), TAnchors{});
    // The flags replace the whole set: the second and third being true give akTop and akRight and
    // nothing else.
    AppObject()->SetAnchors(layout, false, true, true, false);
    EXPECT_EQ(layout->Anchors(), (TAnchors{akTop, akRight}));
    // A nil control is accepted and the call does nothing that fails.
    AppObject()->SetAnchors(nullptr, true, true, true, true);
}

TEST_F(AppServices_, ScreensNotInstalledAreNamedAndInstalledOnesGetQualifiedRoutines) {
    // With no hook installed the call ends the script with an error that names the screen in
    // words.
    EXPECT_TRUE(Run("begin Kavrena.CallUserProfile(nil) end.").contains("project list"));
    EXPECT_TRUE(Run("begin Kavrena.RuntimeDebugDesign(nil) end.").contains("form designer"));
    QStringList handed;
    AppScreenHooks().ShowPollquizAnswers = [&](TComponent*, const QString& a, const QString& b, const QString& c) {
        handed << a << b << c;
    };
    AppScreenHooks().QuickDesign = [](TComponent*) {};
    // Three forms of routine name in one call: a bare one gets the calling unit's name in front,
    // one with a unit passes unchanged even though that unit does not exist, and an empty one
    // stays empty.
    EXPECT_EQ(MarkOf("Kavrena.CallPollQuizAnswers(nil, 'Done', 'Nowhere.Fail', '')"), "");
    // A bare name is the calling unit's.
    EXPECT_EQ(handed, (QStringList{QStringLiteral("Caller%1.Done").arg(FCallers), "Nowhere.Fail", ""}));
    // One message for the three names: neither the bare nor the empty one is reported.
    EXPECT_EQ(FMessages, QStringList{"Nowhere Unit Bulunamadi"});
    // Now that the designer hook is there, the same call gets further and fails on the nil control
    // instead.
    EXPECT_TRUE(Run("begin Kavrena.RuntimeDebugDesign(nil) end.").contains("Editing Control is not assigned"));
}

TEST_F(AppServices_, KvParseJsonWalksKeyPathsAndAnswersEveryFailureWithAMessage) {
    // The number is written 1.50 on purpose: the reader has to return it as it stands in the
    // document, not as 1.5.
    const QString doc = R"({"a":{"b":[10,20,30],"t":"text","n":1.50}})";
    // A path is split at its dots, and a number picks an array element counted from 0, so a.b.1 is
    // 20. In an array, a number outside its range is an index error, but a step that is not a
    // number is a missing key; a step into a plain text is a third kind of failure.
    const struct {
        const char* Keys;
        const char* Result;
        const char* Message;
    } rows[] = {
        {"a.b.1", "20", ""},
        {"a.b", "[10,20,30]", ""},
        {"a.t", "text", ""},
        {"a.n", "1.50", ""},
        {"a.b.3", "", "Hata: Geçersiz dizi indeksi."},
        {"a.b.-1", "", "Hata: Geçersiz dizi indeksi."},
        {"a.c", "", "Hata: Belirtilen anahtar bulunamadı."},
        {"a.b.x", "", "Hata: Belirtilen anahtar bulunamadı."},
        {"a.t.b", "", "Hata: Geçersiz JSON yapısı, ilerleme yapılamıyor."},
    };
    for (const auto& row : rows) {
        // Emptied for each row, so the joined text below belongs to that row alone. For a row that
        // succeeds it has to be empty, which shows that no message was sent.
        FMessages.clear();
        EXPECT_EQ(AppObject()->kvParseJSON(doc, QString::fromUtf8(row.Keys)), QString::fromUtf8(row.Result))
            << row.Keys;
        EXPECT_EQ(FMessages.join('|'), QString::fromUtf8(row.Message)) << row.Keys;
    }
    FMessages.clear();
    EXPECT_EQ(MarkOf("Kavrena.kvParseJSON('{oops', 'a')"), "");
    EXPECT_EQ(FMessages, QStringList{QString::fromUtf8("Hata: Geçersiz JSON formatı.")});
}

TEST_F(AppServices_, DateDiffCountsWholeUnitsOfWholePartNames) {
    const TDateTime start = At(1, 10, 0);
    const TDateTime later = At(1, 11, 30);
    const TDateTime days = At(4, 9, 0);
    // Only completed units count, and the order of the two dates does not matter. From day 1 at
    // 10:00 to day 4 at 09:00 is 2 days and 23 hours, hence 2; the 90 minutes between start and
    // later make 1 hour or 5400 seconds.
    const struct {
        const char* Part;
        TDateTime From, To;
        int Expected;
    } rows[] = {
        {"hh", start, later, 1},    {"n", start, later, 90},      {"mi", later, start, 90},
        {"Minutes", start, later, 90}, {"ss", start, later, 5400}, {"day", days, start, 2},
        {"days", start, days, 2},   {"D", start, days, 2},        {"hours", start, later, 1},
    };
    for (const auto& row : rows)
        EXPECT_EQ(AppObject()->DateDiff(row.Part, row.From, row.To), row.Expected) << row.Part;
    // Part names are matched whole, so month is not taken for minutes by its first letter. The
    // error quotes the name it was given, which for the empty one is a bare pair of quotes.
    for (const char* part : {"year", "month", ""}) {
        try {
            AppObject()->DateDiff(part, start, later);
            ADD_FAILURE() << part;
        } catch (const Exception& e) {
            EXPECT_TRUE(e.Message().contains(QStringLiteral("\"%1\"").arg(part))) << e.Message().toStdString();
        }
    }
}

TEST_F(AppServices_, CreateGuidIsThirtySixUpperCaseCharactersWithoutBraces) {
    const QString guid = MarkOf("Kavrena.CreateGUID");
    static const QRegularExpression shape("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$");
    EXPECT_TRUE(shape.match(guid).hasMatch()) << guid.toStdString();
    EXPECT_NE(guid, MarkOf("Kavrena.CreateGUID"));
}

TEST_F(AppServices_, Base64BreaksLinesAt76AndStreamsRoundTripFromFiles) {
    QByteArray bytes;
    // The products run up to 413 and wrap around in a byte, so the data holds a zero and values
    // above 127 and is not mere text.
    for (int i = 0; i < 60; ++i) bytes += char(i * 7);
    const QString text = EncodeBase64(bytes);
    // 60 bytes make 80 characters. The break after the 76th adds two more, and the last 4
    // characters are not followed by a break.
    ASSERT_EQ(text.size(), 80 + 2);
    EXPECT_EQ(text.indexOf("\r\n"), 76);
    EXPECT_EQ(DecodeBase64(text), bytes);
    EXPECT_EQ(DecodeBase64(QString(text).remove("\r\n")), bytes);
    EXPECT_EQ(EncodeBase64("ab"), "YWI=");

    const QString path = FRoot.filePath("data.bin");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();
    TKvaApp* app = AppObject();
    EXPECT_EQ(app->FileToBase64(path), text);
    std::unique_ptr<TMemoryStream> fromText(app->Base64ToStream(text));
    EXPECT_EQ(fromText->Bytes(), bytes);
    // The new stream is left at its end. StreamToBase64 nevertheless encodes all 60 bytes, so it
    // does not start at the current position, and it leaves the stream at 0.
    EXPECT_EQ(fromText->Position(), 60);
    EXPECT_EQ(app->StreamToBase64(fromText.get()), text);
    EXPECT_EQ(fromText->Position(), 0);
    std::unique_ptr<TMemoryStream> fromFile(app->FileToStream(path));
    EXPECT_EQ(fromFile->Bytes(), bytes);
    EXPECT_THROW(app->FileToBase64(FRoot.filePath("missing.bin")), Exception);

    std::unique_ptr<TStringList> list(app->StringListNew());
    list->Add("one");
    EXPECT_EQ(app->StringListItemString(list.get(), 0), "one");
    EXPECT_THROW(app->StringListItemString(list.get(), 1), EStringListError);
}

namespace {

// The timed calls on a clock the test moves; the blocking wait recorded.
class TimedCalls_ : public AppServices_ {
protected:
    void SetUp() override {
        AppServices_::SetUp();
        FClock = std::make_unique<TManualTimerService>();
        // Installing a wait returns the one before it, kept for TearDown. The replacement notes
        // the milliseconds and returns at once, so no test really waits.
        FPreviousWait = SetUiThreadWait([this](int ms) { FWaits.push_back(ms); });
    }
    // The clock goes last: calls that are still pending while the environment is freed have timers
    // on it.
    void TearDown() override {
        SetUiThreadWait(std::move(FPreviousWait));
        AppServices_::TearDown();
        FClock.reset();
    }
    std::unique_ptr<TManualTimerService> FClock;
    TUiThreadWait FPreviousWait;
    std::vector<int> FWaits;
};

} // namespace

TEST_F(TimedCalls_, AnAfterRoutineRunsWhenItsDelayHasPassedAndTheCallReturnsAtOnce) {
    EXPECT_EQ(Run("begin Kavrena.SleepAndCall(2000, '', 'Main.Later'); Mark('returned') end."), "");
    EXPECT_EQ(gMarks, QStringList{"returned"});
    EXPECT_TRUE(FWaits.empty());
    // One millisecond short of the delay nothing may run; the next step reaches 2000 exactly and
    // has to start the routine.
    FClock->Advance(1999);
    EXPECT_EQ(gMarks, QStringList{"returned"});
    FClock->Advance(1);
    EXPECT_EQ(gMarks, (QStringList{"returned", "later"}));
    FClock->Advance(5000);
    EXPECT_EQ(gMarks.size(), 2) << "once only";
}

TEST_F(TimedCalls_, ABeforeRoutineRunsNowAndWithoutAnAfterRoutineTheCallerWaits) {
    // A bare name is the calling unit's.
    EXPECT_EQ(Run("procedure Now; begin Mark('caller now') end;\r\n"
                  "begin Kavrena.SleepAndCall(2000, 'Now', ''); Mark('returned') end."),
              "");
    EXPECT_EQ(gMarks, (QStringList{"caller now", "returned"}));
    // With no routine to run afterwards, the delay is spent in the blocking wait and no timer is
    // made. The second run shows the same when both names are empty.
    EXPECT_EQ(FWaits, std::vector<int>{2000});
    EXPECT_EQ(Run("begin Kavrena.SleepAndCall(500, '', '') end."), "");
    EXPECT_EQ(FWaits, (std::vector<int>{2000, 500}));
    EXPECT_EQ(FClock->TimerCount(), 0);
}

TEST_F(TimedCalls_, PendingCallsRunInTheOrderTheirDelaysEnd) {
    TKvaApp* app = AppObject();
    // Asked for in the opposite order to the one expected. One step of 400 passes both delays, so
    // the order has to come from the times they end at, 100 before 300.
    app->SleepAndCall(300, QString(), "Main.Second");
    app->SleepAndCall(100, QString(), "First");
    FClock->Advance(400);
    EXPECT_EQ(gMarks, (QStringList{"first", "second"}));
}

TEST_F(TimedCalls_, AnUnknownUnitIsNamedAndItsTextRunsLater) {
    AppObject()->SleepAndCall(100, QString(), "Nowhere.Proc");
    // The message is there before the clock has moved, so the unit is looked up when the call is
    // made. The timer is set all the same.
    EXPECT_EQ(FMessages, QStringList{"Nowhere Unit Bulunamadi"});
    EXPECT_EQ(FClock->TimerCount(), 1);
}

TEST_F(TimedCalls_, NothingIsDeliveredAfterAReset) {
    AppObject()->SleepAndCall(100, QString(), "Main.Later");
    AppObject()->GetCurrentLocation();
    ResetScriptEnvironment();
    // Long enough for both the routine's 100 ms and the twenty seconds after which a location
    // request gives up.
    FClock->Advance(30000);
    EXPECT_TRUE(gMarks.isEmpty());
    EXPECT_EQ(AppObject()->FLocationValue, "0|0");
    EXPECT_FALSE(AppObject()->FLocationIsActive);
    EXPECT_EQ(FClock->TimerCount(), 0) << "the dropped deliveries end their timers";
}

TEST_F(TimedCalls_, TheLocationObjectIsMadeOnceAndItsFixArrivesLater) {
    int made = 0;
    QString fix;
    // The object belongs to the owner passed in, so the test does not free it.
    AppScreenHooks().NewLocationObject = [&](TComponent* owner) {
        ++made;
        return new TComponent(owner);
    };
    // Refers to the local text, so changing it later changes what the next poll is told; an empty
    // text means no fix so far.
    AppScreenHooks().LocationFix = [&](TComponent*) { return fix; };
    TKvaApp* app = AppObject();
    app->FLocationValue = "0|0";
    EXPECT_EQ(Run("begin Kavrena.GetCurrentLocation; Kavrena.GetCurrentLocation end."), "");
    EXPECT_EQ(made, 1);
    ASSERT_NE(app->FLocationManager, nullptr);
    EXPECT_TRUE(app->FLocationIsActive);
    FClock->Advance(1000);
    EXPECT_EQ(app->FLocationValue, "0|0") << "no fix yet";
    fix = "41.0082|28.9784";
    // Another 250 ms is enough for the next poll to pick up the fix, and with it the timer ends.
    FClock->Advance(250);
    EXPECT_EQ(app->FLocationValue, "41.0082|28.9784");
    EXPECT_EQ(FClock->TimerCount(), 0);
}

TEST_F(TimedCalls_, WithoutAFixTheLocationIsZeroAfterTwentySeconds) {
    TKvaApp* app = AppObject();
    // Differs from the zero location, so the write at the time limit can be seen. The old value
    // stands at 19750 ms and is replaced at 20000.
    app->FLocationValue = "1|1";
    app->GetCurrentLocation();
    FClock->Advance(19750);
    EXPECT_EQ(app->FLocationValue, "1|1");
    FClock->Advance(250);
    EXPECT_EQ(app->FLocationValue, "0|0");
}
