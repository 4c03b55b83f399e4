/*
 * Holds records in FRecords and walks them through FView, a list of record pointers in which
 * FCurrent is an index. An edit or insert collects its values in FBuffer; Post checks them, hands
 * them to the store, brings FView up to date, places the cursor and then tells data sources and
 * handlers. FieldData and SetFieldData are where fields meet this state, choosing between a bulk
 * row, the buffer and the current record. Cursor moves and inserts start with CheckBrowseMode, so
 * a pending edit is settled before FCurrent or the view is used.
 */
#include "platform/data/dataset.h"

#include "platform/data/data_source.h"
#include "platform/data/database_error.h"
#include "platform/data/field.h"
#include "platform/data/filter_expression.h"

#include <algorithm>

namespace kv {

namespace {
const Variant kNullValue = Variant::Null();
}

TDataSet::TDataSet(TComponent* owner)
    : TComponent(owner), FFieldDefs(std::make_unique<TFieldDefs>(this)),
      FFields(std::make_unique<TFields>(this)) {}

TDataSet::~TDataSet() {
    // No events while being destroyed: handlers may belong to objects that
    // are going too.
    Destroying();
    // Loops over a copy, because a source may unregister itself while it is being told and so
    // change FDataSources in mid-loop.
    for (TDataSource* source : std::vector<TDataSource*>(FDataSources)) source->DataSetDestroyed();
    FDataSources.clear();
    if (Active()) {
        DiscardEdit();
        FView.clear();
        FRecords.Clear();
        FState = dsInactive;
    }
    FFields->Clear();
}

void TDataSet::Error(const QString& message) const {
    DatabaseError(message, this);
}

void TDataSet::CheckActive() const {
    if (!Active()) Error(QStringLiteral("Cannot perform this operation on a closed dataset"));
}

void TDataSet::CheckInactive() const {
    if (Active()) Error(QStringLiteral("Cannot perform this operation on an open dataset"));
}

// ------------------------------------------------------------ opening

void TDataSet::CreateFields() {
    for (int i = 0; i < FFieldDefs->Count(); ++i) {
        TField* field = FFieldDefs->Items(i)->CreateField(this);
        field->FDataSet = this;
        // Field numbers start at 1 and double as value slots: field n reads element n - 1 of a
        // record's FValues, of FBuffer and of an appender's row.
        field->FFieldNo = i + 1;
        FFields->Add(field);
    }
}

void TDataSet::InternalOpen() {
    if (FFields->Count() == 0) CreateFields();
}

void TDataSet::InternalClose() {
    FRecords.Clear();
    DestroyFields();
}

void TDataSet::SetActive(bool value) {
    if (value == Active()) return;
    const bool quiet = HasState(csDestroying);
    if (value) {
        Fire(FBeforeOpen);
        // Set directly rather than through SetState, so sources hear nothing until the view and
        // cursor are ready. Active() is already true from here on, also inside InternalOpen.
        FState = dsOpening;
        try {
            InternalOpen();
            PrepareViewRules();
        } catch (...) {
            // A failure while fetching the records or preparing the view rules ends in the closed
            // state, and the caller gets the original exception. BeforeOpen has fired by then, but
            // AfterOpen does not follow.
            FState = dsInactive;
            FView.clear();
            FFilter.reset();
            FIndexKeys.clear();
            InternalClose();
            throw;
        }
        RebuildView();
        FCurrent = FView.empty() ? -1 : 0;
        FBof = true;
        FEof = FView.empty();
        SetState(dsBrowse);
        Notify(deDataSetChange);
        Fire(FAfterOpen);
        Fire(FAfterScroll);
        return;
    }
    if (!quiet) Fire(FBeforeClose);
    // Closing drops a pending edit instead of posting it; a BeforeClose handler still sees the
    // edit and can post it.
    DiscardEdit();
    InternalClose();
    FView.clear();
    FCurrent = -1;
    FBof = FEof = true;
    FFilter.reset();
    FIndexKeys.clear();
    SetState(dsInactive);
    Notify(deDataSetChange);
    if (!quiet) Fire(FAfterClose);
}

void TDataSet::SetState(TDataSetState state) {
    if (state == FState) return;
    FState = state;
    // Each change of state starts with a clean flag, which is how Post and Cancel reset it. A call
    // with the state already in force returns above and leaves the flag alone.
    FModified = false;
    Notify(deUpdateState);
}

void TDataSet::Notify(TDataEvent event, TField* field) {
    if (FDisableCount > 0) {
        // Changes of data or position are merged into the one notification EnableControls sends. A
        // state change alone is dropped and does not cause that notification.
        if (event != deUpdateState) FChangedWhileDisabled = true;
        return;
    }
    for (TDataSource* source : std::vector<TDataSource*>(FDataSources)) source->DataEvent(event, field);
}

void TDataSet::EnableControls() {
    if (FDisableCount == 0) return;
    // Calls nest: after two DisableControls, the first EnableControls only lowers the count from 2
    // to 1, and the second one notifies.
    if (--FDisableCount == 0 && FChangedWhileDisabled) {
        FChangedWhileDisabled = false;
        Notify(deDataSetChange);
    }
}

void TDataSet::AddDataSource(TDataSource* source) {
    if (std::find(FDataSources.begin(), FDataSources.end(), source) == FDataSources.end())
        FDataSources.push_back(source);
}

void TDataSet::RemoveDataSource(TDataSource* source) {
    FDataSources.erase(std::remove(FDataSources.begin(), FDataSources.end(), source), FDataSources.end());
}

// ------------------------------------------------------------ field values

const Variant& TDataSet::FieldData(int fieldNo) const {
    // The order of the tests matters: an open bulk row hides the edit buffer, and the buffer hides
    // the stored record, so fields see unposted values. A field number of 0 becomes index -1,
    // which wraps to a huge size_t, fails the bounds test and reads as Null. The result is a
    // reference into that storage, so it must not be kept across a change to the record.
    const std::vector<Variant>* values = nullptr;
    if (FAppender && FAppender->FInRecord)
        values = &FAppender->FRow;
    else if (IsEditing())
        values = &FBuffer;
    else if (FCurrent >= 0 && FCurrent < static_cast<int>(FView.size()))
        values = &FView[FCurrent]->FValues;
    const auto i = static_cast<std::size_t>(fieldNo - 1);
    return values && i < values->size() ? (*values)[i] : kNullValue;
}

void TDataSet::SetFieldData(TField* field, Variant value) {
    const auto i = static_cast<std::size_t>(field->FieldNo() - 1);
    // Bulk rows take values without the edit state, the read-only check, the change event or
    // FModified, so a loader can also fill read-only fields.
    if (FAppender && FAppender->FInRecord) {
        if (i < FAppender->FRow.size()) FAppender->FRow[i] = std::move(value);
        return;
    }
    if (!IsEditing()) Error(QStringLiteral("Dataset not in edit or insert mode"));
    if (field->ReadOnly())
        DatabaseError(QStringLiteral("Field '%1' cannot be modified").arg(field->DisplayName()));
    if (i >= FBuffer.size()) return;
    FBuffer[i] = std::move(value);
    FModified = true;
    field->OnChange()(field);
    Notify(deFieldChange, field);
}

Variant TDataSet::FieldValues(const QString& fieldName) const {
    return FieldByName(fieldName)->AsVariant();
}

void TDataSet::SetFieldValues(const QString& fieldName, const Variant& value) {
    FieldByName(fieldName)->SetAsVariant(value);
}

// ------------------------------------------------------------ navigation

void TDataSet::Scrolled(int oldCurrent) {
    if (FCurrent != oldCurrent) {
        Notify(deDataSetScroll);
        Fire(FAfterScroll);
    }
}

void TDataSet::First() {
    // Must come before FCurrent is read, since posting a pending edit can move the cursor and
    // change the size of the view.
    CheckBrowseMode();
    Fire(FBeforeScroll);
    const int old = FCurrent;
    FCurrent = FView.empty() ? -1 : 0;
    FBof = true;
    FEof = FView.empty();
    Scrolled(old);
}

void TDataSet::Last() {
    CheckBrowseMode();
    Fire(FBeforeScroll);
    const int old = FCurrent;
    FCurrent = static_cast<int>(FView.size()) - 1;
    FEof = true;
    FBof = FView.empty();
    Scrolled(old);
}

int TDataSet::MoveBy(int distance) {
    CheckBrowseMode();
    if (distance == 0) return 0;
    Fire(FBeforeScroll);
    const int old = FCurrent;
    const int last = static_cast<int>(FView.size()) - 1;
    if (FView.empty()) {
        FEof = FBof = true;
    } else if (distance > 0) {
        FBof = false;
        // Eof and Bof are set by trying to pass the end, not by reaching it. With 5 records and
        // FCurrent 3, MoveBy(1) lands on 4 with Eof clear; another MoveBy(1) aims at 5, stays on
        // 4, sets Eof and returns 0.
        const int target = FCurrent + distance;
        FCurrent = std::min(target, last);
        FEof = target > last;
    } else {
        FEof = false;
        const int target = FCurrent + distance;
        FCurrent = std::max(target, 0);
        FBof = target < 0;
    }
    Scrolled(old);
    return FCurrent - old;
}

int TDataSet::RecNo() const {
    // FCurrent still points at the old record during an insert. With 5 records and the cursor on
    // index 2, Insert reports 3 and Append reports 6.
    if (FState == dsInsert) return FInsertPosition + 1;
    return Active() && FCurrent >= 0 ? FCurrent + 1 : 0;
}

void TDataSet::SetRecNo(int value) {
    CheckBrowseMode();
    if (value < 1 || value > static_cast<int>(FView.size()) || value - 1 == FCurrent) return;
    Fire(FBeforeScroll);
    const int old = FCurrent;
    FCurrent = value - 1;
    FBof = FEof = false;
    Scrolled(old);
}

// Sends no notification; callers do that once the state is consistent. Deleting the last of 3
// records calls this with position 2 and count 2: the cursor goes to index 1 and Eof is set, so a
// loop that deletes until Eof ends. Bof is cleared unless the view is empty, so callers that want
// it set do so afterwards.
void TDataSet::PlaceCursor(int position) {
    const int count = static_cast<int>(FView.size());
    if (count == 0) {
        FCurrent = -1;
        FBof = FEof = true;
        return;
    }
    FCurrent = std::clamp(position, 0, count - 1);
    FBof = false;
    FEof = position >= count;
}

// ------------------------------------------------------------ editing

void TDataSet::CheckBrowseMode() {
    CheckActive();
    if (!IsEditing()) return;
    // Post can raise, for example on a missing required value. The move or insert that called this
    // then stops, and the edit stays pending.
    if (FModified)
        Post();
    else
        Cancel();
}

void TDataSet::BeginInsert(bool append) {
    CheckBrowseMode();
    Fire(FBeforeInsert);
    Fire(FBeforeScroll);
    // FCurrent itself is not changed by an insert; Cancel passes this copy to PlaceCursor, which
    // also undoes the Eof that an append sets.
    FCurrentBeforeInsert = FCurrent;
    if (append || FCurrent < 0) {
        FInsertBefore = nullptr;
        FInsertPosition = static_cast<int>(FView.size());
    } else {
        FInsertBefore = FView[FCurrent];
        FInsertPosition = FCurrent;
    }
    FBuffer.assign(static_cast<std::size_t>(FFields->Count()), Variant::Null());
    FEditRecord = nullptr;
    if (append) {
        FEof = true;
        FBof = false;
    }
    SetState(dsInsert);
    Fire(FOnNewRecord);
    // OnNewRecord handlers can fill in defaults, and those do not count as changes: moving away
    // from a record that holds nothing else cancels it instead of posting it.
    FModified = false;
    Fire(FAfterInsert);
    Notify(deDataSetScroll);
    Fire(FAfterScroll);
}

void TDataSet::Append() {
    BeginInsert(true);
}
void TDataSet::Insert() {
    BeginInsert(false);
}

void TDataSet::Edit() {
    if (IsEditing()) return;
    CheckActive();
    if (FView.empty() || FCurrent < 0) {
        Insert();
        return;
    }
    Fire(FBeforeEdit);
    FEditRecord = FView[FCurrent];
    FBuffer = FEditRecord->FValues;
    SetState(dsEdit);
    Fire(FAfterEdit);
}

void TDataSet::Post() {
    CheckActive();
    if (!IsEditing()) Error(QStringLiteral("Dataset not in edit or insert mode"));
    Fire(FBeforePost);
    // Checked after BeforePost, so a handler can still supply a missing value. A failure here
    // leaves the buffer and the state as they were.
    for (TField* f : FFields->List()) {
        if (!f->Required()) continue;
        const Variant& v = FBuffer[static_cast<std::size_t>(f->FieldNo() - 1)];
        if (v.IsNull() || v.IsEmpty())
            DatabaseError(QStringLiteral("Field '%1' must have a value").arg(f->DisplayName()));
    }
    InternalPost(FState == dsEdit ? FEditRecord : nullptr, FBuffer);
    TRecord* record = nullptr;
    int position = 0;
    // With a filter or an index, new values can change whether and where the record shows, so the
    // view is rebuilt. Without either, an edited record keeps its place and a new one is inserted
    // into the view directly.
    const bool reorder = FFilter || !FIndexKeys.empty();
    if (FState == dsEdit) {
        record = FEditRecord;
        record->FValues = std::move(FBuffer);
        position = FCurrent;
        if (reorder) RebuildView();
    } else {
        // View and store positions differ under a filter or index. If the view shows the store's
        // records 0, 3 and 7, an insert at view position 1 goes before record 3, so storeAt is 3
        // and not 1.
        const int storeAt = FInsertBefore ? FRecords.PositionOf(FInsertBefore) : FRecords.Count();
        record = FRecords.Insert(storeAt, std::move(FBuffer));
        position = FInsertPosition;
        if (reorder)
            RebuildView();
        else
            FView.insert(FView.begin() +
                             std::min<std::size_t>(static_cast<std::size_t>(position), FView.size()),
                         record);
    }
    FBuffer.clear();
    FEditRecord = FInsertBefore = nullptr;
    const int at = ViewIndexOf(record);
    // The record may have failed the filter with its new values. The cursor then stays at the old
    // position, on whichever record has moved up into it, or on the last one with Eof set.
    PlaceCursor(at >= 0 ? at : position);
    SetState(dsBrowse);
    Notify(deDataSetChange);
    Fire(FAfterPost);
}

void TDataSet::DiscardEdit() {
    FBuffer.clear();
    FEditRecord = FInsertBefore = nullptr;
}

void TDataSet::Cancel() {
    if (!IsEditing()) return;
    Fire(FBeforeCancel);
    const bool wasInsert = FState == dsInsert;
    DiscardEdit();
    if (wasInsert) {
        PlaceCursor(FCurrentBeforeInsert);
    }
    SetState(dsBrowse);
    Notify(deDataSetChange);
    Fire(FAfterCancel);
}

void TDataSet::Delete() {
    CheckActive();
    // A record being inserted is not in the store yet, so deleting it means cancelling. In edit
    // state the stored record is deleted and its buffer dropped.
    if (FState == dsInsert) {
        Cancel();
        return;
    }
    if (FView.empty() || FCurrent < 0)
        Error(QStringLiteral("Cannot perform this operation on an empty dataset"));
    Fire(FBeforeDelete);
    Fire(FBeforeScroll);
    TRecord* record = FView[FCurrent];
    InternalDelete(record);
    DiscardEdit();
    const int position = FCurrent;
    FView.erase(FView.begin() + position);
    FRecords.Remove(record);
    PlaceCursor(position);
    SetState(dsBrowse);
    Notify(deDataSetChange);
    Fire(FAfterDelete);
    Fire(FAfterScroll);
}

void TDataSet::Refresh() {
    CheckBrowseMode();
    // Remembered so that the cursor can follow the record to its new position; if it is no longer
    // in the view, the cursor goes to the first record.
    const TRecord* current = FCurrent >= 0 ? FView[FCurrent] : nullptr;
    InternalRefresh();
    RebuildView();
    const int at = ViewIndexOf(current);
    PlaceCursor(at >= 0 ? at : 0);
    Notify(deDataSetChange);
}

void TDataSet::RecordsChanged() {
    if (!Active()) return;
    RebuildView();
    PlaceCursor(0);
    FBof = true;
    Notify(deDataSetChange);
}

void TDataSet::ClearRecords() {
    CheckActive();
    // Comes first because FEditRecord and FInsertBefore may point at records that are about to be
    // removed.
    DiscardEdit();
    FView.clear();
    FRecords.Clear();
    PlaceCursor(0);
    SetState(dsBrowse);
    Notify(deDataSetChange);
}

// ------------------------------------------------------------ appending in bulk

TDataSet::TAppender::TAppender(TDataSet& dataSet) : FDataSet(dataSet) {
    dataSet.CheckBrowseMode();
    // Raising from the constructor means this object's destructor does not run, so the appender
    // already at work stays registered.
    if (dataSet.FAppender) dataSet.Error(QStringLiteral("The dataset is already being filled"));
    dataSet.FAppender = this;
}

TDataSet::TAppender::~TAppender() {
    // After Commit the dataset has let go of this appender and may have another, which must not be
    // unregistered here. Rows not committed go away with FRows.
    if (FDataSet.FAppender == this) FDataSet.FAppender = nullptr;
}

void TDataSet::TAppender::StartRecord() {
    FRow.assign(static_cast<std::size_t>(FDataSet.FFields->Count()), Variant::Null());
    FInRecord = true;
}

void TDataSet::TAppender::FinishRecord() {
    FRows.push_back(std::move(FRow));
    FRow.clear();
    FInRecord = false;
}

void TDataSet::TAppender::Commit() {
    FInRecord = false;
    TDataSet& ds = FDataSet;
    // Detached before the notification below, so that fields read the current record again and
    // handlers may start another appender. A record started but not finished is not in FRows and
    // is dropped.
    ds.FAppender = nullptr;
    ds.FRecords.Reserve(static_cast<std::size_t>(ds.FRecords.Count()) + FRows.size());
    // Index order can place a new record anywhere, so the view is rebuilt once after all rows are
    // stored. Without an index, adding each row that passes the filter at the end already gives
    // storage order.
    const bool rebuild = !ds.FIndexKeys.empty();
    for (auto& row : FRows) {
        TRecord* record = ds.FRecords.Append(std::move(row));
        if (!rebuild && ds.PassesFilter(*record)) ds.FView.push_back(record);
    }
    FRows.clear();
    if (rebuild) ds.RebuildView();
    ds.PlaceCursor(0);
    ds.FBof = true;
    ds.Notify(deDataSetChange);
}

} // namespace kv

