#pragma once
// Variant: the platform's tagged value with the OLE Automation kind codes and
// the two platform string kinds.
//
// Layout: a 16-bit kind and a 24-byte payload (32 bytes in all). Numbers are
// stored inline; UTF-16 texts are QString (copying shares the data, it never
// allocates); 8-bit texts are QByteArray read as Latin-1; arrays are shared
// copy-on-write, so a copy behaves as a deep copy; references point at a
// value and do not own it.

#include "platform/rtl/exceptions.h"

#include <QByteArray>
#include <QString>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <new>
#include <utility>
#include <vector>

namespace kv {

using TVarType = std::uint16_t;

enum : TVarType {
    varEmpty = 0,
    varNull = 1,
    varSmallint = 2,
    varInteger = 3,
    varSingle = 4,
    varDouble = 5,
    varCurrency = 6,
    varDate = 7,
    varOleStr = 8,
    varDispatch = 9,
    varError = 10,
    varBoolean = 11,
    varVariant = 12,
    varUnknown = 13,
    varShortInt = 16,
    varByte = 17,
    varWord = 18,
    varLongWord = 19,
    varInt64 = 20,
    varUInt64 = 21,
    varString = 256,
    varUString = 258,
    varTypeMask = 0x0FFF,
    varArray = 0x2000,
    varByRef = 0x4000,
    varVariantRef = varByRef | varVariant,
};

// Interfaces (kinds 9 and 13): intrusive reference counting.
class IInterface {
public:
    virtual ~IInterface() = default;
    void AddRef() { FRefCount.fetch_add(1, std::memory_order_relaxed); }
    void Release() {
        if (FRefCount.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
    }

private:
    std::atomic<int> FRefCount{0};
};

class Variant;

struct TVarArrayBound {
    int LowBound = 0;
    int ElementCount = 0;
};

// The shared body of a variant array. Element 0 of the storage is the
// element at the low bounds; the first dimension varies slowest.
struct VarArrayData {
    std::atomic<int> FRefCount{1};
    TVarType FElementType = varVariant;
    std::vector<TVarArrayBound> FBounds;
    std::vector<Variant> FItems;
};

class Variant {
public:
    Variant() noexcept : FType(varEmpty) { FBits = 0; }
    Variant(const Variant& other) noexcept {
        if (!IsManagedKind(other.FType)) [[likely]] {
            // Numbers, Booleans and references live in the first word.
            FType = other.FType;
            FBits = other.FBits;
        } else {
            CopyFrom(other);
        }
    }
    Variant(Variant&& other) noexcept {
        FType = other.FType;
        std::memcpy(FPayload, other.FPayload, sizeof FPayload);
        other.FType = varEmpty;
    }
    ~Variant() {
        if (IsManagedKind(FType)) ReleaseManaged();
    }
    Variant& operator=(const Variant& other) noexcept {
        if (!IsManagedKind(FType) && !IsManagedKind(other.FType)) [[likely]] {
            FType = other.FType;
            FBits = other.FBits;
        } else if (this != &other) {
            Variant copy(other);
            Swap(copy);
        }
        return *this;
    }
    Variant& operator=(Variant&& other) noexcept {
        if (this != &other) {
            Variant moved(std::move(other));
            Swap(moved);
        }
        return *this;
    }
    void Swap(Variant& other) noexcept {
        unsigned char tmp[sizeof FPayload];
        std::memcpy(tmp, FPayload, sizeof FPayload);
        std::memcpy(FPayload, other.FPayload, sizeof FPayload);
        std::memcpy(other.FPayload, tmp, sizeof FPayload);
        std::swap(FType, other.FType);
    }

    // Construction from host values. Integers keep their width: int is kind
    // 3, int64 kind 20; Boolean kind 11; double kind 5; QString kind 258.
    Variant(bool v) noexcept : FType(varBoolean) { FBits = 0; FBool = v; }
    Variant(int v) noexcept : FType(varInteger) { FBits = 0; FInt = v; }
    Variant(unsigned v) noexcept : FType(varLongWord) { FBits = 0; FUInt = v; }
    Variant(long v) noexcept : FType(varInt64) { FInt64 = v; }
    Variant(long long v) noexcept : FType(varInt64) { FInt64 = v; }
    Variant(unsigned long v) noexcept : FType(varUInt64) { FUInt64 = v; }
    Variant(unsigned long long v) noexcept : FType(varUInt64) { FUInt64 = v; }
    Variant(double v) noexcept : FType(varDouble) { FDouble = v; }
    Variant(float v) noexcept : FType(varSingle) { FBits = 0; FSingle = v; }
    Variant(const QString& v) noexcept : FType(varUString) { new (FPayload) QString(v); }
    Variant(QString&& v) noexcept : FType(varUString) { new (FPayload) QString(std::move(v)); }
    Variant(const char16_t* v) : Variant(QString::fromUtf16(v)) {}
    Variant(const char* v) : Variant(QString::fromUtf8(v)) {}
    Variant(QChar v) : Variant(QString(v)) {}
    Variant(std::nullptr_t) = delete;

