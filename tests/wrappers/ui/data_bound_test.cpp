// The data-bound list view (loaded from a dataset, with and without field
// defs, and its check marks through the base form), the value combo box and
// the string grid.

#include "platform/data/json_query.h"
#include "platform/rtl/exceptions.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/edit.h"
#include "shell/forms/basis_form.h"
#include "tests/wrappers/ui/pro_fixture.h"
#include "wrappers/ui/data_list_view.h"
#include "wrappers/ui/data_string_grid.h"
#include "wrappers/ui/ui_script_classes.h"
#include "wrappers/ui/value_combo_box.h"

using namespace kv;

namespace {

// Loads JSON records into the list view of a real base form and checks what reaches the items,
// their details, the check marks and the messages shown to the user. Load fills the dataset, the
// list copies it by its field defs, and a replaced dialog provider collects message texts, so a
// test can also prove that nothing was said. Clicks go through the form's handler, which keeps the
// marks and the list of checked GUIDs in step. The combo box and the grid are tested alone,
// without a form.
struct TMessages : TDialogProvider {
    QStringList Texts;
    // Answers at once with OK, so a message never waits for a user.
    TDialogAnswer Ask(const TDialogRequest& request) override {
        Texts << request.Text;
        return {mrOk, true, {}, {}, 1};
    }
};

class DataList : public ::testing::Test {
protected:
    // The recorder goes in before the form is made, so messages from its creation are caught too.
    void SetUp() override {
        AddWrapperControlClasses();
        Previous = SetDialogProvider(&Messages);
        Form = TCommonCustomForm::Create<TFrmKavrenaBasisForm>(nullptr);
        List = Form->FormKvListView;
        Data = new TKvJSONQuery(Form);
    }
    // The form takes the list and the dataset with it, so it is freed once and they are not. The
    // earlier dialog provider returns after that, while Messages still exists.
    void TearDown() override {
        TObject::Free(Form);
        SetDialogProvider(Previous);
    }
    // Setting the text alone is not enough: UpdateDataset turns it into the records that the list
    // reads.
    void Load(const char* json) {
        Data->JSON()->SetText(QString::fromUtf8(json));
        Data->UpdateDataset();
    }
    // Joins one data value of all items in list order, so a single comparison covers content,
    // count and order.
    QString Texts(const char* name) const {
        QStringList texts;
        for (int i = 0; i < List->Items()->Count(); ++i)
            texts << List->Items()->Item(i)->Data(QString::fromLatin1(name)).AsString();
        return texts.join(u',');
    }

    TMessages Messages;
    TDialogProvider* Previous = nullptr;
    TFrmKavrenaBasisForm* Form = nullptr;
    TkvListView* List = nullptr;
    TKvJSONQuery* Data = nullptr;
};

const char* const kPeople = R"([{"RECORD_GUID":"g1","NAME":"Ada","CITY":"Izmir"},
                                {"RECORD_GUID":"g2","NAME":"Bob","CITY":"Van"},
                                {"RECORD_GUID":"g3","NAME":"Cyd","CITY":"Ordu"}])";

} // namespace

