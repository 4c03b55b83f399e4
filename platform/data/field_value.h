#pragma once
// Comparing and converting stored field values, for sorting, local filters
// and Locate. Texts compare by UTF-16 code units, or ignoring case (all
// letters) when asked; numbers by value whatever their kind; False sorts
// before True; Null before everything.

#include "platform/data/field_type.h"
#include "platform/rtl/variant.h"

namespace kv {

// Negative, zero or positive.
int CompareStoredValues(TValueClass cls, const Variant& a, const Variant& b, bool caseInsensitive);

// A value from outside (a filter literal, a key value) in the storage form
// of the class: numbers from texts with "." or the process's decimal
// separator, Booleans from "True"/"False", date-times from ISO 8601 or the
// process's date format. False when it does not convert.
bool ToStoredValue(TValueClass cls, const Variant& given, Variant& stored);

// The class of a free-standing value (a literal, a variant field's value).
TValueClass ValueClassOfVariant(const Variant& value);

bool IsNumberClass(TValueClass cls);

// Compares values of two classes, converting a text to the other side's
// class when the classes differ. False when they cannot be compared (either
// is null, or a conversion fails).
bool CompareMixedValues(TValueClass aClass, const Variant& a, TValueClass bClass, const Variant& b,
                        bool caseInsensitive, int& order);

} // namespace kv
