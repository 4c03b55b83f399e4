/*
 * Turns a plain text editor into a code editor with themes, syntax colours, tab width and a wrap
 * column. The setters store a value and then push it out: UpdateWidget applies font, palette, tabs
 * and wrapping to the Qt widget, while rehighlighting recolours the text. The highlighter keeps no
 * settings of its own and asks the memo for language and colours block by block. Loading a file
 * also picks the language from a table of extensions that the caller fills.
 */
#include "platform/packs/ux_memo.h"

#include "platform/rtl/reflection_builder.h"

#include <QFileInfo>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSyntaxHighlighter>
#include <cmath>

namespace kv {

namespace {

// Colours as 0xAARRGGBB. Back and Text go to the widget's palette, the others to the highlighter.
// The tables below fill the fields by position, so a new field needs its value at the same place
// in both.
struct TPalette {
    std::uint32_t Back, Text, Keyword, Comment, String, Number, Markup;
};

const TPalette& ThemePalette(TUxMemoTheme theme) {
    static const TPalette light{0xFFFFFFFF, 0xFF000000, 0xFF00008B, 0xFF008000,
                                0xFFA31515, 0xFF098658, 0xFF800000};
    static const TPalette dark{0xFF1E1E1E, 0xFFD4D4D4, 0xFF569CD6, 0xFF6A9955,
                               0xFFCE9178, 0xFFB5CEA8, 0xFFC586C0};
    return theme == TUxMemoTheme::Dark ? dark : light;
}

TAlphaColor KindColor(const TPalette& p, TSyntaxKind kind) {
    switch (kind) {
    case TSyntaxKind::Keyword: return AlphaColor(p.Keyword);
    case TSyntaxKind::Comment: return AlphaColor(p.Comment);
    case TSyntaxKind::String: return AlphaColor(p.String);
    case TSyntaxKind::Number: return AlphaColor(p.Number);
    case TSyntaxKind::Markup: return AlphaColor(p.Markup);
    }
    return AlphaColor(p.Text);
}

// The editor lays its text out WrapColumn characters wide when that is
// narrower than the view: the view ends at the column.
class TCodeEdit final : public QPlainTextEdit {
public:
    int WrapColumn = 0;
    void ApplyWrapColumn() {
        // The right margin is whatever the column leaves over. With a room of 800, characters 8
        // wide, column 80 and a document margin of 4, the text needs 648 and the margin is 152. A
        // column wider than the room gives 0, and the text wraps at the view's edge.
        int margin = 0;
        if (lineWrapMode() != NoWrap && WrapColumn > 0) {
            const qreal column =
                QFontMetricsF(font()).horizontalAdvance(u'x') * WrapColumn + 2 * document()->documentMargin();
            const int room = contentsRect().width() -
                             (verticalScrollBar()->isVisible() ? verticalScrollBar()->width() : 0);
            margin = std::max(0, room - int(std::ceil(column)));
        }
        // Changing the margins resizes the viewport, which leads back here through resizeEvent.
        // The comparison ends that round once the margin is right.
        if (viewportMargins().right() != margin) setViewportMargins(0, 0, margin, 0);
    }

protected:
    void resizeEvent(QResizeEvent* e) override {
        // The base class goes first because it may show or hide the scroll bar whose width the
        // margin depends on.
        QPlainTextEdit::resizeEvent(e);
        ApplyWrapColumn();
    }
};

// The face the editor falls back on when the one asked for is not
// fixed-pitch here. The desktop's monospace face is not always one that Qt
// takes for fixed-pitch (Noto Sans Mono is not), so the font database's
// families are searched: Monoid, the monospace face the setup installs,
// first, then the desktop's, then any other.
QString FixedPitchFamily() {
    // Searched once per process, as the initialiser of a static; fonts installed later are not
    // noticed.
    static const QString found = [] {
        const QString desktop = QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
        const QStringList installed = QFontDatabase::families();
        QStringList candidates{QStringLiteral("Monoid"), desktop};
        candidates += installed;
        for (const QString& family : candidates)
            if (installed.contains(family) && QFontDatabase::isFixedPitch(family)) return family;
        // With no fixed-pitch family at all, the desktop's choice is still better than none.
        return desktop;
    }();
    return found;
}

} // namespace

// Colours one block at a time as Qt asks for it. The integer state stored with each block carries
// unfinished constructs to the next, and Qt goes on to the following block when that state
// changes.
class TCodeHighlighter final : public QSyntaxHighlighter {
public:
    TCodeHighlighter(TUxMemo* memo, QTextDocument* document) : QSyntaxHighlighter(document), FMemo(memo) {}

protected:
    void highlightBlock(const QString& text) override {
        // Qt reports -1 for the first block and for those not yet scanned; the scanner starts from
        // 0.
        int state = std::max(0, previousBlockState());
        const std::vector<TSyntaxSpan> spans = ScanSyntax(SyntaxRules(FMemo->Language()), text, state);
        for (const TSyntaxSpan& span : spans) {
            // A fresh format per span, so bold or italic does not carry over to the next. Text
            // outside the spans keeps the palette's colour.
            QTextCharFormat format;
            format.setForeground(ToQColor(FMemo->SyntaxColor(span.Kind)));
            if (span.Kind == TSyntaxKind::Keyword) format.setFontWeight(QFont::Bold);
            if (span.Kind == TSyntaxKind::Comment) format.setFontItalic(true);
            setFormat(span.Start, span.Length, format);
        }
        setCurrentBlockState(state);
    }

private:
    TUxMemo* FMemo;
};

// The widget made here is always a TCodeEdit, which the cast in UpdateWidget depends on.
TUxMemo::TUxMemo(TComponent* owner) : TCustomMemo(owner, new TCodeEdit) {
    // A code editor keeps its own font, whatever the style says.
    SetStyledSettings({});
    TextSettings()->SetWordWrap(false);
    TextSettings()->Font()->SetFamily(QStringLiteral("monospace"));
    // The document becomes the highlighter's Qt parent and deletes it, so the memo's pointer does
    // not own it.
    FHighlighter = new TCodeHighlighter(this, Editor()->document());
    // Calls made by the setters above stop early for want of a highlighter, so the settings are
    // applied here in full.
    UpdateWidget();
}

TUxMemo::~TUxMemo() = default;

void TUxMemo::SetLanguage(TUxMemoLanguage value) {
    // mlXml has to stay the last language: any value above it is taken for plain text.
    if (value > mlXml) value = mlPlainText;
    if (value == FLanguage) return;
    FLanguage = value;
    FHighlighter->rehighlight();
}

void TUxMemo::SetTheme(TUxMemoTheme value) {
    if (value == FTheme) return;
    FTheme = value;
    // Both steps are needed: the palette covers background and plain text, but the highlighted
    // spans hold colours already resolved from the old theme.
    UpdateWidget();
    FHighlighter->rehighlight();
}

void TUxMemo::SetTabWidth(int value) {
    FTabWidth = std::clamp(value, 1, 16);
    UpdateWidget();
}

void TUxMemo::SetWordWrapColumn(int value) {
    // Stored before SetWordWrap, whose widget update reads it. A column above 0 switches wrapping
    // on, and 0 or less switches it off; going from 80 to 100 leaves wrapping as it is and only
    // refreshes the margin.
    FWrapColumn = std::max(0, value);
    if (WordWrap() != (FWrapColumn > 0))
        SetWordWrap(FWrapColumn > 0); // updates the widget
    else
        UpdateWidget();
}

QString TUxMemo::FontFamily() const {
    return TextSettings()->Font()->Family();
}

void TUxMemo::SetFontFamily(const QString& value) {
    TextSettings()->Font()->SetFamily(value);
}

// The pair \r\n is tried first, so it counts as one break. An empty text adds one blank line, and
// a trailing break adds a blank line after the text.
void TUxMemo::AddLine(const QString& line) {
    // A text with line breaks in it becomes as many lines, as in the editor.
    static const QRegularExpression breaks(QStringLiteral("\r\n|\n|\r"));
    Lines()->AddStrings(line.split(breaks));
}

TAlphaColor TUxMemo::SyntaxColor(TSyntaxKind kind) const {
    return KindColor(ThemePalette(FTheme), kind);
}

void TUxMemo::UpdateWidget() {
    TCustomMemo::UpdateWidget();
    if (!FHighlighter) return; // the memo's own construction
    auto* editor = static_cast<TCodeEdit*>(Editor());
    // A code editor's face must be monospaced: a family this system lacks
    // (Windows' "Consolas") is drawn in a fixed-pitch face it has.
    QFont font = editor->font();
    font.setStyleHint(QFont::TypeWriter);
    // QFontInfo describes the font really found, not the one requested. Only the widget gets the
    // substitute; FontFamily still returns the name that was set.
    if (!QFontInfo(font).fixedPitch()) font.setFamily(FixedPitchFamily());
    editor->setFont(font);
    const TPalette& colours = ThemePalette(FTheme);
    QPalette palette = editor->palette();
    palette.setColor(QPalette::Base, ToQColor(AlphaColor(colours.Back)));
    palette.setColor(QPalette::Text, ToQColor(AlphaColor(colours.Text)));
    editor->setPalette(palette);
    // Measured with the editor's final font, so this has to follow setFont, as does the wrap
    // column below.
    editor->setTabStopDistance(QFontMetricsF(editor->font()).horizontalAdvance(u' ') * FTabWidth);
    editor->WrapColumn = FWrapColumn;
    editor->ApplyWrapColumn();
}

// Brings "PAS", ".pas" and " .Pas " to the same key, ".pas". Entries are appended without a check
// for duplicates, and LanguageOfFile takes the first match, so an earlier entry wins.
void TUxMemo::AddExtension(const QString& ext, TUxMemoLanguage language) {
    QString key = ext.trimmed().toLower();
    if (!key.startsWith(u'.')) key.prepend(u'.');
    FExtensions.emplace_back(key, language);
}

TUxMemoLanguage TUxMemo::LanguageOfFile(const QString& fileName, TUxMemoLanguage fallback) const {
    // Only the part after the last dot counts: "a.tar.gz" is looked up as ".gz".
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix.isEmpty()) return fallback;
    for (const auto& [extension, language] : FExtensions)
        if (extension == u'.' + suffix) return language;
    return fallback;
}

