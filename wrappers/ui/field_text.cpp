#include "wrappers/ui/field_text.h"

#include "platform/rtl/numbers.h"

namespace kv {

double FieldTextAsFloat(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || trimmed == u"+" || trimmed == u"-" || trimmed == u"INF") return 0;
    double value = 0;
    return TryStrToFloat(trimmed, value) ? value : 0;
}

bool FieldTextIsNull(TTypeOfField type, const QString& text) {
    const QString trimmed = text.trimmed();
    switch (type) {
    case taString: return trimmed.isEmpty();
    case taFloat: return trimmed.isEmpty() || trimmed == u"0" || FieldTextAsFloat(trimmed) == 0;
    default: return false;
    }
}

} // namespace kv
