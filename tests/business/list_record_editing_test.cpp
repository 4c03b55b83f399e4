// Adding and editing records from a list screen a script opened: the add
// button by record option, an item's edit button and its swipe button,
// each reaching the screen it leads to through the list's routes.
#include "tests/business/list_route_recorder.h"
#include "tests/business/list_screen_support.h"

#include "environment/selected_info.h"
#include "platform/ui/buttons.h"
#include "platform/ui/list_view.h"
#include "platform/ui/timer.h"

namespace kv::test {
namespace {

// Fixture whose recorder catches the add panel and the detail form, so a press is judged by the
// lines it leaves in Routes.
class ListRecordEditing : public ListScreenTest {
protected:
    // The bottom right of an item, where its edit button sits.
    static void PressEditButton(T_FrmBaseTemplateForm* f, int index) {
        PressItem(f, index, f->FormListView->Width() - 40, 102);
    }
    // A drag to the left over an item, then a press on what it shows.
    static void SwipeAndPress(T_FrmBaseTemplateForm* f, int index) {
        TListView* list = f->FormListView;
        const TRectF row = list->ItemRect(list->Items()->Item(index));
        const TPointF from = list->LocalToAbsolute(TPointF(300, row.Top + 40));
        // Press, move and release make one drag of 100 to the left, from x 300 to 200, at 40 below
        // the row's top. The button has to be held during the move, or it would be no drag.
        f->MouseDown(mbLeft, {ssLeft}, from.X, from.Y);
        f->MouseMove({ssLeft}, from.X - 100, from.Y);
        f->MouseUp(mbLeft, {}, from.X - 100, from.Y);
        PressItem(f, index, row.Width() - 20, 40);
    }
    // Built before SetUp runs, so the base fixture saves and later restores the recorder's routes,
    // and the recorder's destructor then puts the client's own back.
    TListRouteRecorder Routes;
};

TEST_F(ListRecordEditing, TheAddButtonLeadsByRecordOption) {
    const struct {
        const char* Option;
        QStringList Lines;
    } rows[] = {
        {"froAddNew", {"add"}},
        // A new record: no GUID, and the detail form is not forgotten.
        {"froAddNewDetail", {"detail ''"}},
        {"froReadOnly", {}},
        {"froUpdate", {}},
    };
    for (const auto& r : rows) {
        // One recorder serves all rows, so the lines of the row before must go first.
        Routes.Lines.clear();
        Run(QStringLiteral("begin Kavrena.OpenForm(ftCustomers, fdtSingle, %1, ffoNoFilter); end.")
                .arg(QLatin1String(r.Option)),
            {[&](T_FrmBaseTemplateForm* f) {
                // Gives the click something to empty: without a leftover GUID the expected "detail
                // ''" would also appear if the button left the field untouched.
                f->EditGUIDFieldValue = QStringLiteral("stale");
                f->BtnAddNewRecord->Click();
            }});
        EXPECT_EQ(Routes.Lines, r.Lines) << r.Option;
    }
}

TEST_F(ListRecordEditing, TheQuickAddPanelGetsTheListsColumnsAndTheCallingRecord) {
    Run(QStringLiteral("begin\r\n"
                       "  Kavrena.OpenFormParams.OpenFormTemplate := ftProducts;\r\n"
                       "  Kavrena.OpenFormParams.OpenDisplayType := fdtGuide;\r\n"
                       "  Kavrena.OpenFormParams.RecordOption := froAddNew;\r\n"
                       "  Kavrena.OpenFormParams.CustomBackFormValuesOverWrite := True;\r\n"
                       "  Kavrena.OpenFormParams.CustomBackFormGUIDFiledValue := 'G1';\r\n"
                       "  Kavrena.RunOpenForm(Kavrena.OpenFormParams);\r\n"
                       "end."),
        {[&](T_FrmBaseTemplateForm* f) { f->BtnAddNewRecord->Click(); }});
    // Stops here if the panel was not asked for exactly once, since Options would then not hold
    // the values of a single call.
    ASSERT_EQ(Routes.Lines, QStringList{QStringLiteral("add")});
    // The recorder copied the options during the call, so they can be read after the list has
    // closed.
    const TRecordOptions& o = Routes.Options;
    EXPECT_EQ(o.FormReferenceFieldName, QStringLiteral("Rec_Reference_GUID"));
    EXPECT_EQ(o.BackFormGUIDFiledValue, QStringLiteral("G1"));
    EXPECT_EQ(o.FormCodeFieldName, QStringLiteral("Product_Code"));
    EXPECT_EQ(o.FormNameFieldName, QStringLiteral("Product_Name"));
    EXPECT_EQ(o.FieldNamePrefixStr, QStringLiteral("Product"));
    EXPECT_EQ(o.CallTemplate, ftProducts);
    EXPECT_EQ(o.CallDisplayType, fdtGuide);
    EXPECT_EQ(o.GlobalSelectedInfo, GlobalSelectedInfo());
    // Added to the comparison above, which two null pointers would pass as well.
    EXPECT_NE(o.GlobalSelectedInfo, nullptr);
    EXPECT_TRUE(o.ParamAddNewImageIsActive) << "PRODUCTS.AddImage is 1";
}

TEST_F(ListRecordEditing, EditingARecordBuildsTheDetailFormAfreshForItsTrimmedGuid) {
    // The GUID is handed over with a space on each side, and the recorded line must show it
    // without them. "forget" has to come before "detail", or the form built for an earlier record
    // would be shown again.
    Run(QStringLiteral("begin Kavrena.OpenForm(ftProducts, fdtSingle, froReadOnly, ffoNoFilter); end."),
        {[&](T_FrmBaseTemplateForm* f) { f->OpenRecordForEdit(QStringLiteral(" P2 ")); }});
    EXPECT_EQ(Routes.Lines, (QStringList{"forget", "detail 'P2'"}));
}

TEST_F(ListRecordEditing, TheEditAndSwipeButtonsEditTheirRecordWhereTheOptionIsOn) {
    // Time moves only through Advance, so the click lock does not depend on how fast the test
    // runs.
    TManualTimerService clock;
    QStringList customers, products;
    QString swipeText;
    // CUSTOMERS.EditRecord is 1, PRODUCTS.EditRecord 2 (off).
    Run(QStringLiteral("begin\r\n"
                       "  Kavrena.OpenForm(ftCustomers, fdtSingle, froReadOnly, ffoNoFilter);\r\n"
                       "  Kavrena.OpenForm(ftProducts, fdtSingle, froReadOnly, ffoNoFilter);\r\n"
                       "end."),
        {[&](T_FrmBaseTemplateForm* f) {
             swipeText = f->FormListView->DeleteButtonText;
             PressEditButton(f, 1);
             PressEditButton(f, 0); // within the click lock
             // Lifts the lock taken by the press on item 1. If the press on item 0 had counted, C1
             // would be recorded twice, once before this and once by the swipe.
             clock.Advance(1000);
             SwipeAndPress(f, 0);
             EXPECT_EQ(f->FormListView->Items()->Count(), 2) << "the swipe deletes nothing";
             // Copied and then cleared, so that the products step starts with no lines and its
             // result is its own.
             customers = Routes.Lines;
             Routes.Lines.clear();
         },
         [&](T_FrmBaseTemplateForm* f) {
             SwipeAndPress(f, 0);
             products = Routes.Lines;
         }});
    EXPECT_EQ(customers, (QStringList{"forget", "detail 'C2'", "forget", "detail 'C1'"}));
    EXPECT_EQ(swipeText, QStringLiteral("Edit"));
    EXPECT_TRUE(products.isEmpty()) << "no edit button, no swipe";
    EXPECT_TRUE(ScriptErrors.isEmpty()) << ScriptErrors.join(QLatin1Char('\n')).toStdString();
}

} // namespace
} // namespace kv::test
