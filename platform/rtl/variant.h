#pragma once
// Variant: the platform's tagged value with the OLE Automation kind codes and
// the two platform string kinds.
//
// Layout: a 16-bit kind, a byte telling what shared data the value holds,
// and an 8-byte payload (16 bytes in all). Numbers, Booleans and references
// are stored inline, so copying and moving them copies the two words;
// UTF-16 texts (a QString) and 8-bit texts (a QByteArray read as Latin-1)
// live in a shared text body, so copying a text never allocates; arrays are
// shared copy-on-write, so a copy behaves as a deep copy; references point at
// a value and do not own it.

#include "platform/rtl/exceptions.h"

#include <QByteArray>
#include <QString>
#include <atomic>
#include <bit>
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
//
// While every element is a value that holds no shared data (Empty, Null,
// a Boolean, a number), the body is packed: one tag byte per element (its
// kind, and its payload when that is 0 or 1) and, only once some payload
// is neither, one word per element. The first store of another value, or
// the first request for an element's address, turns the body into values
// for good. Elements are reached through the accessors below.
struct VarArrayData {
    std::atomic<int> FRefCount{1};
    TVarType FElementType = varVariant;
    bool FPacked = false;
    std::vector<TVarArrayBound> FBounds;
    // Bodies waiting to be freed (nested arrays are freed one after the
    // other, not from inside each other's destructors).
    VarArrayData* FNextToFree = nullptr;

    inline std::size_t Count() const noexcept;
    bool IsPacked() const noexcept { return FPacked; }
    // Sets the body to count copies of value (packed where value allows).
    void Assign(std::size_t count, const Variant& value);
    void Assign(const std::vector<Variant>& items);
    // Copies the elements of another body, packed or not.
    void CopyElements(const VarArrayData& from);
    // The element at flat index i, by value.
    inline Variant Get(std::size_t i) const noexcept;
    // Stores value (no reference) at flat index i.
    inline void Put(std::size_t i, const Variant& value);
    inline void Put(std::size_t i, Variant&& value);
    // The element at flat index i where it lies: the body becomes values.
    inline Variant& Ref(std::size_t i);
    // The elements as values, the body turned into values first.
    inline const std::vector<Variant>& Items() const;
    inline std::vector<Variant>& MutableItems();
    // The elements of the value body (empty while packed), for code that
    // only passes over values that may hold shared data.
    std::vector<Variant>& ValueItems() noexcept { return FItems; }
    const std::vector<Variant>& ValueItems() const noexcept { return FItems; }
    // Rebuilds the storage with the last dimension's count changed; new
    // elements are Empty.
    void ResizeLast(std::size_t newLastCount);
    void Unpack();

    // Tag layout: the kind in the low five bits, a payload of one, or a
    // payload kept in FWords.
    static constexpr std::uint8_t kTagKindMask = 0x1F;
    static constexpr std::uint8_t kTagOne = 0x20;
    static constexpr std::uint8_t kTagWord = 0x40;

private:
    // Whether the value can live in a packed body.
    static inline bool Packable(const Variant& v) noexcept;
    inline void PutPacked(std::size_t i, const Variant& v);

    std::vector<Variant> FItems;
    std::vector<std::uint8_t> FTags;
    std::vector<std::uint64_t> FWords;
};

// The shared body of a text value: copies of the value share it, a change
// is made to a body of its own.
template <class TText> struct VarTextBody {
    std::atomic<int> FRefCount{1};
    TText FText;
    explicit VarTextBody(const TText& text) : FText(text) {}
    explicit VarTextBody(TText&& text) noexcept : FText(std::move(text)) {}
};

