#pragma once
// TUxMemo: the code editor of the component pack. A real text editor
// (QTextEdit, plain text only) inside the form's scene, filling the control's bounds,
// with syntax highlighting per language, word wrap at a column, a font, a
// read-only state and a map from file extensions to languages.
//
// The editor widget is made with the control; Lines are the editor's text
// split at line breaks.

#include "platform/ui/control.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class QGraphicsProxyWidget;
class QTextEdit;

namespace kv {

enum TUxMemoLanguage : std::uint8_t {
    mlPlainText,
    mlBat,
    mlCsharp,
    mlCSS,
    mlHtml,
    mlJavascript,
    mlJSON,
    mlPascal,
    mlTypeScript,
    mlXml,
};

class TUxMemoHighlighter;

class TUxMemo : public TControl {
    KV_OBJECT(TUxMemo, TControl)
public:
    explicit TUxMemo(TComponent* owner);
    ~TUxMemo() override;

    QStringList Lines() const;
    void SetLines(const QStringList& lines);
    // One more line after the last one.
    void AddLine(const QString& line);
    QString Text() const;
    void SetText(const QString& text);

    bool ReadOnly() const;
    void SetReadOnly(bool value);

    TUxMemoLanguage Language() const { return FLanguage; }
    void SetLanguage(TUxMemoLanguage value);

    QString FontFamily() const;
    void SetFontFamily(const QString& value);
    // Wraps words at the column (0: no wrap).
    int WordWrapColumn() const { return FWrapColumn; }
    void SetWordWrapColumn(int value);

    // The file extensions' languages, in the order added; the language of
    // a file name by its extension (the default when none matches).
    void AddExtension(const QString& extension, TUxMemoLanguage language);
    int ExtensionCount() const { return static_cast<int>(FExtensions.size()); }
    TUxMemoLanguage LanguageOfFile(const QString& fileName, TUxMemoLanguage byDefault = mlPlainText) const;

    // The source shown (-1: the editor's own text).
    int ActiveSource() const { return FActiveSource; }
    void SetActiveSource(int value) { FActiveSource = value; }

    // The editor widget itself (tests type into it, the designer reads it).
    QTextEdit* Editor() const { return FEditor; }

protected:
    void BoundsChanged() override;
    void VisibleChanged() override;

private:
    QGraphicsProxyWidget* FProxy = nullptr;
    QTextEdit* FEditor = nullptr;
    TUxMemoHighlighter* FHighlighter = nullptr;
    TUxMemoLanguage FLanguage = mlPlainText;
    int FWrapColumn = 0;
    int FActiveSource = -1;
    std::vector<std::pair<QString, TUxMemoLanguage>> FExtensions;
};

} // namespace kv
