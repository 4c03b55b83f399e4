#pragma once
// The record JSON that a template save sends. The service takes a float
// with a zero fraction as a whole number: a number written as digits, "."
// and a single "0" and followed by "," ("12.0," "-3.0,") goes out without
// its fraction. Only number tokens change; text inside strings
// ("v12.0,beta") and every other number ("12.05", "12.00", "1.0e3") stays
// as it was written.

#include <QString>

namespace kv {

QString WithWholeNumbers(const QString& AJson);

} // namespace kv
