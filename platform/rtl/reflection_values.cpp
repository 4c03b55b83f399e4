/*
 * Supplies type records and moves objects, classes, records and ordinals in and out of Variants.
 * Built-in type records come from a table filled on first use; those for classes and dynamic
 * arrays are made on request under one lock and never freed. Objects and classes travel as plain
 * addresses, which are looked up again on the way back, while a record value travels in a box
 * behind an interface. TRecordValue owns the storage of such a value and handles it through the
 * functions of its TRecordInfo.
 */
#include "platform/rtl/reflection_values.h"

#include "platform/rtl/reflection.h"

#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <unordered_map>
#include <unordered_set>

namespace kv {

namespace {

TTypeInfo MakeOrdinal(TTypeKind kind, const char* name, int size, TOrdType ord) {
    TTypeInfo t;
    t.Kind = kind;
    t.Name = QString::fromLatin1(name);
    t.Size = size;
    t.OrdType = ord;
    return t;
}

TTypeInfo MakeType(TTypeKind kind, const char* name, int size) {
    TTypeInfo t;
    t.Kind = kind;
    t.Name = QString::fromLatin1(name);
    t.Size = size;
    return t;
}

// Indexed by TBuiltinType, so the order of the set calls is free. The Boolean entry points at
// FBooleanEnum in the same table, so a copied table would still point into the original.
struct TBuiltinTable {
    TEnumTypeInfo FBooleanEnum;
    TTypeInfo FTypes[static_cast<int>(TBuiltinType::Class) + 1];

