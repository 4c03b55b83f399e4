/*
 * Keeps a list of column descriptions with unique names and turns a description into a field. Add
 * and SetName look for duplicates through IndexOf, whose linear, case-insensitive search also
 * serves the finders. FindDef answers nullptr for an unknown name where Find raises. CreateField
 * has CreateFieldOfType choose the class, then copies name, size and required flag.
 */
#include "platform/data/field_defs.h"

#include "platform/data/database_error.h"
#include "platform/data/field.h"
#include "platform/rtl/strings.h"

namespace kv {

void TFieldDef::SetName(const QString& value) {
    if (auto* defs = ObjectAs<TFieldDefs>(Collection())) {
        const int other = defs->IndexOf(value);
        // A match on the definition itself is allowed, so "id" can be renamed to "ID". A
        // definition outside a TFieldDefs list is not checked.
        if (other >= 0 && other != Index())
            DatabaseError(QStringLiteral("Duplicate field name '%1'").arg(value));
    }
    FName = value;
}

TField* TFieldDef::CreateField(TComponent* owner) const {
    // Caught here, the error can name the field; CreateFieldOfType knows just the type.
    if (FDataType == ftUnknown) DatabaseError(QStringLiteral("Field '%1' is of an unknown type").arg(FName));
    TField* field = CreateFieldOfType(FDataType, owner);
    field->SetFieldName(FName);
    // Size 0 keeps what the field's constructor chose, such as 20 for a TStringField.
    if (FSize > 0) field->SetSize(FSize);
    field->SetRequired(FRequired);
    return field;
}

TFieldDef* TFieldDefs::Add(const QString& name, TFieldType dataType, int size, bool required) {
    // Checking before AddFieldDef keeps a refused name from leaving an unnamed item in the list.
    if (IndexOf(name) >= 0) DatabaseError(QStringLiteral("Duplicate field name '%1'").arg(name));
    TFieldDef* def = AddFieldDef();
    def->SetName(name);
    def->SetDataType(dataType);
    def->SetSize(size);
    def->SetRequired(required);
    return def;
}

int TFieldDefs::IndexOf(const QString& name) const {
    for (int i = 0; i < Count(); ++i)
        if (SameText(Items(i)->Name(), name)) return i;
    return -1;
}

TFieldDef* TFieldDefs::FindDef(const QString& name) const {
    const int i = IndexOf(name);
    return i < 0 ? nullptr : Items(i);
}

TFieldDef* TFieldDefs::Find(const QString& name) const {
    TFieldDef* def = FindDef(name);
    if (!def) DatabaseError(QStringLiteral("Field '%1' not found").arg(name));
    return def;
}

} // namespace kv

#include "platform/rtl/reflection_builder.h"

namespace kv {

KV_REFLECT(TFieldDef) {
    c.Published("Name", &TFieldDef::Name, &TFieldDef::SetName);
    c.Published("DataType", &TFieldDef::DataType, &TFieldDef::SetDataType);
    c.Published("Size", &TFieldDef::Size, &TFieldDef::SetSize);
    c.Published("Required", &TFieldDef::Required, &TFieldDef::SetRequired);
}

KV_REFLECT(TFieldDefs) {
    c.Property("Count", &TFieldDefs::Count);
    c.Method("Clear", &TFieldDefs::Clear);
    c.Method("AddFieldDef", &TFieldDefs::AddFieldDef);
    // Default arguments are lost through a member pointer, so lambdas supply the two shorter
    // forms.
    c.Method("Add", [](TFieldDefs* self, const QString& name, TFieldType type) { self->Add(name, type); },
             {"Name", "DataType"});
    c.Method(
        "Add",
        [](TFieldDefs* self, const QString& name, TFieldType type, int size) { self->Add(name, type, size); },
        {"Name", "DataType", "Size"});
    c.Method("Add", &TFieldDefs::Add, {"Name", "DataType", "Size", "Required"});
    c.IndexedProperty("Items", &TFieldDefs::Items, nullptr, {"Index"}, true);
    c.Method("IndexOf", &TFieldDefs::IndexOf, {"Name"});
    c.Method("Find", &TFieldDefs::Find, {"Name"});
}

} // namespace kv
