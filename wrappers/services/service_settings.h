#pragma once
// The installation's settings of the script services: the project
// channel's broker, the chat service and the printer's PDF file. Defaults are below; the
// settings file ("kavrena.ini" beside the program, or the file named by
// KV_SETTINGS_FILE), sections [Messaging], [Chat] and [Printing], overrides them,
// and an environment variable (KV_CHANNEL_HOST, ..., KV_PRINT_PDF_FILE)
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

// The chat service: its address (without "/v1/...") and model.
struct TChatSettings {
    QString BaseUrl = QStringLiteral("https://api.openai.com");
    QString Model = QStringLiteral("gpt-3.5-turbo");
};
TChatSettings ChatSettings();

// The file the printer "PDF" writes; by default kavrena-print.pdf in the
// user's documents folder.
QString PrintPdfFile();

} // namespace kv
