/*
 * Downloads files on a thread pool and reports the outcome on the main thread. Requests for the
 * same address and path share one transfer: Start adds a waiter to FWaiting and starts a worker
 * for the first one, and the worker queues Deliver, which takes the waiters out and calls them.
 * FWaiting has no lock, so Start, Deliver and Running belong on the main thread.
 */
#include "platform/net/background_download.h"

#include "platform/net/http_client.h"
#include "platform/rtl/live_objects.h"
#include "platform/rtl/object.h"
#include "platform/rtl/threads.h"

#include <QHash>
#include <QThreadPool>
#include <atomic>
#include <vector>

namespace kv {

namespace {

// The serial is taken when the request is made, so a new object at a freed receiver's address is
// not mistaken for it. A waiter without a receiver stays wanted.
struct TWaiter {
    TObject* Receiver;
    std::uint64_t Serial;
    TDownloadDone Done;
    bool Wanted() const { return !Receiver || LiveObjectSerial(Receiver) == Serial; }
};

class TDownloads {
public:
    static TDownloads& Instance() {
        static TDownloads downloads;
        return downloads;
    }
    TDownloads() {
        // The transfer library is set up first, so that its clean-up at
        // the end comes after this pool has stopped.
        THTTPClient::Prepare();
    }
    ~TDownloads() {
        // Set before the wait, so that running transfers see it through their Cancelled pointer
        // and can end early.
        FStopping = true;
        FPool.waitForDone();
    }

    void Start(const QString& url, const QString& path, const TDownloadPolicy& policy, TWaiter waiter) {
        const QString key = url + QLatin1Char('\n') + path;
        std::vector<TWaiter>& waiters = FWaiting[key];
        waiters.push_back(std::move(waiter));
        // A later request joins the transfer under way, which keeps the first one's policy.
        if (waiters.size() > 1) return;
        TDownloadPolicy stoppable = policy;
        stoppable.Cancelled = &FStopping;
        FPool.start([this, key, url, path, stoppable] {
            std::exception_ptr failure;
            try {
                DownloadFile(url, path, stoppable);
            } catch (...) {
                failure = std::current_exception();
            }
            TThread::Queue(nullptr, [this, key, failure] { Deliver(key, failure); });
        });
    }

    int Running() const { return int(FWaiting.size()); }

private:
    // Every waiter is told, even when one of them raises; the first error
    // then goes on to the application's handler.
    void Deliver(const QString& key, std::exception_ptr failure) {
        const auto found = FWaiting.find(key);
        if (found == FWaiting.end()) return;
        const std::vector<TWaiter> waiters = std::move(found.value());
        // Removed before the calls, so a callback that asks for the same file starts a new
        // transfer instead of joining the finished one.
        FWaiting.erase(found);
        std::exception_ptr raised;
        for (const TWaiter& w : waiters) {
            if (!w.Wanted()) continue;
            try {
                w.Done(failure);
            } catch (...) {
                if (!raised) raised = std::current_exception();
            }
        }
        if (raised) std::rethrow_exception(raised);
    }

    std::atomic<bool> FStopping{false};
    QHash<QString, std::vector<TWaiter>> FWaiting; // main thread only
    QThreadPool FPool;
};

} // namespace

void DownloadFileInBackground(const QString& AUrl, const QString& AFilePath, const TDownloadPolicy& APolicy,
                              TObject* AReceiver, TDownloadDone ADone) {
    try {
        CheckDownloadAddress(AUrl);
    } catch (...) {
        // A refused address is reported at once, inside this call; the outcome of a transfer
        // arrives later through the main thread's queue.
        ADone(std::current_exception());
        return;
    }
    TDownloads::Instance().Start(AUrl, AFilePath, APolicy,
                                 {AReceiver, AReceiver ? LiveObjectSerial(AReceiver) : 0, std::move(ADone)});
}

// Counts transfers, not waiters; a finished one stays counted until Deliver takes it out.
int BackgroundDownloadsRunning() {
    return TDownloads::Instance().Running();
}

} // namespace kv
