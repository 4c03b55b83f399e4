/*
 * Finds the settings file and reads single settings, asking the environment before the disk in
 * both.
 */
#include "platform/rtl/settings_file.h"

#include <QCoreApplication>
#include <QDir>
#include <QSettings>

namespace kv {

QString InstallationSettingsFile() {
    const QString named = qEnvironmentVariable("KV_SETTINGS_FILE");
    if (!named.isEmpty()) return named;
    const QString dir = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
    return QDir(dir).filePath(QStringLiteral("kavrena.ini"));
}

QString InstallationSetting(QSettings& file, const char* key, const char* env, const QString& fallback) {
    // A variable that is set but empty still wins here, whereas an empty KV_SETTINGS_FILE counts
    // as unset.
    if (qEnvironmentVariableIsSet(env)) return qEnvironmentVariable(env);
    return file.value(QString::fromLatin1(key), fallback).toString();
}

} // namespace kv
