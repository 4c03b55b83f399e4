// The Basic language: every statement and declaration run, the compile
// errors with their positions, comments and directives, literals as
// instructions, host objects made with new, and a scripter whose units are
// written in the three languages.

#include "base_language_support.h"
#include "engine/class_registry.h"
#include "languages/basic/basic_grammar.h"
#include "languages/basic/basic_script.h"
#include "languages/fmx/script_form.h"
#include "languages/fmx/scripter_init.h"
#include "languages/product_scripter.h"
#include "tests/support/test_paths.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

using namespace kv;
using kv::test::Listing;

namespace {

// The tests below feed Basic source to a scripter, run or compile it, and compare the result, the
// error text, the instruction list or the stored unit information with literal expectations. Most
// go through Outcome, which turns a value and an exception alike into text, so one table can mix
// both. This class is the scripter they share: its units come from TsxBasicScript::Create, with
// the two option flags set to true. The host class tests add TBox, whose objects belong to Boxes()
// and must be released there after a run.
class TBasicScripter : public TsxCustomScripter {
public:
    TBasicScripter() : TsxCustomScripter(nullptr, Setup()) {}

private:
    static TScripterSetup Setup() {
        // This runs while the argument of the base constructor is evaluated, so the libraries are
        // registered before the scripter exists.
        RegisterStandardLibraries();
        return TScripterSetup{&TsxBasicScript::Create, true, true};
    }
};

// The result as text, or the error's message.
QString Outcome(TsxCustomScripter& s, const QString& source) {
    // Replacing the text lets one scripter run several sources in turn; classes defined on it
    // beforehand stay usable, which the host tests rely on.
    s.CurrentScript()->SetSourceText(source);
    try {
        return s.Execute().AsString();
    } catch (const EsxScripterRuntime& e) {
        // Handlers are tried in order, so the runtime one stands before the general one. It gives
        // the message without a position behind a "runtime: " prefix, while a compile error keeps
        // its position text.
        return QStringLiteral("runtime: ") + e.OriginalMessage();
    } catch (const Exception& e) {
        return e.Message();
    }
}

QString Outcome(const char* source) {
    // A fresh scripter for each source keeps the globals and routines of one row out of the next.
    TBasicScripter s;
    return Outcome(s, QString::fromUtf8(source));
}

QString At(const char* message, int row, int col) {
    // The message is passed without its final full stop: At("Syntax error", 1, 8) gives "Syntax
    // error.", a line break and "Source position: 1,8". The two arg calls bind to the literal
    // before the strings are joined, so a percent sign in the message would stay as it is.
    return QString::fromUtf8(message) + QStringLiteral(".\r\nSource position: %1,%2").arg(row).arg(col);
}

QString Shown(QString text) {
    // The parameter is a copy, so replacing in place leaves the caller's text alone. This form
    // serves failure output; comparisons use the text with its real line breaks.
    return text.replace(QLatin1String("\r\n"), QLatin1String(" / "));
}

struct TRunRow {
    const char* Source;
    const char* Expected;
};

void ExpectOutcomes(const std::vector<TRunRow>& rows) {
    for (const TRunRow& r : rows) {
        // Kept in a variable because it is both compared and printed; calling Outcome again would
        // run the script a second time.
        const QString outcome = Outcome(r.Source);
        EXPECT_EQ(outcome, QString::fromUtf8(r.Expected)) << Shown(QString::fromUtf8(r.Source)).toStdString()
                                                          << "\n gives " << Shown(outcome).toStdString();
    }
}

TEST(BasicLanguage, GrammarText) {
    const QString grammar = QString::fromUtf16(kBasicGrammar);
    // The size counts UTF-16 units, line breaks included, so an edit that changes the length of
    // the grammar must change this number too.
    EXPECT_EQ(grammar.size(), 3783);
    const QStringList lines = grammar.split(QStringLiteral("\r\n"));
    // A fatal check, because the lines below index into the list; with fewer than 81 entries
    // lines[80] would be out of range. The equality also means that no line break follows the last
    // rule, as split would then add an empty entry.
    ASSERT_EQ(lines.size(), kBasicRuleCount);
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral("<main> ")));
    EXPECT_TRUE(lines[80].startsWith(QStringLiteral("<with_obj>:")));
}

