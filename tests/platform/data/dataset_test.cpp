// The dataset's cursor, editing cycle, events and data sources, on a memory table.

#include "platform/data/data_source.h"
#include "platform/data/database_error.h"
#include "platform/data/field_kinds.h"
#include "platform/rtl/reflection.h"

#include "tests/platform/data/data_test_support.h"

#include <functional>
#include <gtest/gtest.h>

using namespace kv;
using namespace kv::test;

namespace {

// Exercises the dataset through a one-column memory table of letters: cursor movement and its
// flags, insert, edit, post, cancel and delete, the order of events, notifications to a data
// source, bookmarks, and access by name through reflection. Letters posts each value and returns
// to the first record, so tests start in browse state at the top. Expected errors are compared by
// message through MessageOf. Many checks depend on the state and cursor position left by the lines
// before them, so statements within a test cannot be reordered freely.
std::unique_ptr<TFDMemTable> Letters(std::initializer_list<const char*> letters) {
    auto t = MakeTable({{"L", ftString}});
    for (const char* l : letters) {
        t->Append();
        t->FieldByName("L")->SetAsString(l);
        t->Post();
    }
    t->First();
    return t;
}

// Gives an empty string when nothing is thrown, so comparing with a message also proves that the
// call raised. Exceptions outside the Exception family pass through and fail the test.
QString MessageOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const Exception& e) {
        return e.Message();
    }
    return QString();
}

} // namespace

TEST(DataSet, CursorFlagsFollowThePlatform) {
    auto t = Letters({"a", "b", "c"});
    EXPECT_TRUE(t->Bof());
    EXPECT_FALSE(t->Eof());
    EXPECT_EQ(t->RecNo(), 1);
    t->Next();
    t->Next();
    EXPECT_EQ(t->FieldByName("l")->AsString(), QString("c")); // names ignore case
    EXPECT_FALSE(t->Eof());
    t->Next(); // past the last: Eof, still on c
    EXPECT_TRUE(t->Eof());
    EXPECT_EQ(t->RecNo(), 3);
    t->Prior();
    EXPECT_FALSE(t->Eof());
    // MoveBy returns the steps really made. The cursor is on b, so five steps back manage only
    // one, to a, and running into the start sets Bof.
    EXPECT_EQ(t->MoveBy(-5), -1);
    EXPECT_TRUE(t->Bof());
    // Last sets Eof at once, whereas arriving at c with Next left it clear until one more Next was
    // tried.
    t->Last();
    EXPECT_TRUE(t->Eof());
    t->SetRecNo(2);
    EXPECT_EQ(t->FieldByName("L")->AsString(), QString("b"));
    EXPECT_EQ(Column(*t, "L"), QStringList({"a", "b", "c"}));

    auto empty = Letters({});
    EXPECT_TRUE(empty->Eof() && empty->Bof() && empty->IsEmpty());
    EXPECT_EQ(empty->RecNo(), 0);
    // With no current record a field reads as null and does not raise.
    EXPECT_TRUE(empty->FieldByName("L")->IsNull());
}

TEST(DataSet, AClosedDataSetReadsEmptyAndRefusesWork) {
    auto t = Letters({"a"});
    t->SetName("Orders");
    t->Close();
    EXPECT_TRUE(t->Eof() && t->Bof());
    EXPECT_EQ(t->RecordCount(), 0);
    EXPECT_EQ(t->FieldCount(), 0); // dynamic fields go with the records
    // The name set above is put in front of the message. Tables without a name give the bare text,
    // as in EditingCycle.
    EXPECT_EQ(MessageOf([&] { t->First(); }),
              QString("Orders: Cannot perform this operation on a closed dataset"));
    t->Open(); // a memory table starts empty again
    EXPECT_EQ(t->RecordCount(), 0);
    EXPECT_EQ(MessageOf([&] { t->FieldByName("Missing"); }), QString("Orders: Field 'Missing' not found"));
    // FindField answers a missing name with null where FieldByName raises, so its result has to be
    // checked before use.
    EXPECT_EQ(t->FindField("Missing"), nullptr);
}

