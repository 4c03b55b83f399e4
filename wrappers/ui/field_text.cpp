/*
 * Reads typed text as a number and judges by field type whether it counts as null.
 */
#include "wrappers/ui/field_text.h"

#include "platform/base/typed_numbers.h"

namespace kv {

double FieldTextAsFloat(const QString& text) {
    const TTypedNumber number = ReadTypedNumber(text);
    return number.IsNumber() ? number.Value : 0;
}

bool FieldTextIsNull(TTypeOfField type, const QString& text) {
    const QString trimmed = text.trimmed();
    switch (type) {
    case taString: return trimmed.isEmpty();
    // Unreadable text counts as null too, since it reads as 0.
    case taFloat: return trimmed.isEmpty() || trimmed == u"0" || FieldTextAsFloat(trimmed) == 0;
    default: return false;
    }
}

} // namespace kv
