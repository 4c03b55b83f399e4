#include "platform/base/secret_masking.h"

#include <QRegularExpression>
#include <algorithm>

namespace kv {

namespace {

const QString kMask = QStringLiteral("***");

// A name ending in one of the secret words.
constexpr char kSecretName[] =
    R"re([A-Za-z0-9_.\-]*(?:password|passwd|pwd|token|secret|key|credentials?|authorization))re";

// What follows a secret's name in a field: its separator and value, group 1
// a double-quoted value, 2 a single-quoted one, 3 a bare one (with an
// optional authorisation scheme in front, group 4).
constexpr char kFieldValue[] =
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

struct TSpan {
    qsizetype Start = 0, End = 0;
};

// The value a field match masks: whichever quoted or bare group matched,
// without the authorisation scheme in front of a bare value.
TSpan FieldValue(const QRegularExpressionMatch& m) {
    const int group = m.capturedStart(1) >= 0 ? 1 : m.capturedStart(2) >= 0 ? 2 : 3;
    qsizetype start = m.capturedStart(group);
    if (group == 3 && m.capturedStart(4) >= 0) start = m.capturedEnd(4);
    return {start, m.capturedEnd(group)};
}

TSpan BearerToken(const QRegularExpressionMatch& m) {
    return {m.capturedStart(1), m.capturedEnd(1)};
}

// Replaces the part that spanOf picks from each match of the pattern by the mask.
QString MaskMatches(const QString& text, const QRegularExpression& pattern,
                    TSpan (*spanOf)(const QRegularExpressionMatch&)) {
    QString out;
    qsizetype at = 0;
    for (auto it = pattern.globalMatch(text); it.hasNext();) {
        const TSpan span = spanOf(it.next());
        if (span.End <= span.Start) continue;
        out += QStringView(text).mid(at, span.Start - at);
        out += kMask;
        at = span.End;
    }
    if (at == 0) return text;
    out += QStringView(text).mid(at);
    return out;
}

} // namespace

QString MaskSecrets(const QString& text) {
    if (!MayHoldSecret(text)) return text;
    // One instance per thread: matching is then free of shared state.
    thread_local const QRegularExpression field(
        QStringLiteral("(?<![A-Za-z0-9_])") + QLatin1String(kSecretName) + QLatin1String(kFieldValue),
        QRegularExpression::CaseInsensitiveOption);
    thread_local const QRegularExpression bearer(QString::fromLatin1(kBearerPattern),
                                                 QRegularExpression::CaseInsensitiveOption);
    return MaskMatches(MaskMatches(text, field, &FieldValue), bearer, &BearerToken);
}

bool IsSecretName(const QString& name) {
    thread_local const QRegularExpression secretName(u'^' + QLatin1String(kSecretName) + u'$',
                                                     QRegularExpression::CaseInsensitiveOption);
    return secretName.match(name).hasMatch();
}

void TKnownSecrets::Add(const QString& secret) {
    if (secret.isEmpty() || FSecrets.contains(secret)) return;
    FSecrets << secret;
    // The longest first, so that a secret holding another is masked whole.
    std::stable_sort(FSecrets.begin(), FSecrets.end(),
                     [](const QString& a, const QString& b) { return a.size() > b.size(); });
}

void TKnownSecrets::AddField(const QString& name, const QString& value) {
    if (!IsSecretName(name)) return;
    Add(value.trimmed());
    const qsizetype blank = value.trimmed().indexOf(u' ');
    if (blank > 0) Add(value.trimmed().mid(blank + 1).trimmed());
}

QString TKnownSecrets::Mask(const QString& text) const {
    QString out = text;
    for (const QString& secret : FSecrets) out.replace(secret, kMask);
    return MaskSecrets(out);
}

} // namespace kv
