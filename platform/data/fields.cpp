/*
 * Looks up a dataset's fields by position or name, frees them, and exposes the list to reflection.
 * Name lookups scan the list in order, so the first field wins when names repeat; FindField
 * answers null for a missing name, while FieldByName builds on it and raises.
 */
#include "platform/data/fields.h"

#include "platform/data/database_error.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/rtl/lists.h"
#include "platform/rtl/strings.h"

namespace kv {

TFields::~TFields() {
    Clear();
}

TField* TFields::Fields(int index) const {
    if (index < 0 || index >= Count()) RaiseListIndexError(index);
    return FList[static_cast<std::size_t>(index)];
}

int TFields::IndexOf(const TField* field) const {
    for (std::size_t i = 0; i < FList.size(); ++i)
        if (FList[i] == field) return static_cast<int>(i);
    return -1;
}

TField* TFields::FindField(const QString& name) const {
    for (TField* f : FList)
        if (SameText(f->FieldName(), name)) return f;
    return nullptr;
}

TField* TFields::FieldByName(const QString& name) const {
    TField* f = FindField(name);
    if (!f) DatabaseError(QStringLiteral("Field '%1' not found").arg(name), FDataSet);
    return f;
}

void TFields::Clear() {
    // The list is emptied before the first delete, so a field destructor that reaches back to it
    // finds no freed entries.
    std::vector<TField*> fields;
    fields.swap(FList);
    for (TField* f : fields) delete f;
}

} // namespace kv

#include "platform/rtl/reflection_builder.h"

namespace kv {

KV_REFLECT(TFields) {
    c.Property("Count", &TFields::Count);
    c.Property("DataSet", &TFields::DataSet);
    c.IndexedProperty("Fields", &TFields::Fields, nullptr, {"Index"}, true);
    c.Method("IndexOf", &TFields::IndexOf, {"Field"});
    c.Method("FindField", &TFields::FindField, {"FieldName"});
    c.Method("FieldByName", &TFields::FieldByName, {"FieldName"});
}

} // namespace kv
