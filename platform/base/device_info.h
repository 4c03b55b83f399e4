#pragma once
// The device record and the application identity built from it: the
// machine as the login and the scripts see it. Filled once at start-up.

#include <QString>

namespace kv {

struct TDeviceInfo {
    QString Model;     // the device class, "Linux PC"
    QString OSVersion; // the distribution's name and version in one line
    QString DeviceID;  // "COMPUTERNAME" when set, else the host name
    QString Platform;  // "Linux64"
};

// The process's device record.
TDeviceInfo& DeviceInfo();
// Model, "|", OSVersion, "|", DeviceID; built by BuildAppId, never stored.
const QString& AppIdentity();

void FillDeviceInfo();
// FillDeviceInfo, then AppIdentity.
void BuildAppId();

} // namespace kv
