// The side menu over a script form and over a list screen: its entries,
// the slide in and out, the caller's web browsers hidden meanwhile, one
// menu at a time, and leaving the project.
#include "app/script_classes.h"
#include "app/startup.h"
#include "cloud/catalogue_cache.h"
#include "cloud/cloud_statements.h"
#include "cloud/forms/menu_right_frame.h"
#include "cloud/forms/project_list_form.h"
#include "environment/application_object.h"
#include "environment/script_environment.h"
#include "platform/base/localization.h"
#include "platform/ui/animation.h"
#include "platform/ui/application.h"
#include "platform/ui/buttons.h"
#include "platform/ui/dialog_answers.h"
#include "platform/ui/label.h"
#include "platform/ui/panels.h"
#include "platform/ui/shapes.h"
#include "shell/forms/basis_form.h"
#include "tests/app/test_screens.h"
#include "tests/support/drawn_glyph.h"
#include "tests/support/spin_until.h"
#include "tests/support/window_keys.h"
#include "wrappers/ui/plain_wrappers.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace kv::test {
namespace {

// Each test opens the side menu over a form and looks at what the menu shows, what it does to the
// form beneath, and what its entries call. The menu in use is reached through the global
// FrmMenuRight(), while the form owns it as a component, so both views have to agree. The hooks,
// the project list's host, the projects path and the language are global too; SetUp sets or saves
// them and TearDown puts them back. Slides are mostly ended by stopping the animation, which
// spares the tests the waiting.
class MenuRight : public ::testing::Test {
protected:
    void SetUp() override {
        SetPlatformLanguageOverride(QStringLiteral("en"));
        AddClientScriptClasses();
        InstallMenuRight();
        // The projects live in a temporary folder that is removed with the fixture, so a test
        // leaves no files behind.
        SetProjectsPath(FDir.filePath(QStringLiteral("Projects/")));
        ResetScriptEnvironment();
        // Set after the script environment is reset, so that the menu's two labels have known
        // texts to show.
        AppObject()->FAppUserDisplayName = QStringLiteral("Road Tester");
        AppObject()->FAppProjectName = QStringLiteral("Shop Floor");
        // Tests assign lambdas that capture their local variables by reference. Left in place they
        // would point at dead variables, so TearDown restores these copies.
        FSavedHost = ProjectListHost();
        FSavedHooks = MenuRightHooks();
        Form = TCommonCustomForm::Create<TFrmKavrenaBasisForm>(Application());
        // The slide positions checked below follow from this width, so changing it changes the 600
        // and 230 expected there.
        Form->SetClientWidth(400);
        Form->SetClientHeight(600);
    }
    void TearDown() override {
        // The menu goes before the form that owns it. The form itself may already be gone, because
        // going back from it can free it, hence the check for a live object.
        FreeMenuRight();
        if (IsLiveObject(Form)) TObject::Free(Form);
        ProjectListHost() = FSavedHost;
        MenuRightHooks() = FSavedHooks;
        FreeScriptEnvironment();
        SetProjectsPath(QString());
        SetPlatformLanguageOverride(QString());
    }
    // Counts the menus the form owns. FrmMenuRight() knows just the latest one, so an older menu
    // left behind would go unnoticed without this count.
    static int MenusOn(TComponent* form) {
        int count = 0;
        for (int i = 0; i < form->ComponentCount(); ++i)
            count += ObjectAs<TFrmMenuRight>(form->Components(i)) != nullptr;
        return count;
    }