// Inside a function its bare name is the local holding the result, while the name with parentheses
// is a call. That is how "Fact = n * Fact(n - 1)" recurses, giving 5 * 4 * 3 * 2 * 1 = 120.
TEST(BasicLanguage, RoutinesAndDeclarations) {
    // Parameters are by value unless marked byref: the first Inc turns 1 into 3 in the caller's
    // variable, the second leaves it at 1. "return x + 1" both sets the value and leaves, so F(1)
    // is 2 and the later "F = 0" has no effect. In "dim a = 1, b, c = 3" the 3 goes to b and c,
    // hence "1-3-3", and "dim a, b as integer = 7" gives 7 * 10 + 7 = 77.
    ExpectOutcomes({
        // A function's value is the local named after it; the main code's is Main.
        {"function F(x)\r\n  F = x * 2\r\nend function\r\nMain = F(4)", "8"},
        {"function F(x)\r\n  return x + 1\r\n  F = 0\r\nend function\r\nMain = F(1)", "2"},
        {"Main = 1\r\nreturn 5\r\nMain = 2", "5"},
        {"function Fact(n)\r\n  if n <= 1 then return 1\r\n  Fact = n * Fact(n - 1)\r\nend function\r\n"
         "Main = Fact(5)",
         "120"},
        {"sub Inc(byref v, byval n)\r\n  v = v + n\r\nend sub\r\ndim a = 1\r\nInc(a, 2)\r\nMain = a", "3"},
        {"sub Inc(v)\r\n  v = v + 1\r\nend sub\r\ndim a = 1\r\nInc(a)\r\nMain = a", "1"},
        {"sub S(byref v)\r\n  v = 1\r\n  exit sub\r\n  v = 2\r\nend sub\r\ndim a\r\nS(a)\r\nMain = a", "1"},
        {"function F(x as integer) as integer\r\n  F = x\r\n  exit function\r\n  F = 0\r\nend function\r\n"
         "Main = F(3)",
         "3"},
        {"Main = 1\r\nexit function\r\nMain = 2", "1"},
        {"sub Later(x) forward\r\nsub Sooner\r\n  Later(1)\r\nend sub\r\nsub Later(x)\r\nend sub\r\nMain = 1",
         "1"},
        // Globals before the routines, initialised when the unit starts.
        {"private g = 3\r\npublic h = 4\r\ndim k\r\nconst C = 100\r\nfunction F\r\n  F = g + h + C\r\nend "
         "function\r\n"
         "Main = F",
         "107"},
        // One initializer for the names of a list; each list its own.
        {"dim a, b as integer = 7\r\nMain = a * 10 + b", "77"},
        {"dim a = 1, b, c = 3\r\nMain = a & \"-\" & b & \"-\" & c", "1-3-3"},
        {"const K = 5\r\nMain = K * 2", "10"},
        {"dim a\r\nset a = 4\r\nMain = a", "4"},
        {"dim a\r\na = 1 : Main = a + 1 :\r\nMain = Main * 2", "4"},
    });
}