#include "platform/rtl/reflection_builder.h"

namespace kv {

KV_REFLECT_EVENT(TDataSetNotifyEvent, "DataSet")

KV_REFLECT(TDataSet) {
    c.Published("Active", &TDataSet::Active, &TDataSet::SetActive);
    // Registered with a getter only: callers that come through this table change the state by
    // calling Open, Edit, Post and the like.
    c.Property("State", &TDataSet::State);
    c.Property("FieldDefs", &TDataSet::FieldDefs);
    c.Property("Fields", &TDataSet::Fields);
    c.Property("FieldCount", &TDataSet::FieldCount);
    c.IndexedProperty("FieldValues", &TDataSet::FieldValues, &TDataSet::SetFieldValues, {"FieldName"}, true);
    c.Method("FieldByName", &TDataSet::FieldByName, {"FieldName"});
    c.Method("FindField", &TDataSet::FindField, {"FieldName"});
    c.Method("Open", &TDataSet::Open);
    c.Method("Close", &TDataSet::Close);
    c.Method("First", &TDataSet::First);
    c.Method("Last", &TDataSet::Last);
    c.Method("Next", &TDataSet::Next);
    c.Method("Prior", &TDataSet::Prior);
    c.Method("MoveBy", &TDataSet::MoveBy, {"Distance"});
    c.Property("Eof", &TDataSet::Eof);
    c.Property("Bof", &TDataSet::Bof);
    c.Method("IsEmpty", &TDataSet::IsEmpty);
    c.Property("RecordCount", &TDataSet::RecordCount);
    c.Property("RecNo", &TDataSet::RecNo, &TDataSet::SetRecNo);
    c.Method("Append", &TDataSet::Append);
    c.Method("Insert", &TDataSet::Insert);
    c.Method("Edit", &TDataSet::Edit);
    c.Method("Post", &TDataSet::Post);
    c.Method("Cancel", &TDataSet::Cancel);
    c.Method("Delete", &TDataSet::Delete);
    c.Method("CheckBrowseMode", &TDataSet::CheckBrowseMode);
    c.Method("Refresh", &TDataSet::Refresh);
    c.Property("Modified", &TDataSet::Modified);
    c.Property("CanModify", &TDataSet::CanModify);
    // GetBookmark and GotoBookmark forward to the same two methods as this property. FreeBookmark
    // does nothing, because a bookmark is a QByteArray that frees itself.
    c.Property("Bookmark", &TDataSet::Bookmark, &TDataSet::SetBookmark);
    c.Method("GetBookmark", &TDataSet::GetBookmark);
    c.Method("GotoBookmark", &TDataSet::GotoBookmark, {"Bookmark"});
    c.Method("FreeBookmark", &TDataSet::FreeBookmark, {"Bookmark"});
    c.Method("BookmarkValid", &TDataSet::BookmarkValid, {"Bookmark"});
    c.Method("CompareBookmarks", &TDataSet::CompareBookmarks, {"Bookmark1", "Bookmark2"});
    c.Method("Locate", &TDataSet::Locate, {"KeyFields", "KeyValues", "Options"});
    c.Method("Lookup", &TDataSet::Lookup, {"KeyFields", "KeyValues", "ResultFields"});
    c.Published("Filter", &TDataSet::Filter, &TDataSet::SetFilter);
    c.Published("Filtered", &TDataSet::Filtered, &TDataSet::SetFiltered);
    c.Published("FilterOptions", &TDataSet::FilterOptions, &TDataSet::SetFilterOptions);
    c.Method("DisableControls", &TDataSet::DisableControls);
    c.Method("EnableControls", &TDataSet::EnableControls);
    c.Method("ControlsDisabled", &TDataSet::ControlsDisabled);
    c.Property("BeforeOpen", &TDataSet::BeforeOpen, &TDataSet::SetBeforeOpen, mvPublished);
    c.Property("AfterOpen", &TDataSet::AfterOpen, &TDataSet::SetAfterOpen, mvPublished);
    c.Property("BeforeClose", &TDataSet::BeforeClose, &TDataSet::SetBeforeClose, mvPublished);
    c.Property("AfterClose", &TDataSet::AfterClose, &TDataSet::SetAfterClose, mvPublished);
    c.Property("BeforeInsert", &TDataSet::BeforeInsert, &TDataSet::SetBeforeInsert, mvPublished);
    c.Property("AfterInsert", &TDataSet::AfterInsert, &TDataSet::SetAfterInsert, mvPublished);
    c.Property("BeforeEdit", &TDataSet::BeforeEdit, &TDataSet::SetBeforeEdit, mvPublished);
    c.Property("AfterEdit", &TDataSet::AfterEdit, &TDataSet::SetAfterEdit, mvPublished);
    c.Property("BeforePost", &TDataSet::BeforePost, &TDataSet::SetBeforePost, mvPublished);
    c.Property("AfterPost", &TDataSet::AfterPost, &TDataSet::SetAfterPost, mvPublished);
    c.Property("BeforeCancel", &TDataSet::BeforeCancel, &TDataSet::SetBeforeCancel, mvPublished);
    c.Property("AfterCancel", &TDataSet::AfterCancel, &TDataSet::SetAfterCancel, mvPublished);
    c.Property("BeforeDelete", &TDataSet::BeforeDelete, &TDataSet::SetBeforeDelete, mvPublished);
    c.Property("AfterDelete", &TDataSet::AfterDelete, &TDataSet::SetAfterDelete, mvPublished);
    c.Property("BeforeScroll", &TDataSet::BeforeScroll, &TDataSet::SetBeforeScroll, mvPublished);
    c.Property("AfterScroll", &TDataSet::AfterScroll, &TDataSet::SetAfterScroll, mvPublished);
    c.Property("OnNewRecord", &TDataSet::OnNewRecord, &TDataSet::SetOnNewRecord, mvPublished);
}

} // namespace kv
