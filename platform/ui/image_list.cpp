/*
 * Keeps pictures in a vector by index and shows one of them in a control through a child image.
 * That child is found again by its tag string, so a later call changes its picture instead of
 * adding another control.
 */
#include "platform/ui/image_list.h"

#include "platform/rtl/reflection_builder.h"
#include "platform/ui/bitmap.h"
#include "platform/ui/image.h"

#include <algorithm>

namespace kv {

TImageList::TImageList(TComponent* owner) : TComponent(owner) {}

int TImageList::Add(const QImage& image) {
    FImages.push_back(image);
    return Count() - 1;
}

QImage TImageList::Image(int index) const {
    if (index < 0 || index >= Count()) return QImage();
    return FImages[index];
}

namespace {

const QString kListImageName = QStringLiteral("ListImage");

} // namespace

void ShowListImage(TControl* control, const TImageList* list, int index) {
    if (!control) return;
    TImage* image = nullptr;
    for (int i = 0; i < control->ControlsCount(); ++i)
        if (auto* found = ObjectAs<TImage>(control->Controls(i)); found && found->TagString() == kListImageName)
            image = found;
    if (!image) {
        image = new TImage(control);
        image->SetTagString(kListImageName);
        image->SetHitTest(false);
        // At the control's left, so that a caption beside it stays readable.
        image->SetAlign(TAlignLayout::Left);
        // The width is the control's height less the 3 units of margin above and below, which
        // makes the picture's place square: a control 30 high gives 24. The floor of 1 covers
        // controls 7 high or lower.
        image->SetWidth(std::max(1.0f, control->Height() - 6));
        image->Margins()->SetRect(TRectF(3, 3, 3, 3));
        image->SetParent(control);
    }
    // No list, like an index outside it, gives a null picture, so the image control stays but its
    // old picture is replaced.
    image->Bitmap()->SetImage(list ? list->Image(index) : QImage());
    image->Repaint();
}

KV_REFLECT(TImageList) {
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
    c.Property("Count", &TImageList::Count);
}

} // namespace kv
