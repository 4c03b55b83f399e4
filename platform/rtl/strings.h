#pragma once
// The platform's string routines on QString. Indexes are 1-based and counts
// are clamped the way the platform clamps them, so out-of-range arguments
// give short or empty results instead of errors.

#include "platform/rtl/names.h"

#include <QChar>
#include <QString>
#include <climits>
#include <cstddef>
#include <unordered_map>
#include <unordered_set>

namespace kv {

// Count characters from Index; an Index below 1 starts at the first
// character, a negative Count gives the empty text.
QString Copy(const QString& s, int index, int count = INT_MAX);
// 1-based position of the first occurrence of sub in s; 0 when absent or sub is empty.
int Pos(const QString& sub, const QString& s);
// Pos starting at offset; 0 when offset is outside 1..Length(s).
int PosEx(const QString& sub, const QString& s, int offset = 1);
// Removes count characters from index; nothing when index is outside the text.
void Delete(QString& s, int index, int count);
// Inserts sub before index; below 1 inserts at the start, past the end appends.
void Insert(const QString& sub, QString& s, int index);

// Trimming removes every character up to and including the blank (code <= 32).
QString Trim(const QString& s);
QString TrimLeft(const QString& s);
QString TrimRight(const QString& s);

// ASCII letters only.
QString UpperCase(const QString& s);
QString LowerCase(const QString& s);
// All Unicode letters, by Unicode's own case mapping (no locale's special
// rules: "i" upper-cases to "I" under a Turkish locale too, as the
// platform's does).
QString AnsiUpperCase(const QString& s);
QString AnsiLowerCase(const QString& s);

constexpr char16_t AsciiLower(char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; }
constexpr char16_t AsciiUpper(char16_t c) { return c >= u'a' && c <= u'z' ? char16_t(c - 32) : c; }

// Ordinal comparisons; CompareText and SameText fold ASCII letters only.
bool SameText(const QString& a, const QString& b);
int CompareText(const QString& a, const QString& b);
int CompareStr(const QString& a, const QString& b);
// Comparisons by the collation of the default locale (QLocale()), with and
// without letter case; negative, 0 or positive. The C locale compares by
// UTF-16 code units.
int AnsiCompareStr(const QString& a, const QString& b);
int AnsiCompareText(const QString& a, const QString& b);
bool AnsiSameText(const QString& a, const QString& b);

enum TReplaceFlag : unsigned { rfReplaceAll = 1, rfIgnoreCase = 2 };
using TReplaceFlags = unsigned;
// An empty old pattern leaves the text unchanged.
QString StringReplace(const QString& s, const QString& oldPattern, const QString& newPattern,
                      TReplaceFlags flags = 0);

QString QuotedStr(const QString& s);
QString AnsiQuotedStr(const QString& s, QChar quote);
// The text between the quotes with doubled quotes made single; the text
// itself when it does not start with the quote or the quote is not closed.
QString AnsiDequotedStr(const QString& s, QChar quote);
// Reads a quoted text starting at pos (which must hold the quote), advances
// pos past the closing quote; an unterminated text runs to the end.
QString ExtractQuotedStr(const QString& s, int& pos, QChar quote);

QString StringOfChar(QChar c, int count);

// A letter or '_' followed by letters, digits or '_'; with allowDots, dotted
// sequences of such identifiers.
bool IsValidIdent(const QString& s, bool allowDots = false);


} // namespace kv
