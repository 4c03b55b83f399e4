// The base form's AddNew factories, called by a script on a form it made:
// the class, place, name and defaults of each control, the events each
// hands to the form's dispatchers, the naming error that reaches the
// script, the one built-in list view, the designer panel that needs a Pro
// list, and the timer that ticks only once the script enables it.

#include "platform/ui/memo.h"
#include "platform/ui/string_grid.h"
#include "platform/ui/timer.h"
#include "shell/forms/basis_form.h"
#include "tests/platform/ui/ui_test_support.h"
#include "tests/shell/script_form_fixture.h"
#include "wrappers/ui/control_wrappers.h"
#include "wrappers/ui/data_chart.h"
#include "wrappers/ui/data_list_view.h"
#include "wrappers/ui/menu_frame.h"
#include "wrappers/ui/page_control.h"
#include "wrappers/ui/plain_wrappers.h"
#include "wrappers/ui/pro_controls.h"
#include "wrappers/ui/pro_family.h"
#include "wrappers/ui/pro_list_view.h"
#include "wrappers/ui/tool_controls.h"
#include "wrappers/ui/value_combo_box.h"

#include <QAbstractItemView>
#include <memory>

using namespace kv;

namespace {

using F = TFrmKavrenaBasisForm;

// The control events a factory may hand to the form, one bit each.
enum : unsigned {
    wClick = 1u << 0,
    wEnter = 1u << 1,
    wExit = 1u << 2,
    wResize = 1u << 3,
    wTap = 1u << 4,
    wGesture = 1u << 5,
    wKeyUp = 1u << 6,
    wKeyDown = 1u << 7,
    wMouseUp = 1u << 8,
    wMouseDown = 1u << 9,
    wMouseMove = 1u << 10,
};
// Gesture, key and mouse events, without click, tap, resize or focus; the rows of both grids
// expect exactly this.
constexpr unsigned kPointerSet = wGesture | wKeyUp | wKeyDown | wMouseUp | wMouseDown | wMouseMove;
// Adds the remaining five bits, which makes all eleven.
constexpr unsigned kFullSet = kPointerSet | wClick | wEnter | wExit | wResize | wTap;
// The full set without enter and exit, as the image rows expect.
constexpr unsigned kUnfocusedSet = kFullSet & ~(wEnter | wExit);

// Which of the control's events go to the form's own dispatchers.
unsigned WiredToForm(F* form, TControl* c) {
    unsigned set = 0;
    auto mark = [&set](bool wired, unsigned bit) {
        if (wired) set |= bit;
    };
    // Two bound events are equal only if both the method and the object match, so a handler of
    // another form, or another method of this one, leaves the bit clear.
    mark(c->OnClick == TNotifyEvent::Bind<&F::TBasisEventOnClick>(form), wClick);
    mark(c->OnEnter == TNotifyEvent::Bind<&F::TBasisEventOnEnter>(form), wEnter);
    mark(c->OnExit == TNotifyEvent::Bind<&F::TBasisEventOnExit>(form), wExit);
    mark(c->OnResize == TNotifyEvent::Bind<&F::TBasisEventOnResize>(form), wResize);
    mark(c->OnTap == TTapEvent::Bind<&F::TBasisEventOnTap>(form), wTap);
    mark(c->OnGesture == TGestureEvent::Bind<&F::TBasisEventOnGesture>(form), wGesture);
    mark(c->OnKeyUp == TKeyEvent::Bind<&F::TBasisEventOnKeyUp>(form), wKeyUp);
    mark(c->OnKeyDown == TKeyEvent::Bind<&F::TBasisEventOnKeyDown>(form), wKeyDown);
    mark(c->OnMouseUp == TMouseEvent::Bind<&F::TBasisEventOnMouseUp>(form), wMouseUp);
    mark(c->OnMouseDown == TMouseEvent::Bind<&F::TBasisEventOnMouseDown>(form), wMouseDown);
    mark(c->OnMouseMove == TMouseMoveEvent::Bind<&F::TBasisEventOnMouseMove>(form), wMouseMove);
    return set;
}

// One factory call and what must come of it. The call text is pasted into a script after "F.", and
// a row's position in the table decides which mark its control gets.
struct TFactoryRow {
    const char* Call;      // the script's call, on the form F into the panel P
    const char* ClassName; // what it makes
    // Empty where the call passes '': such a control is made all the same and stays unnamed.
    const char* Name;      // the name it ends with
    // Compared for equality, so an event wired without being listed fails just like a missing one.
    unsigned Events;       // the control events it hands to the form
};

// Every control factory with its row's event set.
const TFactoryRow kControlFactories[] = {
    {"AddNewButton(P, 'Btn', 'Go')", "TKvButton", "Btn", kFullSet},
    {"AddNewLabel(P, 'Lbl', 'Hello')", "TKvLabel", "Lbl", kFullSet},
    {"AddNewEdit(P, 'Edt', 'Your name')", "TKvEdit", "Edt", kFullSet},
    {"AddNewPanel(P, 'Pnl')", "TKvPanel", "Pnl", kFullSet},
    {"AddNewLayout(P, 'Lyt')", "TKvLayout", "Lyt", kFullSet},
    {"AddNewFlowLayout(P, 'Flow')", "TKVFlowLayout", "Flow", kFullSet},
    {"AddNewScaledLayout(P, 'Scaled')", "TKVScaledLayout", "Scaled", kFullSet},
    {"AddNewGridLayout(P, 'GridLyt')", "TKVGridLayout", "GridLyt", kFullSet},
    {"AddNewFramedScrollBox(P, 'Framed')", "TKVFramedScrollBox", "Framed", kFullSet},
    {"AddNewHorzScrollBox(P, '')", "TKvHorzScrollBox", "", kPointerSet},
    {"AddNewVertScrollBox(P, 'Vert')", "TKvVertScrollBox", "Vert", kPointerSet},
    {"AddNewPageControl(P, 'Pages')", "TKvPageControl", "Pages", wClick},
    {"AddNewCheckBox(P, 'Chk', 'Agree')", "TKvCheckBox", "Chk", kFullSet},
    {"AddNewRadioButton(P, 'Rad', 'One')", "TKvRadioButton", "Rad", kFullSet},
    {"AddNewComboBox(P, 'Cmb')", "TKvComboBox", "Cmb", kFullSet},
    {"AddNewMemo(P, 'Mem', 'Notes')", "TMemo", "Mem", kFullSet},
    {"AddNewNumberBox(P, 'Num')", "TKvNumberBox", "Num", wClick | wEnter | wExit | wGesture},
    {"AddNewDateEdit(P, 'Dat')", "TKvDateEdit", "Dat", kFullSet},
    {"AddNewSwitch(P, 'Swt')", "TKvSwitch", "Swt", kFullSet},
    {"AddNewExpander(P, 'Exp', 'More')", "TKvExpander", "Exp", kFullSet},
    {"AddNewRectangle(P, 'Rec')", "TKvRecTangle", "Rec", kFullSet},
    {"AddNewCircle(P, 'Cir')", "TKvCircle", "Cir", kFullSet},
    {"AddNewImage(P, '')", "TKvImage", "", kUnfocusedSet},
    {"AddNewChart(P, 'Cht', 'Sales')", "TKvChart", "Cht", wGesture},
    {"AddNewMenuFrame(P, 'Menu')", "TKvMenuFrame", "Menu", wGesture},
    {"AddNewRadioGroup(P, 'Grp', 'Pick one')", "TKvRadioGroup", "Grp", wGesture},
    {"AddNewWebBrowser(P, 'Web')", "TKvWebBrowser", "Web", wGesture},
    {"AddNewProWebBrowser(P, 'ProWeb')", "TKVProWebBrowser", "ProWeb", wGesture},
    {"AddNewQRCodeGenerator(P, 'QR', 'hello')", "TKvQRCodeGenerator", "QR", kFullSet},
    {"AddNewProButton(P, 'PBtn', 'Send')", "TKvProButton", "PBtn", kFullSet},
    {"AddNewProLabel(P, 'PLbl', 'Title')", "TKvProLabel", "PLbl", kFullSet},
    {"AddNewProPanel(P, 'PPnl')", "TKvProPanel", "PPnl", wClick | kPointerSet},
    {"AddNewProEdit(P, 'PEdt', 'Mail')", "TKvProEdit", "PEdt", kFullSet},
    {"AddNewProSearchEdit(P, 'PSrc', 'Search')", "TKvProSearchEdit", "PSrc", kPointerSet},
    {"AddNewProDateEdit(P, 'PDat')", "TKvProDateEdit", "PDat", kPointerSet},
    {"AddNewProComboBox(P, 'PCmb')", "TKvProComboBox", "PCmb", kFullSet},
    {"AddNewProImage(P, 'PImg')", "TKvProImage", "PImg", kUnfocusedSet},
    {"AddNewProGrid(P, 'PGrd')", "TKVProGrid", "PGrd", kPointerSet},
    {"AddNewStringGrid(P, 'SGrd')", "TStringGrid", "SGrd", kPointerSet},
    {"AddNewProListView(P, 'PLst')", "TKvProListView", "PLst", kPointerSet},
    {"AddNewListView(P, 'Lst')", "TkvListView", "Lst", kPointerSet},
};

// Lets a script create the form and its controls, then inspects them from C++. The script hands
// objects over with Mark; controls can also be found by component name.
class BasisFormFactories_ : public kv::test::ScriptFormFixture {
protected:
    // The form goes first, while the base fixture is still set up. The check covers a test whose
    // script failed before making the form, and a form that is already gone.
    void TearDown() override {
        if (IsLiveObject(FForm)) TObject::Free(FForm);
        kv::test::ScriptFormFixture::TearDown();
    }
    // Runs the main unit, which marks its form first; keeps that form.
    void RunOnForm(const QString& routines, const QString& body) {
        // The routines land between the var line and begin, so they can use F and P and declare
        // variables of their own. The form takes mark 0, which makes the body's first Mark number
        // 1.
        RunMain(QStringLiteral("var F, P;\r\n") + routines +
                QStringLiteral("begin\r\n  F := TkvForm.Create(nil);\r\n"
                               "  F.Name := 'FrmAll';\r\n  Mark(F);\r\n"
                               "  P := F.AddNewPanel(F, 'Host');\r\n") +
                body + QStringLiteral("end."));
        FForm = MarkedObject<F>(0);
        ASSERT_NE(FForm, nullptr) << FReports.join(u'\n').toStdString();
    }
    // Searches the components the form owns and gives null if the name is unknown or belongs to
    // another class.
    template <class T> T* Find(const char* name) const {
        return ObjectAs<T>(FForm->FindComponent(QString::fromLatin1(name)));
    }

