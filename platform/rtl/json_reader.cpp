/*
 * Turns UTF-8 JSON text into a stream of calls on a TJSONEvents handler, and builds the object
 * model as one such handler. ReadJSONEvents first looks for a NUL byte, then runs TJSONTextReader
 * once over the bytes, calling the handler as each value, key or bracket is recognised. Those
 * calls happen before the rest of the text has been checked, so a handler may have received many
 * events by the time the read fails, and its result counts only when ReadJSONEvents returns true.
 * ParseJSONValue follows that rule by taking the tree from TModelBuilder only after success.
 * Strings and number texts reach the handler as views that it must copy to keep.
 */
#include "platform/rtl/json_reader.h"

#include "platform/rtl/json.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <string>
#include <system_error>
#include <nlohmann/json.hpp>
#include <utility>
#include <vector>

namespace kv {

// Whole numbers are formatted back from their value. This gives the written text because the
// grammar allows neither leading zeros nor a plus sign.
QString TJSONNumberToken::Text() const {
    // The longest results, 18446744073709551615 and -9223372036854775808, take 20 characters.
    // to_chars writes no terminator, so the length comes from res.ptr.
    char buf[24];
    switch (FKind) {
    case nkUnsigned: {
        auto res = std::to_chars(buf, buf + sizeof buf, FUnsigned);
        return QString::fromLatin1(buf, res.ptr - buf);
    }
    case nkInteger: {
        // A negative whole number: only "-0" reads as zero.
        if (FInteger == 0) return QStringLiteral("-0");
        auto res = std::to_chars(buf, buf + sizeof buf, FInteger);
        return QString::fromLatin1(buf, res.ptr - buf);
    }
    case nkFloat: break;
    }
    // A float returns its source characters, so 1.50 stays 1.50 and 1e2 is not turned into 100.
    // The input buffer must still exist, since FFloatText is only a view of it.
    return QString::fromLatin1(FFloatText.data(), static_cast<qsizetype>(FFloatText.size()));
}

double TJSONNumberToken::AsDouble() const {
    switch (FKind) {
    case nkUnsigned: return static_cast<double>(FUnsigned);
    // FInteger cannot hold a negative zero, so an nkInteger of 0 stands for "-0" and gets its sign
    // back here.
    case nkInteger: return FInteger == 0 ? -0.0 : static_cast<double>(FInteger);
    case nkFloat: break;
    }
    return FFloat;
}

QString JSONUtf8Text(std::string_view utf8) {
    const QString text = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    // fromUtf8 drops one leading byte-order mark; put it back.
    if (utf8.size() >= 3 && utf8.substr(0, 3) == "\xEF\xBB\xBF") return QChar(0xFEFF) + text;
    return text;
}

namespace {

using TNlohmann = nlohmann::json;

// Builds the object model.
class TModelBuilder final : public TJSONEvents {
public:
    // Frees the tree when a read failed partway. After TakeRoot the field is null, and the tree
    // belongs to whoever took it.
    ~TModelBuilder() override { TJSONAncestor::FreeUnheld(FRoot); }
    TJSONValue* TakeRoot() { return std::exchange(FRoot, nullptr); }

    bool Null() override { return Add(new TJSONNull()); }
    bool Bool(bool value) override { return Add(new TJSONBool(value)); }
    // Goes through the text instead of the double, so the written form of a fraction or of a
    // number too big for 64 bits reaches the model.
    bool Number(const TJSONNumberToken& number) override { return Add(TJSONNumber::FromText(number.Text())); }
    bool String(std::string_view utf8) override { return Add(new TJSONString(JSONUtf8Text(utf8))); }
    bool Key(std::string_view utf8) override {
        // One key is enough even with nested objects: the value that follows is attached under it
        // at once, before an inner object can report a key of its own.
        FKey = JSONUtf8Text(utf8);
        return true;
    }
    bool BeginObject() override { return Open(new TJSONObject()); }
    bool EndObject() override { return Close(); }
    bool BeginArray() override { return Open(new TJSONArray()); }
    bool EndArray() override { return Close(); }

private:
    // Attaches a finished or just opened value to the innermost open container. With none open the
    // value is the root, which happens once per read because the reader accepts a single top-level
    // value.
    bool Add(TJSONValue* value) {
        if (FOpen.empty()) {
            FRoot = value;
        } else if (FOpen.back()->Kind() == jkObject) {
            static_cast<TJSONObject*>(FOpen.back())->AppendParsedMember(FKey, value);
        } else {
            static_cast<TJSONArray*>(FOpen.back())->AppendParsedElement(value);
        }
        return true;
    }
    bool Open(TJSONValue* container) {
        // Attach first, push second: in the other order the container would be added to itself.
        // Attaching it while still empty also keeps a half-built tree reachable from FRoot for the
        // destructor.
        Add(container);
        FOpen.push_back(container);
        return true;
    }
    bool Close() {
        FOpen.pop_back();
        return true;
    }

