// Texts, number conversions and formats of the "General" library.

#include "engine/engine_errors.h"
#include "engine/script_value.h"
#include "languages/general_library_routines.h"
#include "platform/rtl/float_format.h"
#include "platform/rtl/format.h"
#include "platform/rtl/numbers.h"
#include "platform/rtl/strings.h"

#include <climits>

namespace kv::general {

namespace {
QString Arg(TsxVirtualMachine& m, int index) {
    return m.GetInputArgAsString(index);
}
// Texts, integers, booleans and floats all pass through here by implicit conversion to a script
// value.
void Result(TsxVirtualMachine& m, const TScriptValue& value) {
    m.ReturnOutputArg(value);
}

// Both ends belong to the range: 2147483647 fits, 2147483648 does not.
bool FitsInt32(std::int64_t v) {
    return v >= INT32_MIN && v <= INT32_MAX;
}

// A Format argument as the platform's open-array entry; the kinds that
// have none are refused.
TVarRec FormatEntry(const TScriptValue& item) {
    switch (item.VType()) {
    case varSmallint:
    case varInteger:
    case varShortInt:
    case varByte:
    case varWord:
    case varLongWord: return TVarRec(static_cast<int>(item.AsInteger()));
    case varSingle:
    case varDouble:
    case varDate: return TVarRec(item.AsDouble());
    // Currency travels as its integer scaled by 10000, 12.34 as 123400, so it is not rounded
    // through a double.
    case varCurrency: return TVarRec::Currency(item.AsCurrencyScaled());
    case varOleStr: {
        TVarRec r(item.AsString());
        // The constructor tags the entry for an ordinary string, so the wide tag has to be set
        // after it.
        r.VType = vtWideString;
        return r;
    }
    case varBoolean: return TVarRec(item.AsBoolean());
    case varInt64: return TVarRec(item.AsInt64());
    case varString: return TVarRec(item.RawAnsiString());
    case varUString: return TVarRec(item.RawString());
    // Null, empty and nested array items end here.
    default: throw EsxRuntimeError(QStringLiteral("Illegal argument to Format function"));
    }
}
} // namespace

void UpperCase(TsxVirtualMachine& m, void*) {
    Result(m, kv::UpperCase(Arg(m, 0)));
}
void LowerCase(TsxVirtualMachine& m, void*) {
    Result(m, kv::LowerCase(Arg(m, 0)));
}
void CompareStr(TsxVirtualMachine& m, void*) {
    Result(m, kv::CompareStr(Arg(m, 0), Arg(m, 1)));
}
void CompareText(TsxVirtualMachine& m, void*) {
    Result(m, kv::CompareText(Arg(m, 0), Arg(m, 1)));
}
void AnsiUpperCase(TsxVirtualMachine& m, void*) {
    Result(m, kv::AnsiUpperCase(Arg(m, 0)));
}
void AnsiLowerCase(TsxVirtualMachine& m, void*) {
    Result(m, kv::AnsiLowerCase(Arg(m, 0)));
}
void AnsiCompareStr(TsxVirtualMachine& m, void*) {
    Result(m, kv::AnsiCompareStr(Arg(m, 0), Arg(m, 1)));
}
void AnsiCompareText(TsxVirtualMachine& m, void*) {
    Result(m, kv::AnsiCompareText(Arg(m, 0), Arg(m, 1)));
}
void Trim(TsxVirtualMachine& m, void*) {
    Result(m, kv::Trim(Arg(m, 0)));
}
void TrimLeft(TsxVirtualMachine& m, void*) {
    Result(m, kv::TrimLeft(Arg(m, 0)));
}
void TrimRight(TsxVirtualMachine& m, void*) {
    Result(m, kv::TrimRight(Arg(m, 0)));
}
void IsValidIdent(TsxVirtualMachine& m, void*) {
    Result(m, kv::IsValidIdent(Arg(m, 0)));
}
// Reads 64 bits, so numbers above 2147483647 keep their value.
void IntToStr(TsxVirtualMachine& m, void*) {
    Result(m, kv::IntToStr(m.GetInputArgAsInt64(0)));
}

// The width matters for negative numbers: -1 as a 32-bit value gives FFFFFFFF, while the 64-bit
// overload would give sixteen digits. The second argument is the least number of digits, so 255
// with 4 gives 00FF.
void IntToHex(TsxVirtualMachine& m, void*) {
    // A value beyond the 32-bit range keeps all its digits.
    const std::int64_t value = m.GetInputArgAsInt64(0);
    const int digits = m.GetInputArgAsInteger(1);
    Result(m, FitsInt32(value) ? kv::IntToHex(static_cast<std::int32_t>(value), digits)
                               : kv::IntToHex(value, digits));
}

void StrToInt(TsxVirtualMachine& m, void*) {
    Result(m, kv::StrToInt(Arg(m, 0)));
}
void StrToIntDef(TsxVirtualMachine& m, void*) {
    Result(m, kv::StrToIntDef(Arg(m, 0), m.GetInputArgAsInteger(1)));
}
void FloatToStr(TsxVirtualMachine& m, void*) {
    Result(m, kv::FloatToStr(m.GetInputArgAsFloat(0)));
}
void FormatFloat(TsxVirtualMachine& m, void*) {
    Result(m, kv::FormatFloat(Arg(m, 0), m.GetInputArgAsFloat(1)));
}
void StrToFloat(TsxVirtualMachine& m, void*) {
    Result(m, kv::StrToFloat(Arg(m, 0)));
}

void Format(TsxVirtualMachine& m, void*) {
    const TScriptValue args = m.GetInputArg(1);
    // Elements of other types than variant have no defined reading.
    if (!args.IsArray() || args.ArrayDimCount() != 1 || args.ArrayElementType() != varVariant)
        throw EsxRuntimeError(QStringLiteral("Format function expects second argument as a variant vector"));
    std::vector<TVarRec> entries;
    entries.reserve(args.ArrayItems().size());
    // All items are converted before the format text is looked at, so an unsupported item raises
    // even when no placeholder uses it.
    for (const TScriptValue& item : args.ArrayItems()) entries.push_back(FormatEntry(item));
    Result(m, kv::Format(Arg(m, 0), entries));
}

// Without a third argument the count is INT_MAX, which means up to the end of the text. Positions
// start at 1: Copy('abcdef', 3) gives 'cdef'.
void Copy(TsxVirtualMachine& m, void*) {
    const int count = m.InputArgCount() >= 3 ? m.GetInputArgAsInteger(2) : INT_MAX;
    Result(m, kv::Copy(Arg(m, 0), m.GetInputArgAsInteger(1), count));
}

// Works on a local copy and then stores it in argument 0: 'abcdef' with position 2 and count 3
// becomes 'aef'.
void Delete(TsxVirtualMachine& m, void*) {
    QString s = Arg(m, 0);
    kv::Delete(s, m.GetInputArgAsInteger(1), m.GetInputArgAsInteger(2));
    m.SetInputArg(0, s);
}

// The text to insert is argument 0 and the target is argument 1: 'X' into 'abc' at position 2
// gives 'aXbc'.
void Insert(TsxVirtualMachine& m, void*) {
    QString dest = Arg(m, 1);
    kv::Insert(Arg(m, 0), dest, m.GetInputArgAsInteger(2));
    m.SetInputArg(1, dest);
}

// The text sought comes first. The position counts from 1, and 0 means not found.
void Pos(TsxVirtualMachine& m, void*) {
    Result(m, kv::Pos(Arg(m, 0), Arg(m, 1)));
}
// Passes the value in its own kind instead of as text, so the length is taken from what the
// variable really holds.
void Length(TsxVirtualMachine& m, void*) {
    Result(m, ScriptValueLength(m.InputArgRef(0)));
}
void VarToStr(TsxVirtualMachine& m, void*) {
    Result(m, Arg(m, 0));
}

// Makes one UTF-16 unit from the low 16 bits: 65 gives 'A', and so does 65601, which is 65536 +
// 65. A character above U+FFFF needs two calls, one for each surrogate.
void Chr(TsxVirtualMachine& m, void*) {
    const auto unit = static_cast<char16_t>(static_cast<std::uint32_t>(m.GetInputArgAsInteger(0)) & 0xFFFF);
    Result(m, QString(QChar(unit)));
}

// Ordinals and booleans are cut to their low 32 bits and read as signed, so 4294967295 gives -1. A
// string gives its first UTF-16 unit, 65 for 'A'. Values of other kinds keep the initial 0. The
// result is a 64-bit integer in each case.
void Ord(TsxVirtualMachine& m, void*) {
    const TScriptValue& x = m.InputArgRef(0);
    std::int64_t result = 0;
    if (x.IsOrdinalKind() || x.VType() == varBoolean)
        result = static_cast<std::int32_t>(static_cast<std::uint32_t>(x.AsInt64()));
    else if (x.IsStringKind()) {
        const QString s = x.AsString();
        // An empty string has no first unit to read, so it is answered with 0 before the index is
        // used.
        result = s.isEmpty() ? 0 : s[0].unicode();
    }
    Result(m, Variant::FromInt64(result));
}

// Like Length and Ord, works on the argument as it is held, without a conversion to text.
void SetOf(TsxVirtualMachine& m, void*) {
    Result(m, ScriptValueToSet(m.InputArgRef(0), nullptr));
}

} // namespace kv::general
