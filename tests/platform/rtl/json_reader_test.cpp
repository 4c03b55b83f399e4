// The JSON reader against nlohmann-json's strict parser as the reference:
// for hand-picked texts at the edges of the grammar, and for many texts
// made by damaging valid ones, both accept the same texts, report the same
// events (number kinds, values and texts included) up to the first fault,
// and give the same reason for a fault.

#include "platform/rtl/json.h"
#include "platform/rtl/json_reader.h"

#include <QStringList>
#include <cstring>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <random>

using namespace kv;

namespace {

struct TEventLog final : TJSONEvents {
    QStringList FSeen;
    static QString Utf8(std::string_view s) { return QString::fromLatin1(QByteArray(s.data(), qsizetype(s.size())).toHex()); }
    bool Null() override { return FSeen << "null", true; }
    bool Bool(bool v) override { return FSeen << (v ? "true" : "false"), true; }
    bool Number(const TJSONNumberToken& n) override {
        return FSeen << QStringLiteral("#%1:%2:%3").arg(int(n.FKind)).arg(n.Text()).arg(n.AsDouble(), 0, 'a'), true;
    }
    bool String(std::string_view s) override { return FSeen << "s" + Utf8(s), true; }
    bool Key(std::string_view s) override { return FSeen << "k" + Utf8(s), true; }
    bool BeginObject() override { return FSeen << "{", true; }
    bool EndObject() override { return FSeen << "}", true; }
    bool BeginArray() override { return FSeen << "[", true; }
    bool EndArray() override { return FSeen << "]", true; }
};

// The reference: nlohmann-json's SAX parse into the same log, with the
// same nesting bound.
struct TReference {
    TEventLog& FLog;
    QString FError;
    int FDepth = 0;
    using J = nlohmann::json;
    bool Deeper() {
        if (++FDepth <= kJSONMaxNesting) return true;
        FError = QString::fromLatin1(kJSONNestingTooDeep);
        return false;
    }
    bool null() { return FLog.Null(); }
    bool boolean(bool v) { return FLog.Bool(v); }
    bool number_integer(J::number_integer_t v) {
        TJSONNumberToken n;
        n.FKind = TJSONNumberToken::nkInteger;
        n.FInteger = v;
        return FLog.Number(n);
    }
    bool number_unsigned(J::number_unsigned_t v) {
        TJSONNumberToken n;
        n.FUnsigned = v;
        return FLog.Number(n);
    }
    bool number_float(J::number_float_t v, const J::string_t& text) {
        TJSONNumberToken n;
        n.FKind = TJSONNumberToken::nkFloat;
        n.FFloat = v;
        n.FFloatText = text;
        return FLog.Number(n);
    }
    bool string(J::string_t& s) { return FLog.String(s); }
    bool binary(J::binary_t&) { return false; }
    bool start_object(std::size_t) { return Deeper() && FLog.BeginObject(); }
    bool key(J::string_t& s) { return FLog.Key(s); }
    bool end_object() { return --FDepth, FLog.EndObject(); }
    bool start_array(std::size_t) { return Deeper() && FLog.BeginArray(); }
    bool end_array() { return --FDepth, FLog.EndArray(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) {
        FError = QString::fromUtf8(e.what());
        return false;
    }
};

// Compares the two readers on one text; false (with a note) when they differ.
::testing::AssertionResult SameAsReference(const std::string& text) {
    TEventLog ours, theirs;
    QString ourError;
    const bool ourOk = ReadJSONEvents(text.data(), text.size(), ours, &ourError);
    TReference ref{theirs, {}};
    bool refOk = false;
    QString refError;
    if (text.find('\0') != std::string::npos) {
        refError = QString::fromLatin1(kJSONHoldsNul);
    } else {
        refOk = nlohmann::json::sax_parse(text.data(), text.data() + text.size(), &ref,
                                          nlohmann::json::input_format_t::json, true, false);
        refError = ref.FError;
        // Events are compared up to the fault; what the reference made of a
        // NUL-free text is the whole story.
    }
    const auto note = [&] {
        return ::testing::AssertionFailure()
               << "text " << QByteArray::fromStdString(text).toHex().constData() << "\n ours " << ourOk << " "
               << ourError.toStdString() << " " << ours.FSeen.join(' ').toStdString() << "\n ref  " << refOk << " "
               << refError.toStdString() << " " << theirs.FSeen.join(' ').toStdString();
    };
    if (ourOk != refOk) return note();
    if (!ourOk && ourError != refError) return note();
    if (text.find('\0') == std::string::npos && ours.FSeen != theirs.FSeen) return note();
    return ::testing::AssertionSuccess();
}

TEST(JSONReaderAgreement, TextsAtTheEdgesOfTheGrammar) {
    const char* texts[] = {
        // numbers: kinds, limits, and what follows them
        "0", "-0", "7", "-7", "1.5", "-0.0", "1e5", "1E+5", "1e-5", "2.5e-3", "18446744073709551615",
        "18446744073709551616", "-9223372036854775808", "-9223372036854775809", "1e400", "-1e400", "1e-400",
        "123456789012345678901234567890", "0.1", "01", "-", "-a", "1.", ".5", "1e", "1e+", "+1", "0x10", "1.5x",
        "[1,2]", "[1 2]", "[-]", "NaN", "Infinity", "[1,]", "[,1]",
        // literals
        "true", "false", "null", "tru", "nul", "True", "[true,false,null]", "truex",
        // strings: escapes, surrogates, UTF-8 well-formedness, control characters
        "\"\"", "\"a\"", "\"\\\"\\\\\\/\\b\\f\\n\\r\\t\"", "\"\\u00e7\\u00C7\"", "\"\\ud83d\\ude00\"",
        "\"\\ud83d\"", "\"\\ude00\"", "\"\\ud83d\\u0041\"", "\"\\ud83dx\"", "\"\\u12\"", "\"\\u12g4\"", "\"\\x\"",
        "\"\\u0000\"", "\"a\tb\"", "\"a\nb\"", "\"\x7f\"", "\"\xc3\xa7\"", "\"\xc3\"", "\"\xc0\xaf\"",
        "\"\xe0\x80\xaf\"", "\"\xed\xa0\x80\"", "\"\xf4\x90\x80\x80\"", "\"\xf0\x9f\x98\x80\"", "\"\xff\"",
        "\"unterminated", "\"a\\", "\"\xef\xbb\xbf\"",
        // structure
        "{}", "[]", "{\"a\":1}", "{\"a\":1,}", "{\"a\" 1}", "{\"a\":}", "{1:2}", "{\"a\":1 \"b\":2}", "[[[]]]",
        "[{\"a\":[{}]}]", "{\"a\":{\"b\":{}}}", "]", "}", "[}", "{]", "[1]]", "{\"a\":1}}", "",
        " \t\r\n[ 1 , 2 ] \t\r\n", "\f[1]", "[1]\f", "[1] [2]", "\xef\xbb\xbf[1]", "\xef\xbb[1]",
        " \xef\xbb\xbf[1]", "/*c*/[1]", "[1]//c",
        // duplicate keys are each reported
        "{\"a\":1,\"a\":2}",
    };
    for (const char* text : texts) EXPECT_TRUE(SameAsReference(text));
}

// Valid replies of the cloud's shape, damaged at random: a byte changed,
// dropped, doubled or one of the grammar's own characters put in.
TEST(JSONReaderAgreement, DamagedTextsAgreeWithTheReference) {
    const std::string seeds[] = {
        R"([{"Item_GUID":"{0A1B-2C}","Name":"Ürün \"özel\" çay\/şeker","Price":12.50,"Qty":-3,)"
        R"("Active":true,"Group":null,"Tags":["a",1e3,{}],"Big":18446744073709551616}])",
        R"({"a":[-0,7,1.0e1,"\u00e7\ud83d\ude00"],"b":{"c":[[],[false]]}})",
        "[\"\xf0\x9f\x98\x80\\n\",0.000001,-12345678901234567890]",
    };
    const char specials[] = "{}[],:\"\\-+.eE0123456789tfnu \t\n\x80\xbf\xc3\xed\xf0\xff";
    std::mt19937 random(20261217);
    int compared = 0;
    for (const std::string& seed : seeds) {
        EXPECT_TRUE(SameAsReference(seed));
        for (int round = 0; round < 10000; ++round) {
            std::string text = seed;
            const int damages = 1 + static_cast<int>(random() % 3);
            for (int d = 0; d < damages && !text.empty(); ++d) {
                const std::size_t at = random() % text.size();
                const char special = specials[random() % (sizeof specials - 1)];
                switch (random() % 4) {
                case 0: text[at] = special; break;
                case 1: text.erase(at, 1); break;
                case 2: text.insert(at, 1, text[at]); break;
                default: text.insert(at, 1, special); break;
                }
            }
            ASSERT_TRUE(SameAsReference(text));
            ++compared;
        }
    }
    EXPECT_EQ(compared, 30000);
}

} // namespace
