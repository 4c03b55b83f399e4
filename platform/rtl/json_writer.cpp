#include "platform/rtl/json_writer.h"

#include <charconv>
#include <cmath>

namespace kv {

namespace {

constexpr char16_t kHex[] = u"0123456789ABCDEF";

// Whether the character must be escaped in the form.
inline bool NeedsEscape(char16_t c, TJSONTextForm form) {
    if (c < 0x20 || c == u'"' || c == u'\\' || c == u'/') return true;
    return form == jfAscii && c > 0x7F;
}

void AppendEscape(QString& out, char16_t c, TJSONTextForm form) {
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
        out.append(QStringView(pair, 2));
        return;
    }
    const char16_t escape[6] = {
        u'\\', u'u', kHex[(c >> 12) & 0xF], kHex[(c >> 8) & 0xF], kHex[(c >> 4) & 0xF], kHex[c & 0xF]};
    out.append(QStringView(escape, 6));
}

} // namespace

void AppendJSONString(QString& out, QStringView s, TJSONTextForm form) {
    out.append(u'"');
    const char16_t* p = s.utf16();
    const char16_t* end = p + s.size();
    const char16_t* run = p;
    for (; p < end; ++p) {
        if (!NeedsEscape(*p, form)) continue;
        if (p > run) out.append(QStringView(run, p - run));
        AppendEscape(out, *p, form);
        run = p + 1;
    }
    if (end > run) out.append(QStringView(run, end - run));
    out.append(u'"');
}

QString JSONFloatText(double value) {
    if (!std::isfinite(value)) return QString();
    char buf[32];
    auto res = std::to_chars(buf, buf + sizeof buf, value);
    return QString::fromLatin1(buf, res.ptr - buf);
}

TJSONWriter::TJSONWriter(TJSONTextForm form, int indentation) : FForm(form), FIndentation(indentation) {}

void TJSONWriter::NewLine(int depth) {
    FOut.append(u'\n');
    if (depth > 0) FOut.append(QString(depth * FIndentation, u' '));
}

void TJSONWriter::BeforeValue() {
    if (FAfterKey) {
        FAfterKey = false;
        return;
    }
    if (FHasItems.empty()) return;
    if (FHasItems.back()) FOut.append(u',');
    FHasItems.back() = true;
    if (FIndentation > 0) NewLine(static_cast<int>(FHasItems.size()));
}

void TJSONWriter::Open(char16_t bracket) {
    BeforeValue();
    FOut.append(QChar(bracket));
    FHasItems.push_back(false);
}

void TJSONWriter::Close(char16_t bracket) {
    const bool hadItems = !FHasItems.empty() && FHasItems.back();
    if (!FHasItems.empty()) FHasItems.pop_back();
    if (hadItems && FIndentation > 0) NewLine(static_cast<int>(FHasItems.size()));
    FOut.append(QChar(bracket));
}

QString TJSONWriter::KeyText(QStringView key) const {
    QString quoted;
    AppendJSONString(quoted, key, FForm);
    quoted.append(FIndentation > 0 ? QStringView(u": ") : QStringView(u":"));
    return quoted;
}

void TJSONWriter::Key(QStringView key) {
    BeforeValue();
    AppendJSONString(FOut, key, FForm);
    FOut.append(FIndentation > 0 ? QStringView(u": ") : QStringView(u":"));
    FAfterKey = true;
}

void TJSONWriter::RawKey(QStringView quotedKey) {
    BeforeValue();
    FOut.append(quotedKey);
    FAfterKey = true;
}

void TJSONWriter::String(QStringView s) {
    BeforeValue();
    AppendJSONString(FOut, s, FForm);
}

void TJSONWriter::Number(QStringView text) {
    BeforeValue();
    FOut.append(text);
}

void TJSONWriter::Number(std::int64_t value) {
    char buf[24];
    auto res = std::to_chars(buf, buf + sizeof buf, value);
    BeforeValue();
    FOut.append(QLatin1String(buf, res.ptr - buf));
}

void TJSONWriter::Number(double value) {
    if (!std::isfinite(value)) {
        Null();
        return;
    }
    char buf[32];
    auto res = std::to_chars(buf, buf + sizeof buf, value);
    BeforeValue();
    FOut.append(QLatin1String(buf, res.ptr - buf));
}

void TJSONWriter::Bool(bool value) {
    BeforeValue();
    FOut.append(value ? QLatin1String("true") : QLatin1String("false"));
}

void TJSONWriter::Null() {
    BeforeValue();
    FOut.append(QLatin1String("null"));
}

} // namespace kv
