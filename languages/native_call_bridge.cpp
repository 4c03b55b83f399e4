/*
 * Calls a function in a shared library on behalf of a script, with argument and result types known
 * only at run time. CallDLLFunction loads the library, finds the symbol and turns each script
 * value into a native slot plus the libffi type describing it. Texts and records that slots point
 * at live in an arena, which must outlast the call. After the call, variant records the function
 * changed are copied back to the script, and the raw result is converted by its type code. A value
 * or type that cannot be passed raises an exception before the function runs.
 */
#include "languages/native_call_bridge.h"

#include "platform/rtl/exceptions.h"
#include "platform/rtl/format.h"
#include "platform/rtl/object.h"
#include "platform/rtl/reflection_types.h"

#include <QFile>
#include <cstring>
#include <deque>
#include <dlfcn.h>
#include <fenv.h>
#include <ffi.h>
#include <optional>
#include <string>

namespace kv {

namespace {

// The platform's variant record as native code sees it: the kind, six
// reserved bytes, then the value. Texts travel as OLE strings: a pointer to
// zero-terminated UTF-16 characters with their length in bytes in the four
// bytes before them.
struct TNativeVariant {
    // Tells which union member holds the value; reading another one would reinterpret its bytes.
    std::uint16_t VType = varEmpty;
    std::uint16_t Reserved1 = 0, Reserved2 = 0, Reserved3 = 0;
    union {
        std::int8_t VShortInt;
        std::uint8_t VByte;
        std::int16_t VSmallInt;
        std::uint16_t VWord;
        std::int16_t VBoolean; // 0 or -1
        std::int32_t VInteger;
        std::uint32_t VLongWord;
        std::int64_t VInt64;
        std::uint64_t VUInt64;
        float VSingle;
        double VDouble;
        const void* VPointer;
        // The initializer here clears all 16 value bytes. A narrow value then leaves zeros behind
        // it, which lets CallDLLFunction compare whole records byte by byte.
        std::uint64_t VRaw[2] = {0, 0};
    };
};
// 2 bytes of kind, 6 reserved and 16 of value. Native code relies on this layout, and the result
// type built for libffi takes its size from it.
static_assert(sizeof(TNativeVariant) == 24, "the platform's variant record is 24 bytes");

// One argument's native value; libffi reads as many bytes as its type has.
union TNativeSlot {
    // All members start at the same address, so the slot's address serves libffi whichever member
    // was written.
    std::uint8_t U8;
    std::int8_t I8;
    std::uint16_t U16;
    std::int16_t I16;
    std::uint32_t U32;
    std::int32_t I32;
    std::int64_t I64;
    float F32;
    double F64;
    void* Pointer;
};

// What the arguments of one call point at. Deques keep every element where
// it is while more are added.
struct TCallArena {
    // Slots keep raw pointers into these containers, so nothing may be removed before the call has
    // returned.
    std::deque<QByteArray> Bytes;
    std::deque<std::u16string> Texts;
    std::deque<std::u16string> OleStrings;
    std::deque<ShortString> ShortStrings;
    std::deque<TNativeVariant> Variants;

