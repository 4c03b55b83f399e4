#pragma once
// Quick data bindings between a dataset and a grid, as the form designer
// makes them: a binding source names the dataset (TBindSourceDB), a link
// shows that source in a grid (TLinkGridToDataSource), and a bindings list
// groups the links of a form.
//
// An active link fills its grid from the source's dataset: one column per
// field, headed by the field's display name (a grid's existing columns are
// reused from the first, further ones are made, surplus ones go), one row
// per record, each cell the field's text; the grid's selected row follows
// the current record. It fills again whenever the dataset opens, closes,
// scrolls or changes (a record being edited or inserted is shown once it
// is posted), and when its source, its grid or the source's
// dataset is changed. A closed or missing dataset leaves the grid without
// rows.

#include "platform/rtl/component.h"

#include <vector>

namespace kv {

class TCustomGrid;
class TDataSet;
class TDataSource;
class TField;
class TLinkGridToDataSource;

class TBindSourceDB : public TComponent {
    KV_OBJECT(TBindSourceDB, TComponent)
public:
    explicit TBindSourceDB(TComponent* AOwner);
    ~TBindSourceDB() override;

    TDataSet* DataSet() const;
    void SetDataSet(TDataSet* value);
    // The source's own data source (it owns it).
    TDataSource* DataSource() const { return FDataSource; }

private:
    friend class TLinkGridToDataSource;
    void DataChanged(TObject* Sender, TField* Field);
    void StateChanged(TObject* Sender);
    void Refresh();
    TDataSource* FDataSource;
    std::vector<TLinkGridToDataSource*> FLinks;
};

class TBindingsList : public TComponent {
    KV_OBJECT(TBindingsList, TComponent)
public:
    explicit TBindingsList(TComponent* AOwner) : TComponent(AOwner) {}
    ~TBindingsList() override;
    int Count() const { return int(FLinks.size()); }
    TLinkGridToDataSource* Links(int index) const;

private:
    friend class TLinkGridToDataSource;
    std::vector<TLinkGridToDataSource*> FLinks;
};

class TLinkGridToDataSource : public TComponent {
    KV_OBJECT(TLinkGridToDataSource, TComponent)
public:
    explicit TLinkGridToDataSource(TComponent* AOwner);
    ~TLinkGridToDataSource() override;

    const QString& Category() const { return FCategory; }
    void SetCategory(const QString& value) { FCategory = value; }
    TBindSourceDB* DataSource() const { return FDataSource; }
    void SetDataSource(TBindSourceDB* value);
    // The grid (any grid control); other components are kept but not filled.
    TComponent* GridControl() const { return FGridControl; }
    void SetGridControl(TComponent* value);
    TBindingsList* BindingsList() const { return FBindingsList; }
    void SetBindingsList(TBindingsList* value);
    bool Active() const { return FActive; }
    void SetActive(bool value);
    // Fills the grid now.
    void FillGrid();

protected:
    void Notification(TComponent* component, TOperation operation) override;

private:
    friend class TBindSourceDB;
    friend class TBindingsList;
    void FillColumns(TCustomGrid* grid, TDataSet* data);
    QString FCategory;
    TBindSourceDB* FDataSource = nullptr;
    TComponent* FGridControl = nullptr;
    TBindingsList* FBindingsList = nullptr;
    bool FActive = true;
    bool FFilling = false;
};

} // namespace kv
