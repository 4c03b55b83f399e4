/*
 * Implements the run-time variant: counted sharing of its payloads, conversions between kinds, and
 * multi-dimensional arrays. Conversions follow references with Deref, then switch on the kind;
 * most integer casts meet in Int64Of and narrow its 64-bit result with a range check. Text and
 * array bodies are shared through atomic counts, so array writes go through MutableArray, which
 * first gives the value a body of its own. An array body keeps its elements either packed, as one
 * tag byte each with optional 64-bit words, or as full variants.
 */
#include "platform/rtl/variant.h"

#include "platform/rtl/date_time.h"
#include "platform/rtl/numbers.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

namespace kv {

// ---------------------------------------------------------------- lifetime

void Variant::AddRef() const noexcept {
    // Relaxed order is enough for an increment, because the caller already holds a reference that
    // keeps the body alive. Text owners must have a body, whereas interface and array owners may
    // hold null.
    switch (FOwner) {
    case ownUText: FUText->FRefCount.fetch_add(1, std::memory_order_relaxed); return;
    case ownAText: FAText->FRefCount.fetch_add(1, std::memory_order_relaxed); return;
    case ownInterface:
        if (FIntf) FIntf->AddRef();
        return;
    case ownArray:
        if (FArray) FArray->FRefCount.fetch_add(1, std::memory_order_relaxed);
        return;
    default: return;
    }
}

void Variant::Release() noexcept {
    // The decrement uses acquire-release order so that the thread which takes the count from 1 to
    // 0 sees the other holders' last accesses before it deletes the body.
    switch (FOwner) {
    case ownUText:
        if (FUText->FRefCount.fetch_sub(1, std::memory_order_acq_rel) == 1) delete FUText;
        break;
    case ownAText:
        if (FAText->FRefCount.fetch_sub(1, std::memory_order_acq_rel) == 1) delete FAText;
        break;
    case ownInterface:
        if (FIntf) FIntf->Release();
        break;
    case ownArray:
        if (FArray && FArray->FRefCount.fetch_sub(1, std::memory_order_acq_rel) == 1) FreeArray(FArray);
        break;
    default: break;
    }
    // Zeroing the first word leaves the value with no payload to give back, so a later Release
    // does not drop the same count twice.
    FWord0 = 0;
}

void Variant::FreeArray(VarArrayData* body) noexcept {
    // Arrays nested a million deep are freed in a loop: an element that
    // holds the last reference to its array hands that array to the list.
    body->FNextToFree = nullptr;
    // The waiting list is threaded through the dead bodies themselves, so this noexcept path
    // allocates nothing. Only bodies whose count has reached zero are on it; a body still shared
    // elsewhere merely loses one reference.
    for (VarArrayData* list = body; list;) {
        VarArrayData* a = list;
        list = a->FNextToFree;
        for (Variant& item : a->ValueItems()) {
            if (item.FOwner != ownArray) continue;
            VarArrayData* inner = item.FArray;
            // The element must let go of its array before the outer body is deleted, or its
            // destructor would drop the same reference again.
            item.FWord0 = 0;
            if (inner && inner->FRefCount.fetch_sub(1, std::memory_order_acq_rel) == 1) {
                inner->FNextToFree = list;
                list = inner;
            }
        }
        delete a;
    }
}

void Variant::UnshareText() {
    // The text is copied before the old count is dropped, since that drop may turn out to be the
    // last one and delete the source. The value must own a UText body on entry, as the pointer is
    // used unchecked.
    auto* own = new VarTextBody<QString>(FUText->FText);
    if (FUText->FRefCount.fetch_sub(1, std::memory_order_acq_rel) == 1) delete FUText;
    FUText = own;
}

Variant Variant::FromCurrency(double v) {
    // Currency is an integer count of ten-thousandths: 1.23456 becomes 12345.6 and is stored as
    // 12346. The limit literal rounds up to 2^63 as a double, so the test uses >= to keep the
    // conversion to a 64-bit integer defined; infinities and NaN raise the same error.
    double scaled = std::nearbyint(v * 10000.0);
    if (!std::isfinite(scaled) || std::fabs(scaled) >= 9223372036854775807.0) throw ERangeError();
    return FromCurrencyScaled(static_cast<std::int64_t>(scaled));
}

Variant Variant::FromInterface(IInterface* intf, TVarType kind) {
    Variant r;
    r.SetKind(kind);
    r.FIntf = intf;
    // The variant takes its own reference, which Release gives back; the caller's reference is
    // untouched. Null is accepted and simply not counted.
    if (intf) intf->AddRef();
    return r;
}

Variant& Variant::BrokenReference() noexcept {
    // Each thread has one such variant, emptied on every call. Whatever is written through the
    // returned reference is gone at the next call on that thread.
    thread_local Variant sink;
    sink.Clear();
    return sink;
}

Variant Variant::Reference(Variant* target) noexcept {
    // Chains are collapsed here: a reference to a reference points straight at the final value.
    // Only a raw pointer is kept, so the target must outlive the result and stay at the same
    // address.
    target = &target->Deref();
    Variant r;
    r.SetKind(varVariantRef);
    r.FRef = target;
    return r;
}

bool Variant::IsOrdinalKind() const noexcept {
    // Tests this value's own kind without following references, so callers dereference first.
    // Currency is not ordinal although it is stored as an integer.
    switch (FType) {
    case varSmallint:
    case varInteger:
    case varBoolean:
    case varShortInt:
    case varByte:
    case varWord:
    case varLongWord:
    case varInt64:
    case varUInt64: return true;
    default: return false;
    }
}

// ---------------------------------------------------------------- names

QString Variant::TypeName(TVarType kind) {
    // Modifier flags become prefixes, so varArray combined with varInteger gives "Array Integer".
    // An unlisted kind is shown as at least four upper-case hex digits: 0x3f would read "$003F".
    QString prefix;
    if (kind & varByRef) prefix += QStringLiteral("ByRef ");
    if (kind & varArray) prefix += QStringLiteral("Array ");
    const char* name;
    switch (kind & varTypeMask) {
    case varEmpty: name = "Empty"; break;
    case varNull: name = "Null"; break;
    case varSmallint: name = "Smallint"; break;
    case varInteger: name = "Integer"; break;
    case varSingle: name = "Single"; break;
    case varDouble: name = "Double"; break;
    case varCurrency: name = "Currency"; break;
    case varDate: name = "Date"; break;
    case varOleStr: name = "OleStr"; break;
    case varDispatch: name = "Dispatch"; break;
    case varError: name = "Error"; break;
    case varBoolean: name = "Boolean"; break;
    case varVariant: name = "Variant"; break;
    case varUnknown: name = "Unknown"; break;
    case varShortInt: name = "ShortInt"; break;
    case varByte: name = "Byte"; break;
    case varWord: name = "Word"; break;
    case varLongWord: name = "LongWord"; break;
    case varInt64: name = "Int64"; break;
    case varUInt64: name = "UInt64"; break;
    case varString: name = "String"; break;
    case varUString: name = "UnicodeString"; break;
    default: return prefix + QStringLiteral("$%1").arg(kind & varTypeMask, 4, 16, QChar(u'0')).toUpper();
    }
    return prefix + QString::fromLatin1(name);
}

// Always throws, which is why conversion branches can end with this call and return nothing after
// it.
void RaiseVariantTypeCast(TVarType from, TVarType to) {
    throw EVariantTypeCastError(QStringLiteral("Could not convert variant of type (%1) into type (%2)")
                                    .arg(Variant::TypeName(from), Variant::TypeName(to)));
}

// ---------------------------------------------------------------- conversions

namespace {

// 2^64, the first double above the unsigned 64-bit range. The largest such integer has no exact
// double, so AsUInt64 compares with >= against this value.
constexpr double kTwo64 = 18446744073709551616.0;

// Text to a number as the platform's casts read it: an integer text first,
// then a float text with the current decimal separator.
bool TextToInt64(const QString& s, std::int64_t& out) {
    // With a dot as decimal separator, "2.5" is no integer text, so it is read as a float and
    // rounded half to even, giving 2. Trying the integer first keeps long digit strings exact,
    // which a double could not.
    if (TryStrToInt64(s, out)) return true;
    double d;
    if (TryStrToFloat(s, d)) {
        out = RoundHalfEven(d);
        return true;
    }
    return false;
}

bool TextToDouble(const QString& s, double& out) {
    // The order is the reverse of TextToInt64; the integer parser is a fallback for texts that the
    // float parser refuses.
    if (TryStrToFloat(s, out)) return true;
    std::int64_t i;
    if (TryStrToInt64(s, i)) {
        out = static_cast<double>(i);
        return true;
    }
    return false;
}

std::int32_t CheckedInt32(std::int64_t v) {
    // An out-of-range value raises instead of wrapping: 2147483648 is refused, not turned into a
    // negative number.
    if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max())
        throw ERangeError();
    return static_cast<std::int32_t>(v);
}

} // namespace

