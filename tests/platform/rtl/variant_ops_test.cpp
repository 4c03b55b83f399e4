/*
 * Runs the Variant operators over a table of operands and checks the kind and value of the result,
 * or the class and, where given, the message of the exception. OperatorCases builds the rows,
 * Apply sends one to the function for its operator, and SameValue judges the result without
 * relying on the comparison operators being tested. Show turns operands and results into text for
 * failure reports and must not throw itself. A last test checks the relationship that
 * VarCompareValue gives, including for pairs that have no order.
 */
#include "platform/rtl/variant_ops.h"

#include "platform/rtl/date_time.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace kv;

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
// NaN differs from itself, so SameValue needs its own test for it.
const double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr std::int64_t kInt64Max = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kInt64Min = std::numeric_limits<std::int64_t>::min();
constexpr std::uint64_t kUInt64Max = std::numeric_limits<std::uint64_t>::max();

// The order is tied to the names array in OpName, which is indexed by the enumerator's number. Add
// or move an entry in both places.
enum class Op { Add, Sub, Mul, Div, Eq, Lt, Le, Gt, Ge, Neg, Not };

const char* OpName(Op op) {
    static const char* names[] = {"+", "-", "*", "/", "=", "<", "<=", ">", ">=", "neg", "not"};
    return names[static_cast<int>(op)];
}

// Gives all operators one signature, so that a table row can hold any of them. Comparison results
// are wrapped as Boolean Variants, and b is ignored for the two unary operators.
Variant Apply(Op op, const Variant& a, const Variant& b) {
    switch (op) {
    // Addition is where text matters most: beside a number a text is converted ("5" + 3 is 8), but
    // two texts are joined ("1" + "2" is "12").
    case Op::Add: return VarAdd(a, b);
    // Two texts subtract as numbers, so "10" - "4" is 6. Two dates give a plain double, the days
    // between them, while a date less a number stays a date.
    case Op::Sub: return VarSub(a, b);
    case Op::Mul: return VarMul(a, b);
    // Division of integers is real: 7 / 2 gives the double 3.5. Currency divided by an integer or
    // by currency stays currency.
    case Op::Div: return VarDivide(a, b);
    // Equality converts between kinds: True equals -1 as a number and also equals the text "True",
    // and Empty equals 0, False and the empty text alike.
    case Op::Eq: return Variant(VarEquals(a, b));
    // Two texts compare by code unit even when they look like numbers, so "9" > "10" holds,
    // whereas "10" > 9 holds because the number on one side makes the comparison numeric.
    case Op::Lt: return Variant(VarLess(a, b));
    // Not the same as less or equal for Null: Null = Null is true, yet Null <= Null is false. NaN
    // >= 1 is likewise false, so these two cannot be written as the negation of the opposite
    // operator.
    case Op::Le: return Variant(VarLessEqual(a, b));
    case Op::Gt: return Variant(VarGreater(a, b));
    case Op::Ge: return Variant(VarGreaterEqual(a, b));
    case Op::Neg: return VarNeg(a);
    // A Boolean is flipped, a number is inverted bit by bit: not 5 is -6. The double 2.5 is first
    // rounded to the even 2, which gives -3.
    case Op::Not: return VarNot(a);
    }
    // Not reached for the enumerators above; it gives the function a result on that path.
    return Variant();
}

// Same kind and same value, NaN equal to NaN.
bool SameValue(const Variant& x, const Variant& y) {
    // Kind comes first, because much of the table is about which kind a result gets: Integer 8 and
    // Int64 8 must not pass for each other.
    if (x.VType() != y.VType()) return false;
    switch (x.VType()) {
    case varEmpty:
    case varNull: return true;
    case varDouble:
    case varDate:
        // Compared exactly, without a tolerance. The isnan pair lets a NaN result match an
        // expected NaN.
        return x.RawDouble() == y.RawDouble() || (std::isnan(x.RawDouble()) && std::isnan(y.RawDouble()));
    case varSingle: return x.RawSingle() == y.RawSingle();
    case varCurrency:
    // Currency is held as a whole number of ten-thousandths, so comparing the integers is exact:
    // 1.5 is 15000.
    case varInt64: return x.RawInt64() == y.RawInt64();
    case varUInt64: return x.RawUInt64() == y.RawUInt64();
    case varBoolean: return x.RawBool() == y.RawBool();
    case varString:
    case varOleStr:
    case varUString: return x.AsString() == y.AsString();
    // The remaining integer kinds are compared by value as Int64, which is enough once the kinds
    // are known to match.
    default: return x.AsInt64() == y.AsInt64();
    }
}