TEST_F(DataList, FieldDefsWithOrWithoutBracesPutTheGuidInTheDetail) {
    Load(kPeople);
    // The second text has no braces and writes the GUID field in lower case, and has to work just
    // the same. Both passes use the same list, so a count of 3 and not 6 shows that a load
    // replaces the items.
    for (const char* defs : {R"({"MAIN_TEXT":"NAME","DETAIL":"RECORD_GUID"})",
                             R"("MAIN_TEXT":"NAME","SUB_TEXT":"CITY","DETAIL":"record_guid")"}) {
        List->SetListFieldDefs(QString::fromLatin1(defs));
        Data->Last(); // the load starts from the first record all the same
        List->kvLoadListViewDataFromDataset(Data);
        ASSERT_EQ(List->Items()->Count(), 3) << defs;
        EXPECT_EQ(Texts("MAIN_TEXT"), QStringLiteral("Ada,Bob,Cyd"));
        EXPECT_EQ(List->Items()->Item(1)->Detail(), QStringLiteral("g2"));
        EXPECT_FALSE(List->Items()->Item(1)->HasData(QStringLiteral("DETAIL"))) << "the GUID is no data value";
        // The value has to reach the drawable as well as the item's data, since the drawable is
        // what appears on screen.
        EXPECT_EQ(List->Items()->Item(1)->Objects()->FindDrawable(QStringLiteral("MAIN_TEXT"))->Text,
                  QStringLiteral("Bob"));
    }
    // Only the second set of defs maps SUB_TEXT, so this is the result of the last pass.
    EXPECT_EQ(Texts("SUB_TEXT"), QStringLiteral("Izmir,Van,Ordu"));

    // With no selection the item is null and its data an empty string, with no message.
    EXPECT_EQ(List->kvSelectedItem(), nullptr);
    EXPECT_EQ(List->kvSelectedItemData(QStringLiteral("MAIN_TEXT")), QString());
    List->SetItemIndex(2);
    // The GUID can be asked for by its field name although the defs put it in the detail.
    EXPECT_EQ(List->kvSelectedItemData(QStringLiteral("RECORD_GUID")), QStringLiteral("g3"));
    // Blanks around the name are ignored.
    EXPECT_EQ(List->kvSelectedItemData(QStringLiteral(" MAIN_TEXT ")), QStringLiteral("Cyd"));
    EXPECT_TRUE(Messages.Texts.isEmpty());
}

TEST_F(DataList, WithoutDefsOnlyFieldsTheAppearanceShowsAreKeptAndNothingIsSaid) {
    Load(R"([{"MAIN_TEXT":"Ada","OTHER":"x","RECORD_GUID":"g1"},{"MAIN_TEXT":"Bob","OTHER":"y","RECORD_GUID":"g2"}])");
    List->kvLoadListViewDataFromDataset(Data);
    ASSERT_EQ(List->Items()->Count(), 2);
    EXPECT_EQ(Texts("MAIN_TEXT"), QStringLiteral("Ada,Bob"));
    // The appearance has no object called OTHER, so the field is dropped, and silently, as the
    // message check below shows.
    EXPECT_FALSE(List->Items()->Item(0)->HasData(QStringLiteral("OTHER")));
    // RECORD_GUID goes to the detail even when no defs say so.
    EXPECT_EQ(List->Items()->Item(1)->Detail(), QStringLiteral("g2"));
    EXPECT_TRUE(Messages.Texts.isEmpty()) << Messages.Texts.join(u'|').toStdString();

    // Outside a load a missing object is reported.
    EXPECT_EQ(List->kvFindTextItemDataObject(QStringLiteral("OTHER"), nullptr), nullptr);
    EXPECT_EQ(Messages.Texts, (QStringList{"Item Data Object Not Found : OTHER"}));
    // The name is matched in any letter case, and the object exists although the records had no
    // such field.
    EXPECT_EQ(List->kvFindTextItemDataObject(QStringLiteral("sub_text"), List->Items()->Item(1))->Name(),
              QStringLiteral("SUB_TEXT"));
    // The index counts the objects of the appearance, not the rows of the list. Outside the range,
    // on either side, the answer is null.
    EXPECT_EQ(List->kvGetItem(1)->Name(), QStringLiteral("MAIN_TEXT"));
    EXPECT_EQ(List->kvGetItem(10), nullptr);
    EXPECT_EQ(List->kvGetItem(-1), nullptr);
}

TEST_F(DataList, EmptyListCallsGiveNothingAndAddNoItem) {
    EXPECT_EQ(List->kvFindTextItemDataObject(QStringLiteral("MAIN_TEXT"), nullptr), nullptr);
    // The search above had no item to look in and must not leave a helper item behind.
    EXPECT_EQ(List->Items()->Count(), 0);
    EXPECT_EQ(List->kvSelectedItem(), nullptr);
    EXPECT_EQ(List->kvSelectedItemData(QStringLiteral("RECORD_GUID")), QString());
    // The caller owns the returned list, even an empty one, hence the unique_ptr.
    std::unique_ptr<TStringList> none(List->GetValueCheckBoxList(QStringLiteral("MAIN_TEXT")));
    EXPECT_EQ(none->Count(), 0);
    EXPECT_EQ(List->GetCheckedItem(0), QString());
    List->ClearList();
    EXPECT_TRUE(Messages.Texts.isEmpty());
    EXPECT_EQ(List->GetSearchBox(), List->SearchBox);
    EXPECT_NE(List->SearchBox, nullptr) << "the list's own search box";
}