namespace {

// The 64-bit reading behind the integer casts; a failure names the kind the
// caller was converting to.
std::int64_t Int64Of(const Variant& v, TVarType target) {
    // Expects a dereferenced value. Empty reads as 0, while Null, arrays and interfaces fall to
    // the default branch and raise a cast error.
    switch (v.VType()) {
    case varEmpty: return 0;
    case varSmallint:
    case varInteger:
    case varShortInt:
    case varError: return v.RawInt();
    case varByte:
    case varWord:
    // The stored bits are reinterpreted as unsigned first, so a LongWord of 0xFFFFFFFF reads as
    // 4294967295 and not as -1.
    case varLongWord: return static_cast<std::uint32_t>(v.RawInt());
    case varInt64: return v.RawInt64();
    case varUInt64:
        if (v.RawUInt64() > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) throw ERangeError();
        return static_cast<std::int64_t>(v.RawUInt64());
    // True is -1 as a number, here as in AsDouble, so converting it to an unsigned kind fails that
    // kind's range check.
    case varBoolean: return v.RawBool() ? -1 : 0;
    case varSingle: return RoundHalfEven(v.RawSingle());
    case varDouble:
    case varDate: return RoundHalfEven(v.RawDouble());
    case varCurrency: return RoundCurrencyHalfEven(v.RawInt64());
    case varUString:
    case varOleStr: {
        std::int64_t r;
        if (!TextToInt64(v.RawString(), r)) RaiseVariantTypeCast(v.VType(), target);
        return r;
    }
    case varString: {
        std::int64_t r;
        // Ansi bytes are widened one to one as Latin-1, matching the conversion in AsAnsiString.
        if (!TextToInt64(QString::fromLatin1(v.RawAnsiString()), r)) RaiseVariantTypeCast(v.VType(), target);
        return r;
    }
    default: RaiseVariantTypeCast(v.VType(), target);
    }
}

} // namespace

