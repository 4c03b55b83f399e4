#pragma once
// Numbers a user types into a screen, read one way everywhere: with the
// decimal separator of the user's format settings, thousands separators
// only where they group three digits, and a screen's own decimal marks (an
// edit that lets only "0123456789," be typed reads its comma as the decimal
// mark). A text that is none of these is no number: it is refused, never
// read as some other number ("12,5" is not 125 where "," groups thousands).

#include <QString>

namespace kv {

struct TTypedNumber {
    enum TKind { Empty, Number, NotANumber };
    TKind Kind = Empty;
    double Value = 0;
    bool IsNumber() const { return Kind == Number; }
};

// Reads the trimmed text: blank is Empty; an optional "-", ASCII digits
// and at most one decimal mark (the user's separator or one of
// AExtraDecimalMarks) is a Number; anything else is NotANumber. The
// user's thousands separator is taken only between groups of three digits
// in front of the decimal mark, and not at all when it is one of the
// screen's decimal marks.
TTypedNumber ReadTypedNumber(const QString& AText, const QString& AExtraDecimalMarks = QString());

// The characters a decimal edit lets be typed: the screen's own set plus
// the user's decimal and thousands separators. A separator the edit kept
// out would vanish from what was typed ("3.5" would become 35); let in,
// it reads, or the reader refuses the text.
QString TypedNumberCharacters(const QString& AScreenCharacters);

// The number as the user's settings write it, every significant digit
// kept (so that reading it back gives the same number), with at least
// AMinDecimals decimals and, when AGrouped, the thousands grouped.
QString TypedNumberText(double AValue, int AMinDecimals = 0, bool AGrouped = false);

// The message that refuses a text which is no number, in the user's
// language, naming the decimal marks the screen reads (the user's and
// AExtraDecimalMarks, as ReadTypedNumber takes them); AWhere names the
// input (may be empty).
QString NotANumberMessage(const QString& AText, const QString& AWhere,
                          const QString& AExtraDecimalMarks = QString());

} // namespace kv
