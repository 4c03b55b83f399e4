#pragma once
// Project parameters: the records through which the cloud configures an
// open project, each addressed by a module and a name ("PROJECT.SCRIPT" /
// "MAIN" holds the main script, "PROJECT.SCRIPT.UNIT" / <unit> a unit). The
// parameter text is a JSON list of records, as the fetch delivers it
// wrapped once more:
//
//   [[{"Param_GUID":"...","Module_Name":"PROJECT.SCRIPT","Param_Name":"MAIN",
//      "Value_Str":"","Value_Text":"x := a&(&1&)&;","Value_Date":"",
//      "Value_Float":0,"Value_Integer":0,"Rec_Deleted":0}]]
//
// Members are read by exact name as text (a number gives its digits, a
// missing member the empty text). Value_Text keeps "[" and "]" as "&(&"
// and "&)&"; reading restores them there and nowhere else.

#include "environment/param_value.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

namespace kv {

class TJSONObject;
class TJSONValue;


// The records of a parameter text, in text order (elements that are no
// object are left out). Outer brackets go (twice, for a doubly wrapped
// text) and brackets inside take their escaped form before parsing, so a
// text that does not parse, or is no list, has no records.
class TProjectParamRecords {
public:
    TProjectParamRecords();
    ~TProjectParamRecords();
    TProjectParamRecords(TProjectParamRecords&&) noexcept;
    TProjectParamRecords& operator=(TProjectParamRecords&&) noexcept;

    int Count() const { return static_cast<int>(FRecords.size()); }
    const TJSONObject& Items(int AIndex) const { return *FRecords[AIndex]; }
    auto begin() const { return FRecords.begin(); }
    auto end() const { return FRecords.end(); }

private:
    friend TProjectParamRecords ParseProjectParamArray(const QString& AText);
    std::unique_ptr<TJSONValue> FRoot;
    std::vector<const TJSONObject*> FRecords;
};

TProjectParamRecords ParseProjectParamArray(const QString& AText);
// The member's text: a string's value, a number's digits, empty when absent.
QString ParamMemberText(const TJSONObject& ARecord, const QString& AName);
// The record's values; numbers that do not convert (also "NULL" and blanks)
// are 0.
TParamValue ReadParamValue(const TJSONObject& ARecord);
// Rec_Deleted is "1".
bool IsDeletedParam(const TJSONObject& ARecord);

// The value of the first record of the module and name (ASCII letter case
// aside), deleted or not, in the open project's parameter text; the empty
// value without a text, for a failure reply and when none matches (the
// text is the application object's Global_ProjectParamJSON). A
// lookup of ("PROJECT.SCRIPT.UNIT", "NXLIBRARY") also adds the live object
// units to the active scripter, as the unit loader adds units (one that is
// there already is not added again).
TParamValue GetProjectParam(const QString& AModuleName, const QString& AParamName);
// The same over a given parameter text.
TParamValue GetProjectParam(const QString& AParamJson, const QString& AModuleName, const QString& AParamName);

} // namespace kv
