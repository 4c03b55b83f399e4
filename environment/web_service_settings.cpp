#include "environment/web_service_settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QSettings>
#include <optional>

namespace kv {

namespace {

std::optional<TWebServiceSettings>& WebServiceSettingsOverride() {
    static std::optional<TWebServiceSettings> value;
    return value;
}

QString WebServiceSettingsFile() {
    const QString named = qEnvironmentVariable("KV_SETTINGS_FILE");
    if (!named.isEmpty()) return named;
    const QString dir = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
    return QDir(dir).filePath(QStringLiteral("kavrena.ini"));
}

QString WebServiceValue(QSettings& file, const char* key, const char* env) {
    if (qEnvironmentVariableIsSet(env)) return qEnvironmentVariable(env);
    return file.value(QString::fromLatin1(key)).toString();
}

bool IsOnText(const QString& text) {
    const QString t = text.trimmed().toLower();
    return t == u"true" || t == u"1" || t == u"yes" || t == u"on";
}

} // namespace

TWebServiceSettings WebServiceSettings() {
    if (WebServiceSettingsOverride()) return *WebServiceSettingsOverride();
    TWebServiceSettings s;
    QSettings file(WebServiceSettingsFile(), QSettings::IniFormat);
    s.RemoteLoginName = WebServiceValue(file, "RemoteService/LoginName", "KV_REMOTE_SERVICE_LOGIN_NAME");
    s.RemoteMasterKey = WebServiceValue(file, "RemoteService/MasterKey", "KV_REMOTE_SERVICE_MASTER_KEY");
    s.CustomerHost = WebServiceValue(file, "CustomerService/Host", "KV_CUSTOMER_SERVICE_HOST");
    s.CustomerNamespace = WebServiceValue(file, "CustomerService/Namespace", "KV_CUSTOMER_SERVICE_NAMESPACE");
    s.AllowPlainHttp = IsOnText(WebServiceValue(file, "WebServices/AllowPlainHttp", "KV_WEB_SERVICES_ALLOW_PLAIN_HTTP"));
    return s;
}

void SetWebServiceSettingsForTest(const TWebServiceSettings* settings) {
    if (settings)
        WebServiceSettingsOverride() = *settings;
    else
        WebServiceSettingsOverride().reset();
}

} // namespace kv
