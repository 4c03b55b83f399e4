// The texts the answering screen shows: a "||" survives localising, and the
// escapes of question descriptions become line breaks and blanks.

#include "business/pollquiz_answers_form.h"

#include <gtest/gtest.h>

using namespace kv;

TEST(PollquizTexts, DoublePipesSurviveLocalisingAndEscapesAreUnfolded) {
    const struct {
        const char* in;
        const char* localized;
    } pipes[] = {
        {"Daily || Survey", "Daily || Survey"},   // no language halves: kept whole
        {"A||B|Bir||Iki", "A||B"},                 // the English half, its "||" kept
        {"Start|Başla", "Start"},
    };
    for (const auto& c : pipes)
        EXPECT_EQ(LocalizeKeepDoublePipes(QString::fromUtf8(c.in)), QString::fromUtf8(c.localized)) << c.in;
    const struct {
        const char* in;
        const char* out;
    } escapes[] = {
        {R"(one\ntwo)", "one\ntwo"},
        {R"(a\tb)", "a b"},   // a tab shows as one blank
        {R"(a\r\nb)", "a\r\nb"},
        {R"(\N stays)", R"(\N stays)"}, // case-sensitive
    };
    for (const auto& c : escapes) EXPECT_EQ(UnescapeText(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}
