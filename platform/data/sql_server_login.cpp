/*
 * Turns a SQL Server login into what the FreeTDS driver reads: a connection string and, when a CA
 * file is set, a generated freetds.conf. With a CA file the string names only a section of that
 * file, which holds the host and port, so ApplySqlServerCertificateCheck must run before the
 * connection is opened. It works through the FREETDSCONF variable of the whole process, so its
 * last call decides for later connections.
 */
#include "platform/data/sql_server_login.h"

#include "platform/data/odbc_handles.h"
#include "platform/rtl/settings_file.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QDir>
#include <QSettings>
#include <QStringList>
#include <optional>

namespace kv {

namespace {

std::optional<TSqlServerSettings>& SqlServerSettingsOverride() {
    static std::optional<TSqlServerSettings> value;
    return value;
}

} // namespace

QString SqlServerConnectionString(const TSqlServerLogin& login) {
    QStringList parts;
    auto add = [&parts](const char* name, const QString& value, const char* label = nullptr) {
        // Braces let a value hold a semicolon, as in {a;b}, but "};" would end it early. The
        // message names the field and leaves out its value, which may be the password.
        if (value.contains(QLatin1String("};")))
            throw EUniError(QStringLiteral("The SQL Server connection's %1 holds \"};\", which the driver cannot take")
                                .arg(QLatin1String(label ? label : name)),
                            {}, 0);
        parts << QLatin1String(name) + QStringLiteral("={") + value + u'}';
    };
    add("DRIVER", login.Driver);
    if (!login.CAFile.isEmpty()) {
        add("SERVERNAME", QLatin1String(kSqlServerConfigSection));
    } else {
        add("SERVER", login.Server, "server name");
        // A named instance without a port, such as HOST\SQL1, is sent without PORT so that the
        // name decides. Otherwise port 0 means 1433, and an explicit port is sent even with an
        // instance.
        const bool namedInstance = login.Server.contains(u'\\');
        if (!(namedInstance && login.Port == 0)) add("PORT", QString::number(login.Port == 0 ? 1433 : login.Port));
    }
    if (!login.Database.isEmpty()) add("DATABASE", login.Database, "database name");
    add("UID", login.UserName, "user name");
    add("PWD", login.Password, "password");
    add("TDS_Version", QStringLiteral("7.4"));
    add("ClientCharset", QStringLiteral("UTF-8"));
    // One of the settings' own words, never a script's text; FreeTDS reads
    // this attribute only without braces.
    parts << QStringLiteral("Encryption=") + login.Encryption;
    return parts.join(u';');
}

TSqlServerSettings SqlServerSettings() {
    // An override replaces the settings as a whole; neither the file nor the environment is read.
    if (SqlServerSettingsOverride()) return *SqlServerSettingsOverride();
    TSqlServerSettings s;
    QSettings file(InstallationSettingsFile(), QSettings::IniFormat);
    file.beginGroup(QStringLiteral("SQLServer"));
    s.Driver = InstallationSetting(file, "Driver", "KV_SQLSERVER_DRIVER", s.Driver);
    const QString encryption =
        InstallationSetting(file, "Encryption", "KV_SQLSERVER_ENCRYPTION", s.Encryption).trimmed().toLower();
    // Anything but the two known lower levels keeps encryption required.
    if (encryption == u"request" || encryption == u"off") s.Encryption = encryption;
    s.CAFile = InstallationSetting(file, "CAFile", "KV_SQLSERVER_CA_FILE", s.CAFile);
    return s;
}

void ApplySqlServerCertificateCheck(const TSqlServerLogin& login) {
    // Taken on the first call, before this function changes the variable, so that a login without
    // a CA file can bring back the process's own setting. The folder is static because the driver
    // needs the file after this function returns.
    static std::optional<QByteArray> processSetting;
    static QTemporaryDir folder;
    if (!processSetting)
        processSetting = qEnvironmentVariableIsSet("FREETDSCONF") ? qgetenv("FREETDSCONF") : QByteArray();
    if (login.CAFile.isEmpty()) {
        if (processSetting->isEmpty())
            qunsetenv("FREETDSCONF");
        else
            qputenv("FREETDSCONF", *processSetting);
        return;
    }
    // These characters would start a new line or a comment in the settings file and so change its
    // meaning.
    for (const QString* value : {&login.Server, &login.CAFile})
        for (QChar c : {u'\n', u'\r', u'#', u';'})
            if (value->contains(c))
                throw EUniError(QStringLiteral("The SQL Server connection's %1 holds a character the driver's "
                                               "settings cannot take")
                                    .arg(value == &login.Server ? QStringLiteral("server name")
                                                                : QStringLiteral("CA file")),
                                {}, 0);
    // HOST\SQL1 splits into HOST and SQL1; without a backslash the instance is empty.
    const QString host = login.Server.section(u'\\', 0, 0);
    const QString instance = login.Server.section(u'\\', 1);
    QByteArray text = "[global]\n\tca file = " + login.CAFile.toUtf8() + "\n\tcheck certificate hostname = yes\n";
    text += "[" + QByteArray(kSqlServerConfigSection) + "]\n\thost = " + host.toUtf8() + "\n";
    // Follows the same port rule as SqlServerConnectionString; keep the two in step.
    if (!instance.isEmpty() && login.Port == 0)
        text += "\tinstance = " + instance.toUtf8() + "\n";
    else
        text += "\tport = " + QByteArray::number(login.Port == 0 ? 1433 : login.Port) + "\n";
    const QString path = folder.filePath(QStringLiteral("freetds.conf"));
    QFile conf(path);
    if (!conf.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw EUniError(QStringLiteral("Cannot write the SQL Server driver's settings"), {}, 0);
    conf.write(text);
    conf.close();
    // Set last, so a failure above leaves the variable as it was.
    qputenv("FREETDSCONF", QFile::encodeName(path));
}

// Copies the settings, so the pointer need not outlive the call; null removes the override.
void SetSqlServerSettingsForTest(const TSqlServerSettings* settings) {
    if (settings)
        SqlServerSettingsOverride() = *settings;
    else
        SqlServerSettingsOverride().reset();
}

} // namespace kv
