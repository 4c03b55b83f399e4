/*
 * Pins down how the string list parses, joins, sorts, notifies, owns objects and picks encodings,
 * by comparing whole lists and exact messages. Tables of cases feed text in through one setter and
 * check both the parsed lines and the text written back, which need not equal the input. The other
 * tests edit one list step by step, so indexes and event counts depend on all the calls before
 * them.
 */
#include "platform/rtl/string_list.h"

#include "platform/rtl/streams.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kv;

namespace {
QStringList Lines(const TStrings& s) { return s.ToStringList(); }

// Runs op and checks the message of the EStringListError it must raise. Any other exception type
// passes through and fails the calling test.
void ExpectListError(const std::function<void()>& op, const char* message) {
    try {
        op();
        ADD_FAILURE() << "no error, expected " << message;
    } catch (const EStringListError& e) {
        EXPECT_EQ(e.Message(), QString(message));
    }
}

struct ChangeCounter {
    int FChanging = 0, FChange = 0;
    void OnChanging(TObject*) { ++FChanging; }
    void OnChange(TObject*) { ++FChange; }
    // Both handlers are bound to this object's address, so the counter must not be copied or moved
    // while attached.
    void Attach(TStringList& list) {
        list.SetOnChanging(TNotifyEvent::Bind<&ChangeCounter::OnChanging>(this));
        list.SetOnChange(TNotifyEvent::Bind<&ChangeCounter::OnChange>(this));
    }
};
} // namespace

TEST(StringList, TextSplitsOnAnyLineBreakAndJoinsWithCrLf) {
    // A carriage return followed by a line feed is one break, but the reverse order is two, hence
    // two empty lines for "\n\r". A final break ends the last line without starting another, so
    // "x" and "x\r\n" would give the same list.
    struct Case {
        const char* text;
        QStringList lines;
        const char* joined;
    } cases[] = {
        {"", {}, ""},
        {"x", {"x"}, "x\r\n"},
        {"a\r\nb\nc\rd\r\n", {"a", "b", "c", "d"}, "a\r\nb\r\nc\r\nd\r\n"},
        {"a\r\n\r\n", {"a", ""}, "a\r\n\r\n"},
        {"\n\r", {"", ""}, "\r\n\r\n"},
    };
    for (const Case& c : cases) {
        TStringList list;
        list.SetText(c.text);
        EXPECT_EQ(Lines(list), c.lines) << c.text;
        EXPECT_EQ(list.Text(), QString(c.joined)) << c.text;
    }
}

TEST(StringList, CommaAndDelimitedText) {
    // Outside quotes a space separates items just as a comma does, and spaces around an item are
    // dropped. Items holding a space or a quote are written quoted, with inner quotes doubled. A
    // trailing comma adds an empty item, and a lone pair of quotes stands for one empty item,
    // which keeps it distinct from an empty list.
    struct Case {
        const char* text;
        QStringList lines;
        const char* written;
    } cases[] = {
        {"a,b", {"a", "b"}, "a,b"},
        {"a b", {"a", "b"}, "a,b"},
        {" a , \"b c\" ,d", {"a", "b c", "d"}, "a,\"b c\",d"},
        {"\"say \"\"hi\"\"\",x", {"say \"hi\"", "x"}, "\"say \"\"hi\"\"\",x"},
        {"a,", {"a", ""}, "a,"},
        {"a,,b", {"a", "", "b"}, "a,,b"},
        {"\"\"", {""}, "\"\""},
        {"", {}, ""},
    };
    for (const Case& c : cases) {
        TStringList list;
        list.SetCommaText(c.text);
        EXPECT_EQ(Lines(list), c.lines) << c.text;
        EXPECT_EQ(list.CommaText(), QString(c.written)) << c.text;
    }

    TStringList strict;
    strict.SetDelimiter(u';');
    // In strict mode only the delimiter separates, so "a b" stays whole and " c" keeps its leading
    // space. On writing, "d;e" alone needs quotes, because it contains the delimiter.
    strict.SetStrictDelimiter(true);
    strict.SetDelimitedText("a b; c;\"d;e\"");
    EXPECT_EQ(Lines(strict), (QStringList{"a b", " c", "d;e"}));
    EXPECT_EQ(strict.DelimitedText(), QString("a b; c;\"d;e\""));
    // CommaText keeps to its own rules whatever the list's settings.
    EXPECT_EQ(strict.CommaText(), QString("\"a b\",\" c\",d;e"));
    // Asking for the comma form must leave the list's own delimiter as it was.
    EXPECT_EQ(strict.Delimiter(), QChar(u';'));
}

