#pragma once
// T_FrmBaseTemplateForm: the list screen of the built-in business screens.
// One form lists the records of one business table of the open project;
// its template kind says which table, its display type what a click does,
// its list object which list control shows them. Every option and hook
// comes from project parameters under the module prefix (table name plus
// the custom parameter ID), see fFormTemplateName.
//
// The form is designed in a form text (list_template_design.cpp); the
// entity screens (entity_list_screens.h) fix the kind at creation.

#include "cloud/forms/template_screen.h"

#include <QSet>
#include <QString>
#include <exception>
#include <memory>
#include <vector>

namespace kv {

class TKvThemeStyle;

class TBitmap;
class TButton;
class TImage;
class TKvJSONQuery;
class TLayout;
class TListBox;
class TListView;
class TListViewItem;
class TPanel;
class TProgressBar;
class TRectangle;
class TSearchBox;
class TSpeedButton;
class TToolBar;
class TUxComboBox;
class TEdit;
class TFrmProgressScreen;
class TControl;
class TDataSet;
class TFrameKavrenaSuccessful;
class TStyleBook;
class TImageList;
class TKvProListView;
class TKvProListViewDesignerPanel;
class TKvProSearchEdit;
class TListItemText;
class TSkinItem;
class TSkinItemDesignerPanel;
class TTimer;
struct TPointF;

// What one record shows in a list.
struct TPListViewInfo {
    QString Rec_GUID;
    QString Rec_Name;
    QString Rec_Code;
    QString Rec_TEXT;
    QString Rec_SUBTEXT;
    QString Rec_TOPTEXT;
    QString Rec_CENTERTEXT;
    QString Rec_BOTTOMTEXT;
    QString Rec_SYMBOLIMAGE;
    QString Rec_MetaFile_LINK;
    QString Rec_MAINLISTVIEWHTML;
    QString Rec_FOOTERTEXT;
};

class T_FrmBaseTemplateForm : public TTemplateScreen {
    KV_OBJECT(T_FrmBaseTemplateForm, TTemplateScreen)
public:
    explicit T_FrmBaseTemplateForm(TComponent* AOwner);
    ~T_FrmBaseTemplateForm() override;

    // ---- the kind and its columns
    TFormTemplate CallTemplate = ftNone;
    TFormDisplayType CallDisplayType = fdtNone;
    QString FieldNamePrefixStr;
    QString FormGUIDFieldName;
    QString FormNameFieldName;
    QString FormCodeFieldName;
    QString FormReferenceFieldName;
    QString FormDisplayName;
    QString FormCustomParamID;
    QString FormCodeFieldValue;
    QString EditGUIDFieldValue;

    // ---- data: the form owns all three
    TKvJSONQuery* LoadFormDataQry = nullptr;
    TKvJSONQuery* FormThreadDataQry = nullptr;
    TKvJSONQuery* SaveFormDataQry = nullptr;

    // ---- options (SetFormOptions)
    bool ParamAddNewIsActive = false;
    bool ParamAddNewImageIsActive = false;
    bool ParamImageInListView = false;
    bool ParamEditRecordIsActive = false;
    bool ParamCamBarcodeIsActive = false;
    QString ParamImageSizeInListView;
    std::int32_t ParamRESTRICT_RECORDS = 0;

    bool ThisFormIsFirst = false;
    bool FormInSetupProgress = false;
    bool wasFormItemClicked = false;

    // ---- controls of the design
    TToolBar* LytTopBar = nullptr;
    TSpeedButton* BtnGoBack = nullptr;
    TUxComboBox* CmbSortField = nullptr;
    TSpeedButton* BtnSortData = nullptr;
    TImage* ImgRefresh = nullptr;
    TSpeedButton* BtnFormMenu = nullptr;
    TPanel* PnlFormActions = nullptr;
    TUxComboBox* CmbUserActionList = nullptr;
    TButton* BtnUserActions = nullptr;
    TLabel* LblActionDescription = nullptr;
    TLabel* LblRecordCount = nullptr;
    TProgressBar* FormProgress = nullptr;
    TRectangle* RecBody = nullptr;
    TListView* FormListView = nullptr;
    TLayout* LytProListView = nullptr;
    TKvProSearchEdit* EdtSearch = nullptr;
    // The Pro list, its item template and its status circles.
    TKvProListView* FormProlistView = nullptr;
    TKvProListViewDesignerPanel* ProLVDesignerPanel = nullptr;
    TImageList* FormProImageList = nullptr;
    TListBox* FormListBasket = nullptr;
    TSearchBox* FormSearchBox = nullptr;
    TSearchBox* ListViewSearchBox = nullptr;
    TButton* BtnAddNewRecord = nullptr;
    TToolBar* RecBottomBar = nullptr;
    TLabel* LblTotal = nullptr;
    TButton* BtnPost = nullptr;
    // The status circles of the standard list and the basket.
    TImageList* ImgList = nullptr;
    // The basket rows' style "LytItemBasket".
    TStyleBook* StyleBook1 = nullptr;
    TFrameKavrenaSuccessful* TemplateSuccessScreen = nullptr;
    // The picture of the sort button: 0 ascending, 1 descending.
    int SortButtonImageIndex = 0;

