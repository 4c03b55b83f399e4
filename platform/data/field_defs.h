#pragma once
// Field definitions: what fields a dataset makes when it opens. A definition
// may have no type yet (ftUnknown); opening a dataset with one raises
// "Field '%s' is of an unknown type". Names are looked up ignoring the case
// of ASCII letters and are unique in a list.

#include "platform/data/field_type.h"
#include "platform/rtl/collection.h"

namespace kv {

class TDataSet;
class TField;

class TFieldDef : public TCollectionItem {
    KV_OBJECT(TFieldDef, TCollectionItem)
public:
    explicit TFieldDef(TCollection* collection) : TCollectionItem(collection) {}

    const QString& Name() const { return FName; }
    void SetName(const QString& value);
    TFieldType DataType() const { return FDataType; }
    void SetDataType(TFieldType value) { FDataType = value; }
    // Characters of a text, bytes of a fixed binary value; 0 for the kind's default.
    int Size() const { return FSize; }
    void SetSize(int value) { FSize = value; }
    bool Required() const { return FRequired; }
    void SetRequired(bool value) { FRequired = value; }
    QString DisplayName() const override { return FName; }

    // A field of the definition's type, owned by owner.
    TField* CreateField(TComponent* owner) const;

private:
    QString FName;
    TFieldType FDataType = ftUnknown;
    int FSize = 0;
    bool FRequired = false;
};

class TFieldDefs : public TOwnedCollection {
    KV_OBJECT(TFieldDefs, TOwnedCollection)
public:
    explicit TFieldDefs(TPersistent* owner) : TOwnedCollection(owner, TFieldDef::StaticClass()) {}

    TFieldDef* AddFieldDef() { return static_cast<TFieldDef*>(TCollection::Add()); }
    // EDatabaseError "Duplicate field name '%s'" when the name is taken.
    TFieldDef* Add(const QString& name, TFieldType dataType, int size = 0, bool required = false);
    TFieldDef* Items(int index) const { return static_cast<TFieldDef*>(TCollection::Items(index)); }
    // -1 when absent.
    int IndexOf(const QString& name) const;
    TFieldDef* FindDef(const QString& name) const;
    // EDatabaseError "Field '%s' not found" when absent.
    TFieldDef* Find(const QString& name) const;
};

} // namespace kv
