// The inspector's Properties tab: the selection in the object inspector,
// an edit redrawing the design view, a renamed control keeping its
// handlers through a save, a name that is taken or none refused, and quick
// design, where properties work and events do not show.
#include "designer/designer_dictionary.h"
#include "designer/designer_pages.h"
#include "designer/designer_window.h"
#include "platform/packs/ux_object_inspector.h"
#include "platform/rtl/class_list.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/string_list.h"
#include "platform/ui/bitmap.h"
#include "platform/ui/image.h"
#include "platform/ui/shapes.h"
#include "platform/ui/string_grid.h"
#include "platform/ui/tab_set.h"
#include "platform/ui/tree_view.h"
#include "tests/designer/designer_test_support.h"

#include <gtest/gtest.h>
#include <memory>

using namespace kv;
using namespace kv::test;

namespace {

// B1 on the form with a handler; KvPanel1 holds Loose1, a control made
// without an owner as the surface inserts one.
const QStringList kDesign{"object Form1: TForm1",
                          "  ClientHeight = 300",
                          "  ClientWidth = 400",
                          "  OnCreate = FormCreate",
                          "  object B1: TKvButton",
                          "    Position.X = 16",
                          "    Position.Y = 16",
                          "    Size.Width = 80",
                          "    Size.Height = 32",
                          "    OnClick = B1Click",
                          "    OnDblClick = B1Twice",
                          "  end",
                          "  object KvPanel1: TKvPanel",
                          "    Position.X = 200",
                          "    Position.Y = 100",
                          "    Size.Width = 150",
                          "    Size.Height = 100",
                          "  end",
                          "end"};

// Fixture with one form unit open on its design view. Facade owns the designer; the raw pointers
// below it reach into the window and the design form and are void once TearDown has reset it.
class DesignerPropertyInspector_ : public ::testing::Test {
protected:
    void SetUp() override {
        W = OpenFormUnit(Facade, kDesign);
        Form = Facade->EditCtrl;
        ASSERT_TRUE(Form);
        Inspector = W->FormInspector->UxObjectInspector1;
        // The window and its inspector page must share one object inspector, or edits made through
        // one would not show in the other.
        ASSERT_EQ(W->UxInspector, Inspector);
        B1 = ObjectAs<TControl>(Form->FindComponent(QStringLiteral("B1")));
        ASSERT_TRUE(B1);
        // Created with a null owner, so the form does not own Loose1 and a name check that asks
        // just the form's own components would miss it. The panel becomes its parent, which ties
        // it to the design.
        Loose1 = static_cast<TControl*>(FindClass(QStringLiteral("TKvButton"))->FCreateComponent(nullptr));
        Loose1->SetName(QStringLiteral("Loose1"));
        Loose1->SetParent(ObjectAs<TFmxObject>(Form->FindComponent(QStringLiteral("KvPanel1"))));
        // Loose1 was added behind the designer's back, so the window is refreshed before a test
        // starts.
        W->Refresh_FFM(false);
    }
    // Done here rather than left to the members' destructors, which would destroy Dialogs before
    // the facade.
    void TearDown() override { Facade.reset(); }

    // Writes through SetNodeText, so the inspector's checks and the designer's reactions run. An
    // exception from a refused value passes out to the caller.
    void Edit(const QString& path, const QString& text) {
        TUxInspectorNode* node = Inspector->FindNode(path);
        ASSERT_TRUE(node) << path.toStdString();
        Inspector->SetNodeText(node, text);
    }
    // Turns a refusal into its message. An accepted value gives "<accepted>", which equals no
    // expected message, so a missing refusal fails with a readable difference.
    QString EditError(const QString& path, const QString& text) {
        try {
            Edit(path, text);
        } catch (const Exception& e) {
            return e.Message();
        }
        return QStringLiteral("<accepted>");
    }
    QStringList Events() const { return Facade->Files[0].Events->ToStringList(); }
    QStringList TreeTexts() const {
        QStringList texts;
        TTreeView* tree = W->FormStructer->TreeViewStructer;
        for (int i = 0; i < tree->GlobalCount(); ++i) texts << tree->ItemByGlobalIndex(i)->Text();
        return texts;
    }
    // Returns "<no row>" for an absent event, to keep it apart from a row whose handler is empty.
    QString GridValue(const QString& event) const {
        TStringGrid* grid = W->FormInspector->StringGrid1;
        for (int row = 0; row < grid->RowCount(); ++row)
            if (grid->Cells(0, row) == event) return grid->Cells(1, row);
        return QStringLiteral("<no row>");
    }

