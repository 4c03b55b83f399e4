// The design surface driven by mouse events sent to the designer window:
// selection and hit testing, moving and resizing on the grid, the snapshot
// and its frame and guides, and the editing commands with their messages.
#include "designer/designer_pages.h"
#include "designer/designer_palette.h"
#include "designer/designer_window.h"
#include "platform/rtl/class_list.h"
#include "platform/rtl/exceptions.h"
#include "platform/ui/bitmap.h"
#include "platform/ui/image.h"
#include "platform/ui/key_codes.h"
#include "platform/ui/list_box.h"
#include "platform/ui/panels.h"
#include "platform/ui/platform_services.h"
#include "platform/ui/popup_menu.h"
#include "platform/ui/scroll_box.h"
#include "platform/ui/shapes.h"
#include "platform/ui/string_grid.h"
#include "platform/ui/tab_set.h"
#include "platform/ui/tree_view.h"
#include "tests/designer/designer_test_support.h"

#include <QMenu>
#include <gtest/gtest.h>
#include <memory>

using namespace kv;
using namespace kv::test;

namespace {

// A 400 by 300 form: a panel at (40, 40) holding B1 at (10, 10); on the
// form KvButton1 at (24, 200) and KvButton2 overlapping it from the right;
// SetUp adds an unnamed rectangle at (300, 40) over nothing.
const QStringList kDesign{
    "object Form1: TForm1",
    "  ClientHeight = 300",
    "  ClientWidth = 400",
    "  object KvPanel1: TKvPanel",
    "    Position.X = 40",
    "    Position.Y = 40",
    "    Size.Width = 200",
    "    Size.Height = 120",
    "    object B1: TKvButton",
    "      Position.X = 10",
    "      Position.Y = 10",
    "      Size.Width = 100",
    "      Size.Height = 40",
    "    end",
    "  end",
    "  object KvButton1: TKvButton",
    "    Position.X = 24",
    "    Position.Y = 200",
    "    Size.Width = 100",
    "    Size.Height = 40",
    "  end",
    "  object KvButton2: TKvButton",
    "    Position.X = 104",
    "    Position.Y = 200",
    "    Size.Width = 100",
    "    Size.Height = 40",
    "  end",
    "end"};

// Reports a screen scale fixed at construction, so that a test gets the same picture size whatever
// screen the machine has.
class TFixedScreenScale : public TScreenService {
public:
    explicit TFixedScreenScale(float scale) : FScale(scale) {}
    float GetScreenScale() override { return FScale; }

private:
    float FScale;
};

// Opens a form in a real designer window and plays the user: the helpers turn points of a control
// into window coordinates and call the window's own mouse and key entries. Facade, W and Form
// belong together and Open sets all three again, so a control found with Named before a second
// Open must be looked up anew after it.
class DesignSurface_ : public ::testing::Test {
protected:
    void SetUp() override {
        Open(kDesign);
        // Created through the registered class with no owner and no name; setting the parent below
        // is what puts it on the form.
        auto* unnamed = static_cast<TControl*>(FindClass(QStringLiteral("TKvRectangle"))->FCreateComponent(nullptr));
        unnamed->SetBounds(300, 40, 50, 50);
        unnamed->SetParent(Form);
        // The rectangle was added behind the designer's back, so the designer has to take in the
        // form again.
        W->Refresh_FFM(false);
    }
    // Dialogs is declared after Facade and would be destroyed before it. Closing the designer here
    // keeps the dialog answers alive until it is gone.
    void TearDown() override { Facade.reset(); }