// Loop rows return a counter or the loop variable, so one pass too many or too few shows in the
// result. From 1 to 2 by 0.5 the passes are 1, 1.5 and 2, and the variable is left at 2.5: "3
// 2.5".
TEST(BasicLanguage, ConditionsAndLoops) {
    // A loop tested at its end runs once even when its condition is already false, so 10 becomes
    // 11, while the same test at the top leaves 10. "exit do" also leaves a while loop. In the
    // last row the inner finally part sets r to 7, the error still goes on to the outer catch, and
    // that makes it 8.
    ExpectOutcomes({
        {"dim x = 2\r\nif x = 1 then\r\n  Main = \"one\"\r\nelseif x = 2 then\r\n  Main = \"two\"\r\nelse\r\n"
         "  Main = \"many\"\r\nend if",
         "two"},
        {"dim x = 3\r\nif x = 1 then\r\n  Main = \"one\"\r\nelseif x = 2 then\r\n  Main = \"two\"\r\nelseif "
         "x = 3 "
         "then\r\n  Main = \"three\"\r\nend if",
         "three"},
        {"dim x = 9\r\nif x = 1 then\r\n  Main = \"one\"\r\nelseif x = 2 then\r\n  Main = \"two\"\r\nelse\r\n"
         "  Main = \"many\"\r\nend if",
         "many"},
        {"dim x = 1\r\nif x = 1 then Main = \"a\" else Main = \"b\"", "a"},
        {"dim x = 2\r\nif x = 1 then Main = \"a\" else Main = \"b\" end if", "b"},
        {"dim x = 2\r\nMain = 0\r\nif x = 2 then Main = 5 : x = 0\r\nMain = Main + x", "5"},
        // for: the direction is the sign of the step; the end is read once.
        {"dim i, n = 0\r\nfor i = 10 to 1 step -1\r\n  n = n + 1\r\nnext\r\nMain = n", "10"},
        {"dim i, n = 0\r\nfor i = 10 to 1\r\n  n = n + 1\r\nnext\r\nMain = n", "0"},
        {"dim i, n = 0\r\nfor i = 1 to 2 step 0.5\r\n  n = n + 1\r\nnext\r\nMain = n & \" \" & i", "3 2.5"},
        {"dim i, n = 0, e = 3\r\nfor i = 1 to e\r\n  e = 10\r\n  n = n + 1\r\nnext\r\nMain = n", "3"},
        {"dim i, j, n = 0\r\nfor i = 1 to 3\r\n  for j = 1 to i\r\n    n = n + 1\r\n  next\r\nnext\r\nMain = "
         "n",
         "6"},
        // The four do loops and while ... end while.
        {"dim i = 0\r\ndo while i < 5\r\n  i = i + 1\r\nloop\r\nMain = i", "5"},
        {"dim i = 10\r\ndo while i < 5\r\n  i = i + 1\r\nloop\r\nMain = i", "10"},
        {"dim i = 0\r\ndo until i >= 5\r\n  i = i + 2\r\nloop\r\nMain = i", "6"},
        {"dim i = 10\r\ndo\r\n  i = i + 1\r\nloop while i < 5\r\nMain = i", "11"},
        {"dim i = 0\r\ndo\r\n  i = i + 1\r\nloop until i = 3\r\nMain = i", "3"},
        {"dim i = 0\r\nwhile i < 4\r\n  i = i + 1\r\nend while\r\nMain = i", "4"},
        // exit leaves the innermost loop of its word.
        {"dim i = 0\r\ndo\r\n  i = i + 1\r\n  if i = 3 then exit do\r\nloop while true\r\nMain = i", "3"},
        {"dim i = 0\r\ndo while true\r\n  i = i + 1\r\n  if i = 4 then exit do\r\nloop\r\nMain = i", "4"},
        {"dim i = 0\r\nwhile true\r\n  i = i + 1\r\n  if i = 2 then exit do\r\nend while\r\nMain = i", "2"},
        {"dim i, n = 0\r\nfor i = 1 to 10\r\n  n = i\r\n  if i = 4 then exit for\r\nnext\r\nMain = n", "4"},
        // select case, with and without a match.
        {"dim x = 3, r\r\nselect case x\r\n  case 1\r\n    r = \"a\"\r\n  case 2, 3\r\n    r = \"b\"\r\n"
         "  case else\r\n    r = \"c\"\r\nend select\r\nMain = r",
         "b"},
        {"dim x = 9, r\r\nselect case x\r\n  case 1\r\n    r = \"a\"\r\n  case else\r\n    r = \"c\"\r\nend "
         "select\r\n"
         "Main = r",
         "c"},
        {"dim x = 9, r = \"none\"\r\nselect case x\r\n  case 1, 2\r\n    r = \"a\"\r\nend select\r\nMain = r",
         "none"},
        // try with catch (or except) and finally.
        {"dim r\r\ntry\r\n  r = 1 div 0\r\ncatch\r\n  r = \"caught\"\r\nend try\r\nMain = r", "caught"},
        {"dim r\r\ntry\r\n  r = 1 div 0\r\nexcept\r\n  r = \"caught\"\r\nend\r\nMain = r", "caught"},
        {"dim r = 0\r\ntry\r\n  try\r\n    r = 1 div 0\r\n  finally\r\n    r = 7\r\n  end try\r\ncatch\r\n"
         "  r = r + 1\r\nend try\r\nMain = r",
         "8"},
    });
}

// The operands are chosen so that another grouping gives another number. "7 div 2 - 1 shl 2" is 3
// - (1 shl 2) = -1, where subtracting first would give 8, and "7 mod 3 + 2 ^ 3 * 2" is 1 + 8 * 2 =
// 17.
TEST(BasicLanguage, ExpressionsLiteralsAndComments) {
    // Eight hexadecimal F digits are the signed 32-bit value -1, so adding 0xFF gives 254. The
    // division by zero right of "or" is not reached, because the left side is already True. A
    // comment word counts neither inside a string nor as the start of a longer name such as remx.
    ExpectOutcomes({
        {"Main = 7 mod 3 + 2 ^ 3 * 2", "17"},
        {"Main = 7 div 2 - 1 shl 2", "-1"},
        {"Main = \"n\" & 5 & \"-\" & 1.5", "n5-1.5"},
        {"Main = (1 = 1) or (1 div 0 = 1)", "True"},
        {"Main = not (1 = 2)", "True"},
        {"Main = 1 <> 2 xor 2 >= 2", "False"},
        {"Main = 0xFF + 0xffffffff", "254"},
        {"Main = \"a\"\"b\"", "a\"b"},
        {"Main = 18446744073709551615", "18446744073709551615"},
        {"Main = -5 + 1.5e1", "10"},
        {"dim v = [1, \"x\", 2]\r\nMain = v[1]", "x"},
        // Comments: "'" anywhere, REM and "#" where a word could begin.
        {"' hello\r\nREM all this\r\nrem lower\r\nMain = 1 ' trailing\r\n# hash\r\nMain = Main + 1 rem x\r\n"
         "Main = Main + 1 # y",
         "3"},
        {"dim remx = 3\r\nMain = remx", "3"},
        {"dim s = \"it's # not REM a comment\"\r\nMain = s", "it's # not REM a comment"},
        {"Main = 1 #x", "1"},
        // The special words, alone; otherwise they are names.
        {"Main = TRUE", "True"},
        {"dim a = NULL\r\nMain = VarIsNull(a)", "True"},
        {"dim a = EMPTY\r\nMain = a & \"\"", ""},
    });
}