class Variant {
public:
    Variant() noexcept {
        FWord0 = 0;
        FBits = 0;
    }
    Variant(const Variant& other) noexcept {
        FWord0 = other.FWord0;
        FBits = other.FBits;
        if (FOwner) [[unlikely]]
            AddRef();
    }
    Variant(Variant&& other) noexcept {
        FWord0 = other.FWord0;
        FBits = other.FBits;
        other.FWord0 = 0;
    }
    ~Variant() {
        if (FOwner) Release();
    }
    Variant& operator=(const Variant& other) noexcept {
        if (!(FOwner | other.FOwner)) [[likely]] {
            // Numbers, Booleans and references: the two words.
            FWord0 = other.FWord0;
            FBits = other.FBits;
        } else {
            // Taken first: releasing may empty or free other (itself, or
            // an element of the array this value held last).
            const auto word0 = other.FWord0;
            const auto bits = other.FBits;
            if (other.FOwner) other.AddRef();
            if (FOwner) Release();
            FWord0 = word0;
            FBits = bits;
        }
        return *this;
    }
    Variant& operator=(Variant&& other) noexcept {
        if (this != &other) {
            // Other gives up its hold before this lets go of its own, which
            // may hold other (an element of its array).
            const auto word0 = other.FWord0;
            const auto bits = other.FBits;
            other.FWord0 = 0;
            if (FOwner) Release();
            FWord0 = word0;
            FBits = bits;
        }
        return *this;
    }
    void Swap(Variant& other) noexcept {
        std::swap(FWord0, other.FWord0);
        std::swap(FBits, other.FBits);
    }

    // Construction from host values. Integers keep their width: int is kind
    // 3, int64 kind 20; Boolean kind 11; double kind 5; QString kind 258.
    Variant(bool v) noexcept : Variant() {
        SetKind(varBoolean);
        FBool = v;
    }
    Variant(int v) noexcept : Variant() {
        SetKind(varInteger);
        FInt = v;
    }
    Variant(unsigned v) noexcept : Variant() {
        SetKind(varLongWord);
        FUInt = v;
    }
    Variant(long v) noexcept : Variant() {
        SetKind(varInt64);
        FInt64 = v;
    }
    Variant(long long v) noexcept : Variant() {
        SetKind(varInt64);
        FInt64 = v;
    }
    Variant(unsigned long v) noexcept : Variant() {
        SetKind(varUInt64);
        FUInt64 = v;
    }
    Variant(unsigned long long v) noexcept : Variant() {
        SetKind(varUInt64);
        FUInt64 = v;
    }
    Variant(double v) noexcept : Variant() {
        SetKind(varDouble);
        FDouble = v;
    }
    Variant(float v) noexcept : Variant() {
        SetKind(varSingle);
        FSingle = v;
    }
    Variant(const QString& v) : Variant() { TakeText(varUString, new VarTextBody<QString>(v)); }
    Variant(QString&& v) : Variant() { TakeText(varUString, new VarTextBody<QString>(std::move(v))); }
    Variant(const char16_t* v) : Variant(QString::fromUtf16(v)) {}
    Variant(const char* v) : Variant(QString::fromUtf8(v)) {}
    Variant(QChar v) : Variant(QString(v)) {}
    Variant(std::nullptr_t) = delete;