    // Set by RunOnForm from the script's first mark; the script creates the form without an owner,
    // so TearDown frees it.
    F* FForm = nullptr;
    // Outlives the form, whose timers leave it when the form is freed.
    std::unique_ptr<TManualTimerService> FClock;
};

// Builds one script that calls all the rows in order, so the controls share one form and panel and
// their names must not clash.
TEST_F(BasisFormFactories_, EveryControlFactoryPlacesNamesAndWiresItsKind) {
    QString body;
    // The first row, for example, becomes "Mark(F.AddNewButton(P, 'Btn', 'Go'));".
    for (const TFactoryRow& row : kControlFactories)
        body += QStringLiteral("  Mark(F.%1);\r\n").arg(QString::fromLatin1(row.Call));
    RunOnForm(QString(), body);
    auto* host = Find<TKvPanel>("Host");
    ASSERT_NE(host, nullptr);
    // One mark per row plus the form's. It has to hold before the loop, which pairs rows with
    // marks by position; one missing mark would shift the later pairs.
    ASSERT_EQ(FMarks.size(), std::size(kControlFactories) + 1) << FReports.join(u'\n').toStdString();
    for (std::size_t i = 0; i < std::size(kControlFactories); ++i) {
        const TFactoryRow& row = kControlFactories[i];
        SCOPED_TRACE(row.Call);
        // Mark 0 is the form, so row 0, the button, is mark 1.
        auto* control = MarkedObject<TControl>(i + 1);
        ASSERT_NE(control, nullptr) << "the factory returns the control";
        // The comparison heeds letter case, and the class names do differ in it: TKvLabel but
        // TKVFlowLayout.
        EXPECT_EQ(control->ClassName(), QLatin1String(row.ClassName));
        EXPECT_EQ(control->Owner(), FForm) << "the form frees it";
        EXPECT_EQ(control->Parent(), host) << "xOwner is the parent";
        EXPECT_EQ(control->Name(), QLatin1String(row.Name));
        EXPECT_EQ(WiredToForm(FForm, control), row.Events);
    }
}

// Nothing in this body is marked, so the controls are fetched by the names given in the calls.
TEST_F(BasisFormFactories_, EachKindGetsTheDefaultsOfItsRow) {
    RunOnForm(QString(), QStringLiteral("  F.AddNewButton(P, 'Btn', 'Go');\r\n"
                                        "  F.AddNewEdit(P, 'Edt', 'Your name');\r\n"
                                        "  F.AddNewLayout(P, 'Lyt');\r\n"
                                        "  F.AddNewPageControl(P, 'Pages');\r\n"
                                        "  F.AddNewMemo(P, 'Mem', 'Notes');\r\n"
                                        "  F.AddNewNumberBox(P, 'Num');\r\n"
                                        "  F.AddNewChart(P, 'Cht', 'Sales');\r\n"
                                        "  F.AddNewMenuFrame(P, 'Menu');\r\n"
                                        "  F.AddNewRadioGroup(P, 'Grp', 'Pick one');\r\n"
                                        "  F.AddNewBitmapListAnimation(P, 'Ani');\r\n"
                                        "  F.AddNewSensorsMotion(P, 'Tilt');\r\n"
                                        "  F.AddNewProButton(P, 'PBtn', 'Send');\r\n"
                                        "  F.AddNewProDateEdit(P, 'PDat');\r\n"
                                        "  F.AddNewProImage(P, '');\r\n"
                                        "  F.AddNewProGrid(P, 'PGrd');\r\n"
                                        "  F.AddNewProListView(P, 'PLst');\r\n"
                                        "  F.AddNewQRCodeGenerator(P, 'QR', 'hello');\r\n"));
    auto* button = Find<TKvButton>("Btn");
    ASSERT_NE(button, nullptr) << FReports.join(u'\n').toStdString();
    EXPECT_EQ(button->Text(), "Go");
    EXPECT_EQ(button->Height(), 30);
    EXPECT_EQ(button->Align(), TAlignLayout::Center);
    auto* edit = Find<TKvEdit>("Edt");
    EXPECT_EQ(edit->TextPrompt(), "Your name");
    // Change events belong to the input controls and are outside the eleven that WiredToForm
    // compares, so they are checked one by one here.
    EXPECT_EQ(edit->OnChange, TNotifyEvent::Bind<&F::TBasisEventOnChange>(FForm));
    EXPECT_EQ(edit->OnChangeTracking, TNotifyEvent::Bind<&F::TBasisEventOnChangeTracking>(FForm));
    EXPECT_EQ(Find<TKvLayout>("Lyt")->Align(), TAlignLayout::Top);
    EXPECT_EQ(Find<TKvLayout>("Lyt")->Height(), 30);
    EXPECT_EQ(Find<TKvPageControl>("Pages")->Pages()->Count(), 1) << "one page at once";
    // Trimmed so that a line break after the memo's last line does not count.
    EXPECT_EQ(Find<TMemo>("Mem")->Text().trimmed(), "Notes");
    EXPECT_EQ(Find<TKvNumberBox>("Num")->Text(), "0");
    auto* chart = Find<TKvChart>("Cht");
    EXPECT_EQ(chart->ChartTitle, "Sales");
    EXPECT_EQ(chart->Width(), 300);
    EXPECT_EQ(chart->Height(), 300);
    EXPECT_EQ(Find<TKvMenuFrame>("Menu")->Width(), 400);
    EXPECT_EQ(Find<TKvRadioGroup>("Grp")->Text(), "Pick one");
    // The animation and the motion sensor have no row in the table of control factories, so this
    // test looks at what their factories set.
    EXPECT_EQ(Find<TKvBitMapListAnimation>("Ani")->PropertyName(), "Fill.Bitmap.Bitmap");
    auto* sensor = Find<TKvMotionSensor>("Tilt");
    ASSERT_NE(sensor, nullptr);
    EXPECT_EQ(sensor->OnStateChanged, TNotifyEvent::Bind<&F::TBasisEventOnMotionSensorStateChanged>(FForm));

    auto* proButton = Find<TKvProButton>("PBtn");
    EXPECT_EQ(proButton->Caption(), "Send");
    EXPECT_EQ(proButton->PictureSourcePath(), AppObject()->FAppFilesPath);
    // A Pro control keeps its drawing settings in a material of its own, so the factory's defaults
    // are read from there and not from the control.
    const TSkinMaterial* look = proButton->SelfOwnMaterial();
    EXPECT_EQ(look->DrawCaptionParam()->FontHorzAlign, fhaCenter);
    EXPECT_EQ(look->DrawCaptionParam()->FontVertAlign, fvaCenter);
    EXPECT_TRUE(look->DrawPictureParam()->IsAutoFit);
    // The sets are compared whole: both effects must be present and no third one.
    EXPECT_EQ(look->DrawPictureParam()->MouseDownEffect, (TDrawEffectTypes{dectOffset, dectAlpha}));
    const TSkinMaterial* date = Find<TKvProDateEdit>("PDat")->SelfOwnMaterial();
    EXPECT_FALSE(date->IsTransparent());
    EXPECT_TRUE(date->BackColor()->IsFill);
    EXPECT_EQ(date->BackColor()->BorderWidth, 1);
    auto* grid = Find<TKVProGrid>("PGrd");
    EXPECT_EQ(grid->Width(), 200);
    EXPECT_EQ(grid->Height(), 300);
    EXPECT_EQ(grid->OnCellDblClick, TCellClick::Bind<&F::TBasisEventOnProGridCellDblClick>(FForm));
    // Lower-cased first, so the spelling of the list type may vary in case.
    EXPECT_EQ(Find<TKvProListView>("PLst")->ListType().toLower(), "vertical");
    auto* qr = Find<TKvQRCodeGenerator>("QR");
    // The name argument is stored a second time, as the tag string.
    EXPECT_EQ(qr->TagString(), "QR");
    EXPECT_EQ(qr->Text(), "hello");
}

// Shows the order inside a factory: the control is created, then named, and only then given its
// caption and events. An error in naming therefore leaves a bare control behind.
TEST_F(BasisFormFactories_, ATakenOrInvalidNameReachesTheScriptAndLeavesTheControlUnnamed) {
    // The script catches the error itself and marks its text, which lets it go on to the next
    // attempt and finally to the image.
    RunOnForm(QStringLiteral("procedure TryName(N);\r\nbegin\r\n"
                             "  try F.AddNewButton(P, N, 'again') except Mark(LastExceptionMessage) end;\r\n"
                             "end;\r\n"),
              QStringLiteral("  F.AddNewButton(P, 'Btn', 'Go');\r\n"
                             "  TryName('Btn');\r\n"
                             "  TryName('1st');\r\n"
                             "  F.AddNewImage(P, '');\r\n"
                             "  Mark('image made');\r\n"));
    // The form's own mark is skipped. The first button is made without a mark, so the texts begin
    // with the first refused name.
    EXPECT_EQ(MarkTexts().mid(1), QStringList({"A component named Btn already exists",
                                               "Component name \"1st\" is not valid", "image made"}))
        << FReports.join(u'\n').toStdString();
    std::vector<TKvButton*> unnamed;
    for (int i = 0; i < FForm->ComponentCount(); ++i)
        if (auto* b = ObjectAs<TKvButton>(FForm->Components(i)); b && b->Name().isEmpty())
            unnamed.push_back(b);
    // One button for each refused call, 'Btn' being taken and '1st' starting with a digit. The
    // first button has a name, and the unnamed image is not a TKvButton, so neither is counted.
    ASSERT_EQ(unnamed.size(), 2u) << "each stays owned by the form";
    for (TKvButton* b : unnamed) {
        // Both calls passed 'again' as the caption; an empty text shows that the factory stopped
        // before setting it.
        EXPECT_EQ(b->Text(), "") << "nothing after the naming is done";
        EXPECT_FALSE(b->OnClick.Assigned());
    }
}

// The routine for an event is looked up under the control's name followed by the event's suffix,
// so a control without a name uses ".OnClick" as its whole key.
TEST_F(BasisFormFactories_, AnUnnamedButtonsClickLooksUpTheSuffixAlone) {
    RunOnForm(
        QStringLiteral("procedure Clicked; begin Mark('clicked') end;\r\n"),
        QStringLiteral("  Mark(F.AddNewButton(P, '', 'Go'));\r\n"
                       "  F.AddNewEvent(F.AddNewButton(P, 'Named', 'Go'), tbeOnClick, 'Clicked');\r\n"));
    // Mark 1 is the unnamed button. The one called Named is not marked; it has a routine bound,
    // which must not run for the other's click.
    auto* button = MarkedObject<TKvButton>(1);
    ASSERT_NE(button, nullptr);
    button->Click();
    // The two marks are the form and the button; a routine that ran would have added a third.
    EXPECT_EQ(MarkTexts().size(), 2u) << "\".OnClick\" is not bound";
    // The sender is recorded even when no routine is bound to the key.
    EXPECT_EQ(FForm->kvSender, button);
    // Called from C++ the routine is named with its unit, "Main.Clicked", where the script could
    // write just 'Clicked'.
    FForm->AddNewEvent(button, tbeOnClick, "Main.Clicked");
    EXPECT_GE(FForm->EventObjectList()->IndexOf(".OnClick"), 0);
    button->Click();
    EXPECT_EQ(MarkTexts().last(), "clicked");
}

// Covers the way from a changed input through the form's dispatcher to the script routine, which
// reads the control from kvSender.
TEST_F(BasisFormFactories_, ChangesOfTheInputsReachTheirKeys) {
    RunOnForm(
        QStringLiteral(
            "var E, C, M;\r\n"
            "procedure Changed; var S: TComponent; begin S := F.kvSender; Mark('change ' + S.Name) end;\r\n"
            "procedure Tracked; var S: TComponent; begin S := F.kvSender; Mark('tracking ' + S.Name) "
            "end;\r\n"),
        QStringLiteral("  E := F.AddNewEdit(P, 'Edt', '');\r\n"
                       "  F.AddNewEvent(E, tbeOnChange, 'Changed');\r\n"
                       "  F.AddNewEvent(E, tbeOnChangeTracking, 'Tracked');\r\n"
                       "  C := F.AddNewComboBox(P, 'Cmb');\r\n"
                       "  F.AddNewEvent(C, tbeOnChange, 'Changed');\r\n"
                       "  M := F.AddNewMemo(P, 'Mem', '');\r\n"
                       "  F.AddNewEvent(M, tbeOnChange, 'Changed');\r\n"));
    // Drops the form's mark and whatever was marked while the controls were being built, so the
    // list below holds changes only. FForm was fetched earlier and stays valid.
    FMarks.clear();
    // One SetText raises both events of the edit, tracking first and then change, which is the
    // order expected below.
    Find<TKvEdit>("Edt")->SetText("Ada");
    auto* combo = Find<TKvComboBox>("Cmb");
    combo->Items()->Add("one");
    // Selecting needs an item to select, so one is added first. The two calls together give a
    // single mark.
    combo->SetItemIndex(0);
    Find<TMemo>("Mem")->SetText("notes");
    EXPECT_EQ(MarkTexts(), QStringList({"tracking Edt", "change Edt", "change Cmb", "change Mem"}))
        << FReports.join(u'\n').toStdString();
}

// Unlike the other control factories, this one does not create anew: it hands out a list the form
// already has, so a second call takes it away from its first place.
TEST_F(BasisFormFactories_, TheListViewIsTheFormsOwnAndMovesOnASecondCall) {
    RunOnForm(QString(),
              QStringLiteral("  Mark(F.AddNewListView(P, 'Orders'));\r\n"
                             "  Mark(F.AddNewListView(F.AddNewLayout(F, 'Other'), 'Customers'));\r\n"));
    auto* first = MarkedObject<TkvListView>(1);
    ASSERT_NE(first, nullptr) << FReports.join(u'\n').toStdString();
    EXPECT_EQ(first, FForm->FormKvListView);
    EXPECT_EQ(MarkedObject<TkvListView>(2), first) << "the same list both times";
    // Parent and name follow the latest call; 'Orders' and the panel P no longer apply.
    EXPECT_EQ(first->Parent(), Find<TKvLayout>("Other"));
    EXPECT_EQ(first->Name(), "Customers");
    EXPECT_TRUE(first->Visible());
    EXPECT_EQ(first->OnItemClick, TListViewItemEvent::Bind<&F::FormKvListViewItemClick>(FForm));
    const TItemAppearanceObjects* objects = first->ItemAppearanceObjects();
    // Guards the fixed indexes below, the highest of which is 8.
    ASSERT_GT(objects->Count(), 8);
    EXPECT_EQ(objects->Items(8)->Name(), "BTN_EDIT");
    EXPECT_FALSE(objects->Items(8)->Visible());
    // Objects 1 and 2 lose their horizontal offset and so start at the item's left edge, which the
    // drawing test relies on for the main text.
    EXPECT_EQ(objects->Items(1)->PlaceOffsetX, 0);
    EXPECT_EQ(objects->Items(2)->PlaceOffsetX, 0);
    EXPECT_EQ(objects->Items(3)->PlaceOffsetX, 3) << "the other objects keep their places";
}

// The built-in list's item draws its texts where the design puts them: the
// side texts against the right edge, and a picture object never shows its
// value as text.
TEST_F(BasisFormFactories_, TheListViewsItemShowsItsObjectsInTheirPlaces) {
    RunOnForm(QString(), QStringLiteral("  Mark(F.AddNewListView(F, 'Lst'));\r\n"));
    auto* list = MarkedObject<TkvListView>(1);
    ASSERT_NE(list, nullptr) << FReports.join(u'\n').toStdString();
    // A known size larger than the measured strips; the list then fills the client area, so its
    // right edge is far from the left boxes.
    FForm->SetClientWidth(700);
    FForm->SetClientHeight(400);
    list->SetAlign(TAlignLayout::Client);
    TListViewItem* item = list->Items()->Add();
    // Wide letters in a picture object: if the value were drawn as text, it would leave plenty of
    // dark pixels in the box checked below.
    item->SetData(QStringLiteral("IMG_SYMBOL"), QStringLiteral("MMMMMMMM"));
    item->SetData(QStringLiteral("SIDE_TEXT_TOP"), QStringLiteral("MMMM"));
    FForm->Show();
    // Finds the item's top by probing downwards one unit at a time at x 10. If the item is never
    // hit, the value reaches the list's height and the assertion stops the test.
    float itemTop = 0;
    while (itemTop < list->Height() && list->ItemAt(10, itemTop) != item) ++itemTop;
    ASSERT_LT(itemTop, list->Height());
    // Dark pixels in a rectangle of the item (its own coordinates).
    auto inkIn = [&](const QImage& image, float left, float top, float right, float bottom) {
        // Turns item coordinates into the form's, which are also the pixel coordinates of the
        // rendered picture.
        const TPointF origin = list->LocalToAbsolute(TPointF(0, itemTop));
        int dark = 0;
        for (int x = int(origin.X + left); x < int(origin.X + right); ++x)
            for (int y = int(origin.Y + top); y < int(origin.Y + bottom); ++y)
                if (kv::test::PixelAt(image, x, y).lightness() < 80) ++dark;
        return dark;
    };
    const float w = list->Width();
    QImage image = kv::test::Render(FForm);
    // Checked while MAIN_TEXT is still empty. That text is drawn in the same area, so setting it
    // earlier would put ink in this box.
    EXPECT_EQ(inkIn(image, 0, 28, 30, 48), 0) << "the symbol picture shows no text";
    // Two strips are needed to prove right alignment: ink in the last 120 units and none from 260
    // to 140 units before the edge. At a width of 700 these are 580 to 700 and 440 to 560.
    EXPECT_GT(inkIn(image, w - 120, 0, w, 26), 10) << "the top side text ends at the right edge";
    EXPECT_EQ(inkIn(image, w - 260, 0, w - 140, 26), 0);
    // The main text starts at the item's left edge once the list is handed out.
    item->SetData(QStringLiteral("MAIN_TEXT"), QStringLiteral("MMMM"));
    // The earlier picture is a snapshot and does not show the new text.
    image = kv::test::Render(FForm);
    // Saves the picture for viewing when the variable names a file; the checks do not depend on
    // it.
    if (const char* out = std::getenv("KV_RENDER_LIST")) image.save(QString::fromLocal8Bit(out));
    EXPECT_GT(inkIn(image, 0, 22, 30, 52), 10);
    FForm->Hide();
}

TEST_F(BasisFormFactories_, TheDesignerPanelNeedsAProListView) {
    // The first call gets the plain host panel, the second a Pro list created within the argument
    // itself.
    RunOnForm(QString(),
              QStringLiteral("  Mark(F.AddNewProListViewDesignerPanel(P, 'NoList'));\r\n"
                             "  Mark(F.AddNewProListViewDesignerPanel(F.AddNewProListView(P, 'PLst'), "
                             "'Designer'));\r\n"));
    // The call still returns and the script goes on, so a wrong parent is answered with nil and
    // not with an error.
    EXPECT_EQ(MarkedObject<TObject>(1), nullptr) << "a plain panel gives nil";
    EXPECT_EQ(FForm->FindComponent("NoList"), nullptr) << "and nothing is made";
    auto* list = Find<TKvProListView>("PLst");
    auto* panel = MarkedObject<TKvProListViewDesignerPanel>(2);
    ASSERT_TRUE(list && panel) << FReports.join(u'\n').toStdString();
    // Here the list is both owner and parent, whereas the controls of the table are owned by the
    // form. The panel therefore goes when the list is freed.
    EXPECT_EQ(panel->Owner(), list);
    EXPECT_EQ(panel->Parent(), list);
    EXPECT_EQ(panel->Name(), "Designer");
    EXPECT_EQ(panel->Align(), TAlignLayout::Top);
    EXPECT_EQ(panel->Height(), 60);
    EXPECT_EQ(list->ItemDesignerPanel(), panel);
    // Of the eleven control events, only the gesture goes to the form.
    EXPECT_EQ(WiredToForm(FForm, panel), wGesture);
}

// The grids' cells and the Pro list's items reach their keys through the
// real views, with the cell in the sender fields.
TEST_F(BasisFormFactories_, CellAndItemClicksOfTheGridsAndListsReachTheirKeys) {
    RunOnForm(QStringLiteral("var G, PG, L;\r\n"
                             "procedure Cell; begin Mark('cell ' + IntToStr(F.kvSenderCol) + '/' + "
                             "IntToStr(F.kvSenderRow)) end;\r\n"
                             "procedure ProCell; begin Mark('pro cell ' + IntToStr(F.kvSenderCol) + '/' + "
                             "IntToStr(F.kvSenderRow)) end;\r\n"
                             "procedure ProDouble; begin Mark('pro double') end;\r\n"
                             "procedure Item; begin Mark('item') end;\r\n"),
              QStringLiteral("  G := F.AddNewStringGrid(F, 'SGrd');\r\n"
                             "  F.AddNewEvent(G, tbeOnGridCellClick, 'Cell');\r\n"
                             "  PG := F.AddNewProGrid(F, 'PGrd');\r\n"
                             "  F.AddNewEvent(PG, tbeOnProGridCellClick, 'ProCell');\r\n"
                             "  F.AddNewEvent(PG, tbeOnProGridCellDblClick, 'ProDouble');\r\n"
                             "  L := F.AddNewProListView(F, 'PLst');\r\n"
                             "  F.AddNewEvent(L, tbeOnItemClick, 'Item');\r\n"
                             "  F.AddNewProSearchEdit(F, 'PSrc', 'Search');\r\n"));
    FMarks.clear();
    // The script made the grids without columns or rows, so each gets three of both before a cell
    // is clicked. The signals are raised on the embedded view itself, so everything behind the
    // view is the real path.
    auto clickCell = [](TCustomGrid* grid, int col, int row, bool twice) {
        for (int i = 0; i < 3; ++i) (new TStringColumn(grid))->SetParent(grid);
        grid->SetRowCount(3);
        auto* view = static_cast<QAbstractItemView*>(grid->EmbeddedWidget());
        // The model takes the row first, while the script's text puts the column first: column 2,
        // row 1 is marked as "cell 2/1".
        const QModelIndex index = view->model()->index(row, col);
        emit view->clicked(index);
        // Sent after the plain click, as Qt does for a real double click, hence "pro cell 1/2"
        // before "pro double".
        if (twice) emit view->doubleClicked(index);
    };
    auto* grid = Find<TStringGrid>("SGrd");
    ASSERT_NE(grid, nullptr) << FReports.join(u'\n').toStdString();
    clickCell(grid, 2, 1, false);
    EXPECT_EQ(FForm->kvSender, grid) << "the column's grid";
    // The sender item is the clicked column's object, not the cell.
    EXPECT_EQ(FForm->kvSenderItem, grid->Columns(2));
    clickCell(Find<TKVProGrid>("PGrd"), 1, 2, true);

    auto* list = Find<TKvProListView>("PLst");
    list->Items()->Add()->Caption = QStringLiteral("first");
    // The form is shown before the item rectangles are read, since the click below is aimed at the
    // middle of the first one.
    FForm->Show();
    const auto places = list->ItemRects();
    ASSERT_FALSE(places.empty());
    list->MouseClick(mbLeft, {}, places[0].second.CenterPoint().X, places[0].second.CenterPoint().Y);
    EXPECT_EQ(MarkTexts(), QStringList({"cell 2/1", "pro cell 1/2", "pro double", "item"}))
        << FReports.join(u'\n').toStdString();

    auto* search = Find<TKvProSearchEdit>("PSrc");
    // The icon is a control of its own inside the search edit, so the sender is the icon and not
    // the edit.
    TKvProImage* icon = search->SearchIcon;
    icon->Click();
    EXPECT_EQ(FForm->kvSender, icon) << "the search icon's click is the form's";
    // Typing in the search edit filters its target list.
    list->Items()->Add()->Caption = QStringLiteral("second");
    search->TargetListView = list;
    // The filter ignores letter case: "SEC" matches "second" and hides "first". Items are only
    // made invisible, so both keep their index.
    search->SetText(QStringLiteral("SEC"));
    EXPECT_FALSE(list->Items()->Items(0)->Visible);
    EXPECT_TRUE(list->Items()->Items(1)->Visible);
    FForm->Hide();
}

TEST_F(BasisFormFactories_, ATimerTicksItsRoutineOnlyOnceTheScriptEnablesIt) {
    // Made before the script runs, so the timer the script creates is already on this clock. A
    // local would die before TearDown frees the form, hence the member.
    FClock = std::make_unique<TManualTimerService>();
    TManualTimerService& clock = *FClock;
    RunOnForm(
        QStringLiteral(
            "var T: TKvTimer;\r\n"
            "procedure Ticked; var S: TComponent; begin S := F.kvSender; Mark('tick ' + S.Name) end;\r\n"
            "procedure Start; begin T.Enabled := True end;\r\n"),
        QStringLiteral("  T := F.AddNewTimer(P, 'Tmr', 1000);\r\n  Mark(T);\r\n"
                       "  F.AddNewEvent(T, tbeOnTimer, 'Ticked');\r\n"));
    auto* timer = MarkedObject<TKvTimer>(1);
    ASSERT_NE(timer, nullptr) << FReports.join(u'\n').toStdString();
    EXPECT_EQ(timer->Parent(), Find<TKvPanel>("Host"));
    // The factory switches the timer off, although a plain TTimer starts enabled; the script has
    // to start it.
    EXPECT_FALSE(timer->Enabled());
    EXPECT_EQ(timer->Interval(), 1000);
    clock.Advance(5000);
    // The two marks are the form and the timer. Five intervals pass without a third, even though a
    // routine is bound.
    EXPECT_EQ(MarkTexts().size(), 2u) << "disabled: nothing ticks";
    // Runs the script's own Start routine, so the timer is enabled from the script and not from
    // C++.
    FForm->TBasisCommonExecScript("Main.Start");
    EXPECT_TRUE(timer->Enabled()) << FReports.join(u'\n').toStdString();
    // Counted from the moment of enabling, ticks fall at 1000 and 2000, so 2500 gives two. The
    // 5000 that passed before add nothing.
    clock.Advance(2500);
    EXPECT_EQ(MarkTexts().mid(2), QStringList({"tick Tmr", "tick Tmr"}));
}

} // namespace
