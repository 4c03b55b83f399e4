#pragma once
// Keeps secrets out of texts that leave the process's memory (the
// application log): the value of any field named like a password, token,
// key, secret, credential or authorisation is replaced by "***", and so is
// the token after "Bearer". Field forms recognised: name=value,
// name: value, "name": "value" (JSON), name='value'; names match by their
// ending, ignoring case ("UserPassword", "access_token", "SecretKey").

#include <QString>

namespace kv {

QString MaskSecrets(const QString& text);

} // namespace kv
