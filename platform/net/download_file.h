#pragma once
// Downloading one address into one file, trying again after a failure:
// the pictures and assets of screens and scripts come this way. Each
// attempt is a GET that must answer 200 with a body; only a good body
// is written, whole (the file is replaced at once), so a failed attempt
// never leaves part of a reply behind. Runs on the calling thread and
// blocks it for every attempt and pause.

#include <QString>

namespace kv {

struct TDownloadPolicy {
    int Attempts = 10;
    int PauseMs = 1000;            // between attempts, through TThread::Sleep
    int ConnectionTimeout = 5000;  // ms
    int ResponseTimeout = 10000;   // ms
};

// Returns true once the file is written. After the last failed attempt it
// raises Exception "<address> Download failed after multiple attempts: "
// followed by that attempt's message ("HTTP error 404: Not Found",
// "Downloaded file is empty or corrupted.", or the transport's own).
bool DownloadFile(const QString& AUrl, const QString& AFilePath, const TDownloadPolicy& APolicy);

} // namespace kv