    TJSONValue* FRoot = nullptr;
    // The path of containers from the root to the current one. These pointers do not own; the tree
    // hangs from FRoot.
    std::vector<TJSONValue*> FOpen;
    QString FKey;
};

} // namespace

namespace {

// The reader itself: one pass over the bytes, strings handed on in place
// when they hold no escape, numbers converted from the bytes they occupy.
// It accepts exactly what nlohmann-json's strict parser accepts and reports
// the same events up to the first fault; the reason of a fault is then
// nlohmann-json's own, from a second reading of the text that builds
// nothing. It runs as a loop with a stack of open containers, never as a
// recursion.
class TJSONTextReader {
public:
    // Only roSyntax needs its reason looked up afterwards; ReadJSONEvents has a fixed message for
    // the other two failures.
    enum TOutcome { roDone, roSyntax, roStopped, roTooDeep };

    TJSONTextReader(const char* text, std::size_t size, TJSONEvents& events)
        : FPos(text), FEnd(text + size), FEvents(events) {}

    // Alternates between two states: the top of the outer loop expects a value, the inner loop
    // handles what follows one. A scalar or empty container breaks out of the switch into the
    // inner loop. A non-empty container goes back to the top for its first value, and a comma
    // leaves the inner loop to do the same.
    TOutcome Read() {
        // A byte-order mark before the value is no part of it.
        if (FEnd - FPos >= 3 && std::memcmp(FPos, "\xEF\xBB\xBF", 3) == 0) FPos += 3;
        for (;;) {
            // A value is expected here.
            SkipBlanks();
            // Reached for empty or blank text, and for text that ends after a comma, a colon or an
            // opening bracket.
            if (FPos == FEnd) return roSyntax;
            switch (*FPos) {
            case '{':
                ++FPos;
                // Checked before the handler hears of the container, so it is never told of a
                // level beyond the limit.
                if (!Deeper()) return roTooDeep;
                if (!FEvents.BeginObject()) return roStopped;
                SkipBlanks();
                if (FPos < FEnd && *FPos == '}') {
                    ++FPos;
                    // An empty container was never pushed on FOpen, so its level is given back
                    // here and not in the inner loop.
                    --FDepth;
                    if (!FEvents.EndObject()) return roStopped;
                    break;
                }
                FOpen.push_back('{');
                if (const TOutcome o = ReadKey(); o != roDone) return o;
                continue;
            case '[':
                ++FPos;
                if (!Deeper()) return roTooDeep;
                if (!FEvents.BeginArray()) return roStopped;
                SkipBlanks();
                if (FPos < FEnd && *FPos == ']') {
                    ++FPos;
                    --FDepth;
                    if (!FEvents.EndArray()) return roStopped;
                    break;
                }
                FOpen.push_back('[');
                continue;
            case '"': {
                std::string_view text;
                if (!ReadString(text)) return roSyntax;
                if (!FEvents.String(text)) return roStopped;
                break;
            }
            case 't':
                // Nothing checks the byte after the word. In "truex" the handler gets true, and
                // the inner loop then refuses the x.
                if (!Literal("true", 4)) return roSyntax;
                if (!FEvents.Bool(true)) return roStopped;
                break;
            case 'f':
                if (!Literal("false", 5)) return roSyntax;
                if (!FEvents.Bool(false)) return roStopped;
                break;
            case 'n':
                if (!Literal("null", 4)) return roSyntax;
                if (!FEvents.Null()) return roStopped;
                break;
            // Any other byte is tried as a number, and ReadNumber refuses it unless it is a minus
            // sign or a digit. This also rejects the trailing comma in [1,], where a value is
            // expected but ] is found.
            default: {
                TJSONNumberToken n;
                if (!ReadNumber(n)) return roSyntax;
                if (!FEvents.Number(n)) return roStopped;
                break;
            }
            }
            // A value has ended: what follows it in its container.
            for (;;) {
                SkipBlanks();
                // With no container open the whole value has been read, so only blanks may follow;
                // "1 2" fails here.
                if (FOpen.empty()) return FPos == FEnd ? roDone : roSyntax;
                if (FPos == FEnd) return roSyntax;
                const char c = *FPos++;
                if (c == ',') {
                    if (FOpen.back() == '{') {
                        // In an object a comma must be followed by another key, so {"a":1,} fails
                        // inside ReadKey.
                        if (const TOutcome o = ReadKey(); o != roDone) return o;
                    }
                    break;
                }
                // The closing bracket must match the innermost open one: in [1} the top of the
                // stack is [, so } is refused.
                if (c != (FOpen.back() == '{' ? '}' : ']')) return roSyntax;
                // Kept before the pop, which removes the only record of the container's kind.
                const bool object = FOpen.back() == '{';
                FOpen.pop_back();
                --FDepth;
                if (!(object ? FEvents.EndObject() : FEvents.EndArray())) return roStopped;
            }
        }
    }

private:
    void SkipBlanks() {
        while (FPos < FEnd && (*FPos == ' ' || *FPos == '\n' || *FPos == '\r' || *FPos == '\t')) ++FPos;
    }