    // Named constructors for the kinds that share a host type.
    static Variant Null() noexcept {
        Variant v;
        v.SetKind(varNull);
        return v;
    }
    static Variant Empty() noexcept { return Variant(); }
    static Variant FromSmallint(std::int16_t v) noexcept { return FromInt(varSmallint, v); }
    static Variant FromShortInt(std::int8_t v) noexcept { return FromInt(varShortInt, v); }
    static Variant FromByte(std::uint8_t v) noexcept { return FromInt(varByte, v); }
    static Variant FromWord(std::uint16_t v) noexcept { return FromInt(varWord, v); }
    static Variant FromLongWord(std::uint32_t v) noexcept { Variant r(v); return r; }
    static Variant FromInt64(std::int64_t v) noexcept {
        Variant r;
        r.SetKind(varInt64);
        r.FInt64 = v;
        return r;
    }
    static Variant FromUInt64(std::uint64_t v) noexcept {
        Variant r;
        r.SetKind(varUInt64);
        r.FUInt64 = v;
        return r;
    }
    static Variant FromDateTime(double v) noexcept {
        Variant r(v);
        r.SetKind(varDate);
        return r;
    }
    // Currency: the value times 10000, as the platform stores it.
    static Variant FromCurrencyScaled(std::int64_t scaled) noexcept {
        Variant r;
        r.SetKind(varCurrency);
        r.FInt64 = scaled;
        return r;
    }
    static Variant FromCurrency(double v);
    static Variant FromError(std::int32_t code) noexcept { return FromInt(varError, code); }
    static Variant FromOleStr(const QString& v) { Variant r(v); r.FType = varOleStr; return r; }
    static Variant FromAnsiString(const QByteArray& v) {
        Variant r;
        r.TakeText(varString, new VarTextBody<QByteArray>(v));
        return r;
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
    bool OwnsData() const noexcept { return FOwner != ownNone; }

    // The referenced value for a reference, this value otherwise. A chain
    // longer than any the engine makes (a reference names a value, not a
    // reference) is a broken one, even a cycle: it ends in an Empty value
    // of no variable's.
    static constexpr int kMaxReferenceChain = 8;
    const Variant& Deref() const noexcept {
        const Variant* v = this;
        for (int n = 0; v->FType & varByRef; ++n) {
            if (n == kMaxReferenceChain) return BrokenReference();
            v = v->FRef;
        }
        return *v;
    }
    Variant& Deref() noexcept {
        Variant* v = this;
        for (int n = 0; v->FType & varByRef; ++n) {
            if (n == kMaxReferenceChain) return BrokenReference();
            v = v->FRef;
        }
        return *v;
    }
    // Whether following this value's references reaches the value at target.
    bool RefersTo(const Variant* target) const noexcept {
        const Variant* v = this;
        for (int n = 0; n <= kMaxReferenceChain && (v->FType & varByRef); ++n) {
            v = v->FRef;
            if (v == target) return true;
        }
        return false;
    }
    Variant* RefTarget() const noexcept { return IsRef() ? FRef : nullptr; }

private:
    static Variant& BrokenReference() noexcept;

public:

    // Raw payload access for code that has tested the kind.
    std::int32_t RawInt() const noexcept { return FInt; }
    std::int64_t RawInt64() const noexcept { return FInt64; }
    std::uint64_t RawUInt64() const noexcept { return FUInt64; }
    double RawDouble() const noexcept { return FDouble; }
    float RawSingle() const noexcept { return FSingle; }
    bool RawBool() const noexcept { return FBool; }
    const QString& RawString() const noexcept { return FUText->FText; }
    // The text to change in place: the value gets a text body of its own.
    QString& RawString() noexcept {
        if (FUText->FRefCount.load(std::memory_order_acquire) != 1) UnshareText();
        return FUText->FText;
    }
    const QByteArray& RawAnsiString() const noexcept { return FAText->FText; }
    IInterface* RawInterface() const noexcept { return FIntf; }
    VarArrayData* RawArray() const noexcept { return FArray; }

    // In-place setters (cheap: reuse the text body when the value is its
    // only holder).
    void SetInt64(std::int64_t v) noexcept {
        SetPlain(varInt64);
        FInt64 = v;
    }
    void SetInteger(std::int32_t v) noexcept {
        SetPlain(varInteger);
        FBits = 0;
        FInt = v;
    }
    void SetDouble(double v) noexcept {
        SetPlain(varDouble);
        FDouble = v;
    }
    void SetBoolean(bool v) noexcept {
        SetPlain(varBoolean);
        FBits = 0;
        FBool = v;
    }
    void SetNull() noexcept {
        SetPlain(varNull);
        FBits = 0;
    }
    void SetString(const QString& v) {
        if (FType == varUString && FUText->FRefCount.load(std::memory_order_acquire) == 1) {
            FUText->FText = v;
            return;
        }
        auto* body = new VarTextBody<QString>(v);
        Clear();
        TakeText(varUString, body);
    }
    void SetUInt64(std::uint64_t v) noexcept {
        SetPlain(varUInt64);
        FUInt64 = v;
    }
    [[gnu::always_inline]] void Clear() noexcept {
        if (FOwner) [[unlikely]]
            Release();
        FWord0 = 0;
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
    friend struct VarArrayData;
    // What shared data a value holds.
    enum : std::uint8_t { ownNone, ownUText, ownAText, ownInterface, ownArray };
    static std::uint8_t OwnerOf(TVarType t) noexcept {
        if (t & varByRef) return ownNone;
        if (t & varArray) return ownArray;
        switch (t) {
        case varUString:
        case varOleStr: return ownUText;
        case varString: return ownAText;
        case varDispatch:
        case varUnknown: return ownInterface;
        default: return ownNone;
        }
    }
    // Sets the kind of a value that holds no shared data.
    void SetKind(TVarType t) noexcept {
        FType = t;
        FOwner = OwnerOf(t);
    }
    [[gnu::always_inline]] void SetPlain(TVarType t) noexcept {
        if (FOwner) [[unlikely]]
            Release();
        FWord0 = t;
    }
    void TakeText(TVarType kind, VarTextBody<QString>* body) noexcept {
        FWord0 = 0;
        FType = kind;
        FOwner = ownUText;
        FUText = body;
    }
    void TakeText(TVarType kind, VarTextBody<QByteArray>* body) noexcept {
        FWord0 = 0;
        FType = kind;
        FOwner = ownAText;
        FAText = body;
    }
    static Variant FromInt(TVarType kind, std::int32_t v) noexcept {
        Variant r;
        r.SetKind(kind);
        r.FInt = v;
        return r;
    }
    void AddRef() const noexcept;
    static void FreeArray(VarArrayData* body) noexcept;
    // Drops the value's hold on its shared data; the value is then Empty.
    void Release() noexcept;
    void UnshareText();
    VarArrayData& MutableArray();
    const VarArrayData& CheckedArray() const;
    std::size_t FlatIndex(const VarArrayData& a, const int* indices, int count) const;

    // The first word: the kind, what shared data the value holds, padding.
    union {
        std::uint64_t FWord0;
        struct {
            TVarType FType;
            std::uint8_t FOwner;
        };
    };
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
        VarTextBody<QString>* FUText;
        VarTextBody<QByteArray>* FAText;
    };
};

static_assert(sizeof(Variant) == 16, "a value is its kind and one word");
static_assert(std::endian::native == std::endian::little, "the kind is the low half of the first word");

inline bool VarArrayData::Packable(const Variant& v) noexcept {
    // The first word of a value without shared data is its kind alone.
    return v.FWord0 <= kTagKindMask;
}

inline Variant VarArrayData::Get(std::size_t i) const noexcept {
    if (!FPacked) return FItems[i];
    const std::uint8_t tag = FTags[i];
    Variant r;
    r.FWord0 = tag & kTagKindMask;
    r.FBits = (tag & kTagWord) ? FWords[i] : (tag & kTagOne) ? 1 : 0;
    return r;
}

inline void VarArrayData::PutPacked(std::size_t i, const Variant& v) {
    const std::uint64_t bits = v.FBits;
    if (bits <= 1) {
        FTags[i] = static_cast<std::uint8_t>(v.FWord0 | (bits ? kTagOne : 0));
        return;
    }
    if (FWords.empty()) FWords.resize(FTags.size());
    FWords[i] = bits;
    FTags[i] = static_cast<std::uint8_t>(v.FWord0 | kTagWord);
}

// Defined here, where the element type is complete (the body's vector of
// values needs it).
inline std::size_t VarArrayData::Count() const noexcept {
    return FPacked ? FTags.size() : FItems.size();
}

inline Variant& VarArrayData::Ref(std::size_t i) {
    if (FPacked) [[unlikely]]
        Unpack();
    return FItems[i];
}

inline const std::vector<Variant>& VarArrayData::Items() const {
    if (FPacked) [[unlikely]]
        const_cast<VarArrayData*>(this)->Unpack();
    return FItems;
}

inline std::vector<Variant>& VarArrayData::MutableItems() {
    if (FPacked) [[unlikely]]
        Unpack();
    return FItems;
}

inline void VarArrayData::Put(std::size_t i, const Variant& value) {
    if (FPacked) {
        if (Packable(value)) [[likely]]
            return PutPacked(i, value);
        Unpack();
    }
    FItems[i] = value;
}

inline void VarArrayData::Put(std::size_t i, Variant&& value) {
    if (FPacked) {
        if (Packable(value)) [[likely]]
            return PutPacked(i, value);
        Unpack();
    }
    FItems[i] = std::move(value);
}

// Raises the platform's conversion error for the two kinds.
[[noreturn]] void RaiseVariantTypeCast(TVarType from, TVarType to);

} // namespace kv
