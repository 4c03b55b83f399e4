#pragma once
// TFrmThread: the entry and edit screen of one thread, the project's
// transaction record that links a customer, product, employee, item,
// group, task, type, master and activity with its quantities, amounts,
// free values, dates, pictures and place. One form serves the open
// project: ShowThreadForm makes it once and sets it up again on every
// later show, which always starts a new, empty record; a stored thread is
// reached through the navigation buttons (the threads of the back form's
// record). Inputs are named after the Threads fields; which of them show,
// which are disabled and how they are captioned comes from the project
// parameters of module "THREADS", and project scripts hook the creation,
// showing, every input, the guide buttons, the posting and user actions.
//
// The guide inputs show the picked record's name and keep its GUID in
// TagString. The thread's own GUID is Thread_GUID's TagString: its text
// shows the thread's name when the row has one.
//
// Posting (thread_posting.cpp) runs its cloud write in a pool task; a
// failed save or a cancelled post keeps the form open with its input and
// Post enabled.

#include "environment/open_form_params.h"
#include "platform/ui/form.h"

#include <QString>
#include <memory>

namespace kv {

class TBitmap;
class TButton;
class TFrameKavrenaFailed;
class TFrameKavrenaSuccessful;
class TKvImage;
class TKvJSONQuery;
class TKvOrLabel;
class TKvProImageList;
class TKvProImageListViewer;
class TKvSkinFMXEdit;
class TLabel;
class TLayout;
class TRectangle;
class TSkinFMXDateEdit;
class TSkinFMXMemo;
class TStringList;
class TUxComboBox;
class TUxDateTimePicker;
class TUxMapView;
class TVertScrollBox;

class TFrmThread : public TForm {
    KV_OBJECT(TFrmThread, TForm)
public:
    explicit TFrmThread(TComponent* AOwner);
    ~TFrmThread() override;

    // ---- state
    // The form it returns to; forgotten when that form is freed.
    TCommonCustomForm* BackForm = nullptr;
    void SetBackForm(TCommonCustomForm* AForm);
    // The back form's record, which owns the threads shown (Rec_Reference_GUID).
    QString BackFormGUIDFiledValue;
    QString BackFormSelectedFilter;
    // The caption of the design, shown while no list is the back form.
    QString DesignedCaption;
    // The row being posted: the navigated row, or a new row of the
    // Threads structure.
    TKvJSONQuery* ThreadDataQry = nullptr;
    // The last row the navigation buttons fetched.
    TKvJSONQuery* NavigateDataQry = nullptr;
    bool ParamFormMapViewIsActive = false;
    TUxMapView* FormUxMapView = nullptr;
    // One name per picture of ImgListThread: a new picture's own name, or
    // for a stored one its MetaFile_ID, ";FROMCLOUD:" and its MetaFile_LINK.
    TStringList* FImageList = nullptr;
    TFrameKavrenaSuccessful* ThreadSuccessScreen = nullptr;
    TFrameKavrenaFailed* ThreadFailedScreen = nullptr;

    // ---- the design's controls (thread_form_design.cpp)
    TRectangle* RecTopBar = nullptr;
    TButton* BtnGoBack = nullptr;
    TButton* BtnAddNewRecord = nullptr;
    TButton* BtnDeleteRecord = nullptr;
    TButton* BtnExportPDF = nullptr;
    TButton* BtnThreadDetails = nullptr;
    TButton* BtnPostThread = nullptr;
    TLabel* LblBrowse = nullptr;
    TVertScrollBox* VertScrollFields = nullptr;
    TKvSkinFMXEdit* Thread_GUID = nullptr;
    TButton* BtnFirstThread = nullptr;
    TButton* BtnPriorThread = nullptr;
    TButton* BtnNextThread = nullptr;
    TButton* BtnLastThread = nullptr;
    TKvSkinFMXEdit* Thread_Master_GUID = nullptr;
    TKvSkinFMXEdit* Thread_TType_GUID = nullptr;
    TKvSkinFMXEdit* Thread_Item_GUID = nullptr;
    TKvSkinFMXEdit* Thread_Activity_GUID = nullptr;
    TKvSkinFMXEdit* Thread_Group_GUID = nullptr;
    TKvSkinFMXEdit* Thread_Product_GUID = nullptr;
    TKvSkinFMXEdit* Thread_Task_GUID = nullptr;
    TKvSkinFMXEdit* Thread_Customer_GUID = nullptr;
    TKvSkinFMXEdit* Thread_Employee_GUID = nullptr;
    TButton* BtnMaster = nullptr;
    TButton* BtnType = nullptr;
    TButton* BtnItem = nullptr;
    TButton* BtnActivity = nullptr;
    TButton* BtnGroup = nullptr;
    TButton* BtnProduct = nullptr;
    TButton* BtnTask = nullptr;
    TButton* BtnCustomer = nullptr;
    TButton* BtnEmployee = nullptr;
    TUxDateTimePicker* Thread_Date = nullptr;
    TKvSkinFMXEdit* Thread_Code = nullptr;
    TKvSkinFMXEdit* Thread_Quantity = nullptr;
    TKvSkinFMXEdit* Thread_Piece = nullptr;
    TKvSkinFMXEdit* Thread_Price = nullptr;
    TKvSkinFMXEdit* Thread_Discount = nullptr;
    TKvSkinFMXEdit* Thread_Amount = nullptr;
    TKvSkinFMXEdit* Thread_Total_Factor = nullptr;
    TKvSkinFMXEdit* Thread_Value_Integer = nullptr;
    TKvSkinFMXEdit* Thread_Value_Str = nullptr;
    TSkinFMXMemo* Thread_Value_Text = nullptr;
    TKvSkinFMXEdit* Thread_Value_Float = nullptr;
    TLayout* LytRec_Location = nullptr;
    TKvSkinFMXEdit* Rec_Location = nullptr;
    TLabel* LblCoordinate = nullptr;
    TSkinFMXDateEdit* Thread_Value_Date = nullptr;
    TSkinFMXDateEdit* Thread_Value_Start_Date = nullptr;
    TSkinFMXDateEdit* Thread_Value_End_Date = nullptr;
    TLayout* LytThread_Img = nullptr;
    TKvSkinFMXEdit* Thread_Img_GUID = nullptr;
    TKvImage* Thread_Img = nullptr;
    TKvProImageListViewer* ImgPlayer = nullptr;
    TKvProImageList* ImgListThread = nullptr;
    TUxComboBox* CmbUserActionList = nullptr;
    TButton* BtnUserActions = nullptr;