TEST(DataSet, EditingCycle) {
    auto t = Letters({"a", "c"});
    t->Next();
    t->Insert(); // before the current record
    EXPECT_EQ(t->State(), dsInsert);
    t->FieldByName("L")->SetAsString("b");
    t->Post();
    EXPECT_EQ(t->FieldByName("L")->AsString(), QString("b"));
    EXPECT_EQ(t->RecNo(), 2);
    // Append leaves record 2 for a new one at the end, and Cancel below has to bring the cursor
    // back to b.
    t->Append();
    t->FieldByName("L")->SetAsString("z");
    t->Cancel(); // nothing stored, back where it was
    EXPECT_EQ(t->State(), dsBrowse);
    EXPECT_EQ(t->FieldByName("L")->AsString(), QString("b"));
    t->Edit();
    t->FieldByName("L")->SetAsString("B");
    t->Next(); // moving posts the change
    EXPECT_EQ(Column(*t, "L"), QStringList({"a", "B", "c"}));
    t->First();
    t->Delete();
    // After a delete the cursor stands on the record that followed the deleted one.
    EXPECT_EQ(t->FieldByName("L")->AsString(), QString("B"));
    t->Last();
    t->Delete(); // the last one: the cursor goes to the new last one
    EXPECT_EQ(t->FieldByName("L")->AsString(), QString("B"));
    EXPECT_TRUE(t->Eof());
    t->Delete();
    EXPECT_TRUE(t->IsEmpty());
    EXPECT_EQ(MessageOf([&] { t->Delete(); }), QString("Cannot perform this operation on an empty dataset"));
    t->Edit(); // on an empty dataset Edit inserts
    EXPECT_EQ(t->State(), dsInsert);
    t->Cancel();
    EXPECT_EQ(MessageOf([&] { t->Post(); }), QString("Dataset not in edit or insert mode"));
    // Writing to a field needs edit or insert state just as Post does, and is refused with the
    // same message.
    EXPECT_EQ(MessageOf([&] { t->FieldByName("L")->SetAsString("x"); }),
              QString("Dataset not in edit or insert mode"));
}

TEST(DataSet, AFailedPostKeepsTheRecordBeingEdited) {
    auto t = std::make_unique<TFDMemTable>(nullptr);
    // The last argument makes a value required. It is enforced by Post and not by Append, so the
    // record can be started and Code filled while Name is still empty.
    t->FieldDefs()->Add("Name", ftString, 10, true);
    t->FieldDefs()->Add("Code", ftInteger);
    t->CreateDataSet();
    t->Append();
    t->FieldByName("Code")->SetAsInteger(1);
    EXPECT_EQ(MessageOf([&] { t->Post(); }), QString("Field 'Name' must have a value"));
    // The refused Post keeps the insert state and the Code already entered, so filling in Name and
    // posting again is enough.
    EXPECT_EQ(t->State(), dsInsert);
    EXPECT_EQ(t->FieldByName("Code")->AsInteger(), 1);
    t->FieldByName("Name")->SetAsString("x");
    t->Post();
    EXPECT_EQ(t->RecordCount(), 1);
    t->FieldByName("Code")->SetReadOnly(true);
    t->Edit();
    EXPECT_EQ(MessageOf([&] { t->FieldByName("Code")->SetAsInteger(2); }),
              QString("Field 'Code' cannot be modified"));
    t->Cancel();
    // Field names are compared without regard to case, so "name" clashes with "Name".
    EXPECT_EQ(MessageOf([&] { t->FieldDefs()->Add("name", ftString); }),
              QString("Duplicate field name 'name'"));
}

TEST(DataSet, EventsFireInThePlatformsOrder) {
    auto t = Letters({"a"});
    // Being static, the list can be reached by handlers that capture nothing. It also keeps its
    // content if the test runs again in the same process, hence the clear.
    static QStringList seen;
    seen.clear();
    t->SetBeforeInsert([](TDataSet*) { seen << "BeforeInsert"; });
    // By the time this runs the record accepts writes, so a handler can fill in starting values.
    // AfterInsert and AfterScroll come later and already see them.
    t->SetOnNewRecord([](TDataSet* ds) {
        seen << "OnNewRecord";
        ds->FieldByName("L")->SetAsString("new");
    });
    t->SetAfterInsert([](TDataSet*) { seen << "AfterInsert"; });
    t->SetBeforePost([](TDataSet*) { seen << "BeforePost"; });
    t->SetAfterPost([](TDataSet*) { seen << "AfterPost"; });
    t->SetBeforeScroll([](TDataSet*) { seen << "BeforeScroll"; });
    t->SetAfterScroll([](TDataSet*) { seen << "AfterScroll"; });
    t->Append();
    t->Post();
    EXPECT_EQ(seen, QStringList({"BeforeInsert", "BeforeScroll", "OnNewRecord", "AfterInsert", "AfterScroll",
                                 "BeforePost", "AfterPost"}));
    EXPECT_EQ(t->FieldByName("L")->AsString(), QString("new"));
    seen.clear();
    // This replaces the recording handler. An exception from BeforePost stops the post, and the
    // record stays in edit state with its change pending.
    t->SetBeforePost([](TDataSet*) { throw EAbort(); });
    t->Edit();
    t->FieldByName("L")->SetAsString("x");
    EXPECT_THROW(t->Post(), EAbort);
    EXPECT_EQ(t->State(), dsEdit);
}

