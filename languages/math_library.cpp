/*
 * Holds the script-visible "Math" library as two tables, one of routines and one of constants, and
 * installs both on a script class. Init is the entry point: it defines the classes first, hands
 * the routine table to RegisterLibraryRoutines and then adds the constants one by one. The
 * arithmetic itself is in the math functions the rows point to. A row's argument count,
 * by-reference mask and optional count have to agree with its hint text and with the argument
 * indexes its function reads, so a change to one of them means a change to the others.
 */
#include "languages/math_library.h"

#include "engine/class_registry.h"
#include "engine/scripter.h"
#include "languages/library_routines.h"
#include "languages/math_library_routines.h"
#include "platform/rtl/exceptions.h"

#include <bit>
#include <limits>

namespace kv {

namespace {

// In the order the registry lists them.
const TLibraryRoutine kRoutines[] = {
    {"ArcCos", "X: Extended", 1, 0, 0, tkVariant, &math::ArcCos},
    {"ArcSin", "X: Extended", 1, 0, 0, tkVariant, &math::ArcSin},
    {"ArcTan2", "Y: Extended; X: Extended", 2, 0, 0, tkVariant, &math::ArcTan2},
    {"SinCos", "Theta: Single; Sin: Single; Cos: Single", 3, 0b110, 0, tkNone, &math::SinCos},
    {"Tan", "X: Single", 1, 0, 0, tkVariant, &math::Tan},
    {"Cotan", "X: Single", 1, 0, 0, tkVariant, &math::Cotan},
    {"Secant", "X: Single", 1, 0, 0, tkVariant, &math::Secant},
    {"Cosecant", "X: Single", 1, 0, 0, tkVariant, &math::Cosecant},
    {"Hypot", "X: Single; Y: Single", 2, 0, 0, tkVariant, &math::Hypot},
    {"RadToDeg", "Radians: Single", 1, 0, 0, tkVariant, &math::RadToDeg},
    {"RadToGrad", "Radians: Single", 1, 0, 0, tkVariant, &math::RadToGrad},
    {"RadToCycle", "Radians: Single", 1, 0, 0, tkVariant, &math::RadToCycle},
    {"DegToRad", "Degrees: Single", 1, 0, 0, tkVariant, &math::DegToRad},
    {"DegToGrad", "Degrees: Single", 1, 0, 0, tkVariant, &math::DegToGrad},
    {"DegToCycle", "Degrees: Single", 1, 0, 0, tkVariant, &math::DegToCycle},
    {"DegNormalize", "Degrees: Single", 1, 0, 0, tkVariant, &math::DegNormalize},
    {"GradToRad", "Grads: Single", 1, 0, 0, tkVariant, &math::GradToRad},
    {"GradToDeg", "Grads: Single", 1, 0, 0, tkVariant, &math::GradToDeg},
    {"GradToCycle", "Grads: Single", 1, 0, 0, tkVariant, &math::GradToCycle},
    {"CycleToRad", "Cycles: Single", 1, 0, 0, tkVariant, &math::CycleToRad},
    {"CycleToDeg", "Cycles: Single", 1, 0, 0, tkVariant, &math::CycleToDeg},
    {"CycleToGrad", "Cycles: Single", 1, 0, 0, tkVariant, &math::CycleToGrad},
    {"Cot", "X: Single", 1, 0, 0, tkVariant, &math::Cot},
    {"Sec", "X: Single", 1, 0, 0, tkVariant, &math::Sec},
    {"Csc", "X: Single", 1, 0, 0, tkVariant, &math::Csc},
    {"Cosh", "X: Single", 1, 0, 0, tkVariant, &math::Cosh},
    {"Sinh", "X: Single", 1, 0, 0, tkVariant, &math::Sinh},
    {"Tanh", "X: Single", 1, 0, 0, tkVariant, &math::Tanh},
    {"CotH", "X: Single", 1, 0, 0, tkVariant, &math::CotH},
    {"SecH", "X: Single", 1, 0, 0, tkVariant, &math::SecH},
    {"CscH", "X: Single", 1, 0, 0, tkVariant, &math::CscH},
    {"ArcCot", "X: Single", 1, 0, 0, tkVariant, &math::ArcCot},
    {"ArcSec", "X: Single", 1, 0, 0, tkVariant, &math::ArcSec},
    {"ArcCsc", "X: Single", 1, 0, 0, tkVariant, &math::ArcCsc},
    {"ArcCosh", "X: Single", 1, 0, 0, tkVariant, &math::ArcCosh},
    {"ArcSinh", "X: Single", 1, 0, 0, tkVariant, &math::ArcSinh},
    {"ArcTanh", "X: Single", 1, 0, 0, tkVariant, &math::ArcTanh},
    {"ArcCotH", "X: Single", 1, 0, 0, tkVariant, &math::ArcCotH},
    {"ArcSecH", "X: Single", 1, 0, 0, tkVariant, &math::ArcSecH},
    {"ArcCscH", "X: Single", 1, 0, 0, tkVariant, &math::ArcCscH},
    {"LnXP1", "X: Single", 1, 0, 0, tkVariant, &math::LnXP1},
    {"Log10", "X: Single", 1, 0, 0, tkVariant, &math::Log10},
    {"Log2", "X: Single", 1, 0, 0, tkVariant, &math::Log2},
    {"LogN", "Base: Single; X: Single", 2, 0, 0, tkVariant, &math::LogN},
    {"IntPower", "Base: Single; Exponent: Integer", 2, 0, 0, tkVariant, &math::IntPower},
    {"Power", "Base: Extended; Exponent: Extended", 2, 0, 0, tkVariant, &math::Power},
    {"Frexp", "X: Single; Mantissa: Single; Exponent: Integer", 3, 0b110, 0, tkNone, &math::Frexp},
    {"Ldexp", "X: Single; P: Integer", 2, 0, 0, tkVariant, &math::Ldexp},
    {"Ceil", "X: Single", 1, 0, 0, tkInteger, &math::Ceil},
    {"Floor", "X: Single", 1, 0, 0, tkInteger, &math::Floor},
    {"Min", "A: Integer; B: Integer", 2, 0, 0, tkInteger, &math::Min},
    {"Max", "A: Integer; B: Integer", 2, 0, 0, tkInteger, &math::Max},
    {"RandG", "Mean: Single; StdDev: Single", 2, 0, 0, tkVariant, &math::RandG},
    {"IsNan", "AValue: Single", 1, 0, 0, tkVariant, &math::IsNan},
    {"IsInfinite", "AValue: Single", 1, 0, 0, tkVariant, &math::IsInfinite},
    {"Sign", "AValue: Integer", 1, 0, 0, tkEnumeration, &math::Sign},
    {"CompareValue", "A: Extended; B: Extended; Epsilon: Extended = 0", 3, 0, 1, tkVariant,
     &math::CompareValue},
    {"SameValue", "A: Extended; B: Extended; Epsilon: Extended = 0", 3, 0, 1, tkVariant, &math::SameValue},
    {"IsZero", "A: Extended; Epsilon: Extended = 0", 2, 0, 1, tkVariant, &math::IsZero},
    {"IfThen", "AValue: Boolean; ATrue: Integer; AFalse: Integer = 0", 3, 0, 1, tkInteger, &math::IfThen},
    {"FMod", "ANumerator: Single; ADenominator: Single", 2, 0, 0, tkVariant, &math::FMod},
    {"RandomRange", "AFrom: Integer; ATo: Integer", 2, 0, 0, tkInteger, &math::RandomRange},
    {"InRange", "AValue: Integer; AMin: Integer; AMax: Integer", 3, 0, 0, tkVariant, &math::InRange},
    {"EnsureRange", "AValue: Integer; AMin: Integer; AMax: Integer", 3, 0, 0, tkInteger, &math::EnsureRange},
    {"DivMod", "Dividend: Cardinal; Divisor: Word; Result: Word; Remainder: Word", 4, 0b1100, 0, tkNone,
     &math::DivMod},
    {"RoundTo", "AValue: Extended; ADigit: TRoundToEXRangeExtended", 2, 0, 0, tkVariant, &math::RoundTo},
    {"SimpleRoundTo", "AValue: Single; ADigit: TRoundToRange = -2", 2, 0, 1, tkVariant, &math::SimpleRoundTo},
    {"DoubleDecliningBalance", "Cost: Extended; Salvage: Extended; Life: Integer; Period: Integer", 4, 0, 0,
     tkVariant, &math::DoubleDecliningBalance},
    {"FutureValue",
     "Rate: Extended; NPeriods: Integer; Payment: Extended; PresentValue: Extended; PaymentTime: "
     "TPaymentTime",
     5, 0, 0, tkVariant, &math::FutureValue},
    {"InterestPayment",
     "Rate: Extended; Period: Integer; NPeriods: Integer; PresentValue: Extended; FutureValue: Extended; "
     "PaymentTime: TPaymentTime",
     6, 0, 0, tkVariant, &math::InterestPayment},
    {"InterestRate",
     "NPeriods: Integer; Payment: Extended; PresentValue: Extended; FutureValue: Extended; PaymentTime: "
     "TPaymentTime",
     5, 0, 0, tkVariant, &math::InterestRate},
    {"NumberOfPeriods",
     "Rate: Extended; Payment: Extended; PresentValue: Extended; FutureValue: Extended; PaymentTime: "
     "TPaymentTime",
     5, 0, 0, tkVariant, &math::NumberOfPeriods},
    {"Payment",
     "Rate: Extended; NPeriods: Integer; PresentValue: Extended; FutureValue: Extended; PaymentTime: "
     "TPaymentTime",
     5, 0, 0, tkVariant, &math::Payment},
    {"PeriodPayment",
     "Rate: Extended; Period: Integer; NPeriods: Integer; PresentValue: Extended; FutureValue: Extended; "
     "PaymentTime: TPaymentTime",
     6, 0, 0, tkVariant, &math::PeriodPayment},
    {"PresentValue",
     "Rate: Extended; NPeriods: Integer; Payment: Extended; FutureValue: Extended; PaymentTime: TPaymentTime",
     5, 0, 0, tkVariant, &math::PresentValue},
    {"SLNDepreciation", "Cost: Extended; Salvage: Extended; Life: Integer", 3, 0, 0, tkVariant,
     &math::SLNDepreciation},
    {"SYDDepreciation", "Cost: Extended; Salvage: Extended; Life: Integer; Period: Integer", 4, 0, 0,
     tkVariant, &math::SYDDepreciation},
    {"GetFPURoundMode", "", 0, 0, 0, tkEnumeration, &math::GetFPURoundMode},
    {"GetSSERoundMode", "", 0, 0, 0, tkEnumeration, &math::GetSSERoundMode},
    {"GetRoundMode", "", 0, 0, 0, tkEnumeration, &math::GetRoundMode},
    {"SetFPURoundMode", "RoundMode: TFPURoundingMode", 1, 0, 0, tkEnumeration, &math::SetFPURoundMode},
    {"SetSSERoundMode", "RoundMode: TSSERoundingMode", 1, 0, 0, tkEnumeration, &math::SetSSERoundMode},
    {"SetRoundMode", "RoundMode: TRoundingMode", 1, 0, 0, tkEnumeration, &math::SetRoundMode},
    {"GetPrecisionMode", "", 0, 0, 0, tkEnumeration, &math::GetPrecisionMode},
    {"SetPrecisionMode", "Precision: TFPUPrecisionMode", 1, 0, 0, tkEnumeration, &math::SetPrecisionMode},
    {"GetFPUExceptionMask", "", 0, 0, 0, tkInteger, &math::GetFPUExceptionMask},
    {"GetSSEExceptionMask", "", 0, 0, 0, tkInteger, &math::GetSSEExceptionMask},
    {"GetExceptionMask", "", 0, 0, 0, tkInteger, &math::GetExceptionMask},
    {"SetFPUExceptionMask", "Mask: TFPUExceptionMask", 1, 0, 0, tkInteger, &math::SetFPUExceptionMask},
    {"SetSSEExceptionMask", "Mask: TSSEExceptionMask", 1, 0, 0, tkInteger, &math::SetSSEExceptionMask},
    {"SetExceptionMask", "Mask: TArithmeticExceptionMask", 1, 0, 0, tkInteger, &math::SetExceptionMask},
    {"ClearFPUExceptions", "RaisePending: Boolean = True", 1, 0, 1, tkNone, &math::ClearFPUExceptions},
    {"ClearSSEExceptions", "RaisePending: Boolean = True", 1, 0, 1, tkNone, &math::ClearSSEExceptions},
    {"ClearExceptions",
     "RaisePending: Boolean = True; ExceptionFlags: TArithmeticExceptions = DefaultExceptionFlags", 2, 0, 2,
     tkNone, &math::ClearExceptions},
    {"GetExceptions", "", 0, 0, 0, tkInteger, &math::GetExceptions},
    {"SetExceptions", "Exceptions: TArithmeticExceptions", 1, 0, 0, tkInteger, &math::SetExceptions},
    {"RaiseExceptions", "ExceptionFlags: TArithmeticExceptions = DefaultExceptionFlags", 1, 0, 1, tkNone,
     &math::RaiseExceptions},
};

// A constant expression, so it has its value before the constant table is built. MaxExtended80
// takes it because a double has no finite value that large, and NegInfinity is its negation.
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// One named constant. The variant's type matters as well as its number: modes, flags and signs are
// small integer types, while the floating-point limits are doubles, and a script receives the
// constant with the type chosen in the table.
struct TConstantEntry {
    // Points at a string literal, so the entry owns nothing and frees nothing. Init reads it as
    // Latin-1, which limits names to that character set.
    const char* Name;
    // The factory has to suit the range of the number. FromByte covers the values from 0 to 255,
    // so sePCLMULQDQ with 256 needs FromWord, NegativeValue with -1 needs the signed FromShortInt,
    // and the two Comp limits need all 64 bits.
    Variant Value;
};

// The constants, as values of the platform's types for them.
const TConstantEntry* Constants(std::size_t& count) {
    // Built on the first call and kept until the program ends, so the returned pointer stays
    // valid. The pt, rm, pm and ex groups each count from 0 as ordinals, and a set of ex values
    // uses bit n for ordinal n: exPrecision is 5, so its bit is 32, and exAllArithmeticExceptions
    // is 1 + 2 + 4 + 8 + 16 + 32 = 63. The se values are bits already and double from 1 to 256.
    // MinComp is the negated MaxComp, one above the lowest 64-bit integer.
    static const TConstantEntry constants[] = {
        {"ptEndOfPeriod", Variant::FromByte(0)},
        {"ptStartOfPeriod", Variant::FromByte(1)},
        {"rmNearest", Variant::FromByte(0)},
        {"rmDown", Variant::FromByte(1)},
        {"rmUp", Variant::FromByte(2)},
        {"rmTruncate", Variant::FromByte(3)},
        {"pmSingle", Variant::FromByte(0)},
        {"pmReserved", Variant::FromByte(1)},
        {"pmDouble", Variant::FromByte(2)},
        {"pmExtended", Variant::FromByte(3)},
        {"exInvalidOp", Variant::FromByte(0)},
        {"exDenormalized", Variant::FromByte(1)},
        {"exZeroDivide", Variant::FromByte(2)},
        {"exOverflow", Variant::FromByte(3)},
        {"exUnderflow", Variant::FromByte(4)},
        {"exPrecision", Variant::FromByte(5)},
        {"MinSingle", Variant(1.1754943508222875e-38)},
        {"MinSingleDenormal", Variant(1.401298464324817e-45)},
        {"MaxSingle", Variant(3.4028234663852886e+38)},
        {"MinDouble", Variant(2.2250738585072014e-308)},
        {"MinDoubleDenormal", Variant(std::numeric_limits<double>::denorm_min())},
        {"MaxDouble", Variant(1.7976931348623157e+308)},
        // The 80-bit limits do not fit a double.
        {"MinExtended80", Variant(0.0)},
        {"MinExtended80Denormal", Variant(0.0)},
        {"MaxExtended80", Variant(kInfinity)},
        {"MinExtended", Variant(2.2250738585072014e-308)},
        {"MinExtendedDenormal", Variant(std::numeric_limits<double>::denorm_min())},
        {"MaxExtended", Variant(1.7976931348623157e+308)},
        {"MinComp", Variant::FromInt64(-9223372036854775807LL)},
        {"MaxComp", Variant::FromInt64(9223372036854775807LL)},
        // Sign bit and highest fraction bit set, as the platform's NaN.
        {"NaN", Variant(std::bit_cast<double>(0xFFF8000000000000ULL))},
        {"Infinity", Variant(kInfinity)},
        {"NegInfinity", Variant(-kInfinity)},
        {"NegativeValue", Variant::FromShortInt(-1)},
        {"ZeroValue", Variant::FromByte(0)},
        {"PositiveValue", Variant::FromShortInt(1)},
        {"exAllArithmeticExceptions", Variant(63)},
        {"DefaultExceptionFlags", Variant(0)},
        {"seSSE", Variant::FromByte(1)},
        {"seSSE2", Variant::FromByte(2)},
        {"seSSE3", Variant::FromByte(4)},
        {"seSSSE3", Variant::FromByte(8)},
        {"seSSE41", Variant::FromByte(16)},
        {"seSSE42", Variant::FromByte(32)},
        {"sePOPCNT", Variant::FromByte(64)},
        {"seAESNI", Variant::FromByte(128)},
        {"sePCLMULQDQ", Variant::FromWord(256)},
    };
    // The caller gets a bare pointer, which carries no length, so the count travels through the
    // reference. Taking it from the array keeps it right when entries are added or removed.
    count = std::size(constants);
    return constants;
}

} // namespace

// Registers everything the library offers with its scripter. FScripter must be set before the
// call, although the constructor allows a library without one. EInvalidArgument is the exception
// the financial routines throw for bad arguments, so its class is defined along with the library's
// own.
void TsxMathLibrary::Init() {
    // Scripts name it in exception handlers and class tests.
    FScripter->DefineClass(EInvalidArgument::StaticClass());
    // The returned class receives both the routines and the constants, so it has to be defined
    // before either table is processed.
    TsxClass* cls = FScripter->DefineClass(TsxMathLibrary::StaticClass());
    // Passing this binds the library object to each routine as its second, untyped parameter; the
    // financial routines leave it unused. The table's masks and optional counts take effect here:
    // SinCos with 0b110 gets arguments 1 and 2 by reference, and IfThen with three arguments, one
    // of them optional, can be called with two.
    RegisterLibraryRoutines(cls, kRoutines, this);
    std::size_t count = 0;
    // Constants overwrites count, and the pointer is borrowed from a static table, so there is
    // nothing to release. A second library object that runs Init reads the same entries.
    const TConstantEntry* constants = Constants(count);
    // Constants are added in table order, each name converted to a QString on the way.
    for (std::size_t i = 0; i < count; ++i)
        cls->AddConstant(QString::fromLatin1(constants[i].Name), constants[i].Value);
}

} // namespace kv
