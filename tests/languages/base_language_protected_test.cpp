// Leaving protected blocks by break, continue and exit: the block ends
// where control leaves it, its finally part runs then, and its except part
// no longer guards code outside it.

#include "base_language_support.h"

#include <gtest/gtest.h>

using namespace kv;
using kv::test::RunBase;
using kv::test::TBaseScripter;

namespace {

// The loop is left in its first pass, while the try block is still open. z stays 0, so the
// division in row 10 raises an error when no block of the script is active any more.
TEST(ProtectedBlocksInLoops, BreakLeavesTheExceptGuard) {
    // After the loop, 1 div 0 must be reported, not swallowed by the
    // except part of the try that break left.
    const QString source = QStringLiteral(
        "var i, z: Integer;\r\n"
        "begin\r\n"
        "  z := 0;\r\n"
        "  for i := 1 to 3 do\r\n"
        "    try\r\n"
        "      break;\r\n"
        "    except\r\n"
        "      Result := 'caught';\r\n"
        "    end;\r\n"
        "  Result := 1 div z;\r\n"
        "end.");
    TBaseScripter s;
    s.CurrentScript()->SetSourceText(source);
    try {
        s.Execute();
        // A guard still in force would take the error, set Result to 'caught' and let Execute
        // return normally, which leads here.
        FAIL() << "the division by zero was caught by a block already left";
    } catch (const EsxScripterRuntime& e) {
        // Row 10 is the line after the loop, counted from 1 at the var line.
        EXPECT_EQ(e.Row(), 10);
        EXPECT_TRUE(e.OriginalMessage().startsWith(QStringLiteral("Division by zero"))) << e.OriginalMessage().toStdString();
    }
}

// Each pass adds 1 to n before it continues, so 200000 passes give exactly 200000. One entry into
// the except part would spoil the sum for good: an error in the first pass would leave -1000000 +
// 199999 = -800001.
TEST(ProtectedBlocksInLoops, ContinueInsideTryManyTimes) {
    // Each continue leaves the block; nothing nests deeper per iteration.
    EXPECT_EQ(RunBase(QStringLiteral("var i, n: Integer;\r\n"
                                     "begin\r\n"
                                     "  n := 0;\r\n"
                                     "  for i := 1 to 200000 do\r\n"
                                     "    try\r\n"
                                     "      n := n + 1;\r\n"
                                     "      continue;\r\n"
                                     "    except\r\n"
                                     "      n := -1000000;\r\n"
                                     "    end;\r\n"
                                     "  Result := n;\r\n"
                                     "end."))
                  .AsInt64(),
              200000);
}

// Pass 1 adds 'a' and 'f'. Pass 2 adds 'a', breaks, and still adds 'f' before the loop ends, then
// 'x' follows: "afafx". A finally part skipped by break would give "afax", and a break that only
// ended the block would run pass 3 and give "afafafx".
TEST(ProtectedBlocksInLoops, FinallyRunsWhenBreakLeavesTheBlock) {
    // The order of the steps shows when the finally part ran.
    EXPECT_EQ(RunBase(QStringLiteral("var i: Integer; s: String;\r\n"
                                     "begin\r\n"
                                     "  s := '';\r\n"
                                     "  for i := 1 to 3 do\r\n"
                                     "  begin\r\n"
                                     "    try\r\n"
                                     "      s := s + 'a';\r\n"
                                     "      if i = 2 then break;\r\n"
                                     "    finally\r\n"
                                     "      s := s + 'f';\r\n"
                                     "    end;\r\n"
                                     "  end;\r\n"
                                     "  Result := s + 'x';\r\n"
                                     "end."))
                  .AsString(),
              QStringLiteral("afafx"));
}

// A finally part runs on an error but doesn't handle it, so the error must still come out of
// Execute after s := 'y' has run.
TEST(ProtectedBlocksInLoops, ErrorAfterFinallyIsReportedWhereItHappened) {
    TBaseScripter s;
    s.CurrentScript()->SetSourceText(QStringLiteral("var z: Integer; s: String;\r\n"
                                                    "begin\r\n"
                                                    "  z := 0;\r\n"
                                                    "  try\r\n"
                                                    "    s := 'x';\r\n"
                                                    "    z := 5 div z;\r\n"
                                                    "  finally\r\n"
                                                    "    s := 'y';\r\n"
                                                    "  end;\r\n"
                                                    "end."));
    try {
        s.Execute();
        FAIL();
    } catch (const EsxScripterRuntime& e) {
        // Row 6 is the division. A position taken only once the finally part had run would point
        // at row 8 or later.
        EXPECT_EQ(e.Row(), 6);
        // The message must likewise name the instruction that failed, not one belonging to the
        // finally part.
        EXPECT_TRUE(e.OriginalMessage().contains(QStringLiteral("instruction OperDiv"))) << e.OriginalMessage().toStdString();
    }
}

} // namespace
