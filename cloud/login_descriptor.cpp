#include "cloud/login_descriptor.h"

#include <QSysInfo>
#include <mutex>

namespace kv {

namespace {

std::mutex gLock;
int gEditionId = 1;
bool gIdentitySet = false;
QString gIdentity;
QString gClientDescriptor;

} // namespace

QString EditionPrefix(int editionId) {
    switch (editionId) {
    case 0: return QStringLiteral("App:Kavrena;");
    case 1: return QStringLiteral("App:KavrenaStudio;");
    case 2: return QStringLiteral("App:KavrenaPlay;");
    case 3: return QStringLiteral("App:KavrenaDesk;");
    case 4: return QStringLiteral("App:KavrenaForge;");
    default: return QString();
    }
}

int LoginEditionId() {
    std::lock_guard<std::mutex> hold(gLock);
    return gEditionId;
}

void SetLoginEditionId(int editionId) {
    std::lock_guard<std::mutex> hold(gLock);
    gEditionId = editionId;
}

QString LoginDeviceIdentity() {
    std::lock_guard<std::mutex> hold(gLock);
    if (!gIdentitySet)
        return QStringLiteral("Linux PC|") + QSysInfo::prettyProductName() + QLatin1Char('|') +
               QSysInfo::machineHostName();
    return gIdentity;
}

void SetLoginDeviceIdentity(const QString& identity) {
    std::lock_guard<std::mutex> hold(gLock);
    gIdentity = identity;
    gIdentitySet = true;
}

QString LoginClientDescriptor() {
    std::lock_guard<std::mutex> hold(gLock);
    return gClientDescriptor;
}

void SetLoginClientDescriptor(const QString& descriptor) {
    std::lock_guard<std::mutex> hold(gLock);
    gClientDescriptor = descriptor;
}

QString LoginDescriptor() {
    return EditionPrefix(LoginEditionId()) + LoginDeviceIdentity() + QLatin1Char(';') +
           LoginClientDescriptor();
}

} // namespace kv
