#pragma once
// T_FrmBaseTemplateXDetail: the one edit form for a single record of any
// business table of the open project (items, products, customers, tasks,
// employees, types, members, groups, masters, activities, thread details),
// and the signed-in member's "My Profile". One tab per kind holds the
// kind's inputs, named after the record's fields; only the tab of the kind
// shown is visible. What varies between projects comes from the parameters
// of the record's table (T below): the inputs shown and disabled, their
// captions and defaults, the Pro combo boxes' items, the picture, the
// barcode button and the top-user restriction; scripts hook the creation
// (T.SCRIPT.EditForm OnCreate) and the post (T.SCRIPT.BtnPostDetail
// OnBeforeClick).
//
// One form is current at a time (CurrentTemplateDetail): every
// ShowTemplateDetail releases the one before and builds a fresh form owned
// by the application object's main form. A post's cloud write runs in a
// pool task that reads nothing of the form but the record's JSON; what it
// does to the screen it hands to the user-interface thread, and a form
// gone by then is left alone. Post is enabled again whenever a post ends
// without success, so the user can send again.

#include "environment/open_form_params.h"
#include "platform/ui/form.h"

#include <QString>
#include <memory>

namespace kv {

class TBindSourceDB;
class TButton;
class TColumn;
class TFrameKavrenaFailed;
class TFrameKavrenaSuccessful;
class TImage;
class TKvImage;
class TKvJSONQuery;
class TKvSkinFMXEdit;
class TLabel;
class TLinkGridToDataSource;
class TStringGrid;
class TTabControl;
class TTabItem;
class TToolBar;

class T_FrmBaseTemplateXDetail : public TForm {
    KV_OBJECT(T_FrmBaseTemplateXDetail, TForm)
public:
    explicit T_FrmBaseTemplateXDetail(TComponent* AOwner);
    ~T_FrmBaseTemplateXDetail() override;

    // ---- the record shown
    TFormTemplate CallTemplateDetail = ftNone;
    // Empty for a new record.
    QString CommonGUIDFieldValue;
    // The owning record, written into Rec_Reference_GUID (a thread detail's thread).
    QString BackFormGUIDFiledValue;
    QString FieldNamePrefixStr;
    TComponent* BackForm() const { return FBackForm; }
    void SetBackForm(TComponent* AForm);
    // The form owns the three datasets.
    TKvJSONQuery* TemplateDataQry = nullptr;
    TKvJSONQuery* GridDataQry = nullptr;
    TKvJSONQuery* ParamFieldDefaultsMemTable = nullptr;
    TKvSkinFMXEdit* CommonGUID = nullptr;
    TKvSkinFMXEdit* GuideCallerEdit = nullptr;
    TFormTemplate GuideCalledTemplate = ftNone;
    TKvSkinFMXEdit* BarcodeTargetEdit = nullptr;

    // ---- options
    bool ParamAddNewImageIsActive = false;
    std::int32_t ParamRESTRICT_RECORDS = 0;
    QString ParamEnableFieldsForTopUserOnEdit;
    QString PageTitle;

    // ---- overlays
    TFrameKavrenaSuccessful* DetailSuccessScreen = nullptr;
    TFrameKavrenaFailed* DetailFailedScreen = nullptr;

    // ---- controls of the design
    TToolBar* LytTopBar = nullptr;
    TButton* BtnGoBack = nullptr;
    TButton* BtnPostDetail = nullptr;
    TButton* BtnAddNewRecord = nullptr;
    TButton* BtnDelete = nullptr;
    TTabControl* PageControl = nullptr;
    TStringGrid* StringGridDetail = nullptr;
    TKvImage* Record_Image = nullptr;
    TImage* DefaultImage = nullptr;
    TBindSourceDB* GridBindSource = nullptr;
    TLinkGridToDataSource* GridLink = nullptr;

    // ---- opening (record_detail_form.cpp)
    // Fills the visible Pro combo boxes from their "Items" parameters.
    void SetComboxItems();
    void SetFormOptions();
    // Empties the inputs, applies the defaults, puts the placeholder picture back.
    void ClearForm();
    // Shows the kind's tab and loads the record (and a thread's details).
    void PageControlShowPage();
    void SetBarcodeButton();
    // The picked record of the guide list into the edit that asked for it.
    void GuideCallAfterDo();
    // The tab of a kind, nil for a kind without one.
    TTabItem* KindTab(TFormTemplate AKind) const;

    // ---- handlers
    void FormShow(TObject* Sender);
    void BtnGoBackClick(TObject* Sender);
    void Record_ImageClick(TObject* Sender);
    void BtnActivityGroupClick(TObject* Sender);
    void BtnTaskEmployeeClick(TObject* Sender);
    void BtnAddNewRecordClick(TObject* Sender);
    void BtnAddByBarcodeClick(TObject* Sender) {}
    void Activity_GUIDEnter(TObject* Sender) {}
    void Activity_GUIDExit(TObject* Sender) {}
    void StringGridDetailCellClick(TColumn* Column, int Row);

    // ---- deleting and posting (record_detail_posting.cpp)
    void BtnDeleteClick(TObject* Sender);
    void BtnPostDetailClick(TObject* Sender);
    // The deletion JSON of the kind's GUID and name inputs; empty for a
    // kind without a tab.
    QString DeletionJson() const;

protected:
    void DoCreate() override;
    void Notification(TComponent* AComponent, TOperation AOperation) override;

private:
    friend void ShowTemplateDetail(TCommonCustomForm* ABackForm, bool AMyProfile);
    void BindDesignedControls();
    void ApplyCaptionsAndDefaults();
    void ApplyTopUserRestriction();
    void LoadRecordPicture();
    // Counts the picture requests: only the last one's picture shows.
    int FPictureRequest = 0;
    void LoadThreadDetails();
    void OpenGuide(TKvSkinFMXEdit* AEdit, TFormTemplate AKind);
    void DeleteAnswered(int AResult);
    // The post's row: the loaded one to edit, or a new one from the
    // table's structure; false (with the user told) when there is none.
    bool PreparePostRow(bool& ANewRow);
    void SetServerKeptFields(bool ANewRow);
    bool RunBeforePostHook();
    void PostFailed();
    void RefreshBackList();
    QString FormTemplateName() const;
    TComponent* FBackForm = nullptr;
    // Pool tasks and pending dialogs check it before they touch the form.
    std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
};

// Registers the form's design (once); every new form reads it.
void RegisterRecordDetailDesign();

// The current detail form, nil when none is shown.
T_FrmBaseTemplateXDetail* CurrentTemplateDetail();
// A fresh detail form for the back form (a list screen or the thread form),
// or the member record of the signed-in user when AMyProfile is set.
void ShowTemplateDetail(TCommonCustomForm* ABackForm, bool AMyProfile);
// Releases the current detail form (the next show builds a new one).
void ForgetTemplateDetail();

// The items of a Pro combo box's "Items" parameter: Value_Str "JSON" (any
// case) with a non-blank text reads "[" + text + "]" and takes each
// object's ItemString; a one-character Value_Str splits the text on it
// (a trailing separator gives no empty item); otherwise one item per line.
QStringList DetailComboItems(const QString& AValueStr, const QString& AValueText);

// Makes the form the list screens' record detail, the side menu's My
// Profile and the back form a guide list hands its pick to.
void InstallRecordDetailForm();
// The form's class for scripts.
void AddRecordDetailScriptClasses();

} // namespace kv
