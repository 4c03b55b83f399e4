/*
 * Gives a tree of JSON values its behaviour: freeing by holder count, writing, path lookup,
 * copying, cycle checks, number conversion and editing, then exposes the classes to scripts.
 * Containers take a hold on what is added to them, and the last release sends a value to a
 * per-thread queue that deletes in a loop. Writing and event output share one depth-first walk
 * that drives a visitor, while Clone and CheckJSONCycle keep stacks of their own, so none of them
 * recurses on nesting. The checked ways of adding run the cycle check before the hold is taken, so
 * a refused value leaves the container unchanged and stays with the caller. Object members begin
 * as a plain key and value and turn into a pair on demand, so code that reads FMembers must handle
 * both forms.
 */
#include "platform/rtl/json.h"

#include "platform/rtl/json_reader.h"
#include "platform/rtl/json_writer.h"
#include "platform/rtl/numbers.h"

#include <charconv>
#include <cmath>
#include <unordered_set>

namespace kv {

// ------------------------------------------------------------ holders

namespace {
// Values whose last holder let go, waiting to be freed by the outermost
// release on this thread. Freeing a container releases its members, which
// land here instead of being freed inside the container's destructor.
struct TPendingFrees {
    // Used as a stack: FreeQueued pushes and takes from the back.
    std::vector<TJSONAncestor*> FItems;
    // True while a FreeQueued call further up this thread's stack is running the loop; calls made
    // meanwhile only push.
    bool FDraining = false;
};
// One queue per thread, so the loop needs no lock. The holder counts are plain integers, so a tree
// shared between threads needs locking by its users.
thread_local TPendingFrees tPending;

// Takes a value that has no holder left. For [[1]], the outer array is pushed and deleted by the
// loop; its destructor releases the inner array, which re-enters here, is pushed and returns at
// once. The loop then deletes the inner array, and after it the number, with the call stack no
// deeper than for one level.
void FreeQueued(TJSONAncestor* value) {
    tPending.FItems.push_back(value);
    if (tPending.FDraining) return;
    tPending.FDraining = true;
    while (!tPending.FItems.empty()) {
        TJSONAncestor* next = tPending.FItems.back();
        // Popped before the delete, because the destructor may push members, which can move the
        // vector's storage and changes what is at the back.
        tPending.FItems.pop_back();
        delete next;
    }
    tPending.FDraining = false;
}
} // namespace

// The test is <= 0, so calling this on a value that nobody holds also frees it. The object may be
// gone when this returns.
void TJSONAncestor::Release() {
    if (--FHolders <= 0) FreeQueued(this);
}

// Leaves the count alone and accepts null, unlike ReleaseHeld, which needs a real pointer.
void TJSONAncestor::FreeUnheld(TJSONAncestor* value) {
    if (value && value->FHolders <= 0) FreeQueued(value);
}

void TJSONAncestor::ReleaseHeld(TJSONAncestor* value) {
    if (--value->FHolders <= 0) FreeQueued(value);
}

// ------------------------------------------------------------ writing

namespace {

// Walks a value depth first with an explicit stack, so nesting depth is not
// limited by the C++ stack. The visitor has Scalar(const TJSONValue&),
// Key(const QString&), Begin(const TJSONValue&) and End(const TJSONValue&);
// a false result stops the walk.
template <class Visitor> bool WalkJSON(const TJSONAncestor* root, Visitor& visitor) {
    // An open container and the index of its next member. For {"a":[1]} the visitor gets Begin,
    // Key a, Begin, Scalar 1, End, End.
    struct TFrame {
        const TJSONValue* FContainer;
        std::size_t FNext;
    };
    std::vector<TFrame> stack;
    const TJSONAncestor* current = root;
    for (;;) {
        // A set current is a value still to be visited; null means go on with the container on top
        // of the stack.
        if (current) {
            // Only the root can be a pair here, since object members are reached through KeyAt and
            // ValueAt. Its key and value are then reported without an object around them.
            if (current->Kind() == jkPair) {
                auto* pair = static_cast<const TJSONPair*>(current);
                if (!visitor.Key(pair->Key())) return false;
                current = pair->JsonValue();
                continue;
            }
            auto* value = static_cast<const TJSONValue*>(current);
            if (value->Kind() == jkObject || value->Kind() == jkArray) {
                if (!visitor.Begin(*value)) return false;
                stack.push_back({value, 0});
            } else if (!visitor.Scalar(*value)) {
                return false;
            }
            // A container just pushed is picked up below as the top frame; after a scalar the walk
            // returns to the container it came from.
            current = nullptr;
        }
        if (stack.empty()) return true;
        TFrame& top = stack.back();
        if (top.FContainer->Kind() == jkObject) {
            const auto* object = static_cast<const TJSONObject*>(top.FContainer);
            if (top.FNext < static_cast<std::size_t>(object->Count())) {
                // Advanced before the child is visited, so the walk finds the following member
                // when it comes back to this frame.
                const int i = static_cast<int>(top.FNext++);
                if (!visitor.Key(object->KeyAt(i))) return false;
                current = object->ValueAt(i);
                continue;
            }
        } else {
            const auto& elements = static_cast<const TJSONArray*>(top.FContainer)->Elements();
            if (top.FNext < elements.size()) {
                current = elements[top.FNext++];
                continue;
            }
        }
        // End comes before the pop because top refers to the element that the pop removes.
        if (!visitor.End(*top.FContainer)) return false;
        stack.pop_back();
    }
}

// Feeds a TJSONWriter. Its methods return true throughout, so a walk with it runs to the end, and
// WriteTo can ignore the result.
struct TWriteVisitor {
    TJSONWriter& FWriter;
    bool Scalar(const TJSONValue& v) {
        switch (v.Kind()) {
        case jkString: FWriter.String(static_cast<const TJSONString&>(v).Text()); break;
        // Hands over the stored text and not a double, so "12.50" does not turn into 12.5.
        case jkNumber: FWriter.Number(QStringView(static_cast<const TJSONNumber&>(v).Text())); break;
        case jkBool: FWriter.Bool(static_cast<const TJSONBool&>(v).AsBoolean()); break;
        default: FWriter.Null(); break;
        }
        return true;
    }
    bool Key(const QString& key) {
        FWriter.Key(key);
        return true;
    }
    bool Begin(const TJSONValue& v) {
        if (v.Kind() == jkObject)
            FWriter.BeginObject();
        else
            FWriter.BeginArray();
        return true;
    }
    bool End(const TJSONValue& v) {
        if (v.Kind() == jkObject)
            FWriter.EndObject();
        else
            FWriter.EndArray();
        return true;
    }
};

// Feeds a TJSONEvents handler and passes its answers back, so a handler that returns false ends
// the walk.
struct TEventVisitor {
    TJSONEvents& FEvents;
    bool Scalar(const TJSONValue& v) {
        switch (v.Kind()) {
        case jkString: {
            // The view passed on points into this local buffer and is valid only during the call;
            // a handler must copy what it wants to keep. Key and Number work the same way.
            const QByteArray utf8 = static_cast<const TJSONString&>(v).Text().toUtf8();
            return FEvents.String(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
        }
        case jkNumber: {
            const QByteArray text = static_cast<const TJSONNumber&>(v).Text().toLatin1();
            TJSONNumberToken n;
            // Numbers of the model are reported as floats even when they are whole; the original
            // text goes along in FFloatText for handlers that need the exact digits.
            n.FKind = TJSONNumberToken::nkFloat;
            n.FFloat = static_cast<const TJSONNumber&>(v).AsDouble();
            n.FFloatText = std::string_view(text.constData(), static_cast<std::size_t>(text.size()));
            return FEvents.Number(n);
        }
        case jkBool: return FEvents.Bool(static_cast<const TJSONBool&>(v).AsBoolean());
        default: return FEvents.Null();
        }
    }
    bool Key(const QString& key) {
        const QByteArray utf8 = key.toUtf8();
        return FEvents.Key(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
    }
    bool Begin(const TJSONValue& v) {
        return v.Kind() == jkObject ? FEvents.BeginObject() : FEvents.BeginArray();
    }
    bool End(const TJSONValue& v) { return v.Kind() == jkObject ? FEvents.EndObject() : FEvents.EndArray(); }
};

} // namespace

void TJSONAncestor::WriteTo(TJSONWriter& writer) const {
    TWriteVisitor visitor{writer};
    WalkJSON(this, visitor);
}

bool EmitJSONEvents(const TJSONValue& value, TJSONEvents& events) {
    TEventVisitor visitor{events};
    return WalkJSON(&value, visitor);
}

QString TJSONAncestor::ToString() const {
    TJSONWriter writer(jfText);
    WriteTo(writer);
    return writer.Take();
}

QString TJSONAncestor::ToJSON() const {
    TJSONWriter writer(jfAscii);
    WriteTo(writer);
    return writer.Take();
}

QString TJSONAncestor::Format(int indentation) const {
    // A negative indentation counts as 0.
    TJSONWriter writer(jfText, indentation < 0 ? 0 : indentation);
    WriteTo(writer);
    return writer.Take();
}

// ------------------------------------------------------------ paths

namespace {

// Reads one step of a path at pos: a name up to "." or "[", "[n]", or a
// quoted name in brackets. False for a malformed step.
struct TPathStep {
    // Tells which of the two fields below counts. FindValue reuses one step, so the other may
    // still hold the value of an earlier step.
    bool FIsIndex = false;
    int FIndex = 0;
    QString FName;
};

// Needs pos inside the path and leaves it just after the step. "a.b[2]['x.y']" is read in four
// calls as a, b, index 2 and x.y. After false, pos may have moved and has no use.
bool ReadPathStep(const QString& path, qsizetype& pos, bool first, TPathStep& step) {
    const qsizetype n = path.size();
    if (path[pos] == u'[') {
        ++pos;
        if (pos < n && (path[pos] == u'\'' || path[pos] == u'"')) {
            const QChar quote = path[pos++];
            // The name ends at the next quote of the same sort, with no escapes: a name containing
            // one kind of quote must be written in the other. [''] gives the empty name, which the
            // dotted form cannot express.
            const qsizetype close = path.indexOf(quote, pos);
            if (close < 0 || close + 1 >= n || path[close + 1] != u']') return false;
            step.FIsIndex = false;
            step.FName = path.mid(pos, close - pos);
            pos = close + 2;
            return true;
        }
        std::int64_t index = 0;
        const qsizetype start = pos;
        while (pos < n && path[pos] >= u'0' && path[pos] <= u'9') {
            index = index * 10 + (path[pos].unicode() - u'0');
            // Tested after each digit, so index is at most INT32_MAX before the next
            // multiplication and the 64-bit sum cannot overflow.
            if (index > INT32_MAX) return false;
            ++pos;
        }
        // Refuses "[]", "[-1]" and an unclosed "[3".
        if (pos == start || pos >= n || path[pos] != u']') return false;
        ++pos;
        step.FIsIndex = true;
        step.FIndex = static_cast<int>(index);
        return true;
    }
    // A name after another step needs its dot, so "a[0].b" is read and "a[0]b" is malformed.
    if (!first) {
        if (path[pos] != u'.') return false;
        ++pos;
    }
    const qsizetype start = pos;
    while (pos < n && path[pos] != u'.' && path[pos] != u'[') ++pos;
    // An empty name is malformed, which covers "a..b", a leading dot and a trailing one.
    if (pos == start) return false;
    step.FIsIndex = false;
    step.FName = path.mid(start, pos - start);
    return true;
}

} // namespace

// Follows the path one step at a time from this value. In {"a":[5,7]} the path "a[1]" goes to the
// array and then to 7. The result still belongs to its container, so the caller must not free it.
TJSONValue* TJSONValue::FindValue(const QString& path) const {
    const TJSONValue* current = this;
    qsizetype pos = 0;
    TPathStep step;
    bool first = true;
    while (pos < path.size()) {
        if (!ReadPathStep(path, pos, first, step)) return nullptr;
        first = false;
        if (step.FIsIndex) {
            if (current->Kind() != jkArray) return nullptr;
            const auto& elements = static_cast<const TJSONArray*>(current)->Elements();
            // Only the upper bound needs a test, since ReadPathStep accepts digits only and gives
            // no negative index.
            if (step.FIndex >= static_cast<int>(elements.size())) return nullptr;
            current = elements[static_cast<std::size_t>(step.FIndex)];
        } else {
            if (current->Kind() != jkObject) return nullptr;
            // With repeated keys this takes the first member, and it does not turn the member into
            // a pair.
            current = static_cast<const TJSONObject*>(current)->GetValue(step.FName);
            if (!current) return nullptr;
        }
    }
    return const_cast<TJSONValue*>(current);
}

bool TJSONValue::TryGetValue(const QString& path, QString& value) const {
    const TJSONValue* v = FindValue(path);
    // Null, objects and arrays are refused here, although Value() would return a text for them
    // too.
    if (!v || (v->Kind() != jkString && v->Kind() != jkNumber && v->Kind() != jkBool)) return false;
    value = v->Value();
    return true;
}

bool TJSONValue::TryGetValue(const QString& path, std::int64_t& value) const {
    const TJSONValue* v = FindValue(path);
    return v && v->Kind() == jkNumber && static_cast<const TJSONNumber*>(v)->TryAsInt64(value);
}

// Reads 64 bits first and then checks the range: 3000000000 is refused here but can be read as
// std::int64_t.
bool TJSONValue::TryGetValue(const QString& path, int& value) const {
    std::int64_t wide = 0;
    if (!TryGetValue(path, wide) || wide < INT32_MIN || wide > INT32_MAX) return false;
    value = static_cast<int>(wide);
    return true;
}

bool TJSONValue::TryGetValue(const QString& path, double& value) const {
    const TJSONValue* v = FindValue(path);
    if (!v || v->Kind() != jkNumber) return false;
    value = static_cast<const TJSONNumber*>(v)->AsDouble();
    return true;
}

bool TJSONValue::TryGetValue(const QString& path, bool& value) const {
    const TJSONValue* v = FindValue(path);
    if (!v || v->Kind() != jkBool) return false;
    value = static_cast<const TJSONBool*>(v)->AsBoolean();
    return true;
}

// The overloads that give pointers set the result to null on failure, so the caller is not left
// with an old pointer.
bool TJSONValue::TryGetValue(const QString& path, TJSONValue*& value) const {
    value = FindValue(path);
    return value != nullptr;
}

bool TJSONValue::TryGetValue(const QString& path, TJSONObject*& value) const {
    TJSONValue* v = FindValue(path);
    value = v && v->Kind() == jkObject ? static_cast<TJSONObject*>(v) : nullptr;
    return value != nullptr;
}

bool TJSONValue::TryGetValue(const QString& path, TJSONArray*& value) const {
    TJSONValue* v = FindValue(path);
    value = v && v->Kind() == jkArray ? static_cast<TJSONArray*>(v) : nullptr;
    return value != nullptr;
}

// Called after a read has failed; looks the path up again only to tell a missing value from one of
// the wrong kind.
void TJSONValue::RaiseGetValueError(const QString& path, const char* typeName) const {
    if (!FindValue(path)) throw EJSONException(QStringLiteral("Value '%1' not found").arg(path));
    throw EJSONException(QStringLiteral("Value '%1' is not %2").arg(path, QLatin1String(typeName)));
}

// ------------------------------------------------------------ copies

namespace {
// Copies a scalar, but returns an object or array empty, for Clone to fill.
TJSONValue* CopyScalar(const TJSONValue* v) {
    switch (v->Kind()) {
    case jkString: return new TJSONString(static_cast<const TJSONString*>(v)->Text());
    // Copied by text and not by value, so the copy keeps the way the number was written.
    case jkNumber: return TJSONNumber::FromText(static_cast<const TJSONNumber*>(v)->Text());
    case jkBool: return new TJSONBool(static_cast<const TJSONBool*>(v)->AsBoolean());
    case jkNull: return new TJSONNull();
    case jkObject: return new TJSONObject();
    case jkArray: return new TJSONArray();
    case jkPair: break;
    }
    return new TJSONNull();
}
} // namespace

// Copies with an explicit stack of source and target containers. The root copy has no holder and
// belongs to the caller; the copies below it are held by their new containers. A value that sits
// in two places of the source becomes two separate copies.
TJSONValue* TJSONValue::Clone() const {
    struct TFrame {
        const TJSONValue* FSource;
        TJSONValue* FTarget;
        std::size_t FNext;
    };
    TJSONValue* root = CopyScalar(this);
    std::vector<TFrame> stack;
    if (Kind() == jkObject || Kind() == jkArray) stack.push_back({this, root, 0});
    while (!stack.empty()) {
        TFrame& top = stack.back();
        const TJSONValue* child = nullptr;
        QString key;
        if (top.FSource->Kind() == jkObject) {
            const auto* object = static_cast<const TJSONObject*>(top.FSource);
            if (top.FNext < static_cast<std::size_t>(object->Count())) {
                key = object->KeyAt(static_cast<int>(top.FNext));
                child = object->ValueAt(static_cast<int>(top.FNext));
            }
        } else {
            const auto& elements = static_cast<const TJSONArray*>(top.FSource)->Elements();
            if (top.FNext < elements.size()) child = elements[top.FNext];
        }
        // ValueAt and Elements hold no null values, so a null child means that the container is
        // finished.
        if (!child) {
            stack.pop_back();
            continue;
        }
        // Must come before the push below, which may move the frames and leave top dangling.
        ++top.FNext;
        TJSONValue* copy = CopyScalar(child);
        // The copy is attached while still empty and filled through its own frame later. The
        // unchecked append is enough, because a new value cannot contain its target.
        if (top.FTarget->Kind() == jkObject)
            static_cast<TJSONObject*>(top.FTarget)->AppendParsedMember(key, copy);
        else
            static_cast<TJSONArray*>(top.FTarget)->AppendParsedElement(copy);
        if (child->Kind() == jkObject || child->Kind() == jkArray) stack.push_back({child, copy, 0});
    }
    return root;
}

// If b is already in a, adding a to b walks a, meets b and raises. The cost grows with the size of
// what is added, not with the size of the container.
void CheckJSONCycle(const TJSONAncestor* container, const TJSONAncestor* value) {
    // Walks what is being added, looking for the container; a value shared
    // along several paths is looked into once.
    std::vector<const TJSONAncestor*> pending{value};
    // Only objects and arrays are remembered; a pair met twice leads to the same value, where the
    // walk stops if that is a container.
    std::unordered_set<const TJSONAncestor*> seen;
    while (!pending.empty()) {
        const TJSONAncestor* v = pending.back();
        pending.pop_back();
        if (v == container) throw EJSONException(QStringLiteral("A JSON value cannot contain itself"));
        if ((v->Kind() == jkObject || v->Kind() == jkArray) && !seen.insert(v).second) continue;
        switch (v->Kind()) {
        case jkPair: pending.push_back(static_cast<const TJSONPair*>(v)->JsonValue()); break;
        case jkObject: {
            // A pair already made is looked at itself: it may be the container.
            const auto* object = static_cast<const TJSONObject*>(v);
            // Asks MadePair and not Pairs, which would create a pair for every member looked at.
            for (int i = 0; i < object->Count(); ++i) {
                if (TJSONPair* made = object->MadePair(i))
                    pending.push_back(made);
                else
                    pending.push_back(object->ValueAt(i));
            }
            break;
        }
        case jkArray:
            for (const TJSONValue* e : static_cast<const TJSONArray*>(v)->Elements()) pending.push_back(e);
            break;
        default: break;
        }
    }
}

// ------------------------------------------------------------ scalars

TJSONNumber::TJSONNumber(double value) : TJSONString(jkNumber, JSONFloatText(value)) {
    // JSON has no text for NaN and the infinities.
    if (FValue.isEmpty()) throw EJSONException(QStringLiteral("%1 is not a JSON number").arg(value));
}

// Goes straight to decimal text; by way of a double, 9007199254740993 would lose its last digit.
TJSONNumber::TJSONNumber(std::int64_t value) : TJSONString(jkNumber, QString::number(value)) {}

// The text is not checked and is later written out as it is, so the caller must pass a valid JSON
// number.
TJSONNumber* TJSONNumber::FromText(const QString& text) {
    auto* n = new TJSONNumber();
    n->FValue = text;
    return n;
}

double TJSONNumber::AsDouble() const {
    const QByteArray ascii = FValue.toLatin1();
    return ReadDecimalAscii(ascii.constData(), ascii.constData() + ascii.size());
}

// Tries the text as a plain integer first, because a double is not exact for every integer above
// 2^53. Other spellings go through a double: "1e3" gives 1000 and "12.0" gives 12, while "12.5" is
// refused.
bool TJSONNumber::TryAsInt64(std::int64_t& value) const {
    const QByteArray ascii = FValue.toLatin1();
    const char* first = ascii.constData();
    const char* last = first + ascii.size();
    auto res = std::from_chars(first, last, value);
    // The whole text must be used up; for "12.0" from_chars stops at the dot.
    if (res.ec == std::errc() && res.ptr == last) return true;
    const double d = AsDouble();
    // 2^63 is the first double above the range.
    if (!std::isfinite(d) || d != std::trunc(d) || d < -9223372036854775808.0 || d >= 9223372036854775808.0)
        return false;
    value = static_cast<std::int64_t>(d);
    return true;
}

// Whole values in range come back from the first test; what remains, a fraction or a number out of
// range, goes to TruncChecked as a double.
std::int64_t TJSONNumber::AsInt64() const {
    std::int64_t value = 0;
    if (TryAsInt64(value)) return value;
    return TruncChecked(AsDouble());
}

int TJSONNumber::AsInt() const {
    const std::int64_t value = AsInt64();
    if (value < INT32_MIN || value > INT32_MAX) throw ERangeError();
    return static_cast<int>(value);
}

QString TJSONBool::Value() const {
    return FValue ? QStringLiteral("true") : QStringLiteral("false");
}

// ------------------------------------------------------------ pairs

TJSONPair::TJSONPair(const QString& key, TJSONValue* value)
    : TJSONAncestor(jkPair), FKey(key), FValue(value ? value : new TJSONNull()) {
    // Taken for the substituted null too, so the destructor can release without a test. No cycle
    // check is needed, as a pair just being made cannot be inside its value yet.
    Hold(FValue);
}

TJSONPair::~TJSONPair() {
    ReleaseHeld(FValue);
    delete FJsonString;
}

// Made on the first request and kept; later calls return the same object.
TJSONString* TJSONPair::JsonString() const {
    if (!FJsonString) FJsonString = new TJSONString(FKey);
    return FJsonString;
}

void TJSONPair::SetJsonValue(TJSONValue* value) {
    if (!value) value = new TJSONNull();
    if (value == FValue) return;
    CheckJSONCycle(this, value);
    // The new value is held before the old one is let go, because it may live inside the old one.
    // When an array is replaced by its own element, releasing first would free the element along
    // with the array.
    Hold(value);
    TJSONValue* old = FValue;
    FValue = value;
    ReleaseHeld(old);
}

// ------------------------------------------------------------ objects

TJSONObject::~TJSONObject() {
    Clear();
}

void TJSONObject::Clear() {
    std::vector<TMember> members;
    // The members are moved out first, so the object is already empty while destructors run.
    members.swap(FMembers);
    for (TMember& m : members) {
        // A member has one hold, on its pair if that was made and otherwise on its value; the pair
        // releases the value itself.
        if (m.FPair)
            ReleaseHeld(m.FPair);
        else
            ReleaseHeld(m.FValue);
    }
}

// Gives a writable reference from a const method, which FMembers being mutable allows; Pairs
// depends on this. The reference is good only until members are added or removed.
TJSONObject::TMember& TJSONObject::CheckedMember(int index) const {
    if (index < 0 || index >= Count()) throw EArgumentOutOfRangeException();
    return FMembers[static_cast<std::size_t>(index)];
}

// The reference points into the member or its pair. Copy the key before changing the object or
// calling Pairs, which empties FKey.
const QString& TJSONObject::KeyAt(int index) const {
    const TMember& m = CheckedMember(index);
    return m.FPair ? m.FPair->Key() : m.FKey;
}

TJSONValue* TJSONObject::ValueAt(int index) const {
    const TMember& m = CheckedMember(index);
    return m.FPair ? m.FPair->JsonValue() : m.FValue;
}

TJSONPair* TJSONObject::MadePair(int index) const {
    return CheckedMember(index).FPair;
}

TJSONPair* TJSONObject::Pairs(int index) const {
    TMember& m = CheckedMember(index);
    if (!m.FPair) {
        // The pair takes over the member's hold on its value.
        m.FPair = new TJSONPair(m.FKey, m.FValue);
        Hold(m.FPair);
        // Unhold does not free. For a value held only here the count goes from 1 to 2 in the
        // pair's constructor and back to 1 now.
        Unhold(m.FValue);
        m.FValue = nullptr;
        m.FKey = QString();
    }
    return m.FPair;
}

// A linear search, so looking up many names in a large object costs a scan for each.
int TJSONObject::IndexOf(const QString& name) const {
    for (int i = 0; i < Count(); ++i)
        if (KeyAt(i) == name) return i;
    return -1;
}

// Turns the member found into a pair; GetValue finds the same member and leaves it as it is.
TJSONPair* TJSONObject::Get(const QString& name) const {
    const int i = IndexOf(name);
    return i < 0 ? nullptr : Pairs(i);
}

TJSONValue* TJSONObject::GetValue(const QString& name) const {
    const int i = IndexOf(name);
    return i < 0 ? nullptr : ValueAt(i);
}

// A null pair is ignored, whereas a null value in the overload below is added as JSON null.
TJSONObject* TJSONObject::AddPair(TJSONPair* pair) {
    if (!pair) return this;
    CheckJSONCycle(this, pair);
    Hold(pair);
    // Key and value stay empty because the pair has both.
    FMembers.push_back({QString(), nullptr, pair});
    return this;
}

TJSONObject* TJSONObject::AddPair(const QString& key, TJSONValue* value) {
    if (!value) value = new TJSONNull();
    CheckJSONCycle(this, value);
    AppendParsedMember(key, value);
    return this;
}

TJSONObject* TJSONObject::AddPair(const QString& key, const QString& value) {
    return AddPair(key, new TJSONString(value));
}
TJSONObject* TJSONObject::AddPair(const QString& key, int value) {
    return AddPair(key, new TJSONNumber(value));
}
TJSONObject* TJSONObject::AddPair(const QString& key, std::int64_t value) {
    return AddPair(key, new TJSONNumber(value));
}
// NaN and the infinities raise in the TJSONNumber constructor, before the object is touched.
TJSONObject* TJSONObject::AddPair(const QString& key, double value) {
    return AddPair(key, new TJSONNumber(value));
}
TJSONObject* TJSONObject::AddPair(const QString& key, bool value) {
    return AddPair(key, new TJSONBool(value));
}

TJSONPair* TJSONObject::RemovePair(const QString& name) {
    const int i = IndexOf(name);
    if (i < 0) return nullptr;
    // A plain member is made into a pair first, so the caller receives the key together with the
    // value.
    TJSONPair* pair = Pairs(i);
    FMembers.erase(FMembers.begin() + i);
    // Gives up the object's hold without freeing. The caller now has to free the pair or add it
    // somewhere, unless another holder remains.
    Unhold(pair);
    return pair;
}

// ------------------------------------------------------------ arrays

TJSONArray::~TJSONArray() {
    Clear();
}

void TJSONArray::Clear() {
    std::vector<TJSONValue*> elements;
    elements.swap(FElements);
    // Outside a running drain each element is freed before the next is released, so the last goes
    // first. When the array itself is being deleted by FreeQueued, the elements are only queued,
    // and taking from the back then frees the first element first.
    for (auto e = elements.rbegin(); e != elements.rend(); ++e) ReleaseHeld(*e);
}

TJSONValue* TJSONArray::Items(int index) const {
    if (index < 0 || index >= Count()) throw EArgumentOutOfRangeException();
    return FElements[static_cast<std::size_t>(index)];
}

TJSONArray* TJSONArray::AddElement(TJSONValue* element) {
    if (!element) element = new TJSONNull();
    CheckJSONCycle(this, element);
    AppendParsedElement(element);
    return this;
}

TJSONArray* TJSONArray::Add(const QString& value) {
    return AddElement(new TJSONString(value));
}
TJSONArray* TJSONArray::Add(int value) {
    return AddElement(new TJSONNumber(value));
}
TJSONArray* TJSONArray::Add(std::int64_t value) {
    return AddElement(new TJSONNumber(value));
}
TJSONArray* TJSONArray::Add(double value) {
    return AddElement(new TJSONNumber(value));
}
TJSONArray* TJSONArray::Add(bool value) {
    return AddElement(new TJSONBool(value));
}
// Both pointer overloads go through AddElement, so a null pointer is added as JSON null.
TJSONArray* TJSONArray::Add(TJSONObject* element) {
    return AddElement(element);
}
TJSONArray* TJSONArray::Add(TJSONArray* element) {
    return AddElement(element);
}

TJSONValue* TJSONArray::Remove(int index) {
    // Raises for a bad index before anything is changed.
    TJSONValue* element = Items(index);
    FElements.erase(FElements.begin() + index);
    Unhold(element);
    return element;
}

} // namespace kv

#include "platform/rtl/reflection_builder.h"

namespace kv {

namespace {

// A script value as a JSON value: a live JSON value is itself, texts,
// numbers and Booleans become new scalars, Null and Empty JSON null.
// Objects travel as their address, so a 64-bit number is a value only when
// it is the address of a live JSON value.
TJSONValue* JSONValueOfVariant(const Variant& value) {
    const Variant& v = value.Deref();
    switch (v.VType()) {
    case varEmpty:
    case varNull: return new TJSONNull();
    case varBoolean: return new TJSONBool(v.RawBool());
    case varOleStr:
    case varString:
    case varUString: return new TJSONString(v.AsString());
    // Currency and dates become plain numbers too; a date is not written as a date text.
    case varSingle:
    case varDouble:
    case varCurrency:
    case varDate: return new TJSONNumber(v.AsDouble());
    case varInt64:
        // The value found may already sit in a container, and adding it then shares it instead of
        // copying it. The new scalars made in the other branches have no holder yet.
        if (auto* json = ObjectAs<TJSONValue>(LiveObject(v.RawInt64()))) return json;
        return new TJSONNumber(v.RawInt64());
    // Goes through text because the upper half of the unsigned range does not fit std::int64_t.
    case varUInt64: return TJSONNumber::FromText(QString::number(v.RawUInt64()));
    default: break;
    }
    if (v.IsOrdinalKind()) return new TJSONNumber(v.AsInt64());
    throw EJSONException(QStringLiteral("A %1 cannot become a JSON value").arg(Variant::TypeName(v.VType())));
}

} // namespace

KV_REFLECT(TJSONAncestor) {
    c.Method("ToString", &TJSONAncestor::ToString);
    c.Method("ToJSON", &TJSONAncestor::ToJSON);
    c.Method("Format", &TJSONAncestor::Format, {"Indentation"});
    c.Property("Owned", &TJSONAncestor::Owned);
    // A value inside a container belongs to the container: freeing it from a
    // script would leave the container pointing at freed memory.
    c.Method("Free", [](TJSONAncestor* self) { TJSONAncestor::FreeUnheld(self); });
}

KV_REFLECT(TJSONValue) {
    c.Property("Value", &TJSONValue::Value);
    c.Property("Null", &TJSONValue::IsNull);
    c.Method("FindValue", &TJSONValue::FindValue, {"APath"});
    c.Method("Clone", &TJSONValue::Clone);
    // The lambda selects the QString overload among the three of that name.
    c.ClassMethod("ParseJSONValue", [](const QString& data) { return TJSONValue::ParseJSONValue(data); },
                  {"Data"});
}

KV_REFLECT(TJSONString) {
    c.Constructor<>("Create");
    c.Constructor<const QString&>("Create", {"AValue"});
}

KV_REFLECT(TJSONNumber) {
    // Scripts get only the double constructor, so whole numbers beyond 2^53 may be rounded here.
    // Adding a 64-bit integer through AddPair or Add keeps its digits.
    c.Constructor<double>("Create", {"ANumber"});
    c.Method("AsDouble", &TJSONNumber::AsDouble);
    c.Method("AsInt", &TJSONNumber::AsInt);
    c.Method("AsInt64", &TJSONNumber::AsInt64);
}

KV_REFLECT(TJSONBool) {
    c.Constructor<bool>("Create", {"AValue"});
    c.Property("AsBoolean", &TJSONBool::AsBoolean);
}

KV_REFLECT(TJSONNull) {
    c.Constructor<>("Create");
}

KV_REFLECT(TJSONPair) {
    c.Constructor<const QString&, TJSONValue*>("Create", {"Str", "Value"});
    c.Property("JsonString", &TJSONPair::JsonString);
    c.Property("JsonValue", &TJSONPair::JsonValue, &TJSONPair::SetJsonValue);
}

KV_REFLECT(TJSONObject) {
    c.Constructor<>("Create");
    c.Property("Count", &TJSONObject::Count);
    c.IndexedProperty("Pairs", &TJSONObject::Pairs, nullptr, {"Index"});
    c.Method("Get", &TJSONObject::Get, {"Name"});
    // The cast picks the lookup by name, since GetValue is also a template inherited from
    // TJSONValue.
    c.Method("GetValue",
             static_cast<TJSONValue* (TJSONObject::*)(const QString&) const>(&TJSONObject::GetValue),
             {"Name"});
    c.Method("AddPair", static_cast<TJSONObject* (TJSONObject::*)(TJSONPair*)>(&TJSONObject::AddPair),
             {"Pair"});
    // One entry stands in for the typed C++ overloads: the variant's type decides which kind of
    // value is added.
    c.Method("AddPair",
             [](TJSONObject* self, const QString& key, const Variant& value) {
                 return self->AddPair(key, JSONValueOfVariant(value));
             },
             {"Str", "Val"});
    c.Method("RemovePair", &TJSONObject::RemovePair, {"PairName"});
}

KV_REFLECT(TJSONArray) {
    c.Constructor<>("Create");
    c.Property("Count", &TJSONArray::Count);
    c.IndexedProperty("Items", &TJSONArray::Items, nullptr, {"Index"}, true);
    c.Method("Get", &TJSONArray::Get, {"Index"});
    // Accepts scalars as well as JSON values, while AddElement below takes only a JSON value.
    c.Method(
        "Add",
        [](TJSONArray* self, const Variant& value) { return self->AddElement(JSONValueOfVariant(value)); },
        {"Element"});
    c.Method("AddElement", &TJSONArray::AddElement, {"Element"});
    c.Method("Remove", &TJSONArray::Remove, {"Index"});
}

} // namespace kv