    TFrmKavrenaBasisForm* Form = nullptr;
    TAnsweringDialogs Dialogs;

private:
    QTemporaryDir FDir;
    TProjectListHost FSavedHost;
    TMenuRightHooks FSavedHooks;
};

TEST_F(MenuRight, OverAScriptFormItSlidesInWithoutTheExportAndHidesTheFormsBrowsersUntilItSlidesOut) {
    // Added and visible before the menu opens, so that the hiding and the return can both be put
    // down to the menu.
    TKvWebBrowser* browser = Form->AddNewWebBrowser(Form, QStringLiteral("Page"));
    ASSERT_TRUE(browser->Visible());
    Form->BtnFormMenu->Click();

    TFrmMenuRight* menu = FrmMenuRight();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->Owner(), Form);
    EXPECT_EQ(menu->Parent(), Form);
    EXPECT_EQ(menu->CallerForm, Form);
    EXPECT_TRUE(menu->Visible());
    EXPECT_FALSE(menu->PnlOpenCSV->Visible()) << "a script form has no list to export";
    EXPECT_TRUE(menu->PnlLeaveProject->Visible());
    EXPECT_TRUE(menu->PnlMyProfile->Visible());
    EXPECT_EQ(menu->LblProjectUserName->Text(), QStringLiteral("Road Tester"));
    EXPECT_EQ(menu->LblProjectName->Text(), QStringLiteral("Shop Floor"));
    EXPECT_EQ(menu->LblLeaveProject->Text(), QStringLiteral("Leave Project"));
    EXPECT_EQ(menu->LblMyProfile->Text(), QStringLiteral("My Profile"));
    EXPECT_FALSE(browser->Visible()) << "a native page would cover the menu";

    // In from the right edge: from past the form to the panel's width inside it.
    EXPECT_EQ(menu->DeviceScreenWidth, 400);
    // The start is 400 + 170 + 30 = 600, past the right edge of the form. The end is 230 = 400 -
    // 170, where the panel just fits inside.
    EXPECT_DOUBLE_EQ(menu->LayoutStartPosition, 400 + 170 + 30);
    EXPECT_TRUE(menu->FloatContainerAnimation->Running());
    EXPECT_FLOAT_EQ(menu->FloatContainerAnimation->StartValue(), 600);
    EXPECT_FLOAT_EQ(menu->FloatContainerAnimation->StopValue(), 230);
    // Stopping puts the panel at the stop value and does what belongs to the end of the slide, so
    // the result can be checked at once.
    menu->FloatContainerAnimation->Stop();
    EXPECT_FLOAT_EQ(menu->RecMenuContainer->Position()->X(), 230);
    EXPECT_TRUE(menu->Visible()) << "sliding in leaves it shown";
    EXPECT_FALSE(browser->Visible());

    // A click on the dimmed form slides it out, and then the page comes back.
    menu->RecBody->Click();
    // One animation serves both directions with its start and stop exchanged. The flag marks the
    // way out, after which the menu is hidden; after the way in it stays.
    EXPECT_TRUE(menu->isOnClose);
    EXPECT_FLOAT_EQ(menu->FloatContainerAnimation->StartValue(), 230);
    EXPECT_FLOAT_EQ(menu->FloatContainerAnimation->StopValue(), 600);
    menu->FloatContainerAnimation->Stop();
    EXPECT_FALSE(menu->Visible());
    EXPECT_TRUE(browser->Visible());

    // Going back from the form releases its menu.
    Form->BtnGoBack->Click();
    EXPECT_EQ(FrmMenuRight(), nullptr);
    EXPECT_EQ(MenusOn(Form), 0);
}

TEST_F(MenuRight, EscapeSlidesTheMenuOutFirstAndThenGoesBackFromTheForm) {
    Form->Show();
    Form->BtnFormMenu->Click();
    TFrmMenuRight* menu = FrmMenuRight();
    ASSERT_NE(menu, nullptr);
    // The slide in is ended before the key is pressed, so Escape meets a menu at rest.
    menu->FloatContainerAnimation->Stop();
    PressKey(Form, Qt::Key_Escape);
    EXPECT_TRUE(menu->isOnClose) << "the menu over the form takes it";
    // The slide out must be finished as well: once the menu is hidden, the next Escape is free to
    // reach the form.
    menu->FloatContainerAnimation->Stop();
    EXPECT_FALSE(menu->Visible());
    EXPECT_TRUE(Form->Visible());
    PressKey(Form, Qt::Key_Escape);
    EXPECT_EQ(FrmMenuRight(), nullptr) << "the form went back, releasing its menu";
    // The form may be hidden or already freed. The live check comes first, so a freed form is not
    // asked whether it is visible.
    EXPECT_TRUE(!IsLiveObject(Form) || !Form->Visible());
}

