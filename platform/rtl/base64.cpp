/*
 * Converts between bytes and line-broken Base64 text, leaving the coding itself to Qt.
 */
#include "platform/rtl/base64.h"

#include <algorithm>

namespace kv {

QString EncodeBase64(const QByteArray& bytes) {
    constexpr qsizetype kLine = 76;
    const QByteArray flat = bytes.toBase64();
    QString out;
    // 100 bytes give 136 characters and one break, so 138 are reserved.
    out.reserve(flat.size() + flat.size() / kLine * 2);
    for (qsizetype at = 0; at < flat.size(); at += kLine) {
        if (at > 0) out += QLatin1String("\r\n");
        out += QLatin1String(flat.constData() + at, std::min(kLine, flat.size() - at));
    }
    return out;
}

QByteArray DecodeBase64(const QString& text) {
    QByteArray kept;
    kept.reserve(text.size());
    for (QChar c : text) {
        const char16_t u = c.unicode();
        // Tested at full width before narrowing, as U+0141 cut to a char would pass for "A".
        if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '+' || u == '/')
            kept += char(u);
    }
    // Padding is skipped with the rest; the decoder does without it.
    return QByteArray::fromBase64(kept);
}

} // namespace kv
