#pragma once
// Share items and the share sheet. Linux has no system share sheet: ours is
// a small dialog that copies the texts and the picture to the clipboard,
// saves the items to a folder, or opens a file with its program. Tests
// install a sheet of their own.

#include <QImage>
#include <QString>
#include <functional>
#include <vector>

namespace kv {

struct TUxShareItem {
    enum TKind : std::uint8_t { skText, skFile, skImage } Kind = skText;
    QString Text;     // a text item
    QString FileName; // a file item
    QImage Image;     // a picture item
};

using TUxShareSheet = std::function<void(const std::vector<TUxShareItem>& items)>;
// The sheet in use; returns the previous one. Null restores ours.
TUxShareSheet SetShareSheet(TUxShareSheet sheet);

class TUxShareItems {
public:
    void AddText(const QString& text) { FItems.push_back({TUxShareItem::skText, text, {}, {}}); }
    void AddFile(const QString& fileName) { FItems.push_back({TUxShareItem::skFile, {}, fileName, {}}); }
    void AddImage(const QImage& image) { FItems.push_back({TUxShareItem::skImage, {}, {}, image}); }
    void Clear() { FItems.clear(); }
    const std::vector<TUxShareItem>& Items() const { return FItems; }
    // Offers the items in the order added; they stay in the list.
    void Share() const;

private:
    std::vector<TUxShareItem> FItems;
};

} // namespace kv
