#pragma once
// Text helpers of the shared utility library.

#include "platform/rtl/string_list.h"

#include <QChar>
#include <QString>
#include <memory>

namespace kv {

// The part of S before / after the first Sep; S whole when Sep does not occur.
QString TextBefore(const QString& S, const QString& Sep);
QString TextAfter(const QString& S, const QString& Sep);
// The number of characters (UTF-16 code units) of S.
int TextLength(const QString& S);
// S in single quotes with the quotes inside doubled, as SQL writes texts.
QString QuotedWide(const QString& S);
// Every case-sensitive occurrence of Old replaced by New.
QString ReplaceAllText(const QString& S, const QString& Old, const QString& New);
// S trimmed, its first letter and every letter after a blank or Sep in upper
// case, all others in lower case.
QString CapitalizeWords(const QString& S, QChar Sep);
// The items of S between Delim characters. With TrimItems every blank and
// control character is dropped, also inside items ("New York" gives
// "NewYork"). An empty or blank S gives an empty list.
std::unique_ptr<TStringList> SplitToList(const QString& S, QChar Delim, bool TrimItems);
// Prefix followed by hexadecimal digits of a new GUID up to Len characters.
QString NewPrefixedCode(int Len, const QString& Prefix);

} // namespace kv
