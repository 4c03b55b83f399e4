#pragma once
// Form text: the platform's textual notation of streamed components, and
// the document it reads into.
//
//   object Form1: TForm1            (or "inherited" / "inline"; "[n]" may follow)
//     Caption = 'Orders'#13#10 +     strings: quoted parts, #nnn codes, "+" between lines
//       'and more'
//     Margins.Left = 10.000000000000000000
//     Anchors = [akLeft, akTop]      sets; identifiers; numbers as written
//     Lines.Strings = (              lists of values
//       'one'
//       'two')
//     Items = <                      collections of items
//       item
//         Width = 10
//       end>
//     Data = {0A0B}                  binary data in hexadecimal
//     object Button1: TButton
//     end
//   end
//
// The document keeps the text's own order and the tokens of numbers and
// identifiers as written, so a text read and printed again is the same text
// (for text in the layout the platform writes). Nothing here knows classes:
// applying a document to live components is the reader's job
// (form_text_reader.h), making one from them the writer's.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

namespace kv {

enum TFormTextValueKind : std::uint8_t {
    fvInteger,    // 12, -3, $FF
    fvFloat,      // 1.5, 1.000000000000000000, 2.5s
    fvString,     // 'text'#13#10
    fvIdent,      // True, alClient, nil, claWhite
    fvSet,        // [akLeft, akTop]
    fvList,       // ( ... )
    fvCollection, // < item ... end >
    fvBinary,     // { hex }
};

struct TFormTextItem;

struct TFormTextValue {
    TFormTextValueKind Kind = fvIdent;
    // fvInteger, fvFloat, fvIdent: the token as written; fvString: the text.
    QString Text;
    QStringList Elements;                  // fvSet
    std::vector<TFormTextValue> Items;     // fvList
    std::vector<TFormTextItem> Collection; // fvCollection
    QByteArray Bytes;                      // fvBinary

    static TFormTextValue Integer(std::int64_t value);
    // In the platform's fixed notation with 18 decimals.
    static TFormTextValue Float(double value);
    static TFormTextValue String(const QString& text);
    static TFormTextValue Ident(const QString& name);
    static TFormTextValue Set(const QStringList& elements);
    static TFormTextValue List(std::vector<TFormTextValue> items);
    static TFormTextValue Binary(const QByteArray& bytes);
    static TFormTextValue CollectionOf(std::vector<TFormTextItem> items);

    // The identifier (ASCII case ignored).
    bool IsIdent(QStringView name) const;
    // The number of an fvInteger or fvFloat value; false for another kind or
    // a token that is not a number.
    bool ToInt64(std::int64_t& value) const;
    bool ToDouble(double& value) const;

    friend bool operator==(const TFormTextValue& a, const TFormTextValue& b);
};

struct TFormTextProperty {
    QString Name; // dotted path: "Margins.Left"
    TFormTextValue Value;
    int Line = 0; // where the text had it (0 for made ones)

    friend bool operator==(const TFormTextProperty& a, const TFormTextProperty& b) {
        return a.Name == b.Name && a.Value == b.Value;
    }
};

// One item of a collection: "item [n]", its properties, "end".
struct TFormTextItem {
    QString Index; // the order written after "item", empty when none
    std::vector<TFormTextProperty> Properties;

    friend bool operator==(const TFormTextItem& a, const TFormTextItem& b) {
        return a.Index == b.Index && a.Properties == b.Properties;
    }
};

enum TFormTextObjectKind : std::uint8_t { okObject, okInherited, okInline };

struct TFormTextObject {
    TFormTextObjectKind Kind = okObject;
    QString Name; // may be empty: "object TTimer"
    QString ClassName;
    QString Index; // the child position written as "[n]", empty when none
    std::vector<TFormTextProperty> Properties;
    std::vector<TFormTextObject> Children;
    int Line = 0;

    // The last property of that path (ASCII case ignored), or none.
    const TFormTextProperty* FindProperty(QStringView name) const;
    // The direct child of that name (ASCII case ignored), or none.
    const TFormTextObject* FindChild(QStringView name) const;

    friend bool operator==(const TFormTextObject& a, const TFormTextObject& b);
};

// The platform's fixed float notation of form text: rounded to 16
// significant digits, written with 18 decimals ("0.100000001490116100").
QString FormTextFloat(double value);
// The integer of a form-text number token ("12", "-3", "$FF").
bool FormTextToInt64(const QString& token, std::int64_t& value);
// The value of a form-text float token (a type suffix c, d, s or f is allowed).
bool FormTextToDouble(const QString& token, double& value);

} // namespace kv
