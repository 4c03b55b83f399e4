// The scripts' streams: their whole content as Base64 with the platform's
// line breaks, where they leave the position, a file read twice, a file
// that is missing, and the data source a script binds to a JSON query.

#include "platform/data/json_query.h"
#include "tests/wrappers/services/messaging_fixture.h"
#include "wrappers/services/script_data_source.h"
#include "wrappers/services/script_streams.h"

#include <QFile>
#include <QRegularExpression>

using namespace kv;
using namespace kv::test;

namespace {

// Checks the Base64 text of the memory and file streams against known shapes, then runs both from
// a script along with the data source. Each row encodes the same bytes through both stream classes
// and expects equal text whatever the position was before. The two differ in what they leave
// behind: the memory stream is rewound to 0, the file stream stays at its end.
TEST(KVStreams, AsBase64OfTheWholeContentWithALineBreakAfterEvery76) {
    // Base64 makes 4 characters of 3 bytes: 57 bytes give 76, one full line with no break after
    // it, and 60 bytes give 80, which is 76, a CRLF and 4.
    const struct {
        QByteArray Bytes;
        QString Text;
        const char* Why;
    } rows[] = {
        {"", "", "empty gives empty"},
        {"abc", "YWJj", "three bytes, four characters"},
        {QByteArray(57, 'a'), QString(76, 'x'), "57 bytes fill one line exactly: no break"},
        {QByteArray(60, 'a'), QString(76, 'x') + "\r\n" + QString(4, 'x'), "60 bytes break after 76"},
    };
    QTemporaryDir dir;
    for (const auto& row : rows) {
        TKVMemoryStream memory;
        if (!row.Bytes.isEmpty()) memory.WriteBuffer(row.Bytes.constData(), row.Bytes.size());
        memory.SetPosition(1);
        const QString text = memory.AsBase64();
        EXPECT_EQ(memory.Position(), 0) << row.Why;
        // Only the shape of the long rows is given: the characters are the encoder's.
        QString shape = text;
        // Short rows are compared literally; in the long ones the characters become x while CR and
        // LF stay, so the place of the break is still tested.
        if (row.Bytes.size() > 3) shape.replace(QRegularExpression("[A-Za-z0-9+/=]"), "x");
        EXPECT_EQ(shape, row.Text) << row.Why;

        const QString path = dir.filePath("f.bin");
        QFile f(path);
        // WriteOnly truncates, so one path serves all rows; the close hands the bytes over before
        // the file stream opens the same file.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(row.Bytes);
        f.close();
        TKVFileStream file(path, fmOpenRead | fmShareDenyWrite);
        file.SetPosition(2);
        EXPECT_EQ(file.AsBase64(), text) << row.Why;
        EXPECT_EQ(file.Position(), row.Bytes.size()) << "the file stream is left at its end";
        EXPECT_EQ(file.AsBase64(), text) << "a second read starts again from the start";
    }
    TKVMemoryStream memory;
    memory.WriteBuffer("\xff\xfe\x00\x01", 4);
    EXPECT_EQ(memory.AsBase64(), "//4AAQ==");
}

TEST(KVStreams, AMissingFileForReadingRaisesTheOpenError) {
    QTemporaryDir dir;
    const QString path = dir.filePath("missing.txt");
    try {
        TKVFileStream file(path, fmOpenRead);
        FAIL() << "opened a missing file";
    } catch (const EFOpenError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Cannot open file \"%1\". No such file or directory").arg(path));
    }
}

class KVStreamScript : public ScriptedServiceTest {};

TEST_F(KVStreamScript, ScriptsEncodeStreamsAndBindADataSource) {
    const QString path = FRoot.filePath("data.txt");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("abc");
    f.close();
    // F is at position 3, its end, after AsBase64, yet CopyFrom with a count of 0 takes the whole
    // source from its start, so M gives YWJj too. The data source is freed before the query it
    // points to.
    RunMain(QStringLiteral("var F: TKVFileStream; M: TKVMemoryStream; Q: TKvJSONQuery; D: TKVDataSource;\r\n"
                           "begin F := TKVFileStream.Create('%1', fmOpenRead); Mark(F.AsBase64); Mark(F.Position);\r\n"
                           "M := TKVMemoryStream.Create; M.CopyFrom(F, 0); Mark(M.AsBase64); F.Free; M.Free;\r\n"
                           "Q := TKvJSONQuery.Create(nil); D := TKVDataSource.Create(nil); D.DataSet := Q;\r\n"
                           "Mark(D.DataSet = Q); D.Free; Q.Free;\r\n"
                           "try F := TKVFileStream.Create('%2', fmOpenRead) except Mark(LastExceptionMessage) end end.")
                .arg(path, FRoot.filePath("none.txt"))
                .toUtf8()
                .constData());
    EXPECT_EQ(Marks(), QStringList({"YWJj", "3", "YWJj", "True",
                                    QStringLiteral("Cannot open file \"%1\". No such file or directory")
                                        .arg(FRoot.filePath("none.txt"))}));
}

} // namespace