TEST_F(MenuRight, OverAListScreenTheExportAndTheProfileReachTheScreen) {
    TComponent* exported = nullptr;
    TComponent* profiled = nullptr;
    // The hooks take the place of the real export and profile, and note which screen they were
    // given.
    MenuRightHooks().ListViewToExcel = [&](TComponent* screen) { exported = screen; };
    MenuRightHooks().ShowMyProfile = [&](TComponent* screen) { profiled = screen; };
    auto* screen = TCommonCustomForm::Create<TFrmProduct>(Application());
    ShowMenuRight(screen);
    TFrmMenuRight* menu = FrmMenuRight();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->PnlOpenCSV->Visible());
    // Slid in, each entry's button shows the icon of what the entry does.
    ASSERT_TRUE(SpinUntil([menu] { return !menu->FloatContainerAnimation->Running(); }));
    for (TButton* button : {menu->BtnOpenCSV, menu->BtnMyProfile, menu->BtnLeaveProject})
        EXPECT_TRUE(ShowsAGlyph(screen, button)) << button->Name().toStdString();
    // The export is reached through its label and the profile through the QR panel, so the parts
    // around the buttons must respond as well.
    menu->LblOpenCSV->Click();
    EXPECT_EQ(exported, screen);
    menu->PnlQrCode->Click();
    EXPECT_EQ(profiled, screen);
    TObject::Free(screen);
    EXPECT_EQ(FrmMenuRight(), nullptr) << "the menu went with its screen";
}

TEST_F(MenuRight, OpeningTwiceLeavesOneMenuAndTheLeaveEntryFollowsTheSingleProjectRule) {
    ShowMenuRight(Form);
    ShowMenuRight(Form);
    EXPECT_NE(FrmMenuRight(), nullptr);
    EXPECT_EQ(MenusOn(Form), 1) << "the older menu was released";

    // A list that opened its only project by itself offers no leaving.
    ProjectListHost().IsServiceReachable = [] { return false; };
    // With the service unreachable and an empty catalogue, the list form can be created without a
    // cloud.
    ProjectListHost().LoadCatalogue = [](const QString&, bool) { return TMemberCatalogue(); };
    auto* list = TCommonCustomForm::Create<TFrmProjectList>(Application());
    FrmProjectList() = list;
    // The flag is set by hand to stand for the automatic opening; the menu reads it from the
    // global list form when it is shown.
    list->AppSingleProject = true;
    ShowMenuRight(Form);
    EXPECT_FALSE(FrmMenuRight()->PnlLeaveProject->Visible());
    // Cleared before the form is freed, so the global does not point at a dead form.
    FrmProjectList() = nullptr;
    TObject::Free(list);
}

TEST_F(MenuRight, LeavingAsksAndOnYesLeavesTheOpenProjectAndClosesTheMainForm) {
    QStringList left;
    // The identifiers are read at the moment of the call and not before, so "F1/P1" proves that
    // the project was still the open one when it was left.
    ProjectListHost().LeaveProject = [&] {
        left << CurrentFirmGuid() + QLatin1Char('/') + CurrentProjectGuid();
        return true;
    };
    auto* main = TCommonCustomForm::Create<TForm>(Application());
    // Shown first, or the check that it is no longer visible at the end would prove nothing.
    main->Show();
    ProjectListHost().MainForm = main;
    SetCurrentFirmGuid(QStringLiteral("F1"));
    SetCurrentProjectGuid(QStringLiteral("P1"));
    ShowMenuRight(Form);

    // The answer is given before the click, because the question is asked and answered while the
    // click is being handled.
    Dialogs.Answer(mrNo);
    FrmMenuRight()->BtnLeaveProject->Click();
    ASSERT_EQ(Dialogs.Requests().size(), 1u);
    EXPECT_EQ(Dialogs.Requests()[0].Text, QStringLiteral("Are You Sure Leave From Project?"));
    EXPECT_EQ(Dialogs.Requests()[0].Type, TMsgDlgType::mtCustom);
    EXPECT_TRUE(left.isEmpty());
    EXPECT_TRUE(main->Visible());

    Dialogs.Answer(mrYes);
    // The second try goes through the label, the first went through the button, so both are shown
    // to lead to the same question.
    FrmMenuRight()->LblLeaveProject->Click();
    EXPECT_EQ(left, QStringList{QStringLiteral("F1/P1")});
    EXPECT_FALSE(main->Visible()) << "the main form is closed";
    // Closing has hidden this form but not freed it, so the test that made it frees it.
    TObject::Free(main);
}

} // namespace
} // namespace kv::test
