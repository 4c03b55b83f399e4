/*
 * Turns form text into a TFormTextObject tree by recursive descent with one token of lookahead.
 * TFormTextScanner cuts the text into tokens and keeps the position and line; TFormTextParser
 * looks at the current token, picks the rule for it and moves on with Next. Each parsing method
 * expects its first token to be current and leaves the token after its last one current, so the
 * methods can be chained without peeking. Any error throws EReadError out of the whole parse, so a
 * caller gets a complete tree or none.
 */
#include "platform/rtl/form_text_parser.h"

#include "platform/rtl/exceptions.h"
#include "platform/rtl/names.h"

namespace kv {

namespace {

// Deeper nesting than any real form has; keeps hostile text from
// exhausting the stack.
constexpr int kMaxDepth = 200;
// A binary value larger than this is refused (64 MB of bytes).
constexpr qsizetype kMaxBinary = qsizetype(64) << 20;

// Quotes, codes and signs are already resolved when the parser sees a token. tkChar stands for a
// single character that starts none of the other kinds, such as "=", "[" or "<"; tkEnd repeats if
// Next is called again at the end of the text.
enum TTokenKind { tkEnd, tkSymbol, tkString, tkInteger, tkFloat, tkChar };

// Holds exactly one current token, described by FKind, FToken or FChar, and FTokenLine, while FPos
// already stands just behind it. ReadBinary relies on that position.
class TFormTextScanner {
public:
    // The first token is read here, so even constructing a scanner can throw. The text is held by
    // reference and must outlive the scanner.
    explicit TFormTextScanner(const QString& text) : FText(text) { Next(); }

    TTokenKind Kind() const { return FKind; }
    const QString& Token() const { return FToken; } // symbol or number text; decoded string
    QChar Char() const { return FChar; }
    int Line() const { return FTokenLine; }

    bool IsChar(char16_t c) const { return FKind == tkChar && FChar == c; }
    bool IsSymbol(QStringView name) const { return FKind == tkSymbol && SameName(FToken, name); }

    [[noreturn]] void Error(const QString& what) const {
        throw EReadError(QStringLiteral("%1 on line %2").arg(what).arg(FTokenLine));
    }
    // Checks without consuming: the caller still has to call Next to get past the character.
    void ExpectChar(char16_t c) const {
        if (!IsChar(c)) Error(QStringLiteral("'%1' expected").arg(QChar(c)));
    }
    void ExpectSymbol() const {
        if (FKind != tkSymbol) Error(QStringLiteral("Identifier expected"));
    }

    void Next() {
        SkipBlanks();
        // Taken after the blanks, so errors name the line on which the token starts and not the
        // line where the one before it ended.
        FTokenLine = FLine;
        // Must be emptied before scanning because ScanString appends to it piece by piece.
        FToken.clear();
        if (FPos >= FText.size()) {
            FKind = tkEnd;
            return;
        }
        const QChar c = FText[FPos];
        if (IsIdentStart(c)) {
            const qsizetype start = FPos;
            while (FPos < FText.size() && IsIdentChar(FText[FPos])) ++FPos;
            FToken = FText.mid(start, FPos - start);
            FKind = tkSymbol;
        } else if (c == u'\'' || c == u'#') {
            ScanString();
        } else if (c == u'$') {
            const qsizetype start = FPos++;
            while (FPos < FText.size() && IsHexDigit(FText[FPos])) ++FPos;
            if (FPos == start + 1) Error(QStringLiteral("Invalid number"));
            FToken = FText.mid(start, FPos - start);
            FKind = tkInteger;
        } else if (c.isDigit() && c.unicode() < 128) {
            ScanNumber(false);
        } else if (c == u'-' && FPos + 1 < FText.size() &&
                   ((FText[FPos + 1].unicode() >= u'0' && FText[FPos + 1].unicode() <= u'9') ||
                    FText[FPos + 1] == u'$')) {
            ScanNumber(true);
        } else {
            FChar = c;
            ++FPos;
            FKind = tkChar;
        }
    }