    // Named constructors for the kinds that share a host type.
    static Variant Null() noexcept { Variant v; v.FType = varNull; return v; }
    static Variant Empty() noexcept { return Variant(); }
    static Variant FromSmallint(std::int16_t v) noexcept { return FromInt(varSmallint, v); }
    static Variant FromShortInt(std::int8_t v) noexcept { return FromInt(varShortInt, v); }
    static Variant FromByte(std::uint8_t v) noexcept { return FromInt(varByte, v); }
    static Variant FromWord(std::uint16_t v) noexcept { return FromInt(varWord, v); }
    static Variant FromLongWord(std::uint32_t v) noexcept { Variant r(v); return r; }
    static Variant FromInt64(std::int64_t v) noexcept { Variant r; r.FType = varInt64; r.FInt64 = v; return r; }
    static Variant FromUInt64(std::uint64_t v) noexcept { Variant r; r.FType = varUInt64; r.FUInt64 = v; return r; }
    static Variant FromDateTime(double v) noexcept { Variant r(v); r.FType = varDate; return r; }
    // Currency: the value times 10000, as the platform stores it.
    static Variant FromCurrencyScaled(std::int64_t scaled) noexcept {
        Variant r; r.FType = varCurrency; r.FInt64 = scaled; return r;
    }
    static Variant FromCurrency(double v);
    static Variant FromError(std::int32_t code) noexcept { return FromInt(varError, code); }
    static Variant FromOleStr(const QString& v) { Variant r(v); r.FType = varOleStr; return r; }
    static Variant FromAnsiString(const QByteArray& v) {
        Variant r; r.FType = varString; new (r.FPayload) QByteArray(v); return r;
    }
    static Variant FromInterface(IInterface* intf, TVarType kind = varUnknown);
    // A reference to a value (kind 0x400C). References never chain: a
    // reference to a reference points at the final value.
    static Variant Reference(Variant* target) noexcept;

    // Arrays. Bounds are (low, high) pairs per dimension.
    static Variant CreateArray(const std::vector<std::pair<int, int>>& bounds, TVarType elementType = varVariant);
    static Variant ArrayOf(std::initializer_list<Variant> items);
    static Variant ArrayOf(const std::vector<Variant>& items);

    // Kind tests.
    TVarType VType() const noexcept { return FType; }
    TVarType BaseType() const noexcept { return FType & varTypeMask; }
    bool IsEmpty() const noexcept { return FType == varEmpty; }
    bool IsNull() const noexcept { return FType == varNull; }
    bool IsClear() const noexcept { return FType == varEmpty; }
    bool IsRef() const noexcept { return (FType & varByRef) != 0; }
    bool IsArray() const noexcept { return (FType & varArray) != 0; }
    bool IsUString() const noexcept { return FType == varUString; }
    bool IsStringKind() const noexcept { return FType == varUString || FType == varString || FType == varOleStr; }
    bool IsOrdinalKind() const noexcept;
    bool IsFloatKind() const noexcept { return FType >= varSingle && FType <= varDate; }
    bool IsNumericKind() const noexcept { return IsOrdinalKind() || IsFloatKind(); }
    // Whether the value holds shared data (a text, an array, an interface)
    // that copies count and releasing frees.
    bool OwnsData() const noexcept { return IsManagedKind(FType); }

    // The referenced value for a reference, this value otherwise.
    const Variant& Deref() const noexcept {
        const Variant* v = this;
        while (v->FType & varByRef) v = v->FRef;
        return *v;
    }
    Variant& Deref() noexcept {
        Variant* v = this;
        while (v->FType & varByRef) v = v->FRef;
        return *v;
    }
    Variant* RefTarget() const noexcept { return IsRef() ? FRef : nullptr; }

