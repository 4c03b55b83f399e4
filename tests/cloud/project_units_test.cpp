// Project units: the class directive a class unit gets, and the loader that
// adds the live units of the parameter text, in text order, after the main
// script of a real product scripter.

#include "cloud/project_units.h"
#include "project_environment_support.h"

#include <gtest/gtest.h>

using namespace kv;
using namespace kv::test;

namespace {

// A text is changed only when a type line comes no later than the class line and a name stands
// before the equals sign. Then the head up to CLASS goes into braces, the name is repeated in
// capitals in front, and line ends become carriage return and line feed. Other texts come back
// exactly as given, with their single line feeds.
TEST(ProjectUnits, ClassUnitsGetTheirDirective) {
    const struct {
        const char* In;
        const char* Out;
        const char* Why;
    } rows[] = {
        {"TYPE TFoo = CLASS(TBase)\nbegin\nend;",
         "{$CLASS TFOO}{TYPE TFoo = CLASS(TBase)}\r\nbegin\r\nend;\r\n", "one line"},
        {"type\n  TFoo = class\n  x: Integer;\nend;",
         "{$CLASS TFOO}{type\r\n  TFoo = class}\r\n  x: Integer;\r\nend;\r\n", "two lines"},
        {"  \r\nTYPE TŞube = CLASS\r\nend;\r\n\t", "{$CLASS TŞUBE}{TYPE TŞube = CLASS}\r\nend;\r\n",
         "trimmed first; non-Latin letters kept"},
        {"procedure P;\nbegin\nend;", "procedure P;\nbegin\nend;", "no type line"},
        {"x = class\ntype\n", "x = class\ntype\n", "the class line first"},
        {"// a type of helper\nTFoo = CLASS\nend;",
         "{$CLASS TFOO}{// a type of helper\r\nTFoo = CLASS}\r\nend;\r\n", "a comment holding type counts"},
        {"TYPE = CLASS", "TYPE = CLASS", "no name"},
        {"Selam dünya = class", "Selam dünya = class", "no type line, non-Latin text kept"},
    };
    // The rows hold Turkish letters as UTF-8 bytes, so both sides are converted with fromUtf8; a
    // Latin-1 conversion would split each such letter in two.
    for (const auto& r : rows)
        EXPECT_EQ(NormalizeClassUnitText(QString::fromUtf8(r.In)), QString::fromUtf8(r.Out)) << r.Why;
}

// Of the ten records four become units: those not deleted whose Value_Str is NXLibrary, NXObject
// or NXFormCode, letter case aside. The form design, the "Text" record and the MAIN script are
// passed over.
TEST(ProjectUnits, LiveUnitsReachTheScripterInTextOrderAfterMain) {
    TTestProjectEnvironment environment;
    environment.SetParamJson(QStringLiteral(R"([[
        {"Module_Name":"PROJECT.SCRIPT","Param_Name":"MAIN","Value_Text":"begin end."},
        {"Module_Name":"PROJECT.SCRIPT.UNIT","Param_Name":"Lib","Value_Str":"NXLibrary","Value_Text":"function F: Integer;\nbegin\n  Result := 1;\nend;"},
        {"Module_Name":"PROJECT.SCRIPT.UNIT","Param_Name":"GoneLib","Value_Str":"NXLibrary","Value_Text":"x","Rec_Deleted":"1"},
        {"Module_Name":"PROJECT.SCRIPT.UNIT","Param_Name":"GoneObj","Value_Str":"NXObject","Value_Text":"x","Rec_Deleted":"1"},
        {"Module_Name":"PROJECT.SCRIPT.UNIT","Param_Name":"GoneForm","Value_Str":"NXFormCode","Value_Text":"x","Rec_Deleted":"1"},
        {"Module_Name":"ELSEWHERE","Param_Name":"Shape","Value_Str":"NXObject","Value_Text":"TYPE TShape = CLASS\nend;"},
        {"Module_Name":"PROJECT.SCRIPT.UNIT","Param_Name":"Form1.dfm","Value_Str":"NXFormDesign","Value_Text":"object Form1: TForm\nend"},
        {"Module_Name":"PROJECT.SCRIPT.UNIT","Param_Name":"Form1","Value_Str":"NXFormCode","Value_Text":"{$FORM Form1.dfm}\nbegin\nend."},
        {"Module_Name":"PROJECT.SCRIPT.UNIT","Param_Name":"lower","Value_Str":"nxlibrary","Value_Text":"a &(&1&)&"},
        {"Module_Name":"PROJECT.SCRIPT.UNIT","Param_Name":"Other","Value_Str":"Text","Value_Text":"x"}
    ]])"));

    LoadProjectScriptUnits();
    const auto units = environment.Units();
    // The names and texts below are read by index, so a wrong count has to end the test here.
    ASSERT_EQ(units.size(), 4u);
    const char* const names[] = {"Lib", "Shape", "Form1", "lower"};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(units[i].Name, QString::fromLatin1(names[i])) << "the module is not consulted";
    // A library text gets new line ends but no directive, since it declares no class.
    EXPECT_EQ(units[0].Text, QStringLiteral("function F: Integer;\r\nbegin\r\n  Result := 1;\r\nend;"));
    EXPECT_EQ(units[1].Text, QStringLiteral("{$CLASS TSHAPE}{TYPE TShape = CLASS}\r\nend;"));
    // The bracket marks are turned back here too, so the scripter gets "[1]" where the parameter
    // text has "&(&1&)&".
    EXPECT_EQ(units[3].Text, QStringLiteral("a [1]"));
    // The main script must stay at index 0; units are added behind it.
    EXPECT_EQ(AppObject()->FActiveScripter->Scripts(0)->UnitName(), QStringLiteral("Main"));
}

TEST(ProjectUnits, NothingToLoadWithoutAListOrAnApplication) {
    TTestProjectEnvironment environment;
    // No text, an empty list, a bare status reply and text that is not JSON: the loader must take
    // each of them without raising and add no unit.
    for (const char* text : {"", "[]", "[[{\"Result_ID\":0}]]", "garbage"}) {
        environment.SetParamJson(QString::fromLatin1(text));
        LoadProjectScriptUnits();
    }
    EXPECT_TRUE(environment.Units().empty());
    FreeScriptEnvironment();
    // There is no result to check. The test is that the call returns when no application exists.
    LoadProjectScriptUnits();
}

} // namespace
