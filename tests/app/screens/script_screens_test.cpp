// The screens a project's scripts open in the signed-in client: each form
// class of the base form family, the console and the designer on a form.

#include "environment/application_object.h"
#include "platform/base/localization.h"
#include "platform/ui/screen.h"
#include "shell/console_form.h"
#include "shell/script_console.h"
#include "tests/app/road_support.h"
#include "tests/app/screens/screen_looks.h"
#include "tests/support/spin_until.h"
#include "tests/support/test_paths.h"

namespace kv::test {
namespace {

// Starts the client and signs in before each test, so that a test only has to run a script through
// Open and hand the form it gets to LookAtScreen. Forms that Open returns are remembered in Opened
// and freed in TearDown.
class ScriptScreens : public RoadTest {
protected:
    void SetUp() override {
        RoadTest::SetUp();
        // The client finds it beside its program; here it is in the build.
        qputenv("KV_PYTHON_PLUGIN_DIR", BuildPath("KV_PYTHON_PLUGIN_DIR").toLocal8Bit());
        SetPlatformLanguageOverride(QStringLiteral("en"));
        StartClient();
        SignIn(QString::fromLatin1(kDemoMail), QString::fromLatin1(kDemoPassword));
        ASSERT_NE(FrmProjectList(), nullptr);
        ASSERT_TRUE(WaitForClientIdle());
    }
    void TearDown() override {
        // A form may have been freed since Open stored its pointer, so each one is checked for
        // life before it is freed. This happens ahead of the base class's own teardown.
        for (TCommonCustomForm* form : Opened)
            if (IsLiveObject(form)) TObject::Free(form);
        RoadTest::TearDown();
        SetPlatformLanguageOverride(QString());
        qunsetenv("KV_PYTHON_PLUGIN_DIR");
    }
    // Runs the script as the client runs a project's text, and finds the
    // shown form of that class.
    TCommonCustomForm* Open(const QString& AScript, const QString& AClass) {
        AppObject()->ExecScriptInNewScripter(AScript, nullptr, QStringLiteral("Screens"));
        EXPECT_TRUE(SpinUntilIdle());
        // Other forms of the client are in the same list, so both visibility and the exact class
        // name have to match. Where several match, the one with the highest index is returned.
        for (int i = Screen()->FormCount() - 1; i >= 0; --i) {
            TCommonCustomForm* form = Screen()->Forms(i);
            if (form->Visible() && form->ClassName() == AClass) {
                Opened.push_back(form);
                return form;
            }
        }
        // A script that fails leaves no form behind, so the dialogs' texts and the console's
        // contents go into the message to show why. The console may not exist yet, hence the test
        // for null.
        ADD_FAILURE() << "no shown " << AClass.toStdString() << ": "
                      << Dialogs.Texts().join(QLatin1Char('\n')).toStdString()
                      << (ConsoleObject() ? ConsoleObject()->ConsoleForm->SyntaxMemo->Text().toStdString()
                                          : "");
        return nullptr;
    }
    static QString Showing(const char* AClass) {
        // For "TkvDrawForm" the second statement reads F := TkvDrawForm.Create(nil). The form gets
        // no owner that would free it, which is why Opened keeps it.
        return QStringLiteral("var F;\r\nbegin\r\n  F := %1.Create(nil);\r\n  F.Show;\r\nend.")
            .arg(QLatin1String(AClass));
    }
    std::vector<TCommonCustomForm*> Opened;
};

TEST_F(ScriptScreens, EachFormOfTheBaseFormFamily) {
    const struct {
        const char *Screen, *Class;
    } forms[] = {
        {"basis-form", "TFrmKavrenaBasisForm"}, {"style-form", "TkvStyleForm"},
        {"drawing-form", "TkvDrawForm"},        {"guide-form", "TkvGuideForm"},
        {"python-form", "TkvPythonForm"},       {"code-editor-form", "TkvSyntaxForm"},
        {"game-form", "TkvGameForm"},
    };
    for (const auto& f : forms) {
        TCommonCustomForm* form = Open(Showing(f.Class), QLatin1String(f.Class));
        // Open has already recorded the failure when it returns null, so the loop just moves on to
        // the next class.
        if (form) LookAtScreen(form, QLatin1String(f.Screen));
    }
}

TEST_F(ScriptScreens, TheConsole) {
    TCommonCustomForm* console = Open(QStringLiteral("begin Console.Text('Hello from the script'); end."),
                                      QStringLiteral("TFrmkvConsole"));
    if (console) LookAtScreen(console, QStringLiteral("console"));
}

TEST_F(ScriptScreens, TheDesignerOnAForm) {
    // The form looked at is the designer's own window, not the form F being designed. The labels'
    // tops run from 60 + 22 = 82 to 60 + 24 * 22 = 588.
    TCommonCustomForm* designer =
        // More controls than the structure pane has rows for.
        Open(QStringLiteral(
                 "var F, B, E, L, I;\r\n"
                 "begin\r\n"
                 "  F := TFrmKavrenaBasisForm.Create(nil);\r\n"
                 "  for I := 1 to 24 do begin\r\n"
                 "    L := TKvLabel.Create(F); L.Parent := F; L.Name := 'LblField' + IntToStr(I);\r\n"
                 "    L.Text := 'Field ' + IntToStr(I); L.Position.Y := 60 + I * 22;\r\n"
                 "  end;\r\n"
                 "  E := TKvEdit.Create(F); E.Parent := F; E.Name := 'EdtName'; E.Position.X := 120;\r\n"
                 "  B := TKvButton.Create(F); B.Parent := F; B.Name := 'BtnOk'; B.Text := 'OK';\r\n"
                 "  B.Position.X := 120; B.Position.Y := 100;\r\n"
                 "  F.Show;\r\n"
                 "  Kavrena.RuntimeDebugDesign(F);\r\n"
                 "end."),
             QStringLiteral("TForm_FFM_Main"));
    if (designer) LookAtScreen(designer, QStringLiteral("designer"));
}

} // namespace
} // namespace kv::test
