// Project parameters: the prepared reading of the parameter text, the
// lookup and its object-unit step, and the selected-record context.

#include "cloud/project_params.h"
#include "cloud/selected_info.h"
#include "platform/rtl/format_settings.h"
#include "project_environment_support.h"

#include <gtest/gtest.h>

using namespace kv;
using namespace kv::test;

namespace {

// One record per line of the table below, in a list wrapped once more, as
// the fetch delivers it.
const char* const kParams = R"([[
 {"Module_Name":"PROJECT.SCRIPT","Param_Name":"MAIN","Value_Str":"","Value_Text":"begin x := a&(&1&)&; end."},
 {"Module_Name":"Project.Location","Param_Name":"Active","Value_Integer":"1","Rec_Deleted":"1"},
 {"Module_Name":"PROJECT.LOCATION","Param_Name":"ACTIVE","Value_Integer":"7"},
 {"Module_Name":"USERDEFINEDPARAMS","Param_Name":"Theme","Value_Str":"a&(&b","Value_Text":"[x]","Value_Date":"2026-03-05"},
 {"Module_Name":"NUMBERS","Param_Name":"Null","Value_Float":"NULL","Value_Integer":"null"},
 {"Module_Name":"NUMBERS","Param_Name":"Blank","Value_Float":" ","Value_Integer":""},
 {"Module_Name":"NUMBERS","Param_Name":"Letters","Value_Float":"abc","Value_Integer":"12x"},
 {"Module_Name":"NUMBERS","Param_Name":"Local","Value_Float":"2,5","Value_Integer":"-4"},
 {"Module_Name":"NUMBERS","Param_Name":"Json","Value_Float":12.25,"Value_Integer":42},
 {"Module_Name":"MODULİ","Param_Name":"X","Value_Str":"dotted"},
 "not a record",
 {"Module_Name":"SCRIPTS","Param_Name":"Checks","Value_Text":"if Result_ID = 0 then Halt;"}
]])";

// Every row goes through the three-argument lookup, which works on the text it is given and needs
// no script environment. Empty strings and zeros are the answer for a missing record as well as
// for a value that does not read as a number, so a lookup reports neither case by raising.
TEST(ProjectParams, LookupsFindTheFirstRecordOfModuleAndName) {
    TFormatSettings& fs = FormatSettings();
    // FormatSettings() hands out the process-wide settings by reference, so the change below would
    // reach other tests. This copy is what the last line puts back.
    const TFormatSettings saved = fs;
    // The comma makes "2,5" read as 2.5. The Json row stays 12.25 under the same setting, because
    // a JSON number does not pass through the separator.
    fs.DecimalSeparator = u',';
    const QString params = QString::fromUtf8(kParams);
    // In the first row "a&(&1&)&" comes back as "a[1]": "&(&" stands for the opening bracket and
    // "&)&" for the closing one. The Theme row holds the same mark in Value_Str, where it stays as
    // it is.
    const struct {
        const char* Module;
        const char* Name;
        const char* Str;
        const char* Text;
        double Float;
        int Integer;
        const char* Why;
    } rows[] = {
        {"project.script", "main", "", "begin x := a[1]; end.", 0, 0,
         "ASCII letter case aside; brackets restored"},
        {"PROJECT.LOCATION", "Active", "", "", 0, 1, "the first wins, also when deleted"},
        {"USERDEFINEDPARAMS", "THEME", "a&(&b", "[x]", 0, 0, "only Value_Text is unescaped"},
        {"NUMBERS", "Null", "", "", 0, 0, "NULL in any case"},
        {"NUMBERS", "Blank", "", "", 0, 0, "blanks"},
        {"NUMBERS", "Letters", "", "", 0, 0, "no number"},
        {"NUMBERS", "Local", "", "", 2.5, -4, "the process's decimal separator"},
        {"NUMBERS", "Json", "", "", 12.25, 42, "JSON numbers as they are"},
        {"MODULi", "X", "", "", 0, 0, "a non-ASCII letter differs"},
        {"SCRIPTS", "Checks", "", "if Result_ID = 0 then Halt;", 0, 0, "Result_ID in a text is no failure"},
        {"NOWHERE", "MAIN", "", "", 0, 0, "no such record"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.Why);
        // The names go through UTF-8 because one row needs it: "MODULi" is asked for while the
        // record holds a dotted capital I, and only ASCII letters are matched without regard to
        // case.
        const TParamValue v = GetProjectParam(params, QString::fromUtf8(r.Module), QString::fromUtf8(r.Name));
        EXPECT_EQ(v.Value_Str, QString::fromUtf8(r.Str));
        EXPECT_EQ(v.Value_Text, QString::fromUtf8(r.Text));
        // Exact comparison of doubles works here because 2.5 and 12.25 have exact binary forms.
        EXPECT_EQ(v.Value_Float, r.Float);
        // A text must be a number as a whole: "12x" gives 0, not 12, while the sign in "-4" is
        // read.
        EXPECT_EQ(v.Value_Integer, r.Integer);
    }
    EXPECT_EQ(GetProjectParam(params, "USERDEFINEDPARAMS", "Theme").Value_Date, QStringLiteral("2026-03-05"));
    // The checks above are all EXPECT, which carry on after a failure, so a failed row still gets
    // here and the separator is restored.
    fs = saved;
}

