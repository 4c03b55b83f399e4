#pragma once
// The platform's JSON object model: values (string, number, Boolean, null,
// object, array) and the pairs of an object.
//
// What it keeps from what it read: object members stay in their order and
// keys may repeat (lookups by key take the first member and compare keys
// exactly); a number keeps the text it was written with ("12.50" stays
// "12.50"); a number is also a string (TJSONNumber derives from TJSONString).
//
// Ownership is the platform's: a container owns what is added to it and
// frees it with itself; a value taken out again (RemovePair, Remove) goes
// back to the caller. Underneath, every value counts its holders (the
// containers it is in and any AddRef), so one value may sit in several
// containers, or be kept by a wrapper as well, and is freed once, by the
// last holder. A value nobody holds belongs to whoever made it.
// FreeUnheld is the script-safe Free: it frees a value only when nothing
// holds it. A value cannot be added into itself or into a value it
// contains (EJSONException).
//
// Text: ToString writes compact JSON with non-ASCII characters as they are;
// ToJSON writes compact ASCII-only JSON; Format indents (see json_writer.h).
// Parsing (ParseJSONValue) is strict JSON and gives nil for text that does
// not parse, never an exception.

#include "platform/rtl/exceptions.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

namespace kv {

KV_EXCEPTION_CLASS(EJSONException, Exception, "JSON error")

class TJSONWriter;
class TJSONEvents;
class TJSONObject;
class TJSONArray;

enum TJSONKind : std::uint8_t { jkString, jkNumber, jkBool, jkNull, jkObject, jkArray, jkPair };

class TJSONAncestor : public TObject {
    KV_OBJECT(TJSONAncestor, TObject)
public:
    TJSONAncestor(const TJSONAncestor&) = delete;
    TJSONAncestor& operator=(const TJSONAncestor&) = delete;
    ~TJSONAncestor() override = default;

    TJSONKind Kind() const { return FKind; }

    // Compact JSON, non-ASCII characters as they are.
    QString ToString() const;
    // Compact JSON with every character below 32 or above 127 as \u.
    QString ToJSON() const;
    // Indented JSON.
    QString Format(int indentation = 4) const;
    void WriteTo(TJSONWriter& writer) const;

    // Holders (see the header comment).
    int HolderCount() const { return FHolders; }
    bool Owned() const { return FHolders > 0; }
    void AddRef() { ++FHolders; }
    // Gives up one hold taken with AddRef; the last one frees the value.
    void Release();
    // Frees the value when nothing holds it; otherwise does nothing.
    static void FreeUnheld(TJSONAncestor* value);

protected:
    explicit TJSONAncestor(TJSONKind kind) : FKind(kind) {}

    // Containers hold their members through these.
    static void Hold(TJSONAncestor* value) { ++value->FHolders; }
    // Lets go of a member that goes back to the caller (not freed).
    static void Unhold(TJSONAncestor* value) { --value->FHolders; }
    // Lets go of a member of a container being destroyed or replaced. Freeing
    // runs as a loop, not a recursion, so any depth of nesting is safe.
    static void ReleaseHeld(TJSONAncestor* value);

private:
    int FHolders = 0;
    TJSONKind FKind;
};

class TJSONValue : public TJSONAncestor {
    KV_OBJECT(TJSONValue, TJSONAncestor)
public:
    // The value as text: a string without quotes, a number as written,
    // "true", "false", "null"; empty for objects and arrays.
    virtual QString Value() const { return QString(); }
    bool IsNull() const { return Kind() == jkNull; }

    // The value at a path: names separated by ".", "[n]" for array
    // elements, ['name'] or ["name"] for names with dots or brackets; an
    // empty path is the value itself. Nil when a step does not exist or the
    // path is malformed.
    TJSONValue* FindValue(const QString& path) const;

    // Typed reads at a path: false when the path does not exist or the
    // value there is of another kind. Texts take strings, numbers (their
    // text) and Booleans ("true"/"false"); integers take numbers with a
    // whole value in range; floats take numbers; Booleans take true/false.
    bool TryGetValue(const QString& path, QString& value) const;
    bool TryGetValue(const QString& path, int& value) const;
    bool TryGetValue(const QString& path, std::int64_t& value) const;
    bool TryGetValue(const QString& path, double& value) const;
    bool TryGetValue(const QString& path, bool& value) const;
    bool TryGetValue(const QString& path, TJSONValue*& value) const;
    bool TryGetValue(const QString& path, TJSONObject*& value) const;
    bool TryGetValue(const QString& path, TJSONArray*& value) const;
    // The same, raising EJSONException "Value '%s' not found" when the path
    // does not exist and "Value '%s' is not a string" (an integer...) when it holds another kind.
    template <class T> T GetValue(const QString& path) const {
        T value{};
        if (!TryGetValue(path, value)) RaiseGetValueError(path, TypeNameOf(static_cast<T*>(nullptr)));
        return value;
    }