    // Hexadecimal digits up to the closing "}" (which is consumed).
    QByteArray ReadBinary() {
        // Must be called while "{" is the current token. Going through Next instead would cut the
        // digits into numbers and identifiers, and "0A0B" would fail as an invalid number.
        QByteArray bytes;
        // -1 means no half byte is waiting, since 0 is a valid digit. For "0A" the first digit
        // sets high to 0 and the second appends 0x0A; blanks and line breaks may stand even
        // between the two.
        int high = -1;
        for (;;) {
            SkipBlanks();
            if (FPos >= FText.size()) Error(QStringLiteral("'}' expected"));
            const QChar c = FText[FPos++];
            if (c == u'}') break;
            const int digit = HexValue(c);
            if (digit < 0) Error(QStringLiteral("Invalid binary value"));
            if (high < 0) {
                high = digit;
            } else {
                if (bytes.size() >= kMaxBinary) Error(QStringLiteral("Binary value too large"));
                bytes.append(char((high << 4) | digit));
                high = -1;
            }
        }
        // A half byte left over means an odd number of digits, which is refused. "{}" is fine and
        // gives an empty array.
        if (high >= 0) Error(QStringLiteral("Invalid binary value"));
        // Loads the token after "}", so the caller must not call Next again for this value.
        Next();
        return bytes;
    }

    // The first symbol character right after the current character token
    // (no blank between), for names like "Margins.Left".
    bool AtIdentStart() const { return FPos < FText.size() && IsIdentStart(FText[FPos]); }

private:
    static bool IsIdentStart(QChar c) {
        const char16_t u = c.unicode();
        return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || u == u'_';
    }
    static bool IsIdentChar(QChar c) {
        return IsIdentStart(c) || (c.unicode() >= u'0' && c.unicode() <= u'9');
    }
    static int HexValue(QChar c) {
        const char16_t u = c.unicode();
        if (u >= u'0' && u <= u'9') return u - u'0';
        if (u >= u'a' && u <= u'f') return u - u'a' + 10;
        if (u >= u'A' && u <= u'F') return u - u'A' + 10;
        return -1;
    }
    static bool IsHexDigit(QChar c) { return HexValue(c) >= 0; }
    static bool IsDecimal(QChar c) { return c.unicode() >= u'0' && c.unicode() <= u'9'; }

    // Every line break passes through here, since a quoted string may not contain one, and this
    // keeps FLine right. Anything up to the space character counts as blank, control characters
    // included.
    void SkipBlanks() {
        while (FPos < FText.size()) {
            const QChar c = FText[FPos];
            if (c == u'\n') {
                ++FLine;
            } else if (c == u'\r') {
                // A CR counts as a line only when no LF follows; in a CR LF pair the LF does the
                // counting, so the pair advances FLine by one.
                if (FPos + 1 >= FText.size() || FText[FPos + 1] != u'\n') ++FLine;
            } else if (c.unicode() > u' ') {
                return;
            }
            ++FPos;
        }
    }

    void ScanNumber(bool negative) {
        const qsizetype start = FPos;
        if (negative) ++FPos;
        if (FPos < FText.size() && FText[FPos] == u'$') {
            ++FPos;
            const qsizetype digits = FPos;
            while (FPos < FText.size() && IsHexDigit(FText[FPos])) ++FPos;
            if (FPos == digits) Error(QStringLiteral("Invalid number"));
            FToken = FText.mid(start, FPos - start);
            FKind = tkInteger;
            return;
        }
        while (FPos < FText.size() && IsDecimal(FText[FPos])) ++FPos;
        FKind = tkInteger;
        if (FPos < FText.size() && FText[FPos] == u'.') {
            ++FPos;
            while (FPos < FText.size() && IsDecimal(FText[FPos])) ++FPos;
            FKind = tkFloat;
        }
        if (FPos < FText.size() && (FText[FPos] == u'e' || FText[FPos] == u'E')) {
            // Looks ahead with p and moves FPos only once a digit is found. In "1E+" the E is
            // therefore left unread, and the check at the end of the method refuses the number.
            qsizetype p = FPos + 1;
            if (p < FText.size() && (FText[p] == u'+' || FText[p] == u'-')) ++p;
            if (p < FText.size() && IsDecimal(FText[p])) {
                FPos = p;
                while (FPos < FText.size() && IsDecimal(FText[FPos])) ++FPos;
                FKind = tkFloat;
            }
        }
        if (FPos < FText.size()) {
            const char16_t s = FText[FPos].unicode() | 0x20;
            // The suffix letter counts only when the name-like run ends with it: "2.5s" is one
            // float token, while "2.5sec" is an invalid number. The suffix stays in the token and
            // makes even "1s" a float.
            if ((s == u'c' || s == u'd' || s == u's' || s == u'f') &&
                (FPos + 1 >= FText.size() || !IsIdentChar(FText[FPos + 1]))) {
                ++FPos;
                FKind = tkFloat;
            }
        }
        if (FPos < FText.size() && IsIdentChar(FText[FPos])) Error(QStringLiteral("Invalid number"));
        FToken = FText.mid(start, FPos - start);
    }

