// The code-editor form, made by a script: its editor's set-up and the
// language table, Run and F5 (after the form's key-down routine, with the
// editor focused) through a new unit of the active scripter, and the
// source file saved, cleared and loaded.

#include "platform/packs/ux_memo.h"
#include "platform/rtl/string_list.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/key_codes.h"
#include "platform/ui/widget_host.h"
#include "wrappers/ui/plain_wrappers.h"
#include "shell/forms/syntax_form.h"
#include "tests/shell/script_form_fixture.h"
#include "wrappers/ui/pro_controls.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QFontInfo>
#include <QKeyEvent>
#include <QPlainTextEdit>

using namespace kv;

namespace {

// Every test starts with a form made by a script, with a key-down routine attached and the marks
// cleared, so it sees only the marks it causes itself.
class SyntaxForm_ : public test::ScriptFormFixture {
protected:
    void SetUp() override {
        ScriptFormFixture::SetUp();
        // KeyDown is attached by name and runs later, when a key arrives. It then reads F, a
        // variable of this unit, so the tests put no other text into the main unit through
        // RunMain.
        RunMain("var F;\r\n"
                "procedure KeyDown; begin Mark('key ' + IntToStr(F.kvSenderKey)) end;\r\n"
                "begin\r\n"
                "  F := TkvSyntaxForm.Create(nil);\r\n"
                "  F.AddNewEvent(F, tbeOnFormKeyDown, 'KeyDown');\r\n"
                "  Mark(F);\r\n"
                "  Mark(F.SyntaxMemo.FontName + ' ' + IntToStr(F.SyntaxMemo.WordWrapColumn))\r\n"
                "end.");
        Form = MarkedObject<TkvSyntaxForm>(0);
        // Not fatal, so SetUp goes on even when the form is missing; each test asserts Form before
        // using it.
        EXPECT_EQ(MarkTexts().mid(1), QStringList{"Consolas 80"}) << "scripts reach the editor" << FReports.join(u'\n').toStdString();
        FMarks.clear();
    }
    void TearDown() override {
        // The form is freed before the environment, because its key-down routine lives in the
        // active scripter.
        if (IsLiveObject(Form)) TObject::Free(Form);
        ScriptFormFixture::TearDown();
    }
    // The text "(none)" tells a missing file from one that exists but is empty.
    QByteArray SourceBytes() const {
        QFile file(TkvSyntaxForm::SourceFileName());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(none)");
    }

