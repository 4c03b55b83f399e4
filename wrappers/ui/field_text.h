#pragma once
// How the scripts' edits read their text as a value of their field type:
// a number as the one reader of typed numbers reads it (0 for "", "-",
// "INF" and what is no number, never an error), and whether the text counts as
// no value (blank for texts; blank, "0" or zero for numbers; never for the
// other types).

#include "wrappers/ui/control_wrappers.h"

#include <QString>

namespace kv {

double FieldTextAsFloat(const QString& text);
bool FieldTextIsNull(TTypeOfField type, const QString& text);

} // namespace kv
