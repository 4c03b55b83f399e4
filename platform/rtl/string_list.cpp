/*
 * Holds an ordered list of strings, each with an optional object, and converts it to and from line
 * text, delimited text, name-value entries, files and streams. TStrings does this through basic
 * operations such as Get, Insert and Delete; TStringList keeps the items in a vector and adds
 * sorting, duplicate rules and object ownership. Changing and Changed frame its edits and stay
 * silent between BeginUpdate and EndUpdate, so a compound operation gives one pair of events.
 * While FSorted is set, lookups search by halves and need the order of CompareStrings, so
 * TStringList refuses Put, Insert and Move.
 */
#include "platform/rtl/string_list.h"

#include "platform/rtl/streams.h"
#include "platform/rtl/strings.h"

#include <numeric>

namespace kv {

namespace {

constexpr const char* kListIndexError = "List index out of bounds (%1)";
constexpr const char* kSortedListError = "Operation not allowed on sorted list";
constexpr const char* kDuplicateString = "String list does not allow duplicates";

// Runs body between BeginUpdate and EndUpdate, also when it fails. (Not a
// destructor: EndUpdate fires OnChange, whose handler may raise.)
template <class F> void WithUpdate(TStrings& strings, F&& body) {
    strings.BeginUpdate();
    try {
        body();
    } catch (...) {
        // Keeps the update count balanced before rethrowing; a handler that raises here replaces
        // the first exception.
        strings.EndUpdate();
        throw;
    }
    strings.EndUpdate();
}

bool IsBlankOrNul(QChar c) { return c.unicode() <= u' '; }

} // namespace

// ---- TStrings ----

void TStrings::Error(const char* messageTemplate, int index) const {
    const QString text = QString::fromLatin1(messageTemplate);
    throw EStringListError(text.contains(u'%') ? text.arg(index) : text);
}

void TStrings::Put(int index, const QString& s) {
    TObject* object = GetObject(index);
    Delete(index);
    InsertObject(index, s, object);
}

int TStrings::Add(const QString& s) {
    const int index = Count();
    Insert(index, s);
    return index;
}

// The index comes from Add, since a list that sorts may place the string elsewhere than at the
// end.
int TStrings::AddObject(const QString& s, TObject* object) {
    const int index = Add(s);
    PutObject(index, object);
    return index;
}

int TStrings::AddPair(const QString& name, const QString& value) { return Add(name + FNameValueSeparator + value); }

void TStrings::InsertObject(int index, const QString& s, TObject* object) {
    Insert(index, s);
    PutObject(index, object);
}

void TStrings::Exchange(int index1, int index2) {
    WithUpdate(*this, [&] {
        const QString s1 = Get(index1);
        TObject* o1 = GetObject(index1);
        Put(index1, Get(index2));
        PutObject(index1, GetObject(index2));
        Put(index2, s1);
        PutObject(index2, o1);
    });
}

void TStrings::Move(int curIndex, int newIndex) {
    if (curIndex == newIndex) return;
    // Checked before the delete, so a bad target cannot lose the item. newIndex is the final
    // place: moving 0 to 2 in a, b, c gives b, c after the delete and then b, c, a.
    if (newIndex < 0 || newIndex >= Count()) Error(kListIndexError, newIndex);
    WithUpdate(*this, [&] {
        const QString s = Get(curIndex);
        TObject* object = GetObject(curIndex);
        // Detached first, so that a list owning its objects does not free it.
        PutObject(curIndex, nullptr);
        Delete(curIndex);
        InsertObject(newIndex, s, object);
    });
}

void TStrings::AddStrings(TStrings* strings) {
    if (!strings) return;
    WithUpdate(*this, [&] {
        // n is fixed before the loop, so adding a list to itself ends. Objects are passed as
        // pointers, so both lists then refer to the same ones.
        for (int i = 0, n = strings->Count(); i < n; ++i) AddObject(strings->Get(i), strings->GetObject(i));
    });
}

void TStrings::AddStrings(const QStringList& strings) {
    WithUpdate(*this, [&] {
        for (const QString& s : strings) Add(s);
    });
}

int TStrings::IndexOf(const QString& s) const {
    for (int i = 0, n = Count(); i < n; ++i)
        if (CompareStrings(Get(i), s) == 0) return i;
    return -1;
}

int TStrings::IndexOfName(const QString& name) const {
    for (int i = 0, n = Count(); i < n; ++i) {
        const QString s = Get(i);
        // Only the first separator splits, so a=b=c has the name a; an entry without one has no
        // name and is passed over.
        const qsizetype p = s.indexOf(FNameValueSeparator);
        if (p >= 0 && CompareStrings(s.left(p), name) == 0) return i;
    }
    return -1;
}

int TStrings::IndexOfObject(TObject* object) const {
    for (int i = 0, n = Count(); i < n; ++i)
        if (GetObject(i) == object) return i;
    return -1;
}

// Compares the text exactly, whatever the list's case setting, and ignores the objects.
bool TStrings::Equals(const TStrings* other) const {
    if (!other || other->Count() != Count()) return false;
    for (int i = 0, n = Count(); i < n; ++i)
        if (Get(i) != other->Get(i)) return false;
    return true;
}

void TStrings::Assign(TPersistent* source) {
    auto* other = ObjectAs<TStrings>(source);
    if (!other) {
        TPersistent::Assign(source);
        return;
    }
    // Clearing the list would also empty the source.
    if (other == this) return;
    WithUpdate(*this, [&] {
        Clear();
        FDelimiter = other->FDelimiter;
        FQuoteChar = other->FQuoteChar;
        FNameValueSeparator = other->FNameValueSeparator;
        FStrictDelimiter = other->FStrictDelimiter;
        AddStrings(other);
    });
}

void TStrings::BeginUpdate() {
    // Called while the count is still 0, and in EndUpdate once it is back at 0, because
    // TStringList fires its events only at 0. Nested calls just count.
    if (FUpdateCount == 0) SetUpdateState(true);
    ++FUpdateCount;
}

void TStrings::EndUpdate() {
    if (FUpdateCount <= 0) return;
    --FUpdateCount;
    if (FUpdateCount == 0) SetUpdateState(false);
}

QString TStrings::GetTextStr() const {
    QString text;
    const int n = Count();
    qsizetype size = 0;
    // Two extra per entry for the line break that ends each line, the last included: a, b becomes
    // a CR LF b CR LF.
    for (int i = 0; i < n; ++i) size += Get(i).size() + 2;
    text.reserve(size);
    for (int i = 0; i < n; ++i) {
        text += Get(i);
        text += QLatin1String("\r\n");
    }
    return text;
}

void TStrings::SetTextStr(const QString& text) {
    WithUpdate(*this, [&] {
        Clear();
        const qsizetype n = text.size();
        qsizetype i = 0;
        while (i < n) {
            // CR, LF and CR LF each end one line. A break at the very end adds no entry, matching
            // GetTextStr, while a LF LF b gives a, an empty string and b.
            const qsizetype start = i;
            while (i < n && text[i] != u'\r' && text[i] != u'\n') ++i;
            Add(text.mid(start, i - start));
            if (i < n && text[i] == u'\r') ++i;
            if (i < n && text[i] == u'\n') ++i;
        }
    });
}

QString TStrings::DelimitedText() const {
    const int n = Count();
    // Quoted so that a list of one empty string differs from an empty list, whose text is empty.
    if (n == 1 && Get(0).isEmpty()) return QString(2, FQuoteChar);
    QString result;
    for (int i = 0; i < n; ++i) {
        const QString s = Get(i);
        bool quote = false;
        for (QChar c : s) {
            // Quotes what ParseDelimited would otherwise split: outside strict mode a blank also
            // ends an entry there, so it too calls for quotes.
            if (c == FQuoteChar || c == FDelimiter || (FStrictDelimiter ? c.isNull() : IsBlankOrNul(c))) {
                quote = true;
                break;
            }
        }
        if (i > 0) result += FDelimiter;
        result += quote ? AnsiQuotedStr(s, FQuoteChar) : s;
    }
    return result;
}

void TStrings::SetDelimitedText(const QString& text) {
    WithUpdate(*this, [&] { ParseDelimited(text); });
}

// Without FStrictDelimiter blanks separate entries as the delimiter does: a b,c gives a, b and c,
// while strict mode gives a b and c. Two delimiters in a row yield an empty entry.
void TStrings::ParseDelimited(const QString& text) {
    Clear();
    const int n = static_cast<int>(text.size());
    int p = 0;
    auto skipBlanks = [&] {
        if (!FStrictDelimiter)
            while (p < n && IsBlankOrNul(text[p])) ++p;
    };
    skipBlanks();
    while (p < n) {
        if (text[p] == FQuoteChar) {
            Add(ExtractQuotedStr(text, p, FQuoteChar));
        } else {
            const int start = p;
            while (p < n && text[p] != FDelimiter && (FStrictDelimiter || !IsBlankOrNul(text[p]))) ++p;
            Add(text.mid(start, p - start));
        }
        skipBlanks();
        if (p < n && text[p] == FDelimiter) {
            // A delimiter at the very end stands for a last, empty entry.
            if (p + 1 == n) Add(QString());
            ++p;
            skipBlanks();
        }
    }
}

QString TStrings::CommaText() const {
    // DelimitedText reads its settings from the fields, so they are switched to the comma form for
    // the call and put back afterwards.
    auto* self = const_cast<TStrings*>(this);
    const QChar delimiter = FDelimiter, quote = FQuoteChar;
    const bool strict = FStrictDelimiter;
    self->FDelimiter = u',';
    self->FQuoteChar = u'"';
    self->FStrictDelimiter = false;
    QString result = DelimitedText();
    self->FDelimiter = delimiter;
    self->FQuoteChar = quote;
    self->FStrictDelimiter = strict;
    return result;
}

void TStrings::SetCommaText(const QString& text) {
    const QChar delimiter = FDelimiter, quote = FQuoteChar;
    const bool strict = FStrictDelimiter;
    FDelimiter = u',';
    FQuoteChar = u'"';
    FStrictDelimiter = false;
    try {
        SetDelimitedText(text);
    } catch (...) {
        // Adding may raise, for example on a duplicate, and the list's own settings must survive
        // that.
        FDelimiter = delimiter;
        FQuoteChar = quote;
        FStrictDelimiter = strict;
        throw;
    }
    FDelimiter = delimiter;
    FQuoteChar = quote;
    FStrictDelimiter = strict;
}

QString TStrings::Names(int index) const {
    const QString s = Get(index);
    const qsizetype p = s.indexOf(FNameValueSeparator);
    return p >= 0 ? s.left(p) : QString();
}

QString TStrings::Values(const QString& name) const {
    const int index = IndexOfName(name);
    return index >= 0 ? ValueFromIndex(index) : QString();
}

void TStrings::SetValues(const QString& name, const QString& value) {
    const int index = IndexOfName(name);
    // An empty value removes the entry, so name= cannot be stored this way. Only the first entry
    // with the name is touched.
    if (!value.isEmpty()) {
        if (index < 0) Add(name + FNameValueSeparator + value);
        else Put(index, name + FNameValueSeparator + value);
    } else if (index >= 0) {
        Delete(index);
    }
}

QString TStrings::ValueFromIndex(int index) const {
    // Lets the -1 of IndexOfName be passed straight in; an index past the end is left to Get to
    // refuse.
    if (index < 0) return QString();
    const QString s = Get(index);
    const qsizetype p = s.indexOf(FNameValueSeparator);
    return p >= 0 ? s.mid(p + 1) : QString();
}

void TStrings::SetValueFromIndex(int index, const QString& value) {
    // A negative index appends an entry with an empty name. An entry without a separator is
    // replaced whole: abc set to x becomes =x, as Names returns nothing for it.
    if (!value.isEmpty()) {
        if (index < 0) Add(FNameValueSeparator + value);
        else Put(index, Names(index) + FNameValueSeparator + value);
    } else if (index >= 0) {
        Delete(index);
    }
}

void TStrings::LoadText(const QByteArray& bytes, const TTextEncoding* encoding) {
    if (encoding) {
        FEncoding = *encoding;
        SetTextStr(DecodeText(bytes, *encoding));
    } else {
        // With no encoding given, DecodeText reports the one it settled on through found, and
        // FEncoding records it.
        TTextEncoding found = teDefault;
        const QString text = DecodeText(bytes, &found);
        FEncoding = found;
        SetTextStr(text);
    }
}

void TStrings::LoadFromFile(const QString& fileName) {
    // The file is opened before the list is cleared, so one that cannot be opened leaves the list
    // as it was.
    TFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(&file);
}

void TStrings::LoadFromFile(const QString& fileName, TTextEncoding encoding) {
    TFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(&file, encoding);
}

// Starts at the stream's current position, unlike TMemoryStream::LoadFromStream, which rewinds
// first.
void TStrings::LoadFromStream(TStream* stream) { LoadText(stream->ReadAll(), nullptr); }

void TStrings::LoadFromStream(TStream* stream, TTextEncoding encoding) { LoadText(stream->ReadAll(), &encoding); }

void TStrings::SaveToFile(const QString& fileName, TTextEncoding encoding) const {
    TFileStream file(fileName, fmCreate);
    SaveToStream(&file, encoding);
}

void TStrings::SaveToStream(TStream* stream, TTextEncoding encoding) const {
    const QByteArray bytes = EncodeText(GetTextStr(), encoding);
    stream->WriteBuffer(bytes.constData(), bytes.size());
}

QStringList TStrings::ToStringList() const {
    QStringList list;
    list.reserve(Count());
    for (int i = 0, n = Count(); i < n; ++i) list.append(Get(i));
    return list;
}

int TStrings::CompareStrings(const QString& a, const QString& b) const { return AnsiCompareText(a, b); }

// ---- TStringList ----

TStringList::~TStringList() {
    // Destruction is no change anyone is told about.
    FOnChange.Clear();
    FOnChanging.Clear();
    if (FOwnsObjects)
        for (Item& item : FList) TObject::Free(item.FObject);
}

void TStringList::CheckIndex(int index) const {
    if (index < 0 || index >= Count()) Error(kListIndexError, index);
}

QString TStringList::Get(int index) const {
    CheckIndex(index);
    return FList[static_cast<std::size_t>(index)].FString;
}

void TStringList::Put(int index, const QString& s) {
    // New text could break the order that Find relies on. The checks come before Changing, so a
    // refused call fires no event.
    if (FSorted) Error(kSortedListError, 0);
    CheckIndex(index);
    Changing();
    FList[static_cast<std::size_t>(index)].FString = s;
    Changed();
}

TObject* TStringList::GetObject(int index) const {
    CheckIndex(index);
    return FList[static_cast<std::size_t>(index)].FObject;
}

// Allowed on a sorted list, since objects do not affect the order. The object it replaces is not
// freed, even when FOwnsObjects is set, so the caller must deal with it.
void TStringList::PutObject(int index, TObject* object) {
    CheckIndex(index);
    Changing();
    FList[static_cast<std::size_t>(index)].FObject = object;
    Changed();
}

int TStringList::Add(const QString& s) { return AddObject(s, nullptr); }

int TStringList::AddObject(const QString& s, TObject* object) {
    int index = Count();
    // Find sets index to the place that keeps the order, found or not: b into a, c gives 1. An
    // accepted duplicate goes before its equals; an ignored one returns the existing index and its
    // object is not stored. Unsorted lists skip the duplicate check.
    if (FSorted && Find(s, index)) {
        if (FDuplicates == dupIgnore) return index;
        if (FDuplicates == dupError) Error(kDuplicateString, 0);
    }
    InsertItem(index, s, object);
    return index;
}

void TStringList::Insert(int index, const QString& s) { InsertObject(index, s, nullptr); }

void TStringList::InsertObject(int index, const QString& s, TObject* object) {
    if (FSorted) Error(kSortedListError, 0);
    // Unlike in CheckIndex, index may equal Count, which appends.
    if (index < 0 || index > Count()) Error(kListIndexError, index);
    InsertItem(index, s, object);
}

void TStringList::InsertItem(int index, const QString& s, TObject* object) {
    Changing();
    FList.insert(FList.begin() + index, Item{s, object});
    Changed();
}

void TStringList::Delete(int index) {
    CheckIndex(index);
    Changing();
    // The pointer is taken before the erase and freed after it, so the object's destructor no
    // longer finds it in the list.
    TObject* object = FOwnsObjects ? FList[static_cast<std::size_t>(index)].FObject : nullptr;
    FList.erase(FList.begin() + index);
    TObject::Free(object);
    Changed();
}

void TStringList::Clear() {
    if (FList.empty()) return;
    Changing();
    std::vector<Item> old;
    // The list is already empty while the objects are freed, so code they run cannot reach freed
    // ones through it.
    old.swap(FList);
    if (FOwnsObjects)
        for (Item& item : old) TObject::Free(item.FObject);
    Changed();
}

void TStringList::Exchange(int index1, int index2) {
    CheckIndex(index1);
    CheckIndex(index2);
    Changing();
    std::swap(FList[static_cast<std::size_t>(index1)], FList[static_cast<std::size_t>(index2)]);
    Changed();
}

void TStringList::Move(int curIndex, int newIndex) {
    if (curIndex == newIndex) return;
    if (FSorted) Error(kSortedListError, 0);
    CheckIndex(curIndex);
    CheckIndex(newIndex);
    Changing();
    // The whole item is carried over, so an owned object stays alive. newIndex is at most Count -
    // 1, which after the erase is still a valid insertion point.
    Item item = std::move(FList[static_cast<std::size_t>(curIndex)]);
    FList.erase(FList.begin() + curIndex);
    FList.insert(FList.begin() + newIndex, std::move(item));
    Changed();
}

int TStringList::IndexOf(const QString& s) const {
    if (!FSorted) return TStrings::IndexOf(s);
    int index = -1;
    return Find(s, index) ? index : -1;
}

// Binary search for the first entry not less than s; the list must be in CompareStrings order. On
// a match it keeps looking to the left: b in a, b, b, c tries 2, then 1, then 0 and ends with
// index 1. Without a match, index is where s belongs.
bool TStringList::Find(const QString& s, int& index) const {
    int lo = 0, hi = Count();
    bool found = false;
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        const int c = CompareStrings(FList[static_cast<std::size_t>(mid)].FString, s);
        if (c < 0) {
            lo = mid + 1;
        } else {
            if (c == 0) found = true;
            hi = mid;
        }
    }
    index = lo;
    return found;
}

