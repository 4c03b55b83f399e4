#pragma once
// The designer's table of wrapper controls and whether each may hold child
// controls. The application object fills it whenever it is made; the form
// designer only reads it.
//
// Rows name their class, so the table stands whether or not the class is
// linked into the program; an object matches a row when its class or one
// of its ancestors bears the row's name.

#include "platform/rtl/object.h"

#include <QString>
#include <vector>

namespace kv {

struct rComp {
    QString Class_;
    bool CanParent = false;
};

// The process-wide table.
std::vector<rComp>& DesignerComponentClasses();
// Writes the table's rows again.
void FillDesignerComponentClasses();
// A form may always hold children; otherwise the first row whose class the
// object is (or descends from) decides; an object of no row may not.
bool DesignerCanParent(const TObject* object);

} // namespace kv
