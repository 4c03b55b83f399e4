#pragma once
// What a SQL Server connection needs to log in, the ODBC connection string
// made from it for FreeTDS's driver, and the installation's settings.
//
// Every value of the string is brace-quoted, so a script's server name or
// password (";", "=", "}", blanks) stays one value and cannot add
// attributes. FreeTDS ends a braced value at the first "};" and does not
// read "}}" as one brace, so a value is written as it is between the braces
// and a value holding "};" (which no quoting can carry to this driver) is
// refused. The string asks for TDS 7.4 and UTF-8 on the client side (no
// character translation by the driver's code page).
//
// Settings: the settings file ("kavrena.ini" beside the program, or the file
// named by KV_SETTINGS_FILE), section [SQLServer], and the environment
// variables beside each key, which win:
//   Driver      KV_SQLSERVER_DRIVER       the ODBC driver ("FreeTDS")
//   Encryption  KV_SQLSERVER_ENCRYPTION   "require" (the default), or
//               "request" / "off" for a server without TLS
//   CAFile      KV_SQLSERVER_CA_FILE      certificates the server's must be
//               signed by, with its name checked; without one the link is
//               encrypted but the server not verified
// The password is never written to a text other than the connection string.

#include <QString>

namespace kv {

struct TSqlServerLogin {
    QString Driver = QStringLiteral("FreeTDS");
    QString Server;
    // 0 is SQL Server's port 1433; with a named instance ("host\inst") and
    // port 0 the driver asks the server's browser service for the port.
    int Port = 0;
    QString Database;
    QString UserName;
    QString Password;
    QString Encryption = QStringLiteral("require");
    // Set: the server is reached through the driver's configuration section
    // that ApplySqlServerCertificateCheck wrote, which checks its certificate.
    QString CAFile;
};

// Raises EUniError naming the setting (never its value) for a value that
// holds "};".
QString SqlServerConnectionString(const TSqlServerLogin& login);

struct TSqlServerSettings {
    QString Driver = QStringLiteral("FreeTDS");
    QString Encryption = QStringLiteral("require");
    QString CAFile;
    // Seconds that replace the connection's own login time-out when above 0
    // (tests of a silent server).
    int LoginTimeoutOverride = 0;
};

TSqlServerSettings SqlServerSettings();
// Replaces what SqlServerSettings gives (tests); nil restores loading.
void SetSqlServerSettingsForTest(const TSqlServerSettings* settings);

// FreeTDS takes a CA file only from its configuration file, for a server
// named by a section of it: with a CA file the driver is pointed
// (FREETDSCONF) at a private file with the CA file and a section for the
// login's server; without one the process's own setting comes back. A
// server name with a line break, "#" or ";" is refused.
void ApplySqlServerCertificateCheck(const TSqlServerLogin& login);
// The section's name.
inline constexpr char kSqlServerConfigSection[] = "kavrena-sqlserver";

} // namespace kv