    // Quoted parts and #nnn codes that follow each other make one string.
    void ScanString() {
        // Reads 'It''s'#13#10 as It's followed by CR and LF. The string ends at the first
        // character that is neither a quote nor "#", a blank included; this is what keeps the
        // strings on successive lines of a list apart.
        FKind = tkString;
        while (FPos < FText.size()) {
            const QChar c = FText[FPos];
            if (c == u'\'') {
                ++FPos;
                for (;;) {
                    if (FPos >= FText.size() || FText[FPos] == u'\n' || FText[FPos] == u'\r')
                        Error(QStringLiteral("Unterminated string"));
                    const QChar q = FText[FPos++];
                    if (q == u'\'') {
                        if (FPos < FText.size() && FText[FPos] == u'\'') {
                            FToken += u'\'';
                            ++FPos;
                            continue;
                        }
                        break;
                    }
                    FToken += q;
                }
            } else if (c == u'#') {
                ++FPos;
                const bool hex = FPos < FText.size() && FText[FPos] == u'$';
                if (hex) ++FPos;
                const qsizetype start = FPos;
                std::uint32_t code = 0;
                while (FPos < FText.size() && (hex ? IsHexDigit(FText[FPos]) : IsDecimal(FText[FPos]))) {
                    code = code * (hex ? 16 : 10) + static_cast<std::uint32_t>(HexValue(FText[FPos]));
                    // Checking after each digit keeps code at 0xFFFF or less before the next
                    // multiplication, so the 32-bit sum cannot wrap however many digits follow. A
                    // character beyond that range takes two codes, its UTF-16 surrogates, such as
                    // #55357#56832.
                    if (code > 0xFFFF) Error(QStringLiteral("Invalid character code"));
                    ++FPos;
                }
                if (FPos == start) Error(QStringLiteral("Invalid character code"));
                FToken += QChar(static_cast<char16_t>(code));
            } else {
                break;
            }
        }
    }

    const QString& FText;
    qsizetype FPos = 0;
    int FLine = 1;
    int FTokenLine = 1;
    TTokenKind FKind = tkEnd;
    QString FToken;
    QChar FChar;
};

class TFormTextParser {
public:
    explicit TFormTextParser(const QString& text) : FScan(text) {}

    TFormTextObject ParseRoot() {
        TFormTextObject root = ParseObject(0);
        // ParseObject has already loaded the token after the root's "end", so anything but the end
        // of the text is left-over content. Trailing blanks are skipped by the scanner and do no
        // harm.
        if (FScan.Kind() != tkEnd) FScan.Error(QStringLiteral("Text after the last 'end'"));
        return root;
    }

private:
    // Objects and values share one depth count. A child object or a list item adds one level, a
    // nested collection two, because its item and the property value each add one. Depth 200 still
    // passes and 201 is refused.
    void Enter(int depth) const {
        if (depth > kMaxDepth) FScan.Error(QStringLiteral("Nesting too deep"));
    }

    bool AtObjectStart() const {
        return FScan.IsSymbol(u"object") || FScan.IsSymbol(u"inherited") || FScan.IsSymbol(u"inline");
    }