TEST_F(DataList, AMissingFieldRaisesAndKeepsTheItemsSoFar) {
    Load(kPeople);
    // The records have no PHONE field, so the first record fails at its second value.
    List->SetListFieldDefs(QStringLiteral(R"({"MAIN_TEXT":"NAME","SUB_TEXT":"PHONE"})"));
    EXPECT_THROW(List->kvLoadListViewDataFromDataset(Data), Exception);
    // The item was added and its MAIN_TEXT filled before the error, and neither is taken back.
    ASSERT_EQ(List->Items()->Count(), 1);
    EXPECT_EQ(Texts("MAIN_TEXT"), QStringLiteral("Ada"));
    // The load is over: a later search speaks again.
    List->kvFindTextItemDataObject(QStringLiteral("NOPE"), nullptr);
    // Searches are silent during a load. One message here shows that the silence ended although
    // the load was left by an exception.
    EXPECT_EQ(Messages.Texts.size(), 1);
}

TEST_F(DataList, ClicksInCheckModeToggleMarksAndGuidsInClickOrder) {
    Load(kPeople);
    List->SetListFieldDefs(QStringLiteral(R"({"MAIN_TEXT":"NAME","DETAIL":"RECORD_GUID"})"));
    List->kvLoadListViewDataFromDataset(Data);
    // Calls the form's handler directly, without the mouse, so the row height and the list's
    // visibility play no part.
    const auto click = [&](int index) { Form->FormKvListViewItemClick(List, List->Items()->Item(index)); };
    const auto mark = [&](int index) {
        return List->Items()->Item(index)->Objects()->FindDrawable(QStringLiteral("CheckItem"))->Visible;
    };

    click(2);
    EXPECT_EQ(List->GetCheckedItemCount(), 0) << "check mode off";
    EXPECT_FALSE(mark(2));
    // The sender is noted even when check mode is off and nothing is marked.
    EXPECT_EQ(Form->kvSender, List);

    List->CheckedProperty = true;
    click(2);
    click(0);
    EXPECT_TRUE(mark(2));
    EXPECT_TRUE(List->Items()->Item(2)->Checked());
    // Item 2 was clicked before item 0, so g3 comes before g1.
    EXPECT_EQ(List->CheckedItemGUIDs()->CommaText(), QStringLiteral("g3,g1"));
    EXPECT_EQ(List->GetCheckedItemCount(), 2);
    EXPECT_EQ(List->GetCheckedItem(0), QStringLiteral("g3"));
    // Two GUIDs are checked, so index 2 is just past the end and gives an empty string.
    EXPECT_EQ(List->GetCheckedItem(2), QString());
    std::unique_ptr<TStringList> names(List->GetValueCheckBoxList(QStringLiteral("MAIN_TEXT")));
    EXPECT_EQ(names->DelimitedText(), QStringLiteral("Ada;Cyd")) << "item order, not click order";
    std::unique_ptr<TStringList> guids(List->GetValueCheckBoxList(QStringLiteral("RECORD_GUID")));
    EXPECT_EQ(guids->DelimitedText(), QStringLiteral("g1;g3"));

    // A second click takes back the mark, the item's checked state and its GUID together, and
    // leaves g1 alone.
    click(2);
    EXPECT_FALSE(mark(2));
    EXPECT_FALSE(List->Items()->Item(2)->Checked());
    EXPECT_EQ(List->CheckedItemGUIDs()->CommaText(), QStringLiteral("g1"));

    // Another sender class is left alone.
    auto* other = new TListView(Form);
    other->Items()->Add();
    Form->FormKvListViewItemClick(other, other->Items()->Item(0));
    // A plain list view is still noted as the sender, but the checked GUIDs of the form's own list
    // do not change.
    EXPECT_EQ(Form->kvSender, other);
    EXPECT_EQ(List->CheckedItemGUIDs()->Count(), 1);
}