void TUxMemo::LoadFromFile(const QString& fileName) {
    Lines()->LoadFromFile(fileName);
    // The current language is the fallback, so an unknown extension leaves it unchanged. It is set
    // after the load, so a load that throws does not switch it.
    SetLanguage(LanguageOfFile(fileName, FLanguage));
}

void TUxMemo::SaveToFile(const QString& fileName) const {
    Lines()->SaveToFile(fileName);
}

KV_REFLECT_ENUM(TUxMemoLanguage, "mlPlainText", "mlBat", "mlCpp", "mlCsharp", "mlCSS", "mlHtml",
                "mlJavascript", "mlJSON", "mlKotlin", "mlPascal", "mlPython", "mlSQL", "mlSwift",
                "mlTypeScript", "mlXml")
KV_REFLECT_ENUM(TUxMemoTheme, "Light", "Dark")

KV_REFLECT(TUxMemo) {
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
    c.Published("Language", &TUxMemo::Language, &TUxMemo::SetLanguage).Default(mlPlainText);
    c.Published("Theme", &TUxMemo::Theme, &TUxMemo::SetTheme).Default(TUxMemoTheme::Light);
    c.Published("TabWidth", &TUxMemo::TabWidth, &TUxMemo::SetTabWidth).Default(4);
    c.Published("WordWrapColumn", &TUxMemo::WordWrapColumn, &TUxMemo::SetWordWrapColumn).Default(0);
    c.Published("ActiveSource", &TUxMemo::ActiveSource, &TUxMemo::SetActiveSource).Default(-1);
    // The default repeats what the constructor sets; the two have to agree.
    c.Published("WordWrap", &TTextControl::WordWrap, &TTextControl::SetWordWrap).Default(false);
    c.Property("FontFamily", &TUxMemo::FontFamily, &TUxMemo::SetFontFamily);
    c.Property("FontName", &TUxMemo::FontName, &TUxMemo::SetFontName);
    c.Property("ExtensionCount", &TUxMemo::ExtensionCount);
    c.Method("AddLine", &TUxMemo::AddLine, {"ALine"});
    c.Method("AddExtension", &TUxMemo::AddExtension, {"AExt", "ALanguage"});
    c.Method("ClearExtensions", &TUxMemo::ClearExtensions);
    c.Method("LanguageOfFile", &TUxMemo::LanguageOfFile, {"AFileName", "ADefault"});
    c.Method("LoadFromFile", &TUxMemo::LoadFromFile, {"AFileName"});
    c.Method("SaveToFile", &TUxMemo::SaveToFile, {"AFileName"});
}

} // namespace kv
