/*
 * Cuts, quotes, recases and splits strings, and makes prefixed codes from random GUIDs. Pos and
 * Copy count characters from 1, with 0 for not found, whereas the loops index from 0.
 */
#include "platform/base/text_helpers.h"

#include "platform/rtl/strings.h"

#include <QUuid>

namespace kv {

QString TextBefore(const QString& S, const QString& Sep) {
    const int at = Pos(Sep, S);
    return at == 0 ? S : Copy(S, 1, at - 1);
}

QString TextAfter(const QString& S, const QString& Sep) {
    const int at = Pos(Sep, S);
    // For "a|b" and "|", at is 2 and the copy starts at 3, giving "b".
    return at == 0 ? S : Copy(S, at + Sep.size());
}

int TextLength(const QString& S) {
    return static_cast<int>(S.size());
}

QString QuotedWide(const QString& S) {
    return QuotedStr(S);
}

QString ReplaceAllText(const QString& S, const QString& Old, const QString& New) {
    if (Old == New) return S;
    return StringReplace(S, Old, New, rfReplaceAll);
}

QString CapitalizeWords(const QString& S, QChar Sep) {
    const QString text = Trim(S);
    const qsizetype n = text.size();
    QString result;
    result.reserve(n);
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c == u' ' || c == Sep) {
            // The separator starts a word: the character after it is upper case.
            result += c;
            if (i + 1 < n) result += text[++i].toUpper();
        } else {
            // Only the first character of the trimmed text is raised here: "hELLO wORLD" gives
            // "Hello World", its "W" coming from the branch above.
            result += i == 0 ? c.toUpper() : c.toLower();
        }
    }
    return result;
}

std::unique_ptr<TStringList> SplitToList(const QString& S, QChar Delim, bool TrimItems) {
    auto list = std::make_unique<TStringList>();
    if (Trim(S).isEmpty()) return list;
    const qsizetype n = S.size();
    QString item;
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = S[i];
        // The last character closes the pending item, delimiter or not: "a,b" gives "a" and ""
        // here, and the step after the loop adds "b" to the second. "a," gives just "a".
        if (c == Delim || i == n - 1) {
            list->Add(TrimItems ? Trim(item) : item);
            item.clear();
        } else if (!TrimItems || c.unicode() > u' ') {
            item += c;
        }
    }
    // The last character closed the last item without joining it.
    const QChar last = S[n - 1];
    if (last != Delim) {
        const int index = list->Count() - 1;
        QString entry = list->Strings(index) + last;
        list->SetStrings(index, TrimItems ? Trim(entry) : entry);
    }
    return list;
}

QString NewPrefixedCode(int Len, const QString& Prefix) {
    if (Len <= Prefix.size()) return Prefix;
    QString guid = QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
    // Leaves "{", 32 hexadecimal digits and "}", so position 2 is the first digit; Len 8 with the
    // prefix "AB" takes six digits.
    guid.remove(u'-');
    // After the opening brace; a length past the 32 digits reaches the closing brace.
    return Prefix + Copy(guid, 2, Len - static_cast<int>(Prefix.size()));
}

} // namespace kv
