#pragma once
// The scripts' page control: the extras' page control with its tabs 15
// below its top edge, whose pages hold TKvPageControlContainers, so the
// container AddContainer hands out carries the free tags too.

#include "platform/packs/ux_page_control.h"
#include "wrappers/ui/wrapper_tags.h"

namespace kv {

class TKvPageControlContainer : public TUxPageControlContainer {
    KV_OBJECT(TKvPageControlContainer, TUxPageControlContainer)
public:
    explicit TKvPageControlContainer(TComponent* AOwner) : TUxPageControlContainer(AOwner) {}
    KV_WRAPPER_TAGS
};

class TKvPageControl : public TUxPageControl {
    KV_OBJECT(TKvPageControl, TUxPageControl)
public:
    explicit TKvPageControl(TComponent* AOwner);
    // Adds a page and returns the container of its content.
    TKvPageControlContainer* AddContainer();

    KV_WRAPPER_TAGS

protected:
    TUxPageControlContainer* CreateContainer() override;
};

// The classes of this file, for the registries.
const std::vector<TClass>& PageControlClasses();

} // namespace kv