    // Joins tokens, so blanks around a dot are accepted but not kept: "Margins . Left" becomes
    // "Margins.Left".
    QString DottedName() {
        FScan.ExpectSymbol();
        QString name = FScan.Token();
        FScan.Next();
        while (FScan.IsChar(u'.')) {
            FScan.Next();
            FScan.ExpectSymbol();
            name += u'.' + FScan.Token();
            FScan.Next();
        }
        return name;
    }

    TFormTextObject ParseObject(int depth) {
        Enter(depth);
        TFormTextObject obj;
        obj.Line = FScan.Line();
        if (FScan.IsSymbol(u"inherited"))
            obj.Kind = okInherited;
        else if (FScan.IsSymbol(u"inline"))
            obj.Kind = okInline;
        else if (!FScan.IsSymbol(u"object"))
            FScan.Error(QStringLiteral("'object' expected"));
        FScan.Next();
        // The first name can be the component's or the class's, and only the token after it tells:
        // "Button1: TButton" has a colon, so Button1 is the name; "TTimer" without one is the
        // class and Name stays empty.
        QString first = DottedName();
        if (FScan.IsChar(u':')) {
            FScan.Next();
            if (first.contains(u'.')) FScan.Error(QStringLiteral("Invalid component name"));
            obj.Name = first;
            obj.ClassName = DottedName();
        } else {
            obj.ClassName = first;
        }
        if (FScan.IsChar(u'[')) {
            FScan.Next();
            if (FScan.Kind() != tkInteger) FScan.Error(QStringLiteral("Number expected"));
            obj.Index = FScan.Token();
            FScan.Next();
            FScan.ExpectChar(u']');
            FScan.Next();
        }
        // Properties must come before the child objects. The loop stops at the first child, and a
        // property after it raises "'end' expected" in the loop below.
        while (!FScan.IsSymbol(u"end") && !AtObjectStart()) {
            if (FScan.Kind() == tkEnd) FScan.Error(QStringLiteral("'end' expected"));
            obj.Properties.push_back(ParseProperty(depth));
        }
        while (!FScan.IsSymbol(u"end")) {
            if (FScan.Kind() == tkEnd) FScan.Error(QStringLiteral("'end' expected"));
            if (!AtObjectStart()) FScan.Error(QStringLiteral("'end' expected"));
            obj.Children.push_back(ParseObject(depth + 1));
        }
        FScan.Next();
        return obj;
    }

    TFormTextProperty ParseProperty(int depth) {
        TFormTextProperty prop;
        prop.Line = FScan.Line();
        prop.Name = DottedName();
        FScan.ExpectChar(u'=');
        FScan.Next();
        prop.Value = ParseValue(depth + 1);
        return prop;
    }

