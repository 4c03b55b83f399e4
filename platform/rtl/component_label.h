#pragma once
// How messages name a component: its name, or its class name when it has
// none (scripts make many unnamed components); empty for none.

#include <QString>

namespace kv {

class TComponent;

QString ComponentLabel(const TComponent* component);

} // namespace kv