// Shows kind and value, or the kind alone when AsString throws. This runs for each row before its
// operator does, so an exception leaving here would end the whole table.
QString Show(const Variant& v) {
    try {
        return Variant::TypeName(v.VType()) + u' ' + v.AsString();
    } catch (...) {
        return Variant::TypeName(v.VType());
    }
}

Variant Curr(double v) {
    return Variant::FromCurrency(v);
}
Variant Date(double v) {
    return Variant::FromDateTime(v);
}
// Builds the 8-bit text kind; a bare literal in the table becomes UTF-16 text instead.
Variant Ansi(const char* s) {
    return Variant::FromAnsiString(QByteArray(s));
}
// A bare int literal makes an Integer Variant, so rows that want the 64-bit kind have to ask for
// it.
Variant Int64(std::int64_t v) {
    return Variant::FromInt64(v);
}
Variant UInt64(std::uint64_t v) {
    return Variant::FromUInt64(v);
}

// Adds nothing to IInterface; the table only needs an object that an interface Variant can hold.
struct TestInterface : IInterface {};

// One row of the table. When Error is set, Expected is ignored and the row must raise exactly that
// class; a null Message leaves the text unchecked. Unary operators ignore B, so their rows put a
// filler there.
struct OpCase {
    const char* Name;
    Variant A;
    Op Operation;
    Variant B;
    Variant Expected;       // kind and value, when no error is expected
    TClass Error = nullptr; // the exception class expected instead
    const char* Message = nullptr;
};

