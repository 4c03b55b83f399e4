#include "platform/rtl/hex_color.h"

#include "platform/rtl/exceptions.h"
#include "platform/rtl/numbers.h"

namespace kv {

std::uint32_t HexTextToAlphaColor(const QString& text) {
    QString hex = text;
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

} // namespace kv
