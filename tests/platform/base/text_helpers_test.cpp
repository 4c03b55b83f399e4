/*
 * Checks small text helpers for splitting, quoting, replacing, capitalising and building codes,
 * plus the test that tells template forms by class name. Most cases sit in tables that pair an
 * input with its expected result, and a failure prints the input. The form check uses empty
 * classes declared here, because only the class name matters to it and no real screen has to be
 * built.
 */
#include "platform/base/text_helpers.h"

#include "platform/rtl/object.h"
#include "platform/base/template_forms.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace kv;

namespace {
// Decodes UTF-8 explicitly, so that letters outside ASCII reach the helpers as characters and not
// as single bytes.
QString U(const char* utf8) {
    return QString::fromUtf8(utf8);
}
} // namespace

// Without the separator in the text, both functions return the whole text, so an equal before and
// after does not mean that a split took place.
TEST(TextHelpers, BeforeAndAfterTheFirstSeparator) {
    struct Case {
        const char* s;
        const char* sep;
        const char* before;
        const char* after;
    } cases[] = {
        {"Unit1.Routine", ".", "Unit1", "Routine"},
        {"a.b.c", ".", "a", "b.c"}, // the first one splits
        {"no separator", "|", "no separator", "no separator"},
        {"|start", "|", "", "start"},
        {"end|", "|", "end", ""},
        {"key::value", "::", "key", "value"}, // a longer separator
        {"", ".", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TextBefore(c.s, c.sep), c.before) << c.s;
        EXPECT_EQ(TextAfter(c.s, c.sep), c.after) << c.s;
    }
}

TEST(TextHelpers, LengthQuotingAndReplacing) {
    // Seven characters, although the same word takes ten bytes in UTF-8.
    EXPECT_EQ(TextLength(U("Çalışan")), 7);
    EXPECT_EQ(TextLength(""), 0);
    EXPECT_EQ(QuotedWide("O'Brien"), "'O''Brien'");
    EXPECT_EQ(QuotedWide(""), "''");
    EXPECT_EQ(ReplaceAllText("it's Ayşe's", "'", "\""), U("it\"s Ayşe\"s"));
    // The replacement contains the searched text, so the search has to go on behind what was
    // inserted or it would not end.
    EXPECT_EQ(ReplaceAllText("abcabc", "abc", "abc"), "abcabc");
    EXPECT_EQ(ReplaceAllText("Abc abc", "abc", "x"), "Abc x"); // letter case counts
    EXPECT_EQ(ReplaceAllText("abc", "", "x"), "abc");
}

// Outer blanks are dropped, and a letter is raised at the start, after a blank and after the given
// separator; other letters are lowered. In "two  blanks" the second blank takes the place of the
// letter to raise, so the b stays small.
TEST(TextHelpers, CapitalizeWords) {
    struct Case {
        const char* s;
        char sep;
        const char* expected;
    } cases[] = {
        {"hello WORLD", '-', "Hello World"},
        {"  padded text  ", '-', "Padded Text"},
        {"jean-PAUL sartre", '-', "Jean-Paul Sartre"},
        {"ends with-", '-', "Ends With-"},
        {"-lead", '-', "-Lead"},
        {"a", '-', "A"},
        {"", '-', ""},
        {"çağlar ılık", '-', "Çağlar Ilık"},
        {"two  blanks", '-', "Two  blanks"}, // the character after a blank is taken as it comes
    };
    for (const Case& c : cases) EXPECT_EQ(CapitalizeWords(U(c.s), QChar(c.sep)), U(c.expected)) << c.s;
}

// A separator at the end closes the last item and does not open an empty one: "a,b," gives two
// items and "," gives one empty item, while ",a" gives two.
TEST(TextHelpers, SplitToList) {
    struct Case {
        const char* s;
        bool trim;
        QStringList expected;
    } cases[] = {
        {"a,b", false, {"a", "b"}},
        {"a,b,", false, {"a", "b"}},
        {"a,,b", false, {"a", "", "b"}},
        {",a", false, {"", "a"}},
        {"a", false, {"a"}},
        {",", false, {""}},
        {"New York, Paris", false, {"New York", " Paris"}},
        {"New York, Paris", true, {"NewYork", "Paris"}}, // trimming drops blanks inside items too
        {" x , y ", true, {"x", "y"}},
        {"", false, {}},
        {"   ", true, {}},
    };
    for (const Case& c : cases) {
        std::unique_ptr<TStringList> list = SplitToList(c.s, u',', c.trim);
        QStringList got;
        for (int i = 0; i < list->Count(); ++i) got << list->Strings(i);
        EXPECT_EQ(got, c.expected) << c.s << (c.trim ? " trimmed" : "");
    }
}

TEST(TextHelpers, NewPrefixedCode) {
    // The length includes the prefix: 10 less the 3 letters of INV leaves 7 hexadecimal digits.
    const QString code = NewPrefixedCode(10, "INV");
    EXPECT_TRUE(QRegularExpression("^INV[0-9A-F]{7}$").match(code).hasMatch()) << code.toStdString();
    EXPECT_NE(NewPrefixedCode(20, "X"), NewPrefixedCode(20, "X"));
    EXPECT_EQ(NewPrefixedCode(3, "INV"), "INV");
    // A prefix longer than the wanted length is returned whole, not cut.
    EXPECT_EQ(NewPrefixedCode(2, "INV"), "INV");
    // 32 digits, then the closing brace, then nothing more.
    const QString longest = NewPrefixedCode(40, "P");
    EXPECT_TRUE(QRegularExpression("^P[0-9A-F]{32}\\}$").match(longest).hasMatch()) << longest.toStdString();
}

namespace {
// Stand-ins named like the screens.
class TFrmCustomer : public TObject {
    KV_OBJECT(TFrmCustomer, TObject)
};
class TFrmThread : public TObject {
    KV_OBJECT(TFrmThread, TObject)
};
class T_FrmBaseTemplateXDetail : public TObject {
    KV_OBJECT(T_FrmBaseTemplateXDetail, TObject)
};
class TFRMPOLLQUIZ : public TObject {
    KV_OBJECT(TFRMPOLLQUIZ, TObject)
};
} // namespace

// The names TFrmThread and T_FrmBaseTemplateXDetail also contain "Frm" but are refused, so that
// part of the name alone does not decide.
TEST(TextHelpers, IsTemplateFormByClassName) {
    TFrmCustomer customer;
    TFRMPOLLQUIZ quiz;
    TFrmThread thread;
    T_FrmBaseTemplateXDetail detail;
    EXPECT_TRUE(IsTemplateForm(&customer));
    EXPECT_TRUE(IsTemplateForm(&quiz)); // letter case ignored
    EXPECT_FALSE(IsTemplateForm(&thread));
    EXPECT_FALSE(IsTemplateForm(&detail));
    EXPECT_FALSE(IsTemplateForm(nullptr));
}