std::int64_t Variant::AsInt64() const { return Int64Of(Deref(), varInt64); }

std::int32_t Variant::AsInteger() const {
    const Variant& v = Deref();
    if (v.FType == varInteger) return v.FInt;
    // The target kind is passed along only for the error text, so a failed text cast names Integer
    // and not the Int64 used in between.
    return CheckedInt32(Int64Of(v, varInteger));
}

std::uint64_t Variant::AsUInt64() const {
    const Variant& v = Deref();
    // Floats and wide texts are handled here because their values may lie above the signed 64-bit
    // maximum; other kinds go through Int64Of below.
    switch (v.FType) {
    case varUInt64: return v.FUInt64;
    case varSingle:
    case varDouble:
    case varDate: {
        double d = v.FType == varSingle ? v.FSingle : v.FDouble;
        if (!std::isfinite(d)) throw ERangeError();
        double r = std::nearbyint(d);
        // The range is tested after rounding, so -0.4 becomes zero and passes, while -0.6 becomes
        // -1 and raises.
        if (r < 0 || r >= kTwo64) throw ERangeError();
        return static_cast<std::uint64_t>(r);
    }
    case varUString:
    case varOleStr: {
        std::uint64_t u;
        if (TryStrToUInt64(v.RawString(), u)) return u;
        // Text that is not a plain unsigned integer gets a second chance in Int64Of, which also
        // accepts float text; a negative result is then refused.
        break;
    }
    default: break;
    }
    std::int64_t i = Int64Of(v, varUInt64);
    if (i < 0) throw ERangeError();
    return static_cast<std::uint64_t>(i);
}

