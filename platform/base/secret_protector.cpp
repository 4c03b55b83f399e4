/*
 * Encrypts texts under a key read from a file, and reverses it. ProtectSecret and UnprotectSecret
 * both get the key through KeyLocked, which answers from a cache, else reads the key file, else
 * writes a new one. The key and its path are shared by all threads under gKeyLock; both functions
 * copy the key out and do the cipher work after the lock is released. A failure to protect raises
 * EInOutError, whereas UnprotectSecret answers false.
 */
#include "platform/base/secret_protector.h"

#include "platform/rtl/exceptions.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kv {

namespace {

constexpr int kKeySize = 32;
constexpr int kNonceSize = 12;
constexpr int kTagSize = 16;
const QString kPrefix = QStringLiteral("kvp1:");
// Binds the cipher text to its use.
constexpr char kContext[] = "Kavrena remembered account";

// Guards the three variables below. Functions whose names end in Locked expect the caller to hold
// it and must not take it themselves, as it is not recursive.
std::mutex gKeyLock;
QString gKeyFile; // empty: the default
QString gKeyLoadedFrom;
QByteArray gKey;

QString DefaultKeyFile() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/kavrena-studio/account.key");
}

QString KeyFileLocked() {
    return gKeyFile.isEmpty() ? DefaultKeyFile() : gKeyFile;
}

[[noreturn]] void RaiseKeyError(const QString& path, int error) {
    throw EInOutError(QStringLiteral("Cannot read or create the key file \"%1\". %2")
                          .arg(path, QString::fromLocal8Bit(std::strerror(error))));
}

// The key of an existing file; empty when the file is missing or holds no key.
QByteArray ReadKeyFile(const QByteArray& path, bool& missing) {
    // Tells the two empty results apart: true when there is no file, false when the file has the
    // wrong length. WriteNewKey chooses between link and rename by it.
    missing = false;
    int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) {
            missing = true;
            return {};
        }
        RaiseKeyError(QFile::decodeName(path), errno);
    }
    struct stat st {};
    // A key others can read protects nothing: take their rights away.
    if (::fstat(fd, &st) == 0 && (st.st_mode & 077) != 0) ::fchmod(fd, 0600);
    // One byte more than a key, so that a longer file shows: 33 bytes read fail the check for
    // exactly 32, as a short file does.
    char buffer[kKeySize + 1];
    ssize_t got = 0, n = 0;
    while (got < ssize_t(sizeof buffer) && (n = ::read(fd, buffer + got, sizeof buffer - got)) != 0) {
        if (n < 0) {
            if (errno == EINTR) continue;
            const int error = errno;
            ::close(fd);
            RaiseKeyError(QFile::decodeName(path), error);
        }
        got += n;
    }
    ::close(fd);
    return got == kKeySize ? QByteArray(buffer, kKeySize) : QByteArray();
}

// Writes a new random key. A missing file is created without replacing one
// that another process made meanwhile; a damaged one is replaced.
QByteArray WriteNewKey(const QByteArray& path, bool missing) {
    QByteArray key(kKeySize, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(key.data()), kKeySize) != 1)
        throw EInOutError(QStringLiteral("No random numbers for a new key"));
    QDir().mkpath(QFileInfo(QFile::decodeName(path)).absolutePath());
    // The key is written in full under a temporary name in the same folder and then put in place
    // in one step, so no reader finds half a key at path.
    const QByteArray temp = path + ".new" + QByteArray::number(::getpid());
    int fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) RaiseKeyError(QFile::decodeName(path), errno);
    const bool written = ::write(fd, key.constData(), kKeySize) == kKeySize && ::fsync(fd) == 0;
    // Kept now, because close and unlink may change errno.
    const int writeError = errno;
    ::close(fd);
    if (!written) {
        ::unlink(temp.constData());
        RaiseKeyError(QFile::decodeName(path), writeError);
    }
    int placed =
        missing ? ::link(temp.constData(), path.constData()) : ::rename(temp.constData(), path.constData());
    const int placeError = errno;
    ::unlink(temp.constData());
    if (placed != 0) {
        // Another process placed its file first: its key is taken over, so that both go on with
        // the same one.
        if (missing && placeError == EEXIST) {
            bool stillMissing = false;
            QByteArray other = ReadKeyFile(path, stillMissing);
            if (!other.isEmpty()) return other;
        }
        RaiseKeyError(QFile::decodeName(path), placeError);
    }
    return key;
}

