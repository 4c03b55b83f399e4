#include "wrappers/ui/named_colors.h"

#include "platform/rtl/exceptions.h"
#include "platform/rtl/numbers.h"
#include "platform/rtl/reflection_builder.h"
#include "platform/ui/alpha_color.h"

namespace kv {

namespace {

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
    QString hex = sHexValue;
    if (const qsizetype at = hex.indexOf(u'#'); at >= 0) hex.remove(at, 1);
    auto pair = [&](int index) {
        // Read as "$" and two characters; a pair cut short is no number.
        const QString digits = u'$' + hex.mid(index, 2);
        if (digits.size() < 3)
            throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(digits));
        return std::uint32_t(StrToInt(digits)) & 0xFF;
    };
    const std::uint32_t r = pair(0), g = pair(2), b = pair(4);
    return 0xFF000000u | (r << 16) | (g << 8) | b;
}

KV_REFLECT(TkvAlphaColor) {
    c.Constructor("Create");
#define KV_COLOR_REFLECT(name) c.Field("kv" #name, &TkvAlphaColor::kv##name);
    KV_NAMED_COLORS(KV_COLOR_REFLECT)
#undef KV_COLOR_REFLECT
    c.Method("kvHexToColor", &TkvAlphaColor::kvHexToColor, {"sHexValue"});
}

} // namespace kv
