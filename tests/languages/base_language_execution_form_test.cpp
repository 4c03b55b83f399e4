// The machine's execution form (fused and specialised records) against the
// records as the compiler emitted them: scripts whose fused sequences take
// their fast paths, fall back to the plain records, or fail, end the same
// way in both, errors with the same message and position. And the machine
// goes over to the emitted records as soon as a hook watches the run.

#include "base_language_support.h"

#include <gtest/gtest.h>

using namespace kv;
using kv::test::RunOutcome;
using kv::test::TBaseScripter;

namespace {

struct Row {
    const char* Source;
    const char* Outcome; // as RunOutcome writes it
};

const Row kRows[] = {
    // Integers, doubles and texts in fused operators, and the kinds they give.
    {"var i, s; begin s := 0; for i := 1 to 10 do s := s + i * i; Result := s end", "20:385"},
    {"var x; begin x := 9223372036854775807; x := x + 1; Result := x end", "5:9.22337203685478E18"},
    {"var x; begin x := 1.5; x := x + 1; Result := x * 2 end", "5:5"},
    {"var s; begin s := 'ab'; s := s + s; s := s + 'c'; Result := s end", "258:ababc"},
    // Appending in place leaves other holders of the text alone.
    {"var s, t; begin s := 'a'; t := s; s := s + 'b'; Result := t + s end", "258:aab"},
    {"var s; begin s := '1'; s := s + 1; Result := s end", "20:2"},
    {"var s;\r\nbegin\r\n  s := 'x';\r\n  s := s - 1;\r\nend",
     "runtime error at 4,12: Could not convert variant of type (UnicodeString) into type (Double) when "
     "evaluating instruction OperSub ($0,$0,$0,$0,'').\r\nStack content is: [UnicodeString:<1 chars>]."
     "\r\nSource position: 4,12"},
    // Comparisons of mixed kinds, Null and texts.
    {"var i; begin i := 0; while i < 5.5 do i := i + 1; Result := i end", "20:6"},
    {"var s; begin s := ''; while s < 'aaa' do s := s + 'a'; Result := s end", "258:aaa"},
    {"var n; begin n := Null; if n = Null then Result := 1 else Result := 2 end", "20:1"},
    // For loops: a double step, a changed loop variable, the value after the loop.
    {"var i, s; begin s := 0; for i := 1 to 2 step 0.5 do s := s + i; Result := s end", "5:4.5"},
    {"var i, n; begin n := 0; for i := 1 to 5 do begin n := n + 1; if i = 2 then i := 10 end; Result := n * "
     "100 + i "
     "end",
     "20:211"},
    {"var i; begin for i := 3 downto 1 do Result := i; Result := Result * 10 + i end", "20:10"},
    {"var i;\r\nbegin\r\n  for i := 1 to 'x' do\r\n    Result := i;\r\nend",
     "runtime error at 3,19: Could not convert variant of type (UnicodeString) into type (Double) when "
     "evaluating instruction OperLE ($0,$0,$0,$0,'').\r\nStack content is: [1].\r\nSource position: 3,19"},
    // For loops end at their end value where the counter leaves the
    // integers or stops changing; the counter keeps its last sum.
    {"var i, n; begin n := 0; for i := -9223372036854775807 - 1 downto -9223372036854775807 - 1 do n := n + "
     "1; "
     "Result := n; if i < 0 then Result := n * 10 end",
     "20:10"},
    {"var i, n; begin n := 0; for i := 0 to 9223372036854775807 step 9223372036854775807 do n := n + 1; "
     "Result := n end",
     "20:2"},
    {"var i, n; begin n := 0; for i := 1e300 to 1e301 do n := n + 1; Result := n end", "20:1"},
    {"var i, n; begin n := 0; for i := -1e300 downto -1e301 do n := n + 1; Result := n end", "20:1"},
    // Elements of arrays and texts.
    {"var a: array[0..3]; i; begin for i := 0 to 3 do a[i] := i * 2; Result := a[1] + a[3] end", "20:8"},
    {"var a: array[0..3]; b; begin a[0] := 1; b := a; a[0] := 2; Result := b[0] * 10 + a[0] end", "20:12"},
    {"var a: array[0..3]; begin a[1.6] := 5; Result := a[2] end", "20:5"},
    {"var a: array[0..3];\r\nbegin\r\n  a[4] := 1;\r\nend",
     "runtime error at 3,7: Variant or safe array index out of bounds when evaluating instruction "
     "StoreGlobalIdxVar ($0,$1,$0,$0,'a').\r\nStack content is: [(unknown)].\r\nSource position: 3,7"},
    {"var a: array[0..3];\r\nbegin\r\n  Result := a[-1];\r\nend",
     "runtime error at 3,18: Variant or safe array index out of bounds when evaluating instruction "
     "PushGlobalIdxVar ($0,$1,$0,$0,'a').\r\nStack content is: [(unknown)].\r\nSource position: 3,18"},
    {"var s; begin s := 'abc'; Result := s[0] + s[2] + s[9] end", "258:ab"},
    {"var s; begin s := 'abc'; s[2] := 'xy'; Result := s end", "258:axyc"},
    {"var a; begin a := [[1, 2], [3, 4]]; Result := a[1][0] end", "20:3"},
    // Elements holding texts, texts stored, rows shared, narrow indexes,
    // an array reached through a reference.
    {"var a: array[0..2]; s; i; begin a[0] := 'x'; for i := 0 to 2 do a[i] := i * 2; s := 'y'; a[1] := s; a[2] "
     ":= a[1]; if a[0] = 0 then Result := a[1] + a[2] end",
     "258:yy"},
    {"var m, r, i, n; begin r := [1, 2, 3]; m := [r, r]; n := 0; for i := 0 to 5 do n := n + m[i div 3][i mod "
     "3]; Result := n end",
     "20:12"},
    {"procedure P(var x); var i; begin for i := 0 to 2 do x[i] := i + 1 end; var a: array[0..2]; begin P(a); "
     "Result := a[0] + a[2] end",
     "20:4"},
    // Arrays of Booleans and numbers, and what turns them into values: a
    // text, a nested array, an element passed by var; copies keep theirs.
    {"var f: array[0..9] of Boolean; i, n; begin for i := 2 to 9 do f[i] := True; f[4] := False; n := 0; for i "
     ":= 2 to 9 do if f[i] then n := n + 1; f[9] := 'xy'; Result := n * 10 + Length(f[9]) + f[8] end",
     "20:71"},
    {"var a: array[0..2]; i; begin for i := 0 to 2 do a[i] := i; a[1] := [5, 6]; Result := a[1][1] * 100 + "
     "a[2] * 10 + a[0] end",
     "20:620"},
    {"procedure P(var x); begin x := x + 1 end; var a: array[0..2]; begin a[1] := 5; P(a[1]); Result := a[1] "
     "end",
     "EsxCompileError: Subroutine 'P' expects variable reference.\r\nSource position: 1,82"},
    {"procedure P(var x); begin x[1] := x[0] + 1; x[2] := 't' end; var a: array[0..2]; begin a[0] := 4; P(a); "
     "if a[1] = 5 then Result := a[2] + 'u' end",
     "258:tu"},
    {"var a: array[0..2]; b; begin a[0] := 1; a[1] := True; a[2] := 3; b := a; a[0] := 2.5; b[2] := 7; Result "
     ":= b[0] * 100 + a[0] * 10 + b[2] + a[2] end",
     "5:135"},
    {"var a; begin a := VarArrayCreate([0, 2], 3); a[0] := 2.6; a[1] := '4'; Result := a[0] + a[1] end", "3:7"},
    {"var a; begin a := VarArrayCreate([0, 1, 0, 2], 12); a[1, 2] := 4; a[0, 1] := 1.5; Result := a[1, 2] + "
     "a[0, 1] end",
     "5:5.5"},
    {"var m, r, i, j, n; begin r := [0, 0]; m := [r, r]; for i := 0 to 1 do for j := 0 to 1 do m[i][j] := i * "
     "2 + j + 0.5; n := 0; for i := 0 to 1 do for j := 0 to 1 do n := n * 10 + m[i][j]; Result := n * 10 + r[1] "
     "end",
     "5:6785"},
    // Registered constants.
    {"var b; begin b := False; Result := b or True end", "11:True"},
    // Protected blocks around fused sequences.
    {"var i, s; begin s := 0; try for i := 1 to 3 do s := s + i finally s := s * 10 end; Result := s end",
     "20:60"},
    {"var i, s; begin s := 0; for i := 1 to 3 do try s := s + i; if i = 2 then break finally s := s + 100 "
     "end; "
     "Result := s end",
     "20:203"},
    {"var i, s; begin s := 0; for i := 1 to 3 do try s := s + i; s := s div (i - 2) except s := s + 1000 "
     "end; "
     "Result := s end",
     "3:1004"},
    // Chains of operators: the kinds div and mod give inside them, narrow
    // and wide integers mixed, floats, and operands the integer fast paths
    // leave to the plain operators.
    {"var n, s; begin s := 0; n := 27; while n <> 1 do begin if n mod 2 = 0 then n := n div 2 else n := 3 * n "
     "+ 1; s := s + 1 end; Result := s * 1000 + n end",
     "20:111001"},
    {"var a, b, x; begin a := 7; b := 5; x := a div 2 * 3 + b mod 3 - 1; Result := x end", "20:10"},
    {"var a, b, x; begin a := 7; b := 5; x := (a + b) div (b - 3) mod 4; Result := x end", "3:2"},
    {"var x, y; begin x := 1.5; y := (x + 1) * x - 0.25; Result := y end", "5:3.5"},
    {"var x, y; begin x := 2; y := (x + 1) * 1.5 - x; Result := y end", "5:2.5"},
    {"var x, y; begin x := 9223372036854775807; y := (x + 1) - x - 1; Result := y end", "5:-1"},
    {"var x, y; begin x := 'ab'; y := (x + x) + (x + x); Result := y end", "258:abababab"},
    {"var x, y;\r\nbegin\r\n  x := 3;\r\n  y := (x + 1) div (x - x) + 1;\r\nend",
     "runtime error at 4,28: Division by zero when evaluating instruction OperDiv ($0,$0,$0,$0,'').\r\n"
     "Stack content is: [Null,3].\r\nSource position: 4,28"},
    {"var x; begin x := 1; x := 1 + (2 + (3 + (4 + (5 + (6 + (7 + (8 + (9 + x)))))))); Result := x end", "20:46"},
    {"var x; begin x := 1; x := x + x + x + x + x + x + x + x + x + x - 1; Result := x end", "20:9"},
    {"var i, s, t: Integer; a, b: array[0..9]; begin for i := 0 to 9 do begin a[i] := i; b[i] := i * 0.5 end; "
     "s := 0; t := 0; for i := 0 to 8 do begin s := s + a[i] * a[i + 1]; t := t + b[i] * 2 + a[i] end; Result "
     ":= s * 1000 + t end",
     "5:240072"},
    {"var a, i, n; begin a := [[1, 2], [3, 'x']]; n := 0; for i := 0 to 1 do n := n + a[i][0] * 10 + a[0][i]; "
     "Result := n end",
     "20:43"},
    {"var a: array[0..3]; i, n;\r\nbegin\r\n  n := 0;\r\n  for i := 0 to 4 do n := n + a[i] * 2 + 1;\r\nend",
     "runtime error at 4,35: Variant or safe array index out of bounds when evaluating instruction "
     "PushGlobalIdxVar ($0,$1,$0,$0,'a').\r\nStack content is: [4,4,(unknown)].\r\nSource position: 4,35"},
    {"var i, n; begin n := 0; i := 0; while i * 2 + 1 < 7.5 do i := i + 1; Result := i end", "20:4"},
    {"var i, n; begin n := 0; for i := 1 to 20 do if (i * 3) mod 7 = i mod 4 then n := n + i; Result := n end",
     "20:30"},
    // Chains of two operators into a store or a test: the first result's
    // kind as the second operator sees it, overflow and division by zero in
    // either operator, texts, Null, doubles, references and locals.
    {"var a, b, x; begin a := 7; b := a div 2; x := (a div 2) + b; Result := x end", "3:6"},
    {"var a, x; begin a := 7; x := (a div 2) + a; Result := x end", "20:10"},
    {"var x, y; begin x := 9223372036854775806; y := (x + 1) + 1; Result := y end", "5:9.22337203685478E18"},
    {"var x, y; begin x := 9223372036854775807; y := (x * 2) - x; Result := y end", "5:9.22337203685478E18"},
    {"var x, y, z;\r\nbegin\r\n  x := 3;\r\n  z := 0;\r\n  y := (x + 1) mod z;\r\nend",
     "runtime error at 5,20: Division by zero when evaluating instruction OperMod ($0,$0,$0,$0,'').\r\n"
     "Stack content is: [0,Null,3].\r\nSource position: 5,20"},
    {"var x, z;\r\nbegin\r\n  x := 3;\r\n  z := 0;\r\n  if (x div z) = 1 then Result := 1;\r\nend",
     "runtime error at 5,13: Division by zero when evaluating instruction OperDiv ($0,$0,$0,$0,'').\r\n"
     "Stack content is: [0,3].\r\nSource position: 5,13"},
    {"var s, t; begin s := 'a'; t := (s + 'b') + s; if (t + 'c') = 'abac' then Result := t + '1' end", "258:aba1"},
    {"var s, t; begin s := '4'; t := (s + 1) * 2; Result := t end", "20:10"},
    {"var n, t; begin n := Null; t := (n + 1) * 2; if (n * 2) = Null then Result := t end", "1:"},
    {"var i, n; begin n := 0; for i := 0 to 9 do if i mod 3 = 1.0 then n := n + i * 0.5 - 1; Result := n end",
     "5:3"},
    {"function F(n); var x; begin x := (n div 2) * 3; if (x mod 2) = 1 then Result := x else Result := 0 - x end; "
     "begin Result := F(7) + F(4) * 100 end",
     "20:-591"},
    {"procedure P(var x); begin x := (x + 1) * 2; if (x - 8) = 0 then x := (x * x) - 1 end; var a; begin a := 3; "
     "P(a); Result := a end",
     "20:63"},
    // Routine calls: results handed back, texts and references among the
    // arguments and locals, results dropped, procedures, exits, protected
    // blocks inside and around the call, errors inside the routine, and
    // recursion past the stack.
    {"function F(n); begin if n < 2 then Result := n else Result := F(n - 1) + F(n - 2) end; begin Result := "
     "F(15) end",
     "20:610"},
    {"function J(s, t); var u; begin u := s + t; Result := u + u end; begin Result := J('a', 'b') + J('c', 'd') "
     "end",
     "258:ababcdcd"},
    {"function K; begin Result := 'k' end; function N(x); var t; begin t := K; Result := x + 1 end; begin "
     "Result := N(1) + N(2) end",
     "20:5"},
    {"var g; procedure P(x); begin g := g + x end; function F(x); begin g := g * x; Result := g end; begin g := "
     "1; P(2); F(5); P(1); Result := g end",
     "20:16"},
    {"procedure Inc2(var x); begin x := x + 2 end; function G(var y); begin Inc2(y); Result := y end; var a; "
     "begin a := 1; Result := G(a) * 10 + a end",
     "20:33"},
    {"function E(n); begin Result := 1; if n > 0 then exit; Result := 2 end; begin Result := E(1) * 10 + E(0) "
     "end",
     "20:12"},
    {"function T(x); begin try Result := x * 2 finally Result := Result + 1 end end; var s; begin s := 0; try s "
     ":= T(3) + T(4) finally s := s * 10 end; Result := s end",
     "20:160"},
    {"function D(x); begin Result := 10 div x end; var s; begin s := 1; try s := D(5) + D(0) except s := s + "
     "100 end; Result := s end",
     "20:101"},
    {"function D(x);\r\nbegin\r\n  Result := 10 div x;\r\nend;\r\nbegin\r\n  Result := D(2) + D(0);\r\nend",
     "runtime error at 3,20: Division by zero when evaluating instruction OperDiv ($0,$0,$0,$0,'').\r\n"
     "Stack content is: [0,Integer:5,Null].\r\nSource position: 3,20"},
    {"function R(n); var a, b; begin Result := R(n + 1) end; begin Result := R(0) end",
     "runtime error at 1,10: Stack overflow when evaluating instruction Prepare ($3,$0,$0,$0,'R').\r\n"
     "Stack content is: [749,Null,Null,Null...].\r\nSource position: 1,10"},
};

TEST(ExecutionForm, EndsAsTheEmittedRecords) {
    for (const Row& row : kRows) {
        const QString source = QString::fromUtf8(row.Source);
        const QString fast = RunOutcome(source, true);
        EXPECT_EQ(fast.toStdString(), row.Outcome) << row.Source;
        EXPECT_EQ(fast, RunOutcome(source, false)) << row.Source;
    }
}

// The hook that Watch turns on sees every record, as the compiler emitted it.
int g_seen = 0;
int g_derivedSeen = 0;
void CountRecord(void*, TsxVirtualMachine& m) {
    ++g_seen;
    if (m.CurrentInstruction() && m.CurrentInstruction()->FDerived) ++g_derivedSeen;
}
void Watch(TsxVirtualMachine& m, void*) {
    m.OnExecHook = {&CountRecord, nullptr};
    m.SetCallExecHookEvent(true);
}

TEST(ExecutionForm, AHookTurnedOnDuringTheRunSeesTheEmittedRecords) {
    TBaseScripter s;
    s.DefineMethod(QStringLiteral("Watch"), 0, tkNone, nullptr, {&Watch, nullptr});
    s.CurrentScript()->SetSourceText(QStringLiteral("var i, n; begin n := 0; for i := 1 to 100 do begin n := "
                                                    "n + i; if i = 50 then Watch end; Result := n end"));
    g_seen = g_derivedSeen = 0;
    EXPECT_EQ(s.Execute().AsInt64(), 5050);
    EXPECT_GT(g_seen, 50 * 5);
    EXPECT_EQ(g_derivedSeen, 0);
}

} // namespace