    // Raw payload access for code that has tested the kind.
    std::int32_t RawInt() const noexcept { return FInt; }
    std::int64_t RawInt64() const noexcept { return FInt64; }
    std::uint64_t RawUInt64() const noexcept { return FUInt64; }
    double RawDouble() const noexcept { return FDouble; }
    float RawSingle() const noexcept { return FSingle; }
    bool RawBool() const noexcept { return FBool; }
    const QString& RawString() const noexcept { return *reinterpret_cast<const QString*>(FPayload); }
    QString& RawString() noexcept { return *reinterpret_cast<QString*>(FPayload); }
    const QByteArray& RawAnsiString() const noexcept { return *reinterpret_cast<const QByteArray*>(FPayload); }
    IInterface* RawInterface() const noexcept { return FIntf; }
    VarArrayData* RawArray() const noexcept { return FArray; }

    // In-place setters (cheap: reuse the string buffer when possible).
    void SetInt64(std::int64_t v) noexcept { Clear(); FType = varInt64; FInt64 = v; }
    void SetInteger(std::int32_t v) noexcept { Clear(); FType = varInteger; FBits = 0; FInt = v; }
    void SetDouble(double v) noexcept { Clear(); FType = varDouble; FDouble = v; }
    void SetBoolean(bool v) noexcept { Clear(); FType = varBoolean; FBits = 0; FBool = v; }
    void SetNull() noexcept { Clear(); FType = varNull; }
    void SetString(const QString& v) noexcept {
        if (FType == varUString) {
            RawString() = v;
            return;
        }
        Clear();
        new (FPayload) QString(v);
        FType = varUString;
    }
    void SetUInt64(std::uint64_t v) noexcept { Clear(); FType = varUInt64; FUInt64 = v; }
    [[gnu::always_inline]] void Clear() noexcept {
        if (IsManagedKind(FType)) [[unlikely]] ReleaseManaged();
        FType = varEmpty;
        FBits = 0;
    }

    // The platform's conversions (casts). They raise EVariantTypeCastError
    // where no conversion exists and ERangeError where the value does not fit.
    std::int32_t AsInteger() const;
    std::int64_t AsInt64() const;
    std::uint64_t AsUInt64() const;
    double AsDouble() const;
    bool AsBoolean() const;
    QString AsString() const;
    QByteArray AsAnsiString() const;
    double AsDateTime() const;
    std::int64_t AsCurrencyScaled() const;
    // Converts to the given kind (the platform's VarAsType).
    Variant CastTo(TVarType kind) const;

    // Arrays.
    int ArrayDimCount() const;
    int ArrayLowBound(int dim = 1) const;   // dim is 1-based, as the platform's
    int ArrayHighBound(int dim = 1) const;
    int ArrayElementCount() const;          // all elements
    TVarType ArrayElementType() const;
    Variant ArrayGet(const int* indices, int count) const;
    Variant ArrayGet(int index) const { return ArrayGet(&index, 1); }
    void ArrayPut(const int* indices, int count, const Variant& value);
    void ArrayPut(int index, const Variant& value) { ArrayPut(&index, 1, value); }
    // Direct, writable access to an element (the array is made unshared first).
    Variant& ArrayElement(const int* indices, int count);
    // The elements in storage order (read-only).
    const std::vector<Variant>& ArrayItems() const;
    // Changes the high bound of the last dimension, keeping the elements.
    void ArrayRedim(int highBound);

    // Kind names as the platform prints them in conversion errors.
    static QString TypeName(TVarType kind);

private:
    static bool IsManagedKind(TVarType t) noexcept {
        // Strings (8, 256, 258), interfaces (9, 13) and arrays own data;
        // references and numbers do not.
        return t < 32 ? ((0x2300u >> t) & 1u) != 0 : (t & varByRef) == 0;
    }
    static Variant FromInt(TVarType kind, std::int32_t v) noexcept {
        Variant r; r.FType = kind; r.FInt = v; return r;
    }
    void CopyFrom(const Variant& other) noexcept;
    void ReleaseManaged() noexcept;
    VarArrayData& MutableArray();
    const VarArrayData& CheckedArray() const;
    std::size_t FlatIndex(const VarArrayData& a, const int* indices, int count) const;

    TVarType FType;
    union {
        std::int32_t FInt;
        std::uint32_t FUInt;
        std::int64_t FInt64;
        std::uint64_t FUInt64;
        std::uint64_t FBits;
        double FDouble;
        float FSingle;
        bool FBool;
        Variant* FRef;
        VarArrayData* FArray;
        IInterface* FIntf;
        alignas(QString) unsigned char FPayload[sizeof(QString)];
    };
    static_assert(sizeof(QString) >= sizeof(QByteArray), "payload holds either string kind");
};

static_assert(sizeof(Variant) <= 32, "a value stays within 32 bytes");

// Raises the platform's conversion error for the two kinds.
[[noreturn]] void RaiseVariantTypeCast(TVarType from, TVarType to);

} // namespace kv
