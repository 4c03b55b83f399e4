#pragma once
// The reply rule of the query service. The reply is a JSON list of records;
// whatever precedes its first "[{" (a wrapper, a notice) is dropped and the
// list itself is kept whole, brackets included, so no value loses a
// character. A reply without "[{" that is JSON (an empty list, null, a
// scalar) is the empty text. Anything else raises ECloudReplyError: an
// empty body, a body that is not JSON, or a list that is cut or is not a
// list of records.

#include <QByteArray>
#include <QString>

namespace kv {

QString CutQueryReply(const QByteArray& body);

} // namespace kv