    // ---- creation, showing, a new record
    void FormCreate(TObject* Sender);
    void FormShow(TObject* Sender);
    // Empties the inputs and the pictures; off creation it also starts the
    // location sensor and puts the place into Rec_Location.
    void ClearThreadForm(bool AOnCreate);
    void BtnAddNewRecordClick(TObject* Sender);

    // ---- the selected-record context into the guide inputs: every kind
    // for ftNone, else the kind's input alone. A kind the context holds no
    // record of leaves its input as it is.
    void FillSelectedInfo(TFormTemplate xGuideSource);
    // The guide button's picker (a list of the kind), between its hooks.
    void CommonGuideCall(TFormTemplate GuideForm, TObject* Sender);
    void GuideButtonClick(TObject* Sender);

    // ---- the thread and its place
    // The thread's GUID (see the class comment); empty for a new record.
    QString ThreadGuid() const;
    void Thread_GUIDChange(TObject* Sender);
    void LoadThreadImages();
    void Rec_LocationChange(TObject* Sender);
    void BtnFirstThreadClick(TObject* Sender);
    void BtnPriorThreadClick(TObject* Sender);
    void BtnNextThreadClick(TObject* Sender);
    void BtnLastThreadClick(TObject* Sender);

    // ---- pictures, inputs, actions
    void ThreadImgClick(TObject* Sender);
    void ImageChooserAfterOk(TObject* Sender);
    void InputEnter(TObject* Sender);
    void InputExit(TObject* Sender);
    void BtnUserActionsClick(TObject* Sender);
    void BtnThreadDetailsClick(TObject* Sender);
    void BtnExportPDFClick(TObject* Sender);
    void BtnDeleteRecordClick(TObject* Sender);
    void BtnGoBackClick(TObject* Sender);

    // ---- posting (thread_posting.cpp)
    void BtnPostThreadClick(TObject* Sender);

    // Makes Threads structure (the "U02162678K" reply) the one new rows
    // are made from, and ThreadDataQry an empty dataset of it.
    void SetThreadStructure(TKvJSONQuery* AStructure);

protected:
    void DoCreate() override;
    void DoShow() override;
    void Notification(TComponent* AComponent, TOperation AOperation) override;

private:
    // The design's controls into the fields above, and their events.
    void BindDesignedControls();
    void ResetPictures();
    void ShowUserActions(bool AVisible);
    void MakeRoomForMap(TControl* ALayout);
    // The thread shown is a stored one the navigation fetched.
    bool EditsNavigatedThread() const;
    void Navigate(const QString& AKey, const QString& AFilter);
    // The picture list as Thread_Images_List holds it; false when a new
    // picture could not be uploaded.
    bool PictureListText(QString& AText);
    // The row a post writes, not yet in edit: a copy of the navigated
    // thread, or the empty Threads structure for a new one; nil offline.
    TKvJSONQuery* NewThreadRow() const;
    // Takes ARow as ThreadDataQry and writes the post into it: the
    // pictures, the calling record, the dates, the inputs, the place.
    void FillThreadRow(TKvJSONQuery* ARow, const QString& AImages);
    void WriteRecordLocation();
    void PostTask(const QString& AJson);
    // The failure overlay (with AText, or the failed post's text) and Post
    // usable again.
    void PostFailed(const QString& AText = QString());
    // The Threads structure as the cloud gave it (no rows kept out).
    QString FThreadStructureJson;
    // The GUID whose pictures the form shows.
    bool FCopyingRow = false;
    // What the pictures show while the thread has none.
    std::unique_ptr<TBitmap> FPlaceholder;
};

// Between a stored picture's MetaFile_ID and its link in FImageList.
inline constexpr char kStoredPictureMark[] = ";FROMCLOUD:";

// What the decimal inputs (price, discount, amount, decimal value) are
// designed to take: their comma is a decimal mark under any settings.
inline const QString kThreadDecimalCharacters = QStringLiteral("0123456789,");

// The project's thread form, nil before the first show and after it is freed.
TFrmThread*& ThreadForm();
// Shows the thread form for the back form (a list screen, or nil), making
// it on first use.
void ShowThreadForm(TCommonCustomForm* ABackForm);
// Frees the thread form (the project closes).
void FreeThreadForm();
// The file name of a thread's PDF: the GUID with every character but
// letters, digits, "-" and "_" made "_" ("Thread" for none).
QString ThreadPdfFileName(const QString& AGuid);

// Registers the form's design (once); every new form reads it.
void RegisterThreadFormDesign();

// The client's start-up: the thread form as the list screens' route and
// the open-form host's thread screen.
void InstallThreadForm();
// The form's class for scripts.
void AddThreadFormScriptClasses();

} // namespace kv