// Rows and columns count from 1, and the spot within the construct depends on the error. A
// redeclared routine is reported at the first letter of its name, an invalid exit at the last
// letter of the word after it, so "exit sub" gives 1,8. A missing "end if" is reported at 4,1,
// past the three lines of the text.
TEST(BasicLanguage, CompileErrorsAndTheirPositions) {
    // Expected is a QString here because At builds most of the values at run time. The oversized
    // integer is written out whole, since its message carries no position.
    struct Row {
        const char* Source;
        QString Expected;
    } rows[] = {
        // Prototypes and their implementations.
        {"sub A(x) forward\r\nsub A(x) forward\r\nMain = 1",
         At("Illegal redeclaration of routine 'A'", 2, 5)},
        {"sub A\r\nend sub\r\nsub A\r\nend sub\r\nMain = 1",
         At("Illegal reimplementation of routine 'A'.\r\nUse forward clause for prototyping", 3, 5)},
        {"sub A(x) forward\r\nsub A(y)\r\nend sub\r\nMain = 1",
         At("Implementation of routine 'A' differs from previous declaration", 2, 7)},
        {"sub A(x) forward\r\nsub A(byref x)\r\nend sub\r\nMain = 1",
         At("Implementation of routine 'A' differs from previous declaration", 2, 13)},
        {"sub A(x) forward\r\nsub A(x as TComponent)\r\nend sub\r\nMain = 1",
         At("Implementation of routine 'A' differs from previous declaration", 2, 7)},
        {"private sub A(x) forward\r\npublic sub A(x)\r\nend sub\r\nMain = 1",
         At("Cannot redeclare routine \"A\" with a different visibility (public/private) than its prototype.",
            2, 12)},
        // exit names the routine or the innermost loop.
        {"dim i = 0, j\r\ndo\r\n  for j = 1 to 2\r\n    exit do\r\n  next\r\nloop until true",
         At("Invalid EXIT", 4, 11)},
        {"function F\r\n  exit sub\r\nend function\r\nMain = F", At("Invalid EXIT", 2, 10)},
        {"exit sub", At("Invalid EXIT", 1, 8)},
        {"exit for", At("Invalid EXIT", 1, 8)},
        {"dim i = 0\r\ndo\r\n  exit for\r\nloop until true", At("Invalid EXIT", 3, 10)},
        {"sub S\r\n  return 1\r\nend sub", At("RETURN statement cannot return a value from SUB", 2, 10)},
        // with needs an object of a known class; new a registered class.
        {"function F(x)\r\n  F = x\r\nend function\r\nwith F(1)\r\nend with",
         At("Object or variable required in \"with\" clause", 4, 9)},
        {"dim a = 1\r\nwith a\r\nend with", At("Undefined class in \"with\" clause. \r\nCast the expression "
                                               "to a known class or use a variable that "
                                               "was declared with a defined class",
                                               2, 6)},
        {"Main = new TNothingLikeIt(1)",
         At("Unknown class or create method not found in class: 'TNothingLikeIt'", 1, 28)},
        // The special words are names when a member or arguments follow.
        {"Main = Nothing.Value", At("Unknown identifier or variable is not declared: 'Nothing'", 1, 15)},
        {"Main = EMPTY(1)", At("Unknown method or routine: 'EMPTY'", 1, 15)},
        {"const K = 1\r\nK = 2", At("Cannot assign a value to constant 'K'", 2, 2)},
        {"Main = 99999999999999999999",
         QStringLiteral("'99999999999999999999' is not a valid integer value")},
        // Reserved words are no names; the grammar's own limits.
        {"dim next", At("Syntax error", 1, 8)},
        {"sub select\r\nend sub", At("Syntax error", 1, 10)},
        {"Main = 1#x", At("Syntax error", 1, 9)},
        {"dim x = 1\r\nif x = 1 then\r\n  Main = 2", At("Syntax error", 4, 1)},
        {"sub S()\r\nend sub", At("Syntax error", 1, 7)},
        {"dim i\r\nfor i = 1 to 2 step i\r\nnext", At("Syntax error", 2, 21)},
    };
    for (const Row& r : rows) {
        // Compile errors arrive through Outcome as well, because Execute compiles the text before
        // it runs it.
        const QString outcome = Outcome(r.Source);
        EXPECT_EQ(outcome, r.Expected) << r.Source << "\n gives " << Shown(outcome).toStdString();
    }
}

