#include "cloud/record_json.h"

namespace kv {

namespace {

bool IsDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

// The end of the string that starts at the quote at i (one past its closing
// quote; the text's end when it is not closed).
qsizetype StringEnd(const QString& s, qsizetype i) {
    for (++i; i < s.size(); ++i) {
        if (s[i] == u'\\')
            ++i;
        else if (s[i] == u'"')
            return i + 1;
    }
    return s.size();
}

bool IsNumberChar(QChar c) {
    return IsDigit(c) || c == u'.' || c == u'-' || c == u'+' || c == u'e' || c == u'E';
}

} // namespace

QString WithWholeNumbers(const QString& AJson) {
    QString out;
    out.reserve(AJson.size());
    qsizetype i = 0;
    while (i < AJson.size()) {
        const QChar c = AJson[i];
        if (c == u'"') {
            const qsizetype end = StringEnd(AJson, i);
            out += QStringView(AJson).mid(i, end - i);
            i = end;
            continue;
        }
        if (!IsDigit(c) && c != u'-') {
            out += c;
            ++i;
            continue;
        }
        qsizetype end = i + 1;
        while (end < AJson.size() && IsNumberChar(AJson[end])) ++end;
        const QStringView token = QStringView(AJson).mid(i, end - i);
        const qsizetype digits = token.startsWith(u'-') ? 1 : 0;
        // Only where a "," follows, as the service has always received them.
        bool whole =
            token.size() >= digits + 3 && token.endsWith(u".0") && end < AJson.size() && AJson[end] == u',';
        for (qsizetype k = digits; whole && k < token.size() - 2; ++k) whole = IsDigit(token[k]);
        out += whole ? token.chopped(2) : token;
        i = end;
    }
    return out;
}

} // namespace kv
