// The Pro list of a list screen a script opened: its items from the
// records, its search, and its clicks (edit button, picture, record).
#include "tests/business/list_route_recorder.h"
#include "tests/business/list_screen_support.h"

#include "platform/data/json_query.h"
#include "platform/ui/bitmap.h"
#include "platform/ui/os_launcher.h"
#include "wrappers/ui/pro_controls.h"
#include "wrappers/ui/pro_list_view.h"

namespace kv::test {
namespace {

// Set in place of the real launcher for the length of a test: an address that would be opened is
// added to Opened instead, in call order, so the test can compare the addresses afterwards.
class TOpenedPictures : public TOsLauncher {
public:
    void OpenAddress(const QString& AAddress) override { Opened << AAddress; }
    QStringList Opened;
};

// Fixture for lists opened with loProListView. Its helpers build the opening script, press an item
// through the form's own mouse handlers and read which items a search left visible.
class ListProList : public ListScreenTest {
protected:
    // The statements that open a Pro list of the kind.
    static QString OpenPro(const char* kind, const char* display) {
        // Kind and display type are set again before each RunOpenForm, so several of these blocks
        // can be joined in one script, each opening its own list. They lack begin and end, which
        // Script adds once around the whole.
        return QStringLiteral("  Kavrena.OpenFormParams.OpenFormTemplate := %1;\r\n"
                              "  Kavrena.OpenFormParams.OpenDisplayType := %2;\r\n"
                              "  Kavrena.OpenFormParams.OpenListObject := loProListView;\r\n"
                              "  Kavrena.RunOpenForm(Kavrena.OpenFormParams);\r\n")
            .arg(QLatin1String(kind), QLatin1String(display));
    }
    static QString Script(const QString& statements) {
        return QStringLiteral("begin\r\n") + statements + QStringLiteral("end.");
    }
    // Presses a Pro item at a point of its template, as a user's mouse does.
    static void PressProItem(T_FrmBaseTemplateForm* f, int index, float x, float y) {
        const auto rects = f->FormProlistView->ItemRects();
        // An index past the end stops this helper only: the calling test goes on without the press
        // and fails again later, on the route it expected.
        ASSERT_LT(std::size_t(index), rects.size());
        const TRectF& rect = rects[std::size_t(index)].second;
        // x and y count from the item's top left corner. An item whose Top is 100 pressed at y 20
        // gives 120 in the list, which LocalToAbsolute turns into the coordinates the form's mouse
        // handlers take.
        const TPointF at = f->FormProlistView->LocalToAbsolute(TPointF(rect.Left + x, rect.Top + y));
        f->MouseDown(mbLeft, {ssLeft}, at.X, at.Y);
        f->MouseUp(mbLeft, {}, at.X, at.Y);
    }
    static QStringList Shown(TKvProListView* list) {
        QStringList out;
        // Hidden items still count in Items, so Visible decides what is listed, and the captions
        // keep the list's order.
        for (int i = 0; i < list->Items()->Count(); ++i)
            if (list->Items()->Items(i)->Visible) out << list->Items()->Items(i)->Caption;
        return out;
    }
};

TEST_F(ListProList, ItemsCarryTheRecordsTextsKeyPictureAndEditButton) {
    std::vector<TSkinItem> items;
    // The starting values are the opposite of what is expected, here and below, so a step that
    // never ran makes the checks after Run fail.
    bool editShown = true, centreShown = true;
    float mainX = 0, pictureWidth = 0;
    bool searchTargetsList = false, barcode = false;
    QString customerEdit;
    // Run gives each shown screen the next step: the first one sees the products, the second the
    // customers.
    Run(Script(OpenPro("ftProducts", "fdtSingle") + OpenPro("ftCustomers", "fdtSingle")),
        {[&](T_FrmBaseTemplateForm* f) {
             // A failed ASSERT leaves only this step. The screen still closes and the checks after
             // Run still happen, on whatever was read so far.
             ASSERT_EQ(f->FormProlistView->Items()->Count(), 3);
             TSkinItem* bolt = f->FormProlistView->Items()->Items(0);
             EXPECT_EQ(bolt->Caption, QStringLiteral("Bolt M6"));
             EXPECT_EQ(bolt->Detail, QStringLiteral("steel"));
             // Details counts from 0, so detail 1 is Details[0] and detail 4 is Details[3].
             EXPECT_EQ(bolt->Details[0], QString(50, QLatin1Char('x'))) << "detail 1: the footer";
             EXPECT_EQ(bolt->Details[1], QStringLiteral("12,50"));
             EXPECT_EQ(bolt->Details[2], QStringLiteral("box"));
             EXPECT_EQ(bolt->Details[3], QStringLiteral("in stock"));
             EXPECT_EQ(bolt->DataJsonStr, QStringLiteral("P1;B-1"));
             EXPECT_TRUE(bolt->HasPic());
             EXPECT_TRUE(bolt->HasIcon());
             EXPECT_EQ(f->FormProlistView->Items()->Items(1)->Caption, QStringLiteral("Nut")) << "the name";
             EXPECT_FALSE(f->FormProlistView->Items()->Items(2)->HasPic()) << "no link";
             // The parts are read while the screen is up, since Run closes it as soon as the step
             // returns.
             editShown = f->ProItemPart(QStringLiteral("BTN_EDIT"))->Visible();
             centreShown = f->ProItemPart(QStringLiteral("SIDE_TEXT_CENTER"))->Visible();
             mainX = f->ProItemPart(QStringLiteral("MAIN_TEXT"))->Position()->X();
             pictureWidth = f->ProItemPart(QStringLiteral("IMG_CONTENT"))->Width();
             searchTargetsList = f->EdtSearch->TargetListView == f->FormProlistView;
             barcode = f->EdtSearch->kvBarcodeReader();
             EXPECT_FALSE(f->FormListView->IsVisible());
         },
         [&](T_FrmBaseTemplateForm* f) {
             TControl* edit = f->ProItemPart(QStringLiteral("BTN_EDIT"));
             // The text is taken only from a visible button. With the button hidden customerEdit
             // stays empty and the comparison with "Edit" fails.
             if (edit->Visible()) customerEdit = static_cast<TKvProButton*>(edit)->Text();
         }});
    EXPECT_FALSE(editShown) << "PRODUCTS.EditRecord is 2";
    EXPECT_FALSE(centreShown) << "pictures take the centre's place";
    EXPECT_EQ(pictureWidth, 50);
    EXPECT_EQ(mainX, 97) << "the picture's width + 47";
    EXPECT_TRUE(searchTargetsList);
    EXPECT_TRUE(barcode) << "PRODUCTS.CAMBARCODE is 1";
    EXPECT_EQ(customerEdit, QStringLiteral("Edit"));
}

TEST_F(ListProList, TheSearchLooksAtTheCaptionAsWellInLowerCaseAndAtTheDetailsButTheFooterExactly) {
    // Two records serve all rows: "ABC" with "deep" as its footer, and "x" with "sub" as its
    // detail and "ABC" as detail 2. Searching "ABC" misses the lowered caption "abc" but matches
    // the caption as written, and it finds "x" through detail 2.
    const struct {
        const char* Text;
        QStringList Shown;
    } rows[] = {
        {"abc", {"ABC"}},       // the caption lower-cased; "ABC" in detail 2 is not "abc"
        {"ABC", {"ABC", "x"}},  // exact: caption and detail 2
        {"deep", {}},           // only in the footer (detail 1)
        {"  sub ", {"x"}},      // trimmed; the detail
        {"", {"ABC", "x"}},
    };
    Run(Script(OpenPro("ftProducts", "fdtNone")), {[&](T_FrmBaseTemplateForm* f) {
            // The form's query is replaced by the test's own records. The old one is deleted first
            // because the assignment overwrites the only pointer used here.
            delete f->LoadFormDataQry;
            f->LoadFormDataQry = JsonToQuery(QStringLiteral(
                R"([{"Product_GUID":"A","Product_Name":"ABC","MAINVIEW_SUBTEXT":"","MAINVIEW_TOPTEXT":"",)"
                R"("MAINVIEW_FOOTERTEXT":"deep"},)"
                R"({"Product_GUID":"X","Product_Name":"x","MAINVIEW_SUBTEXT":"sub","MAINVIEW_TOPTEXT":"ABC",)"
                R"("MAINVIEW_FOOTERTEXT":""}])"));
            // Has to follow the new query: until the list is filled again it shows the items of
            // the records it was opened with.
            f->FillDataToLists();
            // The rows share one list, so a search must also bring back what an earlier one hid:
            // "deep" hides both items, and the next row still finds "x".
            for (const auto& r : rows) {
                // Setting the text is enough to run the search, and its result is read at once,
                // without a wait.
                f->EdtSearch->SetText(QLatin1String(r.Text));
                EXPECT_EQ(Shown(f->FormProlistView), r.Shown) << r.Text;
            }
        }});
}

TEST_F(ListProList, AClickOnTheEditButtonThePictureOrTheRecordLeadsThereWithoutAClickLock) {
    TListRouteRecorder routes;
    QStringList threads;
    // The recorder leaves this route alone, so it is set by hand. The recorder was built first and
    // saved the whole set of routes, so its destructor takes this one back too.
    ListScreenRoutes().ShowThreadForm = [&](T_FrmBaseTemplateForm* f) { threads << f->FormGUIDFieldValue; };
    TOpenedPictures launcher;
    // The launcher is a local object, so the previous one has to be set again before the test
    // ends.
    TOsLauncher* previous = SetOsLauncher(&launcher);
    QTemporaryDir assets;
    SetListScreenAssetsPath(assets.path());
    Run(Script(OpenPro("ftProducts", "fdtSingle") + OpenPro("ftCustomers", "fdtSingle")),
        {[&](T_FrmBaseTemplateForm* f) {
             PressProItem(f, 1, 200, 20); // the text of Nut
             // The route is reached some time after the click, so the test waits for it. This also
             // fixes the order of the two threads: P2 is recorded before P1 is pressed.
             ASSERT_TRUE(SpinUntil([&] { return threads.size() == 1; }));
             PressProItem(f, 0, 200, 20); // at once again: no lock
             ASSERT_TRUE(SpinUntil([&] { return threads.size() == 2; }));
             PressProItem(f, 0, 60, 40);  // the picture
         },
         [&](T_FrmBaseTemplateForm* f) {
             // The button keeps its distance from the right edge, so x is counted from the width:
             // in a list 400 wide the press lands at 310.
             PressProItem(f, 1, f->FormProlistView->Width() - 90, 92); // the edit button
         }});
    SetListScreenAssetsPath(QString());
    SetOsLauncher(previous);
    EXPECT_EQ(threads, (QStringList{"P2", "P1"}));
    EXPECT_EQ(launcher.Opened, QStringList{QDir(assets.path()).filePath(QStringLiteral("imageTemp.jpg"))});
    EXPECT_EQ(routes.Lines, (QStringList{"forget", "detail 'C2'"}));
}

} // namespace
} // namespace kv::test