double Variant::AsDouble() const {
    const Variant& v = Deref();
    switch (v.FType) {
    case varEmpty: return 0.0;
    case varSmallint:
    case varInteger:
    case varShortInt:
    case varError: return v.FInt;
    case varByte:
    case varWord:
    case varLongWord: return v.FUInt;
    // A double holds 53 significant bits, so 64-bit integers beyond 2^53 may come out rounded to a
    // neighbour.
    case varInt64: return static_cast<double>(v.FInt64);
    case varUInt64: return static_cast<double>(v.FUInt64);
    case varBoolean: return v.FBool ? -1.0 : 0.0;
    case varSingle: return v.FSingle;
    case varDouble:
    case varDate: return v.FDouble;
    // Undoes the fixed scale: a stored 12345 reads as 1.2345.
    case varCurrency: return static_cast<double>(v.FInt64) / 10000.0;
    case varUString:
    case varOleStr: {
        double d;
        if (!TextToDouble(v.RawString(), d)) RaiseVariantTypeCast(v.FType, varDouble);
        return d;
    }
    case varString: {
        double d;
        if (!TextToDouble(QString::fromLatin1(v.RawAnsiString()), d)) RaiseVariantTypeCast(v.FType, varDouble);
        return d;
    }
    default: RaiseVariantTypeCast(v.FType, varDouble);
    }
}

bool Variant::AsBoolean() const {
    const Variant& v = Deref();
    switch (v.FType) {
    case varBoolean: return v.FBool;
    case varEmpty: return false;
    case varSmallint:
    case varInteger:
    case varShortInt:
    case varError:
    case varByte:
    case varWord:
    case varLongWord: return v.FInt != 0;
    case varInt64:
    case varUInt64:
    // Testing the scaled integer needs no division: the smallest amount, 0.0001, is stored as 1
    // and is already true.
    case varCurrency: return v.FInt64 != 0;
    case varSingle: return v.FSingle != 0;
    case varDouble:
    case varDate: return v.FDouble != 0;
    case varUString:
    case varOleStr:
    case varString: {
        QString s = v.FType == varString ? QString::fromLatin1(v.RawAnsiString()) : v.RawString();
        // The two words are tried first, in any letter case, then the text is read as a number
        // without rounding, so "0" is false and "2" is true. Other text raises a cast error.
        if (s.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) return true;
        if (s.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) return false;
        double d;
        if (TextToDouble(s, d)) return d != 0;
        RaiseVariantTypeCast(v.FType, varBoolean);
    }
    default: RaiseVariantTypeCast(v.FType, varBoolean);
    }
}

QString Variant::AsString() const {
    const Variant& v = Deref();
    switch (v.FType) {
    case varUString:
    case varOleStr: return v.RawString();
    case varString: return QString::fromLatin1(v.RawAnsiString());
    case varEmpty:
    // Null gives an empty string here, though the numeric conversions raise on it. CastTo does not
    // share this leniency: it rejects Null before it gets this far.
    case varNull: return QString();
    case varSmallint:
    case varInteger:
    case varShortInt:
    case varError: return QString::number(v.FInt);
    case varByte:
    case varWord:
    case varLongWord: return QString::number(v.FUInt);
    case varInt64: return QString::number(v.FInt64);
    case varUInt64: return QString::number(v.FUInt64);
    case varBoolean: return v.FBool ? QStringLiteral("True") : QStringLiteral("False");
    case varSingle: return SingleToStr(v.FSingle);
    case varDouble: return FloatToStr(v.FDouble);
    case varCurrency: return CurrToStr(v.FInt64);
    case varDate: return DateTimeToStr(v.FDouble);
    default: RaiseVariantTypeCast(v.FType, varUString);
    }
}

