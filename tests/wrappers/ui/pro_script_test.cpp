// A script in a scripter prepared as the client prepares it builds a Pro
// list with a designer panel, loads a dataset into it, and reads what the
// clicked item holds.

#include "app/script_classes.h"
#include "environment/application_object.h"
#include "environment/script_environment.h"
#include "languages/product_scripter.h"
#include "platform/data/json_query.h"
#include "platform/ui/bitmap.h"
#include "tests/support/cloudsim.h"
#include "tests/wrappers/ui/pro_fixture.h"
#include "wrappers/ui/pro_controls.h"
#include "wrappers/ui/pro_list_view.h"

#include <QTemporaryDir>

using namespace kv;

namespace {

// Runs Pascal source against a live form, and checks what it built from C++ and from further
// scripts. Setup registers the script classes and gives the form the name F1, which is also the
// name the scripter is prepared with, so F1 in a script is the fixture's form. The scripts create
// their controls with F1 as owner, so they outlive the run that made them, and a test finds them
// in the form's component list. A control that a later script must address needs a name first.
class ProScript : public kv::test::ProForm {
protected:
    void SetUp() override {
        AddClientScriptClasses();
        SetProjectsPath(Root.filePath(QStringLiteral("Projects")));
        ResetScriptEnvironment();
        Form->SetName(QStringLiteral("F1"));
        Form->SetBounds(0, 0, 300, 400);
    }
    // The projects path is process-wide, so it is cleared here, before the temporary directory it
    // points into is deleted along with the fixture.
    void TearDown() override {
        FreeScriptEnvironment();
        SetProjectsPath(QString());
    }
    // Each call prepares the same scripter again and replaces its source, so script variables do
    // not carry over but the form and its components do. The value returned is what the script
    // assigned to Result, and a script that assigns none is run for its effects alone.
    TScriptValue Run(const QString& source) {
        AppObject()->PrepareScripter(&Scripter, Form.get(), QStringLiteral("F1"));
        Scripter.CurrentScript()->SetSourceText(source);
        return Scripter.Execute();
    }
    // Declared before the scripter, so it is destroyed after it, and the directory lasts as long
    // as anything that runs scripts.
    QTemporaryDir Root;
    NXOScripter Scripter{nullptr, slPascal};
};

} // namespace

TEST_F(ProScript, AScriptBuildsAProListLoadsItAndReadsTheClickedItem) {
    // The two labels are bound to the caption and text roles of the panel, with the second moved
    // to y 30 so that it sits in the lower half of the 60-high template.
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
    // The walk keeps the last match of each type, which is enough because the script made one list
    // and one query.
    for (int i = 0; i < Form->ComponentCount(); ++i) {
        if (auto* l = ObjectAs<TKvProListView>(Form->Components(i))) list = l;
        if (auto* q = ObjectAs<TKvJSONQuery>(Form->Components(i))) query = q;
    }
    ASSERT_TRUE(list && query);
    // The record id reaches the item even though no label has been named after a field yet.
    // Indexes start at 0, so item 1 is the second record.
    EXPECT_EQ(list->Items()->Items(1)->DataJsonStr, QStringLiteral("G-2"));
    // The next scripts refer to ProList and Q1, so both names must be set before they run.
    list->SetName(QStringLiteral("ProList"));
    query->SetName(QStringLiteral("Q1"));
    EXPECT_FALSE(list->ItemDesignerPanel()->Visible()) << "a template";
    // Scripts name controls through the form's factories; here the two
    // labels are named as the dataset's fields they show.
    list->ItemDesignerPanel()->BindingControl(TSkinItemBinding::Caption)->SetName(QStringLiteral("NAME"));
    // The lower-case name still has to find the field CITY, and the last check of this test reads
    // Van through it.
    list->ItemDesignerPanel()->BindingControl(TSkinItemBinding::Detail)->SetName(QStringLiteral("city"));
    Run(QStringLiteral("begin Q1.First; ProList.kvLoadProListViewDataFromDataset(Q1); end."));
    // Two items, not four: the second load replaces the items of the first.
    ASSERT_EQ(list->Items()->Count(), 2);
    EXPECT_EQ(list->Items()->Items(1)->Caption, QStringLiteral("Bob"));

    // A click on the second item, where its caption label is drawn.
    Form->MouseDown(mbLeft, {}, 10, 70);
    // Press and release at one point make the click. The template is 60 high, so y 70 falls 10
    // below the top of the second row.
    Form->MouseUp(mbLeft, {}, 10, 70);
    EXPECT_EQ(
        Run(QStringLiteral("begin Result := ProList.kvSelectedItemData(kvRecord_GUID); end.")).AsString(),
        QStringLiteral("G-2"));
    EXPECT_EQ(Run(QStringLiteral("begin Result := ProList.kvSelectedItemData(kvText); end.")).AsString(),
              QStringLiteral("Van"));
}

