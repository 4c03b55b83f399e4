/*
 * Composes the text that tells the account service which edition, device and client is signing in.
 * The edition id and the client descriptor are kept in the cloud context's identity, so a setter
 * called here shows in every descriptor built afterwards.
 */
#include "cloud/login_descriptor.h"

#include "cloud/cloud_context.h"
#include "platform/base/device_info.h"

namespace kv {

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
    return CloudContext().Identity().EditionId();
}

void SetLoginEditionId(int editionId) {
    CloudContext().Identity().SetEditionId(editionId);
}

QString LoginClientDescriptor() {
    return CloudContext().Identity().ClientDescriptor();
}

void SetLoginClientDescriptor(const QString& descriptor) {
    CloudContext().Identity().SetClientDescriptor(descriptor);
}

QString LoginDescriptor() {
    // The identity is built once at start-up; build it here when that has not run.
    if (AppIdentity().isEmpty()) BuildAppId();
    // Edition 2, identity "M|10|D" and client descriptor "c" give "App:KavrenaPlay;M|10|D;c".
    return EditionPrefix(LoginEditionId()) + AppIdentity() + QLatin1Char(';') + LoginClientDescriptor();
}

} // namespace kv