    void Open(const QStringList& design) {
        W = OpenFormUnit(Facade, design);
        Form = Facade->EditCtrl;
        ASSERT_TRUE(Form);
        ASSERT_TRUE(W->ScrollBox1->Visible());
    }
    // Walks the whole tree below the form, depth first. The lambda gets itself as an argument
    // because it can't name itself. The walk doesn't stop at a match, so with a repeated name the
    // last one counts; with no match the result is null, which tests use to show that a control is
    // absent.
    TControl* Named(const QString& name) const {
        TControl* found = nullptr;
        const auto visit = [&](auto& self, TFmxObject* object) -> void {
            for (TFmxObject* child : object->ChildList()) {
                if (child->Name() == name) found = ObjectAs<TControl>(child);
                self(self, child);
            }
        };
        visit(visit, Form);
        return found;
    }
    // Mouse events at a point of a control of the window (the image by default).
    TPointF At(TControl* on, float x, float y) const { return on->LocalToAbsolute({x, y}); }
    // The point is local to the control given, by default the picture, whose coordinates are those
    // of the form: (60, 60) is 60 right and down from the form's corner. It is converted anew for
    // each event, from where the control stands at that moment.
    void Press(float x, float y, TControl* on = nullptr, TShiftState shift = {}) {
        const TPointF p = At(on ? on : W->ImageFFM, x, y);
        W->MouseDown(mbLeft, shift, p.X, p.Y);
    }
    void Move(float x, float y, TControl* on = nullptr) {
        const TPointF p = At(on ? on : W->ImageFFM, x, y);
        // The left button is passed as held, as it is in a real drag.
        W->MouseMove(TShiftState{ssLeft}, p.X, p.Y);
    }
    void Release(float x, float y, TControl* on = nullptr) {
        const TPointF p = At(on ? on : W->ImageFFM, x, y);
        W->MouseUp(mbLeft, {}, p.X, p.Y);
    }
    // Sends a single move that covers the whole distance, then releases at the same point.
    void Drag(float x, float y, float dx, float dy, TControl* on = nullptr) {
        Press(x, y, on);
        Move(x + dx, y + dy, on);
        Release(x + dx, y + dy, on);
    }
    QString Selected() const {
        auto* component = ObjectAs<TComponent>(W->fCatchedCtrl);
        return component ? component->Name() : QStringLiteral("<none>");
    }
    // Ctrl is the default because most commands here are Ctrl with a letter; Delete is sent with
    // an empty shift state. The character stays null, so the window has only the key code to go
    // by.
    void Key(std::uint16_t key, TShiftState shift = TShiftState{ssCtrl}) {
        QChar c;
        W->KeyDown(key, c, shift);
    }
    // Picks the row by its place in the palette, which relies on the list box showing the rows in
    // the palette's order. FAIL leaves only this helper: the test is marked as failed but runs on.
    void Choose(const QString& className) {
        const std::vector<rDesignerPaletteRow>& palette = DesignerPalette();
        for (std::size_t i = 0; i < palette.size(); ++i)
            if (palette[i].Class_ == className) return W->ListBoxObjects->SetItemIndex(int(i));
        FAIL() << "no palette row " << className.toStdString();
    }
    // The screenshot is a new bitmap that belongs to the caller, hence the unique_ptr.
    std::unique_ptr<TBitmap> Picture() const { return std::unique_ptr<TBitmap>(W->ImageFFM->MakeScreenshot()); }

