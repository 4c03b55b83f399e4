/*
 * Picks the text that stands for a component, coping with null and unnamed ones.
 */
#include "platform/rtl/component_label.h"

#include "platform/rtl/component.h"

namespace kv {

QString ComponentLabel(const TComponent* component) {
    if (!component) return QString();
    return component->Name().isEmpty() ? component->ClassName() : component->Name();
}

} // namespace kv