TEST(StringList, NamesAndValues) {
    TStringList list;
    list.SetText("Host=example.org\r\nPort=80\r\nplain\r\nEmpty=\r\n");
    // Names are matched without regard to case.
    EXPECT_EQ(list.Values("HOST"), QString("example.org"));
    EXPECT_EQ(list.Values("missing"), QString());
    EXPECT_EQ(list.Names(1), QString("Port"));
    // A line without a separator has no name and no value, while "Empty=" has a name and can be
    // found by it.
    EXPECT_EQ(list.Names(2), QString());
    EXPECT_EQ(list.ValueFromIndex(0), QString("example.org"));
    EXPECT_EQ(list.ValueFromIndex(2), QString());
    EXPECT_EQ(list.IndexOfName("empty"), 3);

    list.SetValues("port", "8080"); // replaces, under the name as given
    list.SetValues("User", "me");   // adds
    // Setting an empty value removes the line, so "Empty=" moves from index 3 to 2, the index used
    // below. That line itself could only come in through SetText.
    list.SetValues("Host", "");     // deletes
    EXPECT_EQ(Lines(list), (QStringList{"port=8080", "plain", "Empty=", "User=me"}));
    list.SetValueFromIndex(2, "x");
    EXPECT_EQ(list[2], QString("Empty=x"));

    list.SetNameValueSeparator(u':');
    list.AddPair("a", "b=c");
    // The line is split at the first separator, now a colon, so the equals sign belongs to the
    // value.
    EXPECT_EQ(list.Values("a"), QString("b=c"));
}

TEST(StringList, SortedWithDuplicates) {
    TStringList list;
    list.SetText("pear\r\nApple\r\nfig\r\n");
    list.SetSorted(true);
    EXPECT_EQ(Lines(list), (QStringList{"Apple", "fig", "pear"}));

    // dupIgnore: the existing entry's index, nothing added.
    EXPECT_EQ(list.Add("FIG"), 1);
    EXPECT_EQ(list.Count(), 3);
    int index = -1;
    EXPECT_TRUE(list.Find("PEAR", index));
    EXPECT_EQ(index, 2);
    // On a miss, Find gives the index where the string would go: "grape" sorts after "fig" at 1
    // and before "pear" at 2.
    EXPECT_FALSE(list.Find("grape", index));
    EXPECT_EQ(index, 2);
    EXPECT_EQ(list.IndexOf("apple"), 0);

    list.SetDuplicates(dupAccept);
    // The accepted duplicate goes in at the first place that keeps the order, index 1.
    EXPECT_EQ(list.Add("fig"), 1);
    EXPECT_EQ(Lines(list), (QStringList{"Apple", "fig", "fig", "pear"}));

    list.SetDuplicates(dupError);
    // The comparison still ignores case here, so "Pear" clashes with "pear". The two calls after
    // it are refused because a caller's choice of position could break the sort order.
    ExpectListError([&] { list.Add("Pear"); }, "String list does not allow duplicates");
    ExpectListError([&] { list.Insert(0, "x"); }, "Operation not allowed on sorted list");
    ExpectListError([&] { list.SetStrings(0, "x"); }, "Operation not allowed on sorted list");

    list.SetCaseSensitive(true);
    EXPECT_EQ(list.IndexOf("apple"), -1);
    EXPECT_EQ(list.IndexOf("Apple"), 0);

    TStringList unsorted;
    unsorted.SetText("bb\r\na\r\nccc\r\nd\r\n");
    // The comparer receives indexes into the list, not strings. Subtracting a's length from b's
    // gives a negative result when a is longer, which puts a first.
    unsorted.CustomSort([](TStringList* l, int a, int b) { return int(l->Get(b).size() - l->Get(a).size()); });
    // Longest first; equal lengths keep their order.
    EXPECT_EQ(Lines(unsorted), (QStringList{"ccc", "bb", "a", "d"}));
    EXPECT_EQ(unsorted.IndexOf("BB"), 1); // case-insensitive by default
}

TEST(StringList, ChangeEventsAndUpdates) {
    TStringList list, other;
    other.SetText("x\r\ny\r\n");
    ChangeCounter count;
    count.Attach(list);

    list.Add("a");
    EXPECT_EQ(count.FChanging, 1);
    EXPECT_EQ(count.FChange, 1);

    // Updates nest: the inner EndUpdate releases nothing, and the three edits count as one change
    // when the outer one ends.
    list.BeginUpdate();
    list.Add("b");
    list.BeginUpdate();
    list.Delete(0);
    list.EndUpdate();
    // Only "b" is left after the delete, so 0 is the sole valid index.
    list.Exchange(0, 0);
    EXPECT_EQ(count.FChange, 1); // held back
    list.EndUpdate();
    EXPECT_EQ(count.FChanging, 2);
    EXPECT_EQ(count.FChange, 2);

    // Whole-list replacements are one change each.
    list.SetText("1\r\n2\r\n3\r\n");
    list.Assign(&other);
    list.SetCommaText("p,q");
    // Three replacements take both counters from 2 to 5, although each one clears and refills
    // several lines.
    EXPECT_EQ(count.FChanging, 5);
    EXPECT_EQ(count.FChange, 5);
    EXPECT_EQ(Lines(list), (QStringList{"p", "q"}));
}

