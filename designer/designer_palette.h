#pragma once
// The designer's palette: the insertable control classes in the order the
// palette page lists them, each with whether it may hold child controls.
// It is the environment's designer class table under the designer's name
// (one table, filled by the application object).

#include "environment/designer_class_table.h"

#include <vector>

namespace kv {

using rDesignerPaletteRow = rComp; // Class_ is the control class, CanParent whether it is a container

inline std::vector<rDesignerPaletteRow>& DesignerPalette() { return DesignerComponentClasses(); }

} // namespace kv
