/*
 * Checks the string routines of the rtl library against literal inputs and results. Routines that
 * return a text share one table, with Delete and Insert wrapped so that they too yield a value;
 * the later tests cover searching, comparing, identifiers, and names as map keys. Two families are
 * kept apart throughout: the plain ones fold ASCII letters only or go by code units, while the
 * Ansi ones know accented letters and, for ordering, the default locale. The locale test changes
 * that process-wide default and has to put it back.
 */
#include "platform/rtl/strings.h"

#include <QLocale>

#include <gtest/gtest.h>

using namespace kv;

namespace {
QString U(const char16_t* s) { return QString::fromUtf16(s); }
// Delete edits its argument in place, so s is taken by value: the edit lands on a private copy,
// which is returned as an expression the table can hold.
QString Deleted(QString s, int index, int count) {
    Delete(s, index, count);
    return s;
}
// Same shape for Insert; only s is copied, since sub is just read.
QString Inserted(const QString& sub, QString s, int index) {
    Insert(sub, s, index);
    return s;
}
} // namespace

// Indexes count from 1. Delete ignores index 0, while Copy from 0 still starts at the first
// character, and Insert clamps its index to either end of the text.
TEST(Strings, RoutinesTable) {
    struct Case {
        const char* what;
        QString got, expected;
    } cases[] = {
        {"Copy from 3", Copy("abcdef", 3), "cdef"},
        {"Copy from 0 counts from the start", Copy("abc", 0, 2), "ab"},
        {"Copy past the end", Copy("abc", 5, 1), ""},
        {"Copy negative count", Copy("abc", 1, -1), ""},
        {"Copy count cut", Copy("abc", 2, 100), "bc"},
        {"Delete index 0", Deleted("abc", 0, 1), "abc"},
        {"Delete middle", Deleted("abcdef", 2, 3), "aef"},
        {"Delete past the end", Deleted("abc", 4, 1), "abc"},
        {"Delete count beyond", Deleted("abc", 2, 100), "a"},
        {"Insert past the end appends", Inserted("X", "abc", 10), "abcX"},
        {"Insert below 1 prepends", Inserted("X", "abc", -3), "Xabc"},
        {"Insert middle", Inserted("X", "abc", 2), "aXbc"},
        {"Trim", Trim(QString("\t\r\n a b \x01")), "a b"},
        {"TrimLeft", TrimLeft("  a "), "a "},
        {"TrimRight", TrimRight("  a "), "  a"},
        {"Trim keeps non-breaking space", Trim(U(u"\u00A0a")), U(u"\u00A0a")},
        {"UpperCase is ASCII only", UpperCase(U(u"abc\u00E9")), U(u"ABC\u00E9")},
        {"LowerCase is ASCII only", LowerCase(U(u"ABC\u00C9")), U(u"abc\u00C9")},
        {"AnsiUpperCase", AnsiUpperCase(U(u"abc\u00E9")), U(u"ABC\u00C9")},
        {"StringReplace first", StringReplace("a-b-c", "-", "+"), "a+b-c"},
        {"StringReplace all", StringReplace("a-b-c", "-", "+", rfReplaceAll), "a+b+c"},
        {"StringReplace case", StringReplace("aXbx", "x", "_", rfReplaceAll), "aXb_"},
        {"StringReplace ignore case", StringReplace("aXbx", "x", "_", rfReplaceAll | rfIgnoreCase), "a_b_"},
        {"StringReplace empty pattern", StringReplace("abc", "", "_", rfReplaceAll), "abc"},
        {"QuotedStr", QuotedStr("it's"), "'it''s'"},
        {"AnsiQuotedStr", AnsiQuotedStr("a\"b", u'"'), "\"a\"\"b\""},
        {"AnsiDequotedStr", AnsiDequotedStr("'it''s'", u'\''), "it's"},
        {"AnsiDequotedStr stops at the closing quote", AnsiDequotedStr("'ab'cd", u'\''), "ab"},
        {"AnsiDequotedStr unquoted", AnsiDequotedStr("abc", u'\''), "abc"},
        {"AnsiDequotedStr unterminated", AnsiDequotedStr("'abc", u'\''), "'abc"},
        {"AnsiDequotedStr empty quotes", AnsiDequotedStr("''", u'\''), ""},
        {"StringOfChar", StringOfChar(u'*', 3), "***"},
        {"StringOfChar negative", StringOfChar(u'*', -1), ""},
    };
    // EXPECT rather than ASSERT, so a failing row is named by its text and the rows after it still
    // run.
    for (const Case& c : cases) EXPECT_EQ(c.got, c.expected) << c.what;
}

