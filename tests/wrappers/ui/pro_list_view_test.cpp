// The Pro list: items from a dataset through the designer panel's bound
// controls, pictures as Base64 or addresses, the list type words, and
// items drawn from the template and picked by a click.

#include "environment/application_object.h"
#include "environment/script_environment.h"
#include "platform/data/json_query.h"
#include "platform/rtl/threads.h"
#include "platform/ui/bitmap.h"
#include "tests/support/test_paths.h"
#include "tests/support/cloudsim.h"
#include "tests/wrappers/ui/pro_fixture.h"
#include "wrappers/ui/pro_list_view.h"
#include "wrappers/ui/pro_pictures.h"
#include "wrappers/ui/ui_script_classes.h"

#include <QFile>
#include <QTemporaryDir>

using namespace kv;
using namespace kv::pro;

namespace {

// A label that only derives from the Pro label.
class TOwnLabel : public TKvProLabel {
    KV_OBJECT(TOwnLabel, TKvProLabel)
public:
    explicit TOwnLabel(TComponent* owner) : TKvProLabel(owner) {}
};

QString RedPngBase64() {
    QFile f(kv::test::SourcePath(QStringLiteral("tools/cloudsim/fixtures/pictures/static/red.png")));
    f.open(QIODevice::ReadOnly);
    return QString::fromLatin1(f.readAll().toBase64());
}

// The list shows its items from the designer panel, a template of 200 by 60 with two labels and an
// image. A control's name selects the dataset field, and the slot it is added under selects which
// part of the item that field fills. Load supplies the records; the tests then load the list from
// them or add items by hand.
class ProList : public kv::test::ProForm {
protected:
    void SetUp() override {
        AddWrapperControlClasses();
        // The pauses between download attempts become no-ops; the former procedure is kept so that
        // TearDown can put it back for the tests that follow.
        Previous = SetSleepProc([](int) {});
        Form->SetBounds(0, 0, 400, 400);
        List = Make<TKvProListView>();
        List->SetBounds(0, 0, 200, 300);
        List->SetListType(QStringLiteral("vertical"));
        Panel = new TKvProListViewDesignerPanel(List);
        Panel->SetParent(List);
        Panel->SetBounds(0, 0, 200, 60);
        Name = AddLabel(QStringLiteral("NAME"), kvCaption, 0);
        City = AddLabel(QStringLiteral("city"), kvText, 30);
        Picture = new TKvProImage(Form.get());
        Picture->SetName(QStringLiteral("PIC"));
        Picture->SetBounds(150, 5, 40, 40);
        Panel->AddPanelObject(Picture, kvImage1);
        List->SetDesignerPanel(Panel);
        Data = new TKvJSONQuery(Form.get());
    }
    void TearDown() override {
        SetSleepProc(Previous);
        ForgetProjectFilesPath();
        FreeScriptEnvironment();
        SetProjectsPath(QString());
    }
    TKvProLabel* AddLabel(const QString& name, TProLVDesignerPanelFields field, float top) {
        auto* label = new TKvProLabel(Form.get());
        label->SetName(name);
        label->SetBounds(5, top, 140, 25);
        Panel->AddPanelObject(label, field);
        return label;
    }
    // Records g1.. with NAME, CITY and PIC (one picture text per record).
    void Load(const QStringList& pictures) {
        // In each row the first arg fills every %1 with the record's number, counted from 1, and
        // the second fills %2. The picture text goes into the JSON unescaped, so it must not
        // contain quotes or backslashes.
        QStringList rows;
        for (int i = 0; i < pictures.size(); ++i)
            rows << QStringLiteral(R"({"RECORD_GUID":"g%1","NAME":"n%1","CITY":"c%1","PIC":"%2"})")
                        .arg(i + 1)
                        .arg(pictures[i]);
        Data->JSON()->SetText(u'[' + rows.join(u',') + u']');
        Data->UpdateDataset();
        if (Data->Active()) Data->First();
    }
    QStringList Captions() const {
        QStringList captions;
        for (int i = 0; i < List->Items()->Count(); ++i) captions << List->Items()->Items(i)->Caption;
        return captions;
    }

