#pragma once
// Type records of the reflection layer: what the engine learns about the
// type of a property, field, parameter or result. Every record is created
// once per process and never changes, so the engine may keep pointers to
// them for as long as it likes.

#include "platform/rtl/object.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <type_traits>
#include <vector>

namespace kv {

struct TTypeInfo;
struct TRecordInfo;
struct TMethod;
class Variant;

// The platform's type kinds. Ordinals 0 to 18 are the ones the engine's own
// type kinds mirror; the last four have no script meaning.
enum class TTypeKind : std::uint8_t {
    tkUnknown,
    tkInteger,
    tkChar,
    tkEnumeration,
    tkFloat,
    tkString,
    tkSet,
    tkClass,
    tkMethod,
    tkWChar,
    tkLString,
    tkWString,
    tkVariant,
    tkArray,
    tkRecord,
    tkInterface,
    tkInt64,
    tkDynArray,
    tkUString,
    tkClassRef,
    tkPointer,
    tkProcedure,
    tkMRecord,
};

// Storage of ordinal values.
enum class TOrdType : std::uint8_t { otSByte, otUByte, otSWord, otUWord, otSLong, otULong };
enum class TFloatType : std::uint8_t { ftSingle, ftDouble, ftExtended, ftComp, ftCurr };

enum TMemberVisibility : std::uint8_t { mvPrivate, mvProtected, mvPublic, mvPublished };
// A set of visibilities, one bit per ordinal.
using TMemberVisibilitySet = std::uint8_t;
constexpr TMemberVisibilitySet VisibilityBit(TMemberVisibility v) {
    return TMemberVisibilitySet(1u << v);
}
constexpr bool InVisibilitySet(TMemberVisibilitySet set, TMemberVisibility v) {
    return (set >> v) & 1u;
}

enum TParamFlag : std::uint8_t { pfVar = 1, pfConst = 2, pfOut = 4 };
using TParamFlags = std::uint8_t;

// An enumeration: element names by ordinal, starting at MinValue.
struct TEnumTypeInfo {
    QString Name;
    QStringList ElementNames; // ElementNames[k] names the ordinal MinValue + k
    int MinValue = 0;
    // The enumeration this one is a subrange or an alias of; none when it is
    // its own base. Boolean types name the Boolean type here.
    const TEnumTypeInfo* BaseType = nullptr;

    int OrdinalOf(const QString& name) const; // -1 when none, ignoring ASCII case
    int MaxValue() const { return MinValue + static_cast<int>(ElementNames.size()) - 1; }
    // The element's name, or an empty text for an ordinal out of range.
    QString NameOf(int ordinal) const;
    // Boolean, ByteBool, WordBool, LongBool and their aliases.
    bool IsBoolean() const;
};

// A set of up to 32 elements of an enumeration, stored in 1, 2 or 4 bytes.
struct TSetTypeInfo {
    QString Name;
    const TEnumTypeInfo* ElementType = nullptr;
    int Size = 4; // bytes
};

struct TParamInfo {
    QString Name;
    const TTypeInfo* Type = nullptr; // none for an untyped parameter
    TParamFlags Flags = 0;

    bool IsVar() const { return Flags & pfVar; }
    bool IsOut() const { return Flags & pfOut; }
    bool IsConst() const { return Flags & pfConst; }
    // Passed by reference: the caller's value is written back after a call.
    bool IsByRef() const { return Flags & (pfVar | pfOut); }
};

// The parameter list of a method type (an event type).
struct TMethodSignature {
    std::vector<TParamInfo> Params;
    const TTypeInfo* ResultType = nullptr; // none for a procedure
    // Generated from the C++ signature of a described event type (see
    // event_receiver.h); none for a type described by hand.
    void (*ReceiverCode)() = nullptr;
    Variant (*Invoke)(const TMethod& handler, std::span<Variant> args) = nullptr;
};

struct TTypeInfo {
    TTypeKind Kind = TTypeKind::tkUnknown;
    QString Name; // as scripts spell it: "Integer", "string", "TNotifyEvent"
    int Size = 0; // bytes of a value of the type
    TOrdType OrdType = TOrdType::otSLong;
    TFloatType FloatType = TFloatType::ftDouble;
    const TEnumTypeInfo* EnumType = nullptr;     // tkEnumeration
    const TSetTypeInfo* SetType = nullptr;       // tkSet
    TClass ClassType = nullptr;                  // tkClass; tkClassRef: the class it refers to
    const TRecordInfo* RecordType = nullptr;     // tkRecord
    const TTypeInfo* ElementType = nullptr;      // tkDynArray, tkArray
    const TMethodSignature* Signature = nullptr; // tkMethod

