#pragma once
// TkvRemoteService: a script's client of its project's remote script
// service. The script names the service parameter (module
// "PROJECT.DATA.REMOTESERVICE"), connects once and then runs commands; the
// login is always encoded under the project's single token, commands
// travel encoded under the active token when the options say so.
//
// The login name and master key are settings of the client
// (web_service_settings.h); without them nothing is sent. Neither they nor
// tokens nor payloads ever go into a report.

#include "platform/rtl/object.h"

#include <QString>

namespace kv {

class TkvRemoteService : public TObject {
    KV_OBJECT(TkvRemoteService, TObject)
public:
    QString RemoteServiceName;
    QString RemoteServiceParams;
    QString RemoteServiceAddr;
    bool RemoteServiceIsRegistered = false;
    QString RemoteServiceRegisterDate;
    QString RemoteServiceSingleToken;
    QString RemoteServiceActiveToken;
    bool RemoteServiceUseCryption = false;
    bool RemoteServiceUseZipCompress = false;
    bool RemoteConnected = false;
    QString RemoteResult;

    // Reads the parameter and logs in; true when the service answered an
    // active token. Failures are reported as "RemoteService.Connect".
    bool Connect();
    // The command's result; "" without sending anything when not connected.
    // Errors of the call reach the caller.
    QString RemoteExec(const QString& kvCommand, const QString& kvData);

private:
    void ReadServiceParam();
};

} // namespace kv