    // ---- set-up
    void SetupTemplate(TFormTemplate ATemplate) override;
    void SetFormOptions() override;
    // The module prefix of every option and hook.
    QString fFormTemplateName() const;
    void FormCreate(TObject* Sender);
    // The general theme's picture behind the form (once it has come) and
    // its main colour on the add and edit buttons; without a theme the form
    // keeps its look.
    void SetupFormTemplate();
    void ApplyTheme(TKvThemeStyle* style);

    // ---- loading (list_template_loading.cpp)
    void LoadFormOnStyle(TFormDisplayType ADisplayType) override;
    void FillDataToLists();
    void ClearLists();
    QString GetSortOrderStrForSQL() const;
    void BtnSortDataClick(TObject* Sender);
    void CmbSortFieldChange(TObject* Sender);
    void ImgRefreshClick(TObject* Sender);
    // A pull on the standard list reloads it, when it is at its top.
    void FormListViewPullRefresh(TObject* Sender);
    // A pull on the Pro list reloads it and closes the list's panel.
    void FormProlistViewPullDownRefresh(TObject* Sender);
    void OnSearchBoxChangeTracking(TObject* Sender);
    // The standard list's search: the item's text holds the search text,
    // both upper-cased.
    void FormListViewFilter(TObject* Sender, const QString& AFilter, const QString& AValue, bool& Accept);
    // A footer longer than 50 characters gets its measured height, the item
    // that height + 90.
    void FormListViewUpdateObjects(TObject* Sender, TListViewItem* AItem);
    float MeasureFooterHeight(const QString& AText) const;
    // The sort direction tag of CmbSortField: ":A" or ":D".
    QString SortDirectionTag = QStringLiteral(":A");

    // ---- the Pro list (list_pro_list.cpp)
    // Shows the items whose caption or details (not the footer) hold the
    // trimmed search text.
    void ProSearchEditChange(TObject* Sender);
    // A click on a Pro item: its edit button, its picture or the record.
    void FormProlistViewClickItemDesignerPanelChild(TObject* Sender, TSkinItem* AItem,
                                                    TSkinItemDesignerPanel* AItemDesignerPanel, TControl* AChild);
    // The template part of that style name ("MAIN_TEXT", ...), or nil.
    TControl* ProItemPart(const QString& AStyleName) const;

    // ---- selection (list_selection.cpp)
    // The standard list's click, after the click lock: the edit button,
    // the picture, or the record.
    void FormListViewItemClickEx(TObject* Sender, int ItemIndex, const TPointF& LocalClickPos,
                                 TListItemText* ItemObject);
    // Opens the picture of a kept link (its size suffix dropped) with the
    // desktop's program, saved as "imageTemp.jpg" in the assets folder.
    void OpenListPicture(const QString& ALink);
    void TimerForClickTimer(TObject* Sender);
    void ListItemClicked(TListViewItem* AItem);
    void ListItemClicked(TSkinItem* AItem);
    // Hands the pick back to the calling form (a pick list's choice).
    void GuideValuesTransferToBackForm();
    TTimer* timerForClick = nullptr;
    TFrmProgressScreen* FrmProgressScreenBaseTemplate = nullptr;

    // ---- adding and editing (list_record_editing.cpp)
    // The add button: the quick add panel (froAddNew) or the detail form
    // for a new record (froAddNewDetail).
    void BtnAddNewRecordClick(TObject* Sender);
    // The detail form for the record of that GUID, built afresh.
    void OpenRecordForEdit(const QString& AGuid);
    // The standard list's swipe button edits the record; nothing is deleted.
    void FormListViewDeletingItem(TObject* Sender, int AIndex, bool& ACanDelete);

