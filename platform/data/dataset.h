#pragma once
// TDataSet: records seen through a cursor, and fields that read and write
// the active record.
//
// States: inactive (closed), browse, edit (the current record is being
// changed in a buffer) and insert (a new record, not yet stored). Moving
// the cursor in edit or insert state posts the changes first (or cancels
// when nothing was changed), as the platform does.
//
// The cursor walks a view of the store: the records that pass the local
// filter (when Filtered), in the order of the index field names (storage
// order when there are none). First leaves Bof set and Last Eof; Next at the
// last record sets Eof and Prior at the first Bof. A closed dataset reads as
// empty (Eof, Bof, no records); operations that need an open one raise
// "Cannot perform this operation on a closed dataset".
//
// Data sources hear about state changes, scrolling and data changes unless
// controls are disabled (DisableControls/EnableControls; enabling again
// sends one "data set changed").
//
// For subclasses that fetch their records (queries): InternalOpen defines
// the fields (FieldDefs, then CreateFields) and fills Records(); the
// InternalPost and InternalDelete hooks see every change before it reaches
// the store and may refuse it by raising.

#include "platform/data/field_defs.h"
#include "platform/data/field_type.h"
#include "platform/data/fields.h"
#include "platform/data/index_fields.h"
#include "platform/data/record_store.h"
#include "platform/rtl/component.h"
#include "platform/rtl/method.h"

#include <QByteArray>
#include <memory>
#include <vector>

namespace kv {

class TDataSet;
class TDataSource;
class TField;
class TFilterExpression;

using TDataSetNotifyEvent = Event<void(TDataSet* DataSet)>;
const TTypeInfo* KvTypeInfo(const TDataSetNotifyEvent*);

// A bookmark names a record for as long as it exists (empty: none).
using TBookmark = QByteArray;

enum TDataEvent { deFieldChange, deRecordChange, deDataSetChange, deDataSetScroll, deUpdateState };

class TDataSet : public TComponent {
    KV_OBJECT(TDataSet, TComponent)
public:
    explicit TDataSet(TComponent* owner);
    ~TDataSet() override;

    // ---- opening
    bool Active() const { return FState != dsInactive; }
    void SetActive(bool value);
    void Open() { SetActive(true); }
    void Close() { SetActive(false); }
    TDataSetState State() const { return FState; }

    // ---- fields
    TFieldDefs* FieldDefs() const { return FFieldDefs.get(); }
    TFields* Fields() const { return FFields.get(); }
    int FieldCount() const { return FFields->Count(); }
    TField* FindField(const QString& fieldName) const { return FFields->FindField(fieldName); }
    TField* FieldByName(const QString& fieldName) const { return FFields->FieldByName(fieldName); }
    // The value of the named field in the active record.
    Variant FieldValues(const QString& fieldName) const;
    void SetFieldValues(const QString& fieldName, const Variant& value);

    // ---- navigation
    void First();
    void Last();
    void Next() { MoveBy(1); }
    void Prior() { MoveBy(-1); }
    // The number of records actually moved (negative backwards).
    int MoveBy(int distance);
    bool Eof() const { return !Active() || FEof; }
    bool Bof() const { return !Active() || FBof; }
    bool IsEmpty() const { return !Active() || FView.empty(); }
    // Records that pass the filter; 0 when closed.
    int RecordCount() const { return Active() ? static_cast<int>(FView.size()) : 0; }
    // The position of the active record from 1; 0 without one.
    int RecNo() const;
    void SetRecNo(int value);

    // ---- editing
    void Append();
    // A new record before the current one.
    void Insert();
    // On an empty dataset this inserts, as the platform does.
    void Edit();
    virtual void Post();
    void Cancel();
    void Delete();
    void CheckBrowseMode();
    bool Modified() const { return FModified; }
    bool CanModify() const { return Active(); }
    void Refresh();

    // ---- bookmarks
    TBookmark Bookmark() const;
    // "Record not found" when the record is gone or filtered out.
    void SetBookmark(const TBookmark& value);
    TBookmark GetBookmark() const { return Bookmark(); }
    void GotoBookmark(const TBookmark& value) { SetBookmark(value); }
    void FreeBookmark(const TBookmark&) {}
    bool BookmarkValid(const TBookmark& value) const;
    int CompareBookmarks(const TBookmark& a, const TBookmark& b) const;