    // The current token alone selects the kind of value. Strings, numbers and identifiers are
    // finished inside the switch; a character token leaves it for the bracketed forms below.
    TFormTextValue ParseValue(int depth) {
        Enter(depth);
        TFormTextValue v;
        switch (FScan.Kind()) {
        case tkString:
            v.Kind = fvString;
            v.Text = FScan.Token();
            FScan.Next();
            // Joins the parts of a long string written over several lines into one Text; where the
            // breaks and plus signs stood is not recorded.
            while (FScan.IsChar(u'+')) {
                FScan.Next();
                if (FScan.Kind() != tkString) FScan.Error(QStringLiteral("String expected"));
                v.Text += FScan.Token();
                FScan.Next();
            }
            return v;
        case tkInteger:
        case tkFloat:
            v.Kind = FScan.Kind() == tkInteger ? fvInteger : fvFloat;
            v.Text = FScan.Token();
            if (v.Kind == fvInteger) {
                // The converted number is thrown away: it only proves that the token fits 64 bits,
                // so "9223372036854775808" is refused here with its line number. Text keeps the
                // notation as written.
                std::int64_t check = 0;
                if (!FormTextToInt64(v.Text, check)) FScan.Error(QStringLiteral("Invalid number"));
            }
            FScan.Next();
            return v;
        case tkSymbol:
            v.Kind = fvIdent;
            v.Text = DottedName();
            return v;
        case tkChar: break;
        case tkEnd: FScan.Error(QStringLiteral("Invalid property value"));
        }
        if (FScan.IsChar(u'[')) {
            v.Kind = fvSet;
            FScan.Next();
            if (!FScan.IsChar(u']')) {
                // Wants an element after each comma, so "[akLeft,]" is refused, while "[]" is
                // handled before the loop and gives an empty set.
                for (;;) {
                    if (FScan.Kind() != tkSymbol && FScan.Kind() != tkInteger)
                        FScan.Error(QStringLiteral("Identifier expected"));
                    v.Elements.push_back(FScan.Token());
                    FScan.Next();
                    if (FScan.IsChar(u']')) break;
                    FScan.ExpectChar(u',');
                    FScan.Next();
                }
            }
            FScan.Next();
            return v;
        }
        if (FScan.IsChar(u'(')) {
            v.Kind = fvList;
            FScan.Next();
            // Items have no separator: 'one' and 'two' on separate lines are two items, whereas a
            // "+" between them makes one. An item can be any kind of value, another list included.
            while (!FScan.IsChar(u')')) {
                if (FScan.Kind() == tkEnd) FScan.Error(QStringLiteral("')' expected"));
                v.Items.push_back(ParseValue(depth + 1));
            }
            FScan.Next();
            return v;
        }
        if (FScan.IsChar(u'{')) {
            v.Kind = fvBinary;
            v.Bytes = FScan.ReadBinary();
            return v;
        }
        if (FScan.IsChar(u'<')) {
            v.Kind = fvCollection;
            FScan.Next();
            // Each round reads one item from "item" to its "end". In "end>" the scanner delivers
            // "end" and ">" as separate tokens, so the last item needs no blank before the
            // bracket.
            while (!FScan.IsChar(u'>')) {
                if (!FScan.IsSymbol(u"item")) FScan.Error(QStringLiteral("'item' expected"));
                FScan.Next();
                TFormTextItem item;
                if (FScan.IsChar(u'[')) {
                    FScan.Next();
                    if (FScan.Kind() != tkInteger) FScan.Error(QStringLiteral("Number expected"));
                    item.Index = FScan.Token();
                    FScan.Next();
                    FScan.ExpectChar(u']');
                    FScan.Next();
                }
                while (!FScan.IsSymbol(u"end")) {
                    if (FScan.Kind() == tkEnd) FScan.Error(QStringLiteral("'end' expected"));
                    item.Properties.push_back(ParseProperty(depth + 1));
                }
                FScan.Next();
                v.Collection.push_back(std::move(item));
            }
            FScan.Next();
            return v;
        }
        FScan.Error(QStringLiteral("Invalid property value"));
    }

    TFormTextScanner FScan;
};

} // namespace

// The parser refers to text without copying it, which holds because it lives only within this
// expression.
TFormTextObject ParseFormText(const QString& text) {
    return TFormTextParser(text).ParseRoot();
}

QString FormTextLineBreak(const QString& text) {
    const qsizetype i = text.indexOf(u'\n');
    const qsizetype r = text.indexOf(u'\r');
    // Whichever break comes first decides, even in mixed text. In "a\r\nb" the CR at 1 comes
    // before the LF at 2 and is directly followed by it, so the answer is CR LF; a CR without it
    // stands alone.
    if (r >= 0 && (i < 0 || r < i))
        return r + 1 < text.size() && text[r + 1] == u'\n' ? QStringLiteral("\r\n") : QStringLiteral("\r");
    if (i >= 0) return QStringLiteral("\n");
    return QStringLiteral("\r\n");
}

bool LooksLikeFormText(const QString& text) {
    const QString t = text.trimmed();
    for (const char16_t* word : {u"object", u"inherited", u"inline"}) {
        const QStringView w(word);
        // The word must be followed by a blank, so "objects" does not match, and neither does
        // "object" alone, whose trailing blanks are trimmed. Only this start is examined;
        // ParseFormText may still refuse the text.
        if (t.size() > w.size() && SameName(QStringView(t).left(w.size()), w) &&
            t[w.size()].unicode() <= u' ')
            return true;
    }
    return false;
}

} // namespace kv