    // A deep copy that belongs to the caller.
    TJSONValue* Clone() const;

    // Strict JSON from text or UTF-8 bytes; nil when it does not parse.
    static TJSONValue* ParseJSONValue(const QString& text);
    static TJSONValue* ParseJSONValue(const QByteArray& utf8);
    // The same with the reason when it does not parse.
    static TJSONValue* ParseJSONValue(const char* utf8, std::size_t size, QString* error);

protected:
    explicit TJSONValue(TJSONKind kind) : TJSONAncestor(kind) {}

private:
    [[noreturn]] void RaiseGetValueError(const QString& path, const char* typeName) const;
    static const char* TypeNameOf(const QString*) { return "a string"; }
    static const char* TypeNameOf(const int*) { return "an integer"; }
    static const char* TypeNameOf(const std::int64_t*) { return "an integer"; }
    static const char* TypeNameOf(const double*) { return "a number"; }
    static const char* TypeNameOf(const bool*) { return "a Boolean"; }
    static const char* TypeNameOf(TJSONValue* const*) { return "a value"; }
    static const char* TypeNameOf(TJSONObject* const*) { return "an object"; }
    static const char* TypeNameOf(TJSONArray* const*) { return "an array"; }
};

class TJSONString : public TJSONValue {
    KV_OBJECT(TJSONString, TJSONValue)
public:
    TJSONString() : TJSONValue(jkString) {}
    explicit TJSONString(const QString& value) : TJSONValue(jkString), FValue(value) {}
    QString Value() const override { return FValue; }
    // The text without a copy.
    const QString& Text() const { return FValue; }

protected:
    TJSONString(TJSONKind kind, const QString& value) : TJSONValue(kind), FValue(value) {}
    QString FValue;
};

// A number, kept as the text it was written with.
class TJSONNumber : public TJSONString {
    KV_OBJECT(TJSONNumber, TJSONString)
public:
    TJSONNumber() : TJSONString(jkNumber, QStringLiteral("0")) {}
    explicit TJSONNumber(double value);
    explicit TJSONNumber(std::int64_t value);
    explicit TJSONNumber(int value) : TJSONNumber(static_cast<std::int64_t>(value)) {}
    // A number with the given JSON number text (taken as it is).
    static TJSONNumber* FromText(const QString& text);

    double AsDouble() const;
    // The whole value; a fraction is cut off. ERangeError when it does not fit.
    std::int64_t AsInt64() const;
    int AsInt() const;
    // The value when it is whole and fits.
    bool TryAsInt64(std::int64_t& value) const;
};

class TJSONBool : public TJSONValue {
    KV_OBJECT(TJSONBool, TJSONValue)
public:
    TJSONBool() : TJSONValue(jkBool) {}
    explicit TJSONBool(bool value) : TJSONValue(jkBool), FValue(value) {}
    bool AsBoolean() const { return FValue; }
    QString Value() const override;

private:
    bool FValue = false;
};

class TJSONNull : public TJSONValue {
    KV_OBJECT(TJSONNull, TJSONValue)
public:
    TJSONNull() : TJSONValue(jkNull) {}
    QString Value() const override { return QStringLiteral("null"); }
};

class TJSONPair : public TJSONAncestor {
    KV_OBJECT(TJSONPair, TJSONAncestor)
public:
    // The pair holds the value; a nil value becomes JSON null.
    TJSONPair(const QString& key, TJSONValue* value);
    TJSONPair() : TJSONPair(QString(), nullptr) {}
    ~TJSONPair() override;

    const QString& Key() const { return FKey; }
    // The key as a string value, owned by the pair.
    TJSONString* JsonString() const;
    TJSONValue* JsonValue() const { return FValue; }
    // Replaces the value; the old one is let go of.
    void SetJsonValue(TJSONValue* value);

private:
    QString FKey;
    TJSONValue* FValue;
    mutable TJSONString* FJsonString = nullptr;
};

class TJSONObject : public TJSONValue {
    KV_OBJECT(TJSONObject, TJSONValue)
public:
    TJSONObject() : TJSONValue(jkObject) {}
    ~TJSONObject() override;

