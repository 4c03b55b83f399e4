#pragma once
// Protects the secrets the client keeps on disk for the user (the
// remembered account's password) so that the stored text is useless without
// a key that only this user can read: AES-256-GCM with a random key kept in
// a key file of mode 0600, made on first use.
//
// Protected texts read "kvp1:" followed by the Base64 of nonce, cipher text
// and tag.

#include <QString>

namespace kv {

// The protected text of Plain. Raises EInOutError when the key file can be
// neither read nor made.
QString ProtectSecret(const QString& Plain);
// Plain from a protected text; false when the text is not one, or was made
// with another key, or has been changed.
bool UnprotectSecret(const QString& Text, QString& Plain);

// The key file: by default "account.key" in the user's configuration folder
// ($XDG_CONFIG_HOME/kavrena-studio); tests and installations may move it.
QString SecretKeyFile();
void SetSecretKeyFile(const QString& path);

} // namespace kv