    TkvSyntaxForm* Form = nullptr;
};

TEST_F(SyntaxForm_, ANewFormHighlightsNXObjectAndTheComboPicksTheLanguage) {
    ASSERT_NE(Form, nullptr) << FReports.join(u'\n').toStdString();
    TUxMemo* memo = Form->SyntaxMemo;
    ASSERT_NE(memo, nullptr);
    EXPECT_EQ(Form->CmbLanguage->ItemIndex(), 0);
    EXPECT_EQ(Form->CmbLanguage->Items()->Strings(0), "NXObject");
    EXPECT_EQ(memo->Language(), mlJavascript);
    EXPECT_EQ(memo->Owner(), Form);
    EXPECT_EQ(memo->Align(), TAlignLayout::Client);
    EXPECT_EQ(memo->FontName(), "Consolas");
    EXPECT_TRUE(QFontInfo(memo->WidgetHost()->Widget()->font()).fixedPitch()) << "drawn in a monospace face";
    EXPECT_EQ(memo->WordWrapColumn(), 80);
    EXPECT_TRUE(memo->WordWrap());
    EXPECT_EQ(memo->ActiveSource(), -1);
    EXPECT_EQ(memo->LanguageOfFile("Unit1.dfm"), mlPascal) << "the console's extension map";
    EXPECT_EQ(memo->ExtensionCount(), 15);

    const TUxMemoLanguage table[] = {mlJavascript, mlPascal, mlCpp, mlCsharp, mlKotlin, mlPython, mlSwift};
    // Runs from 6 down to 0 because item 0 is already chosen: starting there would change nothing.
    // It also ends on item 0, so JavaScript is the language that index -1 has to leave in place.
    for (int i = 6; i >= 0; --i) {
        Form->CmbLanguage->SetItemIndex(i);
        EXPECT_EQ(memo->Language(), table[i]) << i;
    }
    Form->CmbLanguage->SetItemIndex(-1);
    EXPECT_EQ(memo->Language(), mlJavascript) << "no item leaves the language";
}

TEST_F(SyntaxForm_, TheTopBarReadsInItsOrderAndTheLanguageListOpensWhole) {
    ASSERT_NE(Form, nullptr) << FReports.join(u'\n').toStdString();
    // Left to right as made: back, language, Run, Clear All.
    const TControl* row[] = {Form->BtnGoBack, Form->CmbLanguage, Form->BtnRun, Form->BtnClearAll};
    // Each control must start at or after the right edge of the one before it, so an overlap fails
    // as well as a wrong order.
    for (int i = 1; i < 4; ++i)
        EXPECT_GE(row[i]->Position()->X(), row[i - 1]->Position()->X() + row[i - 1]->Width()) << i;

    // The list opens as a window of its own over the form, all seven items
    // in it, not as a part of the top bar that cuts it off.
    Form->Show();
    auto* combo = static_cast<QComboBox*>(Form->CmbLanguage->WidgetHost()->Widget());
    Form->CmbLanguage->DropDown();
    QWidget* popup = combo->view()->window();
    EXPECT_TRUE(popup->isVisible());
    // A widget drawn inside a graphics scene has a proxy there. None means that the list is a real
    // window, which the form's edges cannot clip.
    EXPECT_EQ(popup->graphicsProxyWidget(), nullptr);
    // The height must hold seven rows of the first row's height, so no item needs scrolling.
    EXPECT_GE(combo->view()->height(), 7 * combo->view()->sizeHintForRow(0));
    combo->hidePopup();
    Form->Hide();
}

TEST_F(SyntaxForm_, RunAndF5RunTheTextAsANewUnitAfterTheKeyEvent) {
    ASSERT_NE(Form, nullptr) << FReports.join(u'\n').toStdString();
    // Item 5 is Python in the table, while the text below is Pascal, so a run that followed the
    // combo box would fail.
    Form->CmbLanguage->SetItemIndex(5); // highlighting only: the engine still runs it
    Form->SyntaxMemo->Lines()->Add("begin");
    Form->SyntaxMemo->Lines()->Add("  Mark('ran ' + 'once')");
    Form->SyntaxMemo->Lines()->Add("end.");
    Form->BtnRun->Click();
    EXPECT_EQ(MarkTexts(), QStringList{"ran once"}) << FReports.join(u'\n').toStdString();
    // The run leaves its text in the active scripter as a unit under this name, beside the main
    // unit.
    EXPECT_NE(AppObject()->MainScripter->FindScriptByUnitName("kvSyntaxFormScript"), nullptr);

    // F5 pressed in the editor: the form hears it first.
    FMarks.clear();
    Form->Show();
    // The key is sent to the window and not to the editor, so the focus must be set first for the
    // editor to be where it was pressed.
    Form->SyntaxMemo->SetFocus();
    ASSERT_TRUE(Form->SyntaxMemo->IsFocused());
    QKeyEvent press(QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier);
    // sendEvent returns after the key has been handled, so the marks can be read at once.
    QCoreApplication::sendEvent(Form->Window(), &press);
    // The order matters: the form's routine marks the key first, then the script runs. 116 is the
    // key code for F5 that scripts see, not Qt's own value.
    EXPECT_EQ(MarkTexts(), QStringList({"key 116", "ran once"})) << FReports.join(u'\n').toStdString();

    FMarks.clear();
    QKeyEvent other(QEvent::KeyPress, Qt::Key_F6, Qt::NoModifier);
    QCoreApplication::sendEvent(Form->Window(), &other);
    // F6 reaches the same routine but starts no run, although the text is still in the editor.
    EXPECT_EQ(MarkTexts(), QStringList{"key 117"});

    // A blank text runs nothing and reports nothing.
    FMarks.clear();
    Form->BtnClearAll->Click();
    Form->BtnRun->Click();
    EXPECT_TRUE(FMarks.empty());
    EXPECT_TRUE(FReports.isEmpty()) << FReports.join(u'\n').toStdString();
    Form->Hide();
}

TEST_F(SyntaxForm_, SaveClearAndLoadGiveTheTextBackInUtf8WithoutAMark) {
    ASSERT_NE(Form, nullptr) << FReports.join(u'\n').toStdString();
    TStrings* lines = Form->SyntaxMemo->Lines();
    // Each test has a temporary folder of its own, so no file can be there from an earlier one.
    Form->BtnLoad->Click();
    EXPECT_EQ(lines->Count(), 0) << "no file yet: nothing happens";

    lines->Add("Mark('Güle güle')");
    // A blank last line is the case to watch: it is saved as a second line break, and loading must
    // give back two lines, neither one nor three.
    lines->Add("");
    Form->BtnSave->Click();
    const QByteArray saved = SourceBytes();
    EXPECT_TRUE(TkvSyntaxForm::SourceFileName().endsWith("/Files/Source.Txt"));
    // The two-byte letters are written as hex escapes. An escape takes in every hex digit that
    // follows, so changing the next letter to one from a to f would alter the bytes.
    EXPECT_EQ(saved, QByteArray("Mark('G\xC3\xBCle g\xC3\xBCle')\r\n\r\n"));
    Form->BtnClearAll->Click();
    EXPECT_EQ(lines->Count(), 0);
    Form->BtnLoad->Click();
    EXPECT_EQ(lines->ToStringList(), QStringList({"Mark('Güle güle')", ""}));

    // A file written elsewhere, with a mark and bare line feeds.
    {
        // The block closes the file at its end, so the bytes are written out before Load reads
        // them.
        QFile file(TkvSyntaxForm::SourceFileName());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("\xEF\xBB\xBFx := 1;\ny := '\xC3\xA7';\n");
    }
    Form->BtnLoad->Click();
    // Loading replaces the text: the two lines from before are gone, and the mark is not part of
    // the first line.
    EXPECT_EQ(lines->ToStringList(), QStringList({"x := 1;", "y := 'ç';"}));
    Form->BtnSave->Click();
    // Bare line feeds come back as carriage return and line feed, so loading and saving a file can
    // change its bytes.
    EXPECT_EQ(SourceBytes(), QByteArray("x := 1;\r\ny := '\xC3\xA7';\r\n")) << "saved again without the mark";
}

} // namespace
