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

#include <QString>
#include <memory>

namespace kv {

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
class TTimer;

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
    TEdit* EdtSearch = nullptr;
    TListBox* FormListBasket = nullptr;
    TSearchBox* FormSearchBox = nullptr;
    TSearchBox* ListViewSearchBox = nullptr;
    TButton* BtnAddNewRecord = nullptr;
    TToolBar* RecBottomBar = nullptr;
    TLabel* LblTotal = nullptr;
    TButton* BtnPost = nullptr;
    // The picture of the sort button: 0 ascending, 1 descending.
    int SortButtonImageIndex = 0;

    // ---- set-up
    void SetupTemplate(TFormTemplate ATemplate) override;
    void SetFormOptions() override;
    // The module prefix of every option and hook.
    QString fFormTemplateName() const;
    void FormCreate(TObject* Sender);

    // ---- loading (list_template_loading.cpp)
    void LoadFormOnStyle(TFormDisplayType ADisplayType) override;
    void FillDataToLists();
    void ClearLists();
    QString GetSortOrderStrForSQL() const;
    void BtnSortDataClick(TObject* Sender);
    void CmbSortFieldChange(TObject* Sender);
    void ImgRefreshClick(TObject* Sender);
    void OnSearchBoxChangeTracking(TObject* Sender);
    // The sort direction tag of CmbSortField: ":A" or ":D".
    QString SortDirectionTag = QStringLiteral(":A");

    // ---- selection (list_selection.cpp)
    // The standard list's click, after the click lock.
    void FormListViewItemClick(TObject* Sender, TListViewItem* AItem);
    void TimerForClickTimer(TObject* Sender);
    void ListItemClicked(TListViewItem* AItem);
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
    void SetSelectedValues(const QString& AGuid, const QString& ACode, const QString& AName);
    void SelectListRecord(const QString& AGuid, const QString& ACode, const QString& AName, const QString& AHook);
    int FClickLockMs = 0;
    TNotifyEvent FListViewSearchFilter;
    // Pool tasks check it before they touch the form.
    std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
};

// A CSV field: quoted, quotes doubled, when it holds ";", a quote or a
// line break.
QString ListCsvField(const QString& AText);
// One file name inside the folder for a list's caption, ".csv" added.
QString ListExportFileName(const QString& AName);
// The index of a status colour name among the list's status pictures.
int SymbolColorIndex(const QString& AColorName);
// The picture link of a list item with the size suffix put in.
QString ListPictureLink(const QString& ALink, const QString& ASizeSuffix);

} // namespace kv
