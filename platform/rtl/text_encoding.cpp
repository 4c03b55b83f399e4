/*
 * Turns bytes into text and text into bytes, with the byte-order marks kept in one place,
 * Preamble. Both DecodeText overloads settle an encoding and the length of mark to skip, then pass
 * the rest to DecodeBody; one finds the encoding from the mark, the other is told it. EncodeText
 * starts from the same mark and adds the body.
 */
#include "platform/rtl/text_encoding.h"

#include <QtEndian>

namespace kv {

namespace {

const QByteArray& Preamble(TTextEncoding encoding) {
    static const QByteArray none, utf8("\xEF\xBB\xBF", 3), le("\xFF\xFE", 2), be("\xFE\xFF", 2);
    switch (encoding) {
    case teUTF8: return utf8;
    case teUnicode: return le;
    case teBigEndianUnicode: return be;
    default: return none;
    }
}

QString DecodeUtf16(const char* data, qsizetype bytes, bool bigEndian) {
    // An odd last byte is dropped: 5 bytes give 2 units.
    const qsizetype units = bytes / 2;
    QString s(units, Qt::Uninitialized);
    const auto* src = reinterpret_cast<const uchar*>(data);
    for (qsizetype i = 0; i < units; ++i)
        s[i] = QChar(bigEndian ? qFromBigEndian<quint16>(src + 2 * i) : qFromLittleEndian<quint16>(src + 2 * i));
    return s;
}

QString DecodeBody(const QByteArray& bytes, qsizetype skip, TTextEncoding encoding) {
    const char* data = bytes.constData() + skip;
    const qsizetype size = bytes.size() - skip;
    switch (encoding) {
    case teUnicode: return DecodeUtf16(data, size, false);
    case teBigEndianUnicode: return DecodeUtf16(data, size, true);
    default: return QString::fromUtf8(data, size);
    }
}

} // namespace

QString DecodeText(const QByteArray& bytes, TTextEncoding* detected) {
    TTextEncoding found = teDefault;
    // teDefault stays out of the list because it has no mark to look for; it is what remains when
    // none of the three matches.
    for (TTextEncoding e : {teUTF8, teUnicode, teBigEndianUnicode})
        if (bytes.startsWith(Preamble(e))) {
            found = e;
            break;
        }
    if (detected) *detected = found;
    return DecodeBody(bytes, Preamble(found).size(), found);
}

QString DecodeText(const QByteArray& bytes, TTextEncoding encoding) {
    // teDefault writes no mark, yet a UTF-8 mark is still skipped when reading with it. A mark of
    // another encoding is not recognised and is decoded as text.
    const QByteArray& mark = encoding == teDefault ? Preamble(teUTF8) : Preamble(encoding);
    return DecodeBody(bytes, bytes.startsWith(mark) ? mark.size() : 0, encoding);
}

QByteArray EncodeText(const QString& text, TTextEncoding encoding) {
    QByteArray out = Preamble(encoding);
    if (encoding == teUnicode || encoding == teBigEndianUnicode) {
        const qsizetype start = out.size();
        out.resize(start + text.size() * 2);
        auto* dst = reinterpret_cast<uchar*>(out.data() + start);
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (encoding == teUnicode) qToLittleEndian<quint16>(text[i].unicode(), dst + 2 * i);
            else qToBigEndian<quint16>(text[i].unicode(), dst + 2 * i);
        }
        return out;
    }
    return out + text.toUtf8();
}

} // namespace kv
