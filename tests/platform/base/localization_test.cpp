/*
 * Checks how the platform language is found and what it does to texts, then the random numbers of
 * TKvMath. The language comes from an override if one is set, otherwise from the locale variables
 * of the process. LocalizeText uses it to pick one half of a "first|second" text, and
 * LocalizeTemplateWords to translate known words. Override and variables are shared by the whole
 * process, so the fixtures put them back after each test.
 */
#include "platform/base/localization.h"

#include "platform/rtl/reflection.h"
#include "platform/base/kv_math.h"

#include <QSet>
#include <gtest/gtest.h>

using namespace kv;

namespace {

QString U(const char* utf8) {
    return QString::fromUtf8(utf8);
}

class Localization : public ::testing::Test {
protected:
    // The override outlives the test that set it; left in place, it would decide the language for
    // the tests that follow.
    void TearDown() override { SetPlatformLanguageOverride(QString()); }
};

// Sets the locale variables for one test and restores them after it.
class LocaleEnvironment : public Localization {
protected:
    void SetUp() override {
        // The value alone cannot tell an unset variable from an empty one, so whether it was set
        // is saved beside it.
        for (const char* name : kNames)
            FSaved.push_back({name, qgetenv(name), qEnvironmentVariableIsSet(name)});
        // Starts from a clean slate, so the locale of the machine running the tests has no
        // influence.
        for (const char* name : kNames) qunsetenv(name);
    }
    void TearDown() override {
        for (const auto& s : FSaved) s.wasSet ? (void)qputenv(s.name, s.value) : (void)qunsetenv(s.name);
        Localization::TearDown();
    }
    // The test fills these by index, so its array of values must keep the same order.
    static constexpr const char* kNames[] = {"LC_ALL", "LC_MESSAGES", "LANG", "LANGUAGE"};
    struct TSaved {
        const char* name;
        QByteArray value;
        bool wasSet;
    };
    std::vector<TSaved> FSaved;
};

} // namespace

TEST_F(Localization, TheHalfFollowsTheLanguage) {
    struct Case {
        const char* language;
        const char* text;
        const char* expected;
    } cases[] = {
        {"tr", "Account Deleted!|Hesap Silindi", "Hesap Silindi"},
        {"tu", "Account Deleted!|Hesap Silindi", "Hesap Silindi"},
        {"tr-TR", "Account Deleted!|Hesap Silindi", "Hesap Silindi"},
        {"en", "Account Deleted!|Hesap Silindi", "Account Deleted!"},
        {"", "Account Deleted!|Hesap Silindi", "Account Deleted!"},
        {"TR", "Account Deleted!|Hesap Silindi", "Account Deleted!"}, // letter case counts
        {"tr-tr", "Yes|Evet", "Yes"},
        {"tr_TR", "Yes|Evet", "Yes"},
        {"tr", "A|B|C", "B|C"}, // only the first "|" splits
        {"en", "A|B|C", "A"},
        {"tr", "|Sadece", "Sadece"},
        {"en", "|Sadece", ""},
        {"tr", "Only|", ""},
        {"tr", "Save | Kaydet", " Kaydet"}, // blanks belong to the halves
        {"en", "Save | Kaydet", "Save "},
        {"tr", "No bar at all", "No bar at all"},
    };
    for (const Case& c : cases) {
        // Only "tr", "tu" and "tr-TR", spelled exactly so, choose the second half. Any other
        // language in the table gets the first, and a text without a bar is returned whole.
        SetPlatformLanguageOverride(QString::fromLatin1(c.language));
        EXPECT_EQ(LocalizeText(U(c.text)), U(c.expected)) << c.language << " / " << c.text;
    }
}