    std::unique_ptr<cFFM> Facade;
    TForm_FFM_Main* W = nullptr;
    TCommonCustomForm* Form = nullptr;
    TAnsweringDialogs Dialogs;
};

TEST_F(DesignSurface_, APressSelectsTheTopmostNamedControlUnderItBothEdgesIncludedElseTheForm) {
    // KvButton1 spans x 24 to 124 and KvButton2 x 104 to 204, so 110 lies in both and 124 is still
    // on the first one's right edge; the later sibling wins both times. The edge cases are 200 +
    // 40 = 240 for the button's bottom and 40 + 200 = 240 for the panel's right side.
    const struct {
        float x, y;
        const char* selected;
    } cases[] = {
        {5, 5, "Form1"},        // empty form
        {60, 60, "B1"},         // a button inside the panel
        {200, 140, "KvPanel1"}, // the panel beside the button
        {110, 220, "KvButton2"}, // the later of two overlapping siblings
        {124, 239, "KvButton2"},
        {64, 240, "KvButton1"},  // bottom edge
        {240, 100, "KvPanel1"},  // right edge
        {320, 60, "Form1"},      // an unnamed control is passed over
    };
    for (const auto& c : cases) {
        Press(c.x, c.y, nullptr, TShiftState{ssShift});
        Release(c.x, c.y);
        EXPECT_EQ(Selected(), QString::fromLatin1(c.selected)) << c.x << "," << c.y;
    }
}

TEST_F(DesignSurface_, TheFormGetsOnlyItsThreeOuterHandlesAndAControlAllEightAroundIt) {
    Press(5, 5);
    Release(5, 5);
    EXPECT_EQ(W->FormInspector->Caption(), W->Frame_Inspector->Text());
    EXPECT_TRUE(W->Frame_Inspector->Text().endsWith(QStringLiteral(" =  Form1: TForm")));
    // The left and top handles would move the form's origin, which stays fixed, so only right,
    // bottom and their corner are offered.
    for (TRectangle* h : {W->R_L, W->R_T, W->R_LT, W->R_LB, W->R_RT}) EXPECT_FALSE(h->Visible());
    // These handles start where the form ends, at x 400 or y 300, so they can't be children of a
    // picture of just that size.
    EXPECT_NE(W->R_B->Parent(), W->ImageFFM); // outside the picture
    // A side handle is centred on its edge with 5 taken off for half its own size: 400 / 2 - 5 =
    // 195 here, and 300 / 2 - 5 = 145 for the right one.
    EXPECT_EQ(W->R_B->Position()->Point(), TPointF(195, 300));
    EXPECT_EQ(W->R_R->Position()->Point(), TPointF(400, 145));
    EXPECT_EQ(W->R_RB->Position()->Point(), TPointF(400, 300));

    Press(60, 60); // B1 at absolute (50, 50), 100 by 40
    Release(60, 60);
    EXPECT_TRUE(W->Frame_Inspector->Text().endsWith(QStringLiteral(" =  B1: TKvButton")));
    // For a control the same handle moves back into the picture, where there is room around the
    // control.
    EXPECT_EQ(W->R_RB->Parent(), W->ImageFFM);
    // Handles on the left and top stand 10 outside the control: 50 - 10 = 40. Those on the right
    // and bottom start at its edge: 50 + 100 = 150 and 50 + 40 = 90.
    EXPECT_EQ(W->R_LT->Position()->Point(), TPointF(40, 40));
    EXPECT_EQ(W->R_T->Position()->Point(), TPointF(95, 40));
    EXPECT_EQ(W->R_RB->Position()->Point(), TPointF(150, 90));
    EXPECT_EQ(W->R_L->Position()->Point(), TPointF(40, 65));
    for (TRectangle* h : {W->R_L, W->R_T, W->R_R, W->R_B, W->R_LT, W->R_LB, W->R_RT, W->R_RB})
        EXPECT_TRUE(h->Visible());

    // A click on the scroll area beside the picture selects nothing.
    Press(480, 100);
    // x 480 is beyond the 400 wide form, so the press meets no part of the picture.
    Release(480, 100);
    EXPECT_EQ(W->fCatchedCtrl, nullptr);
    EXPECT_TRUE(W->Frame_Inspector->Text().endsWith(QStringLiteral(" =  Nil")));
    EXPECT_FALSE(W->R_RB->Visible());
}

TEST_F(DesignSurface_, TheStructureTreeListsNamedControlsAndDropsAnUnnamedOneWithItsChildren) {
    Press(60, 60);
    Release(60, 60);
    // The tree is read by global index, which lists each parent before its children, so the order
    // checks the nesting too.
    TTreeView* tree = W->FormStructer->TreeViewStructer;
    QStringList items;
    for (int i = 0; i < tree->GlobalCount(); ++i) items << tree->ItemByGlobalIndex(i)->Text();
    EXPECT_EQ(items, (QStringList{"Form1: TForm", "KvPanel1: TKvPanel", "B1: TKvButton", "KvButton1: TKvButton",
                                  "KvButton2: TKvButton"}));
    ASSERT_TRUE(tree->Selected());
    // Each node carries the pointer of its control, which ties the tree's selection to the one on
    // the surface.
    EXPECT_EQ(tree->Selected()->Data(), Named("B1"));
    // Index 1 is KvPanel1. It has to be open for the selected B1 below it to be seen.
    EXPECT_TRUE(tree->ItemByGlobalIndex(1)->IsExpanded());
}

TEST_F(DesignSurface_, ADragSnapsTheControlToTheGridTowardZeroThroughItsAncestorsPositions) {
    // Toward zero means that the fraction of a step is dropped on both sides of 0: -3 gives 0 and
    // -9 gives -8, where rounding down would give -8 and -16.
    const struct {
        const char* name;
        float startX, dx;
        float endX; // in the parent
    } cases[] = {
        {"KvButton1", 24, -3, 16},  // 21 -> 16
        {"KvButton1", 20, 13, 32},  // 20 + 13 -> 32
        {"KvButton1", 5, -8, 0},    // -3 -> 0
        {"KvButton1", 0, -9, -8},   // -9 -> -8
        {"B1", 10, 13, 16},         // absolute 50 + 13 -> 56, minus the panel's 40
    };
    for (const auto& c : cases) {
        TControl* control = Named(QString::fromLatin1(c.name));
        // Set directly, not by a drag, so that a case can begin off the grid, such as at 20 or 5.
        control->Position()->SetX(c.startX);
        // Taken after the start position is set, so the press lands on the control wherever the
        // case has put it.
        const TPointF abs = control->LocalToAbsolute({5, 5});
        Drag(abs.X, abs.Y, c.dx, 0);
        EXPECT_EQ(control->Position()->X(), c.endX) << c.name << " from " << c.startX << " by " << c.dx;
        EXPECT_FALSE(W->R_M->Visible());
    }
}

TEST_F(DesignSurface_, APressAndReleaseWithoutMoveChangesNothingAndThereIsNoUndo) {
    TControl* button = Named("KvButton1");
    // Sends a move event too, but to the point of the press, so the distance is zero.
    Drag(30, 210, 0, 0);
    EXPECT_EQ(button->Position()->Point(), TPointF(24, 200));
    // Both distances are whole grid steps, so the result is the plain sum: 24 + 16 = 40 and 200 +
    // 8 = 208.
    Drag(30, 210, 16, 8);
    EXPECT_EQ(button->Position()->Point(), TPointF(40, 208));
    // Ctrl+Z must leave the button where the drag put it.
    Key('Z');
    EXPECT_EQ(button->Position()->Point(), TPointF(40, 208));
    // The star on the tab marks the unit as changed since it was opened.
    EXPECT_TRUE(W->TabSet1->TabText(0).startsWith(QLatin1Char('*')));
}

TEST_F(DesignSurface_, TheHandlesResizeOnTheGridWithEightAsTheFloor) {
    TControl* button = Named("KvButton1"); // (24, 200), 100 by 40
    // The sizes are cut down to multiples of 8: pulling the right side by 21 makes 121 and then
    // 120, by 28 makes 128. Pulling the left side by -16 moves it to 8 and makes the width 116,
    // cut to 112, so the right edge goes from 124 to 120. The handle is stored as a member pointer
    // and looked up in W when its case runs.
    const struct {
        TRectangle* TForm_FFM_Main::*handle;
        float dx, dy;
        TRectF bounds;
    } cases[] = {
        {&TForm_FFM_Main::R_R, 20, 0, TRectF::FromSize(24, 200, 120, 40)},
        {&TForm_FFM_Main::R_R, 21, 0, TRectF::FromSize(24, 200, 120, 40)},
        {&TForm_FFM_Main::R_R, 23, 0, TRectF::FromSize(24, 200, 120, 40)},
        {&TForm_FFM_Main::R_R, 28, 0, TRectF::FromSize(24, 200, 128, 40)},
        {&TForm_FFM_Main::R_L, -16, 0, TRectF::FromSize(8, 200, 112, 40)},
        {&TForm_FFM_Main::R_LT, 8, 8, TRectF::FromSize(32, 208, 88, 32)},
        // Only the edges the handle moves snap: the bottom one keeps the
        // width off the grid; the floor is one step.
        {&TForm_FFM_Main::R_B, 0, -100, TRectF::FromSize(24, 200, 100, 8)},
        {&TForm_FFM_Main::R_R, 8, 0, TRectF::FromSize(24, 200, 104, 40)},
    };
    for (const auto& c : cases) {
        // Each case starts from the same bounds. The click that follows selects the button again,
        // so the handles stand around these bounds before one of them is pressed.
        button->SetBounds(24, 200, 100, 40);
        Press(30, 210);
        Release(30, 210);
        TRectangle* handle = W->*c.handle;
        // (5, 5) is the middle of a handle, and adding the distance to it keeps the drag free of
        // any offset.
        Press(5, 5, handle);
        Move(5 + c.dx, 5 + c.dy, handle);
        Release(5 + c.dx, 5 + c.dy, handle);
        EXPECT_EQ(button->BoundsRect(), c.bounds) << handle->Name().toStdString() << " " << c.dx << "," << c.dy;
        // The control stays selected after the resize, so its handle has to be back in view.
        EXPECT_TRUE(handle->Visible());
    }
}

TEST_F(DesignSurface_, AControlInAScaledPanelIsHitAndFramedAtItsScaledPlace) {
    Named("KvPanel1")->Scale()->SetPoint({2, 2});
    // B1 now covers absolute (60, 60) to (260, 140).
    Press(255, 135); // local to the panel (215, 95): past B1's scaled right edge at 210
    Release(255, 135);
    EXPECT_EQ(Selected(), QStringLiteral("KvPanel1"));
    Press(100, 55);
    Release(100, 55);
    EXPECT_EQ(Selected(), QStringLiteral("B1"));
    // The scale applies to the position inside the panel as well as to the size: 40 + (10 + 100) *
    // 2 = 260 and 40 + (10 + 40) * 2 = 140.
    EXPECT_EQ(W->R_RB->Position()->Point(), TPointF(260, 140));
    // B1 has no scale of its own, so the 2 comes from the panel above it.
    EXPECT_EQ(W->R_M->Scale()->Point(), TPointF(2, 2));
}

TEST_F(DesignSurface_, TheFormGrowsByItsBottomHandleAndKeepsItsDrawingAreaOnTheSurface) {
    // 540 is off the 8-pixel grid: the bottom handle leaves the width alone.
    Open({"object Form1: TForm1", "  ClientHeight = 600", "  ClientWidth = 540", "end"});
    W->SetClientHeight(1000); // the handle below the form within the surface
    Press(5, 5);
    Release(5, 5);
    Press(5, 5, W->R_B);
    // From 5 to 21 is 16 down, two grid steps: 600 becomes 616.
    Move(5, 21, W->R_B);
    Release(5, 21, W->R_B);
    EXPECT_EQ(Form->CanvasHeight(), 616);
    // Snapping the width as well would have cut 540 to 536.
    EXPECT_EQ(Form->CanvasWidth(), 540);
    // The picture has to follow the form's new size at once, with Rectangle2 staying one larger
    // than it.
    EXPECT_EQ(W->ImageFFM->Height(), 616);
    EXPECT_EQ(W->Rectangle2->Height(), 617);
    EXPECT_EQ(W->R_RB->Position()->Point(), TPointF(540, 616));
}

TEST_F(DesignSurface_, TheSnapshotTakesTheScreenScaleInPixelsButStaysInFormCoordinates) {
    // The screen service is shared by the whole process, so the one in place before is kept and
    // put back at the end.
    TScreenService* previous = TPlatformServices::SetScreenScale(new TFixedScreenScale(2));
    // The picture made when the form was opened still has the old scale; only a new one shows the
    // change.
    W->Refresh_FFM(true);
    const TBitmap* picture = W->ImageFFM->Bitmap();
    EXPECT_EQ(picture->Width(), 800);
    EXPECT_EQ(picture->Height(), 600);
    EXPECT_EQ(picture->BitmapScale(), 2);
    // Still a point in form coordinates. Read as pixels of the doubled picture it would mean (30,
    // 30), which is outside the panel, and the form would be selected.
    Press(60, 60);
    Release(60, 60);
    EXPECT_EQ(Selected(), QStringLiteral("B1"));
    // Setting the old service hands back the fixed one, which the test created and therefore
    // deletes.
    delete TPlatformServices::SetScreenScale(previous);
}

TEST_F(DesignSurface_, TheSelectionHasARedFrameAndADragMeetingASiblingsTopOneGreenGuideOverBoth) {
    Press(5, 5);
    Release(5, 5);
    std::unique_ptr<TBitmap> picture = Picture();
    // The form's frame lies on its outermost pixels, inside the picture: column 0, column 399 and
    // row 299 of a 400 by 300 form.
    EXPECT_EQ(picture->Pixel(0, 150), TAlphaColor(0xFFFF0000));
    EXPECT_EQ(picture->Pixel(399, 150), TAlphaColor(0xFFFF0000));
    EXPECT_EQ(picture->Pixel(200, 299), TAlphaColor(0xFFFF0000));

    // KvButton1 (24, 200) dragged so that its top meets the panel's top at 40.
    Press(30, 210);
    // There is no release yet, so the picture below is taken in the middle of the drag, the time
    // when guides are shown.
    Move(30 + 232, 210 - 160); // ghost at (256, 40), 100 by 40
    picture = Picture();
    EXPECT_EQ(picture->Pixel(100, 40), TAlphaColor(0xFF008000)); // over the panel
    // The panel ends at x 240 and the ghost begins at 256. Green at 248 shows one line running
    // across the gap, not a separate one on each control.
    EXPECT_EQ(picture->Pixel(248, 40), TAlphaColor(0xFF008000)); // between the two
    // Row 79 is the ghost's last one, as 40 + 40 = 80, while the panel reaches down to 160.
    EXPECT_NE(picture->Pixel(100, 79), TAlphaColor(0xFF008000)); // bottoms differ: no widening
    EXPECT_EQ(picture->Pixel(24, 220), TAlphaColor(0xFFFF0000));  // the frame stays on the control
    Release(30 + 232, 210 - 160);
    // The control itself takes the new place on release; until then only the ghost had moved.
    EXPECT_EQ(Named("KvButton1")->Position()->Point(), TPointF(256, 40));
}

TEST_F(DesignSurface_, InsertPlacesTheChosenClassAtThePointInTheContainerUnderItWithAFreeName) {
    Choose(QStringLiteral("TKvPanel"));
    Press(250, 170);
    Release(250, 170);
    // The number is the count of that class plus one: one panel is there, so the new one is the
    // second.
    TControl* panel = Named("KvPanel2"); // KvPanel1 stands on the form
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->Parent(), Form);
    // Insertion doesn't snap to the grid: neither 250 nor 170 is a multiple of 8.
    EXPECT_EQ(panel->Position()->Point(), TPointF(250, 170));
    EXPECT_TRUE(panel->ClipChildren() && panel->ClipParent());
    // The new control has no owner; it belongs to the form only through its parent.
    EXPECT_EQ(panel->Owner(), nullptr);
    EXPECT_EQ(Selected(), QStringLiteral("KvPanel2"));
    // The choice is cleared after use, so one choice in the palette inserts one control.
    EXPECT_EQ(W->ListBoxObjects->ItemIndex(), -1);

