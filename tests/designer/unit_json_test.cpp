// Unit records read from the project's unit JSON and written back.
#include "designer/designer_error.h"
#include "designer/unit_json.h"
#include "tests/designer/designer_test_support.h"

#include <gtest/gtest.h>

using namespace kv;
using namespace kv::test;

namespace {

// One record; extra is appended inside the object as it stands.
QString Rec(const char* guid, const char* module, const char* kind, const char* name, const char* text,
            const char* extra = "") {
    // All six values go in through one arg call, so a percent sign inside an inserted value is not
    // expanded again. Nothing is escaped: text must already be valid inside a JSON string, and
    // extra must begin with its own comma.
    return QStringLiteral(R"({"Param_GUID":"%1","Module_Name":"%2","Value_Str":"%3","Param_Name":"%4","Value_Text":"%5"%6})")
        .arg(guid, module, kind, name, text, extra);
}

QString Json(const QStringList& records) { return u'[' + records.join(u',') + u']'; }

// name:kind:code GUID:design GUID:open|closed per unit.
QString Summary(const arFFM_File& files) {
    // A code record c named A with design record d gives "A:2:c:d:closed". Without a design the
    // kind is 1 and the fourth field stays empty, as in "A:1:c::closed". An empty list gives an
    // empty string, which the rows use for "no unit".
    QStringList out;
    for (const rFFM_File& f : files)
        out << QStringLiteral("%1:%2:%3:%4:%5")
                   .arg(f.Name)
                   .arg(f.Kind)
                   .arg(f.Guid_Cod, f.Guid_Des, f.IsOpen ? QStringLiteral("open") : QStringLiteral("closed"));
    return out.join(u';');
}

const char* const U = "PROJECT.SCRIPT.UNIT";

// Each row holds raw records in file order. Units come out in the order of their code records,
// wherever the designs stand, and one design can serve several code records of the same name.
TEST(UnitJson, PairsDesignRecordsWithTheirCodeRecordAndSkipsWhatIsNoUnit) {
    const struct {
        QStringList Records;
        const char* Expected;
        const char* Why;
    } rows[] = {
        {{Rec("c", U, "NXFormCode", "A", "x"), Rec("d", U, "NXFormDesign", "A.dfm", "y")}, "A:2:c:d:closed",
         "code then design"},
        {{Rec("d", U, "NXFormDesign", "A.dfm", "y"), Rec("c", U, "NXFormCode", "A", "x")}, "A:2:c:d:closed",
         "design then code"},
        {{Rec("d", U, "NXFormDesign", "A.dfm", "y")}, "", "a design alone is no unit"},
        {{Rec("c1", U, "NXFormCode", "A", ""), Rec("c2", U, "NXLibrary", "A", ""),
          Rec("d1", U, "NXFormDesign", "A.dfm", ""), Rec("d2", U, "NXFormDesign", "A.dfm", "")},
         "A:2:c1:d1:closed;A:2:c2:d1:closed", "two A's both take the first A.dfm"},
        {{Rec("c", U, "NXFormCode", "A", "", R"(,"Rec_Deleted":1)")}, "", "deleted"},
        {{Rec("c", U, "NXLibrary", "A", "", R"(,"Rec_Deleted":0)")}, "A:1:c::closed", "Rec_Deleted 0"},
        {{Rec("c", U, "NXLibrary", "A", "", R"(,"Rec_Deleted":null)")}, "A:1:c::closed", "Rec_Deleted null"},
        {{Rec("d0", U, "NXFormDesign", "A.dfm", "", R"(,"Rec_Deleted":1)"), Rec("c", U, "NXFormCode", "A", ""),
          Rec("d1", U, "NXFormDesign", "A.dfm", "")},
         "A:2:c:d1:closed", "a deleted design is passed over for the live one"},
        {{Rec("l", "PROJECT.LOCATION", "", "Active", "1"), Rec("m", "PROJECT.SCRIPT", "", "MAIN", "")},
         "MAIN:1:m::open", "a parameter of another module is no unit; only the main script opens"},
        {{Rec("c", U, "NXFormCode", "a", ""), Rec("d", U, "NXFormDesign", "A.dfm", "")}, "a:1:c::closed",
         "the partner's name matches with its letter case"},
    };
    for (const auto& row : rows) EXPECT_EQ(Summary(ReadUnitJson(Json(row.Records))), row.Expected) << row.Why;
}

TEST(UnitJson, ReadsTextsAsLinesWithTheirBracketsAndNumbersAsDigits) {
    // The first record gives its GUID as a bare number and its text with escaped brackets: "&(&"
    // reads as "[" and "&)&" as "]", so the text becomes "[0]". Three records yield two units
    // because F.dfm is folded into F.
    const arFFM_File files = ReadUnitJson(
        Json({R"({"Param_GUID":42,"Module_Name":"PROJECT.SCRIPT","Value_Str":"","Param_Name":"MAIN","Value_Text":"&(&0&)&"})",
              Rec("c", U, "NXFormCode", "F", R"(a\r\nb\nc\rd\r\n)"),
              R"({"Param_GUID":"d","Module_Name":"x","Value_Str":"","Param_Name":"F.dfm","Value_Text":null})"}));
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0].Guid_Cod, "42");
    EXPECT_EQ(files[0].Content_Cod, QStringList{"[0]"});
    // The final CR LF ends line d and does not open a fifth, empty line.
    EXPECT_EQ(files[1].Content_Cod, (QStringList{"a", "b", "c", "d"})) << "CR LF, LF and CR all break lines";
    // Kind is 2 even though the design has no lines, so it is the design record that counts and
    // not its text.
    EXPECT_EQ(files[1].Kind, 2) << "pairing does not look at the module";
    EXPECT_TRUE(files[1].Content_Des.isEmpty()) << "a null text is empty";
}

