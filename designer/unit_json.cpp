/*
 * Turns the host's JSON array of parameter records into unit records and back. Reading goes over
 * the array twice: a first pass proves that each element is an object, a second picks the code
 * records and searches the array for the design of each. A refusal is thrown, so the caller gets
 * the whole list or none of it. Texts pass through two line helpers that are not exact inverses:
 * reading restores bracket marks, writing leaves brackets as they are.
 */
#include "designer/unit_json.h"

#include "designer/designer_error.h"
#include "platform/rtl/json.h"
#include "platform/rtl/json_writer.h"

#include <QRegularExpression>
#include <memory>

namespace kv {

using namespace Qt::StringLiterals;

namespace {

// Reader and writer share these names, except Rec_Deleted, which is only read: what is written
// carries no deletion mark.
const QString kUnitParamGuid = u"Param_GUID"_s;
const QString kUnitModuleName = u"Module_Name"_s;
const QString kUnitValueStr = u"Value_Str"_s;
const QString kUnitParamName = u"Param_Name"_s;
const QString kUnitValueText = u"Value_Text"_s;
const QString kUnitRecDeleted = u"Rec_Deleted"_s;

// A member read as text: a string's value, a number's digits; null reads as
// empty. A record without the member is refused.
QString RequiredUnitMember(const TJSONObject& record, int index, const QString& name) {
    TJSONValue* value = record.GetValue(name);
    if (!value)
        throw wFFM(u"Unit record %1 has no member %2"_s.arg(index).arg(name));
    if (value->IsNull()) return QString();
    return value->Value();
}

// Rec_Deleted is a number when present; null counts as not deleted.
bool IsDeletedUnitRecord(const TJSONObject& record) {
    TJSONValue* value = record.GetValue(kUnitRecDeleted);
    if (!value || value->IsNull()) return false;
    auto* number = ObjectAs<TJSONNumber>(value);
    if (!number) throw EInvalidCast();
    std::int64_t n = 0;
    // A number TryAsInt64 cannot give counts as live, and so does any value but 1.
    return number->TryAsInt64(n) && n == 1;
}

bool IsUnitModule(const QString& module) {
    return module == QLatin1String(kFFMMainModule) || module == QLatin1String(kFFMUnitModule);
}

// Only the part from the last dot counts, case included: "Main.v2.dfm" is a design name,
// "Main.DFM" is not.
bool IsDesignRecordName(const QString& name) {
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot >= 0 && QStringView(name).mid(dot) == u".dfm";
}

void WriteUnitObject(TJSONWriter& w, const QString& guid, const QString& module, const QString& kind,
                     const QString& name, const QStringList& lines) {
    w.BeginObject();
    w.Key(kUnitParamGuid);
    w.String(guid);
    w.Key(kUnitModuleName);
    w.String(module);
    w.Key(kUnitValueStr);
    w.String(kind);
    w.Key(kUnitParamName);
    w.String(name);
    w.Key(kUnitValueText);
    w.String(UnitLinesText(lines));
    w.EndObject();
}

} // namespace

// Just one empty last line goes, so a text ending in two breaks keeps one empty line, and an empty
// text gives no lines.
QStringList UnescapeUnitText(const QString& AText) {
    // CR LF stands first, so that the pair is taken as one break; taken singly, the two would
    // leave an empty line between.
    static const QRegularExpression lineBreak(u"\r\n|\n|\r"_s);
    QString text = AText;
    text.replace(u"&(&"_s, u"["_s);
    QStringList lines = text.split(lineBreak);
    // A text that ends with a line break has no empty last line.
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    for (QString& line : lines) line.replace(u"&)&"_s, u"]"_s);
    return lines;
}

QString UnitLinesText(const QStringList& ALines) {
    QString text;
    for (const QString& line : ALines) text += line + u"\r\n"_s;
    return text;
}

arFFM_File ReadUnitJson(const QString& AJson) {
    // Owns the parsed tree; the array and records below are plain pointers into it and live only
    // as long.
    std::unique_ptr<TJSONValue> root(TJSONValue::ParseJSONValue(AJson));
    auto* array = ObjectAs<TJSONArray>(root.get());
    if (!array) throw wFFM(u"The unit records are not a JSON array"_s);
    std::vector<const TJSONObject*> records;
    for (int i = 0; i < array->Count(); ++i) {
        auto* record = ObjectAs<TJSONObject>(array->Items(i));
        if (!record) throw wFFM(u"Unit record %1 is not a JSON object"_s.arg(i));
        records.push_back(record);
    }
    arFFM_File files;
    for (int i = 0; i < int(records.size()); ++i) {
        const TJSONObject& record = *records[i];
        // Deleted records and those of other modules are passed over before their further members
        // are asked for, so a gap in one refuses nothing.
        if (IsDeletedUnitRecord(record)) continue;
        const QString module = RequiredUnitMember(record, i, kUnitModuleName);
        if (!IsUnitModule(module)) continue;
        const QString name = RequiredUnitMember(record, i, kUnitParamName);
        if (IsDesignRecordName(name)) continue;
        rFFM_File file;
        file.IsOpen = module == QLatin1String(kFFMMainModule);
        file.ModName = module;
        file.ValStr = RequiredUnitMember(record, i, kUnitValueStr);
        file.Guid_Cod = RequiredUnitMember(record, i, kUnitParamGuid);
        file.Name = name;
        file.Content_Cod = UnescapeUnitText(RequiredUnitMember(record, i, kUnitValueText));
        const QString designName = name + u".dfm"_s;
        // A design may stand before or after its code, so each search starts at the top. A record
        // without Param_Name is simply no match here.
        for (int j = 0; j < int(records.size()); ++j) {
            const TJSONObject& design = *records[j];
            TJSONValue* designNameValue = design.GetValue(kUnitParamName);
            if (!designNameValue || designNameValue->IsNull() || designNameValue->Value() != designName) continue;
            if (IsDeletedUnitRecord(design)) continue;
            file.Guid_Des = RequiredUnitMember(design, j, kUnitParamGuid);
            file.Kind = 2;
            file.Content_Des = UnescapeUnitText(RequiredUnitMember(design, j, kUnitValueText));
            break;
        }
        files.push_back(std::move(file));
    }
    return files;
}

QString UnitsToJson(const arFFM_File& AFiles) {
    TJSONWriter w(jfText);
    w.BeginArray();
    for (const rFFM_File& f : AFiles) {
        if (f.Kind == 2) {
            // ValStr is not used for a form unit; only a code unit's kind goes out as the record
            // holds it.
            WriteUnitObject(w, f.Guid_Cod, f.ModName, u"NXFormCode"_s, f.Name, f.Content_Cod);
            WriteUnitObject(w, f.Guid_Des, f.ModName, u"NXFormDesign"_s, f.Name + u".dfm"_s, f.Content_Des);
        } else {
            WriteUnitObject(w, f.Guid_Cod, f.ModName, f.ValStr, f.Name, f.Content_Cod);
        }
    }
    w.EndArray();
    return w.Take();
}

} // namespace kv