    // ---- searching
    // Fields separated by ";", one value each (a variant array for several).
    // With loPartialKey texts match by their beginning; with
    // loCaseInsensitive texts ignore case. Moves to the first match.
    bool Locate(const QString& keyFields, const Variant& keyValues, TLocateOptions options);
    // The result fields' values (an array for several) of the first match,
    // without moving; Null when nothing matches.
    Variant Lookup(const QString& keyFields, const Variant& keyValues, const QString& resultFields);

    // ---- local filter (see filter_expression.h)
    const QString& Filter() const { return FFilterText; }
    void SetFilter(const QString& value);
    bool Filtered() const { return FFiltered; }
    void SetFiltered(bool value);
    TFilterOptions FilterOptions() const { return FFilterOptions; }
    void SetFilterOptions(TFilterOptions value);

    // ---- data sources
    void DisableControls() { ++FDisableCount; }
    void EnableControls();
    bool ControlsDisabled() const { return FDisableCount > 0; }

    // ---- events
    const TDataSetNotifyEvent& BeforeOpen() const { return FBeforeOpen; }
    void SetBeforeOpen(const TDataSetNotifyEvent& v) { FBeforeOpen = v; }
    const TDataSetNotifyEvent& AfterOpen() const { return FAfterOpen; }
    void SetAfterOpen(const TDataSetNotifyEvent& v) { FAfterOpen = v; }
    const TDataSetNotifyEvent& BeforeClose() const { return FBeforeClose; }
    void SetBeforeClose(const TDataSetNotifyEvent& v) { FBeforeClose = v; }
    const TDataSetNotifyEvent& AfterClose() const { return FAfterClose; }
    void SetAfterClose(const TDataSetNotifyEvent& v) { FAfterClose = v; }
    const TDataSetNotifyEvent& BeforeInsert() const { return FBeforeInsert; }
    void SetBeforeInsert(const TDataSetNotifyEvent& v) { FBeforeInsert = v; }
    const TDataSetNotifyEvent& AfterInsert() const { return FAfterInsert; }
    void SetAfterInsert(const TDataSetNotifyEvent& v) { FAfterInsert = v; }
    const TDataSetNotifyEvent& BeforeEdit() const { return FBeforeEdit; }
    void SetBeforeEdit(const TDataSetNotifyEvent& v) { FBeforeEdit = v; }
    const TDataSetNotifyEvent& AfterEdit() const { return FAfterEdit; }
    void SetAfterEdit(const TDataSetNotifyEvent& v) { FAfterEdit = v; }
    const TDataSetNotifyEvent& BeforePost() const { return FBeforePost; }
    void SetBeforePost(const TDataSetNotifyEvent& v) { FBeforePost = v; }
    const TDataSetNotifyEvent& AfterPost() const { return FAfterPost; }
    void SetAfterPost(const TDataSetNotifyEvent& v) { FAfterPost = v; }
    const TDataSetNotifyEvent& BeforeCancel() const { return FBeforeCancel; }
    void SetBeforeCancel(const TDataSetNotifyEvent& v) { FBeforeCancel = v; }
    const TDataSetNotifyEvent& AfterCancel() const { return FAfterCancel; }
    void SetAfterCancel(const TDataSetNotifyEvent& v) { FAfterCancel = v; }
    const TDataSetNotifyEvent& BeforeDelete() const { return FBeforeDelete; }
    void SetBeforeDelete(const TDataSetNotifyEvent& v) { FBeforeDelete = v; }
    const TDataSetNotifyEvent& AfterDelete() const { return FAfterDelete; }
    void SetAfterDelete(const TDataSetNotifyEvent& v) { FAfterDelete = v; }
    const TDataSetNotifyEvent& BeforeScroll() const { return FBeforeScroll; }
    void SetBeforeScroll(const TDataSetNotifyEvent& v) { FBeforeScroll = v; }
    const TDataSetNotifyEvent& AfterScroll() const { return FAfterScroll; }
    void SetAfterScroll(const TDataSetNotifyEvent& v) { FAfterScroll = v; }
    const TDataSetNotifyEvent& OnNewRecord() const { return FOnNewRecord; }
    void SetOnNewRecord(const TDataSetNotifyEvent& v) { FOnNewRecord = v; }

    // ---- for fields, data sources and loaders
    // The stored value of a field of the active record (Null when none).
    const Variant& FieldData(int fieldNo) const;
    void SetFieldData(TField* field, Variant value);
    // The values of the record at a position of the view (from 0), for
    // readers that walk the records without moving the cursor.
    const std::vector<Variant>& RecordValues(int index) const {
        return FView[static_cast<std::size_t>(index)]->FValues;
    }
    void AddDataSource(TDataSource* source);
    void RemoveDataSource(TDataSource* source);

