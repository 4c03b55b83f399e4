#pragma once
// The drawing form's own pictures, painted at start-up: the nine stamps of
// its column and the icons of its nine tools.

#include <QString>

namespace kv {

class TBitmap;

constexpr int kDrawFormStampCount = 9;
constexpr int kDrawFormToolCount = 9;

// "Heart", "Flame", "Dragon", "Castle", "Unicorn", "Sword", "Face",
// "Diamond", "Text", in column order.
QString DrawFormStampName(int index);
// A new 48 x 48 picture (the caller owns it).
TBitmap* MakeDrawFormStamp(int index);
// A new 32 x 32 icon of the tool at that menu index (the caller owns it).
TBitmap* MakeDrawFormToolIcon(int index);

} // namespace kv
