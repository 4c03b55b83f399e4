#pragma once
// The settings of the cloud access: every service address, probe host and
// port, time-out and built-in constant. Defaults are the values below; a
// settings file beside the program ("kavrena.ini", section [Cloud], or the
// file named by KV_SETTINGS_FILE) overrides them, and an environment
// variable KV_<NAME> (for example KV_AUTH_BASE_URL, KV_AES_IV) overrides
// both. The scrambling constants and the IV are shared with the cloud
// services, so both sides must use the same values.

#include "platform/net/service_contract_client.h"

#include <QString>

namespace kv {

struct TCloudSettings {
    // Service base addresses; the paths end as the services expect.
    QString AuthBaseUrl = QStringLiteral("https://cloud.kavrena.com/kavrenaservice/auth/");
    QString QueryBaseUrl = QStringLiteral("https://cloud.kavrena.com/kavrenaservice/api/");
    QString NotificationBaseUrl = QStringLiteral("https://notify.kavrena.com/kavrena/");

    // The internet probe: a TCP connection to a public web host.
    QString InternetProbeHost = QStringLiteral("www.kavrena.com");
    int InternetProbePort = 80;
    int InternetProbeTimeout = 2000; // ms
    // The account-service probe.
    int ServiceProbeConnectTimeout = 1500;  // ms
    int ServiceProbeResponseTimeout = 1500; // ms
    // Every contract call: the connection, the longest wait for data, and
    // the whole call however the service sends.
    int ContractConnectTimeout = 15000;  // ms
    int ContractResponseTimeout = 60000; // ms
    int ContractDeadline = 120000;       // ms
    // Tighter bounds per kind of call, each for the whole call however the
    // service sends (call_deadline.h); past one, the caller goes on as it
    // does offline. The member-session check, its second sign-in included
    // (start-up waits for it); one call of the account service (sign-in,
    // registration, codes); one call of the query service (lists,
    // parameters, records, a script's query).
    int SessionCheckDeadline = 15000; // ms
    int AccountCallDeadline = 30000;  // ms
    int QueryDeadline = 60000;        // ms
    // The largest reply body of any call; a longer one ends the transfer
    // with "Reply too large (limit N bytes)".
    qint64 MaxReplyBytes = 64LL * 1024 * 1024;
    // The longest token taken from a login reply (the service's tokens
    // are a few hundred characters).
    int MaxTokenLength = 8192;
    // The whole of one asset download (one attempt), however the host sends.
    int AssetDownloadDeadline = 600000; // ms

    // The public-address lookup of the login descriptor: GET of a JSON
    // document whose member "ip" is the client's public address. Empty:
    // no lookup, and the descriptor's address stays empty.
    QString PublicAddressUrl;
    int PublicAddressTimeout = 2000; // ms, the whole lookup
    // The book-search service of the scripts' book search (its volume
    // search is "/books/v1/volumes" below it).
    QString BookSearchBaseUrl = QStringLiteral("https://www.googleapis.com");

    // The argument substitution (m * c + k) mod 65536; m must be odd.
    int ScrambleMultiplier = 0x9E37;
    int ScrambleAddend = 0x3A5B;
    // The fixed initialisation vector of the statements' AES: 16 characters.
    QString AesIV = QStringLiteral("Kv5tud10-Qry-IV!");

    // The media host: pictures ("/media/<file>") and the upload endpoint
    // ("/upload/..."); the upload address carries the session and the token,
    // so it is spoken over https only (a loopback host excepted).
    QString MediaBaseUrl = QStringLiteral("https://media.kavrena.com");
    // The product site, whose "/theme/<file>" pictures are the survey
    // screen's default theme.
    QString ProductSiteUrl = QStringLiteral("https://www.kavrena.com");

    // The hosts by which the asset downloader knows the share links of the
    // two file-sharing services.
    QString FileShareHost = QStringLiteral("drive.google.com");
    QString DropboxHost = QStringLiteral("dropbox.com");
    // Registration: the addresses accepted (each entry "@domain" or a dotted
    // ending, found as a case-sensitive part of the address, in order), the
    // endings the address's domain must have, the hint naming the accepted
    // providers (a bilingual text), and the terms page. Lists are separated
    // by ",".
    QString RegisterAcceptedMails = QStringLiteral(
        "@gmail.com,@googlemail.com,@hotmail.com,@hotmail.com.tr,@outlook.com,@outlook.com.tr,@live.com,"
        "@msn.com,@yahoo.com,@yahoo.com.tr,@ymail.com,@icloud.com,@me.com,@mac.com,@yandex.com,@yandex.com.tr,"
        "@mail.com,@gmx.com,@gmx.net,@aol.com,@protonmail.com,@proton.me,@zoho.com,@mynet.com,@superonline.com,"
        "@ttmail.com,@kavrena.com,.edu.tr,.gov.tr,.k12.tr,.bel.tr,.tsk.tr,.pol.tr,.edu");
    QString RegisterProviderEndings = QStringLiteral(".com,.net,.org,.edu,.gov,.tr");
    QString RegisterMailHint = QStringLiteral(
        "Gmail, Hotmail, Outlook, Yahoo, iCloud, Yandex and school or government addresses are "
        "accepted.|Gmail, Hotmail, Outlook, Yahoo, iCloud, Yandex ile okul ve kamu adresleri kabul edilir.");
    // Empty: the product site's "/terms-of-use".
    QString TermsPageUrl;
    // The privacy page of each edition 0 to 4 (PrivacyPageUrl0 ... 4, or
    // KV_PRIVACY_URL_0 ... 4); empty: the product site's "/privacy-policy".
    QString PrivacyPageUrls[5];
    // The support line under the registration; empty: none shown.
    QString SupportPhone;

    // The maps: the tile address ("{z}", "{x}" and "{y}" stand for the
    // tile's zoom, column and row), the credit shown over those tiles, and
    // the host of the pins' icons (spoken https unless it is written with a
    // scheme of its own).
    QString MapTileUrlTemplate = QStringLiteral("https://tile.openstreetmap.org/{z}/{x}/{y}.png");
    QString MapTileAttribution = QStringLiteral("\u00A9 OpenStreetMap contributors");
    QString MapPinIconHost = QStringLiteral("maps.kavrena.com");
};

// The settings of the installed cloud context (cloud_context.h), as a copy,
// safe on any thread; loaded on first use.
TCloudSettings CloudSettings();
// Replaces them in the installed context.
void SetCloudSettings(const TCloudSettings& settings);
// Defaults, then the settings file, then the environment. Values that are
// not valid (an even multiplier, a number that does not read) keep their
// default and are reported once on the console.
TCloudSettings LoadCloudSettings(const QString& settingsFile);
// "kavrena.ini" in the program's folder, or KV_SETTINGS_FILE.
QString DefaultSettingsFile();

// A page of the product site: the configured address, or APath under
// ProductSiteUrl when none is configured.
QString ProductSitePage(const QString& AConfigured, const QString& APath);

// A client of one cloud service contract with the settings' time-outs: the
// whole call ends by the nearest of the contract deadline, the deadline of
// the call's kind (0: none of its own) and the thread's TCloudCallDeadline;
// raises as a time-out when that last one has already passed.
TServiceContractClient CloudContractClient(const QString& baseUrl, const QString& contract, int kindDeadline = 0);

} // namespace kv
