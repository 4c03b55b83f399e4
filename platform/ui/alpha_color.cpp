/*
 * Converts alpha colours to and from Qt colours and to and from text. One table of names serves
 * both text directions: writing takes the first name with the same value and falls back to
 * hexadecimal, while reading accepts a name with the cla prefix or hexadecimal digits. The two
 * small adapters at the end wrap these conversions as integer callbacks for the type descriptor,
 * so code working through reflection uses the same texts.
 */
#include "platform/ui/alpha_color.h"

#include "platform/rtl/integer_consts.h"
#include "platform/rtl/names.h"
#include "platform/rtl/reflection_types.h"

namespace kv {

// The opacity multiplies the colour's own alpha and does not replace it, so a half-transparent
// colour drawn at half opacity ends near a quarter. Red, green and blue pass unchanged.
QColor ToQColor(TAlphaColor c, float opacity) {
    // Opacity outside 0 to 1 is clamped first, which keeps the product within the 0 to 255 that
    // QColor accepts for alpha.
    const float a = AlphaOf(c) * (opacity < 0 ? 0 : opacity > 1 ? 1 : opacity);
    // Adding a half before the cast rounds to the nearest integer: 255 at opacity 0.5 is 127.5 and
    // becomes 128, where a plain cast would give 127.
    return QColor(RedOf(c), GreenOf(c), BlueOf(c), int(a + 0.5f));
}

// The way back has no opacity to undo: one that ToQColor applied has become part of the alpha.
TAlphaColor FromQColor(const QColor& c) {
    // Alpha goes first here but last in the QColor constructor above; swapping the orders would
    // mix up the channels without a compile error.
    return MakeAlphaColor(c.alpha(), c.red(), c.green(), c.blue());
}

// The order of the entries matters for values with several names, because AlphaColorToIdent
// returns the first match. Aqua comes before Cyan, Fuchsia before Magenta and Gray before Grey and
// DkGray, so the earlier name is the one written. LtGray also precedes Silver, so 0xFFC0C0C0 is
// written as claLtGray. Reading finds the later names as well. Re-sorting the table would change
// the texts written, though not the colours read.
const std::vector<std::pair<QString, TAlphaColor>>& AlphaColorNames() {
    // Built once, on the first call, and kept until the program ends, so callers may hold on to
    // the returned reference. The names stand without the cla prefix, which the two conversions
    // add and remove.
    static const std::vector<std::pair<QString, TAlphaColor>> names = {
        {QStringLiteral("Alpha"), AlphaColor(0xFF000000)},
        {QStringLiteral("Aliceblue"), AlphaColor(0xFFF0F8FF)},
        {QStringLiteral("Antiquewhite"), AlphaColor(0xFFFAEBD7)},
        {QStringLiteral("Aqua"), AlphaColor(0xFF00FFFF)},
        {QStringLiteral("Aquamarine"), AlphaColor(0xFF7FFFD4)},
        {QStringLiteral("Azure"), AlphaColor(0xFFF0FFFF)},
        {QStringLiteral("Beige"), AlphaColor(0xFFF5F5DC)},
        {QStringLiteral("Bisque"), AlphaColor(0xFFFFE4C4)},
        {QStringLiteral("Black"), AlphaColor(0xFF000000)},
        {QStringLiteral("Blanchedalmond"), AlphaColor(0xFFFFEBCD)},
        {QStringLiteral("Blue"), AlphaColor(0xFF0000FF)},
        {QStringLiteral("Blueviolet"), AlphaColor(0xFF8A2BE2)},
        {QStringLiteral("Brown"), AlphaColor(0xFFA52A2A)},
        {QStringLiteral("Burlywood"), AlphaColor(0xFFDEB887)},
        {QStringLiteral("Cadetblue"), AlphaColor(0xFF5F9EA0)},
        {QStringLiteral("Chartreuse"), AlphaColor(0xFF7FFF00)},
        {QStringLiteral("Chocolate"), AlphaColor(0xFFD2691E)},
        {QStringLiteral("Coral"), AlphaColor(0xFFFF7F50)},
        {QStringLiteral("Cornflowerblue"), AlphaColor(0xFF6495ED)},
        {QStringLiteral("Cornsilk"), AlphaColor(0xFFFFF8DC)},
        {QStringLiteral("Crimson"), AlphaColor(0xFFDC143C)},
        {QStringLiteral("Cyan"), AlphaColor(0xFF00FFFF)},
        {QStringLiteral("Darkblue"), AlphaColor(0xFF00008B)},
        {QStringLiteral("Darkcyan"), AlphaColor(0xFF008B8B)},
        {QStringLiteral("Darkgoldenrod"), AlphaColor(0xFFB8860B)},
        {QStringLiteral("Darkgray"), AlphaColor(0xFFA9A9A9)},
        {QStringLiteral("Darkgreen"), AlphaColor(0xFF006400)},
        {QStringLiteral("Darkgrey"), AlphaColor(0xFFA9A9A9)},
        {QStringLiteral("Darkkhaki"), AlphaColor(0xFFBDB76B)},
        {QStringLiteral("Darkmagenta"), AlphaColor(0xFF8B008B)},
        {QStringLiteral("Darkolivegreen"), AlphaColor(0xFF556B2F)},
        {QStringLiteral("Darkorange"), AlphaColor(0xFFFF8C00)},
        {QStringLiteral("Darkorchid"), AlphaColor(0xFF9932CC)},
        {QStringLiteral("Darkred"), AlphaColor(0xFF8B0000)},
        {QStringLiteral("Darksalmon"), AlphaColor(0xFFE9967A)},
        {QStringLiteral("Darkseagreen"), AlphaColor(0xFF8FBC8F)},
        {QStringLiteral("Darkslateblue"), AlphaColor(0xFF483D8B)},
        {QStringLiteral("Darkslategray"), AlphaColor(0xFF2F4F4F)},
        {QStringLiteral("Darkslategrey"), AlphaColor(0xFF2F4F4F)},
        {QStringLiteral("Darkturquoise"), AlphaColor(0xFF00CED1)},
        {QStringLiteral("Darkviolet"), AlphaColor(0xFF9400D3)},
        {QStringLiteral("Deeppink"), AlphaColor(0xFFFF1493)},
        {QStringLiteral("Deepskyblue"), AlphaColor(0xFF00BFFF)},
        {QStringLiteral("Dimgray"), AlphaColor(0xFF696969)},
        {QStringLiteral("Dimgrey"), AlphaColor(0xFF696969)},
        {QStringLiteral("Dodgerblue"), AlphaColor(0xFF1E90FF)},
        {QStringLiteral("Firebrick"), AlphaColor(0xFFB22222)},
        {QStringLiteral("Floralwhite"), AlphaColor(0xFFFFFAF0)},
        {QStringLiteral("Forestgreen"), AlphaColor(0xFF228B22)},
        {QStringLiteral("Fuchsia"), AlphaColor(0xFFFF00FF)},
        {QStringLiteral("Gainsboro"), AlphaColor(0xFFDCDCDC)},
        {QStringLiteral("Ghostwhite"), AlphaColor(0xFFF8F8FF)},
        {QStringLiteral("Gold"), AlphaColor(0xFFFFD700)},
        {QStringLiteral("Goldenrod"), AlphaColor(0xFFDAA520)},
        {QStringLiteral("Gray"), AlphaColor(0xFF808080)},
        {QStringLiteral("Green"), AlphaColor(0xFF008000)},
        {QStringLiteral("Greenyellow"), AlphaColor(0xFFADFF2F)},
        {QStringLiteral("Grey"), AlphaColor(0xFF808080)},
        {QStringLiteral("Honeydew"), AlphaColor(0xFFF0FFF0)},
        {QStringLiteral("Hotpink"), AlphaColor(0xFFFF69B4)},
        {QStringLiteral("Indianred"), AlphaColor(0xFFCD5C5C)},
        {QStringLiteral("Indigo"), AlphaColor(0xFF4B0082)},
        {QStringLiteral("Ivory"), AlphaColor(0xFFFFFFF0)},
        {QStringLiteral("Khaki"), AlphaColor(0xFFF0E68C)},
        {QStringLiteral("Lavender"), AlphaColor(0xFFE6E6FA)},
        {QStringLiteral("Lavenderblush"), AlphaColor(0xFFFFF0F5)},
        {QStringLiteral("Lawngreen"), AlphaColor(0xFF7CFC00)},
        {QStringLiteral("Lemonchiffon"), AlphaColor(0xFFFFFACD)},
        {QStringLiteral("Lightblue"), AlphaColor(0xFFADD8E6)},
        {QStringLiteral("Lightcoral"), AlphaColor(0xFFF08080)},
        {QStringLiteral("Lightcyan"), AlphaColor(0xFFE0FFFF)},
        {QStringLiteral("Lightgoldenrodyellow"), AlphaColor(0xFFFAFAD2)},
        {QStringLiteral("Lightgray"), AlphaColor(0xFFD3D3D3)},
        {QStringLiteral("Lightgreen"), AlphaColor(0xFF90EE90)},
        {QStringLiteral("Lightgrey"), AlphaColor(0xFFD3D3D3)},
        {QStringLiteral("Lightpink"), AlphaColor(0xFFFFB6C1)},
        {QStringLiteral("Lightsalmon"), AlphaColor(0xFFFFA07A)},
        {QStringLiteral("Lightseagreen"), AlphaColor(0xFF20B2AA)},
        {QStringLiteral("Lightskyblue"), AlphaColor(0xFF87CEFA)},
        {QStringLiteral("Lightslategray"), AlphaColor(0xFF778899)},
        {QStringLiteral("Lightslategrey"), AlphaColor(0xFF778899)},
        {QStringLiteral("Lightsteelblue"), AlphaColor(0xFFB0C4DE)},
        {QStringLiteral("Lightyellow"), AlphaColor(0xFFFFFFE0)},
        {QStringLiteral("LtGray"), AlphaColor(0xFFC0C0C0)},
        {QStringLiteral("MedGray"), AlphaColor(0xFFA0A0A0)},
        {QStringLiteral("DkGray"), AlphaColor(0xFF808080)},
        {QStringLiteral("MoneyGreen"), AlphaColor(0xFFC0DCC0)},
        {QStringLiteral("LegacySkyBlue"), AlphaColor(0xFFF0CAA6)},
        {QStringLiteral("Cream"), AlphaColor(0xFFF0FBFF)},
        {QStringLiteral("Lime"), AlphaColor(0xFF00FF00)},
        {QStringLiteral("Limegreen"), AlphaColor(0xFF32CD32)},
        {QStringLiteral("Linen"), AlphaColor(0xFFFAF0E6)},
        {QStringLiteral("Magenta"), AlphaColor(0xFFFF00FF)},
        {QStringLiteral("Maroon"), AlphaColor(0xFF800000)},
        {QStringLiteral("Mediumaquamarine"), AlphaColor(0xFF66CDAA)},
        {QStringLiteral("Mediumblue"), AlphaColor(0xFF0000CD)},
        {QStringLiteral("Mediumorchid"), AlphaColor(0xFFBA55D3)},
        {QStringLiteral("Mediumpurple"), AlphaColor(0xFF9370DB)},
        {QStringLiteral("Mediumseagreen"), AlphaColor(0xFF3CB371)},
        {QStringLiteral("Mediumslateblue"), AlphaColor(0xFF7B68EE)},
        {QStringLiteral("Mediumspringgreen"), AlphaColor(0xFF00FA9A)},
        {QStringLiteral("Mediumturquoise"), AlphaColor(0xFF48D1CC)},
        {QStringLiteral("Mediumvioletred"), AlphaColor(0xFFC71585)},
        {QStringLiteral("Midnightblue"), AlphaColor(0xFF191970)},
        {QStringLiteral("Mintcream"), AlphaColor(0xFFF5FFFA)},
        {QStringLiteral("Mistyrose"), AlphaColor(0xFFFFE4E1)},
        {QStringLiteral("Moccasin"), AlphaColor(0xFFFFE4B5)},
        {QStringLiteral("Navajowhite"), AlphaColor(0xFFFFDEAD)},
        {QStringLiteral("Navy"), AlphaColor(0xFF000080)},
        {QStringLiteral("Oldlace"), AlphaColor(0xFFFDF5E6)},
        {QStringLiteral("Olive"), AlphaColor(0xFF808000)},
        {QStringLiteral("Olivedrab"), AlphaColor(0xFF6B8E23)},
        {QStringLiteral("Orange"), AlphaColor(0xFFFFA500)},
        {QStringLiteral("Orangered"), AlphaColor(0xFFFF4500)},
        {QStringLiteral("Orchid"), AlphaColor(0xFFDA70D6)},
        {QStringLiteral("Palegoldenrod"), AlphaColor(0xFFEEE8AA)},
        {QStringLiteral("Palegreen"), AlphaColor(0xFF98FB98)},
        {QStringLiteral("Paleturquoise"), AlphaColor(0xFFAFEEEE)},
        {QStringLiteral("Palevioletred"), AlphaColor(0xFFDB7093)},
        {QStringLiteral("Papayawhip"), AlphaColor(0xFFFFEFD5)},
        {QStringLiteral("Peachpuff"), AlphaColor(0xFFFFDAB9)},
        {QStringLiteral("Peru"), AlphaColor(0xFFCD853F)},
        {QStringLiteral("Pink"), AlphaColor(0xFFFFC0CB)},
        {QStringLiteral("Plum"), AlphaColor(0xFFDDA0DD)},
        {QStringLiteral("Powderblue"), AlphaColor(0xFFB0E0E6)},
        {QStringLiteral("Purple"), AlphaColor(0xFF800080)},
        {QStringLiteral("Red"), AlphaColor(0xFFFF0000)},
        {QStringLiteral("Rosybrown"), AlphaColor(0xFFBC8F8F)},
        {QStringLiteral("Royalblue"), AlphaColor(0xFF4169E1)},
        {QStringLiteral("Saddlebrown"), AlphaColor(0xFF8B4513)},
        {QStringLiteral("Salmon"), AlphaColor(0xFFFA8072)},
        {QStringLiteral("Sandybrown"), AlphaColor(0xFFF4A460)},
        {QStringLiteral("Seagreen"), AlphaColor(0xFF2E8B57)},
        {QStringLiteral("Seashell"), AlphaColor(0xFFFFF5EE)},
        {QStringLiteral("Sienna"), AlphaColor(0xFFA0522D)},
        {QStringLiteral("Silver"), AlphaColor(0xFFC0C0C0)},
        {QStringLiteral("Skyblue"), AlphaColor(0xFF87CEEB)},
        {QStringLiteral("Slateblue"), AlphaColor(0xFF6A5ACD)},
        {QStringLiteral("Slategray"), AlphaColor(0xFF708090)},
        {QStringLiteral("Slategrey"), AlphaColor(0xFF708090)},
        {QStringLiteral("Snow"), AlphaColor(0xFFFFFAFA)},
        {QStringLiteral("Springgreen"), AlphaColor(0xFF00FF7F)},
        {QStringLiteral("Steelblue"), AlphaColor(0xFF4682B4)},
        {QStringLiteral("Tan"), AlphaColor(0xFFD2B48C)},
        {QStringLiteral("Teal"), AlphaColor(0xFF008080)},
        {QStringLiteral("Thistle"), AlphaColor(0xFFD8BFD8)},
        {QStringLiteral("Tomato"), AlphaColor(0xFFFF6347)},
        {QStringLiteral("Turquoise"), AlphaColor(0xFF40E0D0)},
        {QStringLiteral("Violet"), AlphaColor(0xFFEE82EE)},
        {QStringLiteral("Wheat"), AlphaColor(0xFFF5DEB3)},
        {QStringLiteral("White"), AlphaColor(0xFFFFFFFF)},
        {QStringLiteral("Whitesmoke"), AlphaColor(0xFFF5F5F5)},
        {QStringLiteral("Yellow"), AlphaColor(0xFFFFFF00)},
        {QStringLiteral("Yellowgreen"), AlphaColor(0xFF9ACD32)},
        {QStringLiteral("Null"), AlphaColor(0x00000000)},
    };
    return names;
}

// Every value gets a text that IdentToAlphaColor reads back to the same value, through a name or
// through eight hexadecimal digits.
QString AlphaColorToIdent(TAlphaColor c) {
    // The whole 32-bit value has to match, alpha included: opaque red is claRed, but red with
    // alpha 0x80 matches no entry and is written as x80FF0000.
    for (const auto& [name, value] : AlphaColorNames()) {
        // "Alpha" names the opaque black that is written as claBlack.
        if (value == c && name != u"Alpha") return QStringLiteral("cla") + name;
    }
    // The number is padded with zeros to eight digits, so a small alpha is not lost: 0x00000001
    // gives x00000001. The upper-casing applies to the digits alone, as the call binds before the
    // plus, and the leading x stays small.
    return u'x' + QStringLiteral("%1").arg(std::uint32_t(c), 8, 16, QChar(u'0')).toUpper();
}

// Returns false for text it cannot read and leaves c untouched then, so a caller may keep a
// default in it.
bool IdentToAlphaColor(const QString& ident, TAlphaColor& c) {
    // Requires at least one character after the prefix; the bare text cla falls through to the end
    // and fails.
    if (ident.size() > 3 && SameName(QStringView(ident).left(3), u"cla")) {
        // Views into ident avoid copying the text, and ident outlives them for the length of this
        // call.
        const QStringView name = QStringView(ident).mid(3);
        for (const auto& [n, value] : AlphaColorNames())
            if (SameName(n, name)) {
                c = value;
                return true;
            }
        // A text with the prefix but an unknown name fails here and is not tried as hexadecimal.
        return false;
    }
    // Writing uses the small x only, but reading also takes a capital X and the # form.
    if (ident.size() > 1 && (ident[0] == u'x' || ident[0] == u'X' || ident[0] == u'#')) {
        bool ok = false;
        const QStringView digits = QStringView(ident).mid(1);
        // Eight digits carry the alpha and six leave it out; other lengths, such as a three-digit
        // short form, are refused. Eight hexadecimal digits fill 32 bits exactly, so the number
        // cannot overflow.
        if (digits.size() != 8 && digits.size() != 6) return false;
        std::uint32_t v = digits.toUInt(&ok, 16);
        // The length alone proves nothing about the characters: xGG0000 has six of them but fails
        // to parse.
        if (!ok) return false;
        // Six digits mean an opaque colour: #00FF00 becomes 0xFF00FF00. With eight the alpha is
        // taken as written, so x0000FF00 stays fully transparent.
        if (digits.size() == 6) v |= 0xFF000000u;
        c = AlphaColor(v);
        return true;
    }
    return false;
}

namespace {

// Adapts the reader to the callback form, which works on 64-bit integers; value is set only on
// success.
bool IdentToInt(const QString& ident, std::int64_t& value) {
    TAlphaColor c;
    if (!IdentToAlphaColor(ident, c)) return false;
    // Going through an unsigned 32-bit type keeps the widened number positive: white becomes
    // 4294967295 and not -1.
    value = std::uint32_t(c);
    return true;
}

// The counterpart of IdentToInt, passed along with it to the type descriptor below.
bool IntToIdent(std::int64_t value, QString& ident) {
    // The cast keeps the low 32 bits, so -1 and 4294967295 both give claWhite.
    ident = AlphaColorToIdent(AlphaColor(static_cast<std::uint32_t>(value)));
    // Cannot fail, since a colour without a name still has its hexadecimal text.
    return true;
}

} // namespace

// The pointer parameter is unnamed and not read; its type alone selects this overload, so a null
// pointer of that type is enough.
const TTypeInfo* KvTypeInfo(const TAlphaColor*) {
    // Created on the first call and shared by all later ones, so each caller gets the same
    // descriptor address. The two callbacks give this integer type its colour texts.
    static const TTypeInfo* type =
        MakeIntegerTypeWithConsts("TAlphaColor", 4, TOrdType::otULong, &IdentToInt, &IntToIdent);
    return type;
}

} // namespace kv
