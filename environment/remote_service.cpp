/*
 * Gives a script a session with a remote service: Connect reads the service parameter, logs in and
 * keeps the active token, and RemoteExec sends commands under that token. The public fields are
 * the state the steps share; ReadServiceParam fills the address, the single token and the options
 * that the later calls use. RemoteServiceName must be set before Connect, and Connect must have
 * succeeded before RemoteExec sends anything. Connect turns an Exception into a report and false,
 * while RemoteExec lets it through.
 */
#include "environment/remote_service.h"

#include "environment/remote_service_codec.h"
#include "environment/remote_service_intf.h"
#include "environment/script_cloud.h"
#include "environment/script_run_services.h"
#include "environment/web_service_settings.h"
#include "platform/data/field.h"
#include "platform/data/json_query.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/reflection_builder.h"

#include <memory>

namespace kv {

namespace {

constexpr char kRemoteServiceModule[] = "PROJECT.DATA.REMOTESERVICE";
constexpr char kRemoteServiceReportText[] = "RemoteService.Connect";

void ReportRemoteServiceError(const Exception& E) {
    ReportScriptException(&E, nullptr, QLatin1String(kRemoteServiceReportText));
}

} // namespace

void TkvRemoteService::ReadServiceParam() {
    const TScriptParamValue param =
        ScriptCloud().GetProjectParam(QLatin1String(kRemoteServiceModule), RemoteServiceName);
    // The stored text is the inside of one JSON object. The wrapper makes it an array with one
    // object for JsonToQuery: "SingleToken":"abc" becomes [{"SingleToken":"abc"}].
    RemoteServiceParams = QStringLiteral("[{") + param.Value_Text + QStringLiteral("}]");
    RemoteServiceAddr = param.Value_Str;
    RemoteServiceIsRegistered = param.Value_Integer == 1;
    RemoteServiceRegisterDate = param.Value_Date;
    // Cleared before the parse, so a text that fails to parse does not leave the token of an
    // earlier read.
    RemoteServiceSingleToken.clear();

    std::unique_ptr<TKvJSONQuery> options(JsonToQuery(RemoteServiceParams));
    RemoteServiceSingleToken = options->FieldByName(QStringLiteral("SingleToken"))->AsString();
    // Only the text "1" turns an option on; an empty text or "true" leaves it off.
    RemoteServiceUseCryption = options->FieldByName(QStringLiteral("UseCryption"))->AsString() == u"1";
    RemoteServiceUseZipCompress = options->FieldByName(QStringLiteral("UseZipCompress"))->AsString() == u"1";
    // Replaces the Value_Str address set above: a ServiceAddress of S gives
    // S/soap/IKvRemoteService.
    RemoteServiceAddr =
        options->FieldByName(QStringLiteral("ServiceAddress"))->AsString() + QStringLiteral("/soap/IKvRemoteService");
}

bool TkvRemoteService::Connect() {
    // A failure to read the parameter is only reported; a failure in the login step below also
    // puts its message in RemoteResult.
    try {
        ReadServiceParam();
    } catch (const Exception& E) {
        ReportRemoteServiceError(E);
        return false;
    }
    try {
        const TWebServiceSettings settings = WebServiceSettings();
        // Thrown inside the try block, so unset credentials are reported like a service error,
        // before a client is made.
        if (settings.RemoteLoginName.isEmpty() || settings.RemoteMasterKey.isEmpty())
            throw Exception(QStringLiteral("The remote service's login name and master key are not set"));
        const QString& token = RemoteServiceSingleToken;
        const bool zip = RemoteServiceUseZipCompress;
        const QString loginName = EncodeRemoteText(settings.RemoteLoginName, token, zip);
        const QString masterKey = EncodeRemoteText(settings.RemoteMasterKey, token, zip);
        const auto service = GetRemoteServiceIntf(false, RemoteServiceAddr);
        // The answer is encoded under the single token too. Decoded, it is the key and first
        // argument of each later RemoteExec.
        RemoteServiceActiveToken = DecodeRemoteText(service->KvRemoteLogin(token, loginName, masterKey), token, zip);
    } catch (const Exception& E) {
        ReportRemoteServiceError(E);
        RemoteResult = E.Message();
        return false;
    }
    // A blank token counts as a refused login: the result is false, with no exception and no
    // report.
    RemoteConnected = !RemoteServiceActiveToken.trimmed().isEmpty();
    return RemoteConnected;
}

QString TkvRemoteService::RemoteExec(const QString& kvCommand, const QString& kvData) {
    if (!RemoteConnected) return QString();
    const auto service = GetRemoteServiceIntf(false, RemoteServiceAddr);
    const QString& token = RemoteServiceActiveToken;
    const bool crypt = RemoteServiceUseCryption;
    const bool zip = RemoteServiceUseZipCompress;
    // With encryption off, the zip option has no effect, since compression takes place only inside
    // the encoder.
    const QString command = crypt ? EncodeRemoteText(kvCommand, token, zip) : kvCommand;
    const QString data = crypt ? EncodeRemoteText(kvData, token, zip) : kvData;
    QString answer = service->KvRemoteExec(token, command, data);
    if (crypt) answer = DecodeRemoteText(answer, token, zip);
    // Reached only when the call and the decoding succeed, so an exception leaves the previous
    // RemoteResult in place.
    RemoteResult = answer;
    return answer;
}

// The strings are the names that reflection publishes. Renaming a C++ member does not change them,
// and a changed string breaks the scripts that use it. ReadServiceParam is left out because
// Connect runs it.
KV_REFLECT(TkvRemoteService) {
    c.Constructor<>("Create");
    c.Field("RemoteServiceName", &TkvRemoteService::RemoteServiceName);
    c.Field("RemoteServiceParams", &TkvRemoteService::RemoteServiceParams);
    c.Field("RemoteServiceAddr", &TkvRemoteService::RemoteServiceAddr);
    c.Field("RemoteServiceIsRegistered", &TkvRemoteService::RemoteServiceIsRegistered);
    c.Field("RemoteServiceRegisterDate", &TkvRemoteService::RemoteServiceRegisterDate);
    c.Field("RemoteServiceSingleToken", &TkvRemoteService::RemoteServiceSingleToken);
    c.Field("RemoteServiceActiveToken", &TkvRemoteService::RemoteServiceActiveToken);
    c.Field("RemoteServiceUseCryption", &TkvRemoteService::RemoteServiceUseCryption);
    c.Field("RemoteServiceUseZipCompress", &TkvRemoteService::RemoteServiceUseZipCompress);
    c.Field("RemoteConnected", &TkvRemoteService::RemoteConnected);
    c.Field("RemoteResult", &TkvRemoteService::RemoteResult);
    c.Method("Connect", &TkvRemoteService::Connect);
    c.Method("RemoteExec", &TkvRemoteService::RemoteExec, {"kvCommand", "kvData"});
}

} // namespace kv
