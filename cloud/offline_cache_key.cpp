#include "cloud/offline_cache_key.h"

#include "platform/rtl/exceptions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kv {

namespace {

constexpr int kKeyBytes = 32;

bool IsKeyText(const QByteArray& text) {
    if (text.size() != kKeyBytes * 2) return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

[[noreturn]] void RaiseWriteError(const QString& file, int error) {
    throw EInOutError(QStringLiteral("Cannot write the offline cache key \"%1\": %2")
                          .arg(QDir::toNativeSeparators(file), QString::fromLocal8Bit(std::strerror(error))));
}

} // namespace

QByteArray ReadCacheKey(const QString& AKeyFile) {
    QFile file(AKeyFile);
    if (!file.open(QIODevice::ReadOnly)) return {};
    // A key others may read protects nothing: their rights go.
    struct stat st {};
    if (::fstat(file.handle(), &st) == 0 && (st.st_mode & 077) != 0) ::fchmod(file.handle(), 0600);
    const QByteArray text = file.read(kKeyBytes * 4).trimmed();
    return IsKeyText(text) ? text : QByteArray();
}

QByteArray CreateCacheKey(const QString& AKeyFile) {
    const QFileInfo info(AKeyFile);
    if (!QDir().mkpath(info.absolutePath())) RaiseWriteError(AKeyFile, EACCES);

    quint32 words[kKeyBytes / sizeof(quint32)];
    // The system generator draws from the kernel's cryptographic source.
    QRandomGenerator::system()->fillRange(words);
    const QByteArray key = QByteArray(reinterpret_cast<const char*>(words), kKeyBytes).toHex();

    // Written beside the key file and renamed over it: a reader sees the old
    // key or the new one, never a part. The file is private from its first
    // byte on, whatever the process's umask.
    const QByteArray target = QFile::encodeName(info.absoluteFilePath());
    const QByteArray temporary = target + ".new";
    ::unlink(temporary.constData());
    const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0) RaiseWriteError(AKeyFile, errno);
    const QByteArray content = key + '\n';
    bool ok = ::fchmod(fd, S_IRUSR | S_IWUSR) == 0 &&
              ::write(fd, content.constData(), content.size()) == content.size() && ::fsync(fd) == 0;
    int error = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (ok && ::rename(temporary.constData(), target.constData()) != 0) {
        ok = false;
        error = errno;
    }
    if (!ok) {
        ::unlink(temporary.constData());
        RaiseWriteError(AKeyFile, error);
    }
    return key;
}

} // namespace kv
