#include "platform/rtl/json_reader.h"

#include "platform/rtl/json.h"

#include <charconv>
#include <cstring>
#include <nlohmann/json.hpp>
#include <utility>
#include <vector>

namespace kv {

QString TJSONNumberToken::Text() const {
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
    return QString::fromLatin1(FFloatText.data(), static_cast<qsizetype>(FFloatText.size()));
}

double TJSONNumberToken::AsDouble() const {
    switch (FKind) {
    case nkUnsigned: return static_cast<double>(FUnsigned);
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

// nlohmann-json's SAX interface, passed on to our events. Its lexer tells
// "-0" (a negative integer token) from "0" (an unsigned one), so integer
// texts are rebuilt exactly from their values.
struct TSaxAdapter {
    TJSONEvents& FEvents;
    QString FError;
    int FDepth = 0;

    bool Deeper() {
        if (++FDepth <= kJSONMaxNesting) return true;
        FError = QString::fromLatin1(kJSONNestingTooDeep);
        return false;
    }

    bool null() { return FEvents.Null(); }
    bool boolean(bool value) { return FEvents.Bool(value); }
    bool number_integer(TNlohmann::number_integer_t value) {
        TJSONNumberToken n;
        n.FKind = TJSONNumberToken::nkInteger;
        n.FInteger = value;
        return FEvents.Number(n);
    }
    bool number_unsigned(TNlohmann::number_unsigned_t value) {
        TJSONNumberToken n;
        n.FUnsigned = value;
        return FEvents.Number(n);
    }
    bool number_float(TNlohmann::number_float_t value, const TNlohmann::string_t& text) {
        TJSONNumberToken n;
        n.FKind = TJSONNumberToken::nkFloat;
        n.FFloat = value;
        n.FFloatText = text;
        return FEvents.Number(n);
    }
    bool string(TNlohmann::string_t& value) { return FEvents.String(value); }
    bool binary(TNlohmann::binary_t&) { return false; }
    bool start_object(std::size_t) { return Deeper() && FEvents.BeginObject(); }
    bool key(TNlohmann::string_t& value) { return FEvents.Key(value); }
    bool end_object() {
        --FDepth;
        return FEvents.EndObject();
    }
    bool start_array(std::size_t) { return Deeper() && FEvents.BeginArray(); }
    bool end_array() {
        --FDepth;
        return FEvents.EndArray();
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) {
        FError = QString::fromUtf8(e.what());
        return false;
    }
};

// Builds the object model.
class TModelBuilder final : public TJSONEvents {
public:
    ~TModelBuilder() override { TJSONAncestor::FreeUnheld(FRoot); }
    TJSONValue* TakeRoot() { return std::exchange(FRoot, nullptr); }

    bool Null() override { return Add(new TJSONNull()); }
    bool Bool(bool value) override { return Add(new TJSONBool(value)); }
    bool Number(const TJSONNumberToken& number) override { return Add(TJSONNumber::FromText(number.Text())); }
    bool String(std::string_view utf8) override { return Add(new TJSONString(JSONUtf8Text(utf8))); }
    bool Key(std::string_view utf8) override {
        FKey = JSONUtf8Text(utf8);
        return true;
    }
    bool BeginObject() override { return Open(new TJSONObject()); }
    bool EndObject() override { return Close(); }
    bool BeginArray() override { return Open(new TJSONArray()); }
    bool EndArray() override { return Close(); }

private:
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
        Add(container);
        FOpen.push_back(container);
        return true;
    }
    bool Close() {
        FOpen.pop_back();
        return true;
    }

    TJSONValue* FRoot = nullptr;
    std::vector<TJSONValue*> FOpen;
    QString FKey;
};

} // namespace

bool ReadJSONEvents(const char* utf8, std::size_t size, TJSONEvents& events, QString* error) {
    // nlohmann-json's lexer takes a NUL for the end of the input.
    if (size > 0 && std::memchr(utf8, 0, size)) {
        if (error) *error = QString::fromLatin1(kJSONHoldsNul);
        return false;
    }
    TSaxAdapter adapter{events, {}};
    const bool ok =
        TNlohmann::sax_parse(utf8, utf8 + size, &adapter, TNlohmann::input_format_t::json, true, false);
    if (!ok && error) *error = adapter.FError.isEmpty() ? QStringLiteral("reading stopped") : adapter.FError;
    return ok;
}

TJSONValue* TJSONValue::ParseJSONValue(const char* utf8, std::size_t size, QString* error) {
    TModelBuilder builder;
    if (!ReadJSONEvents(utf8, size, builder, error)) return nullptr;
    return builder.TakeRoot();
}

TJSONValue* TJSONValue::ParseJSONValue(const QByteArray& utf8) {
    return ParseJSONValue(utf8.constData(), static_cast<std::size_t>(utf8.size()), nullptr);
}

TJSONValue* TJSONValue::ParseJSONValue(const QString& text) {
    return ParseJSONValue(text.toUtf8());
}

} // namespace kv
