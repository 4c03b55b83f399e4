// A script in a scripter prepared as the client prepares it builds a Pro
// list with a designer panel, loads a dataset into it, and reads what the
// clicked item holds.

#include "app/script_classes.h"
#include "environment/application_object.h"
#include "environment/script_environment.h"
#include "languages/product_scripter.h"
#include "platform/data/json_query.h"
#include "tests/wrappers/ui/pro_fixture.h"
#include "wrappers/ui/pro_list_view.h"

#include <QTemporaryDir>

using namespace kv;

namespace {

class ProScript : public kv::test::ProForm {
protected:
    void SetUp() override {
        AddClientScriptClasses();
        SetProjectsPath(Root.filePath(QStringLiteral("Projects")));
        ResetScriptEnvironment();
        Form->SetName(QStringLiteral("F1"));
        Form->SetBounds(0, 0, 300, 400);
    }
    void TearDown() override {
        FreeScriptEnvironment();
        SetProjectsPath(QString());
    }
    TScriptValue Run(const QString& source) {
        AppObject()->PrepareScripter(&Scripter, Form.get(), QStringLiteral("F1"));
        Scripter.CurrentScript()->SetSourceText(source);
        return Scripter.Execute();
    }
    QTemporaryDir Root;
    NXOScripter Scripter{nullptr, slPascal};
};

} // namespace

TEST_F(ProScript, AScriptBuildsAProListLoadsItAndReadsTheClickedItem) {
    const TScriptValue listType = Run(QStringLiteral(R"(
var L: TKvProListView; P: TKvProListViewDesignerPanel; A, B: TKvProLabel; I: TKvProImage; Q: TKvJSONQuery;
begin
  L := TKvProListView.Create(F1);
  L.Parent := F1;
  L.Width := 200;
  L.Height := 300;
  L.ListType := 'vertical';
  P := TKvProListViewDesignerPanel.Create(L);
  P.Parent := L;
  P.Height := 60;
  A := TKvProLabel.Create(F1);
  P.AddPanelObject(A, kvCaption);
  B := TKvProLabel.Create(F1);
  B.Position.Y := 30;
  P.AddPanelObject(B, kvText);
  I := TKvProImage.Create(F1);
  P.AddPanelObject(I, kvImage1);
  L.SetDesignerPanel(P);
  Q := TKvJSONQuery.Create(F1);
  Q.JSON.Text := '[{"RECORD_GUID":"G-1","NAME":"Ada","CITY":"Izmir"},{"RECORD_GUID":"G-2","NAME":"Bob","CITY":"Van"}]';
  Q.UpdateDataset;
  Q.First;
  L.kvLoadProListViewDataFromDataset(Q);
  Result := L.ListType;
end.)"));
    EXPECT_EQ(listType.AsString(), QStringLiteral("vertical"));
    TKvProListView* list = nullptr;
    TKvJSONQuery* query = nullptr;
    for (int i = 0; i < Form->ComponentCount(); ++i) {
        if (auto* l = ObjectAs<TKvProListView>(Form->Components(i))) list = l;
        if (auto* q = ObjectAs<TKvJSONQuery>(Form->Components(i))) query = q;
    }
    ASSERT_TRUE(list && query);
    EXPECT_EQ(list->Items()->Items(1)->DataJsonStr, QStringLiteral("G-2"));
    list->SetName(QStringLiteral("ProList"));
    query->SetName(QStringLiteral("Q1"));
    EXPECT_FALSE(list->ItemDesignerPanel()->Visible()) << "a template";
    // Scripts name controls through the form's factories; here the two
    // labels are named as the dataset's fields they show.
    list->ItemDesignerPanel()->BindingControl(TSkinItemBinding::Caption)->SetName(QStringLiteral("NAME"));
    list->ItemDesignerPanel()->BindingControl(TSkinItemBinding::Detail)->SetName(QStringLiteral("city"));
    Run(QStringLiteral("begin Q1.First; ProList.kvLoadProListViewDataFromDataset(Q1); end."));
    ASSERT_EQ(list->Items()->Count(), 2);
    EXPECT_EQ(list->Items()->Items(1)->Caption, QStringLiteral("Bob"));

    // A click on the second item, where its caption label is drawn.
    Form->MouseDown(mbLeft, {}, 10, 70);
    Form->MouseUp(mbLeft, {}, 10, 70);
    EXPECT_EQ(Run(QStringLiteral("begin Result := ProList.kvSelectedItemData(kvRecord_GUID); end.")).AsString(),
              QStringLiteral("G-2"));
    EXPECT_EQ(Run(QStringLiteral("begin Result := ProList.kvSelectedItemData(kvText); end.")).AsString(),
              QStringLiteral("Van"));
}
