#include "platform/base/app_log.h"

#include "platform/rtl/exceptions.h"
#include "platform/base/secret_masking.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace kv {

namespace {

// The lock lives as long as the process, so a writer on another thread can
// never meet a lock that closing has freed; "open" is the descriptor being
// present, checked under the lock.
std::mutex gLogLock;
int gLogFd = -1;
QString gLogPath;
// Read without the lock only to skip formatting while the log is closed.
std::atomic<bool> gLogOpen{false};
std::atomic<TLogClock> gLogClock{nullptr};

QString OsErrorText(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// Writes all bytes; false with errno set when the system refuses.
bool WriteAll(int fd, const QByteArray& bytes) {
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        ssize_t n = ::write(fd, data, static_cast<size_t>(left));
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        left -= n;
    }
    return true;
}

} // namespace

QString LogLevelName(int Level) {
    switch (Level) {
    case llDebug: return QStringLiteral("DEBUG");
    case llInfo: return QStringLiteral("INFO");
    case llWarn: return QStringLiteral("WARN");
    case llError: return QStringLiteral("ERROR");
    case llFatal: return QStringLiteral("FATAL");
    default: return QStringLiteral("UNKNOWN");
    }
}

QString LogTimestamp() {
    TLogClock clock = gLogClock.load();
    return FormatDateTime(QStringLiteral("dd.mm.yyyy hh:nn:s"), clock ? clock() : Now());
}

void SetLogClock(TLogClock clock) {
    gLogClock.store(clock);
}

void OpenLogFile(const QString& Path) {
    {
        std::lock_guard<std::mutex> guard(gLogLock);
        if (gLogFd >= 0) return;
        gLogPath = Path;
        QDir().mkpath(QFileInfo(Path).absolutePath());
        // Appending keeps each line one write at the end of the file, also
        // when other processes write to it at the same time.
        int fd = ::open(QFile::encodeName(Path).constData(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        if (fd < 0) {
            const int error = errno;
            throw EFCreateError(
                QStringLiteral("Cannot create file \"%1\". %2").arg(Path, OsErrorText(error)));
        }
        gLogFd = fd;
        gLogOpen.store(true);
    }
    LogMessage(llInfo, QStringLiteral("Log"), QStringLiteral("Logging initialized"));
}

void ClearLogFile() {
    std::lock_guard<std::mutex> guard(gLogLock);
    if (gLogPath.isEmpty() || !QFileInfo::exists(gLogPath)) return;
    int result =
        gLogFd >= 0 ? ::ftruncate(gLogFd, 0) : ::truncate(QFile::encodeName(gLogPath).constData(), 0);
    if (result != 0) {
        const int error = errno;
        struct stat st {};
        // A device or pipe given as the log has no length to clear.
        if (::stat(QFile::encodeName(gLogPath).constData(), &st) == 0 && !S_ISREG(st.st_mode)) return;
        throw EInOutError(QStringLiteral("Cannot clear file \"%1\". %2").arg(gLogPath, OsErrorText(error)));
    }
}

void LogMessage(int Level, const QString& Source, const QString& Text) {
    if (!gLogOpen.load(std::memory_order_acquire)) return;
    const QString line = QLatin1Char('[') + LogTimestamp() + QStringLiteral("] [") + LogLevelName(Level) +
                         QStringLiteral("] [") + Source + QStringLiteral("] ") + MaskSecrets(Text) +
                         QStringLiteral("\r\n");
    const QByteArray bytes = line.toUtf8();
    int error = 0;
    {
        std::lock_guard<std::mutex> guard(gLogLock);
        if (gLogFd < 0) return;
        if (!WriteAll(gLogFd, bytes)) error = errno;
    }
    if (error != 0) throw EWriteError(QStringLiteral("Stream write error. %1").arg(OsErrorText(error)));
}

void LogInfo(const QString& Source, const QString& Text) {
    LogMessage(llInfo, Source, Text);
}
void LogError(const QString& Source, const QString& Text) {
    LogMessage(llError, Source, Text);
}
void LogFatal(const QString& Source, const QString& Text) {
    LogMessage(llFatal, Source, Text);
}

void CloseLogFile() {
    if (!gLogOpen.load()) return;
    // The file is closed even when the last line cannot be written.
    struct TCloser {
        ~TCloser() {
            std::lock_guard<std::mutex> guard(gLogLock);
            if (gLogFd >= 0) ::close(gLogFd);
            gLogFd = -1;
            gLogOpen.store(false);
        }
    } closer;
    LogMessage(llInfo, QStringLiteral("Log"), QStringLiteral("Logging closed"));
}

} // namespace kv
