// Whole Base Language scripts compiled and run through a scripter whose
// units are Base Language units, with declarations required and short
// Boolean evaluation, as product scripters have them.

#include "base_language_support.h"

#include <gtest/gtest.h>

using namespace kv;
using kv::test::RunBase;
using kv::test::TBaseScripter;

namespace {

struct Row {
    const char* Source;
    const char* Expected; // the result as text
};

// Each row runs twice: in the machine's execution form and in the records
// as the compiler emitted them; both must end the same way.
void ExpectResults(const Row* rows, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        const QString source = QString::fromUtf8(rows[i].Source);
        try {
            EXPECT_EQ(RunBase(source).AsString(), QString::fromUtf8(rows[i].Expected)) << rows[i].Source;
        } catch (const Exception& e) {
            ADD_FAILURE() << rows[i].Source << ": " << e.Message().toStdString();
        }
        EXPECT_EQ(kv::test::RunOutcome(source, true), kv::test::RunOutcome(source, false)) << rows[i].Source;
    }
}

TEST(BaseLanguageRun, Expressions) {
    const Row rows[] = {
        {"Result := 1 + 2 * 3", "7"},
        {"Result := (1 + 2) * 3", "9"},
        // Equal precedence applies left to right, "^" too.
        {"Result := 8 - 3 - 2", "3"},
        {"Result := 2 ^ 3 ^ 2", "64"},
        {"Result := 7 div 2 * 10 + 7 mod 2", "31"},
        {"Result := 10 / 4", "2.5"},
        {"Result := 1 shl 4 shr 1 xor 3", "11"},
        // A sign before digits is part of the number; before a name it negates.
        {"Result := -5 + 2", "-3"},
        {"Result := 3 - -2", "5"},
        {"var x; begin x := 3; Result := -x * 2 + +x end", "-3"},
        // "and", "or" and "xor" of two Booleans give a Boolean.
        {"Result := not (1 = 1) or (2 > 1) and (3 <= 3)", "True"},
        {"Result := (1 <> 1) xor (2 >= 3)", "False"},
        // Comparisons bind loosest: "1 + 1 = 2" compares the sum.
        {"Result := 1 + 1 = 2", "True"},
        {"Result := 'ab' + 'cd' = 'abcd'", "True"},
        // Literals.
        {"Result := 1.5e2 + 0.25", "150.25"},
        {"Result := 2E-1", "0.2"},
        {"Result := $FF + $a", "265"},
        {"Result := $FFFFFFFF", "-1"},
        {"Result := $123456789", "591751049"},
        {"Result := 9223372036854775807", "9223372036854775807"},
        {"Result := 'it''s' + ''''", "it's'"},
        {"Result := 'a'#13#10'b'", "a\r\nb"},
        {"Result := #$41#66'C'#$44", "ABCD"},
        {"Result := ''", ""},
        {"Result := True", "True"},
        {"Result := Nil", "0"},
        {"Result := NULL = Null", "True"},
        {"var a; begin a := [10, 'x', 1.5]; Result := a[2] * a[0] end", "15"},
        {"var a; begin a := [10, 'x', 1.5]; Result := a[1] end", "x"},
        {"var a; begin a := []; Result := 1 end", "1"},
    };
    ExpectResults(rows, std::size(rows));
}

