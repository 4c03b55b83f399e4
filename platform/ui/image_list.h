#pragma once
// TImageList: pictures kept by index, for buttons and lists that show one
// of a set. A button shows a picture of a list through ShowListImage, which
// puts an image control in it that lets the clicks through.

#include "platform/rtl/component.h"

#include <QImage>
#include <vector>

namespace kv {

class TControl;

class TImageList : public TComponent {
    KV_OBJECT(TImageList, TComponent)
public:
    explicit TImageList(TComponent* owner);

    int Count() const { return int(FImages.size()); }
    int Add(const QImage& image);
    // An empty picture for an index outside the list.
    QImage Image(int index) const;
    void Clear() { FImages.clear(); }

private:
    std::vector<QImage> FImages;
};

// Shows the picture of the list's index in control (one image control
// per control, made at the first call).
void ShowListImage(TControl* control, const TImageList* list, int index);

} // namespace kv
