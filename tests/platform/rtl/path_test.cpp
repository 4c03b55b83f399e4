// The path routines: joining, the parts of a name, and what a path may not
// hold.

#include "platform/rtl/path.h"

#include "platform/rtl/exceptions.h"

#include <gtest/gtest.h>

using namespace kv;

// A separator is added only between two non-empty parts, and only if the first does not end with
// one.
TEST(Path, PartsOfANameAndJoining) {
    EXPECT_EQ(TPath::Combine("/a", "b"), "/a/b");
    EXPECT_EQ(TPath::Combine("/a/", "b"), "/a/b") << "one separator between the parts";
    EXPECT_EQ(TPath::Combine("/a", "/b"), "/b") << "a rooted second part stands alone";
    EXPECT_EQ(TPath::Combine("", "b"), "b");
    EXPECT_EQ(TPath::Combine("a", ""), "a");

    // The extension starts at the last dot of the file name, so c.tar.gz splits into c.tar and
    // .gz. A dot at the very end yields no extension and is missing from the stem, and a name that
    // starts with its only dot is all extension.
    const struct {
        const char* path;
        const char* name;
        const char* stem;
        const char* extension;
        const char* folder;
    } rows[] = {
        {"/a/b/c.txt", "c.txt", "c", ".txt", "/a/b"},
        {"c.tar.gz", "c.tar.gz", "c.tar", ".gz", ""},
        {"/c", "c", "c", "", "/"},
        {"/a.d/c", "c", "c", "", "/a.d"}, // a dot in a folder is no extension
        {"c.", "c.", "c", "", ""},
        {".hidden", ".hidden", "", ".hidden", ""},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.path);
        EXPECT_EQ(TPath::GetFileName(r.path), r.name);
        EXPECT_EQ(TPath::GetFileNameWithoutExtension(r.path), r.stem);
        EXPECT_EQ(TPath::GetExtension(r.path), r.extension);
        // The first character is zero exactly when the expected extension is empty.
        EXPECT_EQ(TPath::HasExtension(r.path), *r.extension != 0);
        EXPECT_EQ(TPath::GetDirectoryName(r.path), r.folder);
    }
    EXPECT_EQ(TPath::ChangeExtension("/a.d/c.txt", ".kvs"), "/a.d/c.kvs");
    // The missing dot is supplied.
    EXPECT_EQ(TPath::ChangeExtension("/a.d/c", "kvs"), "/a.d/c.kvs");
    EXPECT_EQ(TPath::ChangeExtension("c.txt", ""), "c");
    EXPECT_TRUE(TPath::IsPathRooted("/a"));
    EXPECT_FALSE(TPath::IsPathRooted("a/b"));
}

TEST(Path, ANulCharacterIsRefused) {
    // A QString stores its length, so the NUL lies inside the text instead of ending it.
    const QString bad = QStringLiteral("a") + QChar(u'\0') + QStringLiteral("b");
    EXPECT_THROW(TPath::Combine("/a", bad), EArgumentException);
    EXPECT_THROW(TPath::Combine(bad, "b"), EArgumentException);
    EXPECT_THROW(TPath::GetFileName(bad), EArgumentException);
}
