#pragma once
// The installation's settings file and how one setting is read from it:
// an environment variable of the setting's own name wins over the file, so
// a test or a service can set one value without writing a file.

#include <QString>

class QSettings;

namespace kv {

// The file KV_SETTINGS_FILE names, else "kavrena.ini" beside the program
// (in the current folder while no application object exists).
QString InstallationSettingsFile();

// The variable env when it is set, else key of the file (within the file's
// current group), else fallback.
QString InstallationSetting(QSettings& file, const char* key, const char* env, const QString& fallback = QString());

} // namespace kv
