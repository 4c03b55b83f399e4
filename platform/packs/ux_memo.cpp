#include "platform/packs/ux_memo.h"

#include "platform/packs/ux_memo_highlighter.h"
#include "platform/rtl/reflection_builder.h"
#include "platform/ui/application.h"

#include <QFileInfo>
#include <QGraphicsProxyWidget>
#include <QRegularExpression>
#include <QTextCursor>
#include <QTextEdit>

namespace kv {

TUxMemo::TUxMemo(TComponent* owner) : TControl(owner) {
    EnsureQtApplication();
    FEditor = new QTextEdit();
    FEditor->setAcceptRichText(false);
    FEditor->setLineWrapMode(QTextEdit::NoWrap);
    FHighlighter = new TUxMemoHighlighter(FEditor->document());
    FProxy = new QGraphicsProxyWidget(Item());
    FProxy->setWidget(FEditor);
    SetDefaultSize({200, 100});
}

TUxMemo::~TUxMemo() {
    // The proxy owns the editor, the editor's document the highlighter.
    delete FProxy;
}

QStringList TUxMemo::Lines() const {
    const QString text = FEditor->toPlainText();
    return text.isEmpty() ? QStringList() : text.split(u'\n');
}

void TUxMemo::SetLines(const QStringList& lines) {
    FEditor->setPlainText(lines.join(u'\n'));
}

void TUxMemo::AddLine(const QString& line) {
    // Line breaks inside the text make lines of their own.
    QString normal = line;
    normal.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    QTextCursor cursor(FEditor->document());
    cursor.movePosition(QTextCursor::End);
    if (!FEditor->document()->isEmpty()) cursor.insertBlock();
    cursor.insertText(normal);
}

QString TUxMemo::Text() const {
    return Lines().join(QStringLiteral("\r\n"));
}

void TUxMemo::SetText(const QString& text) {
    QString normal = text;
    normal.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    FEditor->setPlainText(normal);
}

bool TUxMemo::ReadOnly() const {
    return FEditor->isReadOnly();
}

void TUxMemo::SetReadOnly(bool value) {
    FEditor->setReadOnly(value);
}

void TUxMemo::SetLanguage(TUxMemoLanguage value) {
    FLanguage = value;
    FHighlighter->SetLanguage(value);
}

QString TUxMemo::FontFamily() const {
    return FEditor->font().family();
}

void TUxMemo::SetFontFamily(const QString& value) {
    QFont font = FEditor->font();
    font.setFamily(value);
    font.setStyleHint(QFont::Monospace);
    FEditor->setFont(font);
}

void TUxMemo::SetWordWrapColumn(int value) {
    FWrapColumn = value;
    if (value <= 0) {
        FEditor->setLineWrapMode(QTextEdit::NoWrap);
        return;
    }
    FEditor->setLineWrapMode(QTextEdit::FixedColumnWidth);
    FEditor->setLineWrapColumnOrWidth(value);
    FEditor->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
}

void TUxMemo::AddExtension(const QString& extension, TUxMemoLanguage language) {
    FExtensions.emplace_back(extension.toLower(), language);
}

TUxMemoLanguage TUxMemo::LanguageOfFile(const QString& fileName, TUxMemoLanguage byDefault) const {
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix.isEmpty()) return byDefault;
    for (const auto& [extension, language] : FExtensions)
        if (extension == u'.' + suffix) return language;
    return byDefault;
}

void TUxMemo::BoundsChanged() {
    TControl::BoundsChanged();
    FProxy->resize(double(Width()), double(Height()));
}

void TUxMemo::VisibleChanged() {
    TControl::VisibleChanged();
    FProxy->setVisible(Visible());
}

KV_REFLECT(TUxMemo) {
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
    c.Property("Text", &TUxMemo::Text, &TUxMemo::SetText, mvPublished);
    c.Property("ReadOnly", &TUxMemo::ReadOnly, &TUxMemo::SetReadOnly, mvPublished);
    c.Property("WordWrapColumn", &TUxMemo::WordWrapColumn, &TUxMemo::SetWordWrapColumn, mvPublished);
    c.Method("AddLine", &TUxMemo::AddLine, {"Line"});
}

} // namespace kv