    TBuiltinTable() {
        using K = TTypeKind;
        using O = TOrdType;
        FBooleanEnum.Name = QStringLiteral("Boolean");
        FBooleanEnum.ElementNames = {QStringLiteral("False"), QStringLiteral("True")};
        auto set = [this](TBuiltinType b, TTypeInfo t) { FTypes[static_cast<int>(b)] = std::move(t); };
        set(TBuiltinType::ShortInt, MakeOrdinal(K::tkInteger, "ShortInt", 1, O::otSByte));
        set(TBuiltinType::Byte, MakeOrdinal(K::tkInteger, "Byte", 1, O::otUByte));
        set(TBuiltinType::SmallInt, MakeOrdinal(K::tkInteger, "SmallInt", 2, O::otSWord));
        set(TBuiltinType::Word, MakeOrdinal(K::tkInteger, "Word", 2, O::otUWord));
        set(TBuiltinType::Integer, MakeOrdinal(K::tkInteger, "Integer", 4, O::otSLong));
        set(TBuiltinType::Cardinal, MakeOrdinal(K::tkInteger, "Cardinal", 4, O::otULong));
        set(TBuiltinType::Int64, MakeType(K::tkInt64, "Int64", 8));
        set(TBuiltinType::UInt64, MakeType(K::tkInt64, "UInt64", 8));
        TTypeInfo boolean = MakeOrdinal(K::tkEnumeration, "Boolean", 1, O::otUByte);
        boolean.EnumType = &FBooleanEnum;
        set(TBuiltinType::Boolean, boolean);
        TTypeInfo single = MakeType(K::tkFloat, "Single", 4);
        single.FloatType = TFloatType::ftSingle;
        set(TBuiltinType::Single, single);
        set(TBuiltinType::Double, MakeType(K::tkFloat, "Double", 8));
        set(TBuiltinType::Char, MakeOrdinal(K::tkWChar, "Char", 2, O::otUWord));
        set(TBuiltinType::AnsiChar, MakeOrdinal(K::tkChar, "AnsiChar", 1, O::otUByte));
        set(TBuiltinType::String, MakeType(K::tkUString, "string", sizeof(QString)));
        set(TBuiltinType::AnsiString, MakeType(K::tkLString, "AnsiString", sizeof(QByteArray)));
        set(TBuiltinType::WideString, MakeType(K::tkWString, "WideString", sizeof(WideString)));
        set(TBuiltinType::ShortString, MakeType(K::tkString, "ShortString", sizeof(ShortString)));
        set(TBuiltinType::Variant, MakeType(K::tkVariant, "Variant", sizeof(Variant)));
        TTypeInfo classRef = MakeType(K::tkClassRef, "TClass", sizeof(TClass));
        classRef.ClassType = TObject::StaticClass();
        set(TBuiltinType::Class, classRef);
    }
};

// Type records made on demand (classes, dynamic arrays). They live for the
// whole process, so the maps hold them by pointer and never free them.
struct TOnDemandTypes {
    // Guards all three containers. It is not recursive, so nothing called while it is held may
    // come back to a function that takes it.
    std::mutex FLock;
    std::unordered_map<TClass, const TTypeInfo*> FClasses;
    std::unordered_set<TClass> FDescribed;
    std::unordered_map<const TTypeInfo*, const TTypeInfo*> FArrays;
};

TOnDemandTypes& OnDemandTypes() {
    // Allocated and never deleted, so the records stay valid even for static destructors that run
    // at process exit.
    static TOnDemandTypes* types = new TOnDemandTypes;
    return *types;
}

// A record value inside a Variant.
class TRecordBox final : public IInterface {
public:
    explicit TRecordBox(TRecordValue value) : FValue(std::move(value)) {}
    TRecordValue FValue;
};

} // namespace

const TTypeInfo* BuiltinTypeInfo(TBuiltinType type) {
    static const TBuiltinTable table;
    return &table.FTypes[static_cast<int>(type)];
}

const TTypeInfo* ClassTypeInfo(TClass cls) {
    if (!cls) return nullptr;
    auto& types = OnDemandTypes();
    std::lock_guard guard(types.FLock);
    // A new class gets a null slot, filled before the lock is released; later calls return the
    // same pointer. Asking for a record also makes the class known to VariantToClass.
    auto& slot = types.FClasses[cls];
    if (!slot) {
        auto* t = new TTypeInfo;
        t->Kind = TTypeKind::tkClass;
        t->Name = cls->ClassName();
        t->Size = sizeof(void*);
        t->ClassType = cls;
        slot = t;
    }
    return slot;
}

// Compares addresses only: the class may be any number a script passed.
std::vector<TClass> DescribedClasses() {
    auto& types = OnDemandTypes();
    std::lock_guard guard(types.FLock);
    return {types.FDescribed.begin(), types.FDescribed.end()};
}

// Unlike the [] in ClassTypeInfo, count adds no entry, so asking about a number does not make it a
// known class.
bool IsKnownClass(TClass cls) {
    if (!cls) return false;
    auto& types = OnDemandTypes();
    std::lock_guard guard(types.FLock);
    return types.FDescribed.count(cls) != 0 || types.FClasses.count(cls) != 0;
}

namespace detail {
void NoteDescribedClass(TClass cls) {
    auto& types = OnDemandTypes();
    std::lock_guard guard(types.FLock);
    types.FDescribed.insert(cls);
}
} // namespace detail

const TTypeInfo* DynArrayTypeInfo(const TTypeInfo* elementType) {
    auto& types = OnDemandTypes();
    std::lock_guard guard(types.FLock);
    // Element types are told apart by record address, not by name. The Integer record gives
    // "TArray<Integer>"; a null element type is a key too and gives "TArray<>".
    auto& slot = types.FArrays[elementType];
    if (!slot) {
        auto* t = new TTypeInfo;
        t->Kind = TTypeKind::tkDynArray;
        t->Name = QStringLiteral("TArray<%1>").arg(TypeInfoName(elementType));
        t->Size = sizeof(void*);
        t->ElementType = elementType;
        slot = t;
    }
    return slot;
}

// ------------------------------------------------------------ objects

Variant ObjectToVariant(const TObject* object) {
    // Only the address travels, so the Variant does not keep the object alive. A null object
    // becomes 0, which VariantToObject turns back into null.
    return Variant::FromInt64(static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(object)));
}

namespace {
std::int64_t AddressOf(const Variant& value) {
    const Variant& v = value.Deref();
    if (v.IsEmpty() || v.IsNull()) return 0;
    return v.AsInt64();
}
} // namespace

TObject* VariantToObject(const Variant& value, TClass expected) {
    const std::int64_t address = AddressOf(value);
    if (address == 0) return nullptr;
    // The lookup must come before InheritsFrom, which would otherwise run on a number that may be
    // no object. A null expected skips the class test.
    TObject* object = LiveObject(address);
    if (!object) throw EInvalidCast(QStringLiteral("Invalid object reference"));
    if (expected && !object->InheritsFrom(expected))
        throw EInvalidCast(QStringLiteral("Object is not of expected class '%1'").arg(expected->ClassName()));
    return object;
}

Variant ClassToVariant(TClass cls) {
    return Variant::FromInt64(static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(cls)));
}

TClass VariantToClass(const Variant& value) {
    const std::int64_t address = AddressOf(value);
    if (address == 0) return nullptr;
    auto cls = reinterpret_cast<TClass>(static_cast<std::intptr_t>(address));
    if (!IsKnownClass(cls)) throw EInvalidCast(QStringLiteral("Invalid class reference"));
    return cls;
}

// ------------------------------------------------------------ records

TRecordValue::TRecordValue(const TRecordInfo* type) : FType(type) {
    if (!type) return;
    FData = ::operator new(static_cast<std::size_t>(type->FSize), std::align_val_t(type->FAlign));
    type->FConstruct(FData);
}

