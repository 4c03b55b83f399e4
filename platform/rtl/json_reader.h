#pragma once
// Reading JSON text event by event (begin object, key, value, ...), for
// readers that build something other than the object model (datasets)
// without making the model first. The object model's ParseJSONValue is one
// such reader.
//
// The text is strict JSON (RFC 8259) in UTF-8: one value with blanks around
// it; a leading byte-order mark is skipped. Strings arrive decoded as UTF-8
// bytes; numbers with their value and the text they were written with.
//
// Every reader of JSON in the platform reads through ReadJSONEvents, so
// these rules hold for all of them:
// - a NUL byte anywhere refuses the text (it is never legal JSON, and a
//   reader that stopped at it would drop whatever follows silently);
// - objects and arrays nest at most kJSONMaxNesting deep; deeper text is
//   refused with kJSONNestingTooDeep, so no text can drive a reader (or a
//   writer of what it read) arbitrarily deep;
// - a key that repeats in one object is reported each time; the readers
//   take the first member of a name (the object model keeps both and
//   finds the first).

#include <QString>
#include <cstdint>
#include <string_view>

namespace kv {

struct TJSONNumberToken {
    enum TKind { nkUnsigned, nkInteger, nkFloat };
    TKind FKind = nkUnsigned;
    std::uint64_t FUnsigned = 0; // nkUnsigned: a whole number without "-"
    std::int64_t FInteger = 0;   // nkInteger: a whole number with "-"
    double FFloat = 0;           // nkFloat: with a fraction or an exponent, or too big for 64 bits
    std::string_view FFloatText; // nkFloat: as written

    // The number as written.
    QString Text() const;
    double AsDouble() const;
};

// A handler returns false to stop reading (the read then fails).
class TJSONEvents {
public:
    virtual ~TJSONEvents() = default;
    virtual bool Null() = 0;
    virtual bool Bool(bool value) = 0;
    virtual bool Number(const TJSONNumberToken& number) = 0;
    virtual bool String(std::string_view utf8) = 0;
    virtual bool Key(std::string_view utf8) = 0;
    virtual bool BeginObject() = 0;
    virtual bool EndObject() = 0;
    virtual bool BeginArray() = 0;
    virtual bool EndArray() = 0;
};

// A string or key as the reader reports it, as text. Unlike
// QString::fromUtf8 it keeps a leading U+FEFF: inside a string it is a
// character of the value, not a byte-order mark.
QString JSONUtf8Text(std::string_view utf8);

constexpr int kJSONMaxNesting = 1000;
// The error of a text nested deeper than kJSONMaxNesting.
inline constexpr char kJSONNestingTooDeep[] = "JSON nesting too deep";
// The error of a text that holds a NUL byte.
inline constexpr char kJSONHoldsNul[] = "JSON text holds a NUL character";

// False when the text is not JSON (with the reason in error) or a handler
// stopped the read. Exceptions of the handlers pass through.
bool ReadJSONEvents(const char* utf8, std::size_t size, TJSONEvents& events, QString* error = nullptr);

} // namespace kv
