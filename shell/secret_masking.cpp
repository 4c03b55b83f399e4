#include "shell/secret_masking.h"

#include <QRegularExpression>

namespace kv {

namespace {

const QString kMask = QStringLiteral("***");

// A field name ending in one of the secret words, then its separator and
// value: group 1 a double-quoted value, 2 a single-quoted one, 3 a bare one
// (with an optional authorisation scheme in front, group 4).
constexpr char kFieldPattern[] =
    R"re((?<![A-Za-z0-9_])[A-Za-z0-9_.\-]*(?:password|passwd|pwd|token|secret|key|credentials?|authorization))re"
    R"re((?![A-Za-z0-9_])"?\s*[:=]\s*)re"
    R"re((?:"((?:[^"\\]|\\.)*)"|'([^']*)'|((bearer\s+|basic\s+)?[^\s,;&"'}\]]+)))re";

constexpr char kBearerPattern[] = R"re(\bbearer\s+([A-Za-z0-9\-._~+/]+=*))re";

// Cheap test that skips the expressions for the common line without any of
// the words.
bool MayHoldSecret(const QString& text) {
    static const char* const kWords[] = {"pass", "pwd", "token", "secret", "key", "cred", "auth", "bearer"};
    for (const char* w : kWords)
        if (text.contains(QLatin1String(w), Qt::CaseInsensitive)) return true;
    return false;
}

// Replaces the spans [start, end) listed in order by the mask.
QString ReplaceSpans(const QString& text, const QList<std::pair<qsizetype, qsizetype>>& spans) {
    if (spans.isEmpty()) return text;
    QString out;
    out.reserve(text.size());
    qsizetype at = 0;
    for (const auto& [start, end] : spans) {
        out += QStringView(text).mid(at, start - at);
        out += kMask;
        at = end;
    }
    out += QStringView(text).mid(at);
    return out;
}

QString MaskFields(const QString& text) {
    // One instance per thread: matching is then free of shared state.
    thread_local const QRegularExpression field(QString::fromLatin1(kFieldPattern),
                                                QRegularExpression::CaseInsensitiveOption);
    QList<std::pair<qsizetype, qsizetype>> spans;
    for (auto it = field.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        int group = m.capturedStart(1) >= 0 ? 1 : m.capturedStart(2) >= 0 ? 2 : 3;
        qsizetype start = m.capturedStart(group);
        if (group == 3 && m.capturedStart(4) >= 0) start = m.capturedEnd(4);
        if (m.capturedEnd(group) > start) spans.append({start, m.capturedEnd(group)});
    }
    return ReplaceSpans(text, spans);
}

QString MaskBearerTokens(const QString& text) {
    thread_local const QRegularExpression bearer(QString::fromLatin1(kBearerPattern),
                                                 QRegularExpression::CaseInsensitiveOption);
    QList<std::pair<qsizetype, qsizetype>> spans;
    for (auto it = bearer.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        spans.append({m.capturedStart(1), m.capturedEnd(1)});
    }
    return ReplaceSpans(text, spans);
}

} // namespace

QString MaskSecrets(const QString& text) {
    if (!MayHoldSecret(text)) return text;
    return MaskBearerTokens(MaskFields(text));
}

} // namespace kv
