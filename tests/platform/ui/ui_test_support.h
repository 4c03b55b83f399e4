#pragma once
// Helpers of the UI tests: forms of a given client size, pictures of them,
// and pixels.

#include "platform/ui/bitmap.h"
#include "platform/ui/form.h"

#include <QColor>
#include <QImage>
#include <memory>

namespace kv::test {

// A form that reads no resource, freed at the end of the scope.
struct TFormFixture {
    std::unique_ptr<TForm, void (*)(TForm*)> Form{nullptr, [](TForm* f) { TObject::Free(f); }};
    explicit TFormFixture(int width = 100, int height = 100) {
        Form.reset(TCommonCustomForm::Create<TForm>(nullptr));
        Form->SetClientWidth(width);
        Form->SetClientHeight(height);
    }
    TForm* operator->() const { return Form.get(); }
    TForm* get() const { return Form.get(); }
};

// The form's client area as a picture.
inline QImage Render(TCommonCustomForm* form) {
    std::unique_ptr<TBitmap> shot(form->MakeScreenshot());
    return shot->Image().convertToFormat(QImage::Format_ARGB32);
}

inline QColor PixelAt(const QImage& image, int x, int y) {
    return image.pixelColor(x, y);
}

// Whether two colours are equal within a tolerance per channel.
inline bool Near(const QColor& a, const QColor& b, int tolerance = 3) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance && std::abs(a.alpha() - b.alpha()) <= tolerance;
}

} // namespace kv::test
