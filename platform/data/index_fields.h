#pragma once
// The sort order of a dataset's index field names: field names separated by
// ";", each optionally followed by ":" and options, "A" ascending (the
// default), "D" descending, "N" ignoring case ("Name:D", "City;Name:DN").
// An unknown field raises the field-not-found error, unknown options
// EDatabaseError "Invalid index field options '%s'".

#include "platform/data/field_type.h"
#include "platform/rtl/variant.h"

#include <QString>
#include <vector>

namespace kv {

class TFields;
struct TRecord;

struct TIndexKey {
    int FValueIndex = 0;
    TValueClass FClass = TValueClass::Text;
    bool FDescending = false;
    bool FCaseInsensitive = false;
};

std::vector<TIndexKey> ParseIndexFieldNames(const QString& text, const TFields& fields);

// Negative when a sorts before b.
int CompareByIndex(const std::vector<TIndexKey>& keys, const TRecord& a, const TRecord& b);

} // namespace kv
