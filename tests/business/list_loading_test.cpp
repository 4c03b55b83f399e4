// A script opens the list screens against the stand-in: what each load
// sends, what the items show, the local sort, the search count, the
// calling record's filter, custom lists and the offline case.
#include "tests/business/list_screen_support.h"

#include "platform/data/json_query.h"
#include "platform/packs/ux_controls.h"
#include "platform/ui/buttons.h"
#include "platform/ui/edit.h"
#include "platform/ui/image.h"
#include "platform/ui/label.h"
#include "platform/ui/list_view.h"

namespace kv::test {
namespace {

using Step = std::function<void(T_FrmBaseTemplateForm*)>;

// A test passes Run a script and one callback for each screen the script opens; the callback reads
// or works the screen while it is open. Afterwards Statements gives the SQL that reached a named
// procedure, and World->Calls the calls as a whole. Together they separate what the server is
// asked for, such as the default order and the script's filter, from what the screen does alone on
// loaded items: the sort button, the search and the calling record's filter. Anything needed from
// a screen has to be copied out inside its callback.
class ListLoading : public ListScreenTest {};

TEST_F(ListLoading, TheDefaultSortGoesToTheListProcedureAndASortAsksNothing) {
    QStringList beforeSort, afterSort;
    std::size_t callsBefore = 0, callsAfter = 0;
    Run(QStringLiteral("begin Kavrena.OpenForm(ftProducts, fdtNone, froReadOnly, ffoNoFilter); end."),
        {[&](T_FrmBaseTemplateForm* f) {
            beforeSort = MainTexts(f);
            // Counted after the load has finished, so the difference to the second count is the
            // click's alone.
            callsBefore = World->Calls().size();
            f->BtnSortData->Click();
            callsAfter = World->Calls().size();
            afterSort = MainTexts(f);
        }});
    ASSERT_EQ(Shown, QStringList{QStringLiteral("TFrmProduct")});
    const QStringList sent = Statements("PrgProc_SG_Cloud_ListOfFirmProjectProducts");
    ASSERT_EQ(sent.size(), 1);
    // The session literal sits between the key and the firm.
    EXPECT_TRUE(sent[0].startsWith(QStringLiteral("EXEC zbncloud..[PrgProc_SG_Cloud_ListOfFirmProjectProducts] '',")))
        << sent[0].toStdString();
    // The last argument is the condition with the order behind it. With no filter it is 1=1, true
    // for each row, which gives ORDER BY something to follow.
    EXPECT_TRUE(sent[0].endsWith(QStringLiteral(",'%1','%2','','1=1 ORDER BY Product_Name'")
                                     .arg(QLatin1String(kShopFirm), QLatin1String(kShopProject))))
        << sent[0].toStdString();
    EXPECT_EQ(beforeSort, (QStringList{"Bolt M6", "Nut", "Washer"})) << "an empty MAINVIEW_TEXT shows the name";
    // The load came in ascending order, so the first click turns it round.
    EXPECT_EQ(afterSort, (QStringList{"Washer", "Nut", "Bolt M6"})) << "descending by name, locally";
    EXPECT_EQ(callsAfter, callsBefore) << "a sort makes no call";
}

TEST_F(ListLoading, QueryFiltersGoAsTheyStandAndBlankSortDefinitionsSendNoOrder) {
    QStringList taskChoices;
    Run(QStringLiteral("begin\r\n"
                       "  Kavrena.OpenFormParams.OpenFormTemplate := ftProducts;\r\n"
                       "  Kavrena.OpenFormParams.QueryFilter := 'Product_Price > 10';\r\n"
                       "  Kavrena.RunOpenForm(Kavrena.OpenFormParams);\r\n"
                       "  Kavrena.OpenForm(ftCustomers, fdtNone, froReadOnly, ffoNoFilter);\r\n"
                       "  Kavrena.OpenForm(ftTasks, fdtNone, froReadOnly, ffoNoFilter);\r\n"
                       "end."),
        {[&](T_FrmBaseTemplateForm* f) { EXPECT_EQ(MainTexts(f), (QStringList{"Bolt M6", "Washer"})); },
         [&](T_FrmBaseTemplateForm* f) { EXPECT_EQ(f->CmbSortField->Count(), 0); },
         [&](T_FrmBaseTemplateForm* f) {
             for (int i = 0; i < f->CmbSortField->Count(); ++i) taskChoices << f->CmbSortField->Items()->Strings(i);
         }});
    const QStringList products = Statements("PrgProc_SG_Cloud_ListOfFirmProjectProducts");
    ASSERT_EQ(products.size(), 1);
    // A filter from the script takes the place of the whole default text: neither 1=1 nor the
    // product list's usual ORDER BY is sent with it.
    EXPECT_TRUE(products[0].endsWith(QStringLiteral(",'','Product_Price > 10'"))) << products[0].toStdString();
    const QStringList customers = Statements("PrgProc_SG_Cloud_ListOfFirmProjectCustomers");
    ASSERT_EQ(customers.size(), 1);
    // The product filter set on OpenFormParams earlier in the script does not reach a list opened
    // through OpenForm. With no sort definition, 1=1 goes alone and the sort box is empty.
    EXPECT_TRUE(customers[0].endsWith(QStringLiteral(",'','1=1'"))) << customers[0].toStdString();
    const QStringList tasks = Statements("PrgProc_SG_Cloud_ListOfFirmProjectTasks");
    ASSERT_EQ(tasks.size(), 1);
    EXPECT_TRUE(tasks[0].endsWith(QStringLiteral(",'','1=1 ORDER BY Task_Code'"))) << tasks[0].toStdString();
    // The bar in "Code|Kod" splits nothing: it is one choice with one caption.
    EXPECT_EQ(taskChoices, (QStringList{"Code|Kod", "Name"})) << "captions as written, both halves";
}

TEST_F(ListLoading, ItemsCarryTheirTextsKeySymbolAndPictureLink) {
    Run(QStringLiteral("begin Kavrena.OpenForm(ftProducts, fdtSingle, froReadOnly, ffoNoFilter); end."),
        {[&](T_FrmBaseTemplateForm* f) {
            TAppearanceListViewItems* items = f->FormListView->Items();
            ASSERT_EQ(items->Count(), 3);
            TListViewItem* bolt = items->Item(0);
            // Two values in one text, parted by a semicolon; the CSV export writes this text out
            // as its last two fields.
            EXPECT_EQ(bolt->Detail(), QStringLiteral("P1;B-1"));
            EXPECT_EQ(bolt->Data(QStringLiteral("SUB_TEXT")).AsString(), QStringLiteral("steel"));
            EXPECT_EQ(bolt->Data(QStringLiteral("SIDE_TEXT_TOP")).AsString(), QStringLiteral("12,50"));
            EXPECT_EQ(bolt->Data(QStringLiteral("IMG_SYMBOL")).AsInteger(), 2) << "kvCRed";
            // 0 is the index for any name that is not known, and the screen draws it blue. The
            // record still loads with its other texts.
            EXPECT_EQ(items->Item(1)->Data(QStringLiteral("IMG_SYMBOL")).AsInteger(), 0) << "red is no status colour";
            EXPECT_EQ(items->Item(2)->Data(QStringLiteral("IMG_SYMBOL")).AsInteger(), 1) << "kvCGreen";
            // Pictures are on (ImageInList 2) with the size 200.
            EXPECT_EQ(bolt->Data(QStringLiteral("IMG_CONTENT.TagString")).AsString(),
                      QStringLiteral("media/bolt_200.JPG"));
            // This link already ends in upper-case .JPG and so takes no size, unlike the bolt's,
            // which was .jpg.
            EXPECT_EQ(items->Item(1)->Data(QStringLiteral("IMG_CONTENT.TagString")).AsString(),
                      QStringLiteral("media/nut.JPG"));
            EXPECT_EQ(f->LblRecordCount->Text(), QStringLiteral("3"));
        }});
    ASSERT_EQ(Shown.size(), 1);
}

TEST_F(ListLoading, PictureLinksTakeTheSizeSuffixOnlyOnLowerCaseJpg) {
    // A link ending in .jpg gets the suffix and an upper-case ending, even when the suffix is
    // empty. The result no longer ends in .jpg, so a second pass changes nothing: a/a1_200.JPG
    // stays as it is.
    const struct {
        const char* Link;
        const char* Suffix;
        const char* Out;
    } rows[] = {
        {"a/a1.jpg", "_200", "a/a1_200.JPG"}, {"a/a1.jpg", "", "a/a1.JPG"},
        {"a/a1.JPG", "_200", "a/a1.JPG"},      {"a/a1.png", "_200", "a/a1.png"},
        {"", "_200", ""},
    };
    for (const auto& r : rows)
        EXPECT_EQ(ListPictureLink(QString::fromLatin1(r.Link), QString::fromLatin1(r.Suffix)),
                  QString::fromLatin1(r.Out))
            << r.Link << " " << r.Suffix;
    EXPECT_EQ(SymbolColorIndex(QStringLiteral("kvCYellow")), 3);
    EXPECT_EQ(SymbolColorIndex(QStringLiteral("kvcred")), 0) << "exact names only";
}

TEST_F(ListLoading, TheListsSearchFiltersItsItemsAndTheCountFollows) {
    Run(QStringLiteral("begin Kavrena.OpenForm(ftProducts, fdtNone, froReadOnly, ffoNoFilter); end."),
        {[&](T_FrmBaseTemplateForm* f) {
            // An ASSERT inside a callback leaves only the callback, not the test; here it keeps
            // the lines below from using a null search box.
            ASSERT_NE(f->ListViewSearchBox, nullptr);
            EXPECT_EQ(f->ListViewSearchBox->TextPrompt(), QStringLiteral("Search Something ..."));
            f->ListViewSearchBox->SetText(QStringLiteral("BOLT"));
            EXPECT_EQ(f->FormListView->ShownItems().size(), 1u) << "case aside";
            // This has to be read before the event loop turns: the items are filtered within
            // SetText, but the label is updated later.
            EXPECT_EQ(f->LblRecordCount->Text(), QStringLiteral("3")) << "the count comes later";
            // Turning the event loop lets the late update happen; the label then counts the items
            // shown, one for "BOLT".
            EXPECT_TRUE(SpinUntil([&] { return f->LblRecordCount->Text() == QStringLiteral("1"); }))
                << f->LblRecordCount->Text().toStdString();
        }});
}

TEST_F(ListLoading, TheCallingRecordNarrowsTheListLocally) {
    // A custom list from a project procedure, filtered by the record the
    // script names as the calling one.
    const QString open = QStringLiteral(
        "begin\r\n"
        "  Kavrena.OpenFormParams.OpenFormTemplate := ftBaseCustoms;\r\n"
        "  Kavrena.OpenFormParams.CustomParamID := '7';\r\n"
        "  Kavrena.OpenFormParams.CustomDataProcedureName := 'LoadCustoms';\r\n"
        "  Kavrena.OpenFormParams.CustomFormDisplayName := 'Custom fruit';\r\n"
        "  Kavrena.OpenFormParams.CustomFormGUIDFieldName := 'Cst_GUID';\r\n"
        "  Kavrena.OpenFormParams.CustomFormNameFieldName := 'Cst_Name';\r\n"
        "  Kavrena.OpenFormParams.CustomFormCodeFieldName := 'Cst_Code';\r\n"
        "  Kavrena.OpenFormParams.CustomFormReferenceFieldName := 'Rec_Reference_GUID';\r\n"
        "  Kavrena.OpenFormParams.FilterOption := %1;\r\n"
        "  Kavrena.OpenFormParams.CustomBackFormValuesOverWrite := True;\r\n"
        "  Kavrena.OpenFormParams.CustomBackFormGUIDFiledValue := '%2';\r\n"
        "  Kavrena.RunOpenForm(Kavrena.OpenFormParams);\r\n"
        "end.");
    // Without a filter option the record's value is ignored. With G1, ffoDoFilter keeps Kiwi
    // alone, while ffoDoFilterWithEmpty lets Lime through as well. The last row puts a quote into
    // the value: it has to match nothing and leave an empty list, not break the filter.
    const struct {
        const char* Option;
        const char* Guid;
        QStringList Items;
    } rows[] = {
        {"ffoNoFilter", "", {"Kiwi", "Lime"}},
        {"ffoNoFilter", "G1", {"Kiwi", "Lime"}},
        {"ffoDoFilter", "G1", {"Kiwi"}},
        {"ffoDoFilterWithEmpty", "G1", {"Kiwi", "Lime"}},
        {"ffoDoFilter", "G''1", {}}, // the script's literal for G'1
    };
    for (const auto& r : rows) {
        QStringList items;
        QString module;
        // Both values are filled in with one arg call, so each row runs a complete script of its
        // own and opens a new screen.
        Run(open.arg(QLatin1String(r.Option), QLatin1String(r.Guid)), {[&](T_FrmBaseTemplateForm* f) {
                items = MainTexts(f);
                module = f->fFormTemplateName();
            }});
        EXPECT_EQ(items, r.Items) << r.Option << " " << r.Guid;
        // The template's name with CustomParamID 7 behind it, the same for each filter option.
        EXPECT_EQ(module, QStringLiteral("BaseCustoms7"));
    }
}

TEST_F(ListLoading, OfflineTheListStaysEmptyAndTheCountKeepsItsText) {
    Run(QStringLiteral("begin Kavrena.OpenForm(ftProducts, fdtNone, froReadOnly, ffoNoFilter); end."),
        {[&](T_FrmBaseTemplateForm* f) {
            ASSERT_EQ(f->FormListView->Items()->Count(), 3);
            // Done only now, so that the load at opening still had its connection and the refresh
            // is the first to find none.
            Adjust([](TCloudSettings& s) { s.InternetProbePort = 1; });
            f->ImgRefresh->Click();
            // The refresh empties the list even though no new records can follow.
            EXPECT_EQ(f->FormListView->Items()->Count(), 0);
            // The label keeps the count of the last load, so offline it can differ from the number
            // of items in the list.
            EXPECT_EQ(f->LblRecordCount->Text(), QStringLiteral("3"));
            f->BtnSortData->Click(); // nothing to sort
            EXPECT_EQ(f->SortDirectionTag, QStringLiteral(":A"));
        }});
    // The refresh and the sort work on the open screen and bring up no second one.
    EXPECT_EQ(Shown.size(), 1);
}

} // namespace
} // namespace kv::test