// The instructions of a unit, or the compile error.
QString CompiledListing(const char* source) {
    TBasicScripter s;
    s.CurrentScript()->SetSourceText(QString::fromUtf8(source));
    try {
        // Nothing is executed here, so a listing can be taken of code whose run would fail or need
        // a host.
        s.Compile();
    } catch (const Exception& e) {
        // An error comes back in place of the listing, so a comparison with instructions fails and
        // prints the message.
        return e.Message();
    }
    // Listing walks the instructions owned by the unit and builds a string of its own, so the
    // result outlives the scripter.
    return Listing(s.CurrentScript());
}

// Jump targets are positions counted from 0. "Jump 6" therefore skips the routine in positions 2
// to 5 and lands on the Prepare of the main code, and "Call 2" carries the position of F's own
// Prepare.
TEST(BasicLanguage, LiteralsAndLayoutAsInstructions) {
    // The unit starts with its globals, jumps over its routines and ends
    // with the main code, whose value is Main.
    EXPECT_EQ(CompiledListing("dim g\r\nfunction F(x)\r\n  F = x\r\nend function\r\nMain = F(g)"),
              QStringLiteral("GlobalPrepare 1\n"
                             "Jump 6\n"
                             "Prepare 1 F\n"
                             "CopyVar -1 xF\n"
                             "PushVar 0 F\n"
                             "Ret\n"
                             "Prepare 1 ___MAIN___\n"
                             "PushGlobalVar 0 g\n"
                             "Call 2 1 F\n"
                             "PushOutput\n"
                             "StoreVar 0 Main\n"
                             "PushVar 0 Main\n"
                             "Ret\n"));
    // Hexadecimal literals keep their low 32 bits as a signed number, so 0xFFFFFFFF and
    // 0x1FFFFFFFF both push -1. A for loop gets its comparison at compile time from the sign of
    // the step: GE when counting down, LE when counting up. That is possible because a step takes
    // no variable; "step i" is a syntax error in the table of compile errors.
    struct Row {
        const char* Source;
        const char* Contains;
    } rows[] = {
        // In arrays, so that no store takes the push in.
        {"Main = [0xFF]", "PushInteger 255\n"},
        {"Main = [0xFFFFFFFF]", "PushInteger -1\n"},
        {"Main = [0x1FFFFFFFF]", "PushInteger -1\n"},
        {"Main = [\"a\"\"b\"]", "PushString 'a\"b'\n"},
        {"Main = \"x\" & 1", "OperConcat"},
        {"Main = [NULL, EMPTY, nothing]", "PushConst 2\nPushConst 3\nPushConst 4\n"},
        {"dim i\r\nfor i = 1 to 2 step 0.5\r\nnext", "PushDouble 0.5\n"},
        {"dim i\r\nfor i = 2 to 1 step -1\r\nnext", "OperGE"},
        {"dim i\r\nfor i = 1 to 2\r\nnext", "OperLE"},
    };
    // The test looks for a substring, so the line break closing the operand rows matters: without
    // it "PushInteger 255" would also match 2550.
    for (const Row& r : rows)
        EXPECT_TRUE(CompiledListing(r.Source).contains(QString::fromUtf8(r.Contains)))
            << r.Source << "\n"
            << CompiledListing(r.Source).toStdString();
    // The unsigned maximum is an unsigned 64-bit push.
    TBasicScripter s;
    s.CurrentScript()->SetSourceText(QStringLiteral("Main = [18446744073709551615]"));
    s.Compile();
    // The pointer leads into the list owned by the unit, so it must not be used after s is gone or
    // compiled again.
    const TSimplifiedCode* push = s.CurrentScript()->FirstInstruction();
    while (push && push->OpCode != inPushInteger) push = push->Next;
    // The search ends on null when no such push exists; stopping here keeps the next lines from
    // reading through it.
    ASSERT_NE(push, nullptr);
    // This mark tells the literal apart from -1, since both have the same 64 bits in valueInt64.
    EXPECT_EQ(push->vByte, 1);
    // The field is signed and holds -1; the cast reads the same bits as 2 to the power 64 minus 1.
    EXPECT_EQ(std::uint64_t(push->valueInt64), 18446744073709551615ull);
}

