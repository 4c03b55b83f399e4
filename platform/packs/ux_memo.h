#pragma once
// TUxMemo: the code editor. A memo (Lines, Text, ReadOnly, the change
// events) whose text is coloured in the syntax of Language, in a light or
// a dark theme, with a tab width in characters and, with WordWrap, lines
// wrapped at WordWrapColumn characters (0: at the editor's edge).
//
// The extension map says which language a file name's extension selects
// (AddExtension, LanguageOfFile: the first entry added for an extension
// counts); LoadFromFile takes the language of the file it loads. ActiveSource -1 means the editor edits its
// own text.

#include "platform/packs/syntax_rules.h"
#include "platform/ui/memo.h"

#include <utility>
#include <vector>

namespace kv {

class TCodeHighlighter;

enum class TUxMemoTheme : std::uint8_t { Light, Dark };
const TTypeInfo* KvTypeInfo(const TUxMemoLanguage*);
const TTypeInfo* KvTypeInfo(const TUxMemoTheme*);

class TUxMemo : public TCustomMemo {
    KV_OBJECT(TUxMemo, TCustomMemo)
public:
    explicit TUxMemo(TComponent* owner);
    ~TUxMemo() override;

    TUxMemoLanguage Language() const { return FLanguage; }
    void SetLanguage(TUxMemoLanguage value);
    TUxMemoTheme Theme() const { return FTheme; }
    void SetTheme(TUxMemoTheme value);
    int TabWidth() const { return FTabWidth; }
    void SetTabWidth(int value);
    int WordWrapColumn() const { return FWrapColumn; }
    // Wraps words at the column; 0 turns word wrap off.
    void SetWordWrapColumn(int value);
    int ActiveSource() const { return FActiveSource; }
    void SetActiveSource(int value) { FActiveSource = value; }
    // The font's family; the editor's font name is the same setting.
    QString FontFamily() const;
    void SetFontFamily(const QString& value);
    QString FontName() const { return FontFamily(); }
    void SetFontName(const QString& value) { SetFontFamily(value); }
    // One more line after the last one (a text with line breaks adds one
    // line for each).
    void AddLine(const QString& line);

    // ext is ".pas" (the dot optional, letter case ignored).
    void AddExtension(const QString& ext, TUxMemoLanguage language = mlPascal);
    void ClearExtensions() { FExtensions.clear(); }
    int ExtensionCount() const { return static_cast<int>(FExtensions.size()); }
    // The language the map gives the file's extension, else fallback.
    TUxMemoLanguage LanguageOfFile(const QString& fileName, TUxMemoLanguage fallback = mlPlainText) const;
    void LoadFromFile(const QString& fileName);
    void SaveToFile(const QString& fileName) const;

    // The colour the editor gives a kind of span in the current theme.
    TAlphaColor SyntaxColor(TSyntaxKind kind) const;

protected:
    void UpdateWidget() override;

private:
    TCodeHighlighter* FHighlighter = nullptr;
    std::vector<std::pair<QString, TUxMemoLanguage>> FExtensions;
    TUxMemoLanguage FLanguage = mlPlainText;
    TUxMemoTheme FTheme = TUxMemoTheme::Light;
    int FTabWidth = 4;
    int FWrapColumn = 0;
    int FActiveSource = -1;
};

} // namespace kv
