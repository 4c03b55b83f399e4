// Adding and editing records from a list screen a script opened: the add
// button by record option, and the edit of a record, each reaching the
// screen it leads to through the list's routes.
#include "tests/business/list_route_recorder.h"
#include "tests/business/list_screen_support.h"

#include "environment/selected_info.h"
#include "platform/ui/buttons.h"

namespace kv::test {
namespace {

// Here the list form is under test and not the screens behind it, so its routes end in a recorder.
class ListAdding : public ListScreenTest {
protected:
    // Notes each route call as a text line in Routes.Lines and keeps the options handed to the add
    // panel in Routes.Options, so no panel or detail form has to open.
    TListRouteRecorder Routes;
};

TEST_F(ListAdding, TheAddButtonLeadsByRecordOption) {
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
        Routes.Lines.clear();
        Run(QStringLiteral("begin Kavrena.OpenForm(ftCustomers, fdtSingle, %1, ffoNoFilter); end.")
                .arg(QLatin1String(r.Option)),
            {[&](T_FrmBaseTemplateForm* f) {
                // A GUID left over from an earlier edit. The expected "detail ''" shows that the
                // add button clears it, so a new record cannot overwrite an old one.
                f->EditGUIDFieldValue = QStringLiteral("stale");
                f->BtnAddNewRecord->Click();
            }});
        EXPECT_EQ(Routes.Lines, r.Lines) << r.Option;
    }
}

TEST_F(ListAdding, TheQuickAddPanelGetsTheListsColumnsAndTheCallingRecord) {
    Run(QStringLiteral("begin\r\n"
                       "  Kavrena.OpenFormParams.OpenFormTemplate := ftProducts;\r\n"
                       "  Kavrena.OpenFormParams.OpenDisplayType := fdtGuide;\r\n"
                       "  Kavrena.OpenFormParams.RecordOption := froAddNew;\r\n"
                       "  Kavrena.OpenFormParams.CustomBackFormValuesOverWrite := True;\r\n"
                       "  Kavrena.OpenFormParams.CustomBackFormGUIDFiledValue := 'G1';\r\n"
                       "  Kavrena.RunOpenForm(Kavrena.OpenFormParams);\r\n"
                       "end."),
        {[&](T_FrmBaseTemplateForm* f) { f->BtnAddNewRecord->Click(); }});
    // Asserted first, because the options mean something only after the add route was called.
    ASSERT_EQ(Routes.Lines, QStringList{QStringLiteral("add")});
    const TRecordOptions& o = Routes.Options;
    EXPECT_EQ(o.FormReferenceFieldName, QStringLiteral("Rec_Reference_GUID"));
    EXPECT_EQ(o.BackFormGUIDFiledValue, QStringLiteral("G1"));
    EXPECT_EQ(o.FormCodeFieldName, QStringLiteral("Product_Code"));
    EXPECT_EQ(o.FormNameFieldName, QStringLiteral("Product_Name"));
    EXPECT_EQ(o.FieldNamePrefixStr, QStringLiteral("Product"));
    EXPECT_EQ(o.CallTemplate, ftProducts);
    EXPECT_EQ(o.CallDisplayType, fdtGuide);
    // Compares pointers: the panel gets the shared object itself, so it sees the selection as it
    // stands when it posts.
    EXPECT_EQ(o.GlobalSelectedInfo, GlobalSelectedInfo());
    EXPECT_NE(o.GlobalSelectedInfo, nullptr);
    EXPECT_TRUE(o.ParamAddNewImageIsActive) << "PRODUCTS.AddImage is 1";
}

TEST_F(ListAdding, EditingARecordBuildsTheDetailFormAfreshForItsTrimmedGuid) {
    Run(QStringLiteral("begin Kavrena.OpenForm(ftProducts, fdtSingle, froReadOnly, ffoNoFilter); end."),
        {[&](T_FrmBaseTemplateForm* f) { f->OpenRecordForEdit(QStringLiteral(" P2 ")); }});
    // The order matters: the old detail form is forgotten first, so the one for P2 is built anew.
    // The spaces around the GUID are gone by then.
    EXPECT_EQ(Routes.Lines, (QStringList{"forget", "detail 'P2'"}));
}

} // namespace
} // namespace kv::test
