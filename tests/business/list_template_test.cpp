// The list screens' set-up as scripts open them against the stand-in: the
// entity classes and their kinds, columns and module prefixes, the options
// from the project parameters, the creation hook, user actions, and the
// back and close rules, the theme.
#include "tests/business/list_screen_support.h"

#include "platform/packs/ux_controls.h"
#include "platform/ui/buttons.h"
#include "platform/base/template_forms.h"
#include "platform/ui/list_view.h"
#include "platform/ui/brush.h"
#include "platform/ui/edit.h"
#include "platform/ui/image.h"
#include "platform/ui/label.h"
#include "platform/ui/panels.h"
#include "platform/ui/shapes.h"
#include "shell/forms/theme_style.h"
#include "tests/support/drawn_glyph.h"
#include "tests/support/window_mouse.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>

namespace kv::test {
namespace {

// Checks how list screens are set up by letting a script open them and looking at each one through
// a callback. Run takes the script and a list of callbacks, matched to the screens in the order
// they open. A callback reads or clicks the live screen and copies what it finds into locals,
// which the expectations after Run compare. Shown collects the class names of the opened screens,
// Caught the text that scripts leave behind, and Boxes the messages shown. Many locals start at a
// value the test does not expect, so that a callback that never ran cannot pass unnoticed.
class ListTemplate : public ListScreenTest {};

// Goes through a table with one script run per kind, so a wrong value is reported with the kind it
// belongs to. A new kind needs its row here with the class, key column, module prefix and title
// the screen sets for itself. The reference column is the same for the whole table and is
// therefore checked against a constant.
TEST_F(ListTemplate, EachKindOpensItsClassWithItsColumnsBeforeItsCreationReadsParameters) {
    const struct {
        const char* Kind;
        const char* Class;
        const char* Guid;
        const char* Module;
        const char* Display;
        const char* Sort; // the first sort choice's column
    } rows[] = {
        {"ftItems", "TFrmItem", "Item_GUID", "ITEMS", "Item List", "Item_Name"},
        {"ftProducts", "TFrmProduct", "Product_GUID", "PRODUCTS", "Product List", "Product_Name"},
        {"ftCustomers", "TFrmCustomer", "Customer_GUID", "CUSTOMERS", "Customer List", ""},
        {"ftTasks", "TFrmTask", "Task_GUID", "TASKS", "Task List", "Task_Code"},
        {"ftEmployees", "TFrmEmployee", "Employee_GUID", "EMPLOYEES", "Employee List", "Employee_Name"},
        {"ftTypes", "TFrmType", "TType_GUID", "TYPES", "TType List", "TType_Name"},
        {"ftMembers", "TFrmMember", "Member_GUID", "MEMBERS", "Member List", "Member_Name"},
        {"ftGroups", "TFrmGroup", "Group_GUID", "GROUPS", "Group List", "Group_Name"},
        {"ftMasters", "TFrmMaster", "Master_GUID", "MASTERS", "Master List", "Master_Name"},
        {"ftActivities", "TFrmActivity", "Activity_GUID", "ACTIVITIES", "Activity List", "Activity_Name"},
        {"ftThreadsView", "TFrmThreadsView", "Thread_GUID", "THREADSVIEW", "Thread List", "Thread_Name"},
        {"ftPollquizs", "TFrmPollquiz", "Pollquiz_GUID", "POLLQUIZS", "Pollquiz List", "Pollquiz_Name"},
    };
    for (const auto& r : rows) {
        QString guid, module, display, reference, sortValue;
        bool template_ = false;
        // Emptied for each row, because the check after Run wants exactly one class name: the one
        // this kind opened.
        Shown.clear();
        // The kind's name is put into the script as an identifier, so the first row runs
        // Kavrena.OpenForm(ftItems, fdtNone, froReadOnly, ffoNoFilter).
        Run(QStringLiteral("begin Kavrena.OpenForm(%1, fdtNone, froReadOnly, ffoNoFilter); end.")
                .arg(QLatin1String(r.Kind)),
            {[&](T_FrmBaseTemplateForm* f) {
                guid = f->FormGUIDFieldName;
                module = f->fFormTemplateName();
                display = f->FormDisplayName;
                reference = f->FormReferenceFieldName;
                // Strings(0) is read only when the list has an entry; a screen without sort
                // choices leaves a null QString instead of indexing an empty list.
                sortValue = f->CmbSortField->Values()->Count() ? f->CmbSortField->Values()->Strings(0) : QString();
                template_ = IsTemplateForm(f);
            }});
        // Fatal on purpose: when another class, or none, was opened, the values copied by the
        // callback say nothing about this kind.
        ASSERT_EQ(Shown, QStringList{QLatin1String(r.Class)}) << r.Kind;
        EXPECT_EQ(guid, QLatin1String(r.Guid)) << r.Kind;
        EXPECT_EQ(module, QLatin1String(r.Module)) << r.Kind;
        EXPECT_EQ(display, QLatin1String(r.Display)) << r.Kind;
        EXPECT_EQ(reference, QStringLiteral("Rec_Reference_GUID")) << r.Kind;
        EXPECT_EQ(sortValue, QLatin1String(r.Sort)) << r.Kind << ": the sort choices were there before the first load";
        EXPECT_TRUE(template_) << r.Kind;
    }
    // The kinds' hook ran with the screen already knowing its columns.
    EXPECT_TRUE(Caught().contains(QStringLiteral("created:TFrmProduct;"))) << Caught().toStdString();
}

// Opens four screens in one script with different record modes and copies the same set of options
// from each. The products and customers show the options in opposite states, the tasks have them
// off, and the members separate the option to add from the button that offers it.
TEST_F(ListTemplate, OptionsFollowTheirParametersAndMembersNeverGetTheAddButton) {
    // Filled by position in the callback below, so the order of these members and the order of the
    // values there must change together. Two swapped flags would still compile.
    struct Seen {
        bool AddImage, ImageInList, EditRecord, CamBarcode, AddNew, AddButton;
        QString Size;
        int Restrict;
    };
    // Builds a callback that writes into the given Seen. It keeps a reference, so the target must
    // outlive Run, as the four locals below do.
    const auto seen = [](Seen& s) {
        return [&s](T_FrmBaseTemplateForm* f) {
            s = {f->ParamAddNewImageIsActive, f->ParamImageInListView, f->ParamEditRecordIsActive,
                 f->ParamCamBarcodeIsActive,  f->ParamAddNewIsActive,  f->BtnAddNewRecord->IsVisible(),
                 f->ParamImageSizeInListView, f->ParamRESTRICT_RECORDS};
        };
    };
    // Zeroed, so a screen that never opened would look like one with its options off. The check
    // that four screens were shown is what gives the false expectations for the tasks a meaning.
    Seen products{}, customers{}, tasks{}, members{};
    Run(QStringLiteral("begin\r\n"
                       "  Kavrena.OpenForm(ftProducts, fdtNone, froAddNew, ffoNoFilter);\r\n"
                       "  Kavrena.OpenForm(ftCustomers, fdtNone, froAddNewDetail, ffoNoFilter);\r\n"
                       "  Kavrena.OpenForm(ftTasks, fdtNone, froUpdate, ffoNoFilter);\r\n"
                       "  Kavrena.OpenForm(ftMembers, fdtNone, froAddNew, ffoNoFilter);\r\n"
                       "end."),
        {seen(products), seen(customers), seen(tasks), seen(members)});
    ASSERT_EQ(Shown.size(), 4);
    // 1 is on, 2 is off, except for pictures in the list, which are on above 0.
    EXPECT_TRUE(products.AddImage);
    EXPECT_TRUE(products.ImageInList);
    // The size arrives as a ready suffix with its underscore, not as a bare number.
    EXPECT_EQ(products.Size, QStringLiteral("_200"));
    EXPECT_FALSE(products.EditRecord);
    EXPECT_TRUE(products.CamBarcode);
    EXPECT_EQ(products.Restrict, 3);
    EXPECT_TRUE(products.AddNew && products.AddButton);

    EXPECT_FALSE(customers.AddImage);
    EXPECT_TRUE(customers.ImageInList);
    EXPECT_EQ(customers.Size, QString()) << "no size, no suffix";
    EXPECT_TRUE(customers.EditRecord);
    EXPECT_TRUE(customers.AddNew && customers.AddButton);

    // One expectation over the joined flags: a single option that is on makes the whole expression
    // true and fails the test.
    EXPECT_FALSE(tasks.AddImage || tasks.ImageInList || tasks.EditRecord || tasks.CamBarcode || tasks.AddNew ||
                 tasks.AddButton);
    EXPECT_TRUE(members.AddNew) << "the option is on";
    EXPECT_FALSE(members.AddButton) << "but members get no add button";
}

// The product screen has two actions, one that works and one that fails; the customer screen has
// none. The first callback runs both actions in turn, and the order matters because the number of
// boxes is checked after each click.
TEST_F(ListTemplate, UserActionsRunForTheFormAndAFailureShowsTheScriptLog) {
    QStringList captions;
    // The two flags start opposite to what is expected, so a callback that did not run fails the
    // test.
    bool productPanel = false, customerPanel = true;
    Run(QStringLiteral("begin\r\n"
                       "  Kavrena.OpenForm(ftProducts, fdtNone, froReadOnly, ffoNoFilter);\r\n"
                       "  Kavrena.OpenForm(ftCustomers, fdtNone, froReadOnly, ffoNoFilter);\r\n"
                       "end."),
        {[&](T_FrmBaseTemplateForm* f) {
             productPanel = f->PnlFormActions->IsVisible();
             for (int i = 0; i < f->CmbUserActionList->Count(); ++i)
                 captions << f->CmbUserActionList->Items()->Strings(i);
             // Clicked without choosing anything: the first action, \"Mark the list\", is already
             // selected when the screen opens. It leaves \"action:TFrmProduct;\" in Caught and
             // must show no box.
             f->BtnUserActions->Click();
             EXPECT_TRUE(Boxes.isEmpty()) << ScriptErrors.join("|").toStdString();
             // Index 1 is \"Broken action\". The box list was empty until here, so a size of 1
             // after the click belongs to this action alone.
             f->CmbUserActionList->SetItemIndex(1);
             f->BtnUserActions->Click();
             EXPECT_EQ(Boxes.size(), 1) << "the broken action's log";
         },
         [&](T_FrmBaseTemplateForm* f) {
             customerPanel = f->PnlFormActions->IsVisible();
             f->BtnUserActions->Click(); // hidden and empty: nothing
         }});
    EXPECT_TRUE(productPanel);
    EXPECT_EQ(captions, (QStringList{"Mark the list", "Broken action"}));
    EXPECT_TRUE(Caught().contains(QStringLiteral("action:TFrmProduct;"))) << Caught().toStdString();
    EXPECT_FALSE(customerPanel);
}

// A custom list has no kind of its own to name its columns, so the script fills OpenFormParams
// first and opens the screen with RunOpenForm afterwards. The captions must be exactly the one
// custom action, which shows that the actions of the product module do not leak into this screen.
TEST_F(ListTemplate, ACustomListRunsTheActionsOfItsOwnModule) {
    QStringList captions;
    Run(QStringLiteral("begin\r\n"
                       "  Kavrena.OpenFormParams.OpenFormTemplate := ftBaseCustoms;\r\n"
                       "  Kavrena.OpenFormParams.CustomParamID := '7';\r\n"
                       "  Kavrena.OpenFormParams.CustomFormGUIDFieldName := 'Cst_GUID';\r\n"
                       "  Kavrena.OpenFormParams.CustomFormNameFieldName := 'Cst_Name';\r\n"
                       "  Kavrena.RunOpenForm(Kavrena.OpenFormParams);\r\n"
                       "end."),
        {[&](T_FrmBaseTemplateForm* f) {
            for (int i = 0; i < f->CmbUserActionList->Count(); ++i)
                captions << f->CmbUserActionList->Items()->Strings(i);
            // The only action is preselected, so the click alone has to find its script and run
            // it.
            f->BtnUserActions->Click();
        }});
    ASSERT_EQ(Shown, QStringList{QStringLiteral("TFrmBaseCustom")});
    EXPECT_EQ(captions, QStringList{QStringLiteral("Custom action")});
    EXPECT_TRUE(Caught().contains(QStringLiteral("custom action;"))) << "the chosen action is found";
}

// With AppSingleProject set before the script runs, the first screen marks itself as first and
// refuses to close, while the screen opened after it does not take the mark.
TEST_F(ListTemplate, TheFirstScreenOfASingleProjectCannotCloseAndOnlyOneBecomesFirst) {
    List->AppSingleProject = true;
    bool first = false, refused = false, second = true;
    Run(QStringLiteral("begin\r\n"
                       "  Kavrena.OpenForm(ftProducts, fdtNone, froReadOnly, ffoNoFilter);\r\n"
                       "  Kavrena.OpenForm(ftCustomers, fdtNone, froReadOnly, ffoNoFilter);\r\n"
                       "end."),
        {[&](T_FrmBaseTemplateForm* f) {
             first = f->ThisFormIsFirst;
             // CloseQuery answers whether the screen may close, so false is the refusal. It must
             // be asked before the mark is cleared on the next line, since that is what lifts the
             // refusal.
             refused = !f->CloseQuery();
             f->ThisFormIsFirst = false; // lets the test close it
         },
         [&](T_FrmBaseTemplateForm* f) { second = f->ThisFormIsFirst; }});
    EXPECT_TRUE(first);
    EXPECT_TRUE(refused);
    EXPECT_FALSE(second);
}

TEST_F(ListTemplate, BackLeavesForTheListOrForTheCallingScreen) {
    // Opened from the project list, the way back is the hidden main form:
    // the list shows again. Opened from another screen, the lists are
    // emptied and that screen comes back.
    QString firstBack;
    bool firstHidden = false, nestedHidden = false;
    // Starts at -1 so that the expected 0 means a list that was read and found empty, not one that
    // was never looked at.
    int nestedItems = -1;
    T_FrmBaseTemplateForm* products = nullptr;
    TCommonCustomForm* nestedBack = nullptr;
    Run(QStringLiteral("begin Kavrena.OpenForm(ftProducts, fdtNone, froReadOnly, ffoNoFilter); end."),
        {[&](T_FrmBaseTemplateForm* f) {
             products = f;
             firstBack = f->BackForm ? f->BackForm->ClassName() : QString();
             // Opened from within the product screen's callback and not by the script, so that the
             // product screen is the caller. The second callback belongs to this nested screen and
             // goes back from it; only then is the product screen's own back button clicked.
             AppObject()->OpenForm(ftCustomers, fdtNone, froReadOnly, ffoNoFilter);
             f->BtnGoBack->Click();
             firstHidden = !f->Visible();
         },
         [&](T_FrmBaseTemplateForm* f) {
             nestedBack = f->BackForm;
             f->BtnGoBack->Click();
             nestedHidden = !f->Visible();
             nestedItems = f->FormListView->Items()->Count();
         }});
    EXPECT_EQ(Shown, (QStringList{"TFrmProduct", "TFrmCustomer"}));
    EXPECT_EQ(firstBack, QStringLiteral("TAppMainForm"));
    EXPECT_TRUE(firstHidden);
    EXPECT_TRUE(List->Visible());
    // Compares the pointers only: the way back must be the very screen that opened this one, not
    // merely another screen of the same class.
    EXPECT_EQ(nestedBack, products);
    EXPECT_TRUE(nestedHidden);
    EXPECT_EQ(nestedItems, 0);
}

// Points the general theme at a picture made for the test, opens the product screen and checks
// that the picture fills the background and that the two buttons take the theme's main colour.
TEST_F(ListTemplate, TheGeneralThemeFillsTheBackgroundAndColoursTheAddAndEditButtons) {
    // The folder is deleted when this object goes out of scope, so it has to live until the screen
    // has read the picture.
    QTemporaryDir media;
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::yellow);
    ASSERT_TRUE(picture.save(QDir(media.path()).filePath(QStringLiteral("ThemeStyle5.png"))));
    const TThemeSources saved = ThemeSources();
    // The picture's name and its folder are given apart, and the folder carries its closing slash
    // so that the two can be joined as they stand.
    SetThemeSources({QString(), QStringLiteral("ThemeStyle5.png"), media.path() + QLatin1Char('/'), QString()});
    bool bitmapFill = false;
    TAlphaColor addTint = TAlphaColors::Null;
    std::uint32_t editTint = 0;
    Run(QStringLiteral("begin Kavrena.OpenForm(ftProducts, fdtNone, froAddNew, ffoNoFilter); end."),
        {[&](T_FrmBaseTemplateForm* f) {
            bitmapFill = f->Fill()->Kind() == TBrushKind::Bitmap;
            addTint = f->BtnAddNewRecord->TintColor();
            // The edit button belongs to the list's item appearance, so its tint is read from the
            // appearance object named BTN_EDIT and not from a control on the screen.
            editTint = f->FormListView->ItemAppearanceObjects()->Find(QStringLiteral("BTN_EDIT"))->TintColor;
        }});
    // The sources are shared by the whole program. They are put back before the next fatal check,
    // which would leave the function and skip this line.
    SetThemeSources(saved);
    ASSERT_NE(ThemeStyle(kvGeneralTheme), nullptr);
    const std::uint32_t main = ThemeStyle(kvGeneralTheme)->kvThemeMainColor;
    // The edit tint starts at 0, so a main colour of 0 would let the comparison below pass without
    // the button ever being coloured.
    EXPECT_NE(main, 0u);
    EXPECT_TRUE(bitmapFill);
    EXPECT_EQ(std::uint32_t(addTint), main);
    EXPECT_EQ(editTint, main);
}

// Resizes one open screen three times, so the button has to follow each change and not just be
// placed well at opening.
TEST_F(ListTemplate, TheAddButtonKeepsToTheBodysBottomRightCornerAtEverySize) {
    struct Place {
        float Right, Bottom;
        bool OverSearch, OverBreadcrumb;
    };
    std::vector<Place> places;
    Run(QStringLiteral("begin Kavrena.OpenForm(ftProducts, fdtNone, froAddNew, ffoNoFilter); end."),
        {[&](T_FrmBaseTemplateForm* f) {
            for (const QSize size : {QSize(618, 744), QSize(400, 700), QSize(1280, 800)}) {
                f->SetClientWidth(size.width());
                f->SetClientHeight(size.height());
                // Absolute rectangles put controls with different parents into one coordinate
                // system, which the distances and the overlap checks need.
                const TRectF body = f->RecBody->AbsoluteRect(), add = f->BtnAddNewRecord->AbsoluteRect();
                // The distances are taken from the body's far edges: with a body ending at 618 and
                // a button ending at 598, the right distance is 20.
                places.push_back({body.Right - add.Right, body.Bottom - add.Bottom,
                                  add.IntersectsWith(f->ListViewSearchBox->AbsoluteRect()),
                                  add.IntersectsWith(f->LblBrowse->AbsoluteRect())});
            }
        }});
    // Without this check the loop below would pass on an empty list, for instance when the screen
    // never opened.
    ASSERT_EQ(places.size(), 3u);
    for (const Place& p : places) {
        EXPECT_FLOAT_EQ(p.Right, 20);
        EXPECT_FLOAT_EQ(p.Bottom, 20);
        EXPECT_FALSE(p.OverSearch);
        EXPECT_FALSE(p.OverBreadcrumb);
    }
}

TEST_F(ListTemplate, TheBarsButtonsWithoutCaptionShowTheirRolesIcons) {
    // Keyed by the control's name and compared as a whole, so a button without its icon and a
    // button that was never looked at both fail, and the printed map says which one.
    std::map<std::string, bool> shown;
    QStringList sortLooks;
    Run(QStringLiteral("begin Kavrena.OpenForm(ftProducts, fdtNone, froAddNew, ffoNoFilter); end."),
        {[&](T_FrmBaseTemplateForm* f) {
            // The post button's bar shows for baskets; its look is the same.
            f->RecBottomBar->SetVisible(true);
            for (TControl* c : std::initializer_list<TControl*>{f->BtnGoBack, f->BtnSortData, f->ImgRefresh,
                                                                f->BtnFormMenu, f->BtnPost})
                shown[c->Name().toStdString()] = ShowsAGlyph(f, c);
            // The look is noted before and after the click. The click reverses the order, so the
            // list holds the ascending picture first and the descending one second.
            sortLooks << f->BtnSortData->StyleLookup();
            f->BtnSortData->Click();
            sortLooks << f->BtnSortData->StyleLookup();
        }});
    const std::map<std::string, bool> all{{"BtnGoBack", true},   {"BtnSortData", true}, {"ImgRefresh", true},
                                          {"BtnFormMenu", true}, {"BtnPost", true}};
    EXPECT_EQ(shown, all);
    EXPECT_EQ(sortLooks, (QStringList{QStringLiteral("sortascendingtoolbutton"),
                                      QStringLiteral("sortdescendingtoolbutton")}))
        << "the picture follows the order";
}

// Uses a real hit test instead of setting the index, so the test also fails when the opened list
// lies behind another widget or outside the screen.
TEST_F(ListTemplate, TheSortFieldsListOpensOverTheScreenAndTakesAMouseClick) {
    int picked = -1;
    bool opened = false;
    Run(QStringLiteral("begin Kavrena.OpenForm(ftProducts, fdtNone, froReadOnly, ffoNoFilter); end."),
        {[&](T_FrmBaseTemplateForm* f) {
            f->CmbSortField->DropDown();
            QAbstractItemView* list = f->CmbSortField->ComboWidget()->view();
            opened = list->isVisible();
            // Leaves only the callback. The test then fails on opened, with picked still at -1,
            // instead of clicking at a list that is not there.
            if (!opened) return;
            // The second choice, clicked where it shows on the screen: the
            // click goes to whatever the screen has there.
            const QPoint at = list->viewport()->mapToGlobal(list->visualRect(list->model()->index(1, 0)).center());
            QWidget* under = QApplication::widgetAt(at);
            ASSERT_NE(under, nullptr);
            const QPointF local = under->mapFromGlobal(at);
            for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
                // Qt reports the buttons still held after the event, so the press carries the left
                // button in that place and the release carries none.
                QMouseEvent e(type, local, QPointF(at), Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
                QApplication::sendEvent(under, &e);
            }
            picked = f->CmbSortField->ItemIndex();
        }});
    EXPECT_TRUE(opened);
    EXPECT_EQ(picked, 1);
}

} // namespace
} // namespace kv::test