    // Counts the level and tests it in one step: the 1000th nested container passes, the 1001st
    // does not. Each success must be matched by one decrement of FDepth when the container closes.
    bool Deeper() { return ++FDepth <= kJSONMaxNesting; }

    bool Literal(const char* word, std::size_t length) {
        // The length test comes first so that memcmp never reads past FEnd.
        if (static_cast<std::size_t>(FEnd - FPos) < length || std::memcmp(FPos, word, length) != 0) return false;
        FPos += length;
        return true;
    }

    // A member's name and its colon.
    TOutcome ReadKey() {
        SkipBlanks();
        std::string_view key;
        // ReadString steps over its first byte unseen, so the quote must be confirmed here.
        if (FPos == FEnd || *FPos != '"' || !ReadString(key)) return roSyntax;
        // The key is reported before its colon is seen, so {"a" 1} still delivers the key and then
        // fails. The view may point into FScratch, which the next string with an escape
        // overwrites.
        if (!FEvents.Key(key)) return roStopped;
        SkipBlanks();
        if (FPos == FEnd || *FPos != ':') return roSyntax;
        ++FPos;
        return roDone;
    }

    static int HexDigit(char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }

    // Four hex digits after "\u".
    bool ReadHex4(unsigned& value) {
        // FPos moves only when all four digits are good. For "00e9" the value goes 0, 0, 14, 233.
        if (FEnd - FPos < 4) return false;
        value = 0;
        for (int i = 0; i < 4; ++i) {
            const int d = HexDigit(FPos[i]);
            if (d < 0) return false;
            value = value * 16 + static_cast<unsigned>(d);
        }
        FPos += 4;
        return true;
    }

    // The caller must pass no surrogate and nothing above 0x10FFFF. As an example, 0xE9 becomes C3
    // A9: 0xC0 | 3, then 0x80 | 0x29.
    static void AppendUtf8(std::string& out, unsigned cp) {
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }

    // The length of the well-formed UTF-8 sequence at p (RFC 3629), 0 if none.
    static int Utf8Length(const unsigned char* p, const unsigned char* end) {
        const unsigned char b = p[0];
        // Tests the byte at offset i, counting a missing byte as a mismatch. The && chains below
        // stop at the first failure, so a sequence cut off by the end of the text is not read past
        // it.
        auto in = [&](int i, unsigned char lo, unsigned char hi) {
            return p + i < end && p[i] >= lo && p[i] <= hi;
        };
        // The narrowed ranges for the second byte refuse overlong forms (after E0 and F0),
        // surrogates (after ED) and code points above U+10FFFF (after F4). C0, C1, F5 and up, and
        // stray continuation bytes fall through to 0.
        if (b >= 0xC2 && b <= 0xDF) return in(1, 0x80, 0xBF) ? 2 : 0;
        if (b == 0xE0) return in(1, 0xA0, 0xBF) && in(2, 0x80, 0xBF) ? 3 : 0;
        if ((b >= 0xE1 && b <= 0xEC) || b == 0xEE || b == 0xEF) return in(1, 0x80, 0xBF) && in(2, 0x80, 0xBF) ? 3 : 0;
        if (b == 0xED) return in(1, 0x80, 0x9F) && in(2, 0x80, 0xBF) ? 3 : 0;
        if (b == 0xF0) return in(1, 0x90, 0xBF) && in(2, 0x80, 0xBF) && in(3, 0x80, 0xBF) ? 4 : 0;
        if (b >= 0xF1 && b <= 0xF3) return in(1, 0x80, 0xBF) && in(2, 0x80, 0xBF) && in(3, 0x80, 0xBF) ? 4 : 0;
        if (b == 0xF4) return in(1, 0x80, 0x8F) && in(2, 0x80, 0xBF) && in(3, 0x80, 0xBF) ? 4 : 0;
        return 0;
    }

    // A string from its opening quote; text is a view of the input when the
    // string holds no escape, else of the decoded copy.
    bool ReadString(std::string_view& text) {
        const char* start = ++FPos;
        for (;;) {
            // Plain ASCII runs are the common case.
            while (FPos < FEnd) {
                const auto c = static_cast<unsigned char>(*FPos);
                if (c == '"' || c == '\\' || c < 0x20 || c >= 0x80) break;
                ++FPos;
            }
            // The text ended before the closing quote.
            if (FPos == FEnd) return false;
            const auto c = static_cast<unsigned char>(*FPos);
            if (c == '"') break;
            // Control characters must be escaped, so a raw line break or tab inside a string is a
            // fault.
            if (c < 0x20) return false;
            if (c >= 0x80) {
                const int n = Utf8Length(reinterpret_cast<const unsigned char*>(FPos),
                                         reinterpret_cast<const unsigned char*>(FEnd));
                if (n == 0) return false;
                FPos += n;
                continue;
            }
            // An escape: from here on the string is decoded into the copy.
            FScratch.assign(start, static_cast<std::size_t>(FPos - start));
            // FPos still stands on the backslash, which is where the other method starts.
            return ReadEscapedRest(text);
        }
        // The view leaves out both quotes; FPos then moves past the closing one.
        text = std::string_view(start, static_cast<std::size_t>(FPos - start));
        ++FPos;
        return true;
    }

    // The rest of a string from its first backslash, into FScratch.
    bool ReadEscapedRest(std::string_view& text) {
        for (;;) {
            if (FPos == FEnd) return false;
            const auto c = static_cast<unsigned char>(*FPos);
            if (c == '"') {
                ++FPos;
                // The view is good until the next string with an escape reuses FScratch, so a
                // handler has to copy what it wants to keep.
                text = FScratch;
                return true;
            }
            if (c < 0x20) return false;
            if (c >= 0x80) {
                const int n = Utf8Length(reinterpret_cast<const unsigned char*>(FPos),
                                         reinterpret_cast<const unsigned char*>(FEnd));
                if (n == 0) return false;
                FScratch.append(FPos, static_cast<std::size_t>(n));
                FPos += n;
                continue;
            }
            if (c != '\\') {
                // Copies a whole run of plain bytes in one append. The run holds at least the
                // current byte, because c has already passed the same tests, so the loop moves on.
                const char* run = FPos;
                while (FPos < FEnd) {
                    const auto d = static_cast<unsigned char>(*FPos);
                    if (d == '"' || d == '\\' || d < 0x20 || d >= 0x80) break;
                    ++FPos;
                }
                FScratch.append(run, static_cast<std::size_t>(FPos - run));
                continue;
            }
            if (++FPos == FEnd) return false;
            switch (*FPos++) {
            case '"': FScratch += '"'; break;
            case '\\': FScratch += '\\'; break;
            case '/': FScratch += '/'; break;
            case 'b': FScratch += '\b'; break;
            case 'f': FScratch += '\f'; break;
            case 'n': FScratch += '\n'; break;
            case 'r': FScratch += '\r'; break;
            case 't': FScratch += '\t'; break;
            case 'u': {
                unsigned cp = 0;
                if (!ReadHex4(cp)) return false;
                // A low surrogate is legal only as the second half of a pair, which the next
                // branch consumes.
                if (cp >= 0xDC00 && cp <= 0xDFFF) return false;
                if (cp >= 0xD800 && cp <= 0xDBFF) {
                    unsigned low = 0;
                    if (FEnd - FPos < 2 || FPos[0] != '\\' || FPos[1] != 'u') return false;
                    FPos += 2;
                    if (!ReadHex4(low) || low < 0xDC00 || low > 0xDFFF) return false;
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                }
                AppendUtf8(FScratch, cp);
                break;
            }
            default: return false;
            }
        }
    }