    // Into the panel, relative to it; two buttons on the form and B1 in
    // the old panel give KvButton3.
    Choose(QStringLiteral("TKvButton"));
    Press(260, 182);
    Release(260, 182);
    TControl* inPanel = Named("KvButton3");
    ASSERT_TRUE(inPanel);
    EXPECT_EQ(inPanel->Parent(), panel);
    // Relative to the new panel at (250, 170): 260 - 250 = 10 and 182 - 170 = 12.
    EXPECT_EQ(inPanel->Position()->Point(), TPointF(10, 12));

    // On a button of the form: onto the form at the point; the count of
    // the form's own buttons gives 3 again, which is taken.
    Choose(QStringLiteral("TKvButton"));
    Press(30, 210);
    Release(30, 210);
    // The form has two buttons of its own, so counting suggests KvButton3. The button in the new
    // panel has that name, and the next free number is used.
    TControl* onForm = Named("KvButton4");
    ASSERT_TRUE(onForm);
    EXPECT_EQ(onForm->Parent(), Form);
    EXPECT_EQ(onForm->Position()->Point(), TPointF(30, 210));

    // A click on B1 inside the panel puts the button into the panel.
    Choose(QStringLiteral("TKvButton"));
    Press(60, 60);
    Release(60, 60);
    // The new button has no expected name to look up here, so it is reached through the selection,
    // which an insertion moves to the new control.
    EXPECT_EQ(ObjectAs<TControl>(W->fCatchedCtrl)->Parent(), Named("KvPanel1"));
    EXPECT_EQ(ObjectAs<TControl>(W->fCatchedCtrl)->Position()->Point(), TPointF(20, 20));