    int Count() const { return static_cast<int>(FMembers.size()); }
    // The member at index as a pair (made when first asked for, the same
    // pair afterwards). EArgumentOutOfRangeException for a bad index.
    TJSONPair* Pairs(int index) const;
    // The key and value of the member at index, without making a pair.
    const QString& KeyAt(int index) const;
    TJSONValue* ValueAt(int index) const;
    // The pair of the member when one was made, else nil.
    TJSONPair* MadePair(int index) const;
    // The first member of that key (exact case), or nil.
    TJSONPair* Get(const QString& name) const;
    TJSONValue* GetValue(const QString& name) const;
    using TJSONValue::GetValue;

    // Appends a member; a member of the same key stays. The object takes
    // hold of the pair or value. Returns the object.
    TJSONObject* AddPair(TJSONPair* pair);
    TJSONObject* AddPair(const QString& key, TJSONValue* value);
    TJSONObject* AddPair(const QString& key, const QString& value);
    TJSONObject* AddPair(const QString& key, const char* value) {
        return AddPair(key, QString::fromUtf8(value));
    }
    TJSONObject* AddPair(const QString& key, int value);
    TJSONObject* AddPair(const QString& key, std::int64_t value);
    TJSONObject* AddPair(const QString& key, double value);
    TJSONObject* AddPair(const QString& key, bool value);
    // Takes out the first member of that key and gives it to the caller
    // (nil when there is none).
    TJSONPair* RemovePair(const QString& name);
    // Lets go of every member (each is freed unless held elsewhere).
    void Clear();

    // For builders that made the value themselves (no checks).
    void AppendParsedMember(const QString& key, TJSONValue* value) {
        Hold(value);
        FMembers.push_back({key, value, nullptr});
    }

private:
    // Members are kept as a key and a value until a pair is asked for; from
    // then on the pair holds both.
    struct TMember {
        QString FKey;
        TJSONValue* FValue;
        TJSONPair* FPair;
    };
    TMember& CheckedMember(int index) const;
    int IndexOf(const QString& name) const;

    mutable std::vector<TMember> FMembers;
};

class TJSONArray : public TJSONValue {
    KV_OBJECT(TJSONArray, TJSONValue)
public:
    TJSONArray() : TJSONValue(jkArray) {}
    ~TJSONArray() override;

    int Count() const { return static_cast<int>(FElements.size()); }
    // EArgumentOutOfRangeException for a bad index.
    TJSONValue* Items(int index) const;
    TJSONValue* Get(int index) const { return Items(index); }
    const std::vector<TJSONValue*>& Elements() const { return FElements; }

    // Appends an element; the array takes hold of it. Returns the array.
    TJSONArray* AddElement(TJSONValue* element);
    TJSONArray* Add(const QString& value);
    TJSONArray* Add(const char* value) { return Add(QString::fromUtf8(value)); }
    TJSONArray* Add(int value);
    TJSONArray* Add(std::int64_t value);
    TJSONArray* Add(double value);
    TJSONArray* Add(bool value);
    TJSONArray* Add(TJSONObject* element);
    TJSONArray* Add(TJSONArray* element);
    // Takes out the element and gives it to the caller.
    TJSONValue* Remove(int index);
    // Lets go of every element, the last first.
    void Clear();

    void AppendParsedElement(TJSONValue* element) {
        Hold(element);
        FElements.push_back(element);
    }

private:
    std::vector<TJSONValue*> FElements;
};

// Reports a value as reading its JSON text would (see json_reader.h): lets
// readers built on events take values of the model too. False when a
// handler stopped.
bool EmitJSONEvents(const TJSONValue& value, TJSONEvents& events);

// Raises EJSONException when putting value into container (a container or
// a pair) would make a value contain itself.
void CheckJSONCycle(const TJSONAncestor* container, const TJSONAncestor* value);

// The deleter of an owning pointer to a parsed value: frees it unless
// something holds it.
struct TFreeJSON {
    void operator()(TJSONAncestor* v) const { TJSONAncestor::FreeUnheld(v); }
};
using TOwnedJSON = std::unique_ptr<TJSONValue, TFreeJSON>;

} // namespace kv