TEST(BaseLanguageRun, Statements) {
    const Row rows[] = {
        // if and else, nested; the else belongs to the nearest if.
        {"if 1 > 2 then Result := 1 else if 2 > 1 then Result := 2 else Result := 3", "2"},
        {"begin Result := 0; if True then if False then Result := 1 else Result := 2 end", "2"},
        {"var s, i; begin s := 0; for i := 1 to 10 do s := s + i; Result := s * 100 + i end", "5511"},
        {"var s, i; begin s := 0; for i := 10 downto 1 do s := s * 10 + i mod 10; Result := s end",
         "987654321"},
        {"var s, i; begin s := 0; for i := 0 to 1 step 0.25 do s := s + i; Result := s end", "2.5"},
        {"var s, i; begin s := 0; for i := 10 to 1 step -3 do s := s + i; Result := s end", "22"},
        {"var s, i; begin s := 0; for i := 5 to 1 do s := 1; Result := s end", "0"},
        // The end value is read once.
        {"var n, i, c; begin n := 3; c := 0; for i := 1 to n do begin n := 10; c := c + 1 end; Result := c "
         "end",
         "3"},
        {"var i; begin i := 0; while i < 5 do i := i + 2; Result := i end", "6"},
        {"var i; begin i := 10; repeat i := i + 1 until i > 3; Result := i end", "11"},
        // break and continue act on the innermost loop.
        {"var s, i; begin s := 0; i := 0; while i < 10 do begin i := i + 1; if i mod 2 = 0 then continue;"
         " if i > 7 then break; s := s + i end; Result := s end",
         "16"},
        {"var s, i; begin s := 0; i := 0; repeat i := i + 1; if i = 3 then continue; s := s + i;"
         " if i >= 5 then break until i > 100; Result := s end",
         "12"},
        {"var s, i, j; begin s := 0; for i := 1 to 3 do for j := 1 to 3 do begin if j = 2 then continue;"
         " if i = 3 then break; s := s + i * 10 + j end; Result := s end",
         "68"},
        // case: lists of values, else, no match.
        {"var x, r; begin r := ''; for x := 0 to 5 do case x of 1, 3: r := r + 'o'; 2, 4, 5: r := r + 'e' "
         "else r := r + '-' end;"
         " Result := r end",
         "-oeoee"},
        {"var r; begin r := 'none'; case 7 of 1: r := 'one'; 2: r := 'two' end; Result := r end", "none"},
        {"var r; begin case 'b' of 'a': r := 1; 'b': begin r := 2; r := r * 10 end end; Result := r end",
         "20"},
        {"var r, y; begin y := 2; case y * 2 of y + 1: r := 3; y + 2: r := 4 end; Result := r end", "4"},
        {"var r, i, j; begin r := ''; for i := 1 to 2 do case i of 1: for j := 1 to 2 do case j of 1: r := r "
         "+ 'a'; 2: r := r + 'b' end;"
         " 2: r := r + 'c' end; Result := r end",
         "abc"},
        // Statements the resolver turns into jumps or nothing.
        {"begin Result := 1; nothing; exit; Result := 2 end", "1"},
        {"begin Result := 0; try Result := 1 finally Result := Result + 1 end end", "2"},
    };
    ExpectResults(rows, std::size(rows));
}

