#pragma once
// Downloading one address into one file, trying again after a failure:
// the pictures and assets of screens and scripts come this way. Each
// attempt is a GET that must answer 200 with a body; only a good body
// is written, whole (the file is replaced at once), so a failed attempt
// never leaves part of a reply behind.
//
// A definite answer ends the attempts: a 4xx status (the server says the
// file is not there for us) raises after that one attempt, with no pause,
// and a link that is no http or https address (a bare name such as
// "media/bolt.jpg") is refused before any. Transport failures, 5xx
// statuses and empty bodies are tried again after the pause, up to the
// policy's attempts.
//
// The attempts never run on the user-interface thread: called there, the
// routine hands them to a worker (background_download.h) and waits with
// the event loop turning (wait_event.h), so the windows keep painting and
// the user's input to them is held back until it returns.

#include <QString>
#include <atomic>

namespace kv {

struct TDownloadPolicy {
    int Attempts = 10;
    int PauseMs = 1000;            // between attempts, through TThread::Sleep
    int ConnectionTimeout = 5000;  // ms
    int ResponseTimeout = 10000;   // ms
    // Once set, a running attempt ends and no further one starts.
    const std::atomic<bool>* Cancelled = nullptr;
};

// Returns true once the file is written. Raises Exception:
//   "<address> Download failed after multiple attempts: " and the last
//   attempt's message ("Downloaded file is empty or corrupted.", "HTTP
//   error 503: Service Unavailable" or the transport's own);
//   "<address> Download failed: HTTP error 404: Not Found" (any 4xx);
//   "<address> Download refused: not an http or https address".
bool DownloadFile(const QString& AUrl, const QString& AFilePath, const TDownloadPolicy& APolicy);

// Raises the refusal above for a link that DownloadFile would not try.
void CheckDownloadAddress(const QString& AUrl);

} // namespace kv
