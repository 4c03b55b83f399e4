/*
 * Carries typed property access through a Variant: getters call GetValue on the property record
 * and convert the result where needed, setters build a Variant of a fitting kind for SetValue.
 * Method references bypass the Variant and use their own pair of calls.
 */
#include "platform/rtl/reflection_published.h"

namespace kv {

// A Boolean is forced to 0 or 1 here instead of relying on how the Variant turns true into a
// number.
std::int64_t GetOrdProp(TObject* instance, const TPropertyInfo* prop) {
    const Variant v = prop->GetValue(instance);
    switch (prop->Kind()) {
    case TTypeKind::tkChar:
    case TTypeKind::tkWChar: return detail::VariantToWideChar(v);
    case TTypeKind::tkEnumeration:
        return prop->PropertyType()->IsBoolean() ? (v.AsBoolean() ? 1 : 0) : v.AsInt64();
    default: return v.AsInt64();
    }
}

void SetOrdProp(TObject* instance, const TPropertyInfo* prop, std::int64_t value) {
    switch (prop->Kind()) {
    case TTypeKind::tkChar:
    // A character travels as a one-character string, so 65 is written as "A"; the cast keeps the
    // low 16 bits of the value.
    case TTypeKind::tkWChar: prop->SetValue(instance, Variant(QString(QChar(char16_t(value))))); return;
    case TTypeKind::tkEnumeration:
        if (prop->PropertyType()->IsBoolean()) {
            prop->SetValue(instance, Variant(value != 0));
            return;
        }
        break;
    default: break;
    }
    // Enumerations other than Boolean end up here and go as their ordinal.
    prop->SetValue(instance, Variant::FromInt64(value));
}

double GetFloatProp(TObject* instance, const TPropertyInfo* prop) {
    return prop->GetValue(instance).AsDouble();
}
void SetFloatProp(TObject* instance, const TPropertyInfo* prop, double value) {
    prop->SetValue(instance, Variant(value));
}

QString GetStrProp(TObject* instance, const TPropertyInfo* prop) {
    return prop->GetValue(instance).AsString();
}
void SetStrProp(TObject* instance, const TPropertyInfo* prop, const QString& value) {
    prop->SetValue(instance, Variant(value));
}

QString GetWideStrProp(TObject* instance, const TPropertyInfo* prop) {
    return prop->GetValue(instance).AsString();
}
void SetWideStrProp(TObject* instance, const TPropertyInfo* prop, const QString& value) {
    // The OLE string kind is the one difference from SetStrProp; both getters read alike.
    prop->SetValue(instance, Variant::FromOleStr(value));
}

Variant GetVariantProp(TObject* instance, const TPropertyInfo* prop) {
    return prop->GetValue(instance);
}
void SetVariantProp(TObject* instance, const TPropertyInfo* prop, const Variant& value) {
    prop->SetValue(instance, value);
}

std::int64_t GetInt64Prop(TObject* instance, const TPropertyInfo* prop) {
    return prop->GetValue(instance).AsInt64();
}
void SetInt64Prop(TObject* instance, const TPropertyInfo* prop, std::int64_t value) {
    prop->SetValue(instance, Variant::FromInt64(value));
}

TMethod GetMethodProp(TObject* instance, const TPropertyInfo* prop) {
    return prop->GetMethodValue(instance);
}
void SetMethodProp(TObject* instance, const TPropertyInfo* prop, const TMethod& value) {
    prop->SetMethodValue(instance, value);
}

QString GetEnumName(const TTypeInfo* enumType, int ordinal) {
    // A type record that is null or has no EnumType gives the empty text, as an ordinal out of
    // range does.
    return enumType && enumType->EnumType ? enumType->EnumType->NameOf(ordinal) : QString();
}

int GetEnumValue(const TTypeInfo* enumType, const QString& name) {
    return enumType && enumType->EnumType ? enumType->EnumType->OrdinalOf(name) : -1;
}

} // namespace kv
