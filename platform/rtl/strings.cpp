/*
 * Text routines that convert the 1-based indexes and loose counts of their callers into 0-based
 * QString calls, clamping or rejecting them first. Delete and Insert change the caller's text in
 * place, while the other text-producing routines return a result and leave their source as it was.
 * Comparison comes in two kinds: plain differences of UTF-16 code units, and locale collation
 * through one shared helper. Quoting is a pair: AnsiQuotedStr doubles inner quotes and
 * ExtractQuotedStr undoes that, with AnsiDequotedStr built on top of it. The only state kept
 * between calls is a per-thread set of collators.
 */
#include "platform/rtl/strings.h"

#include <QCollator>
#include <QLocale>
#include <algorithm>
#include <cstdint>
#include <memory>

namespace kv {

QString Copy(const QString& s, int index, int count) {
    if (index < 1) index = 1;
    const int len = static_cast<int>(s.size());
    if (index > len || count <= 0) return QString();
    // Limiting count to what is left avoids computing index + count, which would overflow for the
    // default INT_MAX. Copy("hello", 4) takes min(INT_MAX, 2) characters, "lo". An index raised to
    // 1 does not shorten count: Copy("hello", -1, 2) is "he".
    return s.mid(index - 1, std::min(count, len - index + 1));
}

int Pos(const QString& sub, const QString& s) { return PosEx(sub, s, 1); }

int PosEx(const QString& sub, const QString& s, int offset) {
    if (sub.isEmpty() || offset < 1 || offset > s.size()) return 0;
    // indexOf gives -1 for no match, so adding 1 yields both the 1-based position and the 0 that
    // means absent.
    return static_cast<int>(s.indexOf(sub, offset - 1)) + 1;
}

void Delete(QString& s, int index, int count) {
    const int len = static_cast<int>(s.size());
    if (index < 1 || index > len || count <= 0) return;
    s.remove(index - 1, std::min(count, len - index + 1));
}

void Insert(const QString& sub, QString& s, int index) {
    if (sub.isEmpty()) return;
    // The upper bound is one past the last character, so for "ab" an index of 9 becomes 3 and the
    // text is appended.
    index = std::clamp(index, 1, static_cast<int>(s.size()) + 1);
    s.insert(index - 1, sub);
}

namespace {
bool IsTrimmed(QChar c) { return c.unicode() <= u' '; }
} // namespace

QString Trim(const QString& s) {
    qsizetype b = 0, e = s.size();
    while (b < e && IsTrimmed(s[b])) ++b;
    while (e > b && IsTrimmed(s[e - 1])) --e;
    // For a text of blanks only, b has reached e and the result is empty.
    return b == 0 && e == s.size() ? s : s.mid(b, e - b);
}

QString TrimLeft(const QString& s) {
    qsizetype b = 0;
    while (b < s.size() && IsTrimmed(s[b])) ++b;
    return b == 0 ? s : s.mid(b);
}

QString TrimRight(const QString& s) {
    qsizetype e = s.size();
    while (e > 0 && IsTrimmed(s[e - 1])) --e;
    return e == s.size() ? s : s.left(e);
}

QString UpperCase(const QString& s) {
    QString r = s;
    for (qsizetype i = 0; i < r.size(); ++i) {
        char16_t c = r[i].unicode();
        if (c >= u'a' && c <= u'z') r[i] = QChar(char16_t(c - 32));
    }
    return r;
}

QString LowerCase(const QString& s) {
    QString r = s;
    for (qsizetype i = 0; i < r.size(); ++i) {
        char16_t c = r[i].unicode();
        if (c >= u'A' && c <= u'Z') r[i] = QChar(char16_t(c + 32));
    }
    return r;
}

QString AnsiUpperCase(const QString& s) { return s.toUpper(); }
QString AnsiLowerCase(const QString& s) { return s.toLower(); }

// The sign carries the order, and the size is not limited to 1. Letters fold to lower case, which
// places "_" (95) before "A" (compared as 97).
int CompareText(const QString& a, const QString& b) {
    const qsizetype n = std::min(a.size(), b.size());
    const QChar* pa = a.constData();
    const QChar* pb = b.constData();
    for (qsizetype i = 0; i < n; ++i) {
        int d = int(AsciiLower(pa[i].unicode())) - int(AsciiLower(pb[i].unicode()));
        if (d) return d;
    }
    // With an equal common prefix the shorter text comes first: "ab" against "abc" gives -1.
    return static_cast<int>(a.size() - b.size());
}

bool SameText(const QString& a, const QString& b) { return SameName(a, b); }

int CompareStr(const QString& a, const QString& b) {
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        int d = int(a[i].unicode()) - int(b[i].unicode());
        if (d) return d;
    }
    return static_cast<int>(a.size() - b.size());
}

