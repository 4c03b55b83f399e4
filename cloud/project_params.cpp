/*
 * Reads the JSON text of the project's parameters into records and looks up one value by module
 * and name. ParseProjectParamArray evens out the brackets, parses, and returns records that point
 * into the tree it keeps; ReadParamValue copies a record's members into a plain value.
 * GetProjectParam tests the text for a failure reply first, then scans the records in text order.
 * One particular lookup also adds script units on the way, through AddUnitOfRecord, which reads
 * its record with the same helpers.
 */
#include "cloud/project_params.h"

#include "cloud/cloud_errors.h"
#include "cloud/project_units.h"
#include "cloud/query_result.h"
#include "cloud/server_values.h"
#include "environment/application_object.h"
#include "platform/rtl/json.h"
#include "platform/rtl/strings.h"

namespace kv {

namespace {

// Undoes the escape that ParseProjectParamArray applies before parsing: "a&(&1&)&" comes back as
// "a[1]".
QString Unescaped(QString text) {
    return text.replace(QStringLiteral("&(&"), QStringLiteral("["))
        .replace(QStringLiteral("&)&"), QStringLiteral("]"));
}

// Names must match in letter case too, and the first of several equal names wins.
const TJSONValue* Member(const TJSONObject& record, const QString& name) {
    for (int i = 0; i < record.Count(); ++i)
        if (record.KeyAt(i) == name) return record.ValueAt(i);
    return nullptr;
}

// A JSON number is read as the number it is; a text with the process's
// number format, as the cloud's texts are written.
double FloatMember(const TJSONObject& record, const QString& name) {
    const TJSONValue* value = Member(record, name);
    if (value && value->Kind() == jkNumber) return static_cast<const TJSONNumber*>(value)->AsDouble();
    return StrToFloatDefNull(value ? value->Value() : QString(), 0);
}

std::int32_t IntegerMember(const TJSONObject& record, const QString& name) {
    const TJSONValue* value = Member(record, name);
    if (value && value->Kind() == jkNumber) {
        std::int64_t n = 0;
        // A number outside the 32-bit range gives 0 instead of a wrapped value: 3000000000 fits 64
        // bits but exceeds 2147483647, so it reads as 0.
        if (!static_cast<const TJSONNumber*>(value)->TryAsInt64(n) || n < INT32_MIN || n > INT32_MAX)
            return 0;
        return static_cast<std::int32_t>(n);
    }
    return StrToIntDefNull(value ? value->Value() : QString(), 0);
}

} // namespace

// These are defaulted here because the header only declares TJSONValue, and deleting FRoot needs
// the complete type. A move hands over the tree without relocating it, so the pointers in FRecords
// stay valid.
TProjectParamRecords::TProjectParamRecords() = default;
TProjectParamRecords::~TProjectParamRecords() = default;
TProjectParamRecords::TProjectParamRecords(TProjectParamRecords&&) noexcept = default;
TProjectParamRecords& TProjectParamRecords::operator=(TProjectParamRecords&&) noexcept = default;

TProjectParamRecords ParseProjectParamArray(const QString& AText) {
    QString t = Trim(AText);
    // Each round takes off one outer pair: "[[{...}]]" becomes "{...}", and a bare "{...},{...}"
    // is left as it is. Whatever came in, the parse below then adds exactly one pair, and an empty
    // text becomes "[]", a list without records.
    for (int round = 0; round < 2; ++round)
        if (!t.isEmpty() && t[0] == u'[') t = t.mid(1, t.size() - 2);
    // Brackets left are inside values; their escaped form keeps the parse to
    // the one list.
    t.replace(QStringLiteral("["), QStringLiteral("&(&")).replace(QStringLiteral("]"), QStringLiteral("&)&"));
    TProjectParamRecords records;
    records.FRoot.reset(TJSONValue::ParseJSONValue(QLatin1Char('[') + t + QLatin1Char(']')));
    if (!records.FRoot || records.FRoot->Kind() != jkArray) return records;
    // The records are borrowed from FRoot's tree, so they must not be used after the returned
    // object is gone.
    for (const TJSONValue* e : static_cast<const TJSONArray&>(*records.FRoot).Elements())
        if (e->Kind() == jkObject) records.FRecords.push_back(static_cast<const TJSONObject*>(e));
    return records;
}

QString ParamMemberText(const TJSONObject& ARecord, const QString& AName) {
    const TJSONValue* value = Member(ARecord, AName);
    return value ? value->Value() : QString();
}

TParamValue ReadParamValue(const TJSONObject& ARecord) {
    TParamValue v;
    v.Value_Str = ParamMemberText(ARecord, QStringLiteral("Value_Str"));
    v.Value_Text = Unescaped(ParamMemberText(ARecord, QStringLiteral("Value_Text")));
    v.Value_Date = ParamMemberText(ARecord, QStringLiteral("Value_Date"));
    v.Value_Float = FloatMember(ARecord, QStringLiteral("Value_Float"));
    v.Value_Integer = IntegerMember(ARecord, QStringLiteral("Value_Integer"));
    return v;
}

bool IsDeletedParam(const TJSONObject& ARecord) {
    return UpperCase(ParamMemberText(ARecord, QStringLiteral("Rec_Deleted"))) == QLatin1String("1");
}

TParamValue GetProjectParam(const QString& AParamJson, const QString& AModuleName,
                            const QString& AParamName) {
    if (AParamJson.isEmpty()) return TParamValue();
    try {
        // The test raises when the text names Result_ID but cannot be judged; a lookup treats that
        // like a failure reply and gives the empty value.
        if (!IsQueryResultOk(AParamJson)) return TParamValue();
    } catch (const ECloudReplyError&) {
        return TParamValue();
    }
    const QString module = UpperCase(AModuleName);
    const QString name = UpperCase(AParamName);
    const bool loadsObjectUnits =
        module == QLatin1String("PROJECT.SCRIPT.UNIT") && name == QLatin1String("NXLIBRARY");
    // The loop itself keeps the temporary list alive, and with it the tree behind each record.
    for (const TJSONObject* record : ParseProjectParamArray(AParamJson)) {
        // This comes before the module and name tests, so a live object unit is added whatever its
        // own names are and cannot become the result of this lookup.
        if (loadsObjectUnits &&
            UpperCase(ParamMemberText(*record, QStringLiteral("Value_Str"))) == QLatin1String("NXOBJECT") &&
            !IsDeletedParam(*record)) {
            AddUnitOfRecord(*record, QStringLiteral("NXOBJECT"), true);
            continue;
        }
        if (UpperCase(ParamMemberText(*record, QStringLiteral("Module_Name"))) != module) continue;
        if (UpperCase(ParamMemberText(*record, QStringLiteral("Param_Name"))) != name) continue;
        return ReadParamValue(*record);
    }
    return TParamValue();
}

TParamValue GetProjectParam(const QString& AModuleName, const QString& AParamName) {
    const TKvaApp* app = AppObject();
    if (!app) return TParamValue();
    return GetProjectParam(app->Global_ProjectParamJSON, AModuleName, AParamName);
}

} // namespace kv
