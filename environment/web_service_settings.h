#pragma once
// The installation's settings of the web services scripts call: the
// project's remote script service, the customer web service and REST. Nothing
// secret has a default here or in a shipped file: the remote service's
// login name and master key come only from the settings file
// ("kavrena.ini" beside the program, or the file named by KV_SETTINGS_FILE)
// or the environment (KV_REMOTE_SERVICE_LOGIN_NAME, ...), which overrides
// the file.
//
//   [RemoteService]   LoginName, MasterKey
//   [CustomerService] Host (a host name for https, or a whole origin such
//                     as "http://127.0.0.1:8080"), Namespace
//   [WebServices]     AllowPlainHttp: plain http also to other machines
//                     than this one (off: https only, loopback excepted)

#include <QString>

namespace kv {

struct TWebServiceSettings {
    QString RemoteLoginName;
    QString RemoteMasterKey;
    QString CustomerHost;
    QString CustomerNamespace;
    bool AllowPlainHttp = false;
};

// Loaded on every call from the file and the environment.
TWebServiceSettings WebServiceSettings();
// Replaces what WebServiceSettings gives (tests); nil restores loading.
void SetWebServiceSettingsForTest(const TWebServiceSettings* settings);

} // namespace kv