QByteArray KeyLocked() {
    const QString file = KeyFileLocked();
    // SetSecretKeyFile leaves the cached key alone; comparing the paths here is what makes a new
    // path take effect.
    if (!gKey.isEmpty() && gKeyLoadedFrom == file) return gKey;
    const QByteArray path = QFile::encodeName(file);
    bool missing = false;
    QByteArray key = ReadKeyFile(path, missing);
    if (key.isEmpty()) key = WriteNewKey(path, missing);
    gKey = key;
    gKeyLoadedFrom = file;
    return gKey;
}

struct TCipherFree {
    void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using TCipher = std::unique_ptr<EVP_CIPHER_CTX, TCipherFree>;

const unsigned char* Bytes(const QByteArray& a) {
    return reinterpret_cast<const unsigned char*>(a.constData());
}
unsigned char* Bytes(QByteArray& a) {
    return reinterpret_cast<unsigned char*>(a.data());
}

} // namespace

QString SecretKeyFile() {
    std::lock_guard<std::mutex> guard(gKeyLock);
    return KeyFileLocked();
}

void SetSecretKeyFile(const QString& path) {
    std::lock_guard<std::mutex> guard(gKeyLock);
    gKeyFile = path;
}

QString ProtectSecret(const QString& Plain) {
    QByteArray key;
    {
        std::lock_guard<std::mutex> guard(gKeyLock);
        key = KeyLocked();
    }
    const QByteArray plain = Plain.toUtf8();
    // Nonce, cipher text and tag share one buffer. GCM keeps the text's length, so 8 bytes of
    // UTF-8 give 12 + 8 + 16 = 36 bytes, which are 48 Base64 characters after the prefix.
    QByteArray out(kNonceSize + plain.size() + kTagSize, '\0');
    unsigned char* nonce = Bytes(out);
    unsigned char* cipher = nonce + kNonceSize;
    // Drawn anew for each call, because GCM must not use a nonce twice under one key.
    if (RAND_bytes(nonce, kNonceSize) != 1)
        throw EInOutError(QStringLiteral("No random numbers for a nonce"));
    TCipher ctx(EVP_CIPHER_CTX_new());
    int len = 0;
    // The update without an output buffer feeds in kContext as authenticated data: it is not
    // stored, yet decryption has to supply the same bytes. The tag exists only after the final
    // step, so it is fetched last.
    bool ok = ctx && EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, Bytes(key), nonce) == 1 &&
              EVP_EncryptUpdate(ctx.get(), nullptr, &len, reinterpret_cast<const unsigned char*>(kContext),
                                int(sizeof kContext - 1)) == 1 &&
              EVP_EncryptUpdate(ctx.get(), cipher, &len, Bytes(plain), int(plain.size())) == 1 &&
              EVP_EncryptFinal_ex(ctx.get(), cipher + len, &len) == 1 &&
              EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagSize, cipher + plain.size()) == 1;
    if (!ok) throw EInOutError(QStringLiteral("Cannot protect the secret"));
    return kPrefix + QString::fromLatin1(out.toBase64());
}

bool UnprotectSecret(const QString& Text, QString& Plain) {
    if (!Text.startsWith(kPrefix)) return false;
    const auto decoded = QByteArray::fromBase64Encoding(Text.mid(kPrefix.size()).toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    // Data too short for nonce and tag is refused, which keeps cipherSize below from going
    // negative; exactly 28 bytes stand for an empty secret.
    if (!decoded || decoded.decoded.size() < kNonceSize + kTagSize) return false;
    const QByteArray& data = decoded.decoded;
    QByteArray key;
    try {
        std::lock_guard<std::mutex> guard(gKeyLock);
        key = KeyLocked();
    } catch (const Exception&) {
        return false;
    }
    const int cipherSize = int(data.size()) - kNonceSize - kTagSize;
    const unsigned char* nonce = Bytes(data);
    const unsigned char* cipher = nonce + kNonceSize;
    QByteArray tag = data.right(kTagSize);
    QByteArray plain(cipherSize, '\0');
    TCipher ctx(EVP_CIPHER_CTX_new());
    int len = 0;
    // The tag has to be set before the final step, which compares it and fails for another key,
    // another context or altered data.
    bool ok = ctx && EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, Bytes(key), nonce) == 1 &&
              EVP_DecryptUpdate(ctx.get(), nullptr, &len, reinterpret_cast<const unsigned char*>(kContext),
                                int(sizeof kContext - 1)) == 1 &&
              EVP_DecryptUpdate(ctx.get(), Bytes(plain), &len, cipher, cipherSize) == 1 &&
              EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagSize, Bytes(tag)) == 1 &&
              EVP_DecryptFinal_ex(ctx.get(), Bytes(plain) + len, &len) == 1;
    if (!ok) return false;
    // Assigned only once the tag has matched, so the caller's value stays as it was when the
    // answer is false.
    Plain = QString::fromUtf8(plain);
    return true;
}

} // namespace kv
