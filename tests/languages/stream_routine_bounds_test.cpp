// Compiled-code streams whose control leaves the routine it is in: the
// records of a routine that run without its entry would use slots no frame
// reserved, which the two execution forms fill differently. Such streams
// are refused as they load, so both forms end alike; the fuzz comparison
// of the forms ends alike on them too.

#include "base_language_support.h"
#include "compiled_stream_layout.h"

#include "../../tools/fuzz/stream_run.h"

#include <gtest/gtest.h>

using namespace kv;

namespace {

QByteArray Compiled(const char* source) {
    kv::test::TBaseScripter s;
    s.CurrentScript()->SetSourceText(QString::fromUtf8(source));
    TMemoryStream stream;
    s.SaveCodeToStream(&stream);
    return stream.Bytes();
}

// The stream with the record's opcode changed (its operand kept).
QByteArray WithOpcode(QByteArray bytes, int record, TInstruction from, TInstruction to) {
    const int at = kv::test::RecordOffsets(bytes)[std::size_t(record)];
    EXPECT_EQ(bytes[at + 8], char(from)) << "record " << record;
    bytes[at + 8] = char(to);
    return bytes;
}

TEST(StreamRoutineBounds, AJumpIntoAnotherRoutineIsRefusedAndBothFormsEndAlike) {
    const char* const globalLoop = "var i, s; begin s := 0; for i := 1 to 3 do s := s + i; Result := s end";
    const char* const withRoutine = "var g; procedure P; begin g := 1 end; begin P; Result := g end";
    const struct {
        const char* Source;
        int Record;
        TInstruction From, To;
    } rows[] = {
        // The globals' reservation turned into a jump past the main block's
        // entry (its operand, the number of globals, is the target).
        {globalLoop, 0, inGlobalPrepare, inJump},
    };
    for (const auto& r : rows) {
        const QByteArray bytes = WithOpcode(Compiled(r.Source), r.Record, r.From, r.To);
        const TStreamOutcome emitted = RunStream(bytes, true);
        const TStreamOutcome fast = RunStream(bytes, false);
        EXPECT_FALSE(emitted.Loaded) << r.Source;
        EXPECT_TRUE(emitted.Text.contains(QLatin1String("Invalid jump target"))) << emitted.Text.toStdString();
        EXPECT_EQ(fast.Text, emitted.Text) << r.Source;
    }
    // The streams as compiled still load and run in both forms.
    for (const char* source : {globalLoop, withRoutine}) {
        const TStreamOutcome emitted = RunStream(Compiled(source), true);
        EXPECT_TRUE(emitted.Loaded) << emitted.Text.toStdString();
        EXPECT_EQ(RunStream(Compiled(source), false).Text, emitted.Text);
    }
}

} // namespace
