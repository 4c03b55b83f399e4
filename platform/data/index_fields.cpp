/*
 * Turns an index field text into sort keys and orders two records by them. ParseIndexFieldNames
 * looks each name up once and keeps its value position, value class and flags, so CompareByIndex
 * needs no field lookup for each pair. Keys must be parsed again when field numbers or types
 * change.
 */
#include "platform/data/index_fields.h"

#include "platform/data/database_error.h"
#include "platform/data/field.h"
#include "platform/data/field_value.h"
#include "platform/data/fields.h"
#include "platform/data/record_store.h"
#include "platform/rtl/strings.h"

namespace kv {

std::vector<TIndexKey> ParseIndexFieldNames(const QString& text, const TFields& fields) {
    std::vector<TIndexKey> keys;
    for (const QString& part : text.split(u';', Qt::SkipEmptyParts)) {
        const qsizetype colon = part.indexOf(u':');
        const QString name = Trim(colon < 0 ? part : part.left(colon));
        if (name.isEmpty()) continue;
        TField* field = fields.FieldByName(name);
        TIndexKey key;
        // Field numbers count from 1 and values from 0, so field number 3 reads FValues[2].
        key.FValueIndex = field->FieldNo() - 1;
        key.FClass = ValueClassOf(field->DataType());
        if (colon >= 0) {
            // Letters apply in turn and the last one wins: "DA" ends ascending. Nothing after the
            // colon keeps the defaults.
            for (QChar c : Trim(part.mid(colon + 1))) {
                switch (AsciiUpper(c.unicode())) {
                case u'A': key.FDescending = false; break;
                case u'D': key.FDescending = true; break;
                case u'N': key.FCaseInsensitive = true; break;
                default:
                    DatabaseError(
                        QStringLiteral("Invalid index field options '%1'").arg(part.mid(colon + 1)));
                }
            }
        }
        keys.push_back(key);
    }
    return keys;
}

int CompareByIndex(const std::vector<TIndexKey>& keys, const TRecord& a, const TRecord& b) {
    static const Variant null = Variant::Null();
    for (const TIndexKey& key : keys) {
        // A position past the end of a record's values compares as null; a negative one becomes a
        // huge unsigned number and takes the same path.
        const auto i = static_cast<std::size_t>(key.FValueIndex);
        const Variant& va = i < a.FValues.size() ? a.FValues[i] : null;
        const Variant& vb = i < b.FValues.size() ? b.FValues[i] : null;
        const int order = CompareStoredValues(key.FClass, va, vb, key.FCaseInsensitive);
        if (order != 0) return key.FDescending ? -order : order;
    }
    return 0;
}

} // namespace kv