TEST(UnitJson, RefusesWhatIsNoListOfUnitRecords) {
    // Only the numbers 0 and 1 and null are shown to work as Rec_Deleted; a string or a boolean
    // raises a cast error instead of being converted.
    EXPECT_THROW(ReadUnitJson(Json({Rec("c", U, "NXLibrary", "A", "", R"(,"Rec_Deleted":"1")")})), EInvalidCast);
    EXPECT_THROW(ReadUnitJson(Json({Rec("c", U, "NXLibrary", "A", "", R"(,"Rec_Deleted":true)")})), EInvalidCast);
    const struct {
        QString Json;
        const char* Message;
    } rows[] = {
        {QStringLiteral(R"({"a":1})"), "The unit records are not a JSON array"},
        {QStringLiteral("not json"), "The unit records are not a JSON array"},
        {QStringLiteral("[1]"), "Unit record 0 is not a JSON object"},
        {Json({Rec("m", "PROJECT.SCRIPT", "", "MAIN", ""),
               QStringLiteral(R"({"Param_GUID":"c","Module_Name":"PROJECT.SCRIPT.UNIT","Param_Name":"A","Value_Text":""})")}),
         "Unit record 1 has no member Value_Str"},
    };
    for (const auto& row : rows) {
        try {
            ReadUnitJson(row.Json);
            // Reached when nothing was thrown. The failure is not fatal, so the remaining rows
            // still run.
            ADD_FAILURE() << row.Message;
        } catch (const wFFM& e) {
            EXPECT_EQ(e.Message(), row.Message);
        }
    }
}

TEST(UnitJson, WritesCompactStringRecordsACodeAndADesignPerFormUnit) {
    arFFM_File files{Unit("Lib", kUnitModule, {"a[1]"}),
                     Unit("F", kUnitModule, {"x", ""}, {"object F: TF", "end"})};
    files[1].ValStr = QStringLiteral("NXFormDesign"); // a form unit's code record is written as form code
    // The whole text is compared, so member order and the absence of spaces count. Each line gets
    // its own CR LF, the last one too: {"x", ""} becomes x, CR LF, CR LF. Brackets are written
    // plainly, without the escaped form the reader also accepts.
    const QString expected = QStringLiteral(
        R"([{"Param_GUID":"Lib-cod","Module_Name":"PROJECT.SCRIPT.UNIT","Value_Str":"NXLibrary","Param_Name":"Lib","Value_Text":"a[1]\r\n"},)"
        R"({"Param_GUID":"F-cod","Module_Name":"PROJECT.SCRIPT.UNIT","Value_Str":"NXFormCode","Param_Name":"F","Value_Text":"x\r\n\r\n"},)"
        R"({"Param_GUID":"F-des","Module_Name":"PROJECT.SCRIPT.UNIT","Value_Str":"NXFormDesign","Param_Name":"F.dfm","Value_Text":"object F: TF\r\nend\r\n"}])");
    EXPECT_EQ(UnitsToJson(files), expected);
    // And it reads back as the same units.
    const arFFM_File again = ReadUnitJson(expected);
    // Reading drops the final line break again, so the empty second line of F survives the round
    // trip and no line is added.
    ASSERT_EQ(again.size(), 2u);
    EXPECT_EQ(again[0].Content_Cod, files[0].Content_Cod);
    EXPECT_EQ(again[1].Content_Cod, files[1].Content_Cod);
    EXPECT_EQ(again[1].Content_Des, files[1].Content_Des);
}

} // namespace