TEST(BaseLanguageRun, RoutinesArgumentsAndArrays) {
    const Row rows[] = {
        {"function Fib(n); begin if n < 2 then Result := n else Result := Fib(n - 1) + Fib(n - 2) end;\r\n"
         "begin Result := Fib(15) end",
         "610"},
        {"function Sq(x: Integer): Integer; begin Result := x * x end;\r\n"
         "function SumSq(n); var i; begin Result := 0; for i := 1 to n do Result := Result + Sq(i) end;\r\n"
         "begin Result := SumSq(Sq(2) - 1) end",
         "14"},
        // By reference and by value; a routine's locals shadow globals.
        {"procedure Swap(var a, b); var t; begin t := a; a := b; b := t end;\r\n"
         "var x, y; begin x := 1; y := 2; Swap(x, y); Result := x * 10 + y end",
         "21"},
        {"var g, n;\r\nprocedure P(a; var b); var g; begin g := 5; a := a + g; b := b + a end;\r\n"
         "begin g := 1; n := 1; P(g, n); Result := g * 100 + n end",
         "107"},
        {"function G(var n); begin n := n * 2; Result := n + 1 end;\r\nvar x; begin x := 5; Result := G(x) * "
         "100 + x end",
         "1110"},
        {"procedure Bump(var n); begin n := n + 1 end;\r\nprocedure Twice(var m); begin Bump(m); Bump(m) "
         "end;\r\n"
         "var x; begin x := 1; Twice(x); Result := x end",
         "3"},
        // exit leaves the routine with its Result.
        {"function F(x); begin Result := 1; if x > 0 then exit; Result := 2 end;\r\nbegin Result := F(1) * "
         "10 + F(0) end",
         "12"},
        {"var s; procedure P; var i; begin for i := 1 to 10 do begin if i > 3 then exit; s := s + i end "
         "end;\r\n"
         "begin s := 0; P; P(); Result := s end",
         "12"},
        // A forward declaration lets a routine call one implemented later.
        {"function IsOdd(n); forward;\r\nfunction IsEven(n); begin if n = 0 then Result := True else Result "
         ":= IsOdd(n - 1) end;\r\n"
         "function IsOdd(n); begin if n = 0 then Result := False else Result := IsEven(n - 1) end;\r\n"
         "begin Result := IsEven(10) and not IsOdd(8) end",
         "True"},
        // A name that is both: the variable without parentheses, the routine with them.
        {"var F;\r\nfunction F(x); begin Result := x * 10 end;\r\nbegin F := 2; Result := F + F(3) end", "32"},
        // A function called as a statement drops its value.
        {"var c; function F; begin c := c + 1; Result := 9 end;\r\nbegin c := 0; F; F(); Result := c end",
         "2"},
        // Constants, global and local.
        {"const Base = 10; Half = Base / 2;\r\nfunction F(x); const k = 3; begin Result := x * k + Base "
         "end;\r\n"
         "begin Result := F(Half) end",
         "25"},
        // Arrays: declared with a bound, written and read by index.
        {"var a: array[0..4]; i; begin for i := 0 to 4 do a[i] := i * i; Result := a[3] + a[4] end", "25"},
        {"var a, b: array[2] of Integer; begin a[2] := 1; b[0] := 2; Result := a[2] * 10 + b[0] end", "12"},
        {"procedure Fill(var a; n); var i; begin for i := 0 to n do a[i] := n - i end;\r\n"
         "var v: array[3]; begin Fill(v, 3); Result := v[0] * 1000 + v[1] * 100 + v[2] * 10 + v[3] end",
         "3210"},
        {"function Make(n); var a: array[0..2]; begin a[0] := n; Result := a end;\r\nvar r; begin r := "
         "Make(7); Result := r[0] end",
         "7"},
    };
    ExpectResults(rows, std::size(rows));
}

TEST(BaseLanguageRun, ExceptionsAreCaughtAndRaisedAgain) {
    const Row rows[] = {
        {"var r; begin r := 0; try r := 1; r := r div 0; r := 5 except r := r + 10 end; Result := r end",
         "11"},
        // The finally part runs and the error goes on to the outer handler.
        {"var r; begin r := 0; try try r := 1 div 0 finally r := r + 100 end except r := r + 10 end; Result "
         ":= r end",
         "110"},
        // An error inside an except part goes on to the outer handler.
        {"var r; begin r := 0; try try r := 1 div 0 except r := 1; r := r div 0 end except r := r + 10 end;"
         " Result := r end",
         "11"},
        // An error in a routine unwinds to the caller's handler.
        {"function F(x); begin Result := 10 div x end;\r\nbegin try Result := F(0) except Result := -1 end "
         "end",
         "-1"},
        {"var r; begin r := ''; try r := r + 'a' finally r := r + 'b' end; try r := r + 'c' except r := r + "
         "'x' end;"
         " Result := r end",
         "abc"},
    };
    ExpectResults(rows, std::size(rows));

    // Not caught: the error reaches the host after the finally part ran.
    TBaseScripter s;
    s.CurrentScript()->SetSourceText(QStringLiteral("var r; begin try r := 1 div 0 finally r := 7 end end"));
    EXPECT_THROW(s.Execute(), EsxScripterRuntime);
    // abort is the silent abort.
    EXPECT_THROW(RunBase(QStringLiteral("begin Result := 1; abort; Result := 2 end")), EAbort);
}

