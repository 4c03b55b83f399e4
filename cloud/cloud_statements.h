#pragma once
// The statements of the cloud's stored procedures:
//   "EXEC " + database + "..[" + procedure + "] " + arguments   or
//   "EXEC " + procedure + " " + arguments
// with arguments joined by "," (no blanks), each a quoted literal
// (QuotedStrW), a JSON argument as N'...', and the session literal
// (already quoted) as it is. Nothing enters a statement unquoted.

#include <QString>
#include <QStringList>

namespace kv {

// The firm and project of every procedure call (the installed cloud
// context's session); written when a project is opened or left, read by
// calls on any thread.
QString CurrentFirmGuid();
void SetCurrentFirmGuid(const QString& guid);
QString CurrentProjectGuid();
void SetCurrentProjectGuid(const QString& guid);

// "EXEC <database>..[<procedure>] " and "EXEC <procedure> ".
QString ProcHead(const QString& database, const QString& procedure);
QString ProcHead(const QString& procedure);
// N'...' for a JSON argument.
QString UnicodeLiteral(const QString& text);
// '' , session literal , Q(CurrentFirmGuid) , Q(CurrentProjectGuid)
QString CommonProcArgs();
// CommonProcArgs + "," + Q(a) + "," + Q(b)
QString CommonProcArgs2(const QString& a, const QString& b);

// The marker slot of the three catalogue statements: Q("DEBUG_WIN") in a
// debug build of the catalogue, "''" otherwise (this build: "''").
QString CatalogueMarker();

} // namespace kv