    // Appends records outside the edit cycle, as one change: no per-record
    // events, and nothing is added unless Commit is called (so a loader
    // that fails half-way leaves the dataset as it was). Between
    // StartRecord and FinishRecord the fields write into the new record.
    class TAppender {
    public:
        explicit TAppender(TDataSet& dataSet);
        ~TAppender();
        TAppender(const TAppender&) = delete;
        TAppender& operator=(const TAppender&) = delete;

        void StartRecord();
        std::vector<Variant>& Values() { return FRow; }
        void FinishRecord();
        int Count() const { return static_cast<int>(FRows.size()); }
        // Stores the records and moves to the first record.
        void Commit();

    private:
        friend class TDataSet;
        TDataSet& FDataSet;
        std::vector<Variant> FRow;
        std::vector<std::vector<Variant>> FRows;
        bool FInRecord = false;
    };

protected:
    // Called while opening (state dsOpening): makes the fields from the
    // definitions unless there are fields. A query fills Records() here.
    virtual void InternalOpen();
    // Called while closing: drops the records and the fields.
    virtual void InternalClose();
    virtual void InternalRefresh() {}
    // Told of a post before the store changes: the record being changed (nil
    // for a new one) and its new values. Raising leaves the dataset in edit
    // or insert state.
    virtual void InternalPost(const TRecord* record, const std::vector<Variant>& values) {}
    virtual void InternalDelete(const TRecord* record) {}

    void CreateFields();
    void DestroyFields() { FFields->Clear(); }
    TRecordStore& Records() { return FRecords; }
    // Rebuilds the cursor's view after the store was changed directly.
    void RecordsChanged();
    // Removes every record, keeping the fields.
    void ClearRecords();

    const QString& IndexFieldNamesText() const { return FIndexFieldNames; }
    void SetIndexFieldNamesText(const QString& value);

    void CheckActive() const;
    void CheckInactive() const;
    [[noreturn]] void Error(const QString& message) const;

private:
    bool IsEditing() const { return FState == dsEdit || FState == dsInsert; }
    void BeginInsert(bool append);
    void DiscardEdit();
    void Notify(TDataEvent event, TField* field = nullptr);
    void SetState(TDataSetState state);
    void Scrolled(int oldCurrent);
    void Fire(const TDataSetNotifyEvent& event) { event(this); }
    bool PassesFilter(const TRecord& record) const;
    void RebuildView();
    int ViewIndexOf(const TRecord* record) const;
    // Moves to a view position after a change, keeping Eof/Bof sensible.
    void PlaceCursor(int position);
    void PrepareViewRules();
    void ChangeFilter(const QString& text, bool filtered, TFilterOptions options);
    std::unique_ptr<TFilterExpression> ParseFilter(const QString& text, TFilterOptions options) const;
    // The first view position from `from` whose record matches.
    int FindMatch(const QString& keyFields, const Variant& keyValues, TLocateOptions options) const;
    static std::uint64_t BookmarkId(const TBookmark& value);

    TDataSetState FState = dsInactive;
    std::unique_ptr<TFieldDefs> FFieldDefs;
    std::unique_ptr<TFields> FFields;
    TRecordStore FRecords;
    std::vector<TRecord*> FView;
    int FCurrent = -1;
    bool FEof = true;
    bool FBof = true;
    bool FModified = false;
    // Edit and insert: the record's values while they change.
    std::vector<Variant> FBuffer;
    TRecord* FEditRecord = nullptr;
    // Insert: the record the new one goes before (nil: appended) and the
    // view position it shows at.
    TRecord* FInsertBefore = nullptr;
    int FInsertPosition = 0;
    int FCurrentBeforeInsert = -1;
    TAppender* FAppender = nullptr;

    QString FFilterText;
    bool FFiltered = false;
    TFilterOptions FFilterOptions;
    std::unique_ptr<TFilterExpression> FFilter;
    QString FIndexFieldNames;
    std::vector<TIndexKey> FIndexKeys;

    int FDisableCount = 0;
    bool FChangedWhileDisabled = false;
    std::vector<TDataSource*> FDataSources;

    TDataSetNotifyEvent FBeforeOpen, FAfterOpen, FBeforeClose, FAfterClose, FBeforeInsert, FAfterInsert,
        FBeforeEdit, FAfterEdit, FBeforePost, FAfterPost, FBeforeCancel, FAfterCancel, FBeforeDelete,
        FAfterDelete, FBeforeScroll, FAfterScroll, FOnNewRecord;
};

} // namespace kv