TEST_F(DataList, AMouseClickOnTheShownListReachesTheHandler) {
    Load(kPeople);
    List->SetListFieldDefs(QStringLiteral(R"({"MAIN_TEXT":"NAME","DETAIL":"RECORD_GUID"})"));
    List->kvLoadListViewDataFromDataset(Data);
    List->CheckedProperty = true;
    List->SetVisible(true);
    List->SetBounds(0, 0, 400, 400);
    // The rows begin below the search box when it is shown, so its height is added to the click
    // position.
    const float top = List->SearchVisible() ? List->GetSearchBox()->Height() : 0;
    // A row is 115 high, so top + 125 lies 10 into the second row, index 1, whose GUID is g2.
    List->MouseClick(mbLeft, {}, 20, top + 115 + 10);
    EXPECT_EQ(List->ItemIndex(), 1);
    EXPECT_EQ(List->CheckedItemGUIDs()->CommaText(), QStringLiteral("g2"));

    // The search box filters by the item text, ignoring case.
    List->Items()->Item(0)->SetText(QStringLiteral("apple"));
    List->Items()->Item(2)->SetText(QStringLiteral("APRICOT"));
    List->GetSearchBox()->SetText(QStringLiteral("ap"));
    ASSERT_EQ(List->ShownItems().size(), 2u);
    // Item 1 is filtered out, so item 2 moves up into the second place, and the point that hit
    // item 1 before now hits item 2.
    EXPECT_EQ(List->ItemAt(20, top + 115 + 10), List->Items()->Item(2));
}

TEST(ValueCombo, KeysAndValuesAreTrimmedAndTheFirstIsSelected) {
    TKvComboBox combo(nullptr);
    combo.AddItem(QStringLiteral("  One "), QStringLiteral(" 1 "));
    combo.AddItem(QStringLiteral("Two"), QStringLiteral("2"));
    combo.AddItem(QStringLiteral(" Three"), QStringLiteral("3 "));
    // Adding the first entry selects it, and the later ones leave the selection there.
    EXPECT_EQ(combo.ItemIndex(), 0);
    const struct {
        int Index;
        const char* Shown;
        const char* Value;
    } rows[] = {{0, "One", "1"}, {2, "Three", "3"}, {3, "", ""}, {-1, "", ""}};
    // GetItemIndex returns the shown text for an index and GetValueIndex the value behind it. Past
    // the end and at -1 both give an empty string.
    for (const auto& row : rows) {
        EXPECT_EQ(combo.GetItemIndex(row.Index), QString::fromLatin1(row.Shown)) << row.Index;
        EXPECT_EQ(combo.GetValueIndex(row.Index), QString::fromLatin1(row.Value)) << row.Index;
    }
    combo.ClearItems();
    // Clearing also drops the selection, and the values go along with the texts.
    EXPECT_EQ(combo.ItemIndex(), -1);
    EXPECT_EQ(combo.Items()->Count(), 0);
    EXPECT_EQ(combo.GetValueIndex(0), QString());
}

TEST(DataGrid, StartsWithItsStoredOptionsAndReadsCells) {
    TKvStringGrid grid(nullptr);
    EXPECT_FALSE(grid.KVUseDefaultDrawCell);
    // No row is selected at the start, which -1 stands for, as 0 would be the first row.
    EXPECT_EQ(grid.SelectedRow, -1);
    // Three rows make index 2, used below, the last row.
    grid.SetRowCount(3);
    grid.SetCells(1, 2, QStringLiteral("x"));
    EXPECT_EQ(grid.GetCellValue(1, 2), QStringLiteral("x"));
    // A cell that was never set reads as an empty string.
    EXPECT_EQ(grid.GetCellValue(0, 0), QString());
}
