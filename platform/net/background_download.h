#pragma once
// Downloads that the user-interface thread starts and does not wait for:
// each runs DownloadFile's attempts (download_file.h) on a worker of the
// downloads' own pool, so the shared pool's tasks never queue behind
// pictures. A download already on its way to the same file from the same
// address is not started twice: the later request waits for that one.
//
// What is to be done once a download has ended runs on the main thread,
// and only while the receiver named with the request lives: a screen that
// was closed, or a list item that a refresh removed, takes nothing (a new
// object at the freed one's address is told apart by its construction
// number). The file stays in its folder for whoever asks next.
//
// When the process ends the downloads still running stop.

#include "platform/net/download_file.h"

#include <QString>
#include <exception>
#include <functional>

namespace kv {

class TObject;

// Nil on success (the file is written), else the error DownloadFile raised.
using TDownloadDone = std::function<void(std::exception_ptr AFailure)>;

// Main thread. ADone runs on the main thread when the download has ended,
// unless AReceiver (nil: nobody to outlive) was freed by then; for a link
// that is refused (CheckDownloadAddress) it runs before this returns.
void DownloadFileInBackground(const QString& AUrl, const QString& AFilePath, const TDownloadPolicy& APolicy,
                              TObject* AReceiver, TDownloadDone ADone);

// Main thread: the downloads started and not yet handed over (a test waits
// for none before it looks).
int BackgroundDownloadsRunning();

} // namespace kv
