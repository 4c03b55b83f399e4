#pragma once
// TFields: a dataset's fields in field order, owned by the list. Names are
// looked up ignoring the case of ASCII letters.

#include "platform/rtl/object.h"

#include <QString>
#include <vector>

namespace kv {

class TDataSet;
class TField;

class TFields : public TObject {
    KV_OBJECT(TFields, TObject)
public:
    explicit TFields(TDataSet* dataSet = nullptr) : FDataSet(dataSet) {}
    TFields(const TFields&) = delete;
    TFields& operator=(const TFields&) = delete;
    ~TFields() override;

    TDataSet* DataSet() const { return FDataSet; }
    int Count() const { return static_cast<int>(FList.size()); }
    // EListError "List index out of bounds (%d)" for a bad index.
    TField* Fields(int index) const;
    TField* operator[](int index) const { return Fields(index); }
    const std::vector<TField*>& List() const { return FList; }
    int IndexOf(const TField* field) const;
    // Nil when there is none.
    TField* FindField(const QString& name) const;
    // EDatabaseError "Field '%s' not found" (after the dataset's name).
    TField* FieldByName(const QString& name) const;

    void Add(TField* field) { FList.push_back(field); }
    // Frees the fields.
    void Clear();

private:
    TDataSet* FDataSet;
    std::vector<TField*> FList;
};

} // namespace kv
