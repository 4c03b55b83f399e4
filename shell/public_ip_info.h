#pragma once
// Information about the client's public address from an address-info
// service (a JSON document with "city", "ip" and "org"). Kind "S" answers
// city;ip;org, "I" the address alone, any other kind the body unchanged.
// A failure answers what was obtained: the body when it came but did not
// fit, otherwise an empty text. The service is asked over https only (a
// loopback host excepted): the answer identifies the user.

#include <QString>

namespace kv {

struct TPublicIpInfoSource {
    QString Url; // empty: no service, every answer empty
    int TimeoutMs = 2000;
    qint64 MaxBytes = 64 * 1024;
};

void SetPublicIpInfoSource(const TPublicIpInfoSource& ASource);
QString GetPublicIpInfo(const QString& Kind);
QString GetPublicIpInfo(const QString& Kind, const TPublicIpInfoSource& ASource);

} // namespace kv
