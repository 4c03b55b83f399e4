#pragma once
// The SHA-3 derived functions of NIST SP 800-185: cSHAKE, KMAC and
// TupleHash, for security strengths 128 and 256 and any output length.

#include <QByteArray>
#include <QList>

namespace kv {

// strength is 128 or 256; outputBits a positive multiple of 8.
QByteArray CShake(int strength, const QByteArray& data, int outputBits, const QByteArray& functionName,
                  const QByteArray& customization);
QByteArray Kmac(int strength, const QByteArray& key, const QByteArray& data, int outputBits,
                const QByteArray& customization);
QByteArray TupleHash(int strength, const QList<QByteArray>& tuple, int outputBits,
                     const QByteArray& customization);

} // namespace kv
