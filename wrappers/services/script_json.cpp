/*
 * Wraps the platform's JSON model in counted holders that scripts can create, read, change and
 * save. Text becomes a wrapper through ParseAs, which checks the kind of the parsed root first;
 * the load and parse methods of TKVJSON end there too. Path reads from a value or an object share
 * FollowPath, whose result is wrapped anew. Wrappers add a hold when built and release it when
 * destroyed, while elements taken out of a container go through FreeUnheld, so one that is still
 * wrapped survives. The blocks at the end register the classes for reflection.
 */
#include "wrappers/services/script_json.h"

#include "platform/rtl/exceptions.h"
#include "platform/rtl/iso8601.h"
#include "platform/rtl/json.h"
#include "platform/rtl/streams.h"

#include <QRegularExpression>
#include <cmath>
#include <limits>
#include <memory>

namespace kv {

namespace {

// Lets a unique_ptr guard a freshly parsed value that has no holder yet, so an exception before it
// is wrapped does not leak it.
struct TFreeUnheld {
    void operator()(TJSONAncestor* v) const { TJSONAncestor::FreeUnheld(v); }
};
using TParsed = std::unique_ptr<TJSONValue, TFreeUnheld>;

// A wrapper's hold on the value it was given.
template <class T> T* Held(T* value) {
    // Matched by the Release in the wrapper's destructor. The value is dereferenced here, so it
    // must not be null.
    value->AddRef();
    return value;
}

TJSONValue* ValueOf(const TKVJSONValue* w) {
    return w ? w->FValue : nullptr;
}

[[noreturn]] void Raise(const QString& message) {
    throw Exception(message);
}

// The kind test is what makes the static_cast valid; callers get a reference into the value, not a
// copy.
const TJSONNumber& CheckedNumber(const TJSONValue* v) {
    if (v->Kind() != jkNumber) Raise(QStringLiteral("JSON value is not a number"));
    return static_cast<const TJSONNumber&>(*v);
}

// Strings and numbers: a number reads as the text it was written with.
const QString* TextOf(const TJSONValue* v) {
    // Numbers pass as well because the model's number is cast to its string class below. The
    // pointer returned refers into the value and is good only while that value lives.
    if (v->Kind() != jkString && v->Kind() != jkNumber) return nullptr;
    return &static_cast<const TJSONString*>(v)->Text();
}

// The text parsed, or nil when it is not JSON; raises the invalid-cast
// error when it is JSON of another kind than T.
template <class T> T* ParseAs(const QString& text, const char* notJSON) {
    // Guarded until its kind is known: the invalid-cast error below then frees the whole parsed
    // tree on the way out.
    TParsed parsed(TJSONValue::ParseJSONValue(text));
    if (!parsed) Raise(QString::fromLatin1(notJSON));
    auto* typed = ObjectAs<T>(parsed.get());
    if (!typed) throw EInvalidCast();
    // The guard lets go without freeing; the value now has no holder until the caller's wrapper
    // constructor takes one.
    parsed.release();
    return typed;
}

// Runs of word characters and bracketed numbers, in order; the rest of
// the path (points and anything else) only separates them.
const QRegularExpression& PathSteps() {
    // For example, "a.b[2].c" yields a, b, [2] and c. A key with other characters cannot be
    // reached this way: "first-name" yields the two steps first and name.
    static const QRegularExpression steps(QStringLiteral("(\\w+|\\[\\d+\\])"));
    return steps;
}

// Walks down one step at a time and returns the value inside the tree, without adding a hold. A
// path with no steps, such as an empty one, returns the start itself.
TJSONValue* FollowPath(TJSONValue* start, const QString& path) {
    TJSONValue* current = start;
    auto matches = PathSteps().globalMatch(path);
    while (matches.hasNext()) {
        const QString step = matches.next().captured(1);
        TJSONValue* next = nullptr;
        // The pattern gives either a whole bracketed number or a bare word, so the bracket alone
        // decides between index and key. A bare 2 is therefore looked up as a key.
        if (step.startsWith(u'[') && step.endsWith(u']')) {
            auto* array = ObjectAs<TJSONArray>(current);
            if (!array) Raise(QStringLiteral("Expected array in path"));
            bool ok = false;
            // Drops both brackets: "[12]" has size 4, so mid(1, 2) leaves "12". A number too long
            // for 64 bits clears ok.
            const qlonglong index = step.mid(1, step.size() - 2).toLongLong(&ok);
            // Digits beyond any index are outside the array too.
            if (!ok || index > std::numeric_limits<int>::max()) throw EArgumentOutOfRangeException();
            next = array->Items(static_cast<int>(index));
        } else {
            auto* object = ObjectAs<TJSONObject>(current);
            if (!object) Raise(QStringLiteral("Expected object in path"));
            next = object->GetValue(step);
        }
        // Names the step that failed, not the whole path: with "a.b.c" and no member b, the
        // message ends in b.
        if (!next) Raise(QStringLiteral("Path not found: %1").arg(step));
        current = next;
    }
    return current;
}

} // namespace

// ------------------------------------------------------------ values

TKVJSONValue::TKVJSONValue(TJSONValue* AValue) : FValue(Held(AValue ? AValue : new TJSONNull())) {}

// Gives up this wrapper's hold instead of deleting, since a container or another wrapper may still
// hold the same value.
TKVJSONValue::~TKVJSONValue() {
    FValue->Release();
}

QString TKVJSONValue::AsString() const {
    const QString* text = TextOf(FValue);
    if (!text) Raise(QStringLiteral("JSON value is not a string"));
    return *text;
}

int TKVJSONValue::AsInteger() const {
    // Truncated before the range test, so 2147483647.9 becomes 2147483647 and passes, while
    // 2147483648 raises. -3.7 gives -3.
    const double value = std::trunc(CheckedNumber(FValue).AsDouble());
    // Written as a negated "in range" so that NaN, for which both comparisons are false, raises
    // too instead of reaching the cast.
    if (!(value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max()))
        throw ERangeError();
    return static_cast<int>(value);
}

double TKVJSONValue::AsFloat() const {
    return CheckedNumber(FValue).AsDouble();
}

bool TKVJSONValue::AsBoolean() const {
    if (FValue->Kind() != jkBool) Raise(QStringLiteral("JSON value is not a boolean"));
    return static_cast<const TJSONBool*>(FValue)->AsBoolean();
}

// Reads through AsString, so a boolean, null, array or object raises the "not a string" error, and
// text that is no date-time raises the ISO 8601 one.
TDateTime TKVJSONValue::AsDateTime() const {
    const QString text = AsString();
    TDateTime value = 0;
    if (!TryISO8601ToDate(text, value)) Raise(QStringLiteral("Invalid ISO 8601 datetime: \"%1\"").arg(text));
    return value;
}

bool TKVJSONValue::IsNull() const {
    return FValue->Kind() == jkNull;
}

// Uses the same test as AsString, so true here means AsString will not raise; a number therefore
// answers true to both IsString and IsNumber.
bool TKVJSONValue::IsString() const {
    return TextOf(FValue) != nullptr;
}

bool TKVJSONValue::IsNumber() const {
    return FValue->Kind() == jkNumber;
}

bool TKVJSONValue::IsBoolean() const {
    return FValue->Kind() == jkBool;
}

bool TKVJSONValue::IsDateTime() const {
    const QString* text = TextOf(FValue);
    TDateTime value = 0;
    // The text pointer is tested first because it is null for kinds without text; the parsed date
    // itself is discarded.
    return text && TryISO8601ToDate(*text, value);
}

QString TKVJSONValue::ToString() const {
    return FValue->ToString();
}

// The new wrapper has its own hold on the inner value, so it may outlive this one.
TKVJSONValue* TKVJSONValue::GetValueByPath(const QString& APath) const {
    return new TKVJSONValue(FollowPath(FValue, APath));
}

TKVJSONValue* TKVJSONValue::Str(const QString& AValue) {
    return new TKVJSONValue(new TJSONString(AValue));
}

TKVJSONValue* TKVJSONValue::Num(double AValue) {
    return new TKVJSONValue(new TJSONNumber(AValue));
}

TKVJSONValue* TKVJSONValue::Int(int AValue) {
    return new TKVJSONValue(new TJSONNumber(AValue));
}

TKVJSONValue* TKVJSONValue::Bool(bool AValue) {
    return new TKVJSONValue(new TJSONBool(AValue));
}

// JSON has no date type, so the date is stored as a string: IsString is true for it as well as
// IsDateTime.
TKVJSONValue* TKVJSONValue::DT(TDateTime AValue) {
    return new TKVJSONValue(new TJSONString(DateToISO8601(AValue)));
}

TKVJSONValue* TKVJSONValue::Null() {
    return new TKVJSONValue(new TJSONNull());
}

// ------------------------------------------------------------ arrays

TKVJSONArray::TKVJSONArray() : FArray(Held(new TJSONArray())) {}

// Unlike TKVJSONValue, which puts a JSON null in place of a null pointer, this needs a real array.
TKVJSONArray::TKVJSONArray(TJSONArray* AArray) : FArray(Held(AArray)) {}

TKVJSONArray::~TKVJSONArray() {
    FArray->Release();
}

TKVJSONArray* TKVJSONArray::CreateFromJSON(const QString& AJSON) {
    return new TKVJSONArray(ParseAs<TJSONArray>(AJSON, "Invalid JSON Array"));
}

// The container and the wrapper now share one value; freeing the wrapper later leaves the element
// in place.
void TKVJSONArray::AddValue(TKVJSONValue* AValue) {
    FArray->AddElement(ValueOf(AValue));
}

TKVJSONValue* TKVJSONArray::GetItem(int Index) const {
    return new TKVJSONValue(FArray->Items(Index));
}

int TKVJSONArray::Count() const {
    return FArray->Count();
}

void TKVJSONArray::AddObject(TKVJSONObject* AObject) {
    FArray->AddElement(AObject ? AObject->FObject : nullptr);
}

void TKVJSONArray::AddArray(TKVJSONArray* AArray) {
    FArray->AddElement(AArray ? AArray->FArray : nullptr);
}

void TKVJSONArray::Remove(int Index) {
    // Checked here so that scripts get this fixed message; GetItem leaves the check to the
    // platform.
    if (Index < 0 || Index >= FArray->Count()) Raise(QStringLiteral("Index %1 is out of bounds").arg(Index));
    // Remove detaches the element and hands it back. It is freed here unless a script's wrapper
    // still holds it.
    TJSONAncestor::FreeUnheld(FArray->Remove(Index));
}

// Compares JSON text, not identity, with a nil wrapper standing for null. The search runs from the
// end: removing 1 from [1,2,1] takes index 2 and leaves [1,2].
void TKVJSONArray::RemoveValue(TKVJSONValue* AValue) {
    const QString text = AValue ? AValue->ToString() : QStringLiteral("null");
    for (int i = FArray->Count() - 1; i >= 0; --i) {
        if (FArray->Items(i)->ToString() == text) {
            TJSONAncestor::FreeUnheld(FArray->Remove(i));
            return;
        }
    }
    Raise(QStringLiteral("Value not found in array"));
}

TKVJSONArray* TKVJSONArray::Clone() const {
    auto copy = std::make_unique<TKVJSONArray>();
    // Merge takes a non-const argument but only reads from it, which makes the const_cast
    // harmless. The unique_ptr frees the half-filled copy if Merge throws.
    copy->Merge(const_cast<TKVJSONArray*>(this));
    return copy.release();
}

void TKVJSONArray::Merge(TKVJSONArray* AOther) {
    if (!AOther) return;
    // Counted first, so an array merged into itself doubles.
    const int count = AOther->FArray->Count();
    // Each element is cloned because adding never copies; without it both arrays would share
    // values and a change in one would show in the other.
    for (int i = 0; i < count; ++i) FArray->AddElement(AOther->FArray->Items(i)->Clone());
}

QString TKVJSONArray::ToJSONString() const {
    return FArray->ToString();
}

void TKVJSONArray::Clear() {
    FArray->Clear();
}

// ------------------------------------------------------------ pairs

TKVJSONPair::TKVJSONPair(const QString& AKey, TKVJSONValue* AValue)
    : FPair(Held(new TJSONPair(AKey, ValueOf(AValue)))) {}

// Takes a hold on the pair itself, which must not be null.
TKVJSONPair::TKVJSONPair(TJSONPair* APair) : FPair(Held(APair)) {}

TKVJSONPair::~TKVJSONPair() {
    FPair->Release();
}

QString TKVJSONPair::Key() const {
    return FPair->Key();
}

TKVJSONValue* TKVJSONPair::Value() const {
    return new TKVJSONValue(FPair->JsonValue());
}

// ------------------------------------------------------------ objects

TKVJSONObject::TKVJSONObject() : FObject(Held(new TJSONObject())) {}

TKVJSONObject::TKVJSONObject(TJSONObject* AObject) : FObject(Held(AObject)) {}

TKVJSONObject::~TKVJSONObject() {
    FObject->Release();
}

TKVJSONObject* TKVJSONObject::CreateFromJSON(const QString& AJSON) {
    return new TKVJSONObject(ParseAs<TJSONObject>(AJSON, "Invalid JSON object"));
}

void TKVJSONObject::AddPair(const QString& AKey, TKVJSONValue* AValue) {
    FObject->AddPair(AKey, ValueOf(AValue));
}

void TKVJSONObject::AddJsonPair(TKVJSONPair* APair) {
    // A nil pair is ignored, whereas AddPair with a nil value still adds a member.
    if (APair) FObject->AddPair(APair->FPair);
}

void TKVJSONObject::RemovePair(const QString& AKey) {
    TJSONAncestor::FreeUnheld(FObject->RemovePair(AKey));
}

TKVJSONValue* TKVJSONObject::GetValueByPath(const QString& APath) const {
    return new TKVJSONValue(FollowPath(FObject, APath));
}

TKVJSONValue* TKVJSONObject::GetValue(const QString& AKey) const {
    // The null pointer means no such key; it has to be caught here, as the TKVJSONValue
    // constructor would turn it into a JSON null.
    TJSONValue* value = FObject->GetValue(AKey);
    if (!value) Raise(QStringLiteral("Key \"%1\" not found.").arg(AKey));
    return new TKVJSONValue(value);
}

void TKVJSONObject::SetValue(const QString& AKey, TKVJSONValue* AValue) {
    // A value that cannot go in is refused before the old member goes.
    if (AValue) CheckJSONCycle(FObject, AValue->FValue);
    // The old member must go first, because RemovePair takes the first match and AddPair appends.
    // Setting a to 3 in {"a":1,"b":2} gives {"b":2,"a":3}. If AValue wraps the old value itself,
    // its hold keeps that value alive through the removal.
    RemovePair(AKey);
    FObject->AddPair(AKey, ValueOf(AValue));
}

TKVJSONPair* TKVJSONObject::GetValueAsPair(int APairIndex) const {
    // Builds a new pair around the member's key and its very value, so changes made inside that
    // value show in the object.
    return new TKVJSONPair(new TJSONPair(FObject->KeyAt(APairIndex), FObject->ValueAt(APairIndex)));
}

int TKVJSONObject::Count() const {
    return FObject->Count();
}

void TKVJSONObject::AddObject(const QString& AKey, TKVJSONObject* AObject) {
    FObject->AddPair(AKey, AObject ? AObject->FObject : nullptr);
}

void TKVJSONObject::AddArray(const QString& AKey, TKVJSONArray* AArray) {
    FObject->AddPair(AKey, AArray ? AArray->FArray : nullptr);
}

QString TKVJSONObject::ToJSONString() const {
    return FObject->ToString();
}

bool TKVJSONObject::HasKey(const QString& AKey) const {
    return FObject->Get(AKey) != nullptr;
}

TKVJSONObject* TKVJSONObject::Clone() const {
    // Copies by writing the object out and parsing it again, so the result shares no values with
    // this one.
    return CreateFromJSON(ToJSONString());
}

void TKVJSONObject::Merge(TKVJSONObject* AOther) {
    if (!AOther) return;
    // Taken before the loop, since merging an object into itself grows it with every step. Keys
    // are not matched: {"a":1} merged with {"a":2} holds both members, and GetValue still finds 1.
    const int count = AOther->FObject->Count();
    for (int i = 0; i < count; ++i)
        FObject->AddPair(AOther->FObject->KeyAt(i), AOther->FObject->ValueAt(i)->Clone());
}

void TKVJSONObject::Clear() {
    FObject->Clear();
}

// ------------------------------------------------------------ files and texts

TKVJSONObject* TKVJSON::LoadObjectFromFile(const QString& AFilePath) {
    // Others may read the file meanwhile but not write to it; it closes when the function returns
    // or the parse raises.
    TFileStream file(AFilePath, fmOpenRead | fmShareDenyWrite);
    return ParseToJSONObject(QString::fromUtf8(file.ReadAll()));
}

void TKVJSON::SaveObjectToFile(TKVJSONObject* AObject, const QString& AFilePath) {
    // The full content is built before the file is opened, because fmCreate replaces the old one:
    // if serialising raises, that file is untouched. A nil object writes the byte-order mark
    // alone.
    QByteArray bytes("\xEF\xBB\xBF");
    if (AObject) bytes += AObject->ToJSONString().toUtf8();
    TFileStream file(AFilePath, fmCreate);
    file.WriteBuffer(bytes.constData(), bytes.size());
}

bool TKVJSON::IsValidJSON(const QString& AJSON) {
    // Any kind of JSON counts, so "[1]" is valid here though ParseToJSONObject raises the
    // invalid-cast error for it. The parsed tree is freed at the end of the statement.
    return TParsed(TJSONValue::ParseJSONValue(AJSON)) != nullptr;
}

TKVJSONObject* TKVJSON::ParseToJSONObject(const QString& AJSON) {
    return TKVJSONObject::CreateFromJSON(AJSON);
}

QString TKVJSON::ParseObjectToString(TKVJSONObject* AObject) {
    // Nil gives an empty string rather than the text null.
    return AObject ? AObject->ToJSONString() : QString();
}

TKVJSONArray* TKVJSON::ParseToJSONArray(const QString& AJSON) {
    return TKVJSONArray::CreateFromJSON(AJSON);
}

QString TKVJSON::ParseArrayToString(TKVJSONArray* AArray) {
    return AArray ? AArray->ToJSONString() : QString();
}

} // namespace kv

