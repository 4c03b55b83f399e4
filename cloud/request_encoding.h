#pragma once
// The small text routines every cloud call goes through: the case-blind
// replace, the derived 32-character key, the scrambling of account-service
// arguments, the statements' AES and the quoted literal. Texts are UTF-16;
// lengths count code units. None of them keeps state.

#include <QString>

namespace kv {

// Every occurrence of oldPattern, ignoring letter case, in one pass. (The
// shell's ReplaceAllText of the same name compares case-sensitively; the
// cloud library's is reached under its wide-text name.)
QString ReplaceAllTextW(const QString& text, const QString& oldPattern, const QString& newPattern);
// ";" and ":" removed, the rest repeated three times, the first 32 kept.
QString DeriveSessionKey(const QString& text);
// Each code unit c becomes (m * c + k) mod 65536 (settings).
QString ScrambleText(const QString& text);
// UTF-8, AES-256-CBC with PKCS#7 under the 32-character key and the fixed
// IV (setting), Base64. A key of another length raises ECryptoError before
// anything is encrypted.
QString EncryptText(const QString& plainText, const QString& keyText);
// The inverse; malformed Base64, a cipher that does not decrypt or bytes
// that are not UTF-8 raise ECryptoError.
QString DecryptText(const QString& cipherText, const QString& keyText);
// 'O''Neil' for O'Neil; '' for the empty text.
QString QuotedStrW(const QString& text);

// The same operations under the names the service contracts use.
inline QString DeriveSessionKeyW(const QString& text) {
    return DeriveSessionKey(text);
}
inline QString ScrambleTextW(const QString& text) {
    return ScrambleText(text);
}

} // namespace kv
