/*
 * Makes the page control create its own container class for its pages, and publishes both classes
 * to scripts.
 */
#include "wrappers/ui/page_control.h"

#include "platform/rtl/reflection_builder.h"

namespace kv {

TKvPageControl::TKvPageControl(TComponent* AOwner) : TUxPageControl(AOwner) {
    TabSize()->Margins()->SetTop(15);
}

TKvPageControlContainer* TKvPageControl::AddContainer() {
    // The page's container comes from the CreateContainer override, which is what lets this cast
    // to TKvPageControlContainer succeed.
    return ObjectAs<TKvPageControlContainer>(Pages()->Add()->Container());
}

// Must keep returning TKvPageControlContainer or a descendant, because AddContainer hands out that
// type.
TUxPageControlContainer* TKvPageControl::CreateContainer() {
    return new TKvPageControlContainer(nullptr);
}

const std::vector<TClass>& PageControlClasses() {
    static const std::vector<TClass> classes = {TKvPageControl::StaticClass(),
                                                TKvPageControlContainer::StaticClass()};
    return classes;
}

KV_REFLECT(TKvPageControlContainer) {
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
    KV_REFLECT_WRAPPER_TAGS(TKvPageControlContainer);
}

KV_REFLECT(TKvPageControl) {
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
    c.Method("AddContainer", &TKvPageControl::AddContainer);
    KV_REFLECT_WRAPPER_TAGS(TKvPageControl);
}

} // namespace kv