    static bool IsDigit(char c) { return c >= '0' && c <= '9'; }

    // -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?; whole numbers that fit
    // 64 bits stay whole, the rest are doubles with their text.
    bool ReadNumber(TJSONNumberToken& n) {
        const char* start = FPos;
        // Reads a byte without a bounds test; Read calls this only while FPos is before FEnd.
        const bool negative = *FPos == '-';
        if (negative) ++FPos;
        if (FPos == FEnd || !IsDigit(*FPos)) return false;
        // A leading zero ends the whole part. In "01" the number is 0, and the 1 left over is
        // refused by the inner loop of Read.
        if (*FPos == '0')
            ++FPos;
        else
            while (FPos < FEnd && IsDigit(*FPos)) ++FPos;
        const char* digitsEnd = FPos;
        bool whole = true;
        if (FPos < FEnd && *FPos == '.') {
            ++FPos;
            if (FPos == FEnd || !IsDigit(*FPos)) return false;
            while (FPos < FEnd && IsDigit(*FPos)) ++FPos;
            whole = false;
        }
        if (FPos < FEnd && (*FPos == 'e' || *FPos == 'E')) {
            ++FPos;
            if (FPos < FEnd && (*FPos == '+' || *FPos == '-')) ++FPos;
            if (FPos == FEnd || !IsDigit(*FPos)) return false;
            while (FPos < FEnd && IsDigit(*FPos)) ++FPos;
            whole = false;
        }
        if (whole) {
            std::uint64_t value = 0;
            bool fits = true;
            for (const char* d = negative ? start + 1 : start; d < digitsEnd && fits; ++d) {
                const auto digit = static_cast<std::uint64_t>(*d - '0');
                // Tests for overflow before multiplying. After 1844674407370955161 a digit 5 still
                // fits, since (UINT64_MAX - 5) / 10 is that same number; for a digit 6 the
                // quotient is one less, so the number becomes a double.
                if (value > (UINT64_MAX - digit) / 10) fits = false;
                else value = value * 10 + digit;
            }
            if (fits && !negative) {
                n.FKind = TJSONNumberToken::nkUnsigned;
                n.FUnsigned = value;
                return true;
            }
            // A negative number may reach 2^63, one more than INT64_MAX. That one magnitude has no
            // positive int64_t to negate, so it is mapped to INT64_MIN directly;
            // -9223372036854775809 goes on to become a double.
            if (fits && value <= static_cast<std::uint64_t>(INT64_MAX) + 1) {
                n.FKind = TJSONNumberToken::nkInteger;
                n.FInteger = value == static_cast<std::uint64_t>(INT64_MAX) + 1 ? INT64_MIN
                                                                               : -static_cast<std::int64_t>(value);
                return true;
            }
        }
        n.FKind = TJSONNumberToken::nkFloat;
        // The text keeps its minus sign and points into the input, so the token must not outlive
        // that buffer.
        n.FFloatText = std::string_view(start, static_cast<std::size_t>(FPos - start));
        n.FFloat = ToDouble(start, FPos);
        // A number past the range of doubles is refused, not read as infinite.
        return std::isfinite(n.FFloat);
    }

