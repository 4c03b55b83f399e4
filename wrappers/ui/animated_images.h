#pragma once
// The script classes of the animated pictures: the GIF player, the
// animated image (Lottie or GIF) and the animated paint box, whose extra
// methods read the animation's state.

#include "platform/packs/animated_controls.h"
#include "platform/ui/gif_image.h"
#include "wrappers/ui/wrapper_tags.h"

namespace kv {

class TkvGIFImage : public TGIFImage {
    KV_OBJECT(TkvGIFImage, TGIFImage)
public:
    explicit TkvGIFImage(TComponent* AOwner) : TGIFImage(AOwner) {}
};

class TKvAnimatedImage : public TSkAnimatedImage {
    KV_OBJECT(TKvAnimatedImage, TSkAnimatedImage)
public:
    explicit TKvAnimatedImage(TComponent* AOwner) : TSkAnimatedImage(AOwner) {}
    bool FixedProgress() const { return !Animation()->Enabled(); }
    bool Loop() const { return Animation()->Loop(); }
    double Progress() const { return Animation()->Progress(); }
    bool RunningAnimation() const { return Animation()->Running(); }

    KV_WRAPPER_TAGS
};

class TkvAnimatedPaintBox : public TSkAnimatedPaintBox {
    KV_OBJECT(TkvAnimatedPaintBox, TSkAnimatedPaintBox)
public:
    explicit TkvAnimatedPaintBox(TComponent* AOwner) : TSkAnimatedPaintBox(AOwner) {}
    bool Animate() const { return Animation()->Enabled(); }
    double Duration() const { return Animation()->Duration(); }
    bool FixedProgress() const { return !Animation()->Enabled(); }
    bool Loop() const { return Animation()->Loop(); }
    double Progress() const { return Animation()->Progress(); }
};

// With their ancestors TGIFImage, TGIFData and TGIFImageData.
const std::vector<TClass>& AnimatedImageClasses();

} // namespace kv