// A directive is recognised in either case and also after code, provided a space precedes the "#":
// "1#FORM" is a syntax error. Behind "'" or REM it is plain comment text and the unit stays
// sbNormal. "#FORMAT" begins with "#FORM", so it is reported as a malformed form directive and not
// skipped as a comment.
TEST(BasicLanguage, Directives) {
    struct Row {
        const char* Source;
        QString Error;
        TsxScriptBehavior Behavior;
        const char* ClassName;
    } rows[] = {
        {"#FORM TMain, main.dfm\r\nMain = 1", QString(), sbForm, "TMain"},
        {"Main = 1 #form TOther , other.dfm\r\n", QString(), sbForm, "TOther"},
        {"' #FORM TMain, main.dfm\r\nMain = 1", QString(), sbNormal, ""},
        {"Main = 1#FORM TMain, main.dfm", At("Syntax error", 1, 9), sbNormal, ""},
        {"#CLASS TThing\r\nMain = 1", QString(), sbClass, "TThing"},
        {"REM #CLASS TThing\r\nMain = 1", QString(), sbNormal, ""},
        {"#FORMAT x\r\nMain = 1",
         At("Invalid FORM directive syntax. Correct syntax is: \"#FORM CLASSNAME, FILENAME\"", 1, 1),
         sbNormal, ""},
        {"Main = 1\r\n#FORM TMain\r\n",
         At("Invalid FORM directive syntax. Correct syntax is: \"#FORM CLASSNAME, FILENAME\"", 2, 1),
         sbNormal, ""},
        {"#CLASS\r\nMain = 1",
         At("Invalid CLASS directive syntax. Correct syntax is \"#CLASS CLASSNAME\"", 1, 1), sbNormal, ""},
    };
    // Form units make their form of the user-interface binding's class.
    ScripterInit();
    for (const Row& r : rows) {
        // Behaviour and class name are read from the unit afterwards, so each row starts with a
        // new scripter and cannot see what an earlier directive set.
        TBasicScripter s;
        // The form class and the form text are set before Compile, because a "#FORM" unit needs
        // both while it is compiled. The other rows get them too, which keeps the loop uniform.
        s.SetScriptFormClass(TScriptForm::StaticClass());
        // The form's text as the designer hands it over, so that no file is read.
        s.CurrentScript()->SetDesignFormResource(QStringLiteral("object Main: TMain end"));
        s.CurrentScript()->SetSourceText(QString::fromUtf8(r.Source));
        // An empty text stands for success, matching the QString() in the rows that should
        // compile.
        QString error;
        try {
            s.Compile();
        } catch (const Exception& e) {
            error = e.Message();
        }
        EXPECT_EQ(error, r.Error) << r.Source;
        // After a failed compile the unit information is not examined, so the last two columns of
        // an error row have no influence.
        if (!error.isEmpty()) continue;
        const TsxScriptInfo* info = s.CurrentScript()->ScriptInfo();
        EXPECT_EQ(info->Behavior, r.Behavior) << r.Source;
        EXPECT_EQ(info->ScriptClassName, QString::fromUtf8(r.ClassName)) << r.Source;
    }
}

TEST(BasicLanguage, WatchTextIsABasicUnit) {
    TBasicScripter s;
    // The cast is unchecked and holds because the setup of TBasicScripter creates its units with
    // TsxBasicScript::Create.
    auto* unit = static_cast<TsxBasicScript*>(s.CurrentScript());
    // The watched expression is stored in a variable of the given name, declared with DIM because
    // this scripter requires declarations.
    EXPECT_EQ(unit->WatchScriptText(QStringLiteral("_w_"), QStringLiteral("2 * 21")),
              QStringLiteral("SUB ____Dummy____ END SUB\r\nDIM _w_\r\n_w_ = 2 * 21"));
    // Comparing the text alone would not show that it is valid Basic, so the same text is compiled
    // too.
    s.CurrentScript()->SetSourceText(unit->WatchScriptText(QStringLiteral("_w_"), QStringLiteral("2 * 21")));
    EXPECT_NO_THROW(s.Compile());
}

// A host class whose members are named like Basic's reserved words.
class TBox : public TObject {
    KV_OBJECT(TBox, TObject)
public:
    int Value = 0;
};

// Owner of the boxes that scripts create. Scripts receive plain pointers, so a box must stay here
// as long as a script may use it, and the list must be cleared between tests because it is static.
// Holding unique_ptr keeps each box at its address when the vector grows.
std::vector<std::unique_ptr<TBox>>& Boxes() {
    static std::vector<std::unique_ptr<TBox>> boxes;
    return boxes;
}
// The cast is unchecked. It is valid because GetValue and SetValue, which use it, are registered
// on the class defined for TBox and on no other.
TBox* Self(TsxVirtualMachine& m) {
    return static_cast<TBox*>(m.CurrentObject());
}
// Several properties share this getter and therefore one field: after b.next = b.next + 1 on a box
// holding 4, b.select reads 5.
void GetValue(TsxVirtualMachine& m, void*) {
    m.ReturnOutputArg(Self(m)->Value);
}
void SetValue(TsxVirtualMachine& m, void*) {
    Self(m)->Value = m.GetInputArgAsInteger(0);
}
void NewBox(TsxVirtualMachine& m, void*) {
    Boxes().push_back(std::make_unique<TBox>());
    // The argument may be left out, as in "new TBox", so the count is checked before argument 0 is
    // read; the box then starts at 0.
    Boxes().back()->Value = m.InputArgCount() > 0 ? m.GetInputArgAsInteger(0) : 0;
    // The script gets a bare pointer while ownership stays with Boxes().
    m.ReturnOutputArg(ObjectToScriptValue(Boxes().back().get()));
}