TEST_F(ProScript, AScriptFormShowsEveryProControlStyledByItsRecord) {
    // The simulated world must exist before the script runs, because the address it gives for the
    // picture is spliced into the source between the two raw strings.
    kv::test::TCloudSimWorld world(QStringLiteral("pictures"));
    const QString picture = world.Url(QStringLiteral("/static/red.png"));
    // The fixture's 300 by 400 form would cut off the button, which starts at x 330, and the
    // controls to the right of it.
    Form->SetBounds(0, 0, 640, 480);
    // The panel's record is fetched, edited and then handed back, since the setter is what applies
    // it. In the loop each item is freed right after it is added, so the list must not depend on
    // the script's object afterwards.
    Run(QStringLiteral(R"(
var Pn: TKvProPanel; Lb: TKvProLabel; Bt: TKvProButton; Ed: TKvProEdit; Se: TKvProSearchEdit;
    De: TKvProDateEdit; Im: TKvProImage; Lv: TKvProListView; Dp: TKvProListViewDesignerPanel;
    Cap: TKvProLabel; It: TKvProItems; Gr: TKVProGrid; Q: TKvJSONQuery;
    Rg: TKvProRadioGroup; S: TKVProSettings; i: Integer;
begin
  Pn := TKvProPanel.Create(F1);
  Pn.Parent := F1;
  Pn.Position.X := 10; Pn.Position.Y := 10; Pn.Width := 300; Pn.Height := 50;
  S := Pn.kvProSettings;
  S.BackgroundColor := $FFFFE0B2;
  S.RoundWidth := 10; S.RoundHeight := 10;
  Pn.SetkvProSettings(S);
  Lb := TKvProLabel.Create(F1);
  Lb.Parent := Pn;
  Lb.Position.X := 10; Lb.Position.Y := 12; Lb.Width := 280; Lb.Height := 25;
  Lb.Caption := 'A Pro label on a rounded Pro panel';
  Bt := TKvProButton.Create(F1);
  Bt.Parent := F1;
  Bt.Position.X := 330; Bt.Position.Y := 10; Bt.Width := 140; Bt.Height := 50;
  Bt.Caption := 'Pro button';
  Ed := TKvProEdit.Create(F1);
  Ed.Parent := F1;
  Ed.kvSetPosition(10, 70); Ed.Width := 200; Ed.Height := 30;
  Se := TKvProSearchEdit.Create(F1);
  Se.Parent := F1;
  Se.kvSetPosition(220, 70); Se.Width := 200; Se.Height := 30;
  De := TKvProDateEdit.Create(F1);
  De.Parent := F1;
  De.Position.X := 430; De.Position.Y := 70; De.Width := 150; De.Height := 30;
  Im := TKvProImage.Create(F1);
  Im.Parent := F1;
  Im.Position.X := 490; Im.Position.Y := 10; Im.Width := 50; Im.Height := 50;
  Im.kvSetImage(')") +
        picture + QStringLiteral(R"(');
  Lv := TKvProListView.Create(F1);
  Lv.Parent := F1;
  Lv.Position.X := 10; Lv.Position.Y := 110; Lv.Width := 200; Lv.Height := 300;
  Lv.ListType := 'vertical';
  Dp := TKvProListViewDesignerPanel.Create(Lv);
  Dp.Parent := Lv;
  Dp.Height := 50;
  Cap := TKvProLabel.Create(F1);
  Cap.Position.X := 8; Cap.Width := 180; Cap.Height := 50;
  Dp.AddPanelObject(Cap, kvCaption);
  Lv.SetDesignerPanel(Dp);
  for i := 1 to 8 do begin
    It := TKvProItems.Create;
    It.KvCaption := 'Item ' + IntToStr(i);
    It.RECORD_GUID := 'G' + IntToStr(i);
    Lv.kvAddItem(It);
    It.Free;
  end;
  Gr := TKVProGrid.Create(F1);
  Gr.Parent := F1;
  Gr.Position.X := 220; Gr.Position.Y := 110; Gr.Width := 300; Gr.Height := 150;
  Q := TKvJSONQuery.Create(F1);
  Q.JSON.Text := '[{"NO":"1","NAME":"Ada"},{"NO":"2","NAME":"Bob"},{"NO":"3","NAME":"Cyd"}]';
  Q.UpdateDataset;
  Gr.ConnectDataSet(Q);
  Rg := TKvProRadioGroup.Create(F1);
  Rg.Parent := F1;
  Rg.Position.X := 380; Rg.Position.Y := 270; Rg.Width := 180; Rg.Height := 100;
  Rg.Text := 'Pro radio group';
  Rg.Items.Text := 'One' + #13#10 + 'Two' + #13#10 + 'Three';
  Rg.ItemIndex := 1;
end.)"));
    TKvProImage* image = nullptr;
    for (int i = 0; i < Form->ComponentCount(); ++i)
        if (auto* im = ObjectAs<TKvProImage>(Form->Components(i)); im && im->Parent() == Form.get())
            image = im;
    ASSERT_TRUE(image);
    // The picture arrives some time after the script has ended, so the screenshot has to wait for
    // it or the last pixel check would see an empty image.
    EXPECT_TRUE(kv::test::SpinUntil([&] { return !image->Picture()->IsEmpty(); }, 5000))
        << "fetched by the kit";
    std::unique_ptr<TBitmap> shot(Form->MakeScreenshot());
    // Setting this environment variable to a file path keeps the screenshot for viewing; without
    // it nothing is written.
    if (const QByteArray path = qgetenv("KV_PRO_SHOT"); !path.isEmpty())
        shot->SaveToFile(QString::fromUtf8(path));
    // The panel starts at 10,10, so this point is 10 right and 5 down: past the rounded corner and
    // above the label, whose top is at y 22.
    EXPECT_EQ(shot->Pixel(20, 15), AlphaColor(0xFFFFE0B2)) << "the panel's record";
    // Five pixels inside the button, which the script gave no record of its own.
    EXPECT_EQ(shot->Pixel(335, 15), AlphaColor(0xFF1E88E5)) << "the button's kit fill";
    // The centre of the image: 490 + 25 and 10 + 25.
    EXPECT_EQ(shot->Pixel(515, 35), AlphaColor(0xFFFF0000)) << "the picture from the web";
}

TEST_F(ProScript, AScriptFillsTheDataBoundListComboAndGrid) {
    // The field definitions map item roles to dataset fields and are set before the load that uses
    // them. The script frees the string list that the check box query returns.
    const TScriptValue result = Run(QStringLiteral(R"(
var L: TkvListView; C: TKvComboBox; G: TKvStringGrid; Q: TKvJSONQuery; S: TStringList;
begin
  L := TkvListView.Create(F1);
  L.Parent := F1;
  L.ListFieldDefs := '"MAIN_TEXT":"NAME","DETAIL":"RECORD_GUID"';
  Q := TKvJSONQuery.Create(F1);
  Q.JSON.Text := '[{"RECORD_GUID":"G-1","NAME":"Ada"},{"RECORD_GUID":"G-2","NAME":"Bob"}]';
  Q.UpdateDataset;
  L.kvLoadListViewDataFromDataset(Q);
  L.ItemIndex := 1;
  L.Items[0].Checked := True;
  S := L.GetValueCheckBoxList('MAIN_TEXT');
  C := TKvComboBox.Create(F1);
  C.AddItem(' Red ', ' R ');
  G := TKvStringGrid.Create(F1);
  G.KvTagStr := 'grid';
  Result := L.kvSelectedItemData('RECORD_GUID') + '|' + L.Items[1].Data['MAIN_TEXT'] + '|' + S.DelimitedText +
    '|' + C.GetItemIndex(0) + C.GetValueIndex(0) + '|' + IntToStr(G.SelectedRow) + G.KvTagStr;
  S.Free;
end.)"));
    // In order: the id of selected item 1, that item's main text, the main text of checked item 0,
    // the combo's text and value with their outer spaces gone (Red and R), and the grid's -1 for
    // no selected row followed by its tag.
    EXPECT_EQ(result.AsString(), QStringLiteral("G-2|Bob|Ada|RedR|-1grid"));
}