// Expected results of the operators: one row per rule.
std::vector<OpCase> OperatorCases() {
    // Static because the rows keep a reference to this slot and are used after the function has
    // returned. The rows expect it to hold 3: 3 * 3 is 9.
    static Variant shared = 3; // a referenced slot
    // An Empty Variant used as filler, for B in unary rows and for Expected in error rows. Rows
    // that test Empty itself write Variant() instead.
    const Variant none;
    // Raised when a finite number other than zero is divided by zero, for integers, doubles and
    // currency alike. Infinity / 0 stays infinite, and Null / 0 is Null.
    const TClass zeroDivide = EZeroDivide::StaticClass();
    // For results that have no value: 0 / 0, infinity minus infinity, infinity times 0. A NaN
    // operand raises nothing and passes through.
    const TClass invalidOp = EInvalidOp::StaticClass();
    // Raised when finite operands give a result beyond double or currency, such as 1e308 * 10.
    // Infinity + 1 stays infinite, and underflow is let through: 1e-308 / 1e10 gives the tiny
    // 1e-318.
    const TClass overflow = EOverflow::StaticClass();
    // For an operand that cannot be converted, such as "abc" + 1; an interface in arithmetic
    // raises it too.
    const TClass cast = EVariantTypeCastError::StaticClass();
    // For operands the operator does not accept: arrays in arithmetic, negation or comparison with
    // a number, and an interface in an ordering. Null = array is the exception and is simply
    // false.
    const TClass variantOp = EVariantInvalidOpError::StaticClass();
    const Variant arr = Variant::ArrayOf({1, 2});
    // Both sides of the "interface=itself" row are made from this one Variant, so they hold the
    // same object.
    const Variant intf = Variant::FromInterface(new TestInterface);
    // A date is a count of days with the time as a fraction, so day + 0.5 is noon. The fractions
    // used, 0.5 and 0.25, are exact in binary, which lets results be compared exactly.
    const double day = EncodeDate(2024, 3, 15);
    // Integer results widen instead of wrapping: 2147483647 + 1 gives Int64 2147483648, and the
    // largest Int64 plus 1 gives the double 2^63. UInt64 appears only when needed: 10 + 5 comes
    // back as Int64, 2^63 + 0 does not fit there and stays unsigned. Currency rounds half to even:
    // 1.2345 * 1.5 is 1.85175, halfway between 18517 and 18518 ten-thousandths, and becomes 18518.
    // True counts as -1, so True + 1 is 0 and its negation is 1.
    return {
        // integers and widening
        {"int+int", 2, Op::Add, 3, 5},
        {"int overflow widens to Int64", INT32_MAX, Op::Add, 1, Int64(2147483648LL)},
        {"int underflow widens", INT32_MIN, Op::Sub, 1, Int64(-2147483649LL)},
        {"int product widens", 65536, Op::Mul, 65536, Int64(4294967296LL)},
        {"narrow kinds give Integer", Variant::FromByte(200), Op::Add, Variant::FromByte(100), 300},
        {"smallint*word", Variant::FromSmallint(-5), Op::Mul, Variant::FromWord(3), -15},
        {"longword beyond 32 bits", Variant::FromLongWord(4000000000u), Op::Add, 0, Int64(4000000000LL)},
        {"Int64 operand keeps Int64", Int64(5), Op::Add, 3, Int64(8)},
        {"Int64 overflow gives double", Int64(kInt64Max), Op::Add, 1, 9223372036854775808.0},
        {"Int64 min negated by product", Int64(kInt64Min), Op::Mul, -1, 9223372036854775808.0},
        {"Int64 square gives double", Int64(kInt64Max), Op::Mul, Int64(kInt64Max), 8.5070591730234616e37},
        {"UInt64 small result is Int64", UInt64(10), Op::Add, 5, Int64(15)},
        {"UInt64 result that needs it", UInt64(1ull << 63), Op::Add, 0, UInt64(1ull << 63)},
        {"UInt64 overflow gives double", UInt64(kUInt64Max), Op::Add, 1, 18446744073709551616.0},
        {"UInt64 square gives double", UInt64(kUInt64Max), Op::Mul, UInt64(kUInt64Max),
         3.4028236692093846e38},
        {"int/int is real division", 7, Op::Div, 2, 3.5},
        {"int/0", 1, Op::Div, 0, none, zeroDivide, "Floating point division by zero"},
        {"0/0", 0, Op::Div, 0, none, invalidOp, "Invalid floating point operation"},
        {"True is -1", true, Op::Add, 1, 0},
        {"Empty reads as 0", Variant(), Op::Add, 5, 5},
        {"Empty+Empty", Variant(), Op::Add, Variant(), 0},
        {"references are followed", Variant::Reference(&shared), Op::Mul, Variant::Reference(&shared), 9},
        // floats
        {"double+int", 1.5, Op::Add, 2, 3.5},
        {"single+single", 0.5f, Op::Add, 0.25f, 0.75},
        {"double/0", 1.0, Op::Div, 0.0, none, zeroDivide, "Floating point division by zero"},
        {"-double/0", -1.0, Op::Div, 0, none, zeroDivide},
        {"0.0/0.0", 0.0, Op::Div, 0.0, none, invalidOp},
        {"product overflows", 1e308, Op::Mul, 10, none, overflow, "Floating point overflow"},
        {"sum overflows", 1e308, Op::Sub, -1e308, none, overflow},
        {"inf-inf", kInf, Op::Sub, kInf, none, invalidOp},
        {"inf*0", kInf, Op::Mul, 0, none, invalidOp},
        {"inf+1 stays inf", kInf, Op::Add, 1, kInf},
        {"inf/0 stays inf", kInf, Op::Div, 0, kInf},
        {"NaN propagates quietly", kNaN, Op::Add, 1, kNaN},
        {"underflow is masked", 1e-308, Op::Div, 1e10, 1e-318},
        // currency
        {"curr+curr", Curr(1.5), Op::Add, Curr(2.25), Curr(3.75)},
        {"curr*int", Curr(2.5), Op::Mul, 3, Curr(7.5)},
        {"curr*curr rounds half even", Curr(1.2345), Op::Mul, Curr(1.5), Variant::FromCurrencyScaled(18518)},
        {"curr/int", Curr(10), Op::Div, 4, Curr(2.5)},
        {"curr/curr", Curr(1), Op::Div, Curr(3), Variant::FromCurrencyScaled(3333)},
        {"curr+double is double", Curr(1), Op::Add, 0.5, 1.5},
        {"curr/0", Curr(1), Op::Div, 0, none, zeroDivide},
        {"curr overflow", Variant::FromCurrencyScaled(kInt64Max), Op::Add, Curr(1), none, overflow},
        // dates
        {"date+int", Date(day + 0.5), Op::Add, 1, Date(day + 1.5)},
        {"int+date", 1, Op::Add, Date(day), Date(day + 1)},
        {"date-double", Date(day), Op::Sub, 0.25, Date(day - 0.25)},
        {"date-date is double", Date(day + 1), Op::Sub, Date(day), 1.0},
        {"date*int is double", Date(2), Op::Mul, 3, 6.0},
        {"date+numeric text", Date(day), Op::Add, "2", Date(day + 2)},
        {"date-date text", Date(day + 3), Op::Sub, "2024-03-15", 3.0},
        // texts
        {"text+int adds", "5", Op::Add, 3, 8},
        {"float text+int", "2.5", Op::Add, 1, 3.5},
        {"wide integer text", "9000000000", Op::Add, 1, Int64(9000000001LL)},
        {"text-text subtracts", "10", Op::Sub, "4", 6},
        {"text+text concatenates", "1", Op::Add, "2", "12"},
        {"text+Empty", "ab", Op::Add, Variant(), "ab"},
        {"8-bit texts stay 8-bit", Ansi("ab"), Op::Add, Ansi("cd"), Ansi("abcd")},
        {"mixed texts are UTF-16", Ansi("ab"), Op::Add, "cd", "abcd"},
        {"text that does not convert", "abc", Op::Add, 1, none, cast,
         "Could not convert variant of type (UnicodeString) into type (Double)"},
        {"text*text that does not convert", "2", Op::Mul, "x", none, cast},
        // Null
        {"Null+int", Variant::Null(), Op::Add, 1, Variant::Null()},
        {"text+Null", "a", Op::Add, Variant::Null(), Variant::Null()},
        {"Null/0", Variant::Null(), Op::Div, 0, Variant::Null()},
        // arrays and interfaces
        {"array in arithmetic", arr, Op::Add, 1, none, variantOp, "Invalid variant operation"},
        {"interface in arithmetic", intf, Op::Add, 1, none, cast},
        // negation
        {"neg int", 5, Op::Neg, none, -5},
        {"neg int min widens", INT32_MIN, Op::Neg, none, Int64(2147483648LL)},
        {"neg Int64 min gives double", Int64(kInt64Min), Op::Neg, none, 9223372036854775808.0},
        {"neg UInt64", UInt64(5), Op::Neg, none, Int64(-5)},
        {"neg single stays single", 1.5f, Op::Neg, none, -1.5f},
        {"neg currency", Curr(1.5), Op::Neg, none, Curr(-1.5)},
        {"neg True", true, Op::Neg, none, 1},
        {"neg Empty", Variant(), Op::Neg, none, 0},
        {"neg text", "3", Op::Neg, none, -3},
        {"neg Null", Variant::Null(), Op::Neg, none, Variant::Null()},
        {"neg bad text", "x", Op::Neg, none, none, cast},
        {"neg array", arr, Op::Neg, none, none, variantOp},
        // not
        {"not True", true, Op::Not, none, false},
        {"not Empty", Variant(), Op::Not, none, true},
        {"not Null", Variant::Null(), Op::Not, none, Variant::Null()},
        {"not int is bitwise", 5, Op::Not, none, -6},
        {"not byte", Variant::FromByte(0), Op::Not, none, -1},
        {"not Int64", Int64(0), Op::Not, none, Int64(-1)},
        {"not UInt64", UInt64(0), Op::Not, none, UInt64(kUInt64Max)},
        {"not double rounds", 2.5, Op::Not, none, -3},
        {"not text True", "True", Op::Not, none, false},
        {"not numeric text", "5", Op::Not, none, -6},
        {"not bad text", "x", Op::Not, none, none, cast,
         "Could not convert variant of type (UnicodeString) into type (Boolean)"},
        // comparisons
        {"int=int", 1, Op::Eq, 1, true},
        {"int<int", 1, Op::Lt, 2, true},
        {"Null=Null", Variant::Null(), Op::Eq, Variant::Null(), true},
        {"Null=0", Variant::Null(), Op::Eq, 0, false},
        {"Null=Empty", Variant::Null(), Op::Eq, Variant(), false},
        {"Null<1", Variant::Null(), Op::Lt, 1, false},
        {"1>Null", 1, Op::Gt, Variant::Null(), false},
        {"Null<=Null", Variant::Null(), Op::Le, Variant::Null(), false},
        {"Null>=Null", Variant::Null(), Op::Ge, Variant::Null(), false},
        {"Null=array", Variant::Null(), Op::Eq, arr, false},
        {"Empty=0", Variant(), Op::Eq, 0, true},
        {"Empty=''", Variant(), Op::Eq, "", true},
        {"Empty=False", Variant(), Op::Eq, false, true},
        {"Empty<'a'", Variant(), Op::Lt, "a", true},
        {"texts by code unit", "B", Op::Lt, "a", true},
        {"texts case-sensitive", "a", Op::Eq, "A", false},
        {"texts prefix", "ab", Op::Lt, "abc", true},
        {"surrogates below U+FFFD", QString::fromUtf8("\xF0\x9F\x98\x80"), Op::Lt, QString(QChar(0xFFFD)),
         true},
        {"8-bit text against UTF-16", Ansi("abc"), Op::Eq, "abc", true},
        {"text against number", "10", Op::Gt, 9, true},
        {"text equals number", "10", Op::Eq, 10, true},
        {"texts are not numbers", "9", Op::Gt, "10", true},
        {"text that does not convert", "abc", Op::Eq, 1, none, cast},
        {"False<True", false, Op::Lt, true, true},
        {"True=-1", true, Op::Eq, -1, true},
        {"True<0 as numbers", true, Op::Lt, 0, true},
        {"True='True'", true, Op::Eq, "True", true},
        {"int=double", 1, Op::Eq, 1.0, true},
        {"Int64 max below 2^63", Int64(kInt64Max), Op::Lt, 9223372036854775808.0, true},
        {"UInt64 max > -1", UInt64(kUInt64Max), Op::Gt, -1, true},
        {"curr=double", Curr(1.5), Op::Eq, 1.5, true},
        {"curr=int", Curr(2), Op::Eq, 2, true},
        {"curr<curr", Curr(1.0001), Op::Lt, Curr(1.0002), true},
        {"NaN=NaN", kNaN, Op::Eq, kNaN, false},
        {"NaN<1", kNaN, Op::Lt, 1, false},
        {"NaN>=1", kNaN, Op::Ge, 1, false},
        {"date=int", Date(45000), Op::Eq, 45000, true},
        {"date=date text", Date(day), Op::Eq, "2024-03-15", true},
        {"reference=int", Variant::Reference(&shared), Op::Eq, 3, true},
        {"array compared", arr, Op::Eq, 1, none, variantOp},
        {"interface=itself", intf, Op::Eq, intf, true},
        {"interface=Empty", intf, Op::Eq, Variant(), false},
        {"interface<int", intf, Op::Lt, 1, none, variantOp},
        {"Le equal", 2, Op::Le, 2, true},
        {"Ge less", 1, Op::Ge, 2, false},
    };
}

} // namespace