QByteArray Variant::AsAnsiString() const {
    const Variant& v = Deref();
    if (v.FType == varString) return v.RawAnsiString();
    // Kinds other than Ansi text are formatted as Unicode first; characters outside Latin-1 do not
    // survive the narrowing.
    return v.AsString().toLatin1();
}

double Variant::AsDateTime() const {
    const Variant& v = Deref();
    if (v.IsStringKind()) {
        QString s = v.AsString();
        TDateTime d;
        // Date text takes precedence, and a plain number in text is then taken as the raw date
        // value. Values that are not text skip both parsers and are read through AsDouble.
        if (TryStrToDateTime(s, d)) return d;
        double f;
        if (TextToDouble(s, f)) return f;
        RaiseVariantTypeCast(v.FType, varDate);
    }
    return v.AsDouble();
}

std::int64_t Variant::AsCurrencyScaled() const {
    const Variant& v = Deref();
    if (v.FType == varCurrency) return v.FInt64;
    if (v.IsOrdinalKind() && v.FType != varUInt64) {
        std::int64_t i = v.AsInt64();
        // Ordinals are scaled in integer arithmetic to stay exact where a double would round. The
        // limit is checked before multiplying: 922337203685477 is the largest whole amount that
        // fits, and the next one raises.
        if (i > std::numeric_limits<std::int64_t>::max() / 10000 || i < std::numeric_limits<std::int64_t>::min() / 10000)
            throw ERangeError();
        return i * 10000;
    }
    // The remaining kinds pass through a double and FromCurrency, so text such as "1.5" ends as
    // 15000, with the rounding and range check done there.
    return FromCurrency(v.AsDouble()).FInt64;
}

Variant Variant::CastTo(TVarType kind) const {
    const Variant& v = Deref();
    // An equal kind returns a plain copy without conversion. The copy is of the dereferenced
    // value, so a cast through a reference yields the target's content.
    if (v.FType == kind) return v;
    if (v.FType == varNull) {
        // Null converts to nothing but itself, an empty value or a generic variant; the number and
        // text kinds raise before the switch is reached.
        if (kind == varEmpty || kind == varNull || kind == varVariant) return v;
        RaiseVariantTypeCast(v.FType, kind);
    }
    switch (kind) {
    case varEmpty: return Variant();
    case varNull: return Variant::Null();
    case varVariant: return v;
    case varSmallint: {
        std::int64_t i = Int64Of(v, kind);
        // The narrow integer kinds check the range after rounding: 32767.4 becomes 32767 and
        // passes, while 32767.5 rounds to 32768 and raises.
        if (i < -32768 || i > 32767) throw ERangeError();
        return FromSmallint(static_cast<std::int16_t>(i));
    }
    case varShortInt: {
        std::int64_t i = Int64Of(v, kind);
        if (i < -128 || i > 127) throw ERangeError();
        return FromShortInt(static_cast<std::int8_t>(i));
    }
    case varByte: {
        std::int64_t i = Int64Of(v, kind);
        if (i < 0 || i > 255) throw ERangeError();
        return FromByte(static_cast<std::uint8_t>(i));
    }
    case varWord: {
        std::int64_t i = Int64Of(v, kind);
        if (i < 0 || i > 65535) throw ERangeError();
        return FromWord(static_cast<std::uint16_t>(i));
    }
    case varLongWord: {
        std::int64_t i = Int64Of(v, kind);
        if (i < 0 || i > 0xFFFFFFFFLL) throw ERangeError();
        return FromLongWord(static_cast<std::uint32_t>(i));
    }
    case varInteger: return Variant(v.AsInteger());
    case varError: return FromError(v.AsInteger());
    case varInt64: return FromInt64(v.AsInt64());
    case varUInt64: return FromUInt64(v.AsUInt64());
    case varSingle: {
        double d = v.AsDouble();
        // A finite double too large for a float, such as 1e39, raises instead of turning into
        // infinity. Infinities and NaN already in the source pass through.
        if (std::isfinite(d) && std::fabs(d) > std::numeric_limits<float>::max()) throw EOverflow();
        return Variant(static_cast<float>(d));
    }
    case varDouble: return Variant(v.AsDouble());
    case varDate: return FromDateTime(v.AsDateTime());
    case varCurrency: return FromCurrencyScaled(v.AsCurrencyScaled());
    case varBoolean: return Variant(v.AsBoolean());
    case varUString: return Variant(v.AsString());
    case varOleStr: return FromOleStr(v.AsString());
    case varString: return FromAnsiString(v.AsAnsiString());
    default: RaiseVariantTypeCast(v.FType, kind);
    }
}

