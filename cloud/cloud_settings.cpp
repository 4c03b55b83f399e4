/*
 * Assembles the cloud settings and applies them to each contract client. Loading starts from the
 * defaults in TCloudSettings and replaces a value only when the environment or the settings file
 * offers a usable one. The context calls the loader on first use and keeps the result, so later
 * changes to the file or the environment have no effect until settings are set anew.
 * CloudContractClient then combines the configured limits with the deadline running on the calling
 * thread.
 */
#include "cloud/cloud_settings.h"

#include "cloud/call_deadline.h"
#include "cloud/cloud_context.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QtGlobal>
#include <algorithm>
#include <limits>
#include <type_traits>
#include <memory>

namespace kv {

namespace {

// The value of one setting: the environment first, then the file.
QString Raw(const QSettings* file, const char* key, const char* envName) {
    // An empty variable counts as unset, so it cannot blank out a value from the file.
    const QByteArray env = qgetenv(envName);
    if (!env.isEmpty()) return QString::fromUtf8(env);
    // Keys live in the Cloud group of the file; without a file the answer is empty and the default
    // stays.
    return file ? file->value(QStringLiteral("Cloud/") + QLatin1String(key)).toString() : QString();
}

void Text(QString& target, const QSettings* file, const char* key, const char* envName) {
    const QString v = Raw(file, key, envName);
    // Empty means "not given", so a text setting with a default cannot be turned off by an empty
    // entry.
    if (!v.isEmpty()) target = v;
}

// T is deduced from the target alone; type_identity_t keeps the bounds out of deduction, so plain
// int literals also work for a 64-bit setting.
template <class T>
void Number(T& target, const QSettings* file, const char* key, const char* envName, std::type_identity_t<T> low,
            std::type_identity_t<T> high,
            bool odd = false) {
    const QString v = Raw(file, key, envName);
    if (v.isEmpty()) return;
    bool ok = false;
    // Base 0 takes the base from the prefix: "0x10" is 16 and "010" is octal, thus 8.
    const qint64 n = v.toLongLong(&ok, 0);
    // Checked in 64 bits before the cast below, so an oversized number is refused instead of
    // wrapped. A port of 70000 against the range 1 to 65535 leaves the target as it was.
    if (!ok || n < low || n > high || (odd && n % 2 == 0)) {
        qWarning("cloud settings: %s is not valid, the default %lld stays", key,
                 static_cast<long long>(target));
        return;
    }
    target = static_cast<T>(n);
}

} // namespace

QString DefaultSettingsFile() {
    // A file named by the environment is taken as it stands, without a test that it exists.
    const QByteArray named = qgetenv("KV_SETTINGS_FILE");
    if (!named.isEmpty()) return QString::fromUtf8(named);
    // applicationDirPath needs an application object; before there is one, the folder comes from
    // the link to the running program.
    const QString folder = QCoreApplication::instance()
                               ? QCoreApplication::applicationDirPath()
                               : QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
    return QDir(folder).filePath(QStringLiteral("kavrena.ini"));
}

// Runs under the settings lock when called from TCloudContext::Settings, so it must work from its
// argument and the environment alone and not call CloudSettings.
TCloudSettings LoadCloudSettings(const QString& settingsFile) {
    TCloudSettings s;
    std::unique_ptr<QSettings> file;
    // A missing file is no error: the pointer stays null and the environment and the defaults
    // still apply.
    if (!settingsFile.isEmpty() && QFileInfo::exists(settingsFile))
        file = std::make_unique<QSettings>(settingsFile, QSettings::IniFormat);
    const QSettings* f = file.get();
    Text(s.AuthBaseUrl, f, "AuthBaseUrl", "KV_AUTH_BASE_URL");
    Text(s.QueryBaseUrl, f, "QueryBaseUrl", "KV_QUERY_BASE_URL");
    Text(s.NotificationBaseUrl, f, "NotificationBaseUrl", "KV_NOTIFICATION_BASE_URL");
    Text(s.InternetProbeHost, f, "InternetProbeHost", "KV_INTERNET_PROBE_HOST");
    Number(s.InternetProbePort, f, "InternetProbePort", "KV_INTERNET_PROBE_PORT", 1, 65535);
    Number(s.InternetProbeTimeout, f, "InternetProbeTimeout", "KV_INTERNET_PROBE_TIMEOUT", 1, 600000);
    Number(s.ServiceProbeConnectTimeout, f, "ServiceProbeConnectTimeout", "KV_SERVICE_PROBE_CONNECT_TIMEOUT",
           1, 600000);
    Number(s.ServiceProbeResponseTimeout, f, "ServiceProbeResponseTimeout",
           "KV_SERVICE_PROBE_RESPONSE_TIMEOUT", 1, 600000);
    Number(s.ContractConnectTimeout, f, "ContractConnectTimeout", "KV_CONTRACT_CONNECT_TIMEOUT", 1, 600000);
    Number(s.ContractResponseTimeout, f, "ContractResponseTimeout", "KV_CONTRACT_RESPONSE_TIMEOUT", 1,
           3600000);
    Number(s.ContractDeadline, f, "ContractDeadline", "KV_CONTRACT_DEADLINE", 1, 3600000);
    Number(s.SessionCheckDeadline, f, "SessionCheckDeadline", "KV_SESSION_CHECK_DEADLINE", 1, 3600000);
    Number(s.AccountCallDeadline, f, "AccountCallDeadline", "KV_ACCOUNT_CALL_DEADLINE", 1, 3600000);
    Number(s.QueryDeadline, f, "QueryDeadline", "KV_QUERY_DEADLINE", 1, 3600000);
    Number(s.MaxReplyBytes, f, "MaxReplyBytes", "KV_MAX_REPLY_BYTES", 1024, std::numeric_limits<qint64>::max());
    Number(s.MaxTokenLength, f, "MaxTokenLength", "KV_MAX_TOKEN_LENGTH", 16, 1 << 20);
    Number(s.AssetDownloadDeadline, f, "AssetDownloadDeadline", "KV_ASSET_DOWNLOAD_DEADLINE", 1, 86400000);
    Text(s.PublicAddressUrl, f, "PublicAddressUrl", "KV_PUBLIC_ADDRESS_URL");
    Number(s.PublicAddressTimeout, f, "PublicAddressTimeout", "KV_PUBLIC_ADDRESS_TIMEOUT", 1, 600000);
    Text(s.BookSearchBaseUrl, f, "BookSearchBaseUrl", "KV_BOOK_SEARCH_BASE_URL");
    // The last argument demands an odd number: 5 is taken, 4 is refused and the default stays.
    Number(s.ScrambleMultiplier, f, "ScrambleMultiplier", "KV_SCRAMBLE_MULTIPLIER", 1, 65535, true);
    Number(s.ScrambleAddend, f, "ScrambleAddend", "KV_SCRAMBLE_ADDEND", 0, 65535);
    Text(s.AesIV, f, "AesIV", "KV_AES_IV");
    Text(s.MediaBaseUrl, f, "MediaBaseUrl", "KV_MEDIA_BASE_URL");
    Text(s.ProductSiteUrl, f, "ProductSiteUrl", "KV_PRODUCT_SITE_URL");
    Text(s.FileShareHost, f, "FileShareHost", "KV_FILE_SHARE_HOST");
    Text(s.DropboxHost, f, "DropboxHost", "KV_DROPBOX_HOST");
    Text(s.RegisterAcceptedMails, f, "RegisterAcceptedMails", "KV_REGISTER_ACCEPTED_MAILS");
    Text(s.RegisterProviderEndings, f, "RegisterProviderEndings", "KV_REGISTER_PROVIDER_ENDINGS");
    Text(s.RegisterMailHint, f, "RegisterMailHint", "KV_REGISTER_MAIL_HINT");
    Text(s.TermsPageUrl, f, "TermsPageUrl", "KV_TERMS_PAGE_URL");
    // Edition 2 reads the key PrivacyPageUrl2 and the variable KV_PRIVACY_URL_2. The temporary
    // byte arrays live until the call ends, which is long enough for their constData pointers.
    for (int edition = 0; edition < 5; ++edition)
        Text(s.PrivacyPageUrls[edition], f, QByteArray("PrivacyPageUrl" + QByteArray::number(edition)).constData(),
             QByteArray("KV_PRIVACY_URL_" + QByteArray::number(edition)).constData());
    Text(s.SupportPhone, f, "SupportPhone", "KV_SUPPORT_PHONE");
    Text(s.MapTileUrlTemplate, f, "MapTileUrlTemplate", "KV_MAP_TILE_URL_TEMPLATE");
    Text(s.MapTileAttribution, f, "MapTileAttribution", "KV_MAP_TILE_ATTRIBUTION");
    Text(s.MapPinIconHost, f, "MapPinIconHost", "KV_MAP_PIN_ICON_HOST");
    return s;
}

QString ProductSitePage(const QString& AConfigured, const QString& APath) {
    // A configured address is returned unchanged; the site and the path matter only without one.
    if (!AConfigured.isEmpty()) return AConfigured;
    // Trailing slashes are cut, so APath must bring its own: "site//" and "/terms" give
    // "site/terms".
    QString site = CloudSettings().ProductSiteUrl;
    while (site.endsWith(QLatin1Char('/'))) site.chop(1);
    return site + APath;
}

TCloudSettings CloudSettings() {
    return CloudContext().Settings();
}

TServiceContractClient CloudContractClient(const QString& baseUrl, const QString& contract, int kindDeadline) {
    // One copy serves the whole function, so the limits of a client come from the same set even if
    // the settings are replaced meanwhile.
    const TCloudSettings s = CloudSettings();
    const qint64 left = TCloudCallDeadline::Remaining();
    // An expired deadline has to stop here, before any client exists: the loop below takes 0 as
    // "no bound" and would grant the full time.
    if (left == 0)
        throw ENetHTTPClientException(QStringLiteral("No time left for the call to %1").arg(contract), true);
    qint64 deadline = s.ContractDeadline;
    // Values of 0 or less are skipped, which covers a kind without a deadline and the -1 of a
    // thread without one. With 60000 for the contract, 20000 for the kind and 4500 left, the
    // result is 4500; with -1 left it is 20000.
    for (const qint64 bound : {qint64(kindDeadline), left})
        if (bound > 0) deadline = std::min(deadline, bound);
    TServiceContractClient client(baseUrl, contract);
    client.ConnectionTimeout = s.ContractConnectTimeout;
    client.ResponseTimeout = s.ContractResponseTimeout;
    // The time left is measured now and not updated later, so build the client right before its
    // call instead of keeping it.
    client.TotalTimeout = int(deadline);
    client.MaxResponseSize = s.MaxReplyBytes;
    return client;
}

// Replaces the whole set in the current context, without the range checks of loading; clients
// built earlier keep their limits.
void SetCloudSettings(const TCloudSettings& settings) {
    CloudContext().SetSettings(settings);
}

} // namespace kv
