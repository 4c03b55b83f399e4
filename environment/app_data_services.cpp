// The application object's data and text services: a JSON path reader,
// GUID texts, date differences, Base64 and streams, string lists, and the
// project's parameters, user data and members.

#include "environment/application_object.h"
#include "environment/script_cloud.h"
#include "environment/script_environment.h"
#include "platform/data/json_query.h"
#include "platform/rtl/base64.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/json.h"
#include "platform/rtl/json_writer.h"
#include "platform/rtl/numbers.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/string_list.h"

#include <QUuid>
#include <cmath>
#include <memory>

namespace kv {

namespace {

// Serves script calls with texts, numbers, new objects and query results. Failures travel in two
// ways: the JSON reader shows a message and returns an empty text, while an unknown date part or a
// nil stream or list raises EArgumentException. File-local helpers do the walking and checking,
// and the TKvaApp methods call them. Streams and lists created here leave as raw pointers that the
// caller must free. Project parameters, user data and membership go through ScriptCloud().
struct TJsonHolder {
    TJSONValue* Value;
    // Runs on every way out of WalkJson, early failures included, so the result text has to be
    // built while the holder is still in scope.
    ~TJsonHolder() { TJSONAncestor::FreeUnheld(Value); }
};

// The answer of a walk that failed: the message, and no text.
QString Fails(const char* text) {
    ShowEnvironmentMessage(QString::fromUtf8(text));
    return QString();
}

// Follows the dot-separated steps down from the root. With {"a":[{"b":"x"}]} the keys "a.0.b" go
// through the object, item 0 and the inner object, and give x.
QString WalkJson(const QString& jsonString, const QString& keys) {
    TJsonHolder root{TJSONValue::ParseJSONValue(jsonString)};
    if (!root.Value) return Fails("Hata: Geçersiz JSON formatı.");
    TJSONValue* current = root.Value;
    // Empty keys still make one empty step, so they do not return the whole document. A name that
    // itself contains a dot is split and cannot be reached.
    for (const QString& step : keys.split(u'.')) {
        if (auto* object = dynamic_cast<TJSONObject*>(current)) {
            current = object->GetValue(step);
        } else if (auto* array = dynamic_cast<TJSONArray*>(current)) {
            std::int32_t index = 0;
            // A name is no step into an array: the key is not there.
            if (!TryStrToInt(step, index)) return Fails("Hata: Belirtilen anahtar bulunamadı.");
            // Indexes count from 0: in an array of two items, 0 and 1 pass, while -1 and 2 end the
            // walk before Items is called.
            if (index < 0 || index >= array->Count()) return Fails("Hata: Geçersiz dizi indeksi.");
            current = array->Items(index);
        } else {
            // Steps are left but the current value is neither object nor array, as with "a.b" on
            // {"a":5}.
            return Fails("Hata: Geçersiz JSON yapısı, ilerleme yapılamıyor.");
        }
        if (!current) return Fails("Hata: Belirtilen anahtar bulunamadı.");
    }
    // An object or array comes back as JSON text that can be walked again; a plain value comes
    // back as its bare text.
    if (dynamic_cast<TJSONObject*>(current) || dynamic_cast<TJSONArray*>(current)) return current->ToJSON();
    return current->Value();
}

enum class TDatePartUnit { Day, Hour, Minute, Second };

// Case and outer spaces do not matter, so " HH " means hours. A single "h" or "m" is not in the
// lists and raises.
TDatePartUnit DatePartUnit(const QString& part) {
    const QString p = part.trimmed().toLower();
    if (p == u"day" || p == u"days" || p == u"d" || p == u"dd") return TDatePartUnit::Day;
    if (p == u"hour" || p == u"hours" || p == u"hh") return TDatePartUnit::Hour;
    if (p == u"minute" || p == u"minutes" || p == u"mi" || p == u"n") return TDatePartUnit::Minute;
    if (p == u"second" || p == u"seconds" || p == u"s" || p == u"ss") return TDatePartUnit::Second;
    throw EArgumentException(QStringLiteral("DateDiff: unknown date part \"%1\"").arg(part));
}

// Hands back the same pointer so that callers can chain on it. It checks for nil only, not the
// index used afterwards.
TStringList* CheckedList(TStringList* list) {
    if (!list) throw EArgumentException(QStringLiteral("The string list is nil"));
    return list;
}

} // namespace

// Both handlers fall through to the empty result, so a script cannot tell a failure from an empty
// value by the return alone.
QString TKvaApp::kvParseJSON(const QString& jsonString, const QString& keys) {
    try {
        return WalkJson(jsonString, keys);
    } catch (const Exception& e) {
        ShowEnvironmentMessage(QStringLiteral("Hata: ") + e.ClassName() + QStringLiteral(" - ") + e.Message());
    } catch (const std::exception& e) {
        ShowEnvironmentMessage(QStringLiteral("Hata: Exception - ") + QString::fromUtf8(e.what()));
    }
    return QString();
}

QString TKvaApp::CreateGUID() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

// The order of the dates does not matter, as the sign is dropped. Whole elapsed units are counted,
// not calendar boundaries: 23:00 to 01:00 the next day is 0 days and 2 hours.
std::int32_t TKvaApp::DateDiff(const QString& DatePart, TDateTime StartDate, TDateTime EndDate) {
    const TDatePartUnit unit = DatePartUnit(DatePart);
    // Whole milliseconds first, so 90 minutes are not 89.999...
    const long long ms = std::llround(std::fabs(double(EndDate) - double(StartDate)) * 86400000.0);
    long long per = 1000;
    switch (unit) {
    case TDatePartUnit::Day: per = 86400000; break;
    case TDatePartUnit::Hour: per = 3600000; break;
    case TDatePartUnit::Minute: per = 60000; break;
    case TDatePartUnit::Second: per = 1000; break;
    }
    // Integer division drops the remainder: 90 minutes are 5400000 ms, which over 3600000 gives 1
    // hour.
    return std::int32_t(ms / per);
}

QString TKvaApp::FileToBase64(const QString& AFileName) {
    TMemoryStream stream;
    stream.LoadFromFile(AFileName);
    return EncodeBase64(stream.Bytes());
}

TMemoryStream* TKvaApp::FileToStream(const QString& AFileName) {
    // The unique_ptr frees the stream if loading throws; release() passes it to the caller only
    // after success.
    auto stream = std::make_unique<TMemoryStream>();
    stream->LoadFromFile(AFileName);
    return stream.release();
}

TMemoryStream* TKvaApp::Base64ToStream(const QString& ABase64) {
    auto stream = std::make_unique<TMemoryStream>();
    const QByteArray bytes = DecodeBase64(ABase64);
    stream->Write(bytes.constData(), bytes.size());
    return stream.release();
}

QString TKvaApp::StreamToBase64(TMemoryStream* AStream) {
    if (!AStream) throw EArgumentException(QStringLiteral("The stream is nil"));
    // This moves the position of the caller's own stream, so where it stood before is lost.
    AStream->Seek(0, soBeginning);
    return EncodeBase64(AStream->Bytes());
}

TStringList* TKvaApp::StringListNew() {
    return new TStringList();
}

QString TKvaApp::StringListItemString(TStringList* AStringList, int AIndex) {
    return CheckedList(AStringList)->Strings(AIndex);
}

TObject* TKvaApp::StringListItemObject(TStringList* AStringList, int AIndex) {
    return CheckedList(AStringList)->Objects(AIndex);
}

QString TKvaApp::GetGlobalVarStringListItemString(int AIndex) {
    return CheckedList(FGlobalVariableStringList)->Strings(AIndex);
}

// Builds an array holding one object with five fields, which JsonToQuery turns into the query
// returned. Each Key call must be followed directly by its value.
TKvJSONQuery* TKvaApp::GetProjectUserDefParam(const QString& xParamName) {
    const TScriptParamValue v = ScriptCloud().GetProjectParam(QStringLiteral("USERDEFINEDPARAMS"), xParamName);
    // Written by the JSON writer: the texts escaped, the float with "." and
    // in its shortest form.
    TJSONWriter w;
    w.BeginArray();
    w.BeginObject();
    w.Key(u"Value_Float");
    w.Number(v.Value_Float);
    w.Key(u"Value_Str");
    w.String(v.Value_Str);
    w.Key(u"Value_Text");
    w.String(v.Value_Text);
    w.Key(u"Value_Date");
    w.String(v.Value_Date);
    w.Key(u"Value_Integer");
    w.Number(std::int64_t(v.Value_Integer));
    w.EndObject();
    w.EndArray();
    return JsonToQuery(w.Take());
}

TKvJSONQuery* TKvaApp::GetProjectUserData(const QString& xDataID) {
    // An ID of 50 characters still goes to the cloud; a longer one gives nullptr without a
    // request, so callers must check the result.
    if (xDataID.size() > 50) return nullptr;
    return ScriptCloud().GetFirmProjectUserData(xDataID);
}

// Only profile 1 reaches the cloud. Other users see the message and get a newly made query instead
// of nullptr.
TKvJSONQuery* TKvaApp::MemberIncludeToProject(const QString& sAppMemberGUID) {
    if (FAppUserProfile == 1) return ScriptCloud().IncludeMemberToProject(sAppMemberGUID);
    ShowEnvironmentMessage(QStringLiteral("You Must be Project Manager!"));
    return new TKvJSONQuery(this);
}

} // namespace kv