    bool IsOrdinal() const {
        return Kind == TTypeKind::tkInteger || Kind == TTypeKind::tkChar || Kind == TTypeKind::tkWChar ||
               Kind == TTypeKind::tkEnumeration || Kind == TTypeKind::tkSet || Kind == TTypeKind::tkInt64;
    }
    bool IsBoolean() const { return Kind == TTypeKind::tkEnumeration && EnumType && EnumType->IsBoolean(); }
};

// The name of a type record (empty for none).
inline QString TypeInfoName(const TTypeInfo* type) {
    return type ? type->Name : QString();
}

// ------------------------------------------------------------ host types
// The string types that type information tells apart. QString is the
// UTF-16 string and QByteArray the 8-bit string (read as Latin-1).

// A UTF-16 string that travels as an OLE string (kind 8).
struct WideString {
    QString Value;
    WideString() = default;
    WideString(const QString& value) : Value(value) {}
    operator const QString&() const { return Value; }
    friend bool operator==(const WideString& a, const WideString& b) { return a.Value == b.Value; }
};

// A length byte and up to 255 8-bit characters (Latin-1).
struct ShortString {
    std::uint8_t Length = 0;
    char Chars[255] = {};
    ShortString() = default;
    ShortString(const QString& text) { Assign(text.toLatin1()); }
    void Assign(const QByteArray& bytes);
    QByteArray Bytes() const { return QByteArray(Chars, Length); }
    QString ToString() const { return QString::fromLatin1(Chars, Length); }
};

// A set of elements of the enumeration E in Bytes bytes (1, 2 or 4): bit n
// stands for ordinal n.
template <class E, int Bytes = 4> class TSet {
    static_assert(std::is_enum_v<E>, "a set holds elements of an enumeration");
    static_assert(Bytes == 1 || Bytes == 2 || Bytes == 4, "sets are stored in 1, 2 or 4 bytes");

public:
    using Storage = std::conditional_t<Bytes == 1, std::uint8_t,
                                       std::conditional_t<Bytes == 2, std::uint16_t, std::uint32_t>>;
    using Element = E;

    constexpr TSet() = default;
    constexpr TSet(std::initializer_list<E> items) {
        for (E e : items) Include(e);
    }
    static constexpr TSet FromMask(std::uint32_t mask) {
        TSet s;
        s.FBits = static_cast<Storage>(mask);
        return s;
    }
    constexpr std::uint32_t Mask() const { return FBits; }
    constexpr bool Contains(E e) const { return (FBits >> static_cast<int>(e)) & 1u; }
    constexpr TSet& Include(E e) {
        FBits = static_cast<Storage>(FBits | (Storage(1) << static_cast<int>(e)));
        return *this;
    }
    constexpr TSet& Exclude(E e) {
        FBits = static_cast<Storage>(FBits & ~(Storage(1) << static_cast<int>(e)));
        return *this;
    }
    constexpr bool IsEmpty() const { return FBits == 0; }
    friend constexpr TSet operator+(TSet a, TSet b) { return FromMask(a.FBits | b.FBits); }
    friend constexpr TSet operator-(TSet a, TSet b) { return FromMask(a.FBits & ~b.FBits); }
    friend constexpr TSet operator*(TSet a, TSet b) { return FromMask(a.FBits & b.FBits); }
    friend constexpr bool operator==(TSet a, TSet b) { return a.FBits == b.FBits; }

private:
    Storage FBits = 0;
};

} // namespace kv
