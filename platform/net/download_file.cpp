#include "platform/net/download_file.h"

#include "platform/net/http_client.h"
#include "platform/rtl/threads.h"

#include <QSaveFile>

namespace kv {

namespace {

void FetchInto(THTTPClient& http, const QString& url, const QString& path) {
    const THTTPResponse reply = http.Get(url);
    if (reply.StatusCode != 200) {
        const QString text = reply.StatusText.isEmpty() ? HTTPReasonPhrase(reply.StatusCode) : reply.StatusText;
        throw Exception(QStringLiteral("HTTP error %1: %2").arg(reply.StatusCode).arg(text));
    }
    if (reply.Content.isEmpty()) throw Exception(QStringLiteral("Downloaded file is empty or corrupted."));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(reply.Content) != reply.Content.size() || !file.commit())
        throw Exception(QStringLiteral("Cannot write the file %1: %2").arg(path, file.errorString()));
}

} // namespace

bool DownloadFile(const QString& AUrl, const QString& AFilePath, const TDownloadPolicy& APolicy) {
    THTTPClient http;
    http.ConnectionTimeout = APolicy.ConnectionTimeout;
    http.ResponseTimeout = APolicy.ResponseTimeout;
    const int attempts = APolicy.Attempts > 0 ? APolicy.Attempts : 1;
    QString last;
    for (int attempt = 1; attempt <= attempts; ++attempt) {
        try {
            FetchInto(http, AUrl, AFilePath);
            return true;
        } catch (const std::exception& e) {
            last = QString::fromUtf8(e.what());
            if (const auto* k = dynamic_cast<const Exception*>(&e)) last = k->Message();
        }
        if (attempt < attempts) TThread::Sleep(APolicy.PauseMs);
    }
    throw Exception(AUrl + QStringLiteral(" Download failed after multiple attempts: ") + last);
}

} // namespace kv