    // As strtod in the C locale reads it, also past the range of doubles.
    static double ToDouble(const char* first, const char* last) {
        double value = 0;
        // The grammar has been checked already, so what can fail here is the range. from_chars
        // then leaves value unchanged and does not tell too large from too small.
        const auto result = std::from_chars(first, last, value);
        if (result.ec == std::errc()) return value;
        // Created once and kept for the life of the process. A fixed C locale keeps the decimal
        // point a dot whatever locale the program has set.
        static const locale_t c = newlocale(LC_NUMERIC_MASK, "C", nullptr);
        // strtod_l needs a terminated string, which the input does not give. It yields infinity
        // for 1e400, which ReadNumber refuses, and zero for 1e-400, which is accepted.
        const std::string text(first, last);
        return strtod_l(text.c_str(), nullptr, c);
    }

    const char* FPos;
    const char* FEnd;
    TJSONEvents& FEvents;
    // Holds { or [ for each open container that is not empty, innermost last.
    std::vector<char> FOpen;
    std::string FScratch;
    // Equals the size of FOpen whenever a value is expected or has just ended; it runs one ahead
    // only while a new container is checked for being empty.
    int FDepth = 0;
};

// The events nlohmann-json's reading makes go nowhere: it only finds the
// reason of a fault.
struct TJSONFaultFinder {
    QString FError;
    bool null() { return true; }
    bool boolean(bool) { return true; }
    bool number_integer(TNlohmann::number_integer_t) { return true; }
    bool number_unsigned(TNlohmann::number_unsigned_t) { return true; }
    bool number_float(TNlohmann::number_float_t, const TNlohmann::string_t&) { return true; }
    bool string(TNlohmann::string_t&) { return true; }
    // JSON text has no binary values; nlohmann-json reports them from its binary formats.
    bool binary(TNlohmann::binary_t&) { return false; }
    bool start_object(std::size_t) { return true; }
    bool key(TNlohmann::string_t&) { return true; }
    bool end_object() { return true; }
    bool start_array(std::size_t) { return true; }
    bool end_array() { return true; }
    // Takes the base exception type because a number out of range arrives here as well as a syntax
    // error. Returning false ends the parse at the first fault.
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) {
        FError = QString::fromUtf8(e.what());
        return false;
    }
};

} // namespace

bool ReadJSONEvents(const char* utf8, std::size_t size, TJSONEvents& events, QString* error) {
    // Done before the reader starts, so a text with a NUL causes no events at all. The size test
    // keeps memchr from being called on a null pointer with empty input.
    if (size > 0 && std::memchr(utf8, 0, size)) {
        if (error) *error = QString::fromLatin1(kJSONHoldsNul);
        return false;
    }
    TJSONTextReader reader(utf8, size, events);
    switch (reader.Read()) {
    case TJSONTextReader::roDone: return true;
    case TJSONTextReader::roStopped:
        if (error) *error = QStringLiteral("reading stopped");
        return false;
    case TJSONTextReader::roTooDeep:
        if (error) *error = QString::fromLatin1(kJSONNestingTooDeep);
        return false;
    case TJSONTextReader::roSyntax: break;
    }
    // The second pass costs another full reading up to the fault, so it is made only when the
    // caller asked for the reason.
    if (error) {
        TJSONFaultFinder finder;
        // The last two arguments ask for the whole input to be consumed and for comments to be
        // refused, in line with the reader above.
        TNlohmann::sax_parse(utf8, utf8 + size, &finder, TNlohmann::input_format_t::json, true, false);
        *error = finder.FError.isEmpty() ? QStringLiteral("not JSON") : finder.FError;
    }
    return false;
}

// The caller owns the result. A null pointer means failure, while the JSON text null gives a
// TJSONNull object. On failure the builder's destructor frees what was built.
TJSONValue* TJSONValue::ParseJSONValue(const char* utf8, std::size_t size, QString* error) {
    TModelBuilder builder;
    if (!ReadJSONEvents(utf8, size, builder, error)) return nullptr;
    return builder.TakeRoot();
}

TJSONValue* TJSONValue::ParseJSONValue(const QByteArray& utf8) {
    return ParseJSONValue(utf8.constData(), static_cast<std::size_t>(utf8.size()), nullptr);
}

TJSONValue* TJSONValue::ParseJSONValue(const QString& text) {
    // The temporary byte array lives until the call returns, which is as long as the reader's
    // views into it are used.
    return ParseJSONValue(text.toUtf8());
}

} // namespace kv