// ---------------------------------------------------------------- arrays

Variant Variant::CreateArray(const std::vector<std::pair<int, int>>& bounds, TVarType elementType) {
    // An array needs at least one dimension and may have 64 at most.
    if (bounds.empty() || bounds.size() > 64) throw EVariantArrayCreateError();
    // Owned until the value takes it: making the initial element can raise.
    std::unique_ptr<VarArrayData> data(new VarArrayData);
    data->FElementType = elementType;
    std::int64_t total = 1;
    for (auto [low, high] : bounds) {
        // Both bounds are inclusive: 1 to 3 gives 3 elements, and 0 to -1 gives an empty
        // dimension. The arithmetic is 64-bit because the distance between two int bounds may not
        // fit in an int.
        std::int64_t count = std::int64_t(high) - low + 1;
        // The total may not exceed 2^26 elements. A single count is at most 2^32 and the running
        // total at most 2^26, so the product cannot overflow 64 bits before it is compared.
        if (count < 0 || total * std::max<std::int64_t>(count, 1) > (1 << 26)) throw EVariantArrayCreateError();
        total *= count;
        data->FBounds.push_back({low, static_cast<int>(count)});
    }
    // Elements of a typed array start as that type's zero.
    Variant initial;
    // Elements of a varVariant or varEmpty array stay empty. A kind with no conversion from an
    // integer, such as varDispatch, raises in CastTo.
    if (elementType == varUString || elementType == varOleStr) initial = Variant(QString());
    else if (elementType == varString) initial = FromAnsiString(QByteArray());
    else if (elementType == varBoolean) initial = Variant(false);
    else if (elementType != varVariant && elementType != varEmpty) initial = Variant(0).CastTo(elementType);
    data->Assign(static_cast<std::size_t>(total), initial);
    Variant r;
    r.SetKind(varArray | elementType);
    // The body passes from the smart pointer to the value without a further count: the reference
    // it was born with becomes this value's.
    r.FArray = data.release();
    return r;
}

Variant Variant::ArrayOf(std::initializer_list<Variant> items) {
    return ArrayOf(std::vector<Variant>(items));
}

Variant Variant::ArrayOf(const std::vector<Variant>& items) {
    auto* data = new VarArrayData;
    // The result has one zero-based dimension, so three items get bounds 0 to 2 and no items give
    // a high bound of -1.
    data->FBounds.push_back({0, static_cast<int>(items.size())});
    data->Assign(items);
    Variant r;
    r.SetKind(varArray | varVariant);
    r.FArray = data;
    return r;
}

const VarArrayData& Variant::CheckedArray() const {
    const Variant& v = Deref();
    if (!(v.FType & varArray) || !v.FArray) throw EVariantNotAnArrayError();
    return *v.FArray;
}

VarArrayData& Variant::MutableArray() {
    Variant& v = Deref();
    if (!(v.FType & varArray) || !v.FArray) throw EVariantNotAnArrayError();
    // Copy-on-write: a body with another holder is cloned so that the write stays invisible to
    // that holder. Nested arrays inside the clone are still shared and separate in their turn when
    // written.
    if (v.FArray->FRefCount.load(std::memory_order_acquire) != 1) {
        auto* copy = new VarArrayData;
        copy->FElementType = v.FArray->FElementType;
        copy->FBounds = v.FArray->FBounds;
        copy->CopyElements(*v.FArray);
        // Other holders may have let go since the count was read, so this drop can be the last and
        // must free the old body. It comes after the copy because the copy reads from that body.
        if (v.FArray->FRefCount.fetch_sub(1, std::memory_order_acq_rel) == 1) FreeArray(v.FArray);
        v.FArray = copy;
    }
    return *v.FArray;
}

