/*
 * Translates Qt's keys, modifiers and mouse buttons into the platform's codes. Letters, digits and
 * function keys are contiguous on both sides and are carried over by their offset; the other keys
 * go through a switch, where the keypad flag picks between two codes for one character.
 */
#include "platform/ui/key_codes.h"

namespace kv {

std::uint16_t VirtualKeyOf(int qtKey, bool keypad) {
    // Key_C lies 2 past Key_A, so it gives 65 + 2 = 67.
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) return std::uint16_t(vkA + (qtKey - Qt::Key_A));
    // The digit 5 gives 48 + 5 = 53 on the main row and 96 + 5 = 101 on the keypad.
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
        return std::uint16_t((keypad ? vkNumpad0 : vk0) + (qtKey - Qt::Key_0));
    // F5 gives 112 + 4 = 116.
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) return std::uint16_t(vkF1 + (qtKey - Qt::Key_F1));
    switch (qtKey) {
    case Qt::Key_Backspace: return vkBack;
    // Qt reports Shift+Tab as Backtab. Both give the Tab code, so the direction has to be read
    // from the shift state.
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return vkTab;
    case Qt::Key_Clear: return vkClear;
    case Qt::Key_Return:
    case Qt::Key_Enter: return vkReturn;
    case Qt::Key_Shift: return vkShift;
    case Qt::Key_Control: return vkControl;
    case Qt::Key_Alt: return vkMenu;
    case Qt::Key_Pause: return vkPause;
    case Qt::Key_CapsLock: return vkCapital;
    case Qt::Key_Escape: return vkEscape;
    case Qt::Key_Space: return vkSpace;
    case Qt::Key_PageUp: return vkPrior;
    case Qt::Key_PageDown: return vkNext;
    case Qt::Key_End: return vkEnd;
    case Qt::Key_Home: return vkHome;
    case Qt::Key_Left: return vkLeft;
    case Qt::Key_Up: return vkUp;
    case Qt::Key_Right: return vkRight;
    case Qt::Key_Down: return vkDown;
    case Qt::Key_Print: return vkSnapshot;
    case Qt::Key_Insert: return vkInsert;
    case Qt::Key_Delete: return vkDelete;
    case Qt::Key_Meta: return vkLWin;
    case Qt::Key_Menu: return vkApps;
    // Off the keypad the asterisk gives 0, while plus, minus, period and slash fall back to their
    // main-row keys.
    case Qt::Key_Asterisk: return keypad ? vkMultiply : std::uint16_t(0);
    case Qt::Key_Plus: return keypad ? vkAdd : vkEqual;
    case Qt::Key_Minus: return keypad ? vkSubtract : vkMinus;
    case Qt::Key_Period: return keypad ? vkDecimal : vkPeriod;
    case Qt::Key_Slash: return keypad ? vkDivide : vkSlash;
    case Qt::Key_NumLock: return vkNumLock;
    case Qt::Key_ScrollLock: return vkScroll;
    // From here on a shifted character gives the code of the key it shares with the unshifted one
    // on a US keyboard: colon and semicolon both give 186.
    case Qt::Key_Semicolon:
    case Qt::Key_Colon: return vkSemicolon;
    case Qt::Key_Equal: return vkEqual;
    case Qt::Key_Comma:
    case Qt::Key_Less: return vkComma;
    case Qt::Key_Greater: return vkPeriod;
    case Qt::Key_Question: return vkSlash;
    case Qt::Key_QuoteLeft:
    case Qt::Key_AsciiTilde: return vkTilde;
    case Qt::Key_BracketLeft:
    case Qt::Key_BraceLeft: return vkLeftBracket;
    case Qt::Key_Backslash:
    case Qt::Key_Bar: return vkBackslash;
    case Qt::Key_BracketRight:
    case Qt::Key_BraceRight: return vkRightBracket;
    case Qt::Key_Apostrophe:
    case Qt::Key_QuoteDbl: return vkQuote;
    default: return 0;
    }
}

// The flags are tested one by one, so they combine: Ctrl+Shift with the left button down gives
// ssShift, ssCtrl and ssLeft. Flags not listed here, such as Qt's keypad modifier, are dropped.
TShiftState ShiftStateOf(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons) {
    TShiftState s;
    if (modifiers & Qt::ShiftModifier) s.Include(ssShift);
    if (modifiers & Qt::AltModifier) s.Include(ssAlt);
    if (modifiers & Qt::ControlModifier) s.Include(ssCtrl);
    if (modifiers & Qt::MetaModifier) s.Include(ssCommand);
    if (buttons & Qt::LeftButton) s.Include(ssLeft);
    if (buttons & Qt::RightButton) s.Include(ssRight);
    if (buttons & Qt::MiddleButton) s.Include(ssMiddle);
    return s;
}

} // namespace kv
