#pragma once
// Whether a control shows a picture, as a person looking at the form sees
// it: the form is drawn as it shows, and the middle of the control holds
// marks of clearly different brightness (a caption-less button's icon),
// where a blank button shows only its flat or slightly shaded face.

#include "platform/ui/bitmap.h"
#include "platform/ui/control.h"
#include "platform/ui/form.h"

#include <QImage>
#include <algorithm>
#include <memory>

namespace kv::test {

inline bool ShowsAGlyph(TCommonCustomForm* AForm, TControl* AControl) {
    const std::unique_ptr<TBitmap> shot(AForm->MakeScreenshot());
    const QImage& image = shot->Image();
    const TRectF r = AControl->AbsoluteRect();
    const TPointF c = r.CenterPoint();
    const int half = int(std::min({r.Width(), r.Height(), 24.0f}) / 2);
    int lightest = 0, darkest = 255;
    for (int y = int(c.Y) - half; y < int(c.Y) + half; ++y)
        for (int x = int(c.X) - half; x < int(c.X) + half; ++x) {
            if (!image.rect().contains(x, y)) continue;
            const int grey = qGray(image.pixel(x, y));
            lightest = std::max(lightest, grey);
            darkest = std::min(darkest, grey);
        }
    return lightest - darkest > 60;
}

} // namespace kv::test
