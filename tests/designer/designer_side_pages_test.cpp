// The side pages of the designer window: the palette's filter and reset,
// the structure tree's click, drag and Delete, and the unit page.
#include "designer/designer_pages.h"
#include "designer/designer_window.h"
#include "platform/rtl/exceptions.h"
#include "platform/ui/application.h"
#include "platform/ui/buttons.h"
#include "platform/ui/edit.h"
#include "platform/ui/key_codes.h"
#include "platform/ui/list_box.h"
#include "platform/ui/list_view.h"
#include "platform/ui/panels.h"
#include "platform/ui/screen.h"
#include "platform/ui/scroll_box.h"
#include "platform/ui/switch.h"
#include "platform/ui/tab_set.h"
#include "platform/ui/tree_view.h"
#include "tests/designer/designer_test_support.h"
#include "tests/platform/ui/ui_test_support.h"

#include <QLocale>
#include <gtest/gtest.h>
#include <memory>

using namespace kv;
using namespace kv::test;

namespace {

// KvPanel2 lies inside KvPanel1 and the button beside them, which gives the drag test a child of
// its own parent to refuse and an unrelated object to accept.
const QStringList kDesign{"object Form1: TForm1",       "  ClientHeight = 300",   "  ClientWidth = 400",
                          "  object KvPanel1: TKvPanel", "    Position.X = 40",    "    Position.Y = 40",
                          "    object KvPanel2: TKvPanel", "    end",             "  end",
                          "  object KvButton1: TKvButton", "    Position.X = 300", "  end",
                          "end"};

// Fixture with a form unit F open on its design view and a closed code unit A. The helpers find
// tree items by name and play the mouse on them; Tree and W belong to the facade.
class DesignerSidePages_ : public ::testing::Test {
protected:
    void SetUp() override {
        Facade = std::make_unique<cFFM>(nullptr);
        Facade->IDE(arFFM_File{Unit("F", kMainModule, {"unit F;"}, kDesign),
                               Unit("A", kUnitModule, {"unit A;"}, {}, false)});
        W = Facade->DesignForm;
        // Tab 0 is unit F and view 1 is the design surface, where the structure tree has a form to
        // show.
        W->TabSet1->SetTabIndex(0);
        W->TabSet2->SetTabIndex(1);
        Tree = W->FormStructer->TreeViewStructer;
    }
    void TearDown() override { Facade.reset(); }

    // Item texts read "Name: Class". Matching up to the colon keeps a name from also finding a
    // longer one that begins with it.
    TTreeViewItem* Item(const QString& name) const {
        for (int i = 0; i < Tree->GlobalCount(); ++i)
            if (Tree->ItemByGlobalIndex(i)->Text().startsWith(name + QStringLiteral(":")))
                return Tree->ItemByGlobalIndex(i);
        return nullptr;
    }
    // Follows the item's Data link to its design object; null when the tree has no such item.
    TFmxObject* Object(const QString& name) const {
        TTreeViewItem* item = Item(name);
        return item ? ObjectAs<TFmxObject>(item->Data()) : nullptr;
    }
    // A press on one item of the tree and a release on another, as the mouse does.
    void DragItem(const QString& from, const QString& to) {
        // Probes the tree one row at a time, a pixel below each row's top, and gives the row
        // number or -1 when the rows run out.
        const auto rowOf = [&](const QString& name) {
            for (int row = 0;; ++row) {
                TTreeViewItem* item = Tree->ItemAt(row * Tree->ItemHeight() + 1);
                if (!item) return -1;
                if (item->Text().startsWith(name + QStringLiteral(":"))) return row;
            }
        };
        // The window's mouse methods take window coordinates, so the point in the tree is
        // converted. Row 2, for example, is hit at two item heights plus 5.
        const TPointF a = Tree->LocalToAbsolute({20, rowOf(from) * Tree->ItemHeight() + 5});
        const TPointF b = Tree->LocalToAbsolute({20, rowOf(to) * Tree->ItemHeight() + 5});
        W->MouseDown(mbLeft, {}, a.X, a.Y);
        W->MouseMove(TShiftState{ssLeft}, b.X, b.Y);
        W->MouseUp(mbLeft, {}, b.X, b.Y);
    }
    // The filter hides list items and does not remove them, so the shown classes are those still
    // visible.
    QStringList VisibleClasses() const {
        QStringList shown;
        for (int i = 0; i < W->ListBoxObjects->Count(); ++i)
            if (W->ListBoxObjects->ListItems(i)->Visible()) shown << W->ListBoxObjects->ListItems(i)->Text();
        return shown;
    }