class BasicLanguageHost : public ::testing::Test {
protected:
    // The class is defined before a script is compiled, so that "as TBox" and "new TBox" find it.
    void SetUp() override {
        TsxClass* cls = FScripter.DefineClass(TBox::StaticClass());
        cls->DefineProp(QStringLiteral("Value"), tkInteger, {&GetValue, nullptr}, {&SetValue, nullptr});
        // Next and Select are reserved words of Basic; as members they must still be reachable
        // after a dot.
        cls->DefineProp(QStringLiteral("Next"), tkInteger, {&GetValue, nullptr}, {&SetValue, nullptr});
        cls->DefineProp(QStringLiteral("Select"), tkInteger, {&GetValue, nullptr}, {});
        // The empty getter makes the property write-only, which is what the last row of the table
        // needs for its error.
        cls->DefineProp(QStringLiteral("Secret"), tkInteger, {}, {&SetValue, nullptr});
        cls->DefineMethod(QStringLiteral("Create"), 1, tkClass, TBox::StaticClass(), {&NewBox, nullptr}, true,
                          1);
    }
    // TearDown comes before the fixture's members are destroyed, so the boxes go while the
    // scripter still exists, and no script runs after that.
    void TearDown() override { Boxes().clear(); }

    TBasicScripter FScripter;
};

TEST_F(BasicLanguageHost, NewWithAndMembers) {
    // Inside nested with blocks a bare name belongs to the innermost object. "Value = 7" changes
    // c, and after "end with" the name means b again, so Main is 1 joined with c's 7: "17".
    const TRunRow rows[] = {
        {"dim b as TBox = new TBox(5)\r\nMain = b.Value", "5"},
        {"dim b = new TBox\r\nb.Value = 3\r\nMain = b.Value", "3"},
        // Reserved words as member names.
        {"dim b as TBox = new TBox(4)\r\nb.next = b.next + 1\r\nMain = b.select", "5"},
        {"with new TBox(2)\r\n  Value = Value * 10\r\n  Main = Value\r\nend with", "20"},
        {"dim b as TBox = new TBox(1), c as TBox = new TBox(2)\r\nwith b\r\n  with c\r\n    Value = 7\r\n"
         "  end with\r\n  Main = Value\r\nend with\r\nMain = Main & c.Value",
         "17"},
        {"dim b as TBox = new TBox(1)\r\nMain = b.Secret",
         "Property 'Secret' cannot be readed.\r\nSource position: 2,15"},
    };
    for (const TRunRow& r : rows) {
        // The rows share FScripter and its class definition; the boxes of earlier rows remain in
        // the list until TearDown.
        const QString outcome = Outcome(FScripter, QString::fromUtf8(r.Source));
        EXPECT_EQ(outcome, QString::fromUtf8(r.Expected))
            << r.Source << "\n gives " << Shown(outcome).toStdString();
    }
}

// The class is unknown when compilation starts and is defined from inside the event, so the test
// covers both the question and the second lookup.
TEST(BasicLanguage, NewAsksTheScripterForAnUnknownClass) {
    TBasicScripter s;
    std::vector<TElementContext> seen;
    s.OnUnknownElement = [&](TsxCustomScripter* scripter, TElementContext& c) {
        // A copy is stored before the handler changes the context, and before the early return, so
        // requests for other names are recorded as well.
        seen.push_back(c);
        // For another name the context is left as it came, which lets the normal error follow.
        if (c.ElementName != QLatin1String("TBox")) return;
        TsxClass* cls = scripter->DefineClass(TBox::StaticClass());
        cls->DefineMethod(QStringLiteral("Create"), 1, tkClass, TBox::StaticClass(), {&NewBox, nullptr}, true,
                          1);
        cls->DefineProp(QStringLiteral("Value"), tkInteger, {&GetValue, nullptr}, {&SetValue, nullptr});
        // Defining the class is not enough by itself: this flag asks for the name to be looked up
        // again, now with the class present.
        c.RepeatChecking = true;
    };
    EXPECT_EQ(Outcome(s, QStringLiteral("dim b as TBox = new TBox(6)\r\nMain = b.Value")),
              QStringLiteral("6"));
    // Fatal, because the next two checks read the first element.
    ASSERT_FALSE(seen.empty());
    // The first request comes from the new clause, although "as TBox" stands before it in the
    // source.
    EXPECT_TRUE(seen[0].IsNewClause);
    EXPECT_EQ(seen[0].ElementName, QStringLiteral("TBox"));
    // This test has no fixture to clear the static list, so it does so itself once the script has
    // finished.
    Boxes().clear();
}

