#include "platform/base/device_info.h"

#include <QSysInfo>

namespace kv {

namespace {
QString gAppIdentity;
}

TDeviceInfo& DeviceInfo() {
    static TDeviceInfo info;
    return info;
}

const QString& AppIdentity() {
    return gAppIdentity;
}

void FillDeviceInfo() {
    TDeviceInfo& info = DeviceInfo();
    info.Model = QStringLiteral("Linux PC");
    // PRETTY_NAME of os-release ("Debian GNU/Linux 12 (bookworm)"): it
    // stays the same across kernel updates.
    info.OSVersion = QSysInfo::prettyProductName();
    // COMPUTERNAME names the computer where it is set; Linux desktops
    // rarely set it, so the host name stands in.
    info.DeviceID = qEnvironmentVariable("COMPUTERNAME");
    if (info.DeviceID.isEmpty()) info.DeviceID = QSysInfo::machineHostName();
    info.Platform = QStringLiteral("Linux64");
}

void BuildAppId() {
    FillDeviceInfo();
    const TDeviceInfo& info = DeviceInfo();
    gAppIdentity = info.Model + u'|' + info.OSVersion + u'|' + info.DeviceID;
}

} // namespace kv
