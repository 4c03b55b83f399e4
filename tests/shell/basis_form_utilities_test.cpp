// The base form's utilities, called by scripts on a base form prepared as
// the client prepares it: running and closing with the count of running
// forms, window and component operations, fills and pictures, collisions,
// SQL dates, grid bindings and the cell colouring, the waiting indicator,
// the share picture, the camera, the orientation sensor and the scripter;
// a picture from the network waited for without stopping the windows.

#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/packs/data_bindings.h"
#include "platform/packs/ux_waiting_indicator.h"
#include "platform/rtl/format_settings.h"
#include "platform/ui/animation.h"
#include "platform/ui/bitmap.h"
#include "platform/ui/camera_capture.h"
#include "platform/ui/dialog_answers.h"
#include "platform/ui/image.h"
#include "platform/ui/timer.h"
#include "shell/forms/basis_form.h"
#include "tests/platform/ui/ui_test_support.h"
#include "tests/shell/script_form_fixture.h"
#include "tests/support/cloudsim.h"
#include "wrappers/ui/data_string_grid.h"
#include "wrappers/ui/plain_wrappers.h"
#include "wrappers/ui/pro_controls.h"
#include "wrappers/ui/tool_controls.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QCameraDevice>
#include <QFile>
#include <QMediaDevices>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>

using namespace kv;

namespace {

// Scripts make their forms with Create(nil), so no component owns them. Each test therefore hands
// its form to FForms, through RunForm or by hand, and TearDown frees it. The scripts report
// through Mark: MarkedObject reads a marked object back by its position and MarkTexts gives the
// marks as texts, so the order of the Mark calls is part of each test.
class BasisFormUtilities_ : public test::ScriptFormFixture {
protected:
    void TearDown() override {
        // A form may already be gone when the test ends, so each pointer is checked for life
        // before it is freed. The forms go before the base fixture takes down its own part.
        for (TObject* form : FForms)
            if (IsLiveObject(form)) TObject::Free(form);
        ScriptFormFixture::TearDown();
    }
    // Runs the script, with the routine Named in place of "$Named": scripts
    // set a control's name through its component type.
    void RunScript(const QString& text) {
        // The replacement works on a copy, since QString::replace changes the string it is called
        // on. The inserted routine is one line long, so the script keeps its line count, and a
        // script without the placeholder runs unchanged.
        RunMain(QString(text).replace(QStringLiteral("$Named"),
                                      QStringLiteral("procedure Named(C: TComponent; N: String); "
                                                     "begin C.Name := N end;")));
    }
    // Runs the script afresh and gives the message of the error it stopped on.
    QString ScriptError(const QString& text) {
        // Marks of an earlier run would stay at the front of the list, and MarkedObject(0) would
        // then give the earlier form. Tests that call this in a loop rely on the list starting
        // empty.
        FMarks.clear();
        try {
            RunScript(text);
        } catch (const Exception& e) {
            // The message is handed back instead of failing here, so the caller can compare it. A
            // script that ends without an error gives an empty text, which contains none of the
            // expected messages.
            return e.Message();
        }
        return QString();
    }
    // Runs the script and takes the form it marked first.
    TFrmKavrenaBasisForm* RunForm(const QString& text) {
        RunScript(text);
        // The script has to mark its form before anything else, because position 0 is taken as the
        // form. EXPECT is used since an ASSERT can't stand in a function that returns a value;
        // callers follow up with their own ASSERT_TRUE.
        auto* form = MarkedObject<TFrmKavrenaBasisForm>(0);
        EXPECT_TRUE(form) << FReports.join(u'\n').toStdString();
        // Noted before the form is returned, so it is freed even when a later ASSERT ends the test
        // early.
        FForms.push_back(form);
        return form;
    }
    // A picture of width x height in the project's files folder.
    void WritePicture(const char* name, int width, int height, QColor color) {
        // QImage leaves its pixels undefined after construction; the fill gives the picture its
        // one colour.
        QImage image(width, height, QImage::Format_ARGB32);
        image.fill(color);
        // The name is appended directly, so the folder path has to end in its separator. Qt picks
        // the file format from the name's extension. A failing ASSERT here leaves only this
        // helper, not the test that called it.
        ASSERT_TRUE(image.save(AppObject()->FAppFilesPath + QString::fromLatin1(name)));
    }