int Variant::ArrayDimCount() const {
    const Variant& v = Deref();
    // Returns 0 for a value that is not an array, where the other array queries raise, so callers
    // can use it as a test.
    if (!(v.FType & varArray) || !v.FArray) return 0;
    return static_cast<int>(v.FArray->FBounds.size());
}

int Variant::ArrayLowBound(int dim) const {
    const VarArrayData& a = CheckedArray();
    // Dimensions are numbered from 1, while the bounds vector starts at 0.
    if (dim < 1 || dim > static_cast<int>(a.FBounds.size())) throw EVariantInvalidArgError();
    return a.FBounds[dim - 1].LowBound;
}

int Variant::ArrayHighBound(int dim) const {
    const VarArrayData& a = CheckedArray();
    if (dim < 1 || dim > static_cast<int>(a.FBounds.size())) throw EVariantInvalidArgError();
    // An empty dimension reports a high bound one below its low bound, so a loop from low to high
    // runs zero times.
    return a.FBounds[dim - 1].LowBound + a.FBounds[dim - 1].ElementCount - 1;
}

int Variant::ArrayElementCount() const { return static_cast<int>(CheckedArray().Count()); }

TVarType Variant::ArrayElementType() const { return CheckedArray().FElementType; }

std::size_t Variant::FlatIndex(const VarArrayData& a, const int* indices, int count) const {
    if (count != static_cast<int>(a.FBounds.size())) throw EVariantBadIndexError();
    std::size_t flat = 0;
    for (int d = 0; d < count; ++d) {
        const TVarArrayBound& b = a.FBounds[d];
        std::int64_t rel = std::int64_t(indices[d]) - b.LowBound;
        if (rel < 0 || rel >= b.ElementCount) throw EVariantBadIndexError();
        // Row-major order, with the last index varying fastest. For bounds 0 to 1 and 1 to 3, the
        // indices (1, 2) give 1 after the first step and 1 * 3 + 1 = 4 after the second.
        flat = flat * static_cast<std::size_t>(b.ElementCount) + static_cast<std::size_t>(rel);
    }
    return flat;
}

Variant Variant::ArrayGet(const int* indices, int count) const {
    const VarArrayData& a = CheckedArray();
    return a.Get(FlatIndex(a, indices, count));
}

void Variant::ArrayPut(const int* indices, int count, const Variant& value) {
    VarArrayData& a = MutableArray();
    const std::size_t at = FlatIndex(a, indices, count);
    // A generic array stores the value behind a reference, not the reference itself. A typed array
    // converts first, so a failed cast raises before the element is touched.
    if (a.FElementType == varVariant) a.Put(at, value.Deref());
    else a.Put(at, value.CastTo(a.FElementType));
}

Variant& Variant::ArrayElement(const int* indices, int count) {
    VarArrayData& a = MutableArray();
    // The reference points into the body's own storage, so it must not be kept across ArrayRedim,
    // which replaces that storage. Writing through it bypasses the element type conversion done by
    // ArrayPut.
    return a.Ref(FlatIndex(a, indices, count));
}

const std::vector<Variant>& Variant::ArrayItems() const { return CheckedArray().Items(); }

void Variant::ArrayRedim(int highBound) {
    VarArrayData& a = MutableArray();
    const TVarArrayBound& last = a.FBounds.back();
    // Only the last dimension can change, and its low bound stays. A high bound one below the low
    // bound empties it; anything lower raises.
    std::int64_t count = std::int64_t(highBound) - last.LowBound + 1;
    if (count < 0) throw EVariantBadIndexError();
    std::size_t inner = 1;
    // Multiplies the other dimensions together, so the same 2^26 limit as in CreateArray applies
    // to the whole array and not just to the resized dimension.
    for (std::size_t d = 0; d + 1 < a.FBounds.size(); ++d) inner *= a.FBounds[d].ElementCount;
    if (inner * count > (1u << 26)) throw EVariantArrayCreateError();
    a.ResizeLast(static_cast<std::size_t>(count));
}

