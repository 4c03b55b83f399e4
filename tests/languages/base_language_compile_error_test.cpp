// Compile errors of the Base Language front end: the exact messages, and
// rows and columns that point at the construct.

#include "base_language_support.h"

#include <gtest/gtest.h>

using namespace kv;
using kv::test::CompileErrorOf;
using kv::test::TBaseScripter;

namespace {

// Checks the compiler's error texts by feeding it small whole units and comparing what comes back,
// character for character. The helper here builds the expected text by adding a full stop, a line
// break and the position to a bare message, so a row or column that is off by one fails just like
// a wrong word. The table test gets its actual text from CompileErrorOf. The last test drives a
// scripter itself, because a failed literal conversion arrives as an exception of its own type,
// without the position suffix.
QString At(const char* message, int row, int col) {
    return QString::fromUtf8(message) + QStringLiteral(".\r\nSource position: %1,%2").arg(row).arg(col);
}

// Rows and columns count from 1, and a \r\n in the source starts a new row. In "  x := y + 1" the
// y stands in column 8, so an error placed right after the name reads 3,9 when that line is the
// third.
TEST(BaseLanguageCompileError, MessagesAndPositions) {
    struct Row {
        const char* Source;
        // Holds the whole text, position included. A message may contain a line break of its own,
        // as the one about reimplementation does; the position still follows its last line.
        QString Expected;
    } rows[] = {
        // Names the resolver cannot place; the position is right after the
        // name (and its arguments), where its code goes.
        {"begin y := 1 end", At("Unknown identifier or variable is not declared: 'y'", 1, 8)},
        {"var x;\r\nbegin\r\n  x := y + 1\r\nend",
         At("Unknown identifier or variable is not declared: 'y'", 3, 9)},
        {"begin Foo(1) end", At("Unknown method or routine: 'Foo'", 1, 13)},
        {"var x; begin x(1) end", At("Unknown method or routine: 'x'", 1, 18)},
        {"var x; begin x end", At("Variable 'x' cannot be called as a function or routine", 1, 15)},
        {"begin Result := exit end", At("Unknown identifier or variable is not declared: 'exit'", 1, 21)},
        // A script routine's result has no class to look members up in.
        {"function F; begin end;\r\nbegin Result := F.x end",
         At("Object required to access member: 'x'", 2, 20)},
        {"function F; begin end;\r\nbegin F.x(1) end",
         At("Object required to access member method: 'x'", 2, 13)},
        // Routine calls.
        {"procedure P(a); begin end;\r\nbegin P end",
         At("Not enough actual parameters for subroutine 'P'. Expected 1 parameters", 2, 8)},
        {"procedure P(a); begin end;\r\nbegin P(1, 2) end",
         At("Too many parameters for subroutine 'P'. Expected 1 parameters", 2, 14)},
        // The by-reference error points at the argument.
        {"procedure P(a; var b); begin end;\r\nvar x; begin P(x, x + 1) end",
         At("Subroutine 'P' expects variable reference", 2, 19)},
        {"procedure P(var a); begin end;\r\nbegin P(5) end",
         At("Subroutine 'P' expects variable reference", 2, 9)},
        {"procedure P; begin end;\r\nbegin Result := P[1] end",
         At("Call indexation as an array is not supported", 2, 21)},
        // A routine's name written as a target without parentheses is no routine.
        {"procedure P; begin end;\r\nbegin P := 1 end",
         At("Unknown identifier or variable is not declared: 'P'", 2, 8)},
        {"procedure P; begin end;\r\nbegin P() := 1 end", At("Assign to routine 'P' is not allowed", 2, 10)},
        {"procedure A; forward;\r\nbegin A end", At("Unknown method ou subroutine: 'A'", 2, 8)},
        // Loops.
        {"begin break end", At("BREAK allowed only inside FOR, WHILE or REPEAT", 1, 12)},
        {"procedure P; begin continue end;\r\nvar i; begin for i := 1 to 2 do P end",
         At("CONTINUE allowed only inside FOR, WHILE or REPEAT", 1, 28)},
        {"begin for i := 1 to 3 do Result := 1 end", At("Undeclared variable 'i'", 1, 21)},
        // Routine declarations.
        {"procedure A; begin end;\r\nprocedure A; begin end;\r\nbegin end",
         At("Illegal reimplementation of routine 'A'.\r\nUse forward clause for prototyping", 2, 11)},
        {"procedure A; forward;\r\nprocedure A; forward;\r\nbegin end",
         At("Illegal redeclaration of routine 'A'", 2, 11)},
        {"function F(x); forward;\r\nfunction F(x, y); begin end;\r\nbegin end",
         At("Implementation of routine 'F' differs from previous declaration", 2, 16)},
        {"function F(x; y); forward;\r\nfunction F(x; var y); begin end;\r\nbegin end",
         At("Implementation of routine 'F' differs from previous declaration", 2, 19)},
        // Declarations and stores.
        {"const c = 5; begin c := 1 end", At("Cannot assign a value to constant 'c'", 1, 21)},
        {"var x, x; begin end", At("Redeclaration of global identifier 'x'", 1, 8)},
        {"procedure P; var a; a; begin end;\r\nbegin end", At("Redeclaration of identifier 'a'", 1, 21)},
        // Libraries: nothing provides the name.
        {"uses Foo, Bar; begin end", At("INTERNAL ERROR\r\nLibrary 'Foo' not found", 1, 14)},
    };
    // EXPECT_EQ lets the loop go on after a mismatch, so one run reports every row that differs.
    // The streamed part is evaluated only on failure: it compiles the source again and turns line
    // breaks into " / " to keep the report on one line.
    for (const Row& r : rows)
        EXPECT_EQ(CompileErrorOf(QString::fromUtf8(r.Source)), r.Expected)
            << r.Source << " gives "
            << CompileErrorOf(QString::fromUtf8(r.Source))
                   .replace(QLatin1String("\r\n"), QLatin1String(" / "))
                   .toStdString();
}

TEST(BaseLanguageCompileError, LiteralsThatDoNotConvertRaiseTheConversionError) {
    TBaseScripter s;
    // The number is above 9223372036854775807, the largest signed 64-bit value, so it scans as
    // digits but cannot be converted.
    s.CurrentScript()->SetSourceText(QStringLiteral("begin Result := 99999999999999999999 end"));
    try {
        s.Compile();
        // Reached only if no exception came. FAIL leaves the test at once, so the float check at
        // the end is then not run.
        FAIL() << "compiled";
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("'99999999999999999999' is not a valid integer value"));
    }
    // Needs no scripter, as the parser is called directly. The valid start 1.5 is not accepted on
    // its own: the trailing x rejects the whole text.
    EXPECT_THROW(TsxNXOPascalScript::ParseFloatLiteral(QStringLiteral("1.5x")), EConvertError);
}

} // namespace