void TStringList::Sort() {
    CustomSort([](TStringList* list, int a, int b) {
        return list->CompareStrings(list->FList[static_cast<std::size_t>(a)].FString,
                                    list->FList[static_cast<std::size_t>(b)].FString);
    });
}

void TStringList::CustomSort(TStringListSortCompare compare) {
    // A list with FSorted set is left alone, so callers that need a re-sort must clear the flag
    // first.
    if (FSorted || Count() < 2 || !compare) return;
    Changing();
    // A merge sort of the positions: the comparison always sees the list as
    // it was, and an inconsistent comparison cannot make it misbehave.
    const std::size_t n = FList.size();
    std::vector<int> order(n), buffer(n);
    // order holds positions, and FList is rearranged at the end. Runs double in width: c, a, b
    // goes from 0, 1, 2 to 1, 0, 2 and then 1, 2, 0, which reads a, b, c.
    std::iota(order.begin(), order.end(), 0);
    for (std::size_t width = 1; width < n; width *= 2) {
        for (std::size_t lo = 0; lo < n; lo += 2 * width) {
            const std::size_t mid = std::min(lo + width, n), hi = std::min(lo + 2 * width, n);
            // The right run goes first only when strictly smaller, so equal entries keep their
            // order.
            std::size_t a = lo, b = mid, k = lo;
            while (a < mid && b < hi) buffer[k++] = compare(this, order[b], order[a]) < 0 ? order[b++] : order[a++];
            while (a < mid) buffer[k++] = order[a++];
            while (b < hi) buffer[k++] = order[b++];
        }
        order.swap(buffer);
    }
    // A comparison that changed the list leaves it as it then is.
    if (FList.size() == n) {
        std::vector<Item> sorted;
        sorted.reserve(n);
        for (int i : order) sorted.push_back(std::move(FList[static_cast<std::size_t>(i)]));
        FList.swap(sorted);
    }
    Changed();
}

