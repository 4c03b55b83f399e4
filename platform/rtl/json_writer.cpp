/*
 * Builds JSON text as UTF-16, either one quoted string into a QString or a whole document through
 * TJSONWriter. Keys and values first pass BeforeValue, which writes the comma and line break from
 * one flag per open container, and then append to a buffer that Grow enlarges. The escaping
 * templates serve both outputs through their pair of Append overloads. Callers must match each
 * Begin with its End, write a Key or RawKey before each value of an object, and collect the text
 * with Take.
 */
#include "platform/rtl/json_writer.h"

#include <charconv>
#include <cmath>
#include <iterator>

namespace kv {

namespace {

constexpr char16_t kHex[] = u"0123456789ABCDEF";

// Whether the character must be escaped in the form.
inline bool NeedsEscape(char16_t c, TJSONTextForm form) {
    if (c < 0x20 || c == u'"' || c == u'\\' || c == u'/') return true;
    return form == jfAscii && c > 0x7F;
}

// Output to a plain string, for texts written on their own.
struct TStringOut {
    QString& FOut;
    void Append(const char16_t* text, qsizetype count) { FOut.append(QStringView(text, count)); }
    void Append(char16_t c) { FOut.append(QChar(c)); }
};

template <class Out> void AppendEscape(Out& out, char16_t c, TJSONTextForm form) {
    char16_t shortForm = 0;
    switch (c) {
    case u'"': shortForm = u'"'; break;
    case u'\\': shortForm = u'\\'; break;
    case u'/': shortForm = u'/'; break;
    case u'\b': shortForm = u'b'; break;
    case u'\f': shortForm = u'f'; break;
    case u'\n': shortForm = u'n'; break;
    case u'\r': shortForm = u'r'; break;
    case u'\t': shortForm = u't'; break;
    default: break;
    }
    // The ASCII form writes every control character as \u.
    if (shortForm && !(form == jfAscii && c < 0x20)) {
        const char16_t pair[2] = {u'\\', shortForm};
        out.Append(pair, 2);
        return;
    }
    const char16_t escape[6] = {
        u'\\', u'u', kHex[(c >> 12) & 0xF], kHex[(c >> 8) & 0xF], kHex[(c >> 4) & 0xF], kHex[c & 0xF]};
    out.Append(escape, 6);
}

template <class Out> void AppendString(Out& out, QStringView s, TJSONTextForm form) {
    out.Append(u'"');
    const char16_t* p = s.utf16();
    const char16_t* end = p + s.size();
    // Start of the characters not yet copied. They go out in one piece when an escape or the end
    // is reached, so a"bc is written as the run a, the escape and the run bc.
    const char16_t* run = p;
    for (; p < end; ++p) {
        if (!NeedsEscape(*p, form)) continue;
        if (p > run) out.Append(run, p - run);
        AppendEscape(out, *p, form);
        run = p + 1;
    }
    if (end > run) out.Append(run, end - run);
    out.Append(u'"');
}

} // namespace

void AppendJSONString(QString& out, QStringView s, TJSONTextForm form) {
    TStringOut o{out};
    AppendString(o, s, form);
}

QString JSONFloatText(double value) {
    if (!std::isfinite(value)) return QString();
    char buf[32];
    auto res = std::to_chars(buf, buf + sizeof buf, value);
    return QString::fromLatin1(buf, res.ptr - buf);
}

TJSONWriter::TJSONWriter(TJSONTextForm form, int indentation) : FForm(form), FIndentation(indentation) {}

void TJSONWriter::Grow(qsizetype more) {
    // Doubling keeps many small appends cheap, while the second bound covers one large append:
    // with capacity 256, length 250 and 600 more, the new size is 850.
    Reserve(std::max<qsizetype>({FCapacity * 2, FLength + more, 256}));
}

void TJSONWriter::Reserve(qsizetype size) {
    if (size <= FCapacity) return;
    // resize keeps the written text but may move it, so FData must be fetched again before the
    // next write.
    FOut.resize(size);
    FData = reinterpret_cast<char16_t*>(FOut.data());
    FCapacity = size;
}

QString TJSONWriter::Take() {
    // The string is as long as the capacity, so the unused tail is cut off first. The zero
    // capacity set below makes the next append allocate a fresh buffer.
    FOut.truncate(FLength);
    QString out = std::move(FOut);
    FOut = QString();
    FData = nullptr;
    FLength = FCapacity = 0;
    return out;
}

void TJSONWriter::AppendLatin1(const char* text, qsizetype count) {
    if (FLength + count > FCapacity) Grow(count);
    for (qsizetype i = 0; i < count; ++i) FData[FLength + i] = static_cast<unsigned char>(text[i]);
    FLength += count;
}

void TJSONWriter::NewLine(int depth) {
    static constexpr char16_t kBlanks[] = u"                                                                ";
    constexpr qsizetype kRun = static_cast<qsizetype>(std::size(kBlanks)) - 1;
    Append(u'\n');
    for (qsizetype blanks = qsizetype(depth) * FIndentation; blanks > 0; blanks -= kRun)
        Append(kBlanks, std::min(blanks, kRun));
}

void TJSONWriter::BeforeValue() {
    // Key has already written the separator for this member, so its value takes none.
    if (FAfterKey) {
        FAfterKey = false;
        return;
    }
    if (FHasItems.empty()) return;
    if (FHasItems.back()) Append(u',');
    FHasItems.back() = true;
    if (FIndentation > 0) NewLine(static_cast<int>(FHasItems.size()));
}

void TJSONWriter::Open(char16_t bracket) {
    // The separator belongs to the parent, so it must be written before the new container's flag
    // is pushed.
    BeforeValue();
    Append(bracket);
    FHasItems.push_back(false);
}

void TJSONWriter::Close(char16_t bracket) {
    const bool hadItems = !FHasItems.empty() && FHasItems.back();
    // Popped before the line break, so that the closing bracket stands at the parent's depth.
    if (!FHasItems.empty()) FHasItems.pop_back();
    if (hadItems && FIndentation > 0) NewLine(static_cast<int>(FHasItems.size()));
    Append(bracket);
}

// The result depends on this writer's form and indentation, so it suits RawKey only on a writer
// with the same settings.
QString TJSONWriter::KeyText(QStringView key) const {
    QString quoted;
    AppendJSONString(quoted, key, FForm);
    quoted.append(FIndentation > 0 ? QStringView(u": ") : QStringView(u":"));
    return quoted;
}

void TJSONWriter::Key(QStringView key) {
    BeforeValue();
    AppendString(*this, key, FForm);
    if (FIndentation > 0)
        Append(u": ", 2);
    else
        Append(u':');
    FAfterKey = true;
}

void TJSONWriter::RawKey(QStringView quotedKey) {
    BeforeValue();
    Append(quotedKey.utf16(), quotedKey.size());
    FAfterKey = true;
}

void TJSONWriter::String(QStringView s) {
    BeforeValue();
    AppendString(*this, s, FForm);
}

void TJSONWriter::Number(QStringView text) {
    BeforeValue();
    Append(text.utf16(), text.size());
}

void TJSONWriter::Number(std::int64_t value) {
    char buf[24];
    auto res = std::to_chars(buf, buf + sizeof buf, value);
    BeforeValue();
    AppendLatin1(buf, res.ptr - buf);
}

void TJSONWriter::Number(double value) {
    if (!std::isfinite(value)) {
        Null();
        return;
    }
    char buf[32];
    auto res = std::to_chars(buf, buf + sizeof buf, value);
    BeforeValue();
    AppendLatin1(buf, res.ptr - buf);
}

void TJSONWriter::Bool(bool value) {
    BeforeValue();
    if (value)
        Append(u"true", 4);
    else
        Append(u"false", 5);
}

void TJSONWriter::Null() {
    BeforeValue();
    Append(u"null", 4);
}

} // namespace kv