    std::unique_ptr<cFFM> Facade;
    TForm_FFM_Main* W = nullptr;
    TCommonCustomForm* Form = nullptr;
    TUxObjectInspector* Inspector = nullptr;
    TControl* B1 = nullptr;
    TControl* Loose1 = nullptr;
    TAnsweringDialogs Dialogs;
};

TEST_F(DesignerPropertyInspector_, TheSelectionIsInspectedAndAWidthEditRedrawsTheViewAndItsHandles) {
    // B1 spans 16 to 96 across and 16 to 48 down. The probed pixel (120, 30) is therefore outside
    // it now, and inside once a width of 160 moves the right edge to 176.
    W->SelectCtrl(B1);
    EXPECT_EQ(Inspector->InspectedObject(), B1);
    EXPECT_EQ(Inspector->ColumnCaption(0), Dictionary().Res_Com_Form3_ObjIns_1);
    EXPECT_EQ(Inspector->FindNode(QStringLiteral("Width"))->Text(), QStringLiteral("80"));
    // Inside the form, right of B1 as it stands: the form's own colour.
    const TAlphaColor before = W->ImageFFM->Bitmap()->Pixel(120, 30);

    Edit(QStringLiteral("Width"), QStringLiteral("160"));
    EXPECT_EQ(B1->Width(), 160);
    EXPECT_NE(W->ImageFFM->Bitmap()->Pixel(120, 30), before) << "the snapshot shows the wider button";
    // R_R stands at the right edge: left 16 plus the new width 160 gives 176.
    EXPECT_EQ(W->R_R->Position()->X(), 16 + 160) << "the handles stand around the new size";
    // Redrawing must not drop the selection, neither in the window nor in the inspector.
    EXPECT_EQ(W->fCatchedCtrl, B1);
    EXPECT_EQ(Inspector->InspectedObject(), B1);

    W->SelectCtrl(Form);
    EXPECT_EQ(Inspector->InspectedObject(), Form);
    // Selecting nothing empties the inspector, so no node is left that could edit an object no
    // longer selected.
    W->SelectCtrl(nullptr);
    EXPECT_EQ(Inspector->Count(), 0);
}

TEST_F(DesignerPropertyInspector_, ARenamedControlKeepsItsHandlersThroughASaveAndTheFormStaysSelf) {
    QStringList saved;
    // Keeps the design text that the save hands to the host, for comparison further down.
    Facade->OnSave = [&](const rFFM_File& f) { saved = f.Content_Des; };
    W->SelectCtrl(B1);
    Edit(QStringLiteral("Name"), QStringLiteral("SendButton"));
    // The rename changes the prefix of each B1 line in place and keeps the order. The handler
    // names stay, although they begin with "B1", because they name routines and not the control.
    EXPECT_EQ(Events(), (QStringList{"Self.OnCreate = FormCreate", "SendButton.OnClick = B1Click",
                                     "SendButton.OnDblClick = B1Twice"}));
    // The grid looks lines up by the control's name, so finding the handler here shows that the
    // lines and the name changed together.
    EXPECT_EQ(GridValue(QStringLiteral("OnClick")), QStringLiteral("B1Click"));
    EXPECT_TRUE(TreeTexts().contains(QStringLiteral("SendButton: TKvButton")));
    EXPECT_EQ(W->FormInspector->Caption(), Dictionary().Res_Com_Form3 + QStringLiteral(" =  SendButton: TKvButton"));

    // The form's own lines stand under Self whatever its name.
    W->SelectCtrl(Form);
    Edit(QStringLiteral("Name"), QStringLiteral("OrderForm"));
    EXPECT_EQ(Events().first(), QStringLiteral("Self.OnCreate = FormCreate"));

    W->SaveActiveUnit();
    const QString text = saved.join(u'\n');
    const qsizetype at = text.indexOf(QStringLiteral("object SendButton: TKvButton"));
    ASSERT_GE(at, 0) << text.toStdString();
    // The events stand directly under the object's header and in the reverse of their order in the
    // list: OnDblClick comes before OnClick.
    EXPECT_TRUE(text.mid(at).startsWith(QStringLiteral("object SendButton: TKvButton\n    OnDblClick = B1Twice\n"
                                                       "    OnClick = B1Click")))
        << text.toStdString();
    // The dot matters: "B1Click" may stay in the text, but an event line still prefixed with the
    // old name may not.
    EXPECT_FALSE(text.contains(QStringLiteral("B1."))) << text.toStdString();

    // And the saved text reads back with the handlers under the new name.
    cFFM again(nullptr);
    // A second, separate facade reads the text, so nothing kept in memory by the first one can
    // hide a loss in the saved form.
    again.IDE(arFFM_File{Unit("F", kMainModule, {"unit F;"}, saved)});
    EXPECT_TRUE(again.Files[0].Events->ToStringList().contains(QStringLiteral("SendButton.OnClick = B1Click")));
}

TEST_F(DesignerPropertyInspector_, ANameAnotherDesignObjectBearsOrNoNameIsRefusedWithTheNamingError) {
    W->SelectCtrl(B1);
    const QStringList events = Events();
    struct TCase {
        const char* Name;
        const char* Error;
    };
    const TCase cases[] = {
        {"KvPanel1", "A component named KvPanel1 already exists"}, // the form owns both
        {"loose1", "A component named loose1 already exists"},     // a control of no owner, in a panel, any case
        {"", "Component name \"\" is not valid"},                  // it would drop out of the surface
        {"Send it", "Component name \"Send it\" is not valid"},
    };
    // A refusal must leave three places untouched: the control's name, the text its node shows and
    // the event lines.
    for (const TCase& c : cases) {
        EXPECT_EQ(EditError(QStringLiteral("Name"), QString::fromUtf8(c.Name)), QString::fromUtf8(c.Error)) << c.Name;
        EXPECT_EQ(B1->Name(), QStringLiteral("B1"));
        EXPECT_EQ(Inspector->FindNode(QStringLiteral("Name"))->Text(), QStringLiteral("B1"));
        EXPECT_EQ(Events(), events);
    }
    // The control without an owner is held to the same rule.
    W->SelectCtrl(Loose1);
    // The reverse of the "loose1" case: here the control without an owner asks for a name that a
    // component of the form holds.
    EXPECT_EQ(EditError(QStringLiteral("Name"), QStringLiteral("B1")), QStringLiteral("A component named B1 already exists"));
    EXPECT_EQ(Loose1->Name(), QStringLiteral("Loose1"));
    // Letter case alone is no other name.
    W->SelectCtrl(B1);
    // "b1" differs from "B1" in case alone, so the control must not count as a rival of its own
    // name. The event lines still take the new spelling.
    Edit(QStringLiteral("Name"), QStringLiteral("b1"));
    EXPECT_TRUE(Events().contains(QStringLiteral("b1.OnClick = B1Click")));
}

TEST(DesignerPropertyInspectorQuick, QuickDesignEditsTheLiveFormsPropertiesAndShowsNoEvents) {
    // The test owns the live form, and the facade declared after it is destroyed first.
    std::unique_ptr<TForm> live(new TForm(nullptr, 0));
    live->SetClientWidth(300);
    live->SetClientHeight(200);
    // Unlike Loose1 above, this button has the form as both owner and parent.
    auto* button = static_cast<TControl*>(FindClass(QStringLiteral("TKvButton"))->FCreateComponent(live.get()));
    button->SetName(QStringLiteral("Go"));
    button->SetParent(live.get());
    cFFM facade(nullptr);
    facade.QuickIDE(live.get());
    TForm_FFM_Main* w = facade.DesignForm;
    w->SelectCtrl(button);
    EXPECT_EQ(w->FormInspector->StringGrid1->RowCount(), 0);
    TUxObjectInspector* inspector = w->UxInspector;
    // The path with a dot reaches a node nested under Position.
    inspector->SetNodeText(inspector->FindNode(QStringLiteral("Position.X")), QStringLiteral("40"));
    EXPECT_EQ(button->Position()->X(), 40);
    // A rename has no event lines to carry in quick design.
    inspector->SetNodeText(inspector->FindNode(QStringLiteral("Name")), QStringLiteral("GoButton"));
    EXPECT_EQ(button->Name(), QStringLiteral("GoButton"));
    // Ends quick design while the form it was opened on still exists.
    facade.Terminate();
}

} // namespace