#include "platform/rtl/reflection_builder.h"

namespace kv {

// The factories are registered as class methods because they are static and need no instance.
KV_REFLECT(TKVJSONValue) {
    c.Constructor<TJSONValue*>("Create", {"AValue"});
    c.Method("AsString", &TKVJSONValue::AsString);
    c.Method("AsInteger", &TKVJSONValue::AsInteger);
    c.Method("AsFloat", &TKVJSONValue::AsFloat);
    c.Method("AsBoolean", &TKVJSONValue::AsBoolean);
    c.Method("AsDateTime", &TKVJSONValue::AsDateTime);
    c.Method("IsNull", &TKVJSONValue::IsNull);
    c.Method("IsString", &TKVJSONValue::IsString);
    c.Method("IsNumber", &TKVJSONValue::IsNumber);
    c.Method("IsBoolean", &TKVJSONValue::IsBoolean);
    c.Method("IsDateTime", &TKVJSONValue::IsDateTime);
    c.Method("ToString", &TKVJSONValue::ToString);
    c.Method("GetValueByPath", &TKVJSONValue::GetValueByPath, {"APath"});
    c.ClassMethod("Str", &TKVJSONValue::Str, {"AValue"});
    c.ClassMethod("Num", &TKVJSONValue::Num, {"AValue"});
    c.ClassMethod("Int", &TKVJSONValue::Int, {"AValue"});
    c.ClassMethod("Bool", &TKVJSONValue::Bool, {"AValue"});
    c.ClassMethod("DT", &TKVJSONValue::DT, {"AValue"});
    c.ClassMethod("Null", &TKVJSONValue::Null);
}

// The constructor that takes an existing TJSONArray is not registered; reflection offers the empty
// one and CreateFromJSON.
KV_REFLECT(TKVJSONArray) {
    c.Constructor<>("Create");
    c.ClassMethod("CreateFromJSON", &TKVJSONArray::CreateFromJSON, {"AJSON"});
    c.Method("AddValue", &TKVJSONArray::AddValue, {"AValue"});
    c.Method("GetItem", &TKVJSONArray::GetItem, {"Index"});
    c.Method("Count", &TKVJSONArray::Count);
    c.Method("AddObject", &TKVJSONArray::AddObject, {"AObject"});
    c.Method("AddArray", &TKVJSONArray::AddArray, {"AArray"});
    c.Method("Remove", &TKVJSONArray::Remove, {"Index"});
    c.Method("RemoveValue", &TKVJSONArray::RemoveValue, {"AValue"});
    c.Method("Clone", &TKVJSONArray::Clone);
    c.Method("Merge", &TKVJSONArray::Merge, {"AOther"});
    c.Method("ToJSONString", &TKVJSONArray::ToJSONString);
    c.Method("Clear", &TKVJSONArray::Clear);
}

KV_REFLECT(TKVJSONPair) {
    c.Constructor<const QString&, TKVJSONValue*>("Create", {"AKey", "AValue"});
    c.Method("Key", &TKVJSONPair::Key);
    c.Method("Value", &TKVJSONPair::Value);
}

KV_REFLECT(TKVJSONObject) {
    c.Constructor<>("Create");
    c.ClassMethod("CreateFromJSON", &TKVJSONObject::CreateFromJSON, {"AJSON"});
    c.Method("AddPair", &TKVJSONObject::AddPair, {"AKey", "AValue"});
    c.Method("AddJsonPair", &TKVJSONObject::AddJsonPair, {"APair"});
    c.Method("RemovePair", &TKVJSONObject::RemovePair, {"AKey"});
    c.Method("GetValueByPath", &TKVJSONObject::GetValueByPath, {"APath"});
    c.Method("GetValue", &TKVJSONObject::GetValue, {"AKey"});
    c.Method("SetValue", &TKVJSONObject::SetValue, {"AKey", "AValue"});
    c.Method("GetValueAsPair", &TKVJSONObject::GetValueAsPair, {"APairIndex"});
    c.Method("Count", &TKVJSONObject::Count);
    c.Method("AddObject", &TKVJSONObject::AddObject, {"AKey", "AObject"});
    c.Method("AddArray", &TKVJSONObject::AddArray, {"AKey", "AArray"});
    c.Method("ToJSONString", &TKVJSONObject::ToJSONString);
    c.Method("HasKey", &TKVJSONObject::HasKey, {"AKey"});
    c.Method("Clone", &TKVJSONObject::Clone);
    c.Method("Merge", &TKVJSONObject::Merge, {"AOther"});
    c.Method("Clear", &TKVJSONObject::Clear);
}

// No constructor is registered, as everything here is a class method without state.
KV_REFLECT(TKVJSON) {
    c.ClassMethod("LoadObjectFromFile", &TKVJSON::LoadObjectFromFile, {"AFilePath"});
    c.ClassMethod("SaveObjectToFile", &TKVJSON::SaveObjectToFile, {"AObject", "AFilePath"});
    c.ClassMethod("IsValidJSON", &TKVJSON::IsValidJSON, {"AJSON"});
    c.ClassMethod("ParseToJSONObject", &TKVJSON::ParseToJSONObject, {"AJSON"});
    c.ClassMethod("ParseObjectToString", &TKVJSON::ParseObjectToString, {"AObject"});
    c.ClassMethod("ParseToJSONArray", &TKVJSON::ParseToJSONArray, {"AJSON"});
    c.ClassMethod("ParseArrayToString", &TKVJSON::ParseArrayToString, {"AArray"});
}

} // namespace kv
