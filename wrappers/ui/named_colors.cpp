/*
 * Fills the colour fields by looking their names up in the platform's colour table, and publishes
 * them for scripts. The constructor and the reflection both expand KV_NAMED_COLORS, so they cover
 * the same fields.
 */
#include "wrappers/ui/named_colors.h"

#include "platform/rtl/hex_color.h"
#include "platform/rtl/reflection_builder.h"
#include "platform/ui/alpha_color.h"

namespace kv {

namespace {

// Letter case is ignored, so LtGray also matches "ltgray". A name the table lacks gives 0, which
// reads as a fully transparent black.
std::uint32_t NamedColor(const char* name) {
    const QString wanted = QString::fromLatin1(name);
    for (const auto& [platformName, color] : AlphaColorNames())
        if (platformName.compare(wanted, Qt::CaseInsensitive) == 0) return std::uint32_t(color);
    return 0;
}

} // namespace

const std::vector<TClass>& NamedColorClasses() {
    static const std::vector<TClass> classes = {TkvAlphaColor::StaticClass()};
    return classes;
}

TkvAlphaColor::TkvAlphaColor() {
#define KV_COLOR_INIT(name) kv##name = NamedColor(#name);
    KV_NAMED_COLORS(KV_COLOR_INIT)
#undef KV_COLOR_INIT
}

std::uint32_t TkvAlphaColor::kvHexToColor(const QString& sHexValue) const {
    return HexTextToAlphaColor(sHexValue);
}

KV_REFLECT(TkvAlphaColor) {
    c.Constructor("Create");
#define KV_COLOR_REFLECT(name) c.Field("kv" #name, &TkvAlphaColor::kv##name);
    KV_NAMED_COLORS(KV_COLOR_REFLECT)
#undef KV_COLOR_REFLECT
    c.Method("kvHexToColor", &TkvAlphaColor::kvHexToColor, {"sHexValue"});
}

} // namespace kv