TEST(Strings, PositionsAndComparisons) {
    // 0 means not found, which is free to use because the first character is position 1. An empty
    // pattern is not found either.
    EXPECT_EQ(Pos("", "abc"), 0);
    EXPECT_EQ(Pos("c", "abcabc"), 3);
    EXPECT_EQ(Pos("x", "abc"), 0);
    // The search starts at the second "a", but the result still counts from the start of the text:
    // 6, not 3.
    EXPECT_EQ(PosEx("c", "abcabc", 4), 6);
    // A start below 1 is refused, not moved up to 1: "c" is there at 3, yet the result is 0.
    EXPECT_EQ(PosEx("c", "abc", 0), 0);
    EXPECT_EQ(PosEx("c", "abc", 4), 0);

    EXPECT_TRUE(SameText("Button1", "BUTTON1"));
    // Only ASCII letters fold: the dotted and dotless i stay apart.
    EXPECT_FALSE(SameText(U(u"\u0130"), "i"));
    // The Ansi variant on the next line folds this same pair.
    EXPECT_FALSE(SameText(U(u"\u00E9"), U(u"\u00C9")));
    EXPECT_TRUE(AnsiSameText(U(u"\u00E9"), U(u"\u00C9")));
    EXPECT_EQ(CompareText("abc", "ABC"), 0);
    EXPECT_LT(CompareText("abc", "ABD"), 0);
    // The first three letters fold equal, so the longer text comes out greater.
    EXPECT_GT(CompareText("abcd", "ABC"), 0);
    EXPECT_LT(CompareStr("ABC", "abc"), 0);
    EXPECT_EQ(CompareStr("abc", "abc"), 0);
}

TEST(Strings, Identifiers) {
    // The last sample is UTF-8 for a word ending in a c with cedilla: letters outside ASCII are
    // accepted.
    for (const char* ok : {"a", "_x1", "Button1", "sa\xC3\xA7"}) EXPECT_TRUE(IsValidIdent(QString::fromUtf8(ok))) << ok;
    // Dots are refused here because the second argument is left out, even in "a.b".
    for (const char* bad : {"", "1a", "a b", "a-b", "a.b", "."}) EXPECT_FALSE(IsValidIdent(bad)) << bad;
    EXPECT_TRUE(IsValidIdent("a.b", true));
    // With dots allowed, the parts between them must still be identifiers. "a..b" has an empty
    // middle part and "a." an empty last one.
    EXPECT_FALSE(IsValidIdent("a..b", true));
    EXPECT_FALSE(IsValidIdent("a.", true));
}

TEST(Strings, NameMapIgnoresAsciiCase) {
    TNameMap<int> map;
    map["Form1"] = 1;
    EXPECT_EQ(map.count(QStringLiteral("FORM1")), 1u);
    EXPECT_EQ(map.count(QStringLiteral("form2")), 0u);
    // Keys that compare equal must also hash equal, or a hash lookup would search the wrong bucket
    // and miss the name.
    EXPECT_EQ(NameHash(u"aBc"), NameHash(u"AbC"));
}

TEST(Strings, AnsiComparisonsFollowTheLocale) {
    // A default-constructed QLocale is a copy of the current default, kept here for the last line.
    // The checks do not return early on failure, so the restore is reached.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // Collation puts a before B, where the code units put B first.
    EXPECT_LT(AnsiCompareStr("a", "B"), 0);
    EXPECT_GT(CompareStr("a", "B"), 0);
    // Collation still tells case apart; only the Text variant below treats the pair as equal.
    EXPECT_NE(AnsiCompareStr("a", "A"), 0);
    EXPECT_EQ(AnsiCompareText("a", "A"), 0);
    EXPECT_LT(AnsiCompareText(U(u"\u00E9t\u00E9"), "f"), 0); // accented letters sort with their base letter
    // By code unit the accented letter is 0xE9 and "f" is 0x66, so the order is the reverse of the
    // collated one.
    EXPECT_GT(CompareText(U(u"\u00E9t\u00E9"), "f"), 0);
    EXPECT_EQ(AnsiCompareStr("abc", "abc"), 0);
    QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
    // Case mapping is Unicode's own, not the Turkish rule.
    EXPECT_EQ(AnsiUpperCase("i"), "I");
    QLocale::setDefault(QLocale::c());
    EXPECT_GT(AnsiCompareStr("a", "B"), 0); // the C locale compares code units
    QLocale::setDefault(saved);
}