TEST(BaseLanguageRun, ShortBooleanEvaluationSkipsTheDecidedOperand) {
    const QString guarded = QStringLiteral(
        "var x; begin x := 0; Result := ((x <> 0) and (10 div x > 1)) or (x = 0) or (10 div x > 1) end");
    // Two Booleans combine into a Boolean, so each short cut of the chain
    // still sees one.
    EXPECT_EQ(RunBase(guarded).AsString(), QStringLiteral("True"));
    // Without it both operands are evaluated, and "and" and "or" work on
    // the bits of their operands.
    EXPECT_THROW(RunBase(guarded, true, false), EsxScripterRuntime);
    EXPECT_EQ(RunBase(QStringLiteral("Result := 6 and 3"), true, false).AsString(), QStringLiteral("2"));
    EXPECT_EQ(RunBase(QStringLiteral("Result := 6 or 3"), true, false).AsString(), QStringLiteral("7"));
    // With it only a Boolean decides on its own: whole numbers still go to
    // the operator and are combined bit by bit (fmCreate or fmExclusive is
    // 65284), in the emitted records and in the execution form alike.
    const Row rows[] = {
        {"Result := 6 or 3", "7"},
        {"Result := 1 or 2", "3"},
        {"Result := 65280 or 4", "65284"},
        {"Result := 6 and 3", "2"},
        {"Result := 0 and 3", "0"},
        // A deciding Boolean is the result as it is, and two Booleans give
        // a Boolean; a Boolean beside a number is -1 or 0 bit by bit.
        {"var x; begin x := 0; Result := True or (10 div x > 1) end", "True"},
        {"var x; begin x := 0; Result := False and (10 div x > 1) end", "False"},
        {"var b; begin b := True; Result := b or 5 end", "True"},
        {"var b; begin b := False; Result := b or 5 end", "5"},
        {"var x; begin x := 4; Result := (x > 1) and (x < 9) or False end", "True"},
        {"var x; begin x := 0; Result := (x = 1) or (x = 0) or (10 div x > 1) end", "True"},
        {"var x; begin x := 0; Result := (x = 0) and (x = 1) and (10 div x > 1) end", "False"},
    };
    ExpectResults(rows, std::size(rows));
}

TEST(BaseLanguageRun, UndeclaredTargetsAreDeclaredWhenDeclarationsAreNotRequired) {
    EXPECT_EQ(RunBase(QStringLiteral("x := 5; y := x + 1; Result := y"), false).AsString(),
              QStringLiteral("6"));
    EXPECT_EQ(
        RunBase(QStringLiteral("procedure P; begin t := 2 end;\r\nbegin t := 1; P; Result := t end"), false)
            .AsString(),
        QStringLiteral("1"));
    EXPECT_EQ(RunBase(QStringLiteral("s := 0; for i := 1 to 3 do s := s + i; Result := s"), false).AsString(),
              QStringLiteral("6"));
}

TEST(BaseLanguageRun, ManyStatementsThatBeginLikeARepeatLoop) {
    // Each statement is first tried as a repeat loop that takes all the
    // statements after it; the parser remembers those failures.
    QString source = QStringLiteral("var repeatCount;\r\nbegin\r\n  repeatCount := 0;\r\n");
    for (int i = 0; i < 300; ++i) source += QStringLiteral("  repeatCount := repeatCount + 1;\r\n");
    source += QStringLiteral("  Result := repeatCount;\r\nend.");
    TBaseScripter s;
    s.CurrentScript()->SetSourceText(source);
    EXPECT_EQ(s.Execute().AsString(), QStringLiteral("300"));
    EXPECT_EQ(s.CurrentScript()->Parser()->LimitReached(), TParseLimit::None);
}

TEST(BaseLanguageRun, TenThousandStatementsThatBeginLikeARepeatLoopTakeLinearEffort) {
    // Each one is first tried as a repeat loop holding all after it; the
    // parser reuses the statements and the rest of the lists it matched.
    const auto effortFor = [](int statements) {
        QString source = QStringLiteral("var repeatCount;\r\nbegin\r\n  repeatCount := 0;\r\n");
        for (int i = 0; i < statements; ++i)
            source += QStringLiteral("  repeatCount := repeatCount + 1;\r\n");
        source += QStringLiteral("  Result := repeatCount;\r\nend.");
        TBaseScripter s;
        s.CurrentScript()->SetSourceText(source);
        EXPECT_EQ(s.Execute().AsString(), QString::number(statements));
        EXPECT_EQ(s.CurrentScript()->Parser()->LimitReached(), TParseLimit::None);
        return double(s.CurrentScript()->Parser()->Effort());
    };
    const double half = effortFor(5000);
    const double full = effortFor(10000);
    EXPECT_LT(full, 2.1 * half);
    EXPECT_LT(full, 1000.0 * 10000);
}

} // namespace