    // The next click selects the new button instead of inserting again.
    Press(60, 60);
    Release(60, 60);
    EXPECT_EQ(Selected(), QStringLiteral("KvButton5"));
    EXPECT_FALSE(Named("KvButton6"));
}

TEST_F(DesignSurface_, InsertRefusesAPaletteRowThatIsNoControlClass) {
    std::vector<rDesignerPaletteRow>& palette = DesignerPalette();
    // The palette is shared by all tests in the process, so the row is kept and written back
    // below.
    const rDesignerPaletteRow kept = palette[0];
    palette[0].Class_ = QStringLiteral("TStringList");
    W->ListBoxObjects->SetItemIndex(0);
    try {
        Press(5, 5);
        // ADD_FAILURE, not FAIL, because FAIL would return at once and leave the altered row in
        // the palette.
        ADD_FAILURE() << "no refusal";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Nesne türü uyumsuz"));
    }
    palette[0] = kept;
    // The press ended in an exception, so the release is sent by hand to leave the window without
    // a half-finished click.
    W->MouseUp(mbLeft, {}, 0, 0);
}

TEST_F(DesignSurface_, CopyPasteAndDeleteShowTheirMessagesAndAPasteTakesAFreeName) {
    Press(5, 5);
    Release(5, 5);
    Key('C');
    Key('V');
    // The refused copy of the form leaves the clipboard as it was, so the paste after it still
    // finds nothing there.
    EXPECT_EQ(Dialogs.Texts(), (QStringList{"Bu nesne kopyalanamaz", "Pano boş"}));
    Dialogs.Clear();

    // B1 copied onto the form: its coordinates, a free name.
    Press(60, 60);
    Release(60, 60);
    Key('C');
    Press(5, 5);
    Release(5, 5);
    Key('V');
    TControl* copy = Named("KvButton3");
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->Parent(), Form);
    // The position B1 has inside its panel is used unchanged on the form: (10, 10), not its
    // absolute (50, 50).
    EXPECT_EQ(copy->Position()->Point(), TPointF(10, 10));
    EXPECT_EQ(copy->Width(), 100);
    // Into its own panel it would cover B1 exactly: each copy steps one
    // grid step down and right of the places taken.
    for (const TPointF at : {TPointF(18, 18), TPointF(26, 26)}) {
        // A point of the panel beside B1, so that the panel and not the copy made before is the
        // target of the paste.
        Press(200, 140);
        Release(200, 140);
        Key('V');
        // A pasted control becomes the last child. The first copy finds (10, 10) taken and goes to
        // (18, 18); the second finds both taken and goes to (26, 26).
        TControl* last = ObjectAs<TControl>(Named("KvPanel1")->ChildList().back());
        // If nothing had been pasted, the last child would still be B1.
        ASSERT_NE(last, Named("B1"));
        EXPECT_EQ(last->Position()->Point(), at);
    }

    // The clipboard survives selecting elsewhere; a button takes no copy.
    Press(30, 210);
    Release(30, 210);
    Key('V');
    EXPECT_EQ(Dialogs.Texts(), (QStringList{"Nesne buraya yapıştırılamıyor"}));
    Dialogs.Clear();

    // With no selection both commands are refused with texts of their own, the paste even though
    // the clipboard still holds B1.
    W->SelectCtrl(nullptr);
    Key('V');
    Key('C');
    EXPECT_EQ(Dialogs.Texts(), (QStringList{"Nesne yapıştırılamıyor", "Nesne kopyalanamıyor"}));
    Dialogs.Clear();
}

