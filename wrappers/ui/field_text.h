#pragma once
// How the scripts' edits read their text as a value of their field type:
// a number in the user's format settings (0 for "", "+", "-", "INF" and
// what does not convert, never an error), and whether the text counts as
// no value (blank for texts; blank, "0" or zero for numbers; never for the
// other types).

#include "wrappers/ui/control_wrappers.h"

#include <QString>

namespace kv {

double FieldTextAsFloat(const QString& text);
bool FieldTextIsNull(TTypeOfField type, const QString& text);

} // namespace kv