void TStringList::SetSorted(bool value) {
    if (FSorted == value) return;
    // Sorted before the flag is set, because CustomSort does nothing on a sorted list. Duplicates
    // already present stay, and turning the flag off keeps the order.
    if (value) Sort();
    FSorted = value;
}

void TStringList::SetCaseSensitive(bool value) {
    if (FCaseSensitive == value) return;
    FCaseSensitive = value;
    if (FSorted) {
        // The old order may no longer fit CompareStrings, which Find depends on; the flag is
        // lowered so that CustomSort will run.
        FSorted = false;
        Sort();
        FSorted = true;
    }
}

void TStringList::Changed() {
    // Held back during an update; the outermost EndUpdate then fires it once through
    // SetUpdateState.
    if (UpdateCount() == 0) FOnChange(this);
}

void TStringList::Changing() {
    if (UpdateCount() == 0) FOnChanging(this);
}

void TStringList::SetUpdateState(bool updating) {
    if (updating) Changing();
    else Changed();
}

int TStringList::CompareStrings(const QString& a, const QString& b) const {
    return FCaseSensitive ? CompareStr(a, b) : AnsiCompareText(a, b);
}

} // namespace kv

#include "platform/rtl/reflection_builder.h"

namespace kv {

KV_REFLECT_ENUM(TDuplicates, "dupIgnore", "dupAccept", "dupError")

KV_REFLECT(TStrings) {
    c.Property("Count", &TStrings::Count);
    c.IndexedProperty("Strings", &TStrings::Strings, &TStrings::SetStrings, {"Index"}, true);
    c.IndexedProperty("Objects", &TStrings::Objects, &TStrings::SetObjects, {"Index"});
    c.IndexedProperty("Names", &TStrings::Names, nullptr, {"Index"});
    c.IndexedProperty("Values", &TStrings::Values, &TStrings::SetValues, {"Name"});
    c.IndexedProperty("ValueFromIndex", &TStrings::ValueFromIndex, &TStrings::SetValueFromIndex, {"Index"});
    c.Property("Text", &TStrings::Text, &TStrings::SetText);
    c.Property("CommaText", &TStrings::CommaText, &TStrings::SetCommaText);
    c.Property("DelimitedText", &TStrings::DelimitedText, &TStrings::SetDelimitedText);
    c.Property("Delimiter", &TStrings::Delimiter, &TStrings::SetDelimiter);
    c.Property("QuoteChar", &TStrings::QuoteChar, &TStrings::SetQuoteChar);
    c.Property("NameValueSeparator", &TStrings::NameValueSeparator, &TStrings::SetNameValueSeparator);
    c.Property("StrictDelimiter", &TStrings::StrictDelimiter, &TStrings::SetStrictDelimiter);
    c.Method("Add", &TStrings::Add, {"S"});
    c.Method("AddObject", &TStrings::AddObject, {"S", "AObject"});
    c.Method("AddPair", &TStrings::AddPair, {"Name", "Value"});
    c.Method("Insert", &TStrings::Insert, {"Index", "S"});
    c.Method("InsertObject", &TStrings::InsertObject, {"Index", "S", "AObject"});
    c.Method("Delete", &TStrings::Delete, {"Index"});
    c.Method("Clear", &TStrings::Clear);
    c.Method("Exchange", &TStrings::Exchange, {"Index1", "Index2"});
    c.Method("Move", &TStrings::Move, {"CurIndex", "NewIndex"});
    // AddStrings and the load and save methods are overloaded, so a cast must pick the version;
    // the file and stream ones chosen take no encoding.
    c.Method("AddStrings", static_cast<void (TStrings::*)(TStrings*)>(&TStrings::AddStrings), {"Strings"});
    c.Method("IndexOf", &TStrings::IndexOf, {"S"});
    c.Method("IndexOfName", &TStrings::IndexOfName, {"Name"});
    c.Method("IndexOfObject", &TStrings::IndexOfObject, {"AObject"});
    c.Method("BeginUpdate", &TStrings::BeginUpdate);
    c.Method("EndUpdate", &TStrings::EndUpdate);
    c.Method("LoadFromFile", static_cast<void (TStrings::*)(const QString&)>(&TStrings::LoadFromFile), {"FileName"});
    c.Method("SaveToFile", static_cast<void (TStrings::*)(const QString&) const>(&TStrings::SaveToFile),
             {"FileName"});
    c.Method("LoadFromStream", static_cast<void (TStrings::*)(TStream*)>(&TStrings::LoadFromStream), {"Stream"});
    c.Method("SaveToStream", static_cast<void (TStrings::*)(TStream*) const>(&TStrings::SaveToStream), {"Stream"});
}

// Sorted and CaseSensitive go through their setters, so setting them by reflection sorts the list
// as a direct call does.
KV_REFLECT(TStringList) {
    c.Constructor<>("Create");
    c.Property("Sorted", &TStringList::Sorted, &TStringList::SetSorted);
    c.Property("Duplicates", &TStringList::Duplicates, &TStringList::SetDuplicates);
    c.Property("CaseSensitive", &TStringList::CaseSensitive, &TStringList::SetCaseSensitive);
    c.Method("Find", &TStringList::Find, {"S", "Index"});
    c.Method("Sort", &TStringList::Sort);
}

} // namespace kv