TEST_F(DesignSurface_, DeleteAsksOnceAndFreesTheSelectedObjectButNeverTheRoot) {
    Press(5, 5);
    Release(5, 5);
    Key(vkDelete, {});
    EXPECT_EQ(Dialogs.Texts(), (QStringList{"Kök nesne silinemez"}));
    Dialogs.Clear();

    Press(30, 210);
    Release(30, 210);
    // The answer is set before the key, because the question is asked and answered inside the key
    // call.
    Dialogs.Answer(mrCancel);
    Key(vkDelete, {});
    EXPECT_TRUE(Named("KvButton1"));
    Dialogs.Answer(mrOk);
    Key(vkDelete, {});
    // Two questions for two key presses, the cancelled one included, so each press asked just
    // once.
    EXPECT_EQ(Dialogs.Texts(), (QStringList{"Nesne silinecek", "Nesne silinecek"}));
    EXPECT_FALSE(Named("KvButton1"));
    // The selection must be dropped along with the object, or it would point to a freed control.
    EXPECT_EQ(W->fCatchedCtrl, nullptr);
    // The tree had five nodes, the form and four named controls, and loses one.
    EXPECT_EQ(W->FormStructer->TreeViewStructer->GlobalCount(), 4);
}

TEST_F(DesignSurface_, EditingKeysAreIdleInTheCodeView) {
    Press(30, 210);
    Release(30, 210);
    // Switches to the code view while the button stays selected. In the design view Delete would
    // ask its question, so an empty list of messages shows that the keys did nothing.
    W->TabSet2->SetTabIndex(0);
    Key('C');
    Key(vkDelete, {});
    EXPECT_TRUE(Dialogs.Texts().isEmpty());
    EXPECT_TRUE(Named("KvButton1"));
}

