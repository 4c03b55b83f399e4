#include "cloud/login_descriptor.h"

#include "platform/base/device_info.h"

#include <mutex>

namespace kv {

namespace {

std::mutex gLock;
int gEditionId = 1;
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

QString LoginClientDescriptor() {
    std::lock_guard<std::mutex> hold(gLock);
    return gClientDescriptor;
}

void SetLoginClientDescriptor(const QString& descriptor) {
    std::lock_guard<std::mutex> hold(gLock);
    gClientDescriptor = descriptor;
}

QString LoginDescriptor() {
    // The identity is built once at start-up; build it here when that has not run.
    if (AppIdentity().isEmpty()) BuildAppId();
    return EditionPrefix(LoginEditionId()) + AppIdentity() + QLatin1Char(';') + LoginClientDescriptor();
}

} // namespace kv