    std::unique_ptr<cFFM> Facade;
    TForm_FFM_Main* W = nullptr;
    TTreeView* Tree = nullptr;
    TAnsweringDialogs Dialogs;
};

TEST_F(DesignerSidePages_, ThePaletteFiltersOnEveryKeystrokeInAnyCaseByTheLocalesRules) {
    TEdit* filter = W->FormObjects->Edit1;
    // "BUT" is found in the middle of both names, so the filter looks for a part of the name and
    // not for its beginning.
    filter->SetText(QStringLiteral("BUT"));
    EXPECT_EQ(VisibleClasses(), (QStringList{"TKvButton", "TKvRadioButton"}));
    // An empty filter hides nothing.
    filter->SetText(QString());
    EXPECT_EQ(VisibleClasses().size(), W->ListBoxObjects->Count());

    // In Turkish the capital dotted I lower-cases to i and the plain I to
    // the dotless one.
    const QLocale kept;
    // The default locale belongs to the whole process, so it is put back at the end of this part
    // for the tests that follow.
    QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
    // Under Turkish rules "RADİO" becomes "radio" and matches, while "RADIO" becomes "radıo",
    // which no class name contains.
    filter->SetText(QStringLiteral("RADİO"));
    EXPECT_EQ(VisibleClasses(), (QStringList{"TKvRadioButton", "TKvRadioGroup"}));
    filter->SetText(QStringLiteral("RADIO"));
    EXPECT_TRUE(VisibleClasses().isEmpty());
    QLocale::setDefault(QLocale::c());
    // The edit already holds "RADIO". Going through "RADI" makes the next line a real change of
    // text, so the filter runs again under the new locale.
    filter->SetText(QStringLiteral("RADI"));
    filter->SetText(QStringLiteral("RADIO"));
    EXPECT_EQ(VisibleClasses(), (QStringList{"TKvRadioButton", "TKvRadioGroup"}));
    QLocale::setDefault(kept);

    W->ListBoxObjects->SetItemIndex(2);
    W->FormObjects->Button1->Click();
    // The palette's button clears the chosen class, and -1 means that none is chosen.
    EXPECT_EQ(W->ListBoxObjects->ItemIndex(), -1);
}

TEST_F(DesignerSidePages_, AClickOnAnItemSelectsItsObjectAndAStaleLinkIsAnInternalError) {
    Tree->SetSelected(Item(QStringLiteral("KvButton1")));
    W->FormStructer->TreeViewStructerClick(Tree);
    EXPECT_EQ(W->fCatchedCtrl, Object(QStringLiteral("KvButton1")));

    // An item whose link is null stands for one whose object is gone.
    Tree->Items(0)->Add(QStringLiteral("Gone: TKvButton"), nullptr)->SetIsSelected(true);
    try {
        W->FormStructer->TreeViewStructerClick(Tree);
        // Reached only when the click raised nothing, which must count as a failure.
        ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Dahili hata: Nesne bulunamadı"));
    }
}

TEST(DesignerStructureTree, TheWheelReachesEveryItemAndAClickThereSelectsIt) {
    QStringList design{"object Form1: TForm1", "  ClientHeight = 300", "  ClientWidth = 400"};
    // Forty buttons and the form itself make the 41 rows expected below.
    for (int i = 1; i <= 40; ++i) design << QStringLiteral("  object KvButton%1: TKvButton").arg(i) << "  end";
    design << "end";
    std::unique_ptr<cFFM> facade;
    TForm_FFM_Main* w = OpenFormUnit(facade, design);
    TTreeView* tree = w->FormStructer->TreeViewStructer;
    ASSERT_EQ(tree->GlobalCount(), 41);
    ASSERT_LT(tree->Height(), 41 * tree->ItemHeight()) << "the rows must overflow the pane";

    // Wheel notches over the tree, as the mouse gives them, until it stops.
    const TPointF inside = tree->LocalToAbsolute({20, tree->Height() - 4});
    // The wheel call carries no position, so the mouse must be over the tree first.
    w->MouseMove({}, inside.X, inside.Y);
    // Every notch must be reported as handled, including any that come after the tree has reached
    // its end.
    for (int notch = 0; notch < 30; ++notch) {
        bool handled = false;
        w->MouseWheel({}, -120, handled);
        EXPECT_TRUE(handled);
    }
    EXPECT_EQ(tree->ItemAt(tree->Height() - 4)->Text(), QStringLiteral("KvButton40: TKvButton"));
    // The click lands on the scrolled row; a hit test that left out the scroll offset would pick
    // an earlier button.
    w->MouseDown(mbLeft, {}, inside.X, inside.Y);
    w->MouseUp(mbLeft, {}, inside.X, inside.Y);
    auto* picked = ObjectAs<TComponent>(w->fCatchedCtrl);
    ASSERT_TRUE(picked);
    EXPECT_EQ(picked->Name(), QStringLiteral("KvButton40"));
    // A rebuild after the selection keeps the place the user scrolled to.
    EXPECT_EQ(tree->ItemAt(tree->Height() - 4)->Text(), QStringLiteral("KvButton40: TKvButton"));

    for (int notch = 0; notch < 30; ++notch) {
        bool handled = false;
        w->MouseWheel({}, 120, handled);
    }
    // Two pixels down is inside the topmost row, whose link is the design form.
    EXPECT_EQ(tree->ItemAt(2)->Data(), facade->EditCtrl) << "the root is on top again";
}

TEST(DesignerStructureTree, ARowTooLongForThePaneShowsWholeAsItsHint) {
    const QString name = QStringLiteral("ButtonWithANameFarTooLongForTheStructurePane");
    std::unique_ptr<cFFM> facade;
    TForm_FFM_Main* w = OpenFormUnit(facade, {"object Form1: TForm1", "  object " + name + ": TKvButton", "  end",
                                              "end"});
    TTreeView* tree = w->FormStructer->TreeViewStructer;
    test::Render(w); // the rows are painted
    // The hint depends on the row under the mouse, so each reading moves the mouse first.
    const auto hintOver = [&](int row) {
        const TPointF at = tree->LocalToAbsolute({20, row * tree->ItemHeight() + 5});
        w->MouseMove({}, at.X, at.Y);
        return tree->Hint();
    };
    // Row 1 is the button with the long name; row 0, "Form1: TForm1", is short enough to fit.
    EXPECT_EQ(hintOver(1), name + QStringLiteral(": TKvButton"));
    EXPECT_EQ(hintOver(0), QString()) << "a row that fits has no hint";
    EXPECT_TRUE(tree->ShowHint());

    // The inspector's caption names the selection: too long for its pane,
    // it ends in an ellipsis and shows whole as the frame's hint.
    w->SelectCtrl(tree->ItemByGlobalIndex(1)->Data());
    TGroupBox* frame = w->Frame_Inspector;
    EXPECT_TRUE(frame->ShowHint());
    EXPECT_EQ(frame->Hint(), frame->Text());
}

TEST_F(DesignerSidePages_, DraggingAnItemReparentsItsObjectButNeverIntoItselfNorTheRoot) {
    // The objects are taken once, since a drag moves them without replacing them; tree items are
    // looked up anew after a drag.
    TFmxObject* panel = Object(QStringLiteral("KvPanel1"));
    TFmxObject* inner = Object(QStringLiteral("KvPanel2"));
    TFmxObject* button = Object(QStringLiteral("KvButton1"));

    // Putting a panel into its own child would close a loop of parents, so the drop changes
    // nothing. It does so silently, as the list of messages at the end shows.
    DragItem(QStringLiteral("KvPanel1"), QStringLiteral("KvPanel2"));
    EXPECT_EQ(panel->Parent(), Facade->EditCtrl);
    EXPECT_EQ(inner->Parent(), panel);

    DragItem(QStringLiteral("KvButton1"), QStringLiteral("KvPanel2"));
    EXPECT_EQ(button->Parent(), inner);
    // The tree must follow the design, with the button's item now under that of its new parent.
    EXPECT_EQ(Item(QStringLiteral("KvButton1"))->ParentItem(), Item(QStringLiteral("KvPanel2")));

    DragItem(QStringLiteral("Form1"), QStringLiteral("KvPanel1"));
    // The single message comes from dragging the root.
    EXPECT_EQ(Dialogs.Texts(), (QStringList{"Kök nesne değiştirilemez"}));
}

TEST_F(DesignerSidePages_, DeleteInTheTreeAsksOnceAndDeletesOnce) {
    Tree->SetSelected(Item(QStringLiteral("KvPanel2")));
    W->FormStructer->TreeViewStructerClick(Tree);
    // The key goes to the control with the focus, so the tree takes it before Delete is pressed.
    Tree->SetFocus();
    // The answer is queued ahead because the question comes up while the key is being handled.
    Dialogs.Answer(mrOk);
    std::uint16_t key = vkDelete;
    QChar c;
    W->KeyDown(key, c, {});
    // Set again before the release, in case handling the press changed the variable.
    key = vkDelete;
    W->KeyUp(key, c, {});
    // A press and its release together ask one question, so they delete one object.
    EXPECT_EQ(Dialogs.Texts(), (QStringList{"Nesne silinecek"}));
    EXPECT_FALSE(Item(QStringLiteral("KvPanel2")));
    EXPECT_TRUE(Item(QStringLiteral("KvPanel1")));
}

TEST_F(DesignerSidePages_, TheUnitPageOpensAClosedUnitAndAlwaysRaisesTheWindow) {
    TListView* list = W->FormUnits->ListView1;
    ASSERT_EQ(list->Items()->Count(), 2);
    const bool dark = W->Switch1->IsChecked();
    // Item 1 is the closed unit A; clicking it opens it and adds its tab.
    W->FormUnits->ListView1ItemClick(list, list->Items()->Item(1));
    EXPECT_TRUE(Facade->Files[1].IsOpen);
    EXPECT_EQ(W->TabSet1->TabCount(), 2);
    EXPECT_EQ(W->Switch1->IsChecked(), dark);
    EXPECT_EQ(Screen()->ActiveForm(), W);

    // Fetched again, since opening a unit may have refilled the page.
    list = W->FormUnits->ListView1;
    W->FormUnits->ListView1ItemClick(list, list->Items()->Item(0));
    // The unit is already open, so no second tab appears, but the window still comes to the front.
    EXPECT_EQ(W->TabSet1->TabCount(), 2);
    EXPECT_EQ(Screen()->ActiveForm(), W);

    // Each item carries its unit's index under "FFM". With two units 5 is out of range and must
    // raise, not read past the end.
    list->Items()->Item(0)->SetData(QStringLiteral("FFM"), 5);
    EXPECT_THROW(W->FormUnits->ListView1ItemClick(list, list->Items()->Item(0)), EArgumentOutOfRangeException);
}

TEST_F(DesignerSidePages_, APageShownAsAWindowStandsBesideTheDesignerAndHidesWhenClosed) {
    W->SetLeft(300);
    W->SetTop(200);
    struct TCase {
        TFFMPage* Page;
        bool Right, Bottom; // beside the designer: its right or left, bottom- or top-aligned
        bool ClosingHides;
    };
    // Together the pages take the four corners beside the designer. FormUnits is left out of the
    // closing check.
    const TCase cases[] = {
        {W->FormObjects, true, false, true},
        {W->FormStructer, false, false, true},
        {W->FormInspector, false, true, true},
        {W->FormUnits, true, true, false},
    };
    for (const TCase& c : cases) {
        // The page's size as it stands when it shows (its frame comes after).
        const int width = c.Page->Width(), height = c.Page->Height();
        c.Page->Show();
        const QString what = c.Page->ClassName();
        // With the designer at left 300, a page on the left side starts at 300 less its own width,
        // so the two edges touch.
        EXPECT_EQ(c.Page->Left(), c.Right ? W->Left() + W->Width() : W->Left() - width) << what.toStdString();
        EXPECT_EQ(c.Page->Top(), c.Bottom ? W->Top() + W->Height() - height : W->Top()) << what.toStdString();
        if (!c.ClosingHides) continue;
        // Closed, the page hides and stays the window's.
        c.Page->Close();
        // A page freed by closing might go only when messages are handled, so they are run before
        // the test asks whether it still lives.
        Application()->ProcessMessages();
        ASSERT_TRUE(IsLiveObject(c.Page)) << what.toStdString();
        EXPECT_FALSE(c.Page->Visible()) << what.toStdString();
    }
}

} // namespace