    // ---- the basket (list_basket.cpp)
    // Typing into a row's EdtAmount shows the total of every row's amount.
    void BasketEditTyping(TObject* Sender);
    // Runs the post hook, then saves the rows as thread rows: the calling
    // record's thread rows reload after a success, an error keeps the rows.
    void BtnPostClick(TObject* Sender);
    // The rows written into their thread rows (or new ones), as JSON.
    QString BuildBasketJson();
    // Why the rows cannot be posted as typed (an amount that is no
    // number), or empty.
    QString BasketRefusal() const;
    // Writes the basket row's columns into the current row of AThreads:
    // the links the selected-record context holds, and of a stored thread
    // only the amounts the user changed.
    void FillThreadRowFromBasket(int ARow, TDataSet* AThreads);

    // ---- export (list_export.cpp)
    // The listed records as CSV in the project's files folder, opened with
    // the desktop's program; nothing for the Pro list or an empty list.
    void ListViewToExcel();

    // ---- user actions, back and close
    void BtnUserActionsClick(TObject* Sender);
    void BtnGoBackClick(TObject* Sender);
    // The side menu, whose export runs ListViewToExcel.
    void BtnFormMenuClick(TObject* Sender);
    bool CloseQuery() override;

protected:
    void DoCreate() override;
    // A pick list hands its current choice back when it closes.
    void DoClose(TCloseAction& Action) override;
    // The kind an entity screen fixes before FormCreate; ftNone for a
    // screen whose opener sets it (the custom list).
    virtual TFormTemplate ClassTemplate() const { return ftNone; }

private:
    void BindDesignedControls();
    // The user actions of the screen's module; a custom list falls back to
    // those of the empty prefix its creation read.
    void FillUserActions();
    QString FUserActionModule;
    // Runs a hook or action script in a new scripter that knows the form
    // under T + "Form"; false when it failed.
    bool RunFormScript(const QString& AScript);
    void AddStandardItem(const TPListViewInfo& AInfo);
    void BuildProList();
    // The Pro list's part of a load: its layout and its search edit.
    void PrepareProList();
    void AddProItem(const TPListViewInfo& AInfo);
    // The picture link of each Pro item, by item index.
    std::vector<QString> FProPictureLinks;
    void RecordClicked(const QString& AGuid, const QString& ACode, const QString& AName);
    void BuildBasketStyles();
    void AddBasketRow(const TPListViewInfo& AInfo);
    // Moves FormThreadDataQry to the thread row of the record: its GUID
    // exactly, letter case aside; false when there is none.
    bool LocateThreadRow(const QString& AGuid);
    // Shows the picture of an item's link through APut (which copies it):
    // the placeholder until the picture has come, and for good when it
    // cannot be had. The item (AItem) waits for nothing: a picture that
    // arrives after the item was removed goes nowhere. A fill tries each
    // link once and reports the first failure of its pictures once: after
    // the fill, or when it arrives later.
    void ShowItemPicture(TObject* AItem, const QString& ALink, const std::function<void(TBitmap*)>& APut);
    void NotePictureFailure(int AFill, const QString& ALink, std::exception_ptr AFailure);
    void ReportPictureFailure();
    QSet<QString> FFailedPictureLinks;
    std::exception_ptr FPictureFailure;
    int FFillNumber = 0;
    bool FFilling = false;
    bool FPictureFailureReported = false;
    void SetSelectedValues(const QString& AGuid, const QString& ACode, const QString& AName);
    void SelectListRecord(const QString& AGuid, const QString& ACode, const QString& AName, const QString& AHook);
    int FClickLockMs = 0;
    TNotifyEvent FListViewSearchFilter;
    // Pool tasks check it before they touch the form.
    std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
};

// A CSV field: an apostrophe in front of a text that begins like a
// spreadsheet formula ("=", "+", "-", "@", a tab, a carriage return); then
// quoted, quotes doubled, when it holds ";", a quote or a line break.
QString ListCsvField(const QString& AText);
// One file name inside the folder for a list's caption, ".csv" added.
QString ListExportFileName(const QString& AName);
// A basket edit's number, read as typed numbers are (its comma is the
// decimal mark): blank, "NULL" (any case) and what is no number count 0.
double BasketNumber(const QString& AText);
// The index of a status colour name among the list's status pictures.
int SymbolColorIndex(const QString& AColorName);
// The picture link of a list item with the size suffix put in.
QString ListPictureLink(const QString& ALink, const QString& ASizeSuffix);
// The link a picture opens from: the part before the first "_" + ".jpg"
// (the size suffix dropped), the link itself without "_".
QString ListPictureOpenLink(const QString& AKeptLink);
// The folder "imageTemp.jpg" is written into (the client's assets folder).
void SetListScreenAssetsPath(const QString& APath);
QString ListScreenAssetsPath();

} // namespace kv
