// The script console and its window: writing without showing, showing
// read-only, the highlighting by language letter, one editor, Back.

#include "platform/packs/ux_memo.h"
#include "platform/ui/label.h"
#include "platform/ui/buttons.h"
#include "platform/ui/shapes.h"
#include "shell/console_form.h"
#include "shell/script_console.h"
#include "tests/support/drawn_glyph.h"

#include <gtest/gtest.h>
#include <memory>

using namespace kv;

TEST(ScriptConsole, WritesLinesAndShowsTheWindowOnlyForText) {
    TkvConsole console(nullptr);
    // The form belongs to the console; the test only borrows the pointer while the console lives.
    TFrmkvConsole* form = console.ConsoleForm;
    ASSERT_NE(form, nullptr);
    EXPECT_FALSE(form->Visible()) << "made hidden";
    EXPECT_EQ(form->Caption(), "Console");
    EXPECT_EQ(form->ClientWidth(), 643);
    EXPECT_EQ(form->ClientHeight(), 530);
    EXPECT_EQ(form->LblHeader->Text(), "-");

    console.AddException("first");
    EXPECT_FALSE(form->Visible()) << "AddException leaves a hidden console hidden";
    // Made writable on purpose, so that the read-only check below shows that Text sets the state
    // itself and does not just find it.
    form->SyntaxMemo->SetReadOnly(false);
    // The line break splits this into two lines, and they are added after "first" instead of
    // replacing it, which makes three.
    console.Text("second\r\nthird");
    EXPECT_TRUE(form->Visible());
    EXPECT_TRUE(form->SyntaxMemo->ReadOnly()) << "Text shows it read-only";
    EXPECT_EQ(form->SyntaxMemo->Lines()->ToStringList(), QStringList({"first", "second", "third"}));

    console.SetHeaderText("Base Language Main");
    EXPECT_EQ(form->LblHeader->Text(), "Base Language Main");
    // The argument is the read-only state: false shows the window with an editable memo.
    console.Show(false);
    EXPECT_FALSE(form->SyntaxMemo->ReadOnly());
    EXPECT_TRUE(test::ShowsAGlyph(form, form->BtnGoBack)) << "the back button shows its arrow";
    EXPECT_TRUE(test::ShowsAGlyph(form, form->BtnFormMenu)) << "the menu button shows its icon";

    form->BtnGoBack->Click();
    EXPECT_FALSE(form->Visible()) << "Back hides the window";
}

TEST(ScriptConsole, OnlyACapitalBSelectsTheBaseLanguageHighlighting) {
    TkvConsole console(nullptr);
    // The first row switches to Pascal so that the second has to switch back. The last three would
    // show a match that ignored case, accepted an empty text or trimmed blanks.
    const struct {
        const char* Style;
        TUxMemoLanguage Language;
    } rows[] = {
        {"B", mlPascal}, {"C", mlJavascript}, {"b", mlJavascript}, {"", mlJavascript}, {"B ", mlJavascript}};
    for (const auto& row : rows) {
        console.SetLanguageStyle(row.Style);
        EXPECT_EQ(console.ConsoleForm->SyntaxMemo->Language(), row.Language) << '"' << row.Style << '"';
    }
}

TEST(ConsoleForm, MakesOneReadOnlyEditorWithTheExtensionMap) {
    // The form has no owner, and the deleter frees it through TObject::Free, also when an
    // assertion ends the test early.
    std::unique_ptr<TFrmkvConsole, void (*)(TFrmkvConsole*)> form(
        TCommonCustomForm::Create<TFrmkvConsole>(nullptr), [](TFrmkvConsole* f) { TObject::Free(f); });
    TUxMemo* editor = form->SyntaxMemo;
    ASSERT_NE(editor, nullptr);
    form->Show();
    form->Hide();
    form->Show();
    EXPECT_EQ(form->SyntaxMemo, editor) << "showing again makes no second editor";
    // Counts the editors among the components the form owns, so a second one would be found even
    // if SyntaxMemo still pointed at the first. Each comparison adds 0 or 1.
    int editors = 0;
    for (int i = 0; i < form->ComponentCount(); ++i)
        editors += dynamic_cast<TUxMemo*>(form->Components(i)) != nullptr;
    EXPECT_EQ(editors, 1);

    EXPECT_TRUE(editor->ReadOnly());
    EXPECT_EQ(editor->Align(), TAlignLayout::Client);
    EXPECT_EQ(editor->FontFamily(), "Consolas");
    EXPECT_EQ(editor->WordWrapColumn(), 80);
    EXPECT_EQ(editor->ActiveSource(), -1);
    EXPECT_EQ(editor->ExtensionCount(), 15);
    EXPECT_EQ(editor->LanguageOfFile("unit1.dfm"), mlPascal);
    // The extension is matched without regard to case: "JS" finds the same entry as "js" would.
    EXPECT_EQ(editor->LanguageOfFile("app.JS"), mlJavascript);
    EXPECT_EQ(editor->LanguageOfFile("notes.md", mlPlainText), mlPlainText);
    // The editor fills the window under the 50-high top bar.
    EXPECT_FLOAT_EQ(editor->Width(), 643);
    // The window's 530 less the 50 of the bar leaves 480.
    EXPECT_FLOAT_EQ(editor->Height(), 480);
}