TEST(DataSet, DataSourcesHearChangesUnlessControlsAreDisabled) {
    auto t = Letters({"a", "b"});
    TDataSource source(nullptr);
    static int dataChanges, stateChanges;
    dataChanges = stateChanges = 0;
    source.SetOnDataChange([](TObject*, TField*) { ++dataChanges; });
    source.SetOnStateChange([](TObject*) { ++stateChanges; });
    source.SetDataSet(t.get());
    EXPECT_EQ(source.State(), dsBrowse);
    // Attaching an open dataset takes the source from inactive to browse, which counts as one
    // state change.
    EXPECT_EQ(stateChanges, 1);
    dataChanges = stateChanges = 0;
    t->Next();
    EXPECT_EQ(dataChanges, 1);
    source.Edit(); // AutoEdit
    EXPECT_EQ(t->State(), dsEdit);
    EXPECT_EQ(stateChanges, 1);
    t->Cancel();
    t->DisableControls();
    dataChanges = 0;
    t->First();
    t->Next();
    EXPECT_EQ(dataChanges, 0);
    t->EnableControls(); // one change for all that happened
    EXPECT_EQ(dataChanges, 1);
    // A data source outlives its dataset safely.
    t.reset();
    // The source lets go of the dataset when it is destroyed and then reports inactive, so it
    // holds no dangling pointer.
    EXPECT_EQ(source.DataSet(), nullptr);
    EXPECT_EQ(source.State(), dsInactive);
}

TEST(DataSet, BookmarksSurviveChangesAroundTheirRecord) {
    auto t = Letters({"c", "a", "b"});
    t->Next(); // a
    const TBookmark mark = t->GetBookmark();
    // The new sort order and the inserted record shift the places of the others, so a bookmark
    // must identify its record and not a record number.
    t->SetIndexFieldNames("L:D");
    t->First();
    t->Insert();
    t->FieldByName("L")->SetAsString("d");
    t->Post();
    EXPECT_TRUE(t->BookmarkValid(mark));
    t->GotoBookmark(mark);
    EXPECT_EQ(t->FieldByName("L")->AsString(), QString("a"));
    t->SetFilter("L <> 'a'");
    t->SetFiltered(true);
    // The bookmark is invalid only while the filter hides its record: once the filter is off it
    // works again. Deleting the record ends it for good.
    EXPECT_FALSE(t->BookmarkValid(mark));
    EXPECT_EQ(MessageOf([&] { t->GotoBookmark(mark); }), QString("Record not found"));
    t->SetFiltered(false);
    t->GotoBookmark(mark);
    t->Delete();
    EXPECT_FALSE(t->BookmarkValid(mark));
}

TEST(DataSet, ScriptsReachNavigationFieldsAndEditingByName) {
    auto t = Letters({"a", "b"});
    // Picks the first overload whose parameter count fits; argument types are not compared. An
    // unknown name is recorded as a failure and yields an empty Variant, so the test carries on.
    auto call = [&](TObject* obj, const char16_t* name, std::vector<Variant> args = {}) {
        for (const TMethodInfo* m : GetMethods(obj->ClassType(), QStringView(name)))
            if (m->ParameterCount() == static_cast<int>(args.size())) return m->Invoke(obj, args);
        ADD_FAILURE() << QString::fromUtf16(name).toStdString();
        return Variant();
    };
    call(t.get(), u"Next");
    // An object result arrives as an integer in the Variant. LiveObject turns it back into an
    // object and ObjectAs checks its class; the assertion then stops the test on null, because
    // field is dereferenced next.
    auto* field =
        ObjectAs<TField>(LiveObject(call(t.get(), u"FieldByName", {QStringLiteral("l")}).AsInt64()));
    ASSERT_TRUE(field);
    EXPECT_EQ(GetProperty(field->ClassType(), u"AsString")->GetValue(field).AsString(), QString("b"));
    call(t.get(), u"Edit");
    GetProperty(field->ClassType(), u"AsString")->SetValue(field, QStringLiteral("x"));
    call(t.get(), u"Post");
    const Variant name(QStringLiteral("L"));
    // The default indexed property takes the field name as its index, passed as a span of one
    // Variant.
    EXPECT_EQ(GetDefaultIndexedProperty(t->ClassType())
                  ->GetValue(t.get(), std::span<const Variant>(&name, 1))
                  .AsString(),
              QString("x"));
    EXPECT_EQ(GetProperty(t->ClassType(), u"RecordCount")->GetValue(t.get()).AsInteger(), 2);
    // Locate takes its options as a set of element ordinals.
    EXPECT_TRUE(call(t.get(), u"Locate", {QStringLiteral("L"), QStringLiteral("A"), 1 << loCaseInsensitive})
                    .AsBoolean());
    // The search text is "A" and the record holds "a", so the match needs the case option. Locate
    // also moves the cursor, which was on record 2.
    EXPECT_EQ(t->RecNo(), 1);
}