TEST(ProjectParams, WrappingFailuresAndTextsThatAreNoList) {
    const QString once = QStringLiteral(R"([{"Module_Name":"M","Param_Name":"N","Value_Str":"v"}])");
    EXPECT_EQ(ParseProjectParamArray(once).Count(), 1);
    // The extra pair of brackets gives "[[{...}]]". A count of 1 must then mean the record inside;
    // the lookups on kParams depend on the same unwrapping.
    EXPECT_EQ(ParseProjectParamArray(QLatin1Char('[') + once + QLatin1Char(']')).Count(), 1)
        << "doubly wrapped";
    EXPECT_EQ(ParseProjectParamArray(QStringLiteral("  ") + once + QStringLiteral("\n")).Count(), 1);
    EXPECT_EQ(GetProjectParam(once, "M", "N").Value_Str, QStringLiteral("v"));
    // None of these may raise; each has to end in an empty value. The last text holds a record
    // that matches M and N and has the value "v", so the empty result shows that the text is
    // refused as a whole, not read up to the trailing word.
    for (const char* text :
         {"", "[[{\"Result_ID\":0}]]", "[{\"Result_ID\":\"-1\",\"Module_Name\":\"M\"}]", "not json",
          "{\"Module_Name\":\"M\",\"Param_Name\":\"N\",\"Value_Str\":\"v\"} trailing"})
        EXPECT_EQ(GetProjectParam(QString::fromLatin1(text), "M", "N").Value_Str, QString()) << text;
}

// The two-argument lookup reads the text set in the environment. Asking it for the NXLIBRARY unit
// also adds the live NXObject records to the scripter, so this lookup has a side effect that the
// three-argument form does not show.
TEST(ProjectParams, LibraryLookupAddsTheLiveObjectUnitsOnce) {
    TTestProjectEnvironment environment;
    environment.SetParamJson(QStringLiteral(R"([[
        {"Module_Name":"PROJECT.SCRIPT.UNIT","Param_Name":"Shapes","Value_Str":"NXObject","Value_Text":"TYPE TShape = CLASS\nend;"},
        {"Module_Name":"PROJECT.SCRIPT.UNIT","Param_Name":"Old","Value_Str":"nxobject","Value_Text":"x","Rec_Deleted":"1"},
        {"Module_Name":"PROJECT.SCRIPT.UNIT","Param_Name":"NXLibrary","Value_Str":"NXObject","Value_Text":"y"},
        {"Module_Name":"PROJECT.SCRIPT.UNIT","Param_Name":"NXLIBRARY","Value_Str":"NXLibrary","Value_Text":"lib &(&1&)&"}
    ]])"));
    // Two records carry this name. The earlier one is an NXObject with the text "y" and is passed
    // over, so the later one answers, and its "&(&1&)&" becomes "[1]".
    EXPECT_EQ(GetProjectParam("project.script.unit", "nxlibrary").Value_Text, QStringLiteral("lib [1]"))
        << "object units take no part in the match";
    auto units = environment.Units();
    // Two units remain of the three NXObject records, since "Old" is deleted. ASSERT stops the
    // test here, before the elements are indexed.
    ASSERT_EQ(units.size(), 2u);
    EXPECT_EQ(units[0].Name, QStringLiteral("Shapes"));
    // The class head is put in braces behind a directive with the name in capitals, and the line
    // feed becomes a carriage return and line feed.
    EXPECT_EQ(units[0].Text, QStringLiteral("{$CLASS TSHAPE}{TYPE TShape = CLASS}\r\nend;"));
    EXPECT_EQ(units[1].Name, QStringLiteral("NXLibrary"));
    GetProjectParam("PROJECT.SCRIPT.UNIT", "NXLIBRARY");
    EXPECT_EQ(environment.Units().size(), 2u) << "a second lookup adds no unit twice";
    GetProjectParam("PROJECT.SCRIPT.UNIT", "Shapes");
    EXPECT_EQ(environment.Units().size(), 2u) << "other lookups add nothing";
    // With the environment freed, the same lookup must give an empty value and not raise.
    FreeScriptEnvironment();
    EXPECT_EQ(GetProjectParam("PROJECT.SCRIPT.UNIT", "NXLIBRARY").Value_Text, QString()) << "no application";
}

