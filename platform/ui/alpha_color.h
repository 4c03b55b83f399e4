#pragma once
// Colours as the platform has them: 32-bit ARGB values (alpha in the top
// byte). A distinct type, so that type information can tell a colour from a
// plain number: form text writes colours as identifiers ("claWhite", or
// "x" and eight hexadecimal digits), scripts read them as Cardinal numbers.

#include "platform/rtl/reflection_values.h"

#include <QColor>
#include <QString>
#include <cstdint>
#include <utility>
#include <vector>

namespace kv {

enum TAlphaColor : std::uint32_t {};

constexpr TAlphaColor AlphaColor(std::uint32_t argb) {
    return static_cast<TAlphaColor>(argb);
}

// The named colours that the code uses; AlphaColorNames() has all of them.
namespace TAlphaColors {
constexpr TAlphaColor Null = AlphaColor(0x00000000);
constexpr TAlphaColor Alpha = AlphaColor(0xFF000000);
constexpr TAlphaColor Black = AlphaColor(0xFF000000);
constexpr TAlphaColor White = AlphaColor(0xFFFFFFFF);
constexpr TAlphaColor Red = AlphaColor(0xFFFF0000);
constexpr TAlphaColor Green = AlphaColor(0xFF008000);
constexpr TAlphaColor Lime = AlphaColor(0xFF00FF00);
constexpr TAlphaColor Blue = AlphaColor(0xFF0000FF);
constexpr TAlphaColor Gray = AlphaColor(0xFF808080);
constexpr TAlphaColor Lightgray = AlphaColor(0xFFD3D3D3);
constexpr TAlphaColor Deepskyblue = AlphaColor(0xFF00BFFF);
} // namespace TAlphaColors

inline int AlphaOf(TAlphaColor c) {
    return int((std::uint32_t(c) >> 24) & 0xFF);
}
inline int RedOf(TAlphaColor c) {
    return int((std::uint32_t(c) >> 16) & 0xFF);
}
inline int GreenOf(TAlphaColor c) {
    return int((std::uint32_t(c) >> 8) & 0xFF);
}
inline int BlueOf(TAlphaColor c) {
    return int(std::uint32_t(c) & 0xFF);
}
inline TAlphaColor MakeAlphaColor(int a, int r, int g, int b) {
    return AlphaColor((std::uint32_t(a & 0xFF) << 24) | (std::uint32_t(r & 0xFF) << 16) |
                      (std::uint32_t(g & 0xFF) << 8) | std::uint32_t(b & 0xFF));
}
// The colour with its alpha multiplied by opacity (0..1).
QColor ToQColor(TAlphaColor c, float opacity = 1);
TAlphaColor FromQColor(const QColor& c);

// The platform's named colours in its order, without the "cla" prefix
// ("Aliceblue", ..., "Null").
const std::vector<std::pair<QString, TAlphaColor>>& AlphaColorNames();
// "claWhite" for a named colour, else "x" and eight hex digits.
QString AlphaColorToIdent(TAlphaColor c);
// Accepts "claWhite" (case ignored), "xFF102030" and "#FF102030" / "#102030".
bool IdentToAlphaColor(const QString& ident, TAlphaColor& c);

const TTypeInfo* KvTypeInfo(const TAlphaColor*);

template <> struct TTypeTraits<TAlphaColor> {
    static const TTypeInfo* Type() { return KvTypeInfo(static_cast<const TAlphaColor*>(nullptr)); }
    static Variant ToVariant(const TAlphaColor& v) { return Variant::FromLongWord(std::uint32_t(v)); }
    static TAlphaColor FromVariant(const Variant& value) {
        return AlphaColor(static_cast<std::uint32_t>(value.Deref().AsInt64()));
    }
};

} // namespace kv
