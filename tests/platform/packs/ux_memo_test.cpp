// The code editor: the syntax scanner per language (a table of lines and
// the spans they give), multi-line comments and strings carried between
// lines, the extension map, and the editor colouring its text.

#include "platform/packs/ux_memo.h"
#include "platform/ui/form.h"
#include "tests/support/ui_environment.h"

#include <QDir>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextLayout>
#include <gtest/gtest.h>

using namespace kv;

namespace {

// "k" keyword, "c" comment, "s" string, "n" number, "m" markup, each with
// the text it covers: "k[begin] s['a']".
QString Describe(const QString& line, const std::vector<TSyntaxSpan>& spans) {
    QStringList parts;
    // The numeric value of the kind picks its letter, so the order of the letters must follow the
    // order of the enumerators in TSyntaxKind. A sixth kind would need a sixth letter, as index 5
    // is the terminator of the literal.
    for (const TSyntaxSpan& s : spans)
        parts << QStringLiteral("%1[%2]").arg(QChar(u"kcsnm"[int(s.Kind)]), line.mid(s.Start, s.Length));
    return parts.join(u' ');
}

// Each row scans one line on its own and compares every span in the order returned. Text without a
// colour, such as x and := in the first row, is simply absent from the expected string, so an
// extra span fails the row as much as a missing one.
TEST(SyntaxScan, EachLanguageColoursItsOwnTokens) {
    struct TCase {
        TUxMemoLanguage Language;
        const char* Line;
        const char* Expected;
        // Printed only when the row fails.
        const char* Why;
    };
    // The doubled quote gives two spans because the scanner closes the string at the first quote
    // of the pair and opens a new one at the second: 'it''s' is read as 'it' followed by 's'. In
    // the JSON row the minus of -1 stays outside the number, so only 1 is covered.
    const TCase cases[] = {
        {mlPascal, "Begin x := 'a//b'; // done", "k[Begin] s['a//b'] c[// done]",
         "keywords ignore case; a comment mark inside a string is text"},
        {mlPascal, "{ note } (* old *) End; #13", "c[{ note }] c[(* old *)] k[End] n[#13]",
         "both comment kinds"},
        {mlPascal, "WriteLn('it''s')", "s['it'] s['s']", "a doubled quote stays in the string colour"},
        {mlCpp, "#include <x> /* a */ int v = 0x1F; // c", "m[#include] c[/* a */] k[int] n[0x1F] c[// c]",
         ""},
        {mlCpp, "s = \"a\\\"b\" + 'c';", "s[\"a\\\"b\"] s['c']", "escaped quote inside a string"},
        {mlJavascript, "const t = `x${y}`; var If = 1.5e3;", "k[const] s[`x${y}`] k[var] n[1.5e3]",
         "keywords are case-sensitive"},
        {mlPython, "def f(): return None # done", "k[def] k[return] k[None] c[# done]", ""},
        {mlSQL, "SELECT * FROM t WHERE a = 'x' -- why", "k[SELECT] k[FROM] k[WHERE] s['x'] c[-- why]", ""},
        {mlBat, "REM set nothing", "c[REM set nothing]", "REM opens a comment"},
        {mlBat, "echo rem %PATH%", "k[echo] m[%PATH%]", "but not after the first word"},
        {mlBat, "remark", "", "and not as part of a word"},
        {mlJSON, "{\"key\": true, \"v\": \"s\", \"n\": -1}",
         "k[\"key\"] k[true] k[\"v\"] s[\"s\"] k[\"n\"] n[1]", "keys stand apart from values"},
        {mlXml, "<a href=\"x\">&amp;</a>", "m[<a] k[href] s[\"x\"] m[>] n[&amp;] m[</a] m[>]", ""},
        {mlCSS, ".box { color: red; }", "m[.box] k[color]", ""},
        {mlPlainText, "begin 'x' // 1", "", "plain text has no colours"},
    };
    for (const TCase& c : cases) {
        const QString line = QString::fromUtf8(c.Line);
        // Zero means that nothing is open from a line before. The scanner updates the variable, so
        // each row needs a fresh one.
        int state = 0;
        EXPECT_EQ(Describe(line, ScanSyntax(SyntaxRules(c.Language), line, state)),
                  QString::fromUtf8(c.Expected))
            << c.Line << " (" << c.Why << ")";
        // A line comment ends with its line, so even the rows ending in // or -- must leave the
        // state at zero. Anything else would colour the start of the next line.
        EXPECT_EQ(state, 0) << c.Line;
    }
}

TEST(SyntaxScan, CommentsAndStringsOverSeveralLinesCarryTheirState) {
    struct TCase {
        TUxMemoLanguage Language;
        // Lines and Expected run in parallel: entry i of one belongs to entry i of the other, so
        // both need the same length.
        std::vector<const char*> Lines;
        std::vector<const char*> Expected;
    };
    const TCase cases[] = {
        {mlPascal, {"x { open", "still", "shut } begin"}, {"c[{ open]", "c[still]", "c[shut }] k[begin]"}},
        {mlCpp, {"int a; /* one", "two */ int"}, {"k[int] c[/* one]", "c[two */] k[int]"}},
        {mlPython, {"s = \"\"\"doc", "more\"\"\" if"}, {"s[\"\"\"doc]", "s[more\"\"\"] k[if]"}},
        {mlHtml, {"<!-- a", "b --><p>"}, {"c[<!-- a]", "c[b -->] m[<p] m[>]"}},
    };
    for (const TCase& c : cases) {
        // Declared outside the loop over the lines, so what one line leaves open reaches the next.
        // In the Pascal case "x { open" leaves the comment open, "still" is comment from end to
        // end, and "shut } begin" closes it after the brace, which lets begin be a keyword again.
        int state = 0;
        for (std::size_t i = 0; i < c.Lines.size(); ++i) {
            const QString line = QString::fromUtf8(c.Lines[i]);
            EXPECT_EQ(Describe(line, ScanSyntax(SyntaxRules(c.Language), line, state)),
                      QString::fromUtf8(c.Expected[i]))
                << c.Lines[i];
        }
        // The last line of each case closes what the first one opened.
        EXPECT_EQ(state, 0);
    }
}

// A form with one memo on it, made anew for each test. Form has to stay declared before Memo,
// because members are initialised in order and Memo's initialiser already uses the form. The form
// is released through TObject::Free, hence the deleter of its own.
struct CodeEditor : ::testing::Test {
    std::unique_ptr<TForm, void (*)(TForm*)> Form{TCommonCustomForm::Create<TForm>(nullptr),
                                                  [](TForm* f) { TObject::Free(f); }};
    TUxMemo* Memo = new TUxMemo(Form.get());
    CodeEditor() { Memo->SetParent(Form.get()); }
    QPlainTextEdit* Editor() const { return static_cast<QPlainTextEdit*>(Memo->EmbeddedWidget()); }
    // The colour the editor gives the character at column of the first line.
    QColor ColourAt(int column) const {
        // Highlighting is kept in the extra formats of the block's layout and not in the character
        // formats of the document, so the colours are looked up there.
        const QTextBlock block = Editor()->document()->firstBlock();
        for (const QTextLayout::FormatRange& r : block.layout()->formats())
            if (column >= r.start && column < r.start + r.length) return r.format.foreground().color();
        // An invalid colour means that no span covers the column; the tests use this to tell
        // uncoloured text.
        return {};
    }
};

TEST_F(CodeEditor, TheExtensionMapPicksTheLanguageOfAFile) {
    // The console's map, in its order.
    const std::pair<const char*, TUxMemoLanguage> map[] = {
        {".bat", mlBat},       {".cs", mlCsharp},     {".css", mlCSS},
        {".html", mlHtml},     {".js", mlJavascript}, {".json", mlJSON},
        {".txt", mlPlainText}, {".ts", mlTypeScript}, {".xml", mlXml},
    };
    for (const auto& [ext, language] : map) Memo->AddExtension(QString::fromLatin1(ext), language);
    // No language is given for these, and .PAS is expected to come out as Pascal below, so that is
    // the default of AddExtension.
    for (const char* ext : {".pas", ".dpr", ".dfm", ".fmx", ".inc", ".dproj"})
        Memo->AddExtension(QString::fromLatin1(ext));
    EXPECT_EQ(Memo->LanguageOfFile(QStringLiteral("/p/Unit1.PAS")), mlPascal) << "letter case is ignored";
    // The dot in the folder name must not be taken for the start of the extension.
    EXPECT_EQ(Memo->LanguageOfFile(QStringLiteral("a.b/site.json")), mlJSON);
    EXPECT_EQ(Memo->LanguageOfFile(QStringLiteral("notes.md"), mlPython), mlPython)
        << "unknown: the fallback";
    EXPECT_EQ(Memo->LanguageOfFile(QStringLiteral("Makefile")), mlPlainText);

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Source.js"));
    Memo->Lines()->Add(QStringLiteral("var x = 1;"));
    Memo->SaveToFile(file);
    // Emptied before loading, so the line found afterwards can only come from the file. The test
    // never calls SetLanguage, so the language can only come from the .js in the file's name.
    Memo->Lines()->Clear();
    Memo->LoadFromFile(file);
    EXPECT_EQ(Memo->Language(), mlJavascript);
    EXPECT_EQ(Memo->Lines()->Strings(0), QStringLiteral("var x = 1;"));
}

TEST_F(CodeEditor, TheEditorColoursItsTextInTheLanguageAndThemeChosen) {
    // Column 0 lies in the keyword. The comment starts at column 6, so column 7 is its second
    // slash.
    Memo->Lines()->Add(QStringLiteral("begin // x"));
    EXPECT_FALSE(ColourAt(0).isValid()) << "plain text until a language is chosen";
    Memo->SetLanguage(mlPascal);
    EXPECT_EQ(ColourAt(0), ToQColor(Memo->SyntaxColor(TSyntaxKind::Keyword)));
    EXPECT_EQ(ColourAt(7), ToQColor(Memo->SyntaxColor(TSyntaxKind::Comment)));
    const QColor light = ColourAt(0);
    // The text is not touched between the two readings, so the change of theme alone has to
    // recolour it.
    Memo->SetTheme(TUxMemoTheme::Dark);
    EXPECT_NE(ColourAt(0), light);
    EXPECT_EQ(Editor()->palette().color(QPalette::Base), QColor(0x1E, 0x1E, 0x1E));
    Memo->SetLanguage(mlJavascript);
    EXPECT_FALSE(ColourAt(0).isValid()) << "begin is no JavaScript keyword";

    Memo->SetTabWidth(2);
    EXPECT_DOUBLE_EQ(Editor()->tabStopDistance(),
                     QFontMetricsF(Editor()->font()).horizontalAdvance(u' ') * 2);
    // Word wrap at a column: the text area ends at the column.
    Memo->SetBounds(0, 0, 1200, 100);
    // The bounds leave room for far more than 80 characters, so the width measured below comes
    // from the wrap column. The lower limit keeps 80 characters on a line, and the upper one
    // allows less than 30 pixels beyond them.
    Memo->SetWordWrapColumn(80);
    EXPECT_TRUE(Memo->WordWrap());
    const double column = QFontMetricsF(Editor()->font()).horizontalAdvance(u'x') * 80;
    EXPECT_GE(Editor()->viewport()->width(), column);
    EXPECT_LT(Editor()->viewport()->width(), column + 30);
    Memo->SetReadOnly(true);
    EXPECT_TRUE(Editor()->isReadOnly());
    EXPECT_EQ(Memo->ActiveSource(), -1);
}

} // namespace
