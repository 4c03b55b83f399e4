#pragma once
// The installation's settings of the project channel's broker. Defaults
// are below; the settings file ("kavrena.ini" beside the program, or the
// file named by KV_SETTINGS_FILE), section [Messaging], overrides them, and
// an environment variable KV_CHANNEL_<NAME> (KV_CHANNEL_HOST, ...)
// overrides both. No broker address and no password are built in.

#include <QString>

namespace kv {

struct TChannelSettings {
    QString Host;
    int Port = 1884;
    // The broker account: "{user}" stands for the signed-in user's GUID,
    // so that each user signs in as himself and the broker knows who sends.
    QString UserName = QStringLiteral("{user}");
    QString Password;
    bool UseTLS = true;
    // Empty: the system's certificate store.
    QString CAFile;
};

// Loaded once per call from the file and the environment.
TChannelSettings ChannelSettings();
// Replaces what ChannelSettings gives (tests); a null value restores loading.
void SetChannelSettingsForTest(const TChannelSettings* settings);

} // namespace kv