    // A writable, zero-terminated copy: the callee may write into it without
    // touching the script's own text.
    char* Copy(const QByteArray& bytes) {
        // The stored array may still share its buffer with the script's. The non-const data()
        // below detaches it, which is what makes the copy private.
        Bytes.push_back(bytes);
        return Bytes.back().data();
    }
    char16_t* Copy(const QString& text) {
        // The string owns its characters and keeps a terminating zero after them.
        Texts.emplace_back(reinterpret_cast<const char16_t*>(text.utf16()), text.size());
        return Texts.back().data();
    }
    const char16_t* OleString(const QString& text) {
        // Two code units for the length prefix, then the characters.
        std::u16string& s = OleStrings.emplace_back(2, u'\0');
        // The prefix counts bytes, not characters, and leaves out the terminator: "abc" stores 6.
        const std::uint32_t bytes = static_cast<std::uint32_t>(text.size()) * 2;
        std::memcpy(s.data(), &bytes, sizeof bytes);
        s.append(reinterpret_cast<const char16_t*>(text.utf16()), text.size());
        // Taken after the append, which may move the buffer. The result points past the prefix,
        // where the native side expects the first character.
        return s.data() + 2;
    }
};

// Never returns, so callers need no value after it on their failing paths.
[[noreturn]] void RaiseBridgeError(const char* format, std::initializer_list<Variant> args) {
    throw Exception(Format(QLatin1String(format), args));
}

// ---------------------------------------------------------------- reading elements

bool IsTextElement(const TVarRec& e) {
    // PChar kinds are left out: they hold addresses and go through AddressOf.
    return e.VType == vtUnicodeString || e.VType == vtString || e.VType == vtWideString ||
           e.VType == vtAnsiString;
}

// Booleans and characters are read from the same 64-bit field as integers. A float gives no value,
// so it is refused for an integer parameter instead of being cut.
std::optional<std::int64_t> OrdinalOf(const TVarRec& e) {
    switch (e.VType) {
    case vtInteger:
    case vtInt64:
    case vtBoolean:
    case vtChar:
    case vtWideChar: return e.VInt64;
    default: return std::nullopt;
    }
}

std::optional<double> FloatOf(const TVarRec& e) {
    switch (e.VType) {
    case vtExtended: return e.VExtended;
    case vtInteger:
    case vtInt64: return static_cast<double>(e.VInt64);
    // Currency is stored in ten-thousandths: 12345 stands for 1.2345.
    case vtCurrency: return static_cast<double>(e.VInt64) / 10000.0;
    default: return std::nullopt;
    }
}

std::optional<std::int64_t> CurrencyOf(const TVarRec& e) {
    // Already scaled, so it passes through without a detour over floating point.
    if (e.VType == vtCurrency) return e.VInt64;
    if (e.VType != vtInteger && e.VType != vtInt64 && e.VType != vtExtended) return std::nullopt;
    try {
        // The platform's scaling: halves round to the even neighbour, and a
        // value beyond the currency range is refused.
        const Variant v = e.VType == vtExtended ? Variant(e.VExtended) : Variant::FromInt64(e.VInt64);
        return v.AsCurrencyScaled();
    } catch (const ERangeError&) {
        // Reported as no value, so the caller names the argument's position instead of letting the
        // range error escape.
        return std::nullopt;
    }
}

QString TextOf(const TVarRec& e) {
    // ANSI bytes are decoded by the local encoding; BytesOf below encodes the other text kinds the
    // same way.
    return e.VType == vtAnsiString ? QString::fromLocal8Bit(e.VAnsiString) : e.VUnicodeString;
}

QByteArray BytesOf(const TVarRec& e) {
    return e.VType == vtAnsiString ? e.VAnsiString : e.VUnicodeString.toLocal8Bit();
}

// The optional separates a null pointer, which is a valid argument, from an element that holds no
// address at all.
std::optional<void*> AddressOf(const TVarRec& e) {
    switch (e.VType) {
    case vtPointer:
    case vtPChar:
    case vtPWideChar:
    case vtObject:
    case vtClass: return e.VPointer;
    default: return std::nullopt;
    }
}

// At most 255 bytes; a text's encoding is cut before a character, not inside it.
ShortString MakeShortString(const TVarRec& e) {
    QByteArray bytes = BytesOf(e);
    // ANSI bytes skip this search, since their encoding is not known to be UTF-8.
    if (e.VType != vtAnsiString && bytes.size() > 255) {
        // Index 255 is the first byte that would be dropped. While it is a UTF-8 continuation byte
        // the cut moves back: after 254 ASCII letters, a two-byte character occupies 254 and 255,
        // so the text ends at 254 bytes.
        qsizetype n = 255;
        while (n > 0 && (static_cast<unsigned char>(bytes[n]) & 0xC0) == 0x80) --n;
        bytes.truncate(n);
    }
    ShortString s;
    s.Assign(bytes);
    return s;
}

// ---------------------------------------------------------------- variants

bool VariantToNative(const Variant& value, TNativeVariant& out, TCallArena& arena) {
    // Follows a reference to the variant it stands for, so the record receives the value itself.
    const Variant& v = value.Deref();
    out.VType = v.VType();
    switch (v.VType()) {
    case varEmpty:
    case varNull: return true;
    case varShortInt: out.VShortInt = static_cast<std::int8_t>(v.RawInt()); return true;
    case varByte: out.VByte = static_cast<std::uint8_t>(v.RawInt()); return true;
    case varSmallint: out.VSmallInt = static_cast<std::int16_t>(v.RawInt()); return true;
    case varWord: out.VWord = static_cast<std::uint16_t>(v.RawInt()); return true;
    // These three share one 32-bit pattern; the kind tells the reader whether it is signed.
    case varInteger:
    case varError:
    case varLongWord: out.VInteger = v.RawInt(); return true;
    case varInt64:
    case varCurrency: out.VInt64 = v.RawInt64(); return true;
    case varUInt64: out.VUInt64 = v.RawUInt64(); return true;
    case varSingle: out.VSingle = v.RawSingle(); return true;
    case varDouble:
    case varDate: out.VDouble = v.RawDouble(); return true;
    // True is -1, all 16 bits set, in the native record.
    case varBoolean: out.VBoolean = v.RawBool() ? -1 : 0; return true;
    case varOleStr:
    case varUString:
    case varString:
        // Every text kind is announced as an OLE string, because that is the form the arena
        // builds.
        out.VType = varOleStr;
        out.VPointer = arena.OleString(v.AsString());
        return true;
    default: return false; // arrays, interfaces: nothing native code could read
    }
}

// Texts are copied up to their terminating zero, so the new variant keeps no pointer into native
// memory. A null text pointer gives an empty text, and an unknown kind gives no value.
std::optional<Variant> VariantFromNative(const TNativeVariant& n) {
    switch (n.VType) {
    case varEmpty: return Variant();
    case varNull: return Variant::Null();
    case varShortInt: return Variant::FromShortInt(n.VShortInt);
    case varByte: return Variant::FromByte(n.VByte);
    case varSmallint: return Variant::FromSmallint(n.VSmallInt);
    case varWord: return Variant::FromWord(n.VWord);
    case varInteger: return Variant(n.VInteger);
    case varError: return Variant::FromError(n.VInteger);
    case varLongWord: return Variant::FromLongWord(n.VLongWord);
    case varInt64: return Variant::FromInt64(n.VInt64);
    case varCurrency: return Variant::FromCurrencyScaled(n.VInt64);
    case varUInt64: return Variant::FromUInt64(n.VUInt64);
    case varSingle: return Variant(n.VSingle);
    case varDouble: return Variant(n.VDouble);
    case varDate: return Variant::FromDateTime(n.VDouble);
    case varBoolean: return Variant(n.VBoolean != 0);
    case varOleStr:
        return Variant::FromOleStr(n.VPointer ? QString::fromUtf16(static_cast<const char16_t*>(n.VPointer))
                                              : QString());
    case varUString:
        return Variant(n.VPointer ? QString::fromUtf16(static_cast<const char16_t*>(n.VPointer)) : QString());
    case varString:
        return Variant::FromAnsiString(n.VPointer ? QByteArray(static_cast<const char*>(n.VPointer))
                                                  : QByteArray());
    default: return std::nullopt;
    }
}

// ---------------------------------------------------------------- native types

// Records the platform returns through a hidden reference: libffi passes
// one for a structure of their size.
ffi_type* BlockType(std::size_t size) {
    // Describes a structure as a run of single bytes. Size and alignment start at zero and are
    // filled in by the layout call below. The description is not freed: the two callers keep
    // theirs in static variables.
    ffi_type* t = new ffi_type{};
    ffi_type** elements = new ffi_type*[size + 1];
    for (std::size_t i = 0; i < size; ++i) elements[i] = &ffi_type_uint8;
    // libffi finds the end of the element list by this null.
    elements[size] = nullptr;
    t->type = FFI_TYPE_STRUCT;
    t->elements = elements;
    // Lays the structure out once, so that calls never write into it.
    ffi_get_struct_offsets(FFI_DEFAULT_ABI, t, nullptr);
    return t;
}

ffi_type* ShortStringType() {
    static ffi_type* const t = BlockType(sizeof(ShortString));
    return t;
}

ffi_type* VariantType() {
    // Built on first use and then shared by all calls. At 24 bytes the record is too large for
    // registers, so it comes back through memory.
    static ffi_type* const t = BlockType(sizeof(TNativeVariant));
    return t;
}

// Writes the slot and names its type in one step, so the two cannot disagree. Where the value is a
// more specific pointer, callers spell out void* because the template could not deduce one type
// from both.
template <class T> ffi_type* Store(T& field, T value, ffi_type& type) {
    field = value;
    return &type;
}

// The native value of one argument, or nullptr when the code has no native
// type or the element holds nothing it converts from. Narrow integers carry
// their signedness: callers extend them, and some compilers' callees rely on
// it.
ffi_type* PrepareArgument(int code, const TVarRec& e, TNativeSlot& slot, TCallArena& arena) {
    // Codes 0 to 17 are those named by VarTypeCodeName; the larger ones appear in messages as
    // plain numbers.
    switch (code) {
    case 0:
    case 100:
        // Only the low 32 bits are kept: 4294967295 arrives as -1, and as 4294967295 under codes
        // 200 and 300.
        if (auto v = OrdinalOf(e)) return Store(slot.I32, static_cast<std::int32_t>(*v), ffi_type_sint32);
        return nullptr;
    case 200:
    case 300:
        if (auto v = OrdinalOf(e)) return Store(slot.U32, static_cast<std::uint32_t>(*v), ffi_type_uint32);
        return nullptr;
    case 502:
        if (auto v = OrdinalOf(e)) return Store(slot.U8, static_cast<std::uint8_t>(*v), ffi_type_uint8);
        return nullptr;
    case 602:
        if (auto v = OrdinalOf(e)) return Store(slot.I8, static_cast<std::int8_t>(*v), ffi_type_sint8);
        return nullptr;
    case 709:
        if (auto v = OrdinalOf(e)) return Store(slot.U16, static_cast<std::uint16_t>(*v), ffi_type_uint16);
        return nullptr;
    case 809:
        if (auto v = OrdinalOf(e)) return Store(slot.I16, static_cast<std::int16_t>(*v), ffi_type_sint16);
        return nullptr;
    case 16:
    case 1212:
        if (auto v = OrdinalOf(e)) return Store(slot.I64, *v, ffi_type_sint64);
        return nullptr;
    case 1:
        // Compared with zero before narrowing, since a plain cast would turn 256 into false.
        if (auto v = OrdinalOf(e)) return Store(slot.U8, std::uint8_t(*v != 0), ffi_type_uint8);
        return nullptr;
    case 2:
    case 9: {
        std::int64_t c;
        if (auto v = OrdinalOf(e)) {
            c = *v;
        } else if (IsTextElement(e)) {
            const QString text = TextOf(e);
            // A text stands for its first UTF-16 unit, and an empty one for the zero character.
            c = text.isEmpty() ? 0 : text[0].unicode();
        } else {
            return nullptr;
        }
        if (code == 2) return Store(slot.U8, static_cast<std::uint8_t>(c), ffi_type_uint8);
        return Store(slot.U16, static_cast<std::uint16_t>(c), ffi_type_uint16);
    }
    case 3:
    case 912:
    case 1012:
    case 1112:
        if (auto v = FloatOf(e)) return Store(slot.F64, *v, ffi_type_double);
        return nullptr;
    case 400:
        if (auto v = FloatOf(e)) return Store(slot.F32, static_cast<float>(*v), ffi_type_float);
        return nullptr;
    case 12:
        // Travels as a scaled 64-bit integer, not as a floating-point number.
        if (auto v = CurrencyOf(e)) return Store(slot.I64, *v, ffi_type_sint64);
        return nullptr;
    case 4:
        if (!IsTextElement(e)) return nullptr;
        // Passed by address; the arena holds the string itself.
        return Store<void*>(slot.Pointer, &arena.ShortStrings.emplace_back(MakeShortString(e)),
                            ffi_type_pointer);
    case 6:
    case 11:
        // A text is copied, but an address goes through as it is, so the function then works on
        // the memory it names.
        if (IsTextElement(e)) return Store<void*>(slot.Pointer, arena.Copy(BytesOf(e)), ffi_type_pointer);
        if (auto p = AddressOf(e)) return Store(slot.Pointer, *p, ffi_type_pointer);
        return nullptr;
    case 10:
    case 15:
    case 17:
        if (IsTextElement(e)) return Store<void*>(slot.Pointer, arena.Copy(TextOf(e)), ffi_type_pointer);
        if (auto p = AddressOf(e)) return Store(slot.Pointer, *p, ffi_type_pointer);
        return nullptr;
    case 5:
    case 7:
    case 8:
        if (auto p = AddressOf(e)) return Store(slot.Pointer, *p, ffi_type_pointer);
        return nullptr;
    case 13: {
        // Needs a variant element, since changes are written back to the variable behind it.
        if (e.VType != vtVariant) return nullptr;
        TNativeVariant& v = arena.Variants.emplace_back();
        // Without a variable behind it the record stays empty and is still passed.
        if (e.VVariant && !VariantToNative(*e.VVariant, v, arena)) return nullptr;
        return Store<void*>(slot.Pointer, &v, ffi_type_pointer);
    }
    default: return nullptr; // 14 (interfaces) and codes without a native type
    }
}

// Always yields a type: codes not listed, 0 and 100 among them, count as signed 32-bit.
// ConvertResult must treat each code with the same width and signedness.
ffi_type* ResultType(int code) {
    switch (code) {
    case 1:
    case 2:
    case 502: return &ffi_type_uint8;
    case 602: return &ffi_type_sint8;
    case 9:
    case 709: return &ffi_type_uint16;
    case 809: return &ffi_type_sint16;
    case 200:
    case 300: return &ffi_type_uint32;
    case 12:
    case 16:
    case 1212: return &ffi_type_sint64;
    case 3:
    case 912:
    case 1012:
    case 1112: return &ffi_type_double;
    case 400: return &ffi_type_float;
    case 4: return ShortStringType();
    case 13: return VariantType();
    case 5:
    case 6:
    case 7:
    case 8:
    case 10:
    case 11:
    case 15:
    case 17: return &ffi_type_pointer;
    default: return &ffi_type_sint32;
    }
}

// What libffi leaves for a result: integers narrower than a register are
// widened to one, structures are as large as they are.
union TNativeResult {
    ffi_arg Integer;
    ffi_sarg SignedInteger;
    float F32;
    double F64;
    void* Pointer;
    // Sized for the short string, the largest result, and also used for the variant record.
    alignas(16) unsigned char Block[sizeof(ShortString)];
};

TScriptValue ConvertResult(int code, const TNativeResult& r) {
    // Meaningful for the pointer codes only; the other branches read their own member.
    const void* p = r.Pointer;
    switch (code) {
    case 1: return Variant(static_cast<std::uint8_t>(r.Integer) != 0);
    // The byte is used directly as a character code, without decoding: 0xE9 becomes U+00E9.
    case 2: return Variant(QString(QChar(static_cast<char16_t>(static_cast<std::uint8_t>(r.Integer)))));
    case 9: return Variant(QString(QChar(static_cast<char16_t>(r.Integer))));
    case 100: return Variant(static_cast<std::int32_t>(r.SignedInteger));
    case 200:
    case 300: return Variant::FromLongWord(static_cast<std::uint32_t>(r.Integer));
    case 502: return Variant::FromByte(static_cast<std::uint8_t>(r.Integer));
    case 602: return Variant::FromShortInt(static_cast<std::int8_t>(r.SignedInteger));
    case 709: return Variant::FromWord(static_cast<std::uint16_t>(r.Integer));
    case 809: return Variant::FromSmallint(static_cast<std::int16_t>(r.SignedInteger));
    case 16: return Variant::FromInt64(static_cast<std::int64_t>(r.SignedInteger));
    // Comes back as a double, so magnitudes above 2^53 may lose their last digits.
    case 1212: return Variant(static_cast<double>(static_cast<std::int64_t>(r.SignedInteger)));
    case 12: return Variant::FromCurrencyScaled(static_cast<std::int64_t>(r.SignedInteger));
    case 3:
    case 912:
    case 1012: return Variant(r.F64);
    case 1112: return Variant::FromDateTime(r.F64);
    case 400: return Variant(static_cast<double>(r.F32));
    case 4: {
        ShortString s;
        // Copied out of the raw block, which holds bytes rather than a constructed object.
        std::memcpy(&s, r.Block, sizeof s);
        return Variant(QString::fromLocal8Bit(s.Bytes()));
    }
    case 6:
    // The text is copied and the function's buffer is left alone; null gives an empty text.
    case 11: return Variant(p ? QString::fromLocal8Bit(static_cast<const char*>(p)) : QString());
    case 10:
    case 15:
    case 17: return Variant(p ? QString::fromUtf16(static_cast<const char16_t*>(p)) : QString());
    case 5:
    case 8: return PointerToScriptValue(p);
    // Only a live object becomes an object value; any other address stays a
    // plain pointer, which nothing dereferences as an object.
    case 7:
        return IsLiveObject(p) ? ObjectToScriptValue(static_cast<const TObject*>(p))
                               : PointerToScriptValue(p);
    case 13: {
        TNativeVariant n;
        std::memcpy(&n, r.Block, sizeof n);
        if (auto v = VariantFromNative(n)) return *v;
        RaiseBridgeError("Result value (%s) not supported", {Variant(VarTypeCodeName(code))});
    }
    default: return Variant(static_cast<std::int32_t>(r.SignedInteger));
    }
}

// ---------------------------------------------------------------- modules

void* LoadModule(const QString& libName) {
    const QByteArray file = QFile::encodeName(libName);
    // An empty name would name the program itself, and a zero character would
    // cut the name short: neither is a library file.
    if (file.isEmpty() || file.contains('\0')) RaiseBridgeError("Cannot load library %s", {libName});
    // A library already in the process is found without loading, so no start-up code runs and the
    // control state needs no saving. No handle is closed here, so a library stays loaded, with its
    // own state, between calls.
    if (void* loaded = dlopen(file.constData(), RTLD_NOW | RTLD_NOLOAD)) return loaded;
    // A library's start-up code may change the floating-point control state;
    // the program's stays as it was.
    fenv_t env;
    fegetenv(&env);
    // RTLD_NOW makes unresolved functions fail here rather than in the middle of a call;
    // RTLD_LOCAL keeps the library's symbols from serving libraries loaded later.
    void* module = dlopen(file.constData(), RTLD_NOW | RTLD_LOCAL);
    // Restored before the result is tested, so a failed load leaves no trace either.
    fesetenv(&env);
    if (!module) RaiseBridgeError("Cannot load library %s", {libName});
    return module;
}

void* FindFunction(void* module, const QString& libName, const QString& funcName) {
    const QByteArray symbol = funcName.toUtf8();
    // A zero character would end the name early and might find a different function.
    void* function = symbol.isEmpty() || symbol.contains('\0') ? nullptr : dlsym(module, symbol.constData());
    if (!function) RaiseBridgeError("Function %s not found in library %s", {funcName, libName});
    return function;
}

} // namespace

QString VarTypeCodeName(int ACode) {
    // The position is the code, so the order must stay as it is.
    static const char* const kNames[] = {
        "vtInteger",  "vtBoolean", "vtChar",      "vtExtended",   "vtString",    "vtPointer",
        "vtPChar",    "vtObject",  "vtClass",     "vtWideChar",   "vtPWideChar", "vtAnsiString",
        "vtCurrency", "vtVariant", "vtInterface", "vtWideString", "vtInt64",     "vtUnicodeString",
    };
    // 13 gives "vtVariant", while 502 and negative codes are returned as digits.
    if (ACode >= 0 && ACode < int(std::size(kNames))) return QLatin1String(kNames[ACode]);
    return QString::number(ACode);
}

TScriptValue CallDLLFunction(const QString& ALibName, const QString& AFuncName,
                             const std::vector<TVarRec>& AArgs, const std::vector<std::int32_t>& ATypes,
                             int AResultType, std::uint8_t /*ACallingConvention*/) {
    // A missing library or function is reported before any fault in the arguments.
    void* module = LoadModule(ALibName);
    void* function = FindFunction(module, ALibName, AFuncName);
    if (AArgs.size() != ATypes.size())
        RaiseBridgeError("%d argument values but %d types",
                         {Variant(int(AArgs.size())), Variant(int(ATypes.size()))});

    const std::size_t n = AArgs.size();
    // Sized once and never grown, because values keeps the addresses of its elements.
    std::vector<TNativeSlot> natives(n);
    std::vector<void*> values(n);
    std::vector<ffi_type*> types(n);
    // Declared outside the loop so that everything the slots point at lives until the function
    // returns.
    TCallArena arena;
    for (std::size_t i = 0; i < n; ++i) {
        types[i] = PrepareArgument(ATypes[i], AArgs[i], natives[i], arena);
        // Stops at the first unsuitable argument; positions in the message count from 0.
        if (!types[i])
            RaiseBridgeError("Argument #%d value (%s) not supported",
                             {Variant(int(i)), Variant(VarTypeCodeName(ATypes[i]))});
        values[i] = &natives[i];
    }
    // An interface result would be a counted reference that nothing here
    // could own or release.
    if (AResultType == 14)
        RaiseBridgeError("Result value (%s) not supported", {Variant(VarTypeCodeName(AResultType))});

    // x86-64 Linux has a single C calling convention: every convention a
    // script names calls by it.
    ffi_cif cif;
    // Fixes the argument count and types for the call. The description refers to the types array,
    // which must therefore stay alive until ffi_call has returned.
    if (ffi_prep_cif(&cif, FFI_DEFAULT_ABI, static_cast<unsigned>(n), ResultType(AResultType),
                     types.data()) != FFI_OK)
        RaiseBridgeError("Cannot call function %s in library %s", {AFuncName, ALibName});
    // What each variant record held before the call, to tell what the
    // function changed.
    std::vector<TNativeVariant> passed(arena.Variants.begin(), arena.Variants.end());
    // Cleared first, so bytes the call does not write read as zero.
    TNativeResult result{};
    ffi_call(&cif, FFI_FN(function), &result, values.data());
    // Counts variant arguments only, in the order PrepareArgument added their records. With types
    // 0, 13, 3, 13 the arguments 1 and 3 match records 0 and 1.
    std::size_t k = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (ATypes[i] != 13) continue;
        const TNativeVariant& after = *static_cast<TNativeVariant*>(natives[i].Pointer);
        // Advances before the test below, so a skipped argument still uses up its record.
        const TNativeVariant& before = passed[k++];
        // An unchanged record is not written back. Otherwise a script's text would return as an
        // OLE string, although the function had left it alone.
        if (!AArgs[i].VVariant || std::memcmp(&after, &before, sizeof after) == 0) continue;
        // A kind that cannot be read back leaves the script's variable as it was.
        if (auto v = VariantFromNative(after)) *AArgs[i].VVariant = *v;
    }
    // Converted while the arena still exists, because a function may return a pointer into one of
    // its argument copies.
    return ConvertResult(AResultType, result);
}

} // namespace kv
