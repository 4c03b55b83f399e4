/*
 * Sends notifications through the contract INotificationService and gives its callers the message
 * text of the reply. A call passes through three levels: TNotificationService takes the arguments,
 * a temporary TNotificationServiceClient names the operation and its parameters, and Call sends
 * them and unpacks the reply into a TResponseDTO. The top level hands on Message alone, so Status
 * and Data end there.
 */
#include "cloud/notification_service.h"

#include "cloud/cloud_settings.h"
#include "platform/net/service_contract_client.h"

namespace kv {

namespace {

// The address is read from the settings for each call. No deadline is given here, unlike in the
// account service's client, which leaves that choice to CloudContractClient.
TResponseDTO Call(const QString& operation, const TContractParams& params) {
    const TContractObject reply =
        CloudContractClient(CloudSettings().NotificationBaseUrl, QStringLiteral("INotificationService"))
            .CallObject(operation, params);
    // Data may be missing from a reply and then becomes an empty text: Status true and Message
    // "ok" alone give (true, "ok", "").
    return TResponseDTO(reply.Boolean(QStringLiteral("Status")), reply.Text(QStringLiteral("Message")),
                        reply.Has(QStringLiteral("Data")) ? reply.Text(QStringLiteral("Data")) : QString());
}

} // namespace

// The user comes before the session here, while the other operation starts with the session. All
// six arguments are QStrings, so the compiler does not notice a swap.
TResponseDTO TNotificationServiceClient::SendNotificationBySessionGuid(
    const QString& UserGuid, const QString& SessionGuid, const QString& FirmGuid, const QString& ProjectGuid,
    const QString& NotificationTitle, const QString& NotificationBody) {
    return Call(QStringLiteral("SendNotificationBySessionGuid"),
                {{QStringLiteral("UserGuid"), UserGuid},
                 {QStringLiteral("SessionGuid"), SessionGuid},
                 {QStringLiteral("FirmGuid"), FirmGuid},
                 {QStringLiteral("ProjectGuid"), ProjectGuid},
                 {QStringLiteral("NotificationTitle"), NotificationTitle},
                 {QStringLiteral("NotificationBody"), NotificationBody}});
}

// WithOutUsersList is a single text that goes out as the caller wrote it; it is neither split nor
// checked here.
TResponseDTO TNotificationServiceClient::SendNotificationByWithOutUsers(
    const QString& SessionGuid, const QString& WithOutUsersList, const QString& FirmGuid,
    const QString& ProjectGuid, const QString& NotificationTitle, const QString& NotificationBody) {
    return Call(QStringLiteral("SendNotificationByWithOutUsers"),
                {{QStringLiteral("SessionGuid"), SessionGuid},
                 {QStringLiteral("WithOutUsersList"), WithOutUsersList},
                 {QStringLiteral("FirmGuid"), FirmGuid},
                 {QStringLiteral("ProjectGuid"), ProjectGuid},
                 {QStringLiteral("NotificationTitle"), NotificationTitle},
                 {QStringLiteral("NotificationBody"), NotificationBody}});
}

QString
TNotificationService::SendNotificationBySessionGuid(const QString& AUserGuid, const QString& ASessionGuid,
                                                    const QString& AFirmGuid, const QString& AProjectGuid,
                                                    const QString& ANotifTitle, const QString& ANotifBody) {
    // A reply with a false Status returns in the same way as any other, so the caller has just the
    // text to go by.
    return TNotificationServiceClient()
        .SendNotificationBySessionGuid(AUserGuid, ASessionGuid, AFirmGuid, AProjectGuid, ANotifTitle,
                                       ANotifBody)
        .Message;
}

QString TNotificationService::SendNotificationByWithOutUsers(
    const QString& SessionGuid, const QString& WithOutUsersList, const QString& FirmGuid,
    const QString& ProjectGuid, const QString& NotificationTitle, const QString& NotificationBody) {
    return TNotificationServiceClient()
        .SendNotificationByWithOutUsers(SessionGuid, WithOutUsersList, FirmGuid, ProjectGuid,
                                        NotificationTitle, NotificationBody)
        .Message;
}

TNotificationService& NotificationService() {
    static TNotificationService instance; // thread-safe initialisation
    return instance;
}

} // namespace kv
