/*
 * Fetches one address into one file, with the attempts kept off the main thread. DownloadFile
 * splits by thread: a worker runs DownloadHere directly, while the main thread hands the job to
 * the background downloads and waits on an event. DownloadHere loops over FetchInto, which makes
 * one GET and one write, and the type of exception FetchInto throws decides whether the loop goes
 * on.
 */
#include "platform/net/download_file.h"

#include "platform/net/background_download.h"
#include "platform/net/http_client.h"
#include "platform/rtl/threads.h"
#include "platform/rtl/wait_event.h"

#include <QSaveFile>
#include <QUrl>
#include <memory>

namespace kv {

namespace {

// An answer that another attempt would not change.
class EDefiniteAnswer : public Exception {
public:
    using Exception::Exception;
};

void FetchInto(THTTPClient& http, const QString& url, const QString& path) {
    const THTTPResponse reply = http.Get(url);
    if (reply.StatusCode != 200) {
        const QString text = reply.StatusText.isEmpty() ? HTTPReasonPhrase(reply.StatusCode) : reply.StatusText;
        const QString message = QStringLiteral("HTTP error %1: %2").arg(reply.StatusCode).arg(text);
        // A 404 leaves as EDefiniteAnswer and ends DownloadHere's loop; a 503, or a 204, leaves as
        // a plain Exception and is tried again.
        if (reply.StatusCode >= 400 && reply.StatusCode < 500) throw EDefiniteAnswer(message);
        throw Exception(message);
    }
    if (reply.Content.isEmpty()) throw Exception(QStringLiteral("Downloaded file is empty or corrupted."));
    // QSaveFile writes to a temporary file that takes the place of path in commit(), so a failure
    // before that keeps an earlier file.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(reply.Content) != reply.Content.size() || !file.commit())
        throw Exception(QStringLiteral("Cannot write the file %1: %2").arg(path, file.errorString()));
}

// A null flag means the download cannot be cancelled.
bool IsCancelled(const TDownloadPolicy& policy) {
    return policy.Cancelled && policy.Cancelled->load();
}

// The attempts, on the calling thread.
bool DownloadHere(const QString& url, const QString& path, const TDownloadPolicy& policy) {
    // Outside the try block, so a refusal is not retried and keeps its own message.
    CheckDownloadAddress(url);
    THTTPClient http;
    http.ConnectionTimeout = policy.ConnectionTimeout;
    http.ResponseTimeout = policy.ResponseTimeout;
    http.Cancelled = policy.Cancelled;
    const int attempts = policy.Attempts > 0 ? policy.Attempts : 1;
    QString last;
    for (int attempt = 1; attempt <= attempts && !IsCancelled(policy); ++attempt) {
        try {
            FetchInto(http, url, path);
            return true;
        } catch (const EDefiniteAnswer& e) {
            // Thrown inside a handler, so the broader handler below does not catch it.
            throw Exception(url + QStringLiteral(" Download failed: ") + e.Message());
        } catch (const std::exception& e) {
            last = QString::fromUtf8(e.what());
            if (const auto* k = dynamic_cast<const Exception*>(&e)) last = k->Message();
        }
        // No pause follows the last attempt: 3 attempts make 2 pauses.
        if (attempt < attempts && !IsCancelled(policy)) TThread::Sleep(policy.PauseMs);
    }
    throw Exception(url + QStringLiteral(" Download failed after multiple attempts: ") + last);
}

} // namespace

void CheckDownloadAddress(const QString& AUrl) {
    const QUrl url(AUrl, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != u"http" && scheme != u"https"))
        throw Exception(AUrl + QStringLiteral(" Download refused: not an http or https address"));
}

bool DownloadFile(const QString& AUrl, const QString& AFilePath, const TDownloadPolicy& APolicy) {
    if (!IsMainThread()) return DownloadHere(AUrl, AFilePath, APolicy);
    const auto finished = std::make_shared<TWaitEvent>();
    const auto failure = std::make_shared<std::exception_ptr>();
    // The callback shares ownership of both objects and has no receiver, so it is not dropped. It
    // stores the failure before it sets the event.
    DownloadFileInBackground(AUrl, AFilePath, APolicy, nullptr, [finished, failure](std::exception_ptr e) {
        *failure = e;
        finished->SetEvent();
    });
    finished->WaitFor();
    if (*failure) std::rethrow_exception(*failure);
    return true;
}

} // namespace kv
