#pragma once
// The platform's virtual key codes (vkReturn = 13, vkLeft = 37, vkF5 = 116,
// letters and digits by their upper-case ASCII codes) and the translation of
// Qt's keys, modifiers and buttons into them.

#include "platform/ui/fmx_types.h"

#include <Qt>
#include <cstdint>

namespace kv {

constexpr std::uint16_t vkBack = 8;
constexpr std::uint16_t vkTab = 9;
constexpr std::uint16_t vkClear = 12;
constexpr std::uint16_t vkReturn = 13;
constexpr std::uint16_t vkShift = 16;
constexpr std::uint16_t vkControl = 17;
constexpr std::uint16_t vkMenu = 18;
constexpr std::uint16_t vkPause = 19;
constexpr std::uint16_t vkCapital = 20;
constexpr std::uint16_t vkEscape = 27;
constexpr std::uint16_t vkSpace = 32;
constexpr std::uint16_t vkPrior = 33;
constexpr std::uint16_t vkNext = 34;
constexpr std::uint16_t vkEnd = 35;
constexpr std::uint16_t vkHome = 36;
constexpr std::uint16_t vkLeft = 37;
constexpr std::uint16_t vkUp = 38;
constexpr std::uint16_t vkRight = 39;
constexpr std::uint16_t vkDown = 40;
constexpr std::uint16_t vkSnapshot = 44;
constexpr std::uint16_t vkInsert = 45;
constexpr std::uint16_t vkDelete = 46;
constexpr std::uint16_t vk0 = 48;
constexpr std::uint16_t vkA = 65;
constexpr std::uint16_t vkLWin = 91;
constexpr std::uint16_t vkApps = 93;
constexpr std::uint16_t vkNumpad0 = 96;
constexpr std::uint16_t vkMultiply = 106;
constexpr std::uint16_t vkAdd = 107;
constexpr std::uint16_t vkSubtract = 109;
constexpr std::uint16_t vkDecimal = 110;
constexpr std::uint16_t vkDivide = 111;
constexpr std::uint16_t vkF1 = 112;
constexpr std::uint16_t vkF5 = 116;
constexpr std::uint16_t vkF12 = 123;
constexpr std::uint16_t vkNumLock = 144;
constexpr std::uint16_t vkScroll = 145;
constexpr std::uint16_t vkSemicolon = 186;
constexpr std::uint16_t vkEqual = 187;
constexpr std::uint16_t vkComma = 188;
constexpr std::uint16_t vkMinus = 189;
constexpr std::uint16_t vkPeriod = 190;
constexpr std::uint16_t vkSlash = 191;
constexpr std::uint16_t vkTilde = 192;
constexpr std::uint16_t vkLeftBracket = 219;
constexpr std::uint16_t vkBackslash = 220;
constexpr std::uint16_t vkRightBracket = 221;
constexpr std::uint16_t vkQuote = 222;

// The virtual key of a Qt key (keypad keys when keypad is set); 0 for a
// key without one.
std::uint16_t VirtualKeyOf(int qtKey, bool keypad = false);
// The shift state of Qt's modifiers and pressed mouse buttons.
TShiftState ShiftStateOf(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons = Qt::NoButton);

} // namespace kv