TEST(StringList, ObjectsIndexesAndAssign) {
    // Counts its own destruction through a reference, so the total can still be read after the
    // list has gone.
    struct TItem : TObject {
        explicit TItem(int& destroyed) : FDestroyed(destroyed) {}
        ~TItem() override { ++FDestroyed; }
        int& FDestroyed;
    };
    int destroyed = 0;
    {
        // Passing true makes the list delete its objects, so the test never deletes them itself.
        TStringList owning(true);
        TItem* kept = new TItem(destroyed);
        owning.AddObject("a", new TItem(destroyed));
        owning.AddObject("b", kept);
        owning.Move(1, 0);
        EXPECT_EQ(owning.Objects(0), kept);
        EXPECT_EQ(owning.IndexOfObject(kept), 0);
        // Move carried each object along with its string, so index 1 now holds the first item
        // added, and deleting the entry destroys that one.
        owning.Delete(1);
        EXPECT_EQ(destroyed, 1);
        ExpectListError([&] { owning.Get(1); }, "List index out of bounds (1)");
        ExpectListError([&] { owning.Objects(-1); }, "List index out of bounds (-1)");
        ExpectListError([&] { owning.Move(0, 1); }, "List index out of bounds (1)");
        // With one entry left, index 2 lies beyond even the place for appending.
        ExpectListError([&] { owning.Insert(2, "z"); }, "List index out of bounds (2)");
    }
    // Leaving the scope destroyed the list and, with it, the kept item.
    EXPECT_EQ(destroyed, 2);

    TStringList target;
    TPersistent notAList;
    for (auto [source, message] : {std::pair<TPersistent*, const char*>{&notAList, "Cannot assign a TPersistent to a TStringList"},
                                   {nullptr, "Cannot assign a nil to a TStringList"}}) {
        try {
            target.Assign(source);
            ADD_FAILURE() << message;
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.Message(), QString(message));
        }
    }
}

TEST(StringList, StreamsFilesAndEncodings) {
    TStringList list;
    // The literal is split because "a" is a hex digit and would be read as part of the escape
    // before it.
    list.SetText(QString::fromUtf8("\xC3\xA7" "a\r\nb"));
    TMemoryStream plain;
    list.SaveToStream(&plain);
    EXPECT_EQ(plain.Bytes(), QByteArray("\xC3\xA7" "a\r\nb\r\n"));

    // The 16-bit cases contain zero bytes, so they pass their length: a 2-byte mark plus three
    // 2-byte characters is 8. Without a mark the encoding stays teDefault.
    struct Case {
        QByteArray bytes;
        TTextEncoding encoding;
    } cases[] = {
        {QByteArray("\xEF\xBB\xBFx\ny"), teUTF8},
        {QByteArray("\xFF\xFEx\0\n\0y\0", 8), teUnicode},
        {QByteArray("\xFE\xFF\0x\0\n\0y", 8), teBigEndianUnicode},
        {QByteArray("x\ny"), teDefault},
    };
    for (const Case& c : cases) {
        TBytesStream in(c.bytes);
        TStringList read;
        read.LoadFromStream(&in);
        EXPECT_EQ(Lines(read), (QStringList{"x", "y"})) << c.encoding;
        EXPECT_EQ(read.Encoding(), c.encoding);
        // Saved again in the encoding it came in, mark included.
        TMemoryStream out;
        read.SaveToStream(&out);
        TStringList again;
        TBytesStream back(out.Bytes());
        again.LoadFromStream(&back);
        // Detection on the second load works only if the save wrote the mark again.
        EXPECT_EQ(again.Encoding(), c.encoding);
        EXPECT_EQ(Lines(again), Lines(read));
    }

    QTemporaryDir dir;
    const QString path = dir.filePath("lines.txt");
    list.SaveToFile(path);
    TStringList loaded;
    loaded.LoadFromFile(path);
    EXPECT_TRUE(loaded.Equals(&list));
    // The stream's open error reaches the caller unchanged in type.
    EXPECT_THROW(loaded.LoadFromFile(dir.filePath("missing.txt")), EFOpenError);
}
