/*
 * Makes the animated picture classes known to scripts: one list names the classes, and the
 * reflection blocks publish their constructors and the methods that read an animation's state.
 */
#include "wrappers/ui/animated_images.h"

#include "platform/rtl/reflection_builder.h"

namespace kv {

const std::vector<TClass>& AnimatedImageClasses() {
    // Built on the first call and shared afterwards; the GIF ancestors stand before TkvGIFImage,
    // which derives from TGIFImage.
    static const std::vector<TClass> classes = {TGIFData::StaticClass(), TGIFImageData::StaticClass(), TGIFImage::StaticClass(),
                                                TkvGIFImage::StaticClass(),     TKvAnimatedImage::StaticClass(),
                                                TkvAnimatedPaintBox::StaticClass()};
    return classes;
}

KV_REFLECT(TkvGIFImage) {
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
}

KV_REFLECT(TKvAnimatedImage) {
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
    c.Method("FixedProgress", &TKvAnimatedImage::FixedProgress);
    c.Method("Loop", &TKvAnimatedImage::Loop);
    c.Method("Progress", &TKvAnimatedImage::Progress);
    c.Method("RunningAnimation", &TKvAnimatedImage::RunningAnimation);
    // Pairs with KV_WRAPPER_TAGS in the class declaration; a class needs both or neither.
    KV_REFLECT_WRAPPER_TAGS(TKvAnimatedImage);
}

KV_REFLECT(TkvAnimatedPaintBox) {
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
    // Animate and FixedProgress read the same Enabled flag from opposite sides, so exactly one of
    // them is true at a time.
    c.Method("Animate", &TkvAnimatedPaintBox::Animate);
    c.Method("Duration", &TkvAnimatedPaintBox::Duration);
    c.Method("FixedProgress", &TkvAnimatedPaintBox::FixedProgress);
    c.Method("Loop", &TkvAnimatedPaintBox::Loop);
    c.Method("Progress", &TkvAnimatedPaintBox::Progress);
}

} // namespace kv