TRecordValue::TRecordValue(const TRecordInfo* type, const void* data) : FType(type) {
    if (!type) return;
    FData = ::operator new(static_cast<std::size_t>(type->FSize), std::align_val_t(type->FAlign));
    type->FCopy(FData, data);
}

TRecordValue::TRecordValue(const TRecordValue& other) : TRecordValue(other.FType, other.FData) {}

TRecordValue::TRecordValue(TRecordValue&& other) noexcept : FType(other.FType), FData(other.FData) {
    // The source must forget the storage, or both destructors would free it.
    other.FType = nullptr;
    other.FData = nullptr;
}

// Equal types reuse the existing storage through FAssign. Otherwise the copy is finished before
// the old value is released, so an exception while copying leaves this value unchanged; the last
// line calls the move assignment, not this operator again.
TRecordValue& TRecordValue::operator=(const TRecordValue& other) {
    if (this == &other) return *this;
    if (FType && FType == other.FType) {
        FType->FAssign(FData, other.FData);
        return *this;
    }
    TRecordValue copy(other);
    return *this = std::move(copy);
}

TRecordValue& TRecordValue::operator=(TRecordValue&& other) noexcept {
    if (this != &other) {
        Release();
        FType = other.FType;
        FData = other.FData;
        other.FType = nullptr;
        other.FData = nullptr;
    }
    return *this;
}

TRecordValue::~TRecordValue() {
    Release();
}

// The value is destroyed before its storage is freed, with the alignment it was allocated with.
// FType is cleared after both steps because they read it; once it is null, another call does
// nothing.
void TRecordValue::Release() noexcept {
    if (!FType) return;
    FType->FDestroy(FData);
    ::operator delete(FData, std::align_val_t(FType->FAlign));
    FType = nullptr;
    FData = nullptr;
}

Variant RecordToVariant(TRecordValue value) {
    return Variant::FromInterface(new TRecordBox(std::move(value)), varUnknown);
}

// The result points into the box and is not a copy, so it must not outlive the box. An interface
// of another kind fails the cast and gives null.
const TRecordValue* VariantRecord(const Variant& value) {
    const Variant& v = value.Deref();
    if (v.VType() != varUnknown) return nullptr;
    auto* box = dynamic_cast<TRecordBox*>(v.RawInterface());
    return box ? &box->FValue : nullptr;
}

// Does not return: one message is for a value that holds no record, the other for a record of
// another type.
void RaiseRecordTypeMismatch(const Variant& value, const TRecordInfo* expected) {
    const TRecordValue* record = VariantRecord(value);
    const QString name = expected ? expected->FName : QString();
    if (!record) throw EVariantTypeCastError(QStringLiteral("Value is not a record of type %1").arg(name));
    throw EVariantTypeCastError(
        QStringLiteral("Record of type %1 where %2 is expected").arg(record->Type()->FName, name));
}

// ------------------------------------------------------------ ordinals

namespace detail {

// A string is tried as an element name first and otherwise converted as a number. With MinValue 0
// and three elements, 0 to 2 pass and 3 raises ERangeError; without an enumeration or element
// names the range is not checked.
std::int64_t VariantToOrdinal(const Variant& value, const TEnumTypeInfo* enumType) {
    const Variant& v = value.Deref();
    if (v.IsStringKind() && enumType) {
        const int ordinal = enumType->OrdinalOf(v.AsString());
        if (ordinal >= 0) return ordinal;
    }
    const std::int64_t ordinal = v.AsInt64();
    // A number the enumeration has no element for would reach the host as a
    // value none of its switches knows (a window state that maps nothing).
    if (enumType && !enumType->ElementNames.isEmpty() &&
        (ordinal < enumType->MinValue || ordinal > enumType->MaxValue()))
        throw ERangeError(
            QStringLiteral("%1 is not a value of %2 (%3..%4)")
                .arg(ordinal)
                .arg(enumType->Name, enumType->ElementNames.first(), enumType->ElementNames.last()));
    return ordinal;
}

// A string gives its first UTF-16 unit, so "AB" gives 'A'; an empty string, Empty and Null give 0.
// A number keeps its low 16 bits: 65601 is 0x10041 and becomes 0x41, 'A'.
char16_t VariantToWideChar(const Variant& value) {
    const Variant& v = value.Deref();
    if (v.IsStringKind()) {
        const QString s = v.AsString();
        return s.isEmpty() ? u'\0' : s.at(0).unicode();
    }
    if (v.IsEmpty() || v.IsNull()) return u'\0';
    return static_cast<char16_t>(v.AsInt64() & 0xFFFF);
}

} // namespace detail

} // namespace kv