    // Forms to free at the end of the test; entries may point to forms already freed, which
    // TearDown sorts out.
    std::vector<TObject*> FForms;
    // Stands in for the user in dialogs and records what was asked. As a member it is in place
    // before the test body runs, so tests can also check that no dialog came up.
    TAnsweringDialogs FDialogs;
};

TEST_F(BasisFormUtilities_, RunCountsTheFormsUntilTheyCloseAndTheListReturnsAtNone) {
    auto* list = TCommonCustomForm::Create<TFrmKavrenaBasisForm>(nullptr);
    FForms.push_back(list);
    // The list form has to be registered before the script runs, since closing the last running
    // form is what brings it back.
    AppObject()->SetProjectListForm(list);
    RunScript(QStringLiteral(R"(
var A, B, C;
begin
  A := TkvForm.Create(nil);
  B := TkvForm.Create(nil);
  C := TkvForm.Create(nil);
  A.Run;  Mark(Kavrena.FormCount);
  B.Run;  Mark(Kavrena.FormCount);
  C.kvShow; C.kvHide; Mark(Kavrena.FormCount);
  B.Close; Mark(Kavrena.FormCount);
  A.Close; Mark(Kavrena.FormCount);
  C.Close;
end.)"));
    // Traced: A.Run gives 1, B.Run gives 2, showing and hiding C leaves 2 because only Run counts,
    // and closing B and then A gives 1 and 0. C is closed after the last mark, so its effect on
    // the count isn't checked here.
    EXPECT_EQ(MarkTexts(), QStringList({"1", "2", "2", "1", "0"})) << FReports.join(u'\n').toStdString();
    EXPECT_TRUE(list->Visible()) << "the project list shows when the last running form closed";
}

TEST_F(BasisFormUtilities_, WindowAndComponentOperationsActOnTheFormAndItsControls) {
    // Timers made while this object exists follow its clock instead of real time. It has to stand
    // before the script, which starts the animation.
    TManualTimerService clock;
    TFrmKavrenaBasisForm* form = RunForm(QStringLiteral(R"(
var F, P, B;
$Named
begin
  F := TkvForm.Create(nil);
  Mark(F);
  F.kvSetCaption('Orders');
  F.kvSetWindowState(2);
  F.kvSetPosition(4);
  Mark(F.kvWidth); Mark(F.kvHeight);
  P := TKvLayout.Create(F); Named(P, 'Panel');
  B := TKvButton.Create(F); Named(B, 'BtnSave');
  F.kvGetChild(P);
  F.kvGetChildEx(B, P);
  Mark(F.kvFindComponent('btnsave') = B);
  Mark(F.kvFindComponent('Missing') = nil);
  F.kvSetTouchIG(6, nil);
  F.kvSetTouchIG(1, B);
  F.kvSetTouchIG(7, B);
  F.kvSetTouchIG(-1, nil);
  Mark(F.kvTouch = F.Touch);
  F.DoAnimateFloat(B, 'Position.X', 100, 0.2, 2, 0);
end.)"));
    ASSERT_TRUE(form);
    // The first mark is the form itself and is skipped. Then come width and height of the form,
    // which is never shown, the lookup of 'btnsave' that finds BtnSave in spite of the letter
    // case, the lookup that finds nothing and gives nil, and kvTouch being the same object as
    // Touch.
    EXPECT_EQ(MarkTexts().mid(1), QStringList({"707", "613", "True", "True", "True"}));
    EXPECT_EQ(form->Caption(), QStringLiteral("Orders"));
    // The script passes plain numbers: 2 arrives as wsMaximized here, and 4 as ScreenCenter on the
    // next line.
    EXPECT_EQ(form->WindowState(), wsMaximized);
    EXPECT_EQ(form->Position(), TFormPosition::ScreenCenter);
    auto* panel = ObjectAs<TControl>(form->FindComponent("Panel"));
    auto* button = ObjectAs<TControl>(form->FindComponent("BtnSave"));
    ASSERT_TRUE(panel && button);
    // Create(F) only makes the form the owner. The parent comes from kvGetChild, which puts the
    // panel on the form, and from kvGetChildEx, which puts the button on the control given second.
    EXPECT_EQ(panel->Parent(), form);
    EXPECT_EQ(button->Parent(), panel);
    // With nil as control the gesture goes to the form itself. The form got 6 and then -1, the
    // button 1 and then 7; the second value of each pair lies outside the enumeration, so the
    // gesture set first remains.
    EXPECT_EQ(form->Touch()->InteractiveGestures(), TInteractiveGestures{TInteractiveGesture::DoubleTap})
        << "exactly the one gesture; an out-of-range value changes nothing";
    EXPECT_EQ(button->Touch()->InteractiveGestures(), TInteractiveGestures{TInteractiveGesture::Pan});
    // The animation was given 0.2 seconds, so a step of 300 ms takes it past its end and the
    // position must be exactly the target.
    clock.Advance(300);
    EXPECT_FLOAT_EQ(button->Position()->X(), 100) << "the animation ran to its value";
}

TEST_F(BasisFormUtilities_, FormColoursFillSolidOrFromAnEdgeOrCornerToTheCentre) {
    TFrmKavrenaBasisForm* form = RunForm(QStringLiteral(R"(
var F;
begin
  F := TkvForm.Create(nil);
  Mark(F);
  F.SetFormColor('#FF0000', '#0000FF', kvGNone);
end.)"));
    ASSERT_TRUE(form);
    // A client area of 200 by 200 puts the centre at pixel 100, 100, which the pixel checks below
    // count on.
    form->SetClientWidth(200);
    form->SetClientHeight(200);
    EXPECT_EQ(form->Fill()->Kind(), TBrushKind::Solid);
    QImage image = test::Render(form);
    // With kvGNone only the first colour is used, so a point away from every edge is red and shows
    // nothing of the blue passed with it.
    EXPECT_TRUE(test::Near(test::PixelAt(image, 100, 150), QColor(255, 0, 0)));

    struct TRow {
        // Start points are fractions of the form's size: the middle of the top edge, the middle of
        // the left edge and the top left corner. Each gradient stops at the centre, 0.5 by 0.5,
        // not at the opposite side.
        TGradientDirection Direction;
        TPointF Start;
    } rows[] = {{kvGVertical, {0.5f, 0}}, {kvGHorizontal, {0, 0.5f}}, {kvGCross, {0, 0}}};
    for (const TRow& row : rows) {
        // The same form is filled again in every round, so each call also has to replace the
        // points left by the previous direction. The last row, kvGCross, is the fill that the
        // pixel checks after the loop see.
        form->SetFormColor("#FF0000", "#0000FF", row.Direction);
        ASSERT_EQ(form->Fill()->Kind(), TBrushKind::Gradient);
        TGradient* g = form->Fill()->Gradient();
        EXPECT_EQ(g->StartPosition()->Point(), row.Start);
        EXPECT_EQ(g->StopPosition()->Point(), TPointF(0.5f, 0.5f));
        // The colour texts carry no alpha; the brush gets them fully opaque, '#FF0000' as
        // FFFF0000.
        EXPECT_EQ(g->Color(), AlphaColor(0xFFFF0000));
        EXPECT_EQ(g->Color1(), AlphaColor(0xFF0000FF));
    }
    // Cross: red in the top left corner, blue from the centre on.
    image = test::Render(form);
    // Pixel 1, 1 lies about one hundredth of the way to the centre, so a little blue is already
    // mixed in. The limits 230 and 25 leave room for that.
    const QColor corner = test::PixelAt(image, 1, 1);
    EXPECT_GT(corner.red(), 230);
    EXPECT_LT(corner.blue(), 25);
    // Beyond the stop point the last colour continues, so 150, 150 is plain blue. The centre
    // itself is where the blend ends, and it gets its own tolerance of 6.
    EXPECT_TRUE(test::Near(test::PixelAt(image, 150, 150), QColor(0, 0, 255)));
    EXPECT_TRUE(test::Near(test::PixelAt(image, 100, 100), QColor(0, 0, 255), 6));
    // Another value leaves the fill alone; a text that is no colour raises.
    form->SetFormColor("#00FF00", "#00FF00", TGradientDirection(9));
    // The call with direction 9 came from C++ through a cast and returned quietly: the first
    // colour is still red, not the green it was given. A script passing such a number gets an
    // error instead, as the next test shows.
    EXPECT_EQ(form->Fill()->Gradient()->Color(), AlphaColor(0xFFFF0000));
    EXPECT_THROW(form->SetFormColor("red", "", kvGNone), Exception);
}

TEST_F(BasisFormUtilities_, ANumberOutsideAnEnumerationIsRefusedAndTheFormKeepsItsState) {
    // The calls with a number no enumeration value has, each with the part of the message that
    // must appear. The first row also checks the range named in the message.
    const struct {
        const char* Call;
        const char* Message;
    } rows[] = {
        {"F.kvSetWindowState(7)", "7 is not a value of TWindowState (wsNormal..wsMaximized)"},
        {"F.kvSetPosition(99)", "99 is not a value of TFormPosition"},
        {"F.SetFormColor('#FF0000', '#0000FF', 99)", "99 is not a value of TGradientDirection"},
        {"F.kvSetWindowState(-1)", "-1 is not a value of TWindowState"},
    };
    for (const auto& row : rows) {
        // The form is marked before the call under test and 1 is marked after it. One mark at the
        // end therefore means the script stopped exactly at that call.
        const QString error =
            ScriptError(QStringLiteral("var F; begin F := TkvForm.Create(nil); Mark(F); %1; Mark(1) end.")
                            .arg(QLatin1String(row.Call)));
        // The mark survives the script's error, so the form can still be reached, checked and
        // freed.
        auto* form = MarkedObject<TFrmKavrenaBasisForm>(0);
        ASSERT_TRUE(form) << row.Call;
        FForms.push_back(form);
        EXPECT_TRUE(error.contains(QLatin1String(row.Message))) << row.Call << ": " << error.toStdString();
        EXPECT_EQ(FMarks.size(), 1u) << row.Call << ": the script stops at the call";
        // A refused number must not be applied before the error is raised: the window state is
        // still that of a new form, and the fill below is still none.
        EXPECT_EQ(form->WindowState(), wsNormal);
        EXPECT_EQ(form->Fill()->Kind(), TBrushKind::None) << row.Call << ": the fill as it was";
    }
}

TEST_F(BasisFormUtilities_, AnUnnamedComponentIsNamedByItsClassInAnError) {
    // P, Q and C never get a name, so the messages have to fall back on the class. In the first
    // row C is owned by the layout P, and no form is found as its owner. In the second, Q already
    // sits in P, so placing P into Q would close a circle.
    const struct {
        const char* Script;
        const char* Message;
    } rows[] = {
        // Owned by a layout, not by the form.
        {"C := TBasisControl.Create(P); C.Event(tbeOnClick, 'Main.X')",
         "TBasisControl: no owner form to bind the event on"},
        {"Q.Parent := P; P.Parent := Q", "Cannot place TKvLayout into its own child"},
    };
    for (const auto& row : rows) {
        const QString error =
            ScriptError(QStringLiteral("var F, P, Q, C; begin F := TkvForm.Create(nil); Mark(F); "
                                       "P := TKvLayout.Create(F); Q := TKvLayout.Create(F); %1 end.")
                            .arg(QLatin1String(row.Script)));
        // A plain check instead of an ASSERT, so the message of this row is still compared and the
        // remaining rows still run when no form was marked.
        if (auto* form = MarkedObject<TFrmKavrenaBasisForm>(0)) FForms.push_back(form);
        EXPECT_TRUE(error.contains(QLatin1String(row.Message))) << error.toStdString();
    }
}

TEST_F(BasisFormUtilities_, PicturesGoToTheExactClassesAndStretchOverTheForm) {
    // The file has to exist before the script names it. Width and height differ, 4 and 3, so the
    // size checks below can't pass with the two swapped.
    WritePicture("pic.png", 4, 3, QColor(0, 200, 0));
    TFrmKavrenaBasisForm* form = RunForm(QStringLiteral(R"(
var F, PI, PB, P;
$Named
begin
  F := TkvForm.Create(nil);
  Mark(F);
  PI := TKvProImage.Create(F); Named(PI, 'ProImg');
  PB := TKvProButton.Create(F); Named(PB, 'ProBtn');
  P := TImage.Create(F); Named(P, 'Plain');
  F.SetImage(PI, 'pic.png');
  F.SetImage(PB, 'pic.png');
  F.SetImage(P, 'pic.png');
  F.SetImage(nil, 'pic.png');
  F.SetFormBGImage('  pic.png ');
end.)"));
    ASSERT_TRUE(form) << FReports.join(u'\n').toStdString();
    // Scripts do not name the plain image wrapper's class; a project form's
    // text makes it.
    auto* image = new TKvImage(form);
    // The same method the script called, used directly from C++. The image has the form as owner
    // and goes with it.
    form->SetImage(image, "pic.png");
    EXPECT_EQ(image->Bitmap()->Width(), 4);
    // For the button the picture lands in NormalPicture, for the pro image in Picture. The call
    // with nil as control, made between these and the background, passes without an error, or the
    // script would have stopped before the fill was set.
    EXPECT_EQ(ObjectAs<TKvProImage>(form->FindComponent("ProImg"))->Picture()->Bitmap()->Width(), 4);
    EXPECT_EQ(ObjectAs<TKvProButton>(form->FindComponent("ProBtn"))->NormalPicture()->Bitmap()->Height(), 3);
    EXPECT_TRUE(ObjectAs<TImage>(form->FindComponent("Plain"))->Bitmap()->IsEmpty())
        << "the plain image is not one of the classes";
    // The script wrote the file name with blanks around it; the picture is found all the same.
    EXPECT_EQ(form->Fill()->Kind(), TBrushKind::Bitmap);
    EXPECT_EQ(form->Fill()->Bitmap()->WrapMode(), TWrapMode::TileStretch);
    EXPECT_EQ(form->Fill()->Bitmap()->Bitmap()->Width(), 4);
    form->SetClientWidth(120);
    form->SetClientHeight(120);
    const QImage shot = test::Render(form);
    // Pixel 110, 110 lies far outside a picture of 4 by 3, so green there shows that the whole
    // form is covered. As the picture has one colour, stretching and repeating would look alike;
    // the wrap mode checked above tells them apart.
    EXPECT_TRUE(test::Near(test::PixelAt(shot, 110, 110), QColor(0, 200, 0)));
}

TEST_F(BasisFormUtilities_, AssetsAreDownloadedIntoTheProjectFilesOnce) {
    test::TCloudSimWorld world{QStringLiteral("road")};
    const QString url = world.Url(QStringLiteral("/static/logo.png"));
    // The marker %1 stands twice in the script and one arg call fills both places, so the same
    // address is asked for two times in a row.
    TFrmKavrenaBasisForm* form =
        RunForm(QStringLiteral("var F; begin F := TkvForm.Create(nil); Mark(F); "
                               "F.AddAssetFromUrl('%1'); F.AddAssetFromUrl('%1'); end.")
                    .arg(url));
    ASSERT_TRUE(form) << FReports.join(u'\n').toStdString();
    // The file is named after the last part of the address and lies directly in the project's
    // files folder.
    EXPECT_TRUE(QFile::exists(AppObject()->FAppFilesPath + QStringLiteral("logo.png")));
    // The simulated server keeps a record of its calls. Reading each field with a default lets
    // records of another shape pass by without an exception. A count of 1 means the second request
    // was met without going to the network.
    int gets = 0;
    for (const auto& call : world.Calls())
        if (call.value("op", "") == "GET" && call.value("path", "").find("logo.png") != std::string::npos)
            ++gets;
    EXPECT_EQ(gets, 1);
}

// Counts the mouse presses that reach a widget.
class TPressCounter : public QObject {
public:
    int Presses = 0;

protected:
    // Returning false lets the event travel on, so counting changes nothing for the widget. Qt
    // runs filters set on the application before those set on a widget, so a press swallowed there
    // doesn't reach this count.
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::MouseButtonPress) ++Presses;
        return false;
    }
};

void PressOn(QWidget* widget) {
    // The point 5, 5 has to lie inside the widget. sendEvent delivers at once and not through the
    // queue, so the caller can read the counter on the very next line.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), widget->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
}

TEST_F(BasisFormUtilities_, AScriptWaitsForItsPictureWithTheLoopTurningAndClicksHeldBack) {
    test::TCloudSimWorld world{QStringLiteral("road")};
    // The picture is held back for 400 ms, which gives the timers below a known stretch of waiting
    // to run in.
    world.Faults(R"([{"match":"logo.png","delay_ms":400}])");
    const QString url = world.Url(QStringLiteral("/static/logo.png"));
    // A window of the program, open while the script waits.
    QWidget window;
    window.resize(50, 50);
    window.show();
    TPressCounter counter;
    window.installEventFilter(&counter);
    // The value -1 tells a timer that never fired from a press that was held back: only a run of
    // the timer can turn it into 0.
    int ticks = 0, pressesDuringTheWait = -1;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&ticks] { ++ticks; });
    tick.start(20);
    // 150 ms falls well inside the 400 ms delay. The function uses the test's local variables by
    // reference, which works because the script is still waiting further down in this same test
    // when it fires.
    QTimer::singleShot(150, [&] {
        PressOn(&window); // the user clicks while the script waits
        pressesDuringTheWait = counter.Presses;
    });
    // Returns only after the script has its picture, so the ticks and the press above must happen
    // inside this call.
    TFrmKavrenaBasisForm* form = RunForm(
        QStringLiteral("var F; begin F := TkvForm.Create(nil); Mark(F); F.SetFormBGImage('%1'); end.").arg(url));
    ASSERT_TRUE(form) << FReports.join(u'\n').toStdString();
    EXPECT_EQ(form->Fill()->Bitmap()->Bitmap()->Width(), 48);
    // A tick each 20 ms makes about 20 during the delay; asking for 5 leaves room for a slow
    // machine, while a blocked loop would give none.
    EXPECT_GE(ticks, 5) << "the event loop turned while the picture came";
    EXPECT_EQ(pressesDuringTheWait, 0) << "the click was held back";
    PressOn(&window);
    // Exactly 1 shows two things: this press got through, and the one sent during the wait wasn't
    // counted afterwards.
    EXPECT_EQ(counter.Presses, 1) << "and only while the script waited";
}

TEST_F(BasisFormUtilities_, CollisionsNeedAPositiveAreaAndCountOnlyNamedVisibleChildren) {
    // Each box is 10 by 10 and A covers 100 to 110 both ways. Edge starts at 110 and only touches
    // A. Hit1 overlaps it by 5 by 2, Hit2 by 1 by 1, Hidden by 5 by 5 and NoName by 6 by 6, so the
    // last two can only be left out for being invisible or unnamed.
    RunScript(QStringLiteral(R"(
var F, A, Edge, Hit1, Hidden, NoName, Hit2, L;
$Named
function Box(N: String; X, Y: Integer): TKvRecTangle;
begin
  Result := TKvRecTangle.Create(F);
  Result.Parent := F;
  if N <> '' then Named(Result, N);
  Result.SetBounds(X, Y, 10, 10);
end;
begin
  F := TkvForm.Create(nil);
  Mark(F);
  A := Box('A', 100, 100);
  Edge := Box('Edge', 110, 100);
  Hidden := Box('Hidden', 105, 105); Hidden.Visible := False;
  NoName := Box('', 104, 104);
  Hit2 := Box('Hit2', 91, 91);
  Hit1 := Box('Hit1', 95, 108);
  F.kvShow;
  Mark(F.kvIsIntersectsWith(A, Edge));
  Mark(F.kvIsIntersectsWith(A, Hit1));
  Mark(F.kvIsIntersectsWith(A, Hidden));
  Mark(F.kvIsIntersectsWith(A, nil));
  Mark(F.kvIsIntersectsAny(A, F));
  L := F.kvIsIntersectsList(A, F);
  Mark(L.Text);
  Mark(L.Objects[1] = Hit1);
  L.Free;
  Mark(F.kvIsIntersectsAny(Edge, F));
  Mark(F.kvIsIntersectsAny(Edge, nil));
  L := F.kvIsIntersectsList(Hidden, F);
  Mark(L.Count);
  L.Free;
  F.kvHide;
  Mark(F.kvIsIntersectsAny(A, F));
end.)"));
    FForms.push_back(MarkedObject<TObject>(0));
    // The list keeps the order of creation, Hit2 before Hit1, and leaves out A itself. Edge finds
    // nothing although Hidden and NoName overlap it. Hidden as the first control gets an empty
    // list even though it overlaps A, and once the form is hidden A collides with nothing.
    EXPECT_EQ(MarkTexts().mid(1), QStringList({"False", "True", "False", "False", "True", "Hit2\r\nHit1\r\n",
                                               "True", "False", "False", "0", "False"}))
        << FReports.join(u'\n').toStdString();
}

TEST_F(BasisFormUtilities_, SqlDatesUseDashesAndColonsWhateverTheLocaleSeparates) {
    // FormatSettings gives access to the program-wide settings, so a copy is kept and put back
    // after the script; otherwise the separators would leak into later tests.
    const TFormatSettings saved = FormatSettings();
    FormatSettings().TimeSeparator = u'.';
    FormatSettings().DateSeparator = u'/';
    RunScript(QStringLiteral(R"(
var F, D;
begin
  F := TkvForm.Create(nil);
  Mark(F);
  D := EncodeDate(2024, 3, 5) + EncodeTime(14, 7, 9, 0);
  Mark(F.kvDateTimeToSQLStr(D));
  Mark(F.kvSQLDateTimeToDateTime('2024-03-05 14:07:09') = D);
  Mark(F.kvSQLDateTimeToDateTime('2024-03-05') = EncodeDate(2024, 3, 5));
  Mark(F.kvSQLDateTimeToDateTime('   '));
  try
    F.kvSQLDateTimeToDateTime('05.03.2024');
  except
    Mark('raised');
  end;
end.)"));
    // Put back before the checks, so a failing check can't leave the changed separators behind.
    FormatSettings() = saved;
    FForms.push_back(MarkedObject<TObject>(0));
    // With the locale's separators the first text would read 2024/03/05 14.07.09. A date without a
    // time is accepted, a blank text gives a fixed value instead of an error, and a date in
    // day-first order raises.
    EXPECT_EQ(MarkTexts().mid(1), QStringList({"2024-03-05 14:07:09", "True", "True", "-693594", "raised"}))
        << FReports.join(u'\n').toStdString();
}

// Three orders in a JSON query and a string grid, bound by the script.
const char* const kGridScript = R"(
var F, G, Q, R;
$Named
begin
  F := TkvForm.Create(nil);
  Mark(F);
  G := TKvStringGrid.Create(F);
  Named(G, 'GridA');
  G.Parent := F;
  G.SetBounds(0, 50, 300, 120);
  Q := TKvJSONQuery.Create(F);
  Q.JSON.Text := '[{"NO":"1","STATE":"OK"},{"NO":"2","STATE":"ok"},{"NO":"3","STATE":"OK"}]';
  Q.UpdateDataset;
  R := TKvJSONQuery.Create(F);
  R.JSON.Text := '[{"CODE":"X"}]';
  R.UpdateDataset;
  Mark(Q); Mark(R);
  %1
end.)";

TEST_F(BasisFormUtilities_, GridBindingsFillTheGridAndGoByTheirNames) {
    // The binding calls are put in after both queries hold their data. The shared script marks the
    // form, Q and R first, so marks of the inserted part start at position 3, and R is not bound
    // at first.
    TFrmKavrenaBasisForm* form = RunForm(QString::fromLatin1(kGridScript).arg(QStringLiteral(R"(
  F.AddNewGridBinding(G, Q, '');
  Mark(F.kvFindComponent('GridABindingLink').Category);
  Mark(F.FormBindSourceDB = F.kvFindComponent('BS_GridABindingLink'));
  Mark(F.FormBindSourceDB.DataSet = Q);
)")));
    ASSERT_TRUE(form) << FReports.join(u'\n').toStdString();
    // The link is found under the grid's name followed by BindingLink, its source under BS_ and
    // the link's name. FormBindSourceDB points to the source of the binding made last.
    EXPECT_EQ(MarkTexts().mid(3), QStringList({"Quick Bindings", "True", "True"}));
    auto* grid = ObjectAs<TKvStringGrid>(form->FindComponent("GridA"));
    auto* link = ObjectAs<TLinkGridToDataSource>(form->FindComponent("GridABindingLink"));
    ASSERT_TRUE(grid && link);
    EXPECT_EQ(link->GridControl(), grid);
    EXPECT_EQ(link->BindingsList(), form->FormBindingsList);
    // The columns come from the fields of the JSON rows, NO and STATE. Cells takes the column
    // first and then the row, both from 0, so Cells(0, 2) is the NO of the third order.
    ASSERT_EQ(grid->ColumnCount(), 2);
    EXPECT_EQ(grid->Columns(1)->Header(), QStringLiteral("STATE"));
    ASSERT_EQ(grid->RowCount(), 3);
    EXPECT_EQ(grid->Cells(0, 2), QStringLiteral("3"));
    EXPECT_EQ(grid->Cells(1, 1), QStringLiteral("ok"));
    // The dataset's changes reach the grid.
    auto* orders = MarkedObject<TDataSet>(1);
    // The new row is written straight to the dataset, without touching the grid, and has to show
    // up there once it is posted.
    orders->Append();
    orders->FieldByName("NO")->SetAsString("4");
    orders->Post();
    EXPECT_EQ(grid->RowCount(), 4);
    EXPECT_EQ(grid->Cells(0, 3), QStringLiteral("4"));

    // The same name again binds that link anew, without new components.
    const int components = form->ComponentCount();
    auto* codes = MarkedObject<TDataSet>(2);
    form->AddNewGridBinding(grid, codes, "GridABindingLink");
    EXPECT_EQ(form->ComponentCount(), components);
    EXPECT_EQ(form->FindComponent("GridABindingLink"), link);
    // The second query has the single field CODE, so the two old columns must be gone and not
    // merely be joined by a third.
    EXPECT_EQ(grid->ColumnCount(), 1);
    EXPECT_EQ(grid->Cells(0, 0), QStringLiteral("X"));

    // A named binding, and the removal of both.
    form->AddNewGridBinding(grid, orders, "Orders");
    EXPECT_TRUE(ObjectAs<TLinkGridToDataSource>(form->FindComponent("Orders")));
    EXPECT_EQ(form->FormBindSourceDB, form->FindComponent("BS_Orders"));
    // Removing by the link's name takes its BS_ source along. FormBindSourceDB pointed to that
    // source and is cleared, so nobody follows a pointer to a freed object.
    form->RemoveGridBinding("Orders");
    EXPECT_FALSE(form->FindComponent("Orders"));
    EXPECT_FALSE(form->FindComponent("BS_Orders"));
    EXPECT_EQ(form->FormBindSourceDB, nullptr) << "the removed source was the current one";
    form->RemoveGridBinding("GridABindingLink");
    EXPECT_FALSE(form->FindComponent("GridABindingLink"));
    EXPECT_FALSE(form->FindComponent("BS_GridABindingLink"));
    // A name that a component of another kind has: the second attempt's
    // naming error is the script's.
    EXPECT_THROW(form->AddNewGridBinding(grid, orders, "GridA"), Exception);
}

TEST_F(BasisFormUtilities_, TheCellColouringPaintsRowsGreenWhereTheControlColumnHoldsTheValue) {
    TFrmKavrenaBasisForm* form = RunForm(QString::fromLatin1(kGridScript).arg(QStringLiteral(R"(
  F.AddNewGridBinding(G, Q, 'Orders');
  F.FormGridDefaultDrawCell.UseDefaultDrawCell := True;
  F.FormGridDefaultDrawCell.ColorControlColID := 1;
  F.FormGridDefaultDrawCell.ColorControlCellValue := 'OK';
)")));
    ASSERT_TRUE(form) << FReports.join(u'\n').toStdString();
    auto* grid = ObjectAs<TKvStringGrid>(form->FindComponent("GridA"));
    ASSERT_TRUE(grid);
    // As the string grid factory wires it.
    grid->OnDrawColumnCell =
        TDrawColumnCellEvent::Bind<&TFrmKavrenaBasisForm::StringGridDefaultDrawColumnCell>(form);
    form->SetClientWidth(300);
    form->SetClientHeight(200);
    // Both columns get a width of 100, which the cell function below uses to turn a column number
    // into a pixel.
    grid->Columns(0)->SetWidth(100);
    grid->Columns(1)->SetWidth(100);
    form->Show();
    // The cast is unchecked: it relies on the grid's widget being a scroll area. Its viewport is
    // needed because the cells start below the header.
    auto* view = static_cast<QAbstractScrollArea*>(grid->EmbeddedWidget());
    // Start of the first cell within the form: the viewport's offset inside the widget plus 50,
    // the top the script gave the grid with SetBounds.
    const QPoint origin = view->viewport()->mapTo(view, QPoint(0, 0)) + QPoint(0, 50);
    const int rowHeight = int(grid->RowHeight());
    // Samples a cell 5 pixels from its right edge, away from the short text, and at half the row's
    // height. Cell 1, 2 is read at 195 across and two and a half rows down.
    auto cell = [&](const QImage& image, int col, int row) {
        return test::PixelAt(image, origin.x() + col * 100 + 95,
                             origin.y() + row * rowHeight + rowHeight / 2);
    };
    QImage image = test::Render(form);
    // Rows 0 and 2 hold OK in column 1 and are painted over their whole width, so both column 0
    // here and column 1 further down are green. Row 1 holds 'ok' and gets the grey of rows that
    // don't match.
    EXPECT_TRUE(test::Near(cell(image, 0, 0), QColor(0, 0x80, 0)));
    EXPECT_TRUE(test::Near(cell(image, 0, 1), QColor(0x80, 0x80, 0x80))) << "letter case counts";
    EXPECT_TRUE(test::Near(cell(image, 1, 2), QColor(0, 0x80, 0)));
    // Off, the grid's own drawing stands.
    form->FormGridDefaultDrawCell->SetUseDefaultDrawCell(false);
    image = test::Render(form);
    // For a check that must fail to match, a wider tolerance is the stricter one: the colour has
    // to be more than 40 away from the green.
    EXPECT_FALSE(test::Near(cell(image, 0, 0), QColor(0, 0x80, 0), 40));
    form->Hide();
}

TEST_F(BasisFormUtilities_, TheIndicatorStopsAfterItsTimeUnlessALaterStartOrStopCame) {
    // Has to exist before the script starts the indicator, so that the indicator's time runs on
    // this clock.
    TManualTimerService clock;
    TFrmKavrenaBasisForm* form = RunForm(
        QStringLiteral("var F; begin F := TkvForm.Create(nil); Mark(F); F.StartProcessMessages(2000); end."));
    ASSERT_TRUE(form);
    TUxWaitingIndicator* waiting = form->FormWaiting;
    ASSERT_TRUE(waiting);
    EXPECT_EQ(waiting->Parent(), static_cast<TFmxObject*>(form->LytTopBar));
    EXPECT_EQ(waiting->Align(), TAlignLayout::Right);
    EXPECT_EQ(waiting->AnimationSpeed(), 3);
    EXPECT_TRUE(waiting->Active());
    EXPECT_TRUE(waiting->Visible());
    // One millisecond before the end the indicator still runs; the next step reaches 2000 exactly
    // and stops and hides it.
    clock.Advance(1999);
    EXPECT_TRUE(waiting->Active());
    clock.Advance(1);
    EXPECT_FALSE(waiting->Active());
    EXPECT_FALSE(waiting->Visible());

    // Start with a time, stop, start without one: the first time ends
    // nothing.
    form->StartProcessMessages(2000);
    form->StopProcessMessages();
    EXPECT_FALSE(waiting->Active());
    // A time of 0 means no end. The 5000 ms that follow run well past the 2000 of the first start,
    // so a leftover timer would stop the indicator here.
    form->StartProcessMessages(0);
    clock.Advance(5000);
    EXPECT_TRUE(waiting->Active());
    EXPECT_TRUE(waiting->Visible());
    form->StartProcessMessages(500);
    form->StartProcessMessages(3000);
    // 1000 ms is past the replaced time of 500 but not past 3000. The further 2000 ms below reach
    // 3000 and end it.
    clock.Advance(1000);
    EXPECT_TRUE(waiting->Active()) << "a later start replaces the earlier time";
    clock.Advance(2000);
    EXPECT_FALSE(waiting->Active());

    // Freed by name like any component of the form, it is missed quietly.
    form->StartProcessMessages(100);
    // RemoveGridBinding frees the named component whatever it is, here with its time of 100 ms
    // still running. The steps after it pass that time, start and stop again; they only have to go
    // through without an error. The pointer waiting must not be used from here on.
    form->RemoveGridBinding("FormWaiting");
    clock.Advance(200);
    form->StartProcessMessages(0);
    form->StopProcessMessages();
}

TEST_F(BasisFormUtilities_, TheShareButtonOffersTheFormsPictureThroughTheSaveDialog) {
    TFrmKavrenaBasisForm* form = RunForm(QStringLiteral(R"(
var F;
begin
  F := TkvForm.Create(nil);
  Mark(F);
end.)"));
    ASSERT_TRUE(form) << FReports.join(u'\n').toStdString();
    ASSERT_EQ(form->FormActionList->ActionCount(), 3);
    EXPECT_EQ(form->FormActionList->Actions(1), form->AnAction);
    EXPECT_EQ(form->AnAction->Text(), QStringLiteral("AnAction"));
    QImage picture(6, 5, QImage::Format_ARGB32);
    picture.fill(QColor(10, 20, 200));
    form->FormPicture->Bitmap()->SetImage(picture);
    const QString target = FRoot.filePath("shared.png");
    // The answer is laid down before the click, since the dialog is opened and answered inside
    // Click.
    FDialogs.AnswerFiles(true, {target});
    form->BtnFormPictureShare->Click();
    ASSERT_EQ(FDialogs.Requests().size(), 1u);
    EXPECT_EQ(FDialogs.Requests()[0].Kind, TDialogKind::dkSaveFile);
    QImage saved(target);
    ASSERT_FALSE(saved.isNull());
    // PNG keeps pixels exactly, so the file read back is compared without a tolerance.
    EXPECT_EQ(saved.size(), QSize(6, 5));
    EXPECT_EQ(saved.pixelColor(2, 2), QColor(10, 20, 200));
}

TEST_F(BasisFormUtilities_, TheCameraActionHandsOnThePhotoOrSaysThereIsNoCamera) {
    TFrmKavrenaBasisForm* form =
        RunForm(QStringLiteral("var F; begin F := TkvForm.Create(nil); Mark(F); end."));
    ASSERT_TRUE(form);
    QImage photo(8, 8, QImage::Format_ARGB32);
    photo.fill(Qt::yellow);
    // Hands out the photo, or fails as a machine without a camera does.
    struct TTestCamera final : TPictureSource {
        QImage Photo;
        bool Available = true;
        // Both outcomes are reported before this returns, so the test can look at the result right
        // after Execute.
        void TakePicture(const TTaken& taken, const TFailed& failed) override {
            if (Available) taken(Photo);
            else failed(QStringLiteral("No camera found"));
        }
    } camera;
    camera.Photo = photo;
    // The source is program-wide and camera is a local variable, so the previous one is kept and
    // put back before the test ends.
    TPictureSource* previous = SetPictureSource(&camera);
    QSize taken;
    // A named variable because the event gets its address; it has to live as long as the action
    // can fire. Only the size is copied out, not the bitmap pointer.
    auto finished = [&](TBitmap* image) { taken = image->Image().size(); };
    form->TakePhotoFromCamera->OnDidFinishTaking = TDidFinishTakingEvent::Callable(&finished);
    form->TakePhotoFromCamera->Execute();
    EXPECT_EQ(taken, QSize(8, 8));
    camera.Available = false;
    // Back to an invalid size, so the 8 by 8 of the first photo can't be mistaken for a result of
    // the second attempt.
    taken = {};
    form->TakePhotoFromCamera->Execute();
    EXPECT_FALSE(taken.isValid());
    EXPECT_EQ(FDialogs.Texts(), QStringList{QStringLiteral("No camera found")});
    SetPictureSource(previous);

    // The machine's camera: without one, the same message.
    if (!QMediaDevices::videoInputs().isEmpty()) GTEST_SKIP() << "this machine has a camera";
    FDialogs.Clear();
    form->TakePhotoFromCamera->Execute();
    EXPECT_FALSE(taken.isValid());
    EXPECT_EQ(FDialogs.Texts(), QStringList{QStringLiteral("No camera found")});
}

// Orientation sensors the test names; none runs for real.
class TFakeOrientationBackend : public TOrientationSensorBackend {
public:
    explicit TFakeOrientationBackend(TOrientationSensorArray sensors) : FSensors(std::move(sensors)) {}
    TOrientationSensorArray Sensors() const override { return FSensors; }
    // Starts whatever sensor it is given, so a sensor of the wrong kind can be chosen and run too.
    bool Start(const TOrientationSensorInfo&) override { return true; }
    void Stop() override {}
    double TiltX() const override { return 12; }
    double TiltY() const override { return 0; }
    double HeadingX() const override { return 270; }

private:
    TOrientationSensorArray FSensors;
};

TEST_F(BasisFormUtilities_, TheOrientationSensorTakesTheFirstOfItsKindOrTellsThereIsNone) {
    TOrientationSensorArray machine;
    // The factory reads machine by reference and each backend copies it when made. Changing
    // machine between rows is therefore enough to give the next form other sensors.
    TOrientationSensorBackendFactory previous = SetOrientationSensorBackendFactory(
        [&machine] { return std::make_unique<TFakeOrientationBackend>(machine); });
    // The flags after a sensor's name tell whether it gives tilt and heading. The second row has
    // only a tilt sensor where a compass is wanted: it stays chosen and the message still comes.
    // In the third row the tilt sensor is listed first but passed over, and of two compasses the
    // first one wins.
    struct TRow {
        const char* Type;
        TOrientationSensorArray Sensors;
        const char* Chosen;
        const char* Message;
    } rows[] = {
        {"ostTilt", {}, "", "Inclinometer not available"},
        {"ostHeading", {{"tilt", true, false}}, "tilt", "Compass not available"},
        {"ostHeading",
         {{"tilt", true, false}, {"compass", false, true}, {"compass2", false, true}},
         "compass",
         ""},
        {"ostTilt", {{"compass", false, true}, {"tilt", true, false}}, "tilt", ""},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Chosen);
        // Set before the form is made, so that its sensor is looked up among this row's devices.
        // The marks are cleared too, since RunForm takes the mark at position 0.
        machine = row.Sensors;
        FDialogs.Clear();
        FMarks.clear();
        TFrmKavrenaBasisForm* form = RunForm(QStringLiteral(R"(
var F;
begin
  F := TkvForm.Create(nil);
  Mark(F);
  F.FormOrientationSensorType := %1;
  F.FormOrientationSensor.Active := True;
  Mark(F.FormOrientationSensor.SensorName);
end.)")
                                                 .arg(QString::fromLatin1(row.Type)));
        ASSERT_TRUE(form) << FReports.join(u'\n').toStdString();
        // A sensor that does not fit is still started when it is the only
        // one: the choice stays where the platform put it.
        const QString chosen = MarkTexts().value(1);
        EXPECT_EQ(chosen, QString::fromLatin1(row.Chosen));
        // Joining the texts also catches a second message, which would show up behind a bar.
        EXPECT_EQ(FDialogs.Texts().join(u'|'), QString::fromLatin1(row.Message));
    }
    // The factory in place refers to the local variable machine, so it must not outlast this test.
    SetOrientationSensorBackendFactory(std::move(previous));

    // The machine's own sensors: a desktop has none, and the user is told.
    FDialogs.Clear();
    FMarks.clear();
    TFrmKavrenaBasisForm* desktop = RunForm(QStringLiteral(
        "var F; begin F := TkvForm.Create(nil); Mark(F); F.FormOrientationSensor.Active := True; end."));
    ASSERT_TRUE(desktop);
    if (desktop->FormOrientationSensor->State() == TSensorState::Ready)
        GTEST_SKIP() << "this machine has a tilt sensor";
    EXPECT_EQ(FDialogs.Texts(), QStringList{QStringLiteral("Inclinometer not available")});
}

TEST_F(BasisFormUtilities_, WithoutAScripterOfItsOwnActivatingTheFormsScriptsChangesNothing) {
    TFrmKavrenaBasisForm* form = RunForm(QStringLiteral(R"(
var F, B;
$Named
procedure Clicked; begin Mark('clicked') end;
begin
  F := TkvForm.Create(nil);
  Mark(F);
  B := TKvButton.Create(F);
  Named(B, 'BtnGo');
  F.AddNewEvent(B, tbeOnClick, 'Clicked');
  F.ActivateFormScripts;
  F.CallBarcodeReader(B);
  F.CallBarcodeReaderWithScript(B, 'Clicked');
  F.TaskDialogMessage('Hello');
  F.ClassAndDefs(TKvButton);
  Mark('after');
end.)"));
    ASSERT_TRUE(form) << FReports.join(u'\n').toStdString();
    EXPECT_EQ(AppObject()->FActiveScripter, AppObject()->MainScripter);
    // The click comes from C++ after the script has ended; the routine bound by AddNewEvent must
    // still be callable then.
    ObjectAs<TControl>(form->FindComponent("BtnGo"))->Click();
    // The order matters: 'after' comes first, so CallBarcodeReaderWithScript did not run Clicked
    // while the script was going. The one 'clicked' belongs to the click above.
    EXPECT_EQ(MarkTexts().mid(1), QStringList({"after", "clicked"}));
    EXPECT_TRUE(FDialogs.Requests().empty()) << "the task dialog and the reader show nothing";
}

} // namespace