// ---------------------------------------------------------------- array bodies

void VarArrayData::Assign(std::size_t count, const Variant& value) {
    FItems.clear();
    FWords.clear();
    FPacked = Packable(value);
    if (!FPacked) {
        FTags.clear();
        FItems.assign(count, value);
        return;
    }
    // The kind shares one byte with the kTagOne and kTagWord flags, which relies on Packable
    // accepting only kinds that leave those bits free.
    const auto kind = static_cast<std::uint8_t>(value.FWord0);
    // Payloads of 0 and 1 fit in the tag alone, so a thousand integer zeros take a thousand bytes
    // and no words. A payload of 7 sets kTagWord and adds a 64-bit word for each element.
    if (value.FBits <= 1) {
        FTags.assign(count, static_cast<std::uint8_t>(kind | (value.FBits ? kTagOne : 0)));
    } else {
        FTags.assign(count, static_cast<std::uint8_t>(kind | kTagWord));
        FWords.assign(count, value.FBits);
    }
}

void VarArrayData::CopyElements(const VarArrayData& from) {
    // Copies the storage only; bounds and element type are left to the caller, as MutableArray
    // does.
    FPacked = from.FPacked;
    FItems = from.FItems;
    FTags = from.FTags;
    FWords = from.FWords;
}

void VarArrayData::Assign(const std::vector<Variant>& items) {
    bool packable = true;
    // One item that cannot be packed puts the whole body in the full form, as the two forms are
    // never mixed.
    for (const Variant& item : items) packable = packable && Packable(item);
    FWords.clear();
    FPacked = packable;
    if (!packable) {
        FTags.clear();
        FItems = items;
        return;
    }
    FItems.clear();
    // The tags must have their final size before the loop, because PutPacked writes by index.
    FTags.assign(items.size(), 0);
    for (std::size_t i = 0; i < items.size(); ++i) PutPacked(i, items[i]);
}

void VarArrayData::Unpack() {
    std::vector<Variant> items(FTags.size());
    // Get must still see the packed form, so the flag and the tags change only after every element
    // has been read out.
    for (std::size_t i = 0; i < items.size(); ++i) items[i] = Get(i);
    FItems = std::move(items);
    FPacked = false;
    FTags = {};
    FWords = {};
}

void VarArrayData::ResizeLast(std::size_t count) {
    TVarArrayBound& last = FBounds.back();
    std::size_t inner = 1;
    for (std::size_t d = 0; d + 1 < FBounds.size(); ++d) inner *= FBounds[d].ElementCount;
    const std::size_t old = static_cast<std::size_t>(last.ElementCount);
    // Growing keeps all old cells of a row and shrinking cuts each row's tail.
    const std::size_t keep = std::min(old, count);
    // The last dimension varies fastest: rebuild the storage row by row.
    if (FPacked) {
        std::vector<std::uint8_t> tags(inner * count, 0);
        // Words exist only if the old body had them, and they use the same index as the tags.
        std::vector<std::uint64_t> words(FWords.empty() ? 0 : inner * count, 0);
        for (std::size_t row = 0; row < inner; ++row)
            for (std::size_t k = 0; k < keep; ++k) {
                // Each row moves to a new stride: when rows widen from 3 to 4, the first cell of
                // the second row goes from index 3 to index 4.
                tags[row * count + k] = FTags[row * old + k];
                if (!words.empty()) words[row * count + k] = FWords[row * old + k];
            }
        FTags = std::move(tags);
        FWords = std::move(words);
    } else {
        std::vector<Variant> items(inner * count);
        for (std::size_t row = 0; row < inner; ++row)
            for (std::size_t k = 0; k < keep; ++k) items[row * count + k] = std::move(FItems[row * old + k]);
        FItems = std::move(items);
    }
    // The bound changes only once the new storage is in place, so a failed allocation above leaves
    // count and storage in agreement.
    last.ElementCount = static_cast<int>(count);
}

} // namespace kv
