// The "General" library from Base Language scripts, one table per family of
// routines, under pinned format settings and a fixed clock.

#include "engine/script_library.h"
#include "languages/general_library.h"
#include "languages/general_library_files.h"
#include "library_support.h"
#include "tests/support/case_names.h"

#include <gtest/gtest.h>

namespace kv::test {
namespace {

// Evaluates expressions and small programs that call the library and compares the texts, value
// kinds and errors that come back. Two tables drive parameterized tests, one for results and one
// for error texts; their fixtures pin the format settings and the clock before an expression runs,
// so the expected texts hold on any machine. Whole programs follow where one expression is not
// enough: variables written back, dialogs, caught exceptions, interpreted text and object
// ownership. The last test reads the registration itself, without running a script.
struct TCase {
    const char* Expression;
    // The result converted to text, whatever its kind: a Boolean reads True or False, and Null
    // cannot be told from an empty text.
    const char* Expected;
};

class GeneralLibrary : public ::testing::TestWithParam<TCase> {
protected:
    // Lives as long as the fixture, so the settings are in force during the evaluation. The tables
    // rely on a decimal point, a comma between thousands, year-month-day dates and a clock at noon
    // on 2024-02-29.
    TPinnedSettings FSettings;
};

TEST_P(GeneralLibrary, GivesThePlatformsResult) {
    // Both texts are read as UTF-8, which the rows with umlauts need.
    EXPECT_EQ(EvalText(QString::fromUtf8(GetParam().Expression)), QString::fromUtf8(GetParam().Expected))
        << GetParam().Expression;
}

// The plain case routines change ASCII letters alone, the Ansi ones ä as well. CompareStr goes by
// character code, so a (97) is above B (66), while CompareText ignores case and puts it below.
// Copy without a count takes the rest and treats index 0 as 1. Chr keeps the low 16 bits: 65601 -
// 65536 = 65, the letter A. SetOf sets one bit per element, so 0 and 3 give 1 + 8 = 9, and the bit
// number wraps at 32, so 33 sets bit 1 and gives 2.
INSTANTIATE_TEST_SUITE_P(
    Texts, GeneralLibrary,
    ::testing::Values(TCase{"UpperCase('aäb')", "AäB"}, TCase{"LowerCase('AÄB')", "aÄb"},
                      TCase{"AnsiUpperCase('aäb')", "AÄB"}, TCase{"AnsiLowerCase('AÄB')", "aäb"},
                      TCase{"CompareStr('a', 'B') > 0", "True"}, TCase{"CompareText('a', 'B') < 0", "True"},
                      TCase{"CompareText('abc', 'ABC')", "0"},
                      TCase{"AnsiCompareText('abc', 'ABD') < 0", "True"}, TCase{"Trim(#9' x '#13)", "x"},
                      TCase{"TrimLeft('  x ')", "x "}, TCase{"TrimRight(' x  ')", " x"},
                      TCase{"IsValidIdent('_ä1')", "True"}, TCase{"IsValidIdent('1a')", "False"},
                      TCase{"IsValidIdent('a.b')", "False"}, TCase{"Copy('abcdef', 3)", "cdef"},
                      TCase{"Copy('abc', 0, 2)", "ab"}, TCase{"Copy('abc', 5, 1)", ""},
                      TCase{"Copy('abc', 2, -1)", ""}, TCase{"Pos('', 'abc')", "0"},
                      TCase{"Pos('c', 'abcabc')", "3"}, TCase{"Length(1234)", "4"},
                      TCase{"Length([1, 2, 3])", "3"}, TCase{"Length(VarArrayCreate([1, 3], 12))", "3"},
                      TCase{"Chr(65601)", "A"}, TCase{"Ord(True)", "-1"}, TCase{"Ord('A')", "65"},
                      TCase{"Ord('')", "0"}, TCase{"Ord(2.5)", "0"}, TCase{"VarToStr(Null)", ""},
                      TCase{"SetOf([0, 3])", "9"}, TCase{"SetOf([33])", "2"}),
    NameCasesBy(&TCase::Expression));

// Round takes a half to the even neighbour, so 2.5 gives 2 and 3.5 gives 4, while FormatFloat
// rounds 1.005 up although the nearest double lies just below it. Trunc and Int cut towards zero.
// IntToHex shows -1 as 32 bits, and the digit count is a minimum, not a limit. In Format, a number
// before the colon picks the argument, a minus aligns to the left, and a star takes the width from
// the argument list: width 4 puts two spaces before 42.
INSTANTIATE_TEST_SUITE_P(
    Numbers, GeneralLibrary,
    ::testing::Values(TCase{"IntToStr(-9000000000)", "-9000000000"}, TCase{"IntToHex(255, 4)", "00FF"},
                      TCase{"IntToHex(-1, 2)", "FFFFFFFF"}, TCase{"IntToHex(5000000000, 1)", "12A05F200"},
                      TCase{"StrToInt(' -12')", "-12"}, TCase{"StrToInt('$FF')", "255"},
                      TCase{"StrToIntDef('x', 7)", "7"}, TCase{"FloatToStr(0.1)", "0.1"},
                      TCase{"FloatToStr(1E20)", "1E20"}, TCase{"FormatFloat('0.00', 1.005)", "1.01"},
                      TCase{"FormatFloat('#,##0.0', 1234567.25)", "1,234,567.3"},
                      TCase{"StrToFloat('2.5E3')", "2500"}, TCase{"Format('%d-%s', [5, 'x'])", "5-x"},
                      TCase{"Format('%1:s %0:-4d|', [7, 'a'])", "a 7   |"},
                      TCase{"Format('%.3f %*d', [3.14159, StrToInt('4'), 42])", "3.142   42"},
                      TCase{"Format('%x %u', [255, 3000000000])", "FF 3000000000"}, TCase{"Round(2.5)", "2"},
                      TCase{"Round(3.5)", "4"}, TCase{"Round(-2.5)", "-2"}, TCase{"Trunc(-2.7)", "-2"},
                      TCase{"Abs(-3)", "3"}, TCase{"Sqr(3)", "9"}, TCase{"Sqrt(16)", "4"},
                      TCase{"Frac(-2.5)", "-0.5"}, TCase{"Int(-2.5)", "-2"},
                      TCase{"Exp(0) + Ln(1) + Sin(0) + Cos(0) + ArcTan(0)", "2"}, TCase{"Odd(3)", "True"},
                      TCase{"Odd(-4)", "False"}, TCase{"Random(1)", "0"}, TCase{"Random >= 0", "True"},
                      TCase{"Random < 1", "True"}, TCase{"VarIsNull(Null)", "True"},
                      TCase{"VarIsNull(0)", "False"}),
    NameCasesBy(&TCase::Expression));

// A date is the number of days since 1899-12-30 and its fraction the time of day, so 0.75 is
// 18:00. Days of the week count from Sunday as 1, which makes day 0, a Saturday, 7. IncMonth cuts
// the day to the length of the target month: 31 March 2024 less 13 months is 28 February 2023.
// DateTimeToStr leaves out a time of midnight. The slash in a format stands for the date
// separator, here a hyphen.
INSTANTIATE_TEST_SUITE_P(
    Dates, GeneralLibrary,
    ::testing::Values(TCase{"FloatToStr(EncodeDate(1899, 12, 30))", "0"},
                      TCase{"FloatToStr(EncodeDate(2000, 1, 1))", "36526"},
                      TCase{"FloatToStr(EncodeDate(1, 1, 1))", "-693593"},
                      TCase{"FloatToStr(EncodeDate(9999, 12, 31))", "2958465"},
                      TCase{"DateToStr(EncodeDate(2024, 2, 29))", "2024-02-29"},
                      TCase{"DayOfWeek(EncodeDate(2000, 1, 1))", "7"}, TCase{"DayOfWeek(0)", "7"},
                      TCase{"IsLeapYear(1900)", "False"}, TCase{"IsLeapYear(2000)", "True"},
                      TCase{"DateToStr(IncMonth(EncodeDate(2024, 1, 31), 1))", "2024-02-29"},
                      TCase{"DateToStr(IncMonth(EncodeDate(2024, 3, 31), -13))", "2023-02-28"},
                      TCase{"FloatToStr(EncodeTime(12, 0, 0, 0))", "0.5"},
                      TCase{"TimeToStr(EncodeTime(6, 5, 4, 3))", "06:05:04"},
                      TCase{"DateTimeToStr(EncodeDate(2024, 2, 29))", "2024-02-29"},
                      TCase{"DateTimeToStr(EncodeDate(2024, 2, 29) + 0.75)", "2024-02-29 18:00:00"},
                      TCase{"FormatDateTime('dd/mm/yy hh:nn ampm', 45351.75)", "29-02-24 06:00 PM"},
                      TCase{"FloatToStr(StrToDate('2024-2-29'))", "45351"},
                      TCase{"FloatToStr(StrToTime('18:00'))", "0.75"},
                      TCase{"FloatToStr(StrToDateTime('2024-02-29 06:00'))", "45351.25"},
                      TCase{"FloatToStr(Date)", "45351"}, TCase{"FloatToStr(Time)", "0.5"},
                      TCase{"FloatToStr(Now)", "45351.5"}),
    NameCasesBy(&TCase::Expression));

struct TErrorCase {
    const char* Statement;
    // The exception's class and its message, joined by a colon and a space.
    const char* Error;
};

class GeneralLibraryErrors : public ::testing::TestWithParam<TErrorCase> {
protected:
    TPinnedSettings FSettings;
};

TEST_P(GeneralLibraryErrors, RaiseThePlatformsErrors) {
    EXPECT_EQ(ErrorOf(QString::fromUtf8(GetParam().Statement)), QString::fromUtf8(GetParam().Error))
        << GetParam().Statement;
}

// The class matters as much as the text: conversions and arithmetic raise the platform's classes,
// the scripter's own checks EsxRuntimeError. 3000000000 is refused because StrToInt stops at
// 2147483647, and a decimal comma because the pinned settings use a point. Bounds for
// VarArrayCreate come in pairs, so three numbers fail. Format wants an array of variants; an array
// with integer elements is refused like a single number.
INSTANTIATE_TEST_SUITE_P(
    All, GeneralLibraryErrors,
    ::testing::Values(
        TErrorCase{"x := StrToInt('12a')", "EConvertError: '12a' is not a valid integer value"},
        TErrorCase{"x := StrToInt('3000000000')", "EConvertError: '3000000000' is not a valid integer value"},
        TErrorCase{"x := StrToFloat('1,5')", "EConvertError: '1,5' is not a valid floating point value"},
        TErrorCase{"x := StrToDate('29.02.2024')", "EConvertError: '29.02.2024' is not a valid date"},
        TErrorCase{"x := StrToTime('25:00')", "EConvertError: '25:00' is not a valid time"},
        TErrorCase{"x := StrToDateTime('x')", "EConvertError: 'x' is not a valid date and time"},
        TErrorCase{"x := EncodeDate(2023, 2, 29)", "EConvertError: Invalid argument to date encode"},
        // Checked before any narrowing: 67556 is no year 2020.
        TErrorCase{"x := EncodeDate(67556, 1, 1)", "EConvertError: Invalid argument to date encode"},
        TErrorCase{"x := EncodeTime(24, 0, 0, 0)", "EConvertError: Invalid argument to time encode"},
        TErrorCase{"x := Format('%d', 5)",
                   "EsxRuntimeError: Format function expects second argument as a variant vector"},
        TErrorCase{"x := Format('%d', VarArrayCreate([0, 0], 3))",
                   "EsxRuntimeError: Format function expects second argument as a variant vector"},
        TErrorCase{"x := Format('%s', [Null])", "EsxRuntimeError: Illegal argument to Format function"},
        TErrorCase{"x := Format('%d', [True])",
                   "EConvertError: Format '%d' invalid or incompatible with argument"},
        TErrorCase{"x := Format('%d %d', [1])", "EConvertError: No argument for format '%d %d'"},
        TErrorCase{"x := VarArrayCreate(5, 12)", "EsxRuntimeError: Invalid array dimension"},
        TErrorCase{"x := VarArrayCreate([0, 1, 2], 12)",
                   "EVariantArrayCreateError: Error creating variant or safe array"},
        TErrorCase{"x := VarArrayCreate([0, 1], 99)",
                   "EVariantArrayCreateError: Error creating variant or safe array"},
        TErrorCase{"Raise('boom')", "EsxRuntimeError: boom"},
        TErrorCase{"x := Ln(0)", "EZeroDivide: Floating point division by zero"},
        TErrorCase{"x := Sqrt(-1)", "EInvalidOp: Invalid floating point operation"},
        TErrorCase{"x := Round(1E300)", "EInvalidOp: Invalid floating point operation"},
        TErrorCase{
            "x := CreateOleObject('Word.Application')",
            "EsxRuntimeError: Cannot create automation object 'Word.Application': OLE automation is not "
            "available"},
        TErrorCase{"Scripter.Free",
                   "EsxRuntimeError: Cannot free TsxCustomScripter: the scripter depends on it"}),
    NameCasesBy(&TErrorCase::Statement));

TEST(GeneralLibraryVariables, RoutinesWriteBackIntoVariables) {
    TPinnedSettings settings;
    // Delete takes three characters from position 2, leaving a, e and f. Index 0 deletes nothing,
    // unlike Copy, which reads it as 1.
    EXPECT_EQ(ScriptValueToString(RunBase("var s, t; begin s := 'abcdef'; Delete(s, 2, 3); t := 'abc'; "
                                          "Delete(t, 0, 1); Result := s + '|' + t; end.")),
              QStringLiteral("aef|abc"));
    // Insert moves an index out of range to the nearest end: 9 appends the X and 0 puts the Y in
    // front. An empty text changes nothing.
    EXPECT_EQ(ScriptValueToString(RunBase("var s; begin s := 'ab'; Insert('X', s, 9); Insert('Y', s, 0); "
                                          "Insert('', s, 2); Result := s; end.")),
              QStringLiteral("YabX"));
    // Values of the 32-bit range wrap as the platform's do; a larger value
    // is counted on, not cut to its low half.
    EXPECT_EQ(ScriptValueToString(
                  RunBase("var i, j, k; begin i := 2147483647; Inc(i); j := -2147483648; Dec(j); "
                          "k := 5000000000; Inc(k); Result := IntToStr(i) + ' ' + IntToStr(j) + ' ' "
                          "+ IntToStr(k); end.")),
              QStringLiteral("-2147483648 2147483647 5000000001"));
    // The seven variables come back in one array, so that the kind of each can be checked as well
    // as its value.
    const TScriptValue parts =
        RunBase("var y, m, d, h, n, s, z; begin DecodeDate(EncodeDate(2024, 2, 29), y, m, d); "
                "DecodeTime(EncodeTime(23, 59, 58, 999), h, n, s, z); "
                "Result := [y, m, d, h, n, s, z]; end.");
    QStringList texts;
    for (const TScriptValue& v : parts.ArrayItems()) {
        EXPECT_EQ(v.VType(), varWord);
        texts << ScriptValueToString(v);
    }
    EXPECT_EQ(texts.join(u' '), QStringLiteral("2024 2 29 23 59 58 999"));
    // A constant is no variable.
    EXPECT_TRUE(CompileErrorOf("begin Inc(5) end")
                    .startsWith(QStringLiteral("Method 'Inc' expects variable reference")));
}

TEST(GeneralLibraryValues, ResultsHaveTheRegisteredKinds) {
    TPinnedSettings settings;
    // The kind is checked on the value itself, since as text the double 3 and the integer 3 look
    // the same.
    EXPECT_EQ(Eval("Abs(-3)").VType(), varDouble);
    EXPECT_EQ(Eval("Int(2.5)").VType(), varDouble);
    EXPECT_EQ(Eval("Round(2.5)").VType(), varInt64);
    EXPECT_EQ(Eval("Ord('A')").VType(), varInt64);
    EXPECT_EQ(Eval("DayOfWeek(0)").VType(), varWord);
    EXPECT_EQ(Eval("EncodeDate(2000, 1, 1)").VType(), varDate);
    // Random has two forms: with a limit it gives an integer, without one a double.
    EXPECT_EQ(Eval("Random(10)").VType(), varInteger);
    EXPECT_EQ(Eval("Random").VType(), varDouble);
    // The bounds are read in pairs, 0 to 2 and 1 to 4, which makes two dimensions.
    const TScriptValue a = Eval("VarArrayCreate([0, 2, 1, 4], 12)");
    EXPECT_EQ(a.ArrayDimCount(), 2);
    // Dimensions count from 1, so 2 asks for the upper bound of the pair 1 to 4.
    EXPECT_EQ(EvalText("VarArrayHighBound(VarArrayCreate([0, 2, 1, 4], 12), 2)"), QStringLiteral("4"));
    // Low and High follow the array's own bounds: 7 - 3 = 4.
    EXPECT_EQ(EvalText("High(VarArrayCreate([3, 7], 12)) - Low(VarArrayCreate([3, 7], 12))"),
              QStringLiteral("4"));
    EXPECT_EQ(Eval("VarArrayCreate([0, 1], 3)").ArrayElementType(), varInteger);
}

TEST(GeneralLibraryDialogs, GoThroughTheInstalledService) {
    TAnsweringScriptDialogs dialogs;
    // One answer for two questions: the first InputQuery takes it, the second finds none, returns
    // False and leaves v alone.
    dialogs.Answers.push_back({true, QStringLiteral("Ann")});
    const TScriptValue r = RunBase("var v, ok1, ok2; begin ShowMessage('Hello'); Beep; v := 'guest'; "
                                   "ok1 := InputQuery('Login', 'Name', v); Result := v; "
                                   "ok2 := InputQuery('Again', 'Name', v); "
                                   "Result := VarToStr(ok1) + ' ' + VarToStr(ok2) + ' ' + v; end.");
    EXPECT_EQ(ScriptValueToString(r), QStringLiteral("True False Ann"));
    EXPECT_EQ(dialogs.Shown, QStringList{QStringLiteral("Hello")});
    // The second question offers Ann as its default, which shows that the first answer had already
    // been written into v.
    EXPECT_EQ(dialogs.Asked,
              (QStringList{QStringLiteral("Login|Name|guest"), QStringLiteral("Again|Name|Ann")}));
    EXPECT_EQ(dialogs.Beeps, 1);
}

TEST(GeneralLibraryExceptions, LastExceptionDescribesTheCaughtError) {
    const TScriptValue r =
        RunBase("var x;\r\nbegin\r\n  try\r\n    x := StrToInt('z');\r\n  except\r\n"
                "    Result := LastExceptionClassName + '|' + LastExceptionMessage + '|' + "
                "IntToStr(LastExceptionLine) + '|' + IntToStr(LastExceptionHelpContext);\r\n"
                "  end;\r\nend.");
    EXPECT_EQ(ScriptValueToString(r), QStringLiteral("EConvertError|'z' is not a valid integer value|4|0"));
    // Writing the property is already refused when the script is compiled.
    EXPECT_TRUE(CompileErrorOf("begin LastExceptionMessage := 'x' end")
                    .startsWith(QStringLiteral("Property 'LastExceptionMessage' cannot be written")));
}

// The text runs in the running routine: it sees and changes its locals,
// the unit's globals and routines, and the routine goes on afterwards.
TEST(GeneralLibraryInterpret, RunsTheTextInTheRunningRoutine) {
    // The text reads a as 20 and sets it to 2 * 20 + 1 = 41, which it also stores in g. The next
    // statement of Run then sees both changes: g gives 41 and a + 1 gives 42.
    EXPECT_EQ(
        ScriptValueToString(RunBase(
            "var g;\r\nfunction Twice(n: Integer): Integer;\r\nbegin\r\n  Result := 2 * n;\r\nend;\r\n"
            "procedure Run;\r\nvar a;\r\nbegin\r\n  a := 20;\r\n"
            "  Interpret('a := Twice(a) + 1; g := a');\r\n  g := IntToStr(g) + '/' + IntToStr(a + 1);\r\n"
            "end;\r\nbegin\r\n  g := 0;\r\n  Run;\r\n  Result := g;\r\nend.")),
        QStringLiteral("41/42"));
    // An error inside the text leaves Interpret with its own class and message. The quotes are
    // doubled because the text is itself a script literal.
    EXPECT_EQ(ErrorOf("Interpret('x := StrToInt(''q'')')"),
              QStringLiteral("EConvertError: 'q' is not a valid integer value"));
}

// A class whose registry entry has no Create of its own, and one that its
// default constructor cannot make.
class TCounted : public TObject {
    KV_OBJECT(TCounted, TObject)
public:
    TCounted() { ++Alive; }
    ~TCounted() override { --Alive; }
    // Objects alive at the moment, over the whole program. A test that leaves one behind would
    // upset the counts of the others.
    static inline int Alive = 0;
};
class TNeedsArgument : public TObject {
    KV_OBJECT(TNeedsArgument, TObject)
public:
    // With this constructor declared, the class has no default one, so there is nothing for a
    // plain Create to call.
    explicit TNeedsArgument(int) {}
};

TEST(GeneralLibraryObjects, CreateAndFreeOnTheRootClass) {
    TBaseScripter s;
    // The classes have to be known to the scripter before a source naming them is compiled.
    s.DefineClass(TCounted::StaticClass());
    s.DefineClass(TNeedsArgument::StaticClass());
    s.CurrentScript()->SetSourceText(
        QStringLiteral("var o: TCounted; n: TCounted;\r\nbegin\r\n  o := TCounted.Create;\r\n"
                       "  Result := o;\r\n  n := nil;\r\n  n.Free;\r\nend."));
    // The script hands its object out through Result. Calling Free on the nil variable n does
    // nothing, so the run gets this far.
    TObject* made = ScriptValueToObject(s.Execute());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->ClassType(), TCounted::StaticClass());
    // The object outlives the run that made it; the end of a script does not free what it created.
    EXPECT_EQ(TCounted::Alive, 1);
    s.CurrentScript()->SetSourceText(
        QStringLiteral("var o: TCounted;\r\nbegin\r\n  o := TCounted.Create;\r\n  "
                       "o.Free;\r\nend."));
    s.Execute();
    // The second script made and freed an object of its own, so the one left is still the first.
    EXPECT_EQ(TCounted::Alive, 1);
    // No script freed this object, so the test has to.
    delete made;
    s.CurrentScript()->SetSourceText(
        QStringLiteral("var x;\r\nbegin\r\n  try\r\n    x := TNeedsArgument.Create;\r\n"
                       "  except\r\n    Result := LastExceptionMessage;\r\n  end;\r\nend."));
    // The error is raised while the script runs, so its own except block can catch it.
    EXPECT_EQ(ScriptValueToString(s.Execute()), QStringLiteral("Class TNeedsArgument cannot be created"));
}

TEST(GeneralLibraryObjects, FreeIsTheScriptsOnlyForWhatItMade) {
    TBaseScripter s;
    s.DefineClass(TCounted::StaticClass());
    // This object lives on the stack, so a script that managed to free it would delete memory that
    // was not allocated by new.
    TCounted host;
    s.AddObject(QStringLiteral("Host1"), &host);
    // Counts the host object too; each row must return to this number.
    const int alive = TCounted::Alive;
    // Runs a source and returns the message of a scripter error, or an empty text if it ran
    // through. An exception of another type is not caught and fails the test.
    const auto errorOf = [&](const char* source) {
        s.CurrentScript()->SetSourceText(QString::fromUtf8(source));
        try {
            s.Execute();
        } catch (const EsxScripterRuntime& e) {
            return e.OriginalMessage();
        }
        return QString();
    };
    // The rows share one scripter, so each also runs after the refusals before it. In the
    // AssignFile row the object belongs to the library, yet the script may free it, since its own
    // call made it.
    const struct {
        const char* Source;
        const char* Error; // the start of the message; none: it ran
    } rows[] = {
        // The host's object.
        {"Host1.Free", "Cannot free TCounted: the script does not own it"},
        // What the script made it frees, once.
        {"var o; begin o := TCounted.Create; o.Free end.", nullptr},
        {"var f; begin AssignFile(f, 'x'); f.Free end.", nullptr},
        {"var o; begin o := TCounted.Create; o.Free; o.Free end.", "Invalid object reference"},
    };
    for (const auto& r : rows) {
        const QString error = errorOf(r.Source);
        // Only the start is compared, so the message may go on after the expected text.
        if (r.Error)
            EXPECT_TRUE(error.startsWith(QString::fromUtf8(r.Error))) << r.Source << ": " << error.toStdString();
        else
            EXPECT_EQ(error, QString()) << r.Source;
        // Catches both mistakes: a host object that was freed lowers the count, an object the
        // script leaves behind raises it.
        EXPECT_EQ(TCounted::Alive, alive) << r.Source;
    }
}

TEST(GeneralLibraryObjects, AScriptReadsAndWritesTheScriptersEventOptions) {
    TBaseScripter s;
    // Result takes EventSupport before the last statement switches it off, so the first check sees
    // the starting value and the last one the change.
    s.CurrentScript()->SetSourceText(QStringLiteral(
        "begin\r\n  Result := Scripter.EventSupport;\r\n  Scripter.EventSetMode := 2;\r\n"
        "  Scripter.EventUnsetMode := 3;\r\n  Scripter.EventSupport := False;\r\nend."));
    EXPECT_TRUE(s.Execute().AsBoolean());
    // The script writes plain numbers; 2 and 3 must arrive as these enumeration values.
    EXPECT_EQ(s.EventSetMode, esAddEventOnBottom);
    EXPECT_EQ(s.EventUnsetMode, euPreviousEvent);
    EXPECT_FALSE(s.EventSupport());
}

TEST(GeneralLibraryRegistration, RoutinesInTheirOrderWithTheirHints) {
    TBaseScripter s;
    TsxClass* cls = s.ClassByName(QStringLiteral("TsxSystemLibrary"));
    ASSERT_NE(cls, nullptr);
    // Stops the test on a wrong count, because the checks below reach for index 89, the last of
    // 90. A routine added to the library changes this number and perhaps the last name.
    ASSERT_EQ(cls->Methods().Count(), 90);
    EXPECT_EQ(cls->Methods().Items(0)->Name(), QStringLiteral("UpperCase"));
    EXPECT_EQ(cls->Methods().Items(89)->Name(), QStringLiteral("FileSize"));
    const TsxMethod* copy = cls->MethodByName(QStringLiteral("Copy"));
    EXPECT_EQ(copy->ArgCount(), 3);
    // One argument may be left out, which is why Copy works with just a text and an index.
    EXPECT_EQ(copy->DefArgCount(), 1);
    EXPECT_EQ(copy->ArgDefs().Items(1)->Name(), QStringLiteral("Index"));
    EXPECT_EQ(copy->ArgDefs().Items(1)->DataTypeName(), QStringLiteral("integer"));
    const TsxMethod* decode = cls->MethodByName(QStringLiteral("DecodeTime"));
    // Bit 0 stands for the first argument. The time is passed by value, so its bit is clear; the
    // next four bits mark the variables that receive the parts.
    EXPECT_EQ(decode->ByRefArgMask(), 0b11110u);
    EXPECT_EQ(cls->MethodByName(QStringLiteral("AssignFile"))->ResultClass(), TFileClass::StaticClass());
    EXPECT_EQ(cls->Properties().Count(), 5);
    // The scripter reports the column as not writeable, in line with the compile error for
    // LastExceptionMessage.
    EXPECT_FALSE(cls->PropertyByName(QStringLiteral("LastExceptionCol"))->Writeable());
}

} // namespace
} // namespace kv::test
