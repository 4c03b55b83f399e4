#pragma once
// The colour texts scripts write ("#RRGGBB", the "#" optional) read as an
// opaque 32-bit colour $FFRRGGBB. One reader for every place that takes
// such a text.

#include <QString>
#include <cstdint>

namespace kv {

// Removes the first "#" and reads the pairs 1-2, 3-4 and 5-6 as hexadecimal
// bytes; fewer than six digits or a character that is no hexadecimal digit
// raise EConvertError.
std::uint32_t HexTextToAlphaColor(const QString& text);

} // namespace kv
