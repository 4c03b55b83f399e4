/*
 * Checks the stream classes against exact bytes, positions and error texts, in memory and on real
 * files in temporary folders. Each test is mostly one running sequence: a step starts from the
 * position and size the previous one left, so adding or moving a call changes the numbers expected
 * after it. File contents are checked by a second stream once the writer has gone out of scope or
 * finished saving.
 */
#include "platform/rtl/streams.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kv;

TEST(Streams, MemoryStreamReadWriteSeek) {
    TMemoryStream m;
    m.WriteBuffer("hello", 5);
    EXPECT_EQ(m.Position(), 5);
    // Offsets from the end are negative to go back: 5 - 3 = 2, and Seek returns the new position.
    EXPECT_EQ(m.Seek(-3, soEnd), 2);
    char buf[8] = {};
    EXPECT_EQ(m.Read(buf, 8), 3); // only what is there
    EXPECT_EQ(QByteArray(buf, 3), QByteArray("llo"));
    EXPECT_EQ(m.Read(buf, 1), 0);

    // Writing past the end fills the gap with zeros.
    m.SetPosition(7);
    // Size is 5 and position 7, so bytes 5 and 6 are the gap and the size becomes 8.
    m.WriteBuffer("!", 1);
    EXPECT_EQ(m.Bytes(), QByteArray("hello\0\0!", 8));

    m.SetSize(3); // the position follows a shrinking end
    EXPECT_EQ(m.Position(), 3);
    EXPECT_EQ(m.Bytes(), QByteArray("hel"));
    m.Seek(-1, soCurrent);
    EXPECT_EQ(m.Position(), 2);
    m.Clear();
    EXPECT_EQ(m.Size(), 0);
    EXPECT_EQ(m.Position(), 0);

    // The middle character takes two bytes in UTF-8, so Size is 4 and ReadString(3) counts bytes,
    // not characters.
    TStringStream s(QString::fromUtf8("a\xC3\xA7z"));
    EXPECT_EQ(s.Size(), 4);
    EXPECT_EQ(s.ReadString(3), QString::fromUtf8("a\xC3\xA7"));
    // The read stopped at byte 3, on the z; moving to the end makes the next write append.
    s.Seek(0, soEnd);
    s.WriteString("!");
    EXPECT_EQ(s.DataString(), QString::fromUtf8("a\xC3\xA7z!"));
}

TEST(Streams, ShortTransfersRaise) {
    TBytesStream in(QByteArray("abc"));
    char buf[4];
    try {
        // Unlike Read, which returns a short count, ReadBuffer raises when it can't deliver every
        // byte asked for.
        in.ReadBuffer(buf, 4);
        FAIL() << "short read accepted";
    } catch (const EReadError& e) {
        EXPECT_EQ(e.Message(), QString("Stream read error"));
    }
    in.SetPosition(0);
    in.ReadBuffer(buf, 0); // nothing asked, nothing raised

    TMemoryStream out;
    in.SetPosition(1);
    EXPECT_EQ(out.CopyFrom(&in, 2), 2);
    EXPECT_EQ(out.Bytes(), QByteArray("bc"));
    // Position 2 shows that a zero count ignores where the source stands: otherwise only "c" would
    // be copied.
    in.SetPosition(2);
    EXPECT_EQ(out.CopyFrom(&in, 0), 3); // 0: all of it, from the start
    EXPECT_EQ(out.Bytes(), QByteArray("bcabc"));
    in.SetPosition(2);
    // A nonzero count starts at the current position, where one byte is left of the five wanted.
    EXPECT_THROW(out.CopyFrom(&in, 5), EReadError);

    QTemporaryDir dir;
    const QString path = dir.filePath("ro.bin");
    { TFileStream(path, fmCreate).WriteBuffer("x", 1); }
    // The writer above is a temporary, destroyed at the end of its statement, so the file is
    // closed before this open.
    TFileStream readOnly(path, fmOpenRead | fmShareDenyWrite);
    try {
        readOnly.WriteBuffer("y", 1);
        FAIL() << "write to a read-only stream accepted";
    } catch (const EWriteError& e) {
        EXPECT_EQ(e.Message(), QString("Stream write error"));
    }
}

TEST(Streams, FileStreamRoundTrip) {
    QTemporaryDir dir;
    const QString path = dir.filePath("data.bin");
    {
        TFileStream f(path, fmCreate);
        f.WriteBuffer("0123456789", 10);
        EXPECT_EQ(f.Size(), 10);
    }
    {
        TFileStream f(path, fmOpenReadWrite | fmShareExclusive);
        f.Seek(4, soBeginning);
        f.WriteBuffer("ab", 2);
        // Overwriting bytes 4 and 5 gave "0123ab6789"; the cut to 8 drops "89".
        f.SetSize(8);
        EXPECT_EQ(f.Size(), 8);
    }
    TMemoryStream m;
    m.LoadFromFile(path);
    EXPECT_EQ(m.Bytes(), QByteArray("0123ab67"));
    EXPECT_EQ(m.Position(), 0);
    m.SaveToFile(dir.filePath("copy.bin"));
    TFileStream copy(dir.filePath("copy.bin"), fmOpenRead);
    EXPECT_EQ(copy.ReadAll(), QByteArray("0123ab67"));
}

TEST(Streams, FileErrorsNameTheFullPathAndTheReason) {
    QTemporaryDir dir;
    const QString existing = dir.filePath("there.txt");
    { TFileStream(existing, fmCreate); }
    const QString previous = QDir::currentPath();
    // The current folder belongs to the whole process, so it is restored at the end. Relative
    // names in the table resolve against it, and "./there.txt" must be reported without its "./".
    QDir::setCurrent(dir.path());

    struct Case {
        const char* what;
        QString name;
        std::uint16_t mode;
        bool create;
        QString message;
    } cases[] = {
        {"missing file", "missing.txt", fmOpenRead, false,
         "Cannot open file \"" + dir.filePath("missing.txt") + "\". No such file or directory"},
        {"missing folder", "no/such.txt", fmCreate, true,
         "Cannot create file \"" + dir.filePath("no/such.txt") + "\". No such file or directory"},
        {"exclusive create of an existing file", "./there.txt", fmCreate | fmExclusive, true,
         "Cannot create file \"" + existing + "\". File exists"},
        {"a folder", dir.path(), fmOpenRead, false, "Cannot open file \"" + dir.path() + "\". Is a directory"},
    };
    // The checks in the loop are non-fatal, so one bad case doesn't hide the others or skip
    // restoring the folder.
    for (const Case& c : cases) {
        try {
            TFileStream f(c.name, c.mode);
            ADD_FAILURE() << c.what << " opened";
        } catch (const EFCreateError& e) {
            EXPECT_TRUE(c.create) << c.what;
            EXPECT_EQ(e.Message(), c.message) << c.what;
        } catch (const EFOpenError& e) {
            EXPECT_FALSE(c.create) << c.what;
            EXPECT_EQ(e.Message(), c.message) << c.what;
        }
    }
    QDir::setCurrent(previous);
}
