#pragma once
// The notification service: the contract INotificationService (its
// adapter, TNotificationServiceClient) and the process-wide client
// TNotificationService that the business procedures call. Both operations
// answer a TResponseDTO, of which the callers use the Message.

#include <QString>

namespace kv {

struct TResponseDTO {
    bool Status = false;
    QString Message;
    QString Data;
    TResponseDTO() = default;
    TResponseDTO(bool status, const QString& message, const QString& data)
        : Status(status), Message(message), Data(data) {}
};

class TNotificationServiceClient {
public:
    TResponseDTO SendNotificationBySessionGuid(const QString& UserGuid, const QString& SessionGuid,
                                               const QString& FirmGuid, const QString& ProjectGuid,
                                               const QString& NotificationTitle,
                                               const QString& NotificationBody);
    TResponseDTO SendNotificationByWithOutUsers(const QString& SessionGuid, const QString& WithOutUsersList,
                                                const QString& FirmGuid, const QString& ProjectGuid,
                                                const QString& NotificationTitle,
                                                const QString& NotificationBody);
};

class TNotificationService {
public:
    // The arguments go unchanged, in this order, to the contract operation;
    // the result is the reply's Message. Errors of the call are raised.
    QString SendNotificationBySessionGuid(const QString& AUserGuid, const QString& ASessionGuid,
                                          const QString& AFirmGuid, const QString& AProjectGuid,
                                          const QString& ANotifTitle, const QString& ANotifBody);
    QString SendNotificationByWithOutUsers(const QString& SessionGuid, const QString& WithOutUsersList,
                                           const QString& FirmGuid, const QString& ProjectGuid,
                                           const QString& NotificationTitle, const QString& NotificationBody);
};

// The process-wide instance, made on first use (also from two threads at once).
TNotificationService& NotificationService();

} // namespace kv