namespace {
// Compares by the collation of the default locale; the collators are made
// again when the default locale changes.
int LocaleCompare(const QString& a, const QString& b, Qt::CaseSensitivity cs) {
    struct TCollators {
        // Must stay declared before the collators, whose initializers read it.
        QLocale Locale;
        QCollator Sensitive{Locale}, Insensitive{Locale};
        TCollators() { Insensitive.setCaseSensitivity(Qt::CaseInsensitive); }
    };
    // One set per thread, so no lock is needed and the collators are not rebuilt for each
    // comparison.
    thread_local std::unique_ptr<TCollators> collators;
    const QLocale current;
    if (!collators || collators->Locale != current) collators = std::make_unique<TCollators>();
    const int r = (cs == Qt::CaseSensitive ? collators->Sensitive : collators->Insensitive).compare(a, b);
    return r < 0 ? -1 : r > 0 ? 1 : 0;
}
} // namespace

int AnsiCompareStr(const QString& a, const QString& b) {
    return LocaleCompare(a, b, Qt::CaseSensitive);
}
int AnsiCompareText(const QString& a, const QString& b) {
    return LocaleCompare(a, b, Qt::CaseInsensitive);
}
bool AnsiSameText(const QString& a, const QString& b) {
    return AnsiCompareText(a, b) == 0;
}

QString StringReplace(const QString& s, const QString& oldPattern, const QString& newPattern,
                      TReplaceFlags flags) {
    // An empty pattern would match at position 0 and insert newPattern there.
    if (oldPattern.isEmpty()) return s;
    const Qt::CaseSensitivity cs = (flags & rfIgnoreCase) ? Qt::CaseInsensitive : Qt::CaseSensitive;
    if (flags & rfReplaceAll) {
        QString r = s;
        return r.replace(oldPattern, newPattern, cs);
    }
    const qsizetype at = s.indexOf(oldPattern, 0, cs);
    if (at < 0) return s;
    QString r = s;
    return r.replace(at, oldPattern.size(), newPattern);
}

QString QuotedStr(const QString& s) { return AnsiQuotedStr(s, u'\''); }

QString AnsiQuotedStr(const QString& s, QChar quote) {
    QString r;
    r.reserve(s.size() + 2);
    r += quote;
    for (QChar c : s) {
        r += c;
        if (c == quote) r += c;
    }
    r += quote;
    return r;
}

// Unlike the indexes above, pos is 0-based and must not be negative. When it is not on a quote,
// the result is empty and pos stays put.
QString ExtractQuotedStr(const QString& s, int& pos, QChar quote) {
    QString r;
    const int n = static_cast<int>(s.size());
    if (pos >= n || s[pos] != quote) return r;
    ++pos;
    while (pos < n) {
        if (s[pos] == quote) {
            // Two quotes in a row stand for one literal quote; a single one closes the text. From
            // pos 0, 'it''s' yields it's and leaves pos at 7.
            if (pos + 1 < n && s[pos + 1] == quote) {
                r += quote;
                pos += 2;
                continue;
            }
            ++pos;
            break;
        }
        r += s[pos++];
    }
    return r;
}

QString AnsiDequotedStr(const QString& s, QChar quote) {
    int pos = 0;
    QString r = ExtractQuotedStr(s, pos, quote);
    const bool consumedAll = pos >= s.size();
    // pos also reaches the end when the closing quote is missing, so the last character is checked
    // too: 'abc comes back whole. An empty result is kept for '' but not for a lone quote.
    if ((r.isEmpty() || consumedAll) && !s.isEmpty() && (s.front() != quote || s.back() != quote || s.size() < 2))
        return s;
    return r;
}

QString StringOfChar(QChar c, int count) { return count > 0 ? QString(count, c) : QString(); }

bool IsValidIdent(const QString& s, bool allowDots) {
    if (s.isEmpty()) return false;
    bool atStart = true;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (allowDots && c == u'.') {
            // A dot needs an identifier on both sides, which rejects ".a", "a..b" and "a.". The
            // next part then starts afresh, so "a.1" fails on its digit.
            if (atStart || i + 1 == s.size()) return false;
            atStart = true;
            continue;
        }
        const bool ok = atStart ? (c == u'_' || c.isLetter()) : (c == u'_' || c.isLetter() || c.isDigit());
        if (!ok) return false;
        atStart = false;
    }
    return true;
}


} // namespace kv
