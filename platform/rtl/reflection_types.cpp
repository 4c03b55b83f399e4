/*
 * Converts between enumeration names and ordinals by position in ElementNames, offset by MinValue,
 * and fills short strings.
 */
#include "platform/rtl/reflection_types.h"

#include "platform/rtl/reflection_names.h"

#include <algorithm>
#include <cstring>

namespace kv {

int TEnumTypeInfo::OrdinalOf(const QString& name) const {
    if (name.isEmpty()) return -1;
    // The first of equal names wins; with MinValue 5, the name at index 2 gives 7.
    for (qsizetype k = 0; k < ElementNames.size(); ++k)
        if (SameName(ElementNames[k], name)) return MinValue + static_cast<int>(k);
    return -1;
}

QString TEnumTypeInfo::NameOf(int ordinal) const {
    const int k = ordinal - MinValue;
    return k >= 0 && k < ElementNames.size() ? ElementNames[k] : QString();
}

// Follows BaseType to its end, so an alias of Boolean counts whatever its own name.
bool TEnumTypeInfo::IsBoolean() const {
    for (const TEnumTypeInfo* t = this; t; t = t->BaseType)
        for (const char16_t* name : {u"Boolean", u"ByteBool", u"WordBool", u"LongBool"})
            if (SameName(t->Name, QStringView(name))) return true;
    return false;
}

void ShortString::Assign(const QByteArray& bytes) {
    // 300 bytes are cut to 255, the most the length byte can hold.
    Length = static_cast<std::uint8_t>(std::min<qsizetype>(bytes.size(), 255));
    std::memcpy(Chars, bytes.constData(), Length);
}

} // namespace kv
