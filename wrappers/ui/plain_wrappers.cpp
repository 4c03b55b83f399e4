/*
 * Describes the plain wrapper classes to the reflection system, so that their constructors, added
 * properties and tags can be reached by name. PlainWrapperClasses hands the registries the class
 * list, and a KV_REFLECT block for each class in that list describes its members. A new wrapper
 * therefore needs both a list entry and a block.
 */
#include "wrappers/ui/plain_wrappers.h"

#include "platform/rtl/reflection_builder.h"

namespace kv {

const std::vector<TClass>& PlainWrapperClasses() {
    // Built on the first call and then kept, so the returned reference stays valid. Wrappers that
    // share a base, such as TKvCheckBox and TKvOrCheckBox, still need separate entries.
    static const std::vector<TClass> classes = {
        TKvOrButton::StaticClass(),
        TKvOrLabel::StaticClass(),
        TKvSyntaxMemo::StaticClass(),
        TKvExpander::StaticClass(),
        TKvRadioButton::StaticClass(),
        TKvCheckBox::StaticClass(),
        TKvRecTangle::StaticClass(),
        TKvCircle::StaticClass(),
        TKvImage::StaticClass(),
        TKvTimer::StaticClass(),
        TKvBitMapListAnimation::StaticClass(),
        TKvOrPanel::StaticClass(),
        TKvOrCheckBox::StaticClass(),
        TKvOrImage::StaticClass(),
        TKvVertScrollBox::StaticClass(),
        TKvHorzScrollBox::StaticClass(),
        TKVFramedScrollBox::StaticClass(),
        TKvStringList::StaticClass(),
        TKvWebBrowser::StaticClass(),
        TKvQRCodeGenerator::StaticClass(),
        TKvHTMLText::StaticClass(),
        TKvMediaPlayer::StaticClass(),
    };
    return classes;
}

KV_REFLECT(TKvOrButton) {
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
    c.Published("RzTag", &TKvOrButton::RzTag, &TKvOrButton::SetRzTag);
    KV_REFLECT_WRAPPER_TAGS(TKvOrButton);
}

KV_REFLECT(TKvOrLabel) {
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
    c.Published("RzFocusControl", &TKvOrLabel::RzFocusControl, &TKvOrLabel::SetRzFocusControl);
    KV_REFLECT_WRAPPER_TAGS(TKvOrLabel);
}

// There is no tag line in this block or the next, because neither class declares KV_WRAPPER_TAGS.
KV_REFLECT(TKvWebBrowser) {
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
}

KV_REFLECT(TKvQRCodeGenerator) {
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
}

// Matches the classes declared with KV_PLAIN_WRAPPER: an owner constructor and the tags. A wrapper
// with a property of its own needs a written-out block instead.
#define KV_REFLECT_PLAIN_WRAPPER(Name)                                                                       \
    KV_REFLECT(Name) {                                                                                       \
        c.VirtualConstructor<TComponent*>("Create", {"AOwner"});                                             \
        KV_REFLECT_WRAPPER_TAGS(Name);                                                                       \
    }

KV_REFLECT_PLAIN_WRAPPER(TKvSyntaxMemo)
KV_REFLECT_PLAIN_WRAPPER(TKvExpander)
KV_REFLECT_PLAIN_WRAPPER(TKvRadioButton)
KV_REFLECT_PLAIN_WRAPPER(TKvCheckBox)
KV_REFLECT_PLAIN_WRAPPER(TKvRecTangle)
KV_REFLECT_PLAIN_WRAPPER(TKvCircle)
KV_REFLECT_PLAIN_WRAPPER(TKvImage)
KV_REFLECT_PLAIN_WRAPPER(TKvTimer)
KV_REFLECT_PLAIN_WRAPPER(TKvBitMapListAnimation)
KV_REFLECT_PLAIN_WRAPPER(TKvOrPanel)
KV_REFLECT_PLAIN_WRAPPER(TKvOrCheckBox)
KV_REFLECT_PLAIN_WRAPPER(TKvOrImage)
KV_REFLECT_PLAIN_WRAPPER(TKvVertScrollBox)
KV_REFLECT_PLAIN_WRAPPER(TKvHorzScrollBox)
KV_REFLECT_PLAIN_WRAPPER(TKVFramedScrollBox)
KV_REFLECT_PLAIN_WRAPPER(TKvHTMLText)
KV_REFLECT_PLAIN_WRAPPER(TKvMediaPlayer)

#undef KV_REFLECT_PLAIN_WRAPPER

KV_REFLECT(TKvStringList) {
    // The string list takes no owner, so it registers a constructor without arguments rather than
    // the virtual one.
    c.Constructor("Create");
    KV_REFLECT_WRAPPER_TAGS(TKvStringList);
}

} // namespace kv
