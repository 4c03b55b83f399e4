#include "languages/language_detection.h"

#include <gtest/gtest.h>

using namespace kv;

TEST(LanguageDetection, LanguageTable) {
    struct Row {
        const char* text;
        TScriptLanguage language;
        bool beginEnd, braces;
    } rows[] = {
        {"", slPascal, false, false},
        {"begin\r\n  x := 1;\r\nend;", slPascal, true, false},
        {"  B e\tG i n\nend;\n", slPascal, true, false},
        {"begin // start\r\nend;", slPascal, false, false}, // a commented line is no BEGIN line
        {"end;\r\nbegin\r\nend;", slPascal, false, false},  // only the first END; line counts
        {"{\r\n  x = 1;\r\n}", slNXObject, false, true},
        {"void Main() {\r\n}", slPascal, false, false},      // no line that is only "{"
        {"{\r\nbegin\r\nend;\r\n}", slPascal, true, true},   // both: the Base Language
        {"program P;\rbegin\rend.", slPascal, false, false}, // "END." is not "END;"
        {"beginx\r\nbegin\r\nend;", slPascal, true, false},  // a longer line is not BEGIN
        {"begin\r\nend;x", slPascal, false, false},          // nor END;
        {"begin\r\n\r\n end ; ", slPascal, true, false},     // a last line without a break
        {"end;\r\nbegin", slPascal, false, false},
    };
    for (const Row& r : rows) {
        const QString text = QString::fromUtf8(r.text);
        EXPECT_EQ(DetectScriptLanguage(text), r.language) << r.text;
        EXPECT_EQ(HasBeginEndLines(text), r.beginEnd) << r.text;
        EXPECT_EQ(HasBraceLines(text), r.braces) << r.text;
    }
}

TEST(LanguageDetection, UnitKindTable) {
    struct Row {
        const char* text;
        const char* kind;
    } rows[] = {
        {"", "N"},
        {"{$form TMain, Main.dfm}", "F"},
        {"(* {$Form TMain, Main.dfm} *)", "F"},
        {"{$CLASS TShape}\r\n{$FORM TMain, x}", "C"},
        {"{ $FORM TMain, x}", "N"},
    };
    for (const Row& r : rows) EXPECT_EQ(GetUnitKind(QString::fromUtf8(r.text)), QString::fromUtf8(r.kind)) << r.text;
}

TEST(LanguageDetection, Captions) {
    EXPECT_EQ(ScriptLanguageCaption(slNXObject), QStringLiteral("NXObject Language"));
    EXPECT_EQ(ScriptLanguageCaption(slBasic), QStringLiteral("Base Language"));
    EXPECT_EQ(ScriptLanguageCaption(slPascal), QStringLiteral("Base Language"));
}
