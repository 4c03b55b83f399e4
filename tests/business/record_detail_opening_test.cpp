// The detail form opens for a list's record, for the member's own profile
// and for a thread's details: the inputs its table's parameters show,
// disable, caption and fill, the Pro combo boxes' items, the top-user
// restriction, the record picture, the guide buttons and the details grid.
#include "tests/business/record_detail_support.h"

#include "platform/net/background_download.h"
#include "platform/ui/bitmap.h"
#include "platform/ui/edit.h"
#include "platform/ui/image.h"
#include "platform/ui/label.h"
#include "platform/ui/string_grid.h"
#include "platform/ui/tab_control.h"
#include "wrappers/ui/control_wrappers.h"
#include "wrappers/ui/plain_wrappers.h"
#include "wrappers/ui/pro_family.h"

#include <QGuiApplication>
#include <QScreen>

namespace kv::test {
namespace {

// What the thread form is to the detail form: its class and its thread's key.
class TFrmThread : public TForm {
    KV_OBJECT(TFrmThread, TForm)
public:
    // The key edit gets its component name as well as the member, so it can be found by name.
    explicit TFrmThread(TComponent* AOwner) : TForm(AOwner) {
        Thread_GUID = new TEdit(this);
        Thread_GUID->SetName(QStringLiteral("Thread_GUID"));
        Thread_GUID->SetParent(this);
    }
    TEdit* Thread_GUID;
};

class RecordDetailOpening : public RecordDetailTest {
protected:
    // Checks the control's own flag and that of its direct parent, not of higher ancestors. A name
    // that is not found fails the test by itself, so a misspelt one cannot pass as hidden.
    static bool Shows(T_FrmBaseTemplateXDetail* form, const char* name) {
        auto* control = ObjectAs<TControl>(form->FindComponent(QString::fromLatin1(name)));
        EXPECT_TRUE(control) << name;
        return control && control->Visible() && (!control->ParentControl() || control->ParentControl()->Visible());
    }
    // An input that is not found gives an empty list here.
    static QStringList ComboItems(T_FrmBaseTemplateXDetail* form, const char* name) {
        auto* combo = Input<TKvProComboBox>(form, name);
        return combo ? combo->Items()->ToStringList() : QStringList();
    }
    // Collects the names in page order, so comparing with a list of one tab also proves that the
    // other tabs are hidden.
    static QStringList VisibleTabs(T_FrmBaseTemplateXDetail* form) {
        QStringList tabs;
        for (int i = 0; i < form->PageControl->TabCount(); ++i)
            if (form->PageControl->Tabs(i)->Visible()) tabs << form->PageControl->Tabs(i)->Name();
        return tabs;
    }
};

// The handlers meet the forms in the order the script opens them: the first gets the list of
// products, the second the list of customers.
TEST_F(RecordDetailOpening, TheTablesParametersShapeTheInputs) {
    Run(QStringLiteral("begin\r\n"
                       "  Kavrena.OpenForm(ftProducts, fdtNone, froReadOnly, ffoNoFilter);\r\n"
                       "  Kavrena.OpenForm(ftCustomers, fdtNone, froReadOnly, ffoNoFilter);\r\n"
                       "end."),
        {[&](T_FrmBaseTemplateForm* list) {
             T_FrmBaseTemplateXDetail* form = Edit(list, QStringLiteral("P1"));
             EXPECT_EQ(VisibleTabs(form), QStringList{"TabProduct"});
             EXPECT_EQ(form->PageControl->ActiveTab(), form->KindTab(ftProducts));
             // INPUTFIELDS names inputs as parts of its text: Product_Price1 keeps Product_Price.
             for (const char* shown : {"Product_Code", "Product_Name", "Product_Price", "Product_Price1",
                                       "Product_Group_GUID", "Product_Description", "BtnProductGroup"})
                 EXPECT_TRUE(Shows(form, shown)) << shown;
             // The label of a hidden input has to go with it, as LblProduct_Price2 does with
             // Product_Price2.
             for (const char* hidden : {"Product_GUID", "Product_Price2", "Product_Balance_Quantity", "LblProduct_Price2"})
                 EXPECT_FALSE(Shows(form, hidden)) << hidden;
             EXPECT_TRUE(Shows(form, "BtnBarcode_Product")) << "AddCodeByBarcode is on";
             EXPECT_EQ(form->BarcodeTargetEdit, Input(form, "Product_Code"));
             EXPECT_TRUE(form->BtnDelete->Visible()) << "CanDelete is on";
             EXPECT_FALSE(form->BtnAddNewRecord->Visible()) << "only a thread's details add";
             EXPECT_FALSE(form->Record_Image->Visible()) << "PRODUCTS.DetailAddImage is not set";
             // Checked while only the products' detail has opened; the count after Run then
             // belongs to the customers alone.
             EXPECT_EQ(Caught().count(QStringLiteral("detail:")), 0) << "the products have no creation hook";
         },
         [&](T_FrmBaseTemplateForm* list) {
             // No INPUTFIELDS: every input of the tab.
             T_FrmBaseTemplateXDetail* form = Edit(list, QString());
             EXPECT_EQ(form->Caption(), list->Caption() + QStringLiteral(" Detail"));
             for (const char* shown : {"Customer_GUID", "Customer_Code", "Customer_LastName", "Customer_Address"})
                 EXPECT_TRUE(Shows(form, shown)) << shown;
             EXPECT_FALSE(Shows(form, "BtnBarcode_Product"));
             EXPECT_TRUE(Shows(form, "BtnBarcode_Customer"));
             EXPECT_EQ(form->KindTab(ftCustomers)->Text(), QStringLiteral("Customer card")) << "Page_Title, trimmed";
             // One caption serves twice, as the label's text and as the prompt inside the empty
             // input.
             EXPECT_EQ(Input<TKvLabel>(form, "LblCustomer_Name")->Text(), QStringLiteral("Firm name"));
             EXPECT_EQ(Input(form, "Customer_Name")->TextPrompt(), QStringLiteral("Firm name"));
             // Edit was given an empty key, so no stored record supplies this value.
             EXPECT_EQ(Text(form, "Customer_FirstName"), QStringLiteral("Ada")) << "the table's default";
             EXPECT_TRUE(form->Record_Image->Visible());
             EXPECT_EQ(ComboItems(form, "Customer_Gender"), (QStringList{"Woman", "Man"})) << "\"json\" in lower case";
         }});
    EXPECT_EQ(Caught().count(QStringLiteral("detail:T_FrmBaseTemplateXDetail;")), 1) << "the customers' creation hook";
    EXPECT_EQ(ScriptErrors, QStringList());
}

// The first half calls the splitting function directly, the second sees its results in the combo
// boxes of a task's detail form.
TEST_F(RecordDetailOpening, ComboItemsComeFromJSONASeparatorOrLines) {
    const struct {
        const char *Str, *Text;
        QStringList Items;
    } rows[] = {
        {"json", R"({"ItemString":"A"},{"ItemString":"B"})", {"A", "B"}},
        {";", "A;B;", {"A", "B"}},
        {";", " A; B", {" A", " B"}},
        {"", "A\r\nB", {"A", "B"}},
        {"JSON", "  ", {"  "}},
        {"JSON", "", {}},
        {"||", "A||B", {"A||B"}},
    };
    // With ";" the text "A;B;" gives A and B, as the trailing separator adds no empty item, while
    // " A; B" keeps its blanks. The separator "||" does not split "A||B". With JSON, two blanks
    // come back as one item and an empty text as none.
    for (const auto& r : rows)
        EXPECT_EQ(DetailComboItems(QLatin1String(r.Str), QLatin1String(r.Text)), r.Items) << r.Str << " " << r.Text;
    // "A,B" is neither blank nor a row of JSON objects, so it throws instead of falling back to
    // lines.
    EXPECT_THROW(DetailComboItems(QStringLiteral("JSON"), QStringLiteral("A,B")), Exception);

    Run(QStringLiteral("begin Kavrena.OpenForm(ftTasks, fdtNone, froReadOnly, ffoNoFilter); end."),
        {[&](T_FrmBaseTemplateForm* list) {
            T_FrmBaseTemplateXDetail* form = Edit(list, QStringLiteral("T1"));
            EXPECT_EQ(ComboItems(form, "Task_Status"), (QStringList{"Open", "Done"}));
            EXPECT_EQ(ComboItems(form, "Task_SubStatus"), (QStringList{"Waiting", "Running"}));
            EXPECT_EQ(ComboItems(form, "Task_Priorty"), QStringList{"  "}) << "a blank JSON text is one line";
            EXPECT_EQ(ComboItems(form, "Task_Category_ID"), QStringList()) << "no parameter, no items";
            // This input is a plain TComboBox, not a TKvProComboBox, so the parameters leave its
            // items alone.
            EXPECT_EQ(Input<TComboBox>(form, "Activity_Priorty")->Items()->Count(), 3) << "a plain combo keeps its items";
            EXPECT_EQ(Text(form, "Task_Name"), QStringLiteral("Count stock"));
        }});
}

// Who saved the record last decides whether the tab is enabled and the post button shown. For I1
// both are off, yet Item_Name itself stays enabled: the restriction works on the whole tab and
// leaves the input's own flag untouched.
TEST_F(RecordDetailOpening, RecordsATopUserSavedLastAreReadOnlyForOthers) {
    const struct {
        const char* Guid;
        bool TabEnabled, PostShown, NameEnabled;
    } rows[] = {
        // Saved last by the manager, made by the manager.
        {"I1", false, false, true},
        // Saved last by this member, made by the manager.
        {"I2", true, true, true},
        // Made and saved by this member: DISABLEINPUTS stands.
        {"I3", true, true, false},
    };
    // Kept outside the handler and started at 0, so the check after Run fails if the picture is
    // never read.
    int pictureWidth = 0;
    Run(QStringLiteral("begin Kavrena.OpenForm(ftItems, fdtNone, froReadOnly, ffoNoFilter); end."),
        {[&](T_FrmBaseTemplateForm* list) {
            for (const auto& r : rows) {
                SCOPED_TRACE(r.Guid);
                T_FrmBaseTemplateXDetail* form = Edit(list, QLatin1String(r.Guid));
                EXPECT_EQ(form->ParamRESTRICT_RECORDS, 3);
                EXPECT_EQ(form->KindTab(ftItems)->Enabled(), r.TabEnabled);
                EXPECT_EQ(form->BtnPostDetail->Visible(), r.PostShown);
                EXPECT_FALSE(form->BtnAddNewRecord->Visible());
                EXPECT_EQ(Input(form, "Item_Name")->Enabled(), r.NameEnabled);
                EXPECT_FALSE(Shows(form, "Item_GUID"));
                EXPECT_FALSE(Shows(form, "Item_Group_GUID"));
                // The picture is checked for I1 only; the other records are done at this point.
                if (QLatin1String(r.Guid) != u"I1") continue;
                // The record's picture comes after the form shows.
                SpinUntil([] { return BackgroundDownloadsRunning() == 0; });
                // Read only after the wait for running downloads, since the form shows before its
                // picture has arrived.
                pictureWidth = form->Record_Image->Bitmap()->Width();
            }
        }});
    EXPECT_EQ(pictureWidth, 10) << "the record's picture, fetched into the files folder";
    // The filter looks for I1 as a complete quoted argument followed by another one, and exactly
    // one list statement may hold it.
    EXPECT_EQ(Statements("PrgProc_SG_Cloud_ListOfFirmProjectItems").filter(QStringLiteral("'I1','")).size(), 1);
}

// The two flags start as true so that a handler that stops early makes the EXPECT_FALSE checks
// fail. An ASSERT inside the handler leaves only the handler, and the checks after Run still
// execute.
TEST_F(RecordDetailOpening, MyProfileShowsTheMembersOwnRecordWhateverTheTableSays) {
    QString caption, name, mail, guid;
    bool codeShown = true, groupShown = true;
    // The profile is opened from a list of products on purpose: the detail has to show the
    // member's tab, not that of the list's table.
    Run(QStringLiteral("begin Kavrena.OpenForm(ftProducts, fdtNone, froReadOnly, ffoNoFilter); end."),
        {[&](T_FrmBaseTemplateForm* list) {
            list->BtnFormMenu->Click();
            ASSERT_TRUE(FrmMenuRight());
            FrmMenuRight()->LblMyProfile->Click();
            T_FrmBaseTemplateXDetail* form = CurrentTemplateDetail();
            ASSERT_TRUE(form);
            caption = form->Caption();
            const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
            // Compares the centres. On an area 1920 wide starting at 0, a form 400 wide should
            // have Left 760, as 760 + 200 = 960. The tolerance of 4 absorbs rounding from the
            // integer halves.
            EXPECT_NEAR(form->Left() + form->Width() / 2, area.x() + area.width() / 2, 4)
                << "centred on the screen: " << form->Left() << " " << form->Width();
            EXPECT_NEAR(form->Top() + form->Height() / 2, area.y() + area.height() / 2, 4)
                << form->Top() << " " << form->Height();
            EXPECT_EQ(VisibleTabs(form), QStringList{"TabMember"});
            guid = Text(form, "PMember_GUID");
            name = Text(form, "PMember_Name");
            mail = Text(form, "PMember_EMail");
            codeShown = Shows(form, "PMember_Code");
            groupShown = Shows(form, "PMember_Group_GUID");
            EXPECT_TRUE(Shows(form, "PMember_Phone"));
            EXPECT_EQ(Input<TKvLabel>(form, "LblPMember_Name")->Text(), QStringLiteral("Member Name"));
            Type(form, "PMember_Phone", QStringLiteral("+90 212 555 01 00"));
            Post(form);
        }});
    EXPECT_EQ(caption, QStringLiteral("My Profile Detail"));
    EXPECT_EQ(guid, QLatin1String(kShopUser));
    EXPECT_EQ(name, QStringLiteral("Shop Member"));
    EXPECT_EQ(mail, QStringLiteral("shop@kavrena.test"));
    EXPECT_FALSE(codeShown) << "MEMBERS INPUTFIELDS does not count here";
    EXPECT_FALSE(groupShown);
    // Read from the world's table, not from the form, so it proves that the post arrived.
    const nlohmann::json row = Row("Members", "PMember_GUID", kShopUser);
    EXPECT_EQ(Str(row, "PMember_Phone"), "+90 212 555 01 00");
    EXPECT_EQ(Str(row, "PMember_Name"), "Shop Member");
    // Still two members: the post changed the existing row and added none.
    EXPECT_EQ(Rows("Members").size(), 2u);
}

TEST_F(RecordDetailOpening, AGroupPickedInTheGuideListGoesIntoTheRecord) {
    QString shownGroup, pickedGuid;
    Run(QStringLiteral("begin Kavrena.OpenForm(ftMembers, fdtNone, froReadOnly, ffoNoFilter); end."),
        {[&](T_FrmBaseTemplateForm* list) {
             T_FrmBaseTemplateXDetail* form = Edit(list, QLatin1String(kShopUser));
             // The group list opens and is answered by the second handler during this click, so
             // the next lines can already read the picked group.
             Input<TKvButton>(form, "BtnPMemberGroup")->Click();
             shownGroup = Text(form, "PMember_Group_GUID");
             // The input shows the group's name, "Tools", and keeps its key, "G2", in TagString.
             // The key is what ends up in the member's row.
             pickedGuid = Input(form, "PMember_Group_GUID")->TagString();
             EXPECT_TRUE(form->Visible());
             Post(form);
         },
         [&](T_FrmBaseTemplateForm* guide) {
             EXPECT_EQ(guide->CallTemplate, ftGroups);
             EXPECT_EQ(guide->CallDisplayType, fdtGuide);
             // The guide list has the detail form as its back form, which is where the pick has to
             // return.
             EXPECT_EQ(guide->BackForm, CurrentTemplateDetail());
             // Index 1 is the group with the key G2, which the checks after Run expect.
             Tap(guide, 1);
         }});
    EXPECT_EQ(Shown, (QStringList{"TFrmMember", "TFrmGroup"}));
    EXPECT_EQ(shownGroup, QStringLiteral("Tools"));
    EXPECT_EQ(pickedGuid, QStringLiteral("G2"));
    EXPECT_EQ(Str(Row("Members", "PMember_GUID", kShopUser), "PMember_Group_GUID"), "G2");
}

TEST_F(RecordDetailOpening, AThreadsDetailsShowInTheGridAndAreEditedAndAdded) {
    // The application owns this form, but the test frees it itself once both posts are done.
    auto* thread = TCommonCustomForm::Create<TFrmThread>(Application());
    thread->SetCaption(QStringLiteral("Order 1"));
    // The detail form takes its thread from this edit; H1 returns below as the back form's value,
    // in the list filter and in the added row.
    thread->Thread_GUID->SetText(QStringLiteral("H1"));
    ListScreenRoutes().ShowTemplateDetail(thread, false);
    T_FrmBaseTemplateXDetail* form = CurrentTemplateDetail();
    ASSERT_TRUE(form);
    EXPECT_EQ(form->Caption(), QStringLiteral("Order 1 Detail"));
    EXPECT_EQ(VisibleTabs(form), QStringList{"TabThreadDetail"});
    EXPECT_TRUE(form->BtnAddNewRecord->Visible());
    EXPECT_EQ(form->BackFormGUIDFiledValue, QStringLiteral("H1"));
    const QStringList lists = Statements("PrgProc_SG_Cloud_ListOfFirmProjectThreadDetails");
    // Stops the test here if nothing was listed, since the next line reads the first entry.
    ASSERT_FALSE(lists.isEmpty());
    // The filter travels inside a quoted literal, so its own quotes are doubled: ='H1' becomes
    // =''H1'', and the third quote at the end closes the literal.
    EXPECT_TRUE(lists[0].endsWith(QStringLiteral("'ThreadDetails.Rec_Reference_GUID=''H1'''"))) << lists[0].toStdString();

    TStringGrid* grid = form->StringGridDetail;
    ASSERT_EQ(grid->RowCount(), 2) << "the other thread's detail is not listed";
    ASSERT_GT(grid->ColumnCount(), 1);
    EXPECT_EQ(grid->Columns(0)->Width(), 100);
    EXPECT_TRUE(grid->Columns(0)->Visible());
    // Only the first column is shown; the others exist but stay hidden.
    for (int i = 1; i < grid->ColumnCount(); ++i) EXPECT_FALSE(grid->Columns(i)->Visible()) << i;
    // Column 0 holds the detail's key, and row 1 is the second detail.
    EXPECT_EQ(grid->Cells(0, 1), QStringLiteral("D2"));

    // Calls the grid's click handler directly with the column and the row. This loads D2 into the
    // inputs, and the post after it changes that detail.
    grid->OnCellClick(grid->Columns(0), 1);
    EXPECT_EQ(Text(form, "Detail_GUID"), QStringLiteral("D2"));
    EXPECT_EQ(Text(form, "Detail_Name"), QStringLiteral("Second line"));
    Type(form, "Detail_Value_Str", QStringLiteral("3 m"));
    Post(form);
    EXPECT_FALSE(form->Visible());

    // The post has hidden the form, so it is shown again for the same thread and its pointer is
    // fetched anew.
    ListScreenRoutes().ShowTemplateDetail(thread, false);
    form = CurrentTemplateDetail();
    form->BtnAddNewRecord->Click();
    // Adding clears the key. That sets this post apart from the one above, which carried D2 and
    // changed an existing row.
    EXPECT_EQ(Text(form, "Detail_GUID"), QString());
    Type(form, "Detail_Name", QStringLiteral("Third line"));
    Post(form);
    TObject::Free(thread);

    const nlohmann::json edited = Row("ThreadDetails", "Detail_GUID", "D2");
    EXPECT_EQ(Str(edited, "Detail_Value_Str"), "3 m");
    // Only the value was typed, so the name has to come through the post unchanged.
    EXPECT_EQ(Str(edited, "Detail_Name"), "Second line");
    EXPECT_EQ(Str(edited, "Rec_Reference_GUID"), "H1");
    // The edited detail has an empty place after its post, while the added one below carries
    // kShopPlace.
    EXPECT_EQ(Str(edited, "Rec_Location"), "");
    const nlohmann::json rows = Rows("ThreadDetails");
    // Two details of H1, one of the other thread and the added one make four. The check must stop
    // the test on failure because rows[3] is read next.
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(Str(rows[3], "Detail_Name"), "Third line");
    // The added detail gets the thread's key in two fields, this one and Rec_Reference_GUID, the
    // field the list filter compares.
    EXPECT_EQ(Str(rows[3], "Detail_Thread_GUID"), "H1");
    EXPECT_EQ(Str(rows[3], "Rec_Reference_GUID"), "H1");
    EXPECT_EQ(Str(rows[3], "Rec_Location"), kShopPlace);
    // D1 belongs to the same thread, so this shows that the edit of D2 reached one row and not the
    // thread's whole list.
    EXPECT_EQ(Str(Row("ThreadDetails", "Detail_GUID", "D1"), "Detail_Value_Str"), "4 m") << "the other detail stays";
}

} // namespace
} // namespace kv::test
