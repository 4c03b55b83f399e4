/*
 * Builds the texts for a failed internet probe; site 7 gives "Please check your internet
 * connection|7İnternet Bağlantınızı Kontrol Ediniz", while zero or less adds no digits.
 */
#include "cloud/offline_messages.h"

namespace kv {

QString CatalogueOfflineMessage() {
    return QStringLiteral("Please check your internet connection");
}

QString BusinessOfflineMessage(int ASiteNumber) {
    return CatalogueOfflineMessage() + QLatin1Char('|') +
           (ASiteNumber > 0 ? QString::number(ASiteNumber) : QString()) +
           QStringLiteral("İnternet Bağlantınızı Kontrol Ediniz");
}

} // namespace kv
