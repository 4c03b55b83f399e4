/*
 * Declares an object whose colour fields come from a single list. KV_NAMED_COLORS applies whatever
 * macro it is given to each name, so one list declares the fields here and also serves the code
 * that fills and publishes them. A name added to the list gets its field, value and script access
 * without further edits, provided the platform's colour table knows it; otherwise its value is 0.
 * The lookups happen in the constructor, and reading a colour later is a plain field access.
 */
#pragma once
// TkvAlphaColor: the platform's named colours as fields a script reads
// (kvAliceblue, kvLtGray, ..., kvNull), ARGB with alpha in the top byte,
// and kvHexToColor, which turns "#RRGGBB" into an opaque colour.

#include "platform/rtl/object.h"

#include <QString>
#include <cstdint>
#include <vector>

namespace kv {

// The fields in their declared order: the CSS colour keywords and the
// platform's own few, named as the platform names them.
#define KV_NAMED_COLORS(X)                                                                                   \
    X(Alpha)                                                                                                 \
    X(Aliceblue)                                                                                             \
    X(Antiquewhite)                                                                                          \
    X(Aqua) X(Aquamarine) X(Azure) X(Beige) X(Bisque) X(Black) X(Blanchedalmond) X(Blue) X(Blueviolet) X(    \
        Brown) X(Burlywood) X(Cadetblue) X(Chartreuse) X(Chocolate) X(Coral) X(Cornflowerblue) X(Cornsilk)   \
        X(Crimson) X(Cyan) X(Darkblue) X(Darkcyan) X(Darkgoldenrod) X(Darkgray) X(Darkgreen) X(Darkgrey) X(  \
            Darkkhaki) X(Darkmagenta) X(Darkolivegreen) X(Darkorange) X(Darkorchid) X(Darkred) X(Darksalmon) \
            X(Darkseagreen) X(Darkslateblue) X(Darkslategray) X(Darkslategrey) X(Darkturquoise) X(           \
                Darkviolet) X(Deeppink) X(Deepskyblue) X(Dimgray) X(Dimgrey) X(Dodgerblue) X(Firebrick)      \
                X(Floralwhite) X(Forestgreen) X(Fuchsia) X(Gainsboro) X(Ghostwhite) X(Gold) X(Goldenrod) X(  \
                    Gray) X(Green) X(Greenyellow) X(Grey) X(Honeydew) X(Hotpink) X(Indianred) X(Indigo)      \
                    X(Ivory) X(Khaki) X(Lavender) X(Lavenderblush) X(Lawngreen) X(Lemonchiffon) X(Lightblue) \
                        X(Lightcoral) X(Lightcyan) X(Lightgoldenrodyellow) X(Lightgray) X(Lightgreen) X(     \
                            Lightgrey) X(Lightpink) X(Lightsalmon)                                           \
                            X(Lightseagreen) X(Lightskyblue) X(Lightslategray) X(Lightslategrey) X(          \
                                Lightsteelblue) X(Lightyellow) X(LtGray) X(MedGray) X(DkGray) X(MoneyGreen)  \
                                X(LegacySkyBlue) X(Cream) X(Lime) X(                                         \
                                    Limegreen) X(Linen) X(Magenta) X(Maroon) X(Mediumaquamarine)             \
                                    X(Mediumblue) X(Mediumorchid) X(Mediumpurple) X(Mediumseagreen) X(       \
                                        Mediumslateblue) X(Mediumspringgreen) X(Mediumturquoise)             \
                                        X(Mediumvioletred) X(Midnightblue) X(                                \
                                            Mintcream) X(Mistyrose) X(Moccasin)                              \
                                            X(Navajowhite) X(Navy) X(Oldlace) X(Olive) X(Olivedrab) X(       \
                                                Orange) X(Orangered) X(Orchid) X(Palegoldenrod) X(Palegreen) \
                                                X(Paleturquoise) X(Palevioletred) X(Papayawhip)              \
                                                    X(Peachpuff) X(Peru) X(Pink) X(Plum) X(Powderblue) X(    \
                                                        Purple) X(Red) X(Rosybrown) X(Royalblue)             \
                                                        X(Saddlebrown) X(Salmon) X(                          \
                                                            Sandybrown) X(Seagreen) X(Seashell) X(Sienna)    \
                                                            X(Silver) X(Skyblue) X(Slateblue) X(Slategray)   \
                                                                X(Slategrey) X(Snow) X(Springgreen)          \
                                                                    X(Steelblue)                             \
                                                                        X(Tan) X(Teal) X(Thistle) X(Tomato)  \
                                                                            X(Turquoise) X(Violet) X(Wheat)  \
                                                                                X(White) X(Whitesmoke)       \
                                                                                    X(Yellow) X(Yellowgreen) \
                                                                                        X(Null)

// The classes of this file, for the registries.
const std::vector<TClass>& NamedColorClasses();

// Each object carries its own copy of the colours as public, writable fields, so a changed field
// affects that object alone and not the platform's table. The hex conversion is const and uses
// none of the fields, so its result does not depend on them.
class TkvAlphaColor : public TObject {
    KV_OBJECT(TkvAlphaColor, TObject)
public:
    // Looks up each listed name with a linear search of the platform's table, so constructing an
    // object costs far more than reading a colour from it. Code that needs several colours does
    // better to keep one object than to make one for each.
    TkvAlphaColor();

    // "#RRGGBB" (the first "#" optional) as FFRRGGBB; what follows the six
    // digits is ignored. EConvertError for fewer digits or a pair that is
    // not hexadecimal.
    std::uint32_t kvHexToColor(const QString& sHexValue) const;

// X(Red) becomes "std::uint32_t kvRed = 0;", with the semicolon inside the macro, which is why the
// list has no separators. The zero is in place before the constructor's body assigns the looked-up
// value.
#define KV_COLOR_FIELD(name) std::uint32_t kv##name = 0;
    // Names in the list must be unique, since a repeated one would declare the same member twice
    // and fail to compile. Darkgray and Darkgrey can stand together because their spellings
    // differ. Two names differing only in letter case would compile but get the same colour, as
    // the lookup ignores case.
    KV_NAMED_COLORS(KV_COLOR_FIELD)
#undef KV_COLOR_FIELD
};

} // namespace kv