TEST(VariantOps, OperatorTable) {
    for (const OpCase& c : OperatorCases()) {
        // Names the row and its operands in any failure below, including those recorded inside the
        // catch blocks.
        SCOPED_TRACE(::testing::Message() << c.Name << ": " << Show(c.A).toStdString() << ' '
                                          << OpName(c.Operation) << ' ' << Show(c.B).toStdString());
        if (c.Error) {
            try {
                Variant r = Apply(c.Operation, c.A, c.B);
                ADD_FAILURE() << "no exception, got " << Show(r).toStdString();
            } catch (const Exception& e) {
                // The catch takes any Exception, so the exact class is compared by name; a derived
                // or related class would fail here.
                EXPECT_EQ(e.ClassName().toStdString(), c.Error->ClassName().toStdString());
                if (c.Message) {
                    EXPECT_EQ(e.Message().toStdString(), c.Message);
                }
            }
            // Expected is only filler in an error row, so the value check below must be skipped.
            continue;
        }
        // An unexpected exception is recorded against its row, and the loop goes on with the next
        // one.
        try {
            Variant r = Apply(c.Operation, c.A, c.B);
            // VarEquals would not do here: it is under test itself, takes 1 and 1.0 as equal, and
            // finds NaN unequal to NaN.
            EXPECT_TRUE(SameValue(r, c.Expected))
                << "got " << Show(r).toStdString() << ", expected " << Show(c.Expected).toStdString();
        } catch (const Exception& e) {
            ADD_FAILURE() << "raised " << e.ClassName().toStdString() << ": " << e.Message().toStdString();
        }
    }
}

TEST(VariantOps, CompareValueReportsUnorderedPairs) {
    EXPECT_EQ(VarCompareValue(1, 2), TVariantRelationship::vrLessThan);
    EXPECT_EQ(VarCompareValue("b", "a"), TVariantRelationship::vrGreaterThan);
    // Two Nulls are equal here and under =, although <= and >= on the same pair are false in the
    // table above.
    EXPECT_EQ(VarCompareValue(Variant::Null(), Variant::Null()), TVariantRelationship::vrEqual);
    // vrNotEqual is the answer for pairs that are neither less nor greater: Null against a value,
    // and NaN against a number.
    EXPECT_EQ(VarCompareValue(Variant::Null(), 1), TVariantRelationship::vrNotEqual);
    EXPECT_EQ(VarCompareValue(kNaN, 1.0), TVariantRelationship::vrNotEqual);
}