TEST_F(LocaleEnvironment, TheLanguageComesFromTheLocaleVariables) {
    // A null pointer means the variable is not set, while "" means it is set but empty.
    struct Case {
        const char* lcAll;
        const char* lcMessages;
        const char* lang;
        const char* language;
        const char* expected;
    } cases[] = {
        {nullptr, nullptr, "tr_TR.UTF-8", nullptr, "tr"},
        {nullptr, nullptr, "en_GB.UTF-8@euro", nullptr, "en"},
        {nullptr, "tr_TR", "en_US.UTF-8", nullptr, "tr"}, // messages before the general locale
        {"de_DE", "tr_TR", "en_US.UTF-8", nullptr, "de"}, // LC_ALL before all
        {"", "", "tr", nullptr, "tr"},                    // empty variables do not count
        {nullptr, nullptr, "en_US.UTF-8", "tr:en", "tr"}, // the preferred language list
        {nullptr, nullptr, "C.UTF-8", "tr", ""},          // ... but not under the C locale
        {nullptr, nullptr, nullptr, "tr", ""},
        {nullptr, nullptr, "C.UTF-8", nullptr, ""},
    };
    for (const Case& c : cases) {
        const char* values[] = {c.lcAll, c.lcMessages, c.lang, c.language};
        // Every row sets or removes all four variables, so nothing is carried over from the row
        // before.
        for (int i = 0; i < 4; ++i)
            values[i] ? (void)qputenv(kNames[i], values[i]) : (void)qunsetenv(kNames[i]);
        EXPECT_EQ(GetPlatformLanguage(), QString::fromLatin1(c.expected)) << (c.lang ? c.lang : "-");
    }
    // The last row left the other three variables unset, so LANG alone decides here.
    qputenv("LANG", "tr_TR.UTF-8");
    EXPECT_TRUE(IsTurkishLocale());
    // The override wins over LANG, which still names Turkish.
    SetPlatformLanguageOverride("en");
    EXPECT_FALSE(IsTurkishLocale());
}

TEST_F(Localization, TemplateWordsInTurkishOnly) {
    SetPlatformLanguageOverride("tr");
    EXPECT_EQ(LocalizeTemplateWords("Customer"), U("Müşteri")); // "Custom" never matches inside it
    EXPECT_EQ(LocalizeTemplateWords("Custom"), U("Özel"));
    // Words are replaced inside a longer text, and an underscore ends a word: "TType_Name" becomes
    // "Tip_Name", with "Name" left as it is.
    EXPECT_EQ(LocalizeTemplateWords("Product Group, TType_Name, Pollquiz"), U("Ürün Grup, Tip_Name, Soru"));
    EXPECT_EQ(LocalizeTemplateWords("Item Task Employee Member Master Activity"),
              U("Öğe Görev Çalışan Üye Belge Aktivite"));
    EXPECT_EQ(LocalizeTemplateWords("customer"), U("customer")); // letter case counts
    SetPlatformLanguageOverride("en");
    EXPECT_EQ(LocalizeTemplateWords("Customer"), U("Customer"));
}

TEST(KvMath, GenerateRandomStaysInItsRange) {
    TKvMath math;
    QSet<int> seen;
    // The upper bound is excluded, so (1, 7) gives 1 to 6. With 600 even draws, the chance that
    // one of the six values never appears is negligible.
    for (int i = 0; i < 600; ++i) {
        const int v = math.GenerateRandom(1, 7);
        ASSERT_GE(v, 1);
        ASSERT_LE(v, 6);
        seen.insert(v);
    }
    EXPECT_EQ(seen.size(), 6);
    EXPECT_EQ(math.GenerateRandom(5, 5), 5);
    EXPECT_EQ(math.GenerateRandom(7, 1), 7); // empty range: the minimum
    // The width of this range, 2^32 - 1, does not fit in a 32-bit int, so the bounds cannot simply
    // be subtracted as ints.
    const int wide = math.GenerateRandom(INT32_MIN, INT32_MAX);
    EXPECT_LT(wide, INT32_MAX);
}

TEST(KvMath, ScriptsReachGenerateRandomThroughReflection) {
    TKvMath math;
    const TClassReflection* r = GetReflection(TKvMath::StaticClass());
    ASSERT_NE(r, nullptr);
    // The name is given in lower case and must still find GenerateRandom, so the lookup ignores
    // letter case.
    const TMethodInfo* m = r->Members().FindMethod(u"generaterandom");
    ASSERT_NE(m, nullptr);
    // From 3 up to but not including 4 leaves only 3, which makes the random result predictable.
    Variant args[] = {Variant(3), Variant(4)};
    EXPECT_EQ(m->Invoke(&math, args).AsInt64(), 3);
}
