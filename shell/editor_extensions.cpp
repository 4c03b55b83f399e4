/*
 * Registers a fixed table of file extensions with an editor, so that the editors sharing it agree
 * on the language of a file.
 */
#include "shell/editor_extensions.h"

#include "platform/packs/ux_memo.h"

#include <utility>

namespace kv {

void AddEditorExtensions(TUxMemo* AEditor) {
    // Several extensions may share a language: .dpr, .dfm and .inc are all shown as Pascal, like
    // .pas.
    static const std::pair<const char*, TUxMemoLanguage> extensions[] = {
        {".bat", mlBat},       {".cs", mlCsharp},     {".css", mlCSS},    {".html", mlHtml},
        {".js", mlJavascript}, {".json", mlJSON},     {".pas", mlPascal}, {".dpr", mlPascal},
        {".dfm", mlPascal},    {".fmx", mlPascal},    {".inc", mlPascal}, {".dproj", mlPascal},
        {".txt", mlPlainText}, {".ts", mlTypeScript}, {".xml", mlXml},
    };
    for (const auto& [extension, language] : extensions)
        AEditor->AddExtension(QString::fromLatin1(extension), language);
}

} // namespace kv
