// Quick design as a project script opens it: Kavrena.RuntimeDebugDesign on
// the script's running form, through the client's own hook.
#include "designer/designer_facade.h"
#include "designer/designer_pages.h"
#include "designer/designer_window.h"
#include "designer/quick_design.h"
#include "engine/script.h"
#include "environment/app_screen_hooks.h"
#include "environment/application_object.h"
#include "languages/product_scripter.h"
#include "platform/rtl/exceptions.h"
#include "platform/ui/application.h"
#include "platform/ui/panels.h"
#include "platform/ui/screen.h"
#include "platform/ui/scroll_box.h"
#include "platform/ui/tab_set.h"
#include "platform/ui/tree_view.h"
#include "tests/designer/designer_test_support.h"

#include <gtest/gtest.h>

using namespace kv;
using namespace kv::test;

namespace {

// Collects the open designer windows in screen order. The test takes the last one as the newest.
std::vector<TForm_FFM_Main*> DesignerWindows() {
    std::vector<TForm_FFM_Main*> found;
    for (int i = 0; i < Screen()->FormCount(); ++i)
        if (auto* w = ObjectAs<TForm_FFM_Main>(Screen()->Forms(i))) found.push_back(w);
    return found;
}

class QuickDesign_ : public ::testing::Test {
protected:
    // The hook must be in place before a script calls RuntimeDebugDesign, and the main scripter
    // must be prepared and active before Run adds a unit to it.
    void SetUp() override {
        InstallQuickDesign();
        TKvaApp* app = AppObject();
        app->PrepareScripter(app->MainScripter, nullptr, QString());
        app->SetActiveScripter(app->MainScripter);
    }
    // Clears the hook so it does not reach into later tests of the same process.
    void TearDown() override { AppScreenHooks().QuickDesign = nullptr; }
    // Compiles and runs the source as a temporary unit. Its result is the message of an Exception,
    // or an empty text on success; the unit is removed either way, so the next call can use the
    // same name.
    QString Run(const QString& source) {
        NXOScripter* s = AppObject()->MainScripter;
        TsxScript* unit = s->AddScript();
        unit->SetUnitName(QStringLiteral("Designing"));
        unit->SetSourceText(source);
        QString error;
        try {
            unit->Compile();
            unit->VirtualMachine()->Execute();
        } catch (const Exception& e) {
            error = e.Message();
        }
        s->RemoveScript(unit);
        return error;
    }
    TAnsweringDialogs Dialogs;
};

TEST_F(QuickDesign_, AScriptOpensTheDesignerOnItsFormWhichItMayFreeMeanwhile) {
    const std::size_t before = DesignerWindows().size();
    // The form is created with a nil owner, so it outlives the script. RuntimeDebugDesign returns
    // while the designer stays open, and the script runs to its end.
    ASSERT_EQ(Run("var F, B;\r\n"
                  "begin\r\n"
                  "  F := TFrmKavrenaBasisForm.Create(nil);\r\n"
                  "  B := TKvButton.Create(F);\r\n"
                  "  B.Parent := F;\r\n"
                  "  Kavrena.RuntimeDebugDesign(F);\r\n"
                  "  Kavrena.GlobalVariableInteger := 1;\r\n"
                  "end."),
              QString());
    std::vector<TForm_FFM_Main*> windows = DesignerWindows();
    ASSERT_EQ(windows.size(), before + 1);
    TForm_FFM_Main* w = windows.back();
    cFFM* facade = w->Facade();
    ASSERT_TRUE(facade->EditCtrl);
    EXPECT_EQ(facade->EditCtrl->ClassName(), QStringLiteral("TFrmKavrenaBasisForm"));
    EXPECT_TRUE(facade->Files.empty());
    EXPECT_TRUE(w->Visible());
    EXPECT_FALSE(w->TabSet1->Visible());
    EXPECT_FALSE(w->TabSet2->Visible());
    EXPECT_FALSE(w->ToolBar1->AbsoluteEnabled());
    EXPECT_TRUE(w->ScrollBox1->Visible());
    EXPECT_EQ(w->FormUnits->PanelMain->Parent(), w->FormUnits) << "no unit page in quick design";
    // Ctrl+S is the save key. With no units in the facade it must not bring up a dialog.
    std::uint16_t key = 'S';
    QChar c;
    w->KeyDown(key, c, TShiftState{ssCtrl});
    EXPECT_TRUE(Dialogs.Requests().empty()) << "nothing to save";

    // The project frees its form: the designer lets go of it, and its tree
    // and inspector of the form's objects.
    TTreeView* tree = w->FormStructer->TreeViewStructer;
    // Item 1 is needed for the selection below, which gives the inspector an object to let go of.
    ASSERT_GT(tree->GlobalCount(), 1);
    w->SelectCtrl(tree->ItemByGlobalIndex(1)->Data());
    // Freed from outside the designer; the facade's own pointer must be null afterwards.
    TObject::Free(facade->EditCtrl);
    EXPECT_EQ(facade->EditCtrl, nullptr);
    EXPECT_FALSE(w->ScrollBox1->Visible());
    EXPECT_EQ(tree->GlobalCount(), 0);
    EXPECT_EQ(w->FormInspector->Inspected(), nullptr);

    // A second request opens a window of its own; closing one frees it and
    // its facade.
    EXPECT_EQ(Run("begin Kavrena.RuntimeDebugDesign(TFrmKavrenaBasisForm.Create(nil)) end."), QString());
    // The first window is still open although its form is gone, so both requests count.
    EXPECT_EQ(DesignerWindows().size(), before + 2);
    w->Close();
    // The queue has to run before the freed window is looked for. From here on the old facade
    // pointer may only be passed to IsLiveObject, not followed.
    Application()->ProcessMessages();
    EXPECT_FALSE(IsLiveObject(facade));
    EXPECT_EQ(DesignerWindows().size(), before + 1);
    for (TForm_FFM_Main* left : DesignerWindows()) {
        // Fetched before Close, as the facade goes with its window. The form does not, so the test
        // frees it.
        TCommonCustomForm* form = left->Facade()->EditCtrl;
        left->Close();
        TObject::Free(form);
    }
    Application()->ProcessMessages();
    EXPECT_EQ(DesignerWindows().size(), before);
    // The facade's refusal reaches the script as an Exception, and its message may carry more text
    // around this one.
    EXPECT_TRUE(Run("begin Kavrena.RuntimeDebugDesign(nil) end.").contains(QStringLiteral("Editing Control is not assigned")));
}

} // namespace
