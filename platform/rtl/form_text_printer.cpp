/*
 * Turns a form-text tree into text by appending to one output string. Objects, properties and
 * values call one another recursively, and each call is told the nesting level its line is
 * indented by. The two public functions build a fresh printer, run it once from an object or from
 * a single value, and take the result.
 */
#include "platform/rtl/form_text_printer.h"

namespace kv {

namespace {

// Counted in characters of the source string, not of the output: quotes and the digits of #nnn
// don't add to it.
constexpr int kLineLength = 64;
constexpr int kBytesPerLine = 32;

class TFormTextPrinter {
public:
    explicit TFormTextPrinter(const QString& lineBreak) : FLineBreak(lineBreak) {}

    void Object(const TFormTextObject& obj, int level) {
        Indent(level);
        switch (obj.Kind) {
        case okObject: FOut += QLatin1String("object "); break;
        case okInherited: FOut += QLatin1String("inherited "); break;
        case okInline: FOut += QLatin1String("inline "); break;
        }
        if (!obj.Name.isEmpty()) {
            FOut += obj.Name;
            FOut += QLatin1String(": ");
        }
        FOut += obj.ClassName;
        if (!obj.Index.isEmpty()) {
            FOut += QLatin1String(" [");
            FOut += obj.Index;
            FOut += u']';
        }
        FOut += FLineBreak;
        for (const TFormTextProperty& p : obj.Properties) Property(p, level + 1);
        for (const TFormTextObject& child : obj.Children) Object(child, level + 1);
        Indent(level);
        FOut += QLatin1String("end");
        FOut += FLineBreak;
    }

    void Property(const TFormTextProperty& p, int level) {
        Indent(level);
        FOut += p.Name;
        FOut += QLatin1String(" = ");
        Value(p.Value, level);
        FOut += FLineBreak;
    }

    // level is that of the line the value starts on; nested lines go deeper from there. No line
    // break follows the value, as Property adds it.
    void Value(const TFormTextValue& v, int level) {
        switch (v.Kind) {
        case fvInteger:
        case fvFloat:
        case fvIdent: FOut += v.Text; return;
        case fvString: String(v.Text, level); return;
        case fvSet:
            FOut += u'[';
            FOut += v.Elements.join(QLatin1String(", "));
            FOut += u']';
            return;
        case fvList:
            FOut += u'(';
            // The break comes before each item, not after it, so the closing bracket stays on the
            // last item's line and an empty list prints as ().
            for (const TFormTextValue& item : v.Items) {
                NewLine(level + 1);
                Value(item, level + 1);
            }
            FOut += u')';
            return;
        case fvCollection:
            FOut += u'<';
            for (const TFormTextItem& item : v.Collection) {
                NewLine(level + 1);
                FOut += QLatin1String("item");
                if (!item.Index.isEmpty()) {
                    FOut += QLatin1String(" [");
                    FOut += item.Index;
                    FOut += u']';
                }
                FOut += FLineBreak;
                for (const TFormTextProperty& p : item.Properties) Property(p, level + 2);
                Indent(level + 1);
                FOut += QLatin1String("end");
            }
            FOut += u'>';
            return;
        case fvBinary: Binary(v.Bytes, level); return;
        }
    }

    // Moves the text out, so call it once, when printing is done.
    QString Take() { return std::move(FOut); }

private:
    void Indent(int level) { FOut += QString(level * 2, u' '); }
    void NewLine(int level) {
        FOut += FLineBreak;
        Indent(level);
    }

    // Printable ASCII runs go in quotes; everything else as #nnn. A line
    // takes at most 64 characters of the text before it continues with "+".
    void String(const QString& s, int level) {
        const int length = static_cast<int>(s.size());
        if (length == 0) {
            FOut += QLatin1String("''");
            return;
        }
        const int nesting = level + 1;
        // A string that needs splitting starts on a line of its own; one of exactly 64 characters
        // stays behind the equals sign.
        if (length > kLineLength) NewLine(nesting);
        int i = 0;
        // Index of the first source character on the current output line, shared by quoted runs
        // and codes. For 70 plain letters, i stops at 64, a + and a new line follow, and the last
        // 6 go there.
        int lineStart = 0;
        while (i < length) {
            bool lineBreak = false;
            const char16_t c = s[i].unicode();
            if (c >= u' ' && c != u'\'' && c <= 127) {
                const int j = i;
                do {
                    ++i;
                } while (i < length && s[i].unicode() >= u' ' && s[i] != u'\'' && s[i].unicode() <= 127 &&
                         i - lineStart < kLineLength);
                if (i - lineStart >= kLineLength) lineBreak = true;
                FOut += u'\'';
                FOut += QStringView(s).mid(j, i - j);
                FOut += u'\'';
            } else {
                // Codes and runs join without a separator: a'b comes out as 'a'#39'b'.
                FOut += u'#';
                FOut += QString::number(c);
                ++i;
                if (i - lineStart >= kLineLength) lineBreak = true;
            }
            // With no characters left, a + would have nothing to join, so a full last line ends
            // without one.
            if (lineBreak && i < length) {
                FOut += QLatin1String(" +");
                NewLine(nesting);
                lineStart = i;
            }
        }
    }

    void Binary(const QByteArray& bytes, int level) {
        FOut += u'{';
        // 31 bytes stay on the property's line; 32 already get a line of their own, and 70 give
        // lines of 32, 32 and 6 bytes.
        const bool multiLine = bytes.size() >= kBytesPerLine;
        for (qsizetype at = 0; at < bytes.size(); at += kBytesPerLine) {
            if (multiLine) NewLine(level + 1);
            FOut += QString::fromLatin1(bytes.mid(at, kBytesPerLine).toHex().toUpper());
        }
        FOut += u'}';
    }

    // A reference, so the caller's string must outlive the printer.
    const QString& FLineBreak;
    QString FOut;
};

} // namespace

QString PrintFormText(const TFormTextObject& root, const QString& lineBreak) {
    TFormTextPrinter printer(lineBreak);
    printer.Object(root, 0);
    return printer.Take();
}

QString PrintFormTextValue(const TFormTextValue& value, int level, const QString& lineBreak) {
    TFormTextPrinter printer(lineBreak);
    printer.Value(value, level);
    return printer.Take();
}

} // namespace kv
