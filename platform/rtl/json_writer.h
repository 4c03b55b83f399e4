#pragma once
// Writing JSON text: one writer for the object model and for code that
// writes straight from its own data (datasets), so both give the same bytes.
//
// Two forms of strings, as the platform writes them:
//   jfText   escapes '"', '\', '/' and the control characters (\b \f \n \r \t,
//            others as \u00XX) and leaves every other character as it is;
//   jfAscii  the same, but every character below 32 or above 127 is written
//            as \u and four hexadecimal digits (UTF-16 code units).
// Compact output has no blanks at all. Indented output puts each member and
// element on a line of its own, indented by the given number of blanks per
// level, with ": " after keys; empty containers stay "{}" and "[]".

#include <QString>
#include <QStringView>
#include <algorithm>
#include <cstdint>
#include <vector>

namespace kv {

enum TJSONTextForm { jfText, jfAscii };

// Appends s as a JSON string (with its quotes) to out.
void AppendJSONString(QString& out, QStringView s, TJSONTextForm form);
// The shortest text that reads back as exactly the same double ("12.5",
// "1e+21", "-0"); NaN and the infinities, which JSON cannot hold, give "".
QString JSONFloatText(double value);

class TJSONWriter {
public:
    explicit TJSONWriter(TJSONTextForm form = jfText, int indentation = 0);

    void BeginObject() { Open(u'{'); }
    void EndObject() { Close(u'}'); }
    void BeginArray() { Open(u'['); }
    void EndArray() { Close(u']'); }
    void Key(QStringView key);
    // A key written by an earlier KeyText call: for writers that repeat the
    // same keys record after record.
    void RawKey(QStringView quotedKey);
    QString KeyText(QStringView key) const;

    void String(QStringView s);
    // A number in its JSON text.
    void Number(QStringView text);
    void Number(std::int64_t value);
    void Number(double value); // null when the value is not finite
    void Bool(bool value);
    void Null();

    // What is written so far.
    QStringView Text() const { return QStringView(FData, FLength); }
    qsizetype Size() const { return FLength; }
    QString Take();
    void Reserve(qsizetype size);

    // Raw output, for the escaping code.
    void Append(const char16_t* text, qsizetype count) {
        if (FLength + count > FCapacity) Grow(count);
        std::copy_n(text, count, FData + FLength);
        FLength += count;
    }
    void Append(char16_t c) {
        if (FLength == FCapacity) Grow(1);
        FData[FLength++] = c;
    }

private:
    void Open(char16_t bracket);
    void Close(char16_t bracket);
    // Separator and indentation before a value (not after a key).
    void BeforeValue();
    void NewLine(int depth);
    void Grow(qsizetype more);
    void AppendLatin1(const char* text, qsizetype count);

    // Written straight into a string's buffer (its size is the capacity).
    QString FOut;
    char16_t* FData = nullptr;
    qsizetype FLength = 0;
    qsizetype FCapacity = 0;
    TJSONTextForm FForm;
    int FIndentation;
    // One entry per open container: whether it has a member yet.
    std::vector<bool> FHasItems;
    bool FAfterKey = false;
};

} // namespace kv
