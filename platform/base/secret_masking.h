#pragma once
// Keeps secrets out of texts that leave the process's memory (the
// application log): the value of any field named like a password, token,
// key, secret, credential or authorisation is replaced by "***", and so is
// the token after "Bearer". Field forms recognised: name=value,
// name: value, "name": "value" (JSON), name='value'; names match by their
// ending, ignoring case ("UserPassword", "access_token", "SecretKey").

#include <QString>
#include <QStringList>

namespace kv {

QString MaskSecrets(const QString& text);

// Whether a field, header or parameter of that name holds a secret: the
// names MaskSecrets knows ("Authorization", "X-Api-Key", "ANewPassword").
bool IsSecretName(const QString& name);

// The secrets one request carried, so that an error text built from its
// reply shows none of them: a service may repeat a key in words that no
// field form catches ("Incorrect API key provided: sk-..."), or put it in
// the address it redirects to. Every error text that the web clients build
// from a reply goes through Mask.
class TKnownSecrets {
public:
    void Add(const QString& secret);
    // The value when the name is a secret's; an authorisation value also
    // stands without its scheme ("Bearer <token>" adds the token).
    void AddField(const QString& name, const QString& value);
    // MaskSecrets, and every occurrence of a known secret made "***".
    QString Mask(const QString& text) const;

private:
    QStringList FSecrets;
};

} // namespace kv