TEST(SelectedInfo, KindsFillTheirGroupAndTheThreadJsonNamesEveryLink) {
    TPSelectedInfo info;
    // A fresh record set still names all eleven links with empty values. The text has no braces
    // around it, so it is a run of members to be placed inside an object.
    EXPECT_EQ(SelectedInfoToThreadJson(info),
              QStringLiteral(R"("Thread_Customer_GUID":"","Thread_Employee_GUID":"","Thread_Item_GUID":"",)"
                             R"("Thread_Product_GUID":"","Thread_Task_GUID":"","Thread_Group_GUID":"",)"
                             R"("Thread_Member_GUID":"","Thread_Type_GUID":"","Thread_Master_GUID":"",)"
                             R"("Thread_Activity_GUID":"","Thread_Pollquiz_GUID":"")"));
    // The kind number picks the group of fields; GUID, name and code follow in that order. Kind 1
    // fills Item.
    SetSelectedRecord(info, 1, "g1", "Pen", "P-1");
    EXPECT_EQ(info.Rec_Item_GUID, QStringLiteral("g1"));
    EXPECT_EQ(info.Rec_Item_Name, QStringLiteral("Pen"));
    EXPECT_EQ(info.Rec_Item_Code, QStringLiteral("P-1"));
    SetSelectedRecord(info, 14, "t1", "T", "C");
    EXPECT_EQ(info.Rec_Thread_GUID, QStringLiteral("t1")) << "the thread view writes the thread";
    SetSelectedRecord(info, 13, "b1", "B", "C");
    EXPECT_EQ(info.Rec_BaseCustom_GUID, QStringLiteral("b1"));
    SetSelectedRecord(info, 7, "ty", "T", "C");
    EXPECT_EQ(info.Rec_Type_GUID, QStringLiteral("ty"));
    // Item and Type hold values by now, so a kind in the loop below that overwrote or emptied one
    // of these links would change the text.
    const QString before = SelectedInfoToThreadJson(info);
    for (int kind : {0, 6, 12, 16}) SetSelectedRecord(info, kind, "x", "x", "x");
    EXPECT_EQ(SelectedInfoToThreadJson(info), before) << "kinds 0, 6 and 12 change nothing";
    // Shows that the snapshot holds real values, so the comparison above was not between two empty
    // sets of links.
    EXPECT_TRUE(before.contains(QStringLiteral(R"("Thread_Item_GUID":"g1")")));
    EXPECT_TRUE(before.contains(QStringLiteral(R"("Thread_Type_GUID":"ty")")));

    // Copied raw, this value would end its own string and open a second Thread_Item_GUID member.
    // Escaping turns each inner quote into \" and keeps it one value.
    info.Rec_Member_GUID = QStringLiteral(R"(m","Thread_Item_GUID":"forged)");
    EXPECT_TRUE(SelectedInfoToThreadJson(info).contains(
        QStringLiteral(R"("Thread_Member_GUID":"m\",\"Thread_Item_GUID\":\"forged")")))
        << "a GUID a script wrote cannot add members";
    ClearSelectedRecord(info);
    // The thread text carries GUIDs only, so a name and a code are checked directly on the fields.
    EXPECT_EQ(info.Rec_Item_Name, QString());
    EXPECT_EQ(info.Rec_BaseCustom_Code, QString());
    EXPECT_EQ(SelectedInfoToThreadJson(info), SelectedInfoToThreadJson(TPSelectedInfo()));
}

} // namespace
