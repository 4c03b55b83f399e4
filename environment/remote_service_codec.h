#pragma once
// The encoding of the remote script service's texts under a key text K
// (a token): with compression, the text's UTF-16LE bytes as a zlib stream
// (default level) in Base64 with CR LF after every 76 characters; then the
// cloud's text encryption under the key the cloud derives from K. An empty
// text stays empty both ways. A K with fewer than 11 characters besides
// ";" and ":" gives no key: the cloud's encryption raises.
//
// The key travels beside the text (the token is sent in clear), so this
// hides nothing from one who sees the request: it is a format the service
// expects, not a protection.

#include <QByteArray>
#include <QString>

namespace kv {

QString EncodeRemoteText(const QString& AText, const QString& AKeyText, bool AZip);
// Line breaks in the cipher text are skipped; a text that does not
// decrypt or inflate raises.
QString DecodeRemoteText(const QString& AText, const QString& AKeyText, bool AZip);

// The zlib stream of the bytes at the default level, and its inverse
// (which raises for data that is no zlib stream, or inflates past limit).
QByteArray ZlibCompress(const QByteArray& AData);
QByteArray ZlibInflate(const QByteArray& AData, qsizetype ALimit = 64 * 1024 * 1024);

} // namespace kv