TEST_F(DesignSurface_, ZOrderBringsTheSelectionToTheFrontOrTheBackOfItsSiblings) {
    // The image's menu as it pops up: "Z Sırası" with its two commands.
    QMenu menu;
    // Builds the Qt menu from the designer's own one, so triggering an action below runs the real
    // command and not a copy of it.
    TPopupMenu::FillMenu(&menu, W->PopupMenu1);
    ASSERT_EQ(menu.actions().size(), 1);
    QMenu* zOrder = menu.actions()[0]->menu();
    ASSERT_TRUE(zOrder);
    EXPECT_EQ(menu.actions()[0]->text(), QStringLiteral("Z Sırası"));
    ASSERT_EQ(zOrder->actions().size(), 2);
    EXPECT_EQ(zOrder->actions()[0]->text(), QStringLiteral("Öne Taşı"));
    EXPECT_EQ(zOrder->actions()[1]->text(), QStringLiteral("Geri Taşı"));

    // x 30 is left of KvButton2, which begins at 104, so the lower of the two buttons can still be
    // picked.
    Press(30, 210); // KvButton1, under KvButton2
    Release(30, 210);
    zOrder->actions()[0]->trigger();
    // (110, 220) lies in the strip from 104 to 124 that both buttons cover, so the selection tells
    // which one is on top.
    Press(110, 220);
    Release(110, 220);
    EXPECT_EQ(Selected(), QStringLiteral("KvButton1"));
    zOrder->actions()[1]->trigger();
    // The first child is painted first and so lies under all its siblings, the panel included.
    EXPECT_EQ(Form->ChildList().front(), Named("KvButton1"));
    Press(110, 220);
    Release(110, 220);
    EXPECT_EQ(Selected(), QStringLiteral("KvButton2"));

    // With the form selected neither moves anything.
    const std::vector<TFmxObject*> order = Form->ChildList();
    Press(5, 5);
    Release(5, 5);
    W->MenuItem3->Click();
    W->MenuItem4->Click();
    EXPECT_EQ(Form->ChildList(), order);
}