TEST(BasicLanguage, ThreeLanguagesInOneScripter) {
    // Base calls NXObject, NXObject calls Basic, Basic calls Base; each
    // reads and writes the others' globals.
    NXOScripter s(nullptr, slPascal);
    TsxScript* base = s.AddScript(slPascal);
    // The uses clauses find a unit by this name, so each library unit needs one before the main
    // script is executed.
    base->SetUnitName(QStringLiteral("BaseLib"));
    base->SetSourceText(QStringLiteral("var BaseVal;\r\nfunction Twice(x): Integer;\r\nbegin\r\n"
                                       "  Result := x * 2\r\nend;\r\n"));
    TsxScript* basic = s.AddScript(slBasic);
    basic->SetUnitName(QStringLiteral("BasLib"));
    // Plus reads BaseVal before raising it, so the call uses the old value and its caller sees the
    // new one.
    basic->SetSourceText(
        QStringLiteral("uses BaseLib\r\npublic BasVal\r\nfunction Plus(x)\r\n"
                       "  Plus = Twice(x) + BaseVal\r\n  BaseVal = BaseVal + 1\r\nend function\r\n"));
    TsxScript* nxo = s.AddScript(slNXObject);
    nxo->SetUnitName(QStringLiteral("NxLib"));
    nxo->SetSourceText(QStringLiteral(
        "uses BasLib;\r\nvar NxVal;\r\nfunction Tri(x) { NxVal = BasVal; Result = Plus(x) * 3 }\r\n"));
    TsxScript* main = s.CurrentScript();
    main->SetSourceText(
        QStringLiteral("uses BaseLib, BasLib, NxLib;\r\nbegin\r\n  BaseVal := 1;\r\n"
                       "  BasVal := 2;\r\n  Result := Tri(BasVal) * 100 + BaseVal * 10 + NxVal\r\nend."));
    // With BaseVal 1 and BasVal 2, Tri(2) sets NxVal to 2 and calls Plus(2), which is 4 + 1 = 5
    // and leaves BaseVal at 2. Tri returns 15, so the sum is 1500 + 20 + 2. It depends on the left
    // operand being evaluated first: reading BaseVal before the call would give 10 in place of 20.
    EXPECT_EQ(s.Execute().AsInt64(), 1522);
    // A Basic unit as the main unit, using the others.
    NXOScripter b(nullptr, slBasic);
    TsxScript* lib = b.AddScript(slNXObject);
    lib->SetUnitName(QStringLiteral("NxLib"));
    lib->SetSourceText(QStringLiteral("var Shared;\r\nfunction Sq(x) { Result = x * x }\r\n"));
    // Shared lives in the NXObject unit and is assigned from Basic, then passed to Sq: 3 * 3 = 9.
    b.CurrentScript()->SetSourceText(QStringLiteral("uses NxLib\r\nShared = 3\r\nMain = Sq(Shared)"));
    EXPECT_EQ(b.Execute().AsInt64(), 9);
}

TEST(BasicLanguage, ExternalRoutines) {
    // lib, alias and the convention; calls by the plain name reach the
    // library routine.
    const QString declaration =
        QStringLiteral(
            "function Plus lib \"%1\" alias \"kvt_add_int32\" cdecl (byval a as Integer, b as Integer) "
            "as Integer\r\n")
            .arg(kv::test::BuildPath("KV_NATIVE_TEST_LIBRARY"));
    TBasicScripter s;
    // Set before the first run, because Main really calls into the library here.
    s.AllowDLLCalls = true;
    EXPECT_EQ(Outcome(s, declaration + QStringLiteral("Main = Plus(2, 3)")), QStringLiteral("5"));
    // The unit lists an external routine under its name with "@" in front, while scripts call it
    // by the plain name.
    TsxRoutineInfo* routine = s.CurrentScript()->ScriptInfo()->RoutineByName(QStringLiteral("@Plus"));
    ASSERT_NE(routine, nullptr);
    EXPECT_EQ(routine->ExternalName, QStringLiteral("kvt_add_int32"));
    EXPECT_EQ(routine->CallingConvention, ccCDecl);
    // Without alias the routine's own name, without a convention stdcall.
    EXPECT_EQ(Outcome(s, QStringLiteral("sub kvt_nothing lib \"x.so\" (byval a)\r\nMain = 1")),
              QStringLiteral("1"));
    // The source was replaced and compiled again, so the routine is looked up anew; the earlier
    // pointer belongs to the previous compilation.
    routine = s.CurrentScript()->ScriptInfo()->RoutineByName(QStringLiteral("@kvt_nothing"));
    ASSERT_NE(routine, nullptr);
    EXPECT_EQ(routine->ExternalName, QStringLiteral("kvt_nothing"));
    // The library name is stored as written. The script declares the routine without calling it,
    // so its result of 1 says nothing about whether such a library can be loaded.
    EXPECT_EQ(routine->ExternalDll, QStringLiteral("x.so"));
    EXPECT_EQ(routine->CallingConvention, ccStdCall);
}

} // namespace
