// The pick list, made and filled by a script: a click on a record runs the
// script's item-click routine, then writes the record's value into the
// edit, focuses it and frees the list; an edit of another class gets
// nothing, and the list closes all the same.

#include "platform/rtl/threads.h"
#include "platform/ui/edit.h"
#include "shell/forms/guide_form.h"
#include "tests/shell/script_form_fixture.h"
#include "wrappers/ui/data_list_view.h"

using namespace kv;

namespace {

class GuideForm_ : public test::ScriptFormFixture {
protected:
    // The script: an order form with an edit of the class, and a pick list
    // of three people for its NAME field; Mark gets the list and the edit.
    void OpenGuide(const char* guideClass, const char* editClass) {
        RunMain(QStringLiteral(R"(
var H, E, Q, G;
procedure Picked; begin Mark('picked, edit says "' + E.Text + '"') end;
begin
  H := TFrmKavrenaBasisForm.Create(nil);
  H.Name := 'FrmOrder';
  E := %2.Create(H);
  E.Parent := H;
  H.Show;
  Q := TKvJSONQuery.Create(H);
  Q.JSON.Text := '[{"RECORD_GUID":"g1","MAIN_TEXT":"Ada"},{"RECORD_GUID":"g2","MAIN_TEXT":"Bob"},' +
                 '{"RECORD_GUID":"g3","MAIN_TEXT":"Cyd"}]';
  Q.UpdateDataset;
  G := %1.Create(nil);
  G.ReturnItemData := 'MAIN_TEXT';
  G.ReturnItemObject := E;
  G.AddNewEvent(G.FormKvListView, tbeOnItemClick, 'Picked');
  G.CallGuide(Q);
  Mark(G);
  Mark(E);
  Mark(H);
end.)")
                    .arg(QString::fromLatin1(guideClass), QString::fromLatin1(editClass)));
        ASSERT_EQ(FMarks.size(), 3u) << FReports.join(u'\n').toStdString();
        Guide = MarkedObject<TFrmKavrenaBasisGuide>(0);
        Edit = MarkedObject<TControl>(1);
        Order = MarkedObject<TFrmKavrenaBasisForm>(2);
        ASSERT_TRUE(Guide && Edit && Order);
        FMarks.clear();
    }
    void TearDown() override {
        for (TObject* form : {static_cast<TObject*>(Guide), static_cast<TObject*>(Order)})
            if (IsLiveObject(form)) TObject::Free(form);
        ScriptFormFixture::TearDown();
    }
    // A click on the item at index, as the list hands it on.
    void ClickItem(int index) {
        TkvListView* list = Guide->FormKvListView;
        list->SetItemIndex(index);
        list->OnItemClick(list, list->Items()->Item(index));
    }

    TFrmKavrenaBasisGuide* Guide = nullptr;
    TControl* Edit = nullptr;
    TFrmKavrenaBasisForm* Order = nullptr;
};

TEST_F(GuideForm_, TheThirdRecordGoesIntoTheEditAfterTheScriptsEventAndTheListGoes) {
    for (const char* editClass : {"TKvProEdit", "TKvEdit", "TKvProSearchEdit"}) {
        SCOPED_TRACE(editClass);
        OpenGuide("TkvGuideForm", editClass);
        EXPECT_TRUE(Guide->Visible());
        EXPECT_TRUE(Guide->FormKvListView->Visible());
        EXPECT_EQ(Guide->FormKvListView->Align(), TAlignLayout::Client);
        ASSERT_EQ(Guide->FormKvListView->Items()->Count(), 3);
        EXPECT_EQ(Guide->FormKvListView->ItemAppearanceObjects()->Find("CheckItem"), nullptr)
            << "a pick list has no check marks";
        EXPECT_FALSE(Guide->FormKvListView->ItemAppearanceObjects()->Find("BTN_EDIT")->Visible())
            << "a pick list edits nothing";

        ClickItem(2);
        EXPECT_EQ(MarkTexts(), QStringList{"picked, edit says \"\""}) << FReports.join(u'\n').toStdString();
        EXPECT_EQ(ObjectAs<TEdit>(Edit)->Text(), "Cyd");
        EXPECT_TRUE(Edit->IsFocused());
        CheckSynchronize();
        EXPECT_FALSE(IsLiveObject(Guide)) << "Back closed and freed it";
        TObject::Free(Order);
        FMarks.clear();
    }
}

TEST_F(GuideForm_, AnEditOfAnotherClassGetsNothingAndTheListClosesAllTheSame) {
    OpenGuide("TFrmKavrenaBasisGuide", "TEdit");
    EXPECT_EQ(Guide->Caption(), "KavrenaBasisGuideForm");
    ClickItem(0);
    EXPECT_EQ(MarkTexts(), QStringList{"picked, edit says \"\""});
    EXPECT_EQ(ObjectAs<TEdit>(Edit)->Text(), "");
    EXPECT_FALSE(Edit->IsFocused());
    CheckSynchronize();
    EXPECT_FALSE(IsLiveObject(Guide));
}

} // namespace