TEST_F(DesignSurface_, AFormDesignedByMouseSavesItsSnappedPlacesAndItsHandler) {
    Open({"object Form1: TForm1", "  ClientHeight = 300", "  ClientWidth = 400", "end"});
    QStringList saved;
    // Receives the design text when the unit is saved; without a save the list stays empty and the
    // checks below fail.
    Facade->OnSave = [&](const rFFM_File& f) { saved = f.Content_Des; };
    Choose(QStringLiteral("TKvPanel"));
    Press(16, 16);
    Release(16, 16);
    Choose(QStringLiteral("TKvButton"));
    Press(24, 24); // (8, 8) in the panel
    Release(24, 24);
    Drag(30, 30, 13, 5); // absolute (24, 24) + (13, 5): (32, 24), in the panel (16, 8)
    TControl* button = Named("KvButton1");
    ASSERT_TRUE(button);
    EXPECT_EQ(button->Position()->Point(), TPointF(16, 8));

    // The row of OnClick is searched by its name, since its place depends on the properties listed
    // before it. The assertion after the loop stops the test if there is none.
    TStringGrid* grid = W->FormInspector->StringGrid1;
    int row = 0;
    while (row < grid->RowCount() && grid->Cells(0, row) != QLatin1String("OnClick")) ++row;
    ASSERT_LT(row, grid->RowCount());
    grid->SetCells(1, row, QStringLiteral("KvButton1Click"));
    // Writing the cell only changes its text. The event is raised by hand, as when a user leaves
    // the cell, for the inspector to take the value over.
    grid->OnEditingDone(grid, 1, row);
    Key('S');

    const QString text = saved.join(u'\n');
    EXPECT_TRUE(text.contains(QStringLiteral("object KvPanel1: TKvPanel"))) << text.toStdString();
    const qsizetype at = text.indexOf(QStringLiteral("object KvButton1: TKvButton"));
    ASSERT_GE(at, 0) << text.toStdString();
    // Cuts off everything before the button, because the panel stands at (16, 16) and its own
    // "Position.X = 16" would satisfy the search.
    const QString buttonText = text.mid(at);
    EXPECT_TRUE(buttonText.contains(QStringLiteral("Position.X = 16"))) << buttonText.toStdString();
    EXPECT_TRUE(buttonText.contains(QStringLiteral("Position.Y = 8"))) << buttonText.toStdString();
    // The six leading spaces check the nesting as well: two for each level, and the button is two
    // levels below the form.
    EXPECT_TRUE(buttonText.contains(QStringLiteral("      OnClick = KvButton1Click"))) << buttonText.toStdString();

    // The saved text reads back as drawn.
    Open(saved);
    ASSERT_TRUE(Named("KvButton1"));
    EXPECT_EQ(Named("KvButton1")->Parent(), Named("KvPanel1"));
    EXPECT_EQ(Named("KvButton1")->Position()->Point(), TPointF(16, 8));
    // The handler must also come back as a link between the button's event and its method, not
    // just as text in the design.
    EXPECT_TRUE(Facade->Files[0].Events->ToStringList().contains(QStringLiteral("KvButton1.OnClick = KvButton1Click")));
}

} // namespace