    TKvProListView* List = nullptr;
    TKvProListViewDesignerPanel* Panel = nullptr;
    TKvProLabel* Name = nullptr;
    TKvProLabel* City = nullptr;
    TKvProImage* Picture = nullptr;
    TKvJSONQuery* Data = nullptr;
    TSleepProc Previous = nullptr;
};

} // namespace

TEST_F(ProList, ItemsComeFromTheCurrentRecordOnInAnyLetterCase) {
    const QString red = RedPngBase64();
    Load({red, red, red, red});
    Data->Next();
    Data->Next();
    // Two steps from the first record leave the cursor on the third, and the load goes on from
    // there to the end: n3 and n4 of four.
    List->kvLoadProListViewDataFromDataset(Data);
    EXPECT_EQ(Captions(), (QStringList{"n3", "n4"}));
    TSkinItem* item = List->Items()->Items(0);
    EXPECT_EQ(item->Detail, QStringLiteral("c3")) << "the label \"city\" shows CITY";
    EXPECT_EQ(item->DataJsonStr, QStringLiteral("g3"));
    EXPECT_EQ(item->Pic()->Bitmap()->Width(), 8) << "Base64 decoded";

    // An empty dataset keeps the items.
    Load({});
    List->kvLoadProListViewDataFromDataset(Data);
    EXPECT_EQ(Captions(), (QStringList{"n3", "n4"}));
}

TEST_F(ProList, PictureTextsAreBase64OnlyWhenTheyDecodeToAPicture) {
    EXPECT_TRUE(IsBase64Picture(RedPngBase64()));
    // These fail in different ways: "abc" has a wrong length, "ab=c" has padding in the middle,
    // and "img/abcd" uses nothing but Base64 characters, so the alphabet alone does not settle it.
    for (const char* text : {"", "img/abcd", "abc", "ab=c", "http://h/x.png", "QUJD"})
        EXPECT_FALSE(IsBase64Picture(QString::fromLatin1(text))) << text;

    // Without a project the kit takes the address.
    Load({"img/abcd", "http://127.0.0.1:1/p.png"});
    List->kvLoadProListViewDataFromDataset(Data);
    ASSERT_EQ(List->Items()->Count(), 2);
    EXPECT_EQ(List->Items()->Items(0)->Pic()->Url(), QStringLiteral("img/abcd"));
    EXPECT_EQ(List->Items()->Items(1)->Pic()->Url(), QStringLiteral("http://127.0.0.1:1/p.png"));
}

TEST_F(ProList, AnUnreachablePictureEndsTheLoadAfterClosingItsBracket) {
    QTemporaryDir root;
    SetProjectsPath(root.filePath(QStringLiteral("Projects")));
    ResetScriptEnvironment();
    AppObject()->Firm_GUID = QStringLiteral("{A1000000-0000-4000-8000-000000000001}");
    AppObject()->Project_GUID = QStringLiteral("{B2000000-0000-4000-8000-000000000002}");
    AppObject()->LoadByProject();
    kv::test::TCloudSimWorld world(QStringLiteral("pictures"));
    const QString red = world.Url(QStringLiteral("/static/red.png"));
    // The fifth address points at local port 1, where the download is expected to fail. The good
    // sixth record shows that the load stops there and does not skip ahead: four items remain.
    Load({red, red, red, red, QStringLiteral("http://127.0.0.1:1/x.png"), red});
    try {
        List->kvLoadProListViewDataFromDataset(Data);
        ADD_FAILURE() << "the error reaches the caller";
    } catch (const Exception& e) {
        EXPECT_TRUE(
            e.Message().startsWith("http://127.0.0.1:1/x.png Download failed after multiple attempts: "))
            << e.Message().toStdString();
    }
    EXPECT_EQ(Captions(), (QStringList{"n1", "n2", "n3", "n4"})) << "no half-made fifth item";
    EXPECT_EQ(List->Items()->UpdateCount(), 0);
    EXPECT_EQ(List->Items()->Items(0)->Pic()->Bitmap()->Width(), 8) << "from the project folder";
}

