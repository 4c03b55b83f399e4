/*
 * Builds the web service settings afresh for a caller, unless a test has put a replacement in
 * place. The replacement is tested first and wins as a whole, so no value is then taken from the
 * file or environment.
 */
#include "environment/web_service_settings.h"

#include "platform/rtl/settings_file.h"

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

// Case and outer blanks are ignored, so " Yes " is on. An empty or unknown text is off, which
// leaves plain http disallowed.
bool IsOnText(const QString& text) {
    const QString t = text.trimmed().toLower();
    return t == u"true" || t == u"1" || t == u"yes" || t == u"on";
}

} // namespace

TWebServiceSettings WebServiceSettings() {
    if (WebServiceSettingsOverride()) return *WebServiceSettingsOverride();
    TWebServiceSettings s;
    QSettings file(InstallationSettingsFile(), QSettings::IniFormat);
    s.RemoteLoginName = InstallationSetting(file, "RemoteService/LoginName", "KV_REMOTE_SERVICE_LOGIN_NAME");
    s.RemoteMasterKey = InstallationSetting(file, "RemoteService/MasterKey", "KV_REMOTE_SERVICE_MASTER_KEY");
    s.CustomerHost = InstallationSetting(file, "CustomerService/Host", "KV_CUSTOMER_SERVICE_HOST");
    s.CustomerNamespace = InstallationSetting(file, "CustomerService/Namespace", "KV_CUSTOMER_SERVICE_NAMESPACE");
    s.AllowPlainHttp = IsOnText(InstallationSetting(file, "WebServices/AllowPlainHttp", "KV_WEB_SERVICES_ALLOW_PLAIN_HTTP"));
    return s;
}

// Stores a copy, so the caller's struct may go away afterwards.
void SetWebServiceSettingsForTest(const TWebServiceSettings* settings) {
    if (settings)
        WebServiceSettingsOverride() = *settings;
    else
        WebServiceSettingsOverride().reset();
}

} // namespace kv
