// External routines declared in Base Language scripts: refused until the
// host allows native calls, then called in the test library with every
// marshalled type by value and by reference; the "_DLL_" methods they
// become, which leave with their own unit; loaded compiled code.

#include "base_language_support.h"
#include "engine/dll_library.h"
#include "platform/rtl/streams.h"
#include "tests/support/test_paths.h"

#include <gtest/gtest.h>

namespace {

using namespace kv;
using kv::test::TBaseScripter;

// The same text goes into the external clause of each declaration and is compared with FileName()
// and the missing-function message, so the library path has to come back from the engine
// unchanged.
const QString kLibrary = kv::test::BuildPath("KV_NATIVE_TEST_LIBRARY");

// "function Name(args): R; external '<library>' name 'symbol';"
QString Declare(const char* header, const char* symbol) {
    // The three-argument arg() fills all places in one pass, so a percent sign inside the path or
    // header is not taken for a placeholder. The line break at the end lets declarations be joined
    // with +.
    return QStringLiteral("%1; external '%2' name '%3';\r\n")
        .arg(QLatin1String(header), kLibrary, QLatin1String(symbol));
}

// The script's Result as text, or "error: message" for an error the
// script caught.
QString RunScriptWith(TBaseScripter& s, const QString& declarations, const QString& body) {
    // arg() applies to the literal alone, before the declarations are joined on, so their text is
    // never searched for placeholders. The body may hold several statements, as in "x := 40; F(x,
    // 2); Result := x"; all of them run inside the try. A script that does not compile never
    // enters it, so only run-time errors come back as "error: ..." text.
    s.CurrentScript()->SetSourceText(declarations +
                                     QStringLiteral("var x, y;\r\nbegin\r\n  try\r\n    %1;\r\n"
                                                    "  except\r\n    Result := 'error: ' + "
                                                    "LastExceptionMessage;\r\n  end;\r\nend.")
                                         .arg(body));
    // No Compile call precedes this: Execute is relied on to compile the source just set.
    return ScriptValueToString(s.Execute());
}

// Each call builds its own scripter, so table rows can all declare a routine named F without
// meeting the method an earlier row left behind.
QString RunScript(const QString& declarations, const QString& body, bool allowed = true) {
    TBaseScripter s;
    // The switch belongs to the scripter, not to a script, and has to be set before Execute
    // reaches the call.
    s.AllowDLLCalls = allowed;
    return RunScriptWith(s, declarations, body);
}

TsxDLL* DllOf(const TsxCustomScripter& s) {
    // The lookup by class is what makes the unchecked cast valid. Null passes through it and means
    // that the scripter holds no such library, which the unit-removal test relies on.
    return static_cast<TsxDLL*>(s.FindLibraryByClass(LibraryClassOf<TsxDLL>()));
}

TEST(ExternalRoutines, CallsAreRefusedUntilTheHostAllowsThem) {
    const QString add = Declare("function Add(a: Integer; b: Integer): Integer", "kvt_add_int32");
    // The declaration itself compiles without permission. The refusal comes at the call, where the
    // script's own except branch can catch it, hence the "error: " prefix.
    EXPECT_EQ(
        RunScript(add, QStringLiteral("Result := Add(2, 3)"), false),
        QStringLiteral("error: Cannot call external function \"@Add\". DLL calls not allowed in scripter."));
    EXPECT_EQ(RunScript(add, QStringLiteral("Result := Add(2, 3)")), QStringLiteral("5"));
    // Nothing a script names reaches the switch.
    EXPECT_EQ(kv::test::CompileErrorOf(QStringLiteral("begin AllowDLLCalls := True end.")),
              QStringLiteral("Unknown identifier or variable is not declared: 'AllowDLLCalls'.\r\n"
                             "Source position: 1,20"));
}

TEST(ExternalRoutines, DeclarationsBecomeMethodsOfTheDllLibrary) {
    TBaseScripter s;
    // The symbol does not fit these three-parameter headers. That is no matter here because the
    // script is compiled and never run; only the declared shape is looked at.
    s.CurrentScript()->SetSourceText(
        Declare("function F(a, b: Integer; c: Double): Integer", "kvt_add_int32") +
        Declare("procedure P(a: Integer; var b: Integer; c: Double)", "kvt_add_int32") +
        QStringLiteral("begin end."));
    s.Compile();
    TsxDLL* dll = DllOf(s);
    ASSERT_NE(dll, nullptr);
    EXPECT_EQ(dll->LibraryName(), QStringLiteral("_DLL_"));
    EXPECT_EQ(dll->Script(), s.CurrentScript());
    EXPECT_EQ(dll->FileName(), kLibrary);
    const TsxMethod* f = dll->atClass()->MethodByName(QStringLiteral("F"));
    const TsxMethod* p = dll->atClass()->MethodByName(QStringLiteral("P"));
    ASSERT_TRUE(f && p);
    EXPECT_EQ(f->ArgCount(), 3);
    // A function's method reports tkVariant even though the header says Integer, while a procedure
    // reports tkNone. The declared result type cannot be read back from here.
    EXPECT_EQ(f->ResultDataType(), tkVariant);
    EXPECT_EQ(p->ArgCount(), 3);
    EXPECT_EQ(p->ResultDataType(), tkNone);
    // Argument indexes start at zero: 0 is the plain a, 1 is the var parameter b.
    EXPECT_FALSE(p->IsByRefArg(0));
    EXPECT_TRUE(p->IsByRefArg(1));
    // One uses entry says that the unit needs the library.
    const TsxUsedUnits& uses = s.CurrentScript()->UsedUnits();
    // Two routines were declared, yet they share a single entry.
    ASSERT_EQ(uses.Count(), 1);
    EXPECT_EQ(uses.Items(0)->UnitName, QStringLiteral("_DLL_"));
    EXPECT_TRUE(uses.Items(0)->IsDefault);
    EXPECT_FALSE(uses.Items(0)->IsScript);
    // The script has no uses clause, so the entry has no position in the source to report.
    EXPECT_EQ(uses.Items(0)->DeclSourcePos, -1);
}

TEST(ExternalRoutines, ValuesOfEveryTypeFamilyRoundTrip) {
    // Several values sit past a type's range on purpose. 257 passed as Byte arrives as 257 - 256 =
    // 1, and 255 returned as ShortInt reads -1. Half of 4294967294 is 2147483647 only if the
    // argument stays unsigned. The text with #252 counts 5 for PAnsiChar, where that letter takes
    // two UTF-8 bytes, but 4 for PChar, which counts UTF-16 units. The TDateTime row compares
    // inside the script, so no date format enters the expected text.
    const struct {
        const char* Header;
        const char* Symbol;
        const char* Expression;
        const char* Expected;
    } rows[] = {
        {"function F(a: Integer; b: Longint): Integer", "kvt_add_int32", "F(-7, 3)", "-4"},
        {"function F(a: Cardinal): Cardinal", "kvt_half_uint32", "F(4294967294)", "2147483647"},
        // Narrow integers arrive cut to their width and with their sign.
        {"function F(a: ShortInt; b: Integer): Integer", "kvt_offset_int8", "F(-5, 1000)", "995"},
        {"function F(a: Byte; b: Integer): Integer", "kvt_offset_uint8", "F(257, 0)", "1"},
        {"function F(a: SmallInt; b: Integer): Integer", "kvt_offset_int16", "F(-300, 0)", "-300"},
        {"function F(a: Word; b: Integer): Integer", "kvt_offset_uint16", "F(65537, 0)", "1"},
        {"function F(a: Integer): ShortInt", "kvt_int8_of", "F(255)", "-1"},
        {"function F(a: Integer): Byte", "kvt_uint8_of", "F(258)", "2"},
        {"function F(a: Int64): Int64", "kvt_twice_int64", "F(5000000000)", "10000000000"},
        {"function F(a: Comp): Comp", "kvt_twice_comp", "F(21)", "42"},
        {"function F(a: Boolean): Boolean", "kvt_not", "F(False)", "True"},
        // A character result is a one-character text; a byte a number.
        {"function F(c: Char): Char", "kvt_upper_char", "F('q')", "Q"},
        {"function F(c: Char): Char", "kvt_upper_char", "F(98)", "B"},
        {"function F(c: WideChar): WideChar", "kvt_next_wide_char", "F('y')", "z"},
        {"function F(a: Double; b: Extended): Double", "kvt_mul_double", "F(1.5, 3)", "4.5"},
        {"function F(a: Single): Single", "kvt_half_float", "F(5)", "2.5"},
        {"function F(d: TDateTime; n: Integer): TDateTime", "kvt_add_days", "F(2, 3) = 5", "True"},
        {"function F(a, b: Currency): Currency", "kvt_currency_add", "F(1.5, 2.25)", "3.75"},
        // Texts in, as the declared type says.
        {"function F(s: PAnsiChar): Integer", "kvt_strlen8", "F('gr' + #252 + 'n')", "5"},
        {"function F(s: AnsiString): Integer", "kvt_strlen8", "F('abc')", "3"},
        {"function F(s: PChar): Integer", "kvt_strlen16", "F('gr' + #252 + 'n')", "4"},
        {"function F(s: String): Integer", "kvt_strlen16", "F('four')", "4"},
        {"function F(s: WideString): Integer", "kvt_strlen16", "F('abcdef')", "6"},
        {"function F(s: ShortString): Integer", "kvt_short_length", "F('eight...')", "8"},
        // Texts out.
        {"function F: PAnsiChar", "kvt_greeting8", "F", "gr\u00FC\u00DFe"},
        {"function F: PWideChar", "kvt_greeting16", "F", "gr\u00FC\u00DFe"},
        {"function F(s: ShortString): ShortString", "kvt_short_upper", "F('abc')", "ABC"},
        {"function F: String", "kvt_greeting16", "F", "gr\u00FC\u00DFe"},
        // Pointers and objects travel as their addresses.
        {"function F(p: Pointer): Pointer", "kvt_identity", "F(12345)", "12345"},
        {"function F(p: TObject): Pointer", "kvt_identity", "F(nil)", "0"},
        {"function F(v: Variant): Integer", "kvt_variant_kind", "F(2.5)", "5"},
        {"function F(v: Variant): Double", "kvt_variant_real", "F(2.5)", "2.5"},
        {"function F(a: Integer): Variant", "kvt_variant_of_int", "F(77)", "77"},
    };
    // EXPECT lets the remaining rows run after a failure. The expression is printed too because
    // some rows share one header.
    for (const auto& r : rows)
        EXPECT_EQ(RunScript(Declare(r.Header, r.Symbol),
                            QStringLiteral("Result := %1").arg(QLatin1String(r.Expression))),
                  QString::fromUtf8(r.Expected))
            << r.Header << " " << r.Expression;
}

TEST(ExternalRoutines, ByReferenceArgumentsComeBackChanged) {
    // Here the statements set Result themselves after the call, so the test sees what x holds
    // then. In the Currency row 1.5 travels as 15000, which the function returns, and x comes back
    // as 2.5: 15000 + 2.5 = 15002.5. In the String row y is 4, and the text after the call is
    // 'new', giving "new4".
    const struct {
        const char* Header;
        const char* Symbol;
        const char* Statements;
        const char* Expected;
    } rows[] = {
        {"procedure F(var a: Integer; b: Integer)", "kvt_ref_add_int32", "x := 40; F(x, 2); Result := x",
         "42"},
        // A byte comes back as a one-character text.
        {"procedure F(var c: Byte)", "kvt_ref_next_char", "x := 64; F(x); Result := x", "A"},
        {"procedure F(var c: WideChar)", "kvt_ref_next_char", "x := 'a'; F(x); Result := x", "b"},
        {"procedure F(var a: Double)", "kvt_ref_half_double", "x := 5; F(x); Result := x", "2.5"},
        {"procedure F(var a: Int64)", "kvt_ref_twice_int64", "x := 3000000000; F(x); Result := x",
         "6000000000"},
        {"procedure F(var a: Boolean)", "kvt_ref_not", "x := True; F(x); Result := x", "False"},
        // Currency travels as the value times 10000.
        {"function F(var a: Currency): Int64", "kvt_ref_currency_raw", "x := 1.5; y := F(x); Result := y + x",
         "15002.5"},
        // A text variable may be pointed at other characters ...
        {"function F(var s: String): Integer", "kvt_ref_replace_text",
         "x := 'old!'; y := F(x); Result := x + IntToStr(y)", "new4"},
        // ... or have its own changed in place.
        {"procedure F(var s: PChar)", "kvt_ref_upper_pchar", "x := 'abc'; F(x); Result := x", "ABC"},
        {"procedure F(var v: Variant; a: Integer)", "kvt_variant_set_int",
         "x := 'text'; F(x, 9); Result := x + 1", "10"},
    };
    for (const auto& r : rows)
        EXPECT_EQ(RunScript(Declare(r.Header, r.Symbol), QString::fromLatin1(r.Statements)),
                  QString::fromUtf8(r.Expected))
            << r.Header;
}

TEST(ExternalRoutines, TheBridgesErrorsReachTheScript) {
    // All four declarations compile; the errors appear at the call. Arguments are numbered from
    // zero, so the untyped b is #1. The last row is written out because it has no name clause,
    // which Declare would add. In the check after the table an inner try swallows the error, so
    // that Result can still be set from x.
    const struct {
        QString Declaration;
        const char* Call;
        QString Expected;
    } rows[] = {
        {Declare("function F(a: Interface): Integer", "kvt_identity"), "F(nil)",
         QStringLiteral("Argument #0 value (vtInterface) not supported")},
        {Declare("function F(a: Integer; b): Integer", "kvt_add_int32"), "F(1, 2)",
         QStringLiteral("Argument #1 value (-1) not supported")},
        {Declare("function F: Integer", "kvt_missing"), "F",
         QStringLiteral("Function kvt_missing not found in library %1").arg(kLibrary)},
        {QStringLiteral("function F: Integer; external 'libkv_no_such_library.so';\r\n"), "F",
         QStringLiteral("Cannot load library libkv_no_such_library.so")},
    };
    for (const auto& r : rows)
        EXPECT_EQ(RunScript(r.Declaration, QStringLiteral("Result := %1").arg(QLatin1String(r.Call))),
                  QStringLiteral("error: ") + r.Expected);
    // A refused call leaves a by-reference argument as it was.
    EXPECT_EQ(RunScript(Declare("procedure F(var a: Integer; b: Interface)", "kvt_ref_add_int32"),
                        QStringLiteral("x := 5; try F(x, nil) except end; Result := x")),
              QStringLiteral("5"));
}

TEST(ExternalRoutines, RoutinesLeaveWithTheirOwnUnit) {
    TBaseScripter s;
    s.AllowDLLCalls = true;
    // Taken before AddScript, so first is the original unit whichever one is current afterwards.
    TsxScript* first = s.CurrentScript();
    TsxScript* second = s.AddScript();
    // Twice(2) + Add(1, 2) is 4 + 3 = 7, the value expected once this unit's Add is in force
    // again.
    first->SetSourceText(Declare("function Twice(a: Int64): Int64", "kvt_twice_int64") +
                         Declare("function Add(a, b: Integer): Integer", "kvt_add_int32") +
                         QStringLiteral("begin Result := Twice(2) + Add(1, 2) end."));
    // The order of the two Compile calls decides which Add wins, so first has to be compiled
    // before second.
    first->Compile();
    // The later declaration of a name is the one its method runs.
    second->SetSourceText(Declare("function Add(a: Int64): Int64", "kvt_twice_int64") +
                          QStringLiteral("begin Result := Add(5) end."));
    second->Compile();
    TsxDLL* dll = DllOf(s);
    ASSERT_NE(dll, nullptr);
    // Script() now names the unit compiled last, although first still has routines in the library.
    EXPECT_EQ(dll->Script(), second);

    // The first unit goes: the second's routines stay.
    first->Clear();
    // The same library object stays. Twice had only first as its declarer and goes; Add is still
    // declared by second.
    EXPECT_EQ(DllOf(s), dll);
    EXPECT_EQ(dll->atClass()->MethodByName(QStringLiteral("Twice")), nullptr);
    ASSERT_NE(dll->atClass()->MethodByName(QStringLiteral("Add")), nullptr);
    s.SetCurrentScript(second);
    // Add(5) gives 10 through the doubling function, so the method is second's one-argument Add.
    EXPECT_EQ(ScriptValueToString(s.Execute()), QStringLiteral("10"));

    // Compiled again, the first unit's Add is the method again, and when
    // the second goes its own Add stays.
    first->Compile();
    // Both units declare Add at this point, so removing second must take away only its own
    // declaration.
    s.RemoveScript(second);
    ASSERT_NE(dll->atClass()->MethodByName(QStringLiteral("Add")), nullptr);
    EXPECT_EQ(dll->Script(), first);
    s.SetCurrentScript(first);
    // No source was set again after Clear, so the 7 also shows that Clear leaves the source text
    // in place.
    EXPECT_EQ(ScriptValueToString(s.Execute()), QStringLiteral("7"));

    // With the last declaring unit the library leaves the scripter.
    first->Clear();
    // Looked up afresh instead of through dll, which is not to be followed once the library has
    // left.
    EXPECT_EQ(DllOf(s), nullptr);
}

TEST(ExternalRoutines, LoadedCompiledCodeCallsThemWithoutCompiling) {
    TMemoryStream code;
    {
        // The inner scope ends the writer before the reader exists, so the reader can draw on
        // nothing but the stream.
        TBaseScripter writer;
        writer.CurrentScript()->SetSourceText(
            Declare("procedure Inc(var a: Integer; b: Integer)", "kvt_ref_add_int32") +
            QStringLiteral("var x;\r\nbegin x := 1; Inc(x, 41); Result := x end."));
        // Saving without an earlier Compile or Execute relies on the save to compile the source.
        writer.SaveCodeToStream(&code);
    }
    TBaseScripter reader;
    // The writer never allowed native calls; permission is given by the scripter that runs the
    // code.
    reader.AllowDLLCalls = true;
    // Writing left the position at the end of the data, so the stream is rewound before reading.
    code.SetPosition(0);
    reader.LoadCodeFromStream(&code);
    EXPECT_EQ(ScriptValueToString(reader.Execute()), QStringLiteral("42"));
    // Loading again adds no second entry to the uses list.
    TMemoryStream again;
    // The reader was never given a source text, so this saves code that was itself loaded, uses
    // entry included.
    reader.SaveCodeToStream(&again);
    again.SetPosition(0);
    reader.LoadCodeFromStream(&again);
    EXPECT_EQ(reader.CurrentScript()->UsedUnits().Count(), 1);
    // The second load replaces code that has already run, and the call must still reach the
    // library: 1 + 41 = 42.
    EXPECT_EQ(ScriptValueToString(reader.Execute()), QStringLiteral("42"));
}

} // namespace
