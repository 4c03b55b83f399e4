/*
 * Builds the settings afresh on each call: a default goes to InstallationSetting as the fallback,
 * together with the file key and the environment variable that may replace it. The exception is
 * the channel, where a value held in Override is returned before the file is opened.
 */
#include "wrappers/services/service_settings.h"

#include "platform/rtl/settings_file.h"

#include <QCoreApplication>
#include <QDir>
#include <QSettings>
#include <QStandardPaths>
#include <optional>

namespace kv {

namespace {

// The static lives inside the function, so it is constructed on first use and shared by
// ChannelSettings and SetChannelSettingsForTest for the rest of the run.
std::optional<TChannelSettings>& Override() {
    static std::optional<TChannelSettings> value;
    return value;
}

} // namespace

TChannelSettings ChannelSettings() {
    if (Override()) return *Override();
    TChannelSettings s;
    QSettings file(InstallationSettingsFile(), QSettings::IniFormat);
    file.beginGroup(QStringLiteral("Messaging"));
    s.Host = InstallationSetting(file, "ChannelHost", "KV_CHANNEL_HOST", s.Host);
    bool ok = false;
    const int port = InstallationSetting(file, "ChannelPort", "KV_CHANNEL_PORT", QString::number(s.Port)).toInt(&ok);
    // Text that is no number, or one outside 1..65535, keeps the default: "70000" parses but fails
    // the range, so the port stays 1884.
    if (ok && port > 0 && port < 65536) s.Port = port;
    s.UserName = InstallationSetting(file, "ChannelUserName", "KV_CHANNEL_USER_NAME", s.UserName);
    s.Password = InstallationSetting(file, "ChannelPassword", "KV_CHANNEL_PASSWORD", s.Password);
    const QString tls = InstallationSetting(file, "ChannelUseTLS", "KV_CHANNEL_USE_TLS", QStringLiteral("true")).toLower();
    // TLS goes off for these four words alone, in any case; a misspelt or empty value leaves it
    // on.
    s.UseTLS = !(tls == u"false" || tls == u"0" || tls == u"no" || tls == u"off");
    s.CAFile = InstallationSetting(file, "ChannelCAFile", "KV_CHANNEL_CA_FILE", s.CAFile);
    return s;
}

TChatSettings ChatSettings() {
    TChatSettings s;
    QSettings file(InstallationSettingsFile(), QSettings::IniFormat);
    file.beginGroup(QStringLiteral("Chat"));
    // Trailing slashes are cut below, so that a path beginning with "/" can be appended: "host//"
    // becomes "host".
    s.BaseUrl = InstallationSetting(file, "BaseUrl", "KV_CHAT_BASE_URL", s.BaseUrl);
    while (s.BaseUrl.endsWith(u'/')) s.BaseUrl.chop(1);
    s.Model = InstallationSetting(file, "Model", "KV_CHAT_MODEL", s.Model);
    return s;
}

QString PrintPdfFile() {
    QSettings file(InstallationSettingsFile(), QSettings::IniFormat);
    file.beginGroup(QStringLiteral("Printing"));
    const QString fallback = QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
                                 .filePath(QStringLiteral("kavrena-print.pdf"));
    return InstallationSetting(file, "PdfFile", "KV_PRINT_PDF_FILE", fallback);
}

void SetChannelSettingsForTest(const TChannelSettings* settings) {
    if (settings)
        Override() = *settings;
    else
        Override().reset();
}

} // namespace kv
