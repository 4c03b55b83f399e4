// The dataset's view of its store (local filter, index order), bookmarks
// and searching.

#include "platform/data/dataset.h"

#include "platform/data/database_error.h"
#include "platform/data/field.h"
#include "platform/data/field_value.h"
#include "platform/data/filter_expression.h"
#include "platform/rtl/strings.h"

#include <QtEndian>
#include <algorithm>

namespace kv {

// ------------------------------------------------------------ view

bool TDataSet::PassesFilter(const TRecord& record) const {
    // A null FFilter means that no filter is in force, and every record passes.
    return !FFilter || FFilter->Matches(record.FValues);
}

// Collects pointers to the passing records in store order and then sorts them. The sort is stable,
// so records with equal keys keep their store order. FCurrent is not adjusted, though it is an
// index into this view; callers have to place the cursor afterwards.
void TDataSet::RebuildView() {
    FView.clear();
    FView.reserve(static_cast<std::size_t>(FRecords.Count()));
    for (int i = 0; i < FRecords.Count(); ++i) {
        TRecord* r = FRecords.At(i);
        if (PassesFilter(*r)) FView.push_back(r);
    }
    if (!FIndexKeys.empty())
        std::stable_sort(FView.begin(), FView.end(), [this](const TRecord* a, const TRecord* b) {
            return CompareByIndex(FIndexKeys, *a, *b) < 0;
        });
}

int TDataSet::ViewIndexOf(const TRecord* record) const {
    // Accepting null here lets a search result be passed on without a test of its own.
    if (!record) return -1;
    auto it = std::find(FView.begin(), FView.end(), record);
    return it == FView.end() ? -1 : static_cast<int>(it - FView.begin());
}

std::unique_ptr<TFilterExpression> TDataSet::ParseFilter(const QString& text, TFilterOptions options) const {
    // Blank text counts as no filter, even while Filtered is on.
    if (Trim(text).isEmpty()) return nullptr;
    return std::make_unique<TFilterExpression>(text, *FFields, options.Contains(foCaseInsensitive));
}

// Derives the filter and the sort keys from the property texts, which are merely stored while the
// dataset is closed. It does not build the view, so RebuildView has to follow.
void TDataSet::PrepareViewRules() {
    FFilter = FFiltered ? ParseFilter(FFilterText, FFilterOptions) : nullptr;
    FIndexKeys = ParseIndexFieldNames(FIndexFieldNames, *FFields);
}

void TDataSet::ChangeFilter(const QString& text, bool filtered, TFilterOptions options) {
    // The view changes only if a filter was or will be in force. In other cases the values are
    // just stored and the text is not parsed, so an error in it shows only once the filter takes
    // effect.
    if (Active() && (filtered || FFiltered)) {
        CheckBrowseMode();
        // Parsed first: a bad text leaves the filter as it was.
        FFilter = filtered ? ParseFilter(text, options) : nullptr;
        FFilterText = text;
        FFiltered = filtered;
        FFilterOptions = options;
        RebuildView();
        First();
        Notify(deDataSetChange);
        return;
    }
    FFilterText = text;
    FFiltered = filtered;
    FFilterOptions = options;
}

void TDataSet::SetFilter(const QString& value) {
    if (value != FFilterText) ChangeFilter(value, FFiltered, FFilterOptions);
}

void TDataSet::SetFiltered(bool value) {
    if (value != FFiltered) ChangeFilter(FFilterText, value, FFilterOptions);
}

void TDataSet::SetFilterOptions(TFilterOptions value) {
    if (value != FFilterOptions) ChangeFilter(FFilterText, FFiltered, value);
}

void TDataSet::SetIndexFieldNamesText(const QString& value) {
    if (!Active()) {
        FIndexFieldNames = value;
        return;
    }
    CheckBrowseMode();
    // Parsed before the text is stored, so names that fail to parse leave both the old keys and
    // the old text in place.
    FIndexKeys = ParseIndexFieldNames(value, *FFields);
    FIndexFieldNames = value;
    // The current record stays current.
    const TRecord* current = FCurrent >= 0 ? FView[FCurrent] : nullptr;
    // The current record was remembered by its pointer because its index may mean another record
    // after sorting.
    RebuildView();
    const int at = ViewIndexOf(current);
    PlaceCursor(at >= 0 ? at : 0);
    Notify(deDataSetChange);
}

// ------------------------------------------------------------ bookmarks

std::uint64_t TDataSet::BookmarkId(const TBookmark& value) {
    // Zero stands for no record; bytes of any other length than eight are turned away with it.
    if (value.size() != sizeof(std::uint64_t)) return 0;
    return qFromLittleEndian<std::uint64_t>(value.constData());
}

// A bookmark holds the record's id and not its position, so it still finds the record after the
// order has changed. While a record is being inserted there is none to name, and the result is
// empty.
TBookmark TDataSet::Bookmark() const {
    if (!Active() || FCurrent < 0 || FState == dsInsert) return TBookmark();
    TBookmark b(sizeof(std::uint64_t), '\0');
    // The byte order is fixed, whatever the machine's own: id 258 gives 02 01 and six zero bytes.
    qToLittleEndian<std::uint64_t>(FView[FCurrent]->FId, b.data());
    return b;
}

bool TDataSet::BookmarkValid(const TBookmark& value) const {
    const std::uint64_t id = BookmarkId(value);
    // Being in the store is not enough: a record that the filter hides has no place in the view,
    // and its bookmark is not valid for now.
    return id != 0 && Active() && ViewIndexOf(FRecords.FindId(id)) >= 0;
}

void TDataSet::SetBookmark(const TBookmark& value) {
    CheckBrowseMode();
    // An empty bookmark is passed over quietly, while one that names no record in the view is an
    // error.
    if (value.isEmpty()) return;
    const std::uint64_t id = BookmarkId(value);
    const int at = id ? ViewIndexOf(FRecords.FindId(id)) : -1;
    // Checked before the scroll event and before FCurrent changes, so a failed jump leaves the
    // cursor alone.
    if (at < 0) Error(QStringLiteral("Record not found"));
    Fire(FBeforeScroll);
    const int old = FCurrent;
    FCurrent = at;
    FBof = FEof = false;
    Scrolled(old);
}

// Orders by place in the present view, so the result can change with the index. Bookmarks without
// a place count as -1: they come before all records and are equal to one another.
int TDataSet::CompareBookmarks(const TBookmark& a, const TBookmark& b) const {
    const int ia = ViewIndexOf(FRecords.FindId(BookmarkId(a)));
    const int ib = ViewIndexOf(FRecords.FindId(BookmarkId(b)));
    return ia < ib ? -1 : (ia > ib ? 1 : 0);
}

// ------------------------------------------------------------ searching

namespace {

struct TKey {
    int FValueIndex;
    TValueClass FClass;
    Variant FValue; // in the class's storage form, or the text for texts
    bool FNull;
};

bool KeyMatches(const TKey& key, const Variant& stored, TLocateOptions options) {
    const bool storedNull = stored.IsNull() || stored.IsEmpty();
    // A null key matches only a null value, and no other key matches a null.
    if (key.FNull || storedNull) return key.FNull && storedNull;
    const Qt::CaseSensitivity cs =
        options.Contains(loCaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
    if (key.FClass == TValueClass::Text) {
        const QString text = stored.IsUString() ? stored.RawString() : stored.AsString();
        const QString& wanted = key.FValue.RawString();
        // A partial key matches from the start of the text, "Smi" finding "Smith". The option has
        // no effect on the other classes, which are compared as whole values below.
        return options.Contains(loPartialKey) ? text.startsWith(wanted, cs) : text.compare(wanted, cs) == 0;
    }
    return CompareStoredValues(key.FClass, stored, key.FValue, cs == Qt::CaseInsensitive) == 0;
}

// Pairs names with values: "City;Name" needs an array of two, and a value that is no array counts
// as one. Differing counts are an error, as are no names at all.
std::vector<TKey> MakeKeys(const TFields& fields, const QString& keyFields, const Variant& keyValues,
                           const TDataSet& dataSet, bool& convertible) {
    const QStringList names = keyFields.split(u';', Qt::SkipEmptyParts);
    const Variant& values = keyValues.Deref();
    std::vector<Variant> given;
    if (values.IsArray())
        given = values.ArrayItems();
    else
        given.push_back(values);
    if (names.isEmpty() || given.size() != static_cast<std::size_t>(names.size()))
        DatabaseError(QStringLiteral("%1 key fields and %2 key values").arg(names.size()).arg(given.size()),
                      &dataSet);
    std::vector<TKey> keys;
    convertible = true;
    for (qsizetype i = 0; i < names.size(); ++i) {
        TField* field = fields.FieldByName(Trim(names[i]));
        TKey key{field->FieldNo() - 1, ValueClassOf(field->DataType()), Variant(), false};
        const Variant& v = given[static_cast<std::size_t>(i)].Deref();
        key.FNull = v.IsNull() || v.IsEmpty();
        // A value that does not fit its field is reported through the flag and not by an
        // exception, so that a search for it simply finds nothing.
        if (!key.FNull && !ToStoredValue(key.FClass, v, key.FValue)) convertible = false;
        keys.push_back(std::move(key));
    }
    return keys;
}

} // namespace

// Scans the view in its order and returns the view index of the first record that matches all
// keys, or -1. Records hidden by the filter are not found.
int TDataSet::FindMatch(const QString& keyFields, const Variant& keyValues, TLocateOptions options) const {
    bool convertible = true;
    const std::vector<TKey> keys = MakeKeys(*FFields, keyFields, keyValues, *this, convertible);
    // A key that cannot be a value of its field matches nothing.
    if (!convertible) return -1;
    static const Variant null = Variant::Null();
    for (std::size_t i = 0; i < FView.size(); ++i) {
        const std::vector<Variant>& values = FView[i]->FValues;
        bool all = true;
        for (const TKey& key : keys) {
            const auto k = static_cast<std::size_t>(key.FValueIndex);
            // A record may hold fewer values than the key's index asks for; the missing one is
            // treated as null.
            if (!KeyMatches(key, k < values.size() ? values[k] : null, options)) {
                all = false;
                break;
            }
        }
        if (all) return static_cast<int>(i);
    }
    return -1;
}

bool TDataSet::Locate(const QString& keyFields, const Variant& keyValues, TLocateOptions options) {
    CheckBrowseMode();
    const int at = FindMatch(keyFields, keyValues, options);
    // A failed search returns before any event is fired, with the cursor where it was.
    if (at < 0) return false;
    Fire(FBeforeScroll);
    const int old = FCurrent;
    FCurrent = at;
    // Both flags are cleared even if the match is the first or last record, since the cursor was
    // placed there and did not run against an end.
    FBof = FEof = false;
    Scrolled(old);
    return true;
}

// Reads from the matching record without moving the cursor. The empty options make it search for
// whole values with case respected.
Variant TDataSet::Lookup(const QString& keyFields, const Variant& keyValues, const QString& resultFields) {
    CheckBrowseMode();
    const int at = FindMatch(keyFields, keyValues, TLocateOptions());
    if (at < 0) return Variant::Null();
    const std::vector<Variant>& values = FView[static_cast<std::size_t>(at)]->FValues;
    std::vector<Variant> results;
    for (const QString& name : resultFields.split(u';', Qt::SkipEmptyParts)) {
        const TField* field = FieldByName(Trim(name));
        const Variant& v = values[static_cast<std::size_t>(field->FieldNo() - 1)];
        // Empty values are handed out as Null, so callers have one kind of missing value to test
        // for.
        results.push_back(v.IsEmpty() ? Variant::Null() : v);
    }
    // One result name gives the plain value; "Name;City" gives an array of two in the order of the
    // names.
    if (results.size() == 1) return results.front();
    return Variant::ArrayOf(results);
}

} // namespace kv