TEST_F(ProList, ListTypeWordsInAnyCaseAndNothingElse) {
    List->SetListType(QStringLiteral("Horizontal"));
    EXPECT_EQ(List->ListType(), QStringLiteral("horizontal"));
    EXPECT_EQ(List->ItemLayoutType(), ilotHorizontal);
    EXPECT_EQ(List->ColCount(), -1);
    EXPECT_EQ(List->HorzScrollBar().ShowType, sbstAutoCoverShow);
    EXPECT_EQ(List->VertScrollBar().ShowType, sbstNone);
    // An unknown word is ignored and the former type stays, which is why horizontal is read back.
    List->SetListType(QStringLiteral("diagonal"));
    EXPECT_EQ(List->ListType(), QStringLiteral("horizontal"));
    List->SetListType(QStringLiteral("VERTICAL"));
    EXPECT_EQ(List->ColCount(), 1);
    EXPECT_EQ(List->ItemLayoutType(), ilotVertical);
}

TEST_F(ProList, OnlyExactlyLabelsAndImagesLetClicksThrough) {
    EXPECT_FALSE(Name->HitTest());
    EXPECT_FALSE(Picture->HitTest());
    auto* own = new TOwnLabel(Form.get());
    auto* button = new TKvProButton(Form.get());
    // AddPanelObject turned hit testing off for the fixture's labels and image. The exact class
    // decides, so a class derived from the label keeps its hit testing, as does a button.
    Panel->AddPanelObject(own, kvText1);
    Panel->AddPanelObject(button, kvRecord_GUID);
    EXPECT_TRUE(own->HitTest());
    EXPECT_TRUE(button->HitTest());
    EXPECT_EQ(button->Parent(), Panel) << "added, bound to nothing";
}

TEST_F(ProList, ItemsAreDrawnFromTheTemplateAndAClickPicksOne) {
    TKVProSettings look;
    look.BackgroundColor = AlphaColor(0xFFFF0000);
    Panel->SetkvProSettings(&look);
    List->Items()->BeginUpdate();
    for (int i = 0; i < 100; ++i) {
        TKvProItems values;
        values.RECORD_GUID = QStringLiteral("g%1").arg(i);
        values.KvCaption = QStringLiteral("item %1").arg(i);
        values.KvText3 = QStringLiteral("third");
        // The values are a local of the loop body, so the item must take what it needs during the
        // call; the checks after the click read the texts back.
        List->kvAddItem(&values);
    }
    List->Items()->EndUpdate();
    std::unique_ptr<TBitmap> shot(List->MakeScreenshot());
    // The list is 300 high and an item 60, so five of the hundred fit.
    EXPECT_EQ(List->PaintedItemCount(), 5) << "only the items on screen";
    // The point (190, 55) is in the first item, right of the labels, which end at x = 145, and
    // below the image, which ends at y = 45.
    EXPECT_EQ(shot->Pixel(190, 55), AlphaColor(0xFFFF0000)) << "the panel's fill in the first item";
    // A patch with the caption label's size and the shot's pixel format, so that only something
    // drawn over the fill can make the two differ.
    QImage plain(140, 25, shot->Image().format());
    plain.fill(QColor(255, 0, 0));
    EXPECT_NE(shot->Image().copy(5, 0, 140, 25), plain) << "a caption drawn on the fill";

    int clicks = 0;
    // The handler captures nothing, so it reaches the local count through a static pointer, which
    // is set anew before each use.
    static int* counter;
    counter = &clicks;
    List->OnClickItem = [](TObject*, TSkinItem*) { ++*counter; };
    // On the second item's caption label: the click reaches the item.
    Form->MouseDown(mbLeft, {}, 20, 70);
    // The second item spans y 60 to 120 and its caption starts at 60, so y = 70 is on the label.
    // Labels let clicks through, and the item gets it.
    Form->MouseUp(mbLeft, {}, 20, 70);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(List->kvSelectedItemData(kvCaption), QStringLiteral("item 1"));
    EXPECT_EQ(List->kvSelectedItemData(kvRecord_GUID), QStringLiteral("g1"));
    EXPECT_EQ(List->kvSelectedItemData(kvText3), QStringLiteral("third"));
    EXPECT_EQ(List->kvSelectedItemData(kvImage1), QString());
    // Clearing drops the selection too; reading a slot then gives an empty string and not the old
    // item's text.
    List->ClearList();
    EXPECT_EQ(List->kvSelectedItem(), nullptr);
    EXPECT_EQ(List->kvSelectedItemData(kvCaption), QString());
}
