// The thread form's set-up and its actions besides posting: creation from
// the project's THREADS parameters, showing from a list (or without one),
// a new record, the guide pickers and the selected-record context, the
// thread's pictures, navigation through the back form's threads, the
// place, the input hooks, user actions, details, PDF, delete and back.

#include "business/thread_form.h"

#include "business/list_screen_routes.h"
#include "business/list_template_form.h"
#include "business/screen_hand_over.h"
#include "business/thread_location_map.h"
#include "business/thread_picture_placeholder.h"
#include "business/user_actions.h"
#include "cloud/business_procedures.h"
#include "cloud/forms/template_screen.h"
#include "cloud/project_params.h"
#include "cloud/query_result.h"
#include "cloud/rz_mes.h"
#include "environment/application_object.h"
#include "environment/script_class_catalogue.h"
#include "environment/selected_info.h"
#include "platform/base/app_log.h"
#include "platform/base/localization.h"
#include "platform/base/template_forms.h"
#include "platform/base/text_helpers.h"
#include "platform/base/typed_numbers.h"
#include "platform/data/field.h"
#include "platform/data/json_query.h"
#include "platform/packs/skin_inputs.h"
#include "platform/packs/skin_picture.h"
#include "platform/packs/ux_controls.h"
#include "platform/rtl/exception_message.h"
#include "platform/rtl/json_writer.h"
#include "platform/rtl/reflection_builder.h"
#include "platform/rtl/string_list.h"
#include "platform/ui/bitmap.h"
#include "platform/ui/brush.h"
#include "platform/ui/buttons.h"
#include "platform/ui/label.h"
#include "platform/ui/memo.h"
#include "shell/forms/template_binding.h"
#include "shell/forms/theme_style.h"
#include "shell/picture_files.h"
#include "shell/thread_pdf.h"
#include "wrappers/ui/image_chooser.h"
#include "wrappers/ui/plain_wrappers.h"
#include "wrappers/ui/pro_family.h"
#include "wrappers/ui/skin_edit_wrapper.h"

#include <memory>

namespace kv {

namespace {

// Form-level hooks (OnCreate, OnShow) know the form under the first name, the hooks of inputs and
// guide buttons under the second. Project scripts use these names, so changing one breaks them.
const QString kFormScripter = QStringLiteral("THREADSForm");
const QString kInputScripter = QStringLiteral("THREADS");

// An option is on only when its Active value is exactly 1; any other number counts as off.
bool ThreadOptionActive(const QString& AModule) {
    return GetProjectParam(AModule, QStringLiteral("Active")).Value_Integer == 1;
}

// A guide kind: its button, its input and the context's members for it.
struct TGuideKind {
    TFormTemplate Kind;
    const char* Button;
    TKvSkinFMXEdit* TFrmThread::*Input;
    QString TPSelectedInfo::*Guid;
    QString TPSelectedInfo::*Name;
};

// One row for each guide. DoCreate wires the buttons from this table, GuideButtonClick finds the
// kind by the button's name, and FillSelectedInfo copies GUID and name through the member
// pointers. A button name that matches no component is passed over in DoCreate, so that button
// would get no handler.
const TGuideKind kGuideKinds[] = {
    {ftCustomers, "BtnCustomer", &TFrmThread::Thread_Customer_GUID, &TPSelectedInfo::Rec_Customer_GUID,
     &TPSelectedInfo::Rec_Customer_Name},
    {ftEmployees, "BtnEmployee", &TFrmThread::Thread_Employee_GUID, &TPSelectedInfo::Rec_Employee_GUID,
     &TPSelectedInfo::Rec_Employee_Name},
    {ftGroups, "BtnGroup", &TFrmThread::Thread_Group_GUID, &TPSelectedInfo::Rec_Group_GUID,
     &TPSelectedInfo::Rec_Group_Name},
    {ftItems, "BtnItem", &TFrmThread::Thread_Item_GUID, &TPSelectedInfo::Rec_Item_GUID,
     &TPSelectedInfo::Rec_Item_Name},
    {ftActivities, "BtnActivity", &TFrmThread::Thread_Activity_GUID, &TPSelectedInfo::Rec_Activity_GUID,
     &TPSelectedInfo::Rec_Activity_Name},
    {ftMasters, "BtnMaster", &TFrmThread::Thread_Master_GUID, &TPSelectedInfo::Rec_Master_GUID,
     &TPSelectedInfo::Rec_Master_Name},
    {ftProducts, "BtnProduct", &TFrmThread::Thread_Product_GUID, &TPSelectedInfo::Rec_Product_GUID,
     &TPSelectedInfo::Rec_Product_Name},
    {ftTasks, "BtnTask", &TFrmThread::Thread_Task_GUID, &TPSelectedInfo::Rec_Task_GUID,
     &TPSelectedInfo::Rec_Task_Name},
    {ftTypes, "BtnType", &TFrmThread::Thread_TType_GUID, &TPSelectedInfo::Rec_Type_GUID,
     &TPSelectedInfo::Rec_Type_Name},
};

// Null, closed and empty queries all answer false, so callers need no null check of their own.
bool HasRows(TKvJSONQuery* q) {
    return q && q->Active() && q->RecordCount() > 0;
}

// Decides which components get the OnEnter and OnExit hooks: edits, memos and date edits.
bool IsThreadInput(const TComponent* c) {
    return dynamic_cast<const TCustomEdit*>(c) || dynamic_cast<const TCustomMemo*>(c) ||
           dynamic_cast<const TDateEdit*>(c);
}

} // namespace

// Returns the slot itself, by reference: ShowThreadForm stores the new form through it, and the
// destructor and FreeThreadForm empty it.
TFrmThread*& ThreadForm() {
    static TFrmThread* form = nullptr;
    return form;
}

// The design is registered here because DoCreate, which runs after the constructor, binds the
// designed controls.
TFrmThread::TFrmThread(TComponent* AOwner)
    : TForm(AOwner), FImageList(new TStringList), FPlaceholder(NewThreadPicturePlaceholder()) {
    RegisterThreadFormDesign();
}

// The slot is emptied only if it still holds this form, as FreeThreadForm empties it beforehand.
// Letting go of the back form withdraws the free notification, so that form does not later notify
// a destroyed one. Both queries and the name list belong to this form.
TFrmThread::~TFrmThread() {
    if (ThreadForm() == this) ThreadForm() = nullptr;
    SetBackForm(nullptr);
    delete ThreadDataQry;
    delete NavigateDataQry;
    delete FImageList;
}

// The order matters: the controls are bound first since everything after uses them, and FormCreate
// comes last because it runs the project's OnCreate hook, which should find a form with its
// handlers in place.
void TFrmThread::DoCreate() {
    BindDesignedControls();
    // Taken before a hook or a list's caption can replace it; ShowThreadForm puts it back when the
    // form opens without a list.
    DesignedCaption = Caption();
    using F = TFrmThread;
    Thread_GUID->OnChange = TNotifyEvent::Bind<&F::Thread_GUIDChange>(this);
    Rec_Location->OnChange = TNotifyEvent::Bind<&F::Rec_LocationChange>(this);
    BtnFirstThread->OnClick = TNotifyEvent::Bind<&F::BtnFirstThreadClick>(this);
    BtnPriorThread->OnClick = TNotifyEvent::Bind<&F::BtnPriorThreadClick>(this);
    BtnNextThread->OnClick = TNotifyEvent::Bind<&F::BtnNextThreadClick>(this);
    BtnLastThread->OnClick = TNotifyEvent::Bind<&F::BtnLastThreadClick>(this);
    for (const TGuideKind& guide : kGuideKinds)
        if (auto* button = ObjectAs<TControl>(FindComponent(QLatin1String(guide.Button))))
            button->OnClick = TNotifyEvent::Bind<&F::GuideButtonClick>(this);
    BtnGoBack->OnClick = TNotifyEvent::Bind<&F::BtnGoBackClick>(this);
    BtnAddNewRecord->OnClick = TNotifyEvent::Bind<&F::BtnAddNewRecordClick>(this);
    BtnDeleteRecord->OnClick = TNotifyEvent::Bind<&F::BtnDeleteRecordClick>(this);
    BtnExportPDF->OnClick = TNotifyEvent::Bind<&F::BtnExportPDFClick>(this);
    BtnThreadDetails->OnClick = TNotifyEvent::Bind<&F::BtnThreadDetailsClick>(this);
    BtnPostThread->OnClick = TNotifyEvent::Bind<&F::BtnPostThreadClick>(this);
    BtnUserActions->OnClick = TNotifyEvent::Bind<&F::BtnUserActionsClick>(this);
    for (TControl* picture : {static_cast<TControl*>(Thread_Img_GUID), static_cast<TControl*>(Thread_Img),
                              static_cast<TControl*>(ImgPlayer)})
        picture->OnClick = TNotifyEvent::Bind<&F::ThreadImgClick>(this);
    // All inputs share two handlers, which tell them apart by the sender's Name.
    for (int i = 0; i < ComponentCount(); ++i)
        if (auto* input = ObjectAs<TControl>(Components(i)); input && IsThreadInput(input)) {
            input->OnEnter = TNotifyEvent::Bind<&F::InputEnter>(this);
            input->OnExit = TNotifyEvent::Bind<&F::InputExit>(this);
        }
    // A decimal input also lets the user's own separators be typed, for the
    // reader to take or refuse: a "." kept out would make "3.5" 35.
    for (int i = 0; i < ComponentCount(); ++i)
        if (auto* edit = ObjectAs<TCustomEdit>(Components(i));
            edit && edit->FilterChar() == kThreadDecimalCharacters)
            edit->SetFilterChar(TypedNumberCharacters(kThreadDecimalCharacters));
    // Must come before FormCreate, whose clearing puts the placeholder into this list and sets the
    // player to index 0.
    ImgPlayer->SetImageList(ImgListThread);
    FormCreate(this);
    TForm::DoCreate();
}

// Clearing and the OnShow hook come before the base class's own work for showing.
void TFrmThread::DoShow() {
    FormShow(this);
    TForm::DoShow();
}

// Forgets a back form that is being freed, so that going back finds null instead of a dangling
// pointer.
void TFrmThread::Notification(TComponent* AComponent, TOperation AOperation) {
    TForm::Notification(AComponent, AOperation);
    if (AOperation == opRemove && AComponent == BackForm) BackForm = nullptr;
}

// Withdraws the old form's notification before asking for the new one's. Null is allowed on either
// side, and setting the same form again leaves it registered.
void TFrmThread::SetBackForm(TCommonCustomForm* AForm) {
    if (BackForm) BackForm->RemoveFreeNotification(this);
    BackForm = AForm;
    if (BackForm) BackForm->FreeNotification(this);
}

// Runs at creation and again on each later ShowThreadForm, to read the project's parameters anew,
// so every step here must bear repeating. The OnCreate hook runs before captions and input lists
// are applied; where both touch the same control, the parameters win.
void TFrmThread::FormCreate(TObject*) {
    if (TKvThemeStyle* style = ThemeStyle(kvGeneralTheme); style && style->kvThemeBitmap()) {
        Fill()->SetKind(TBrushKind::Bitmap);
        Fill()->Bitmap()->SetBitmap(style->kvThemeBitmap());
        Fill()->Bitmap()->SetWrapMode(TWrapMode::TileStretch);
    }
    // True leaves the current location out while the form is only being set up; FormShow clears
    // again with it.
    ClearThreadForm(true);
    BtnThreadDetails->SetVisible(ThreadOptionActive(QStringLiteral("THREADS.DETAILS")));
    BtnAddNewRecord->SetVisible(false);
    BtnPostThread->SetEnabled(true);
    ParamFormMapViewIsActive = ThreadOptionActive(QStringLiteral("THREADS.FormMapView"));
    LblCoordinate->SetVisible(ParamFormMapViewIsActive);
    // The hook's answer is not used: a script cannot cancel the set-up.
    RunScreenHook(this, QStringLiteral("THREADS.SCRIPT.Form"), QStringLiteral("OnCreate"), kFormScripter);

    const bool actions = FillUserActionCombo(CmbUserActionList, QStringLiteral("THREADS.SCRIPT.USERDEFINED"));
    // The first action is preselected, so the button works without a pick.
    if (actions) CmbUserActionList->SetItemIndex(0);
    ShowUserActions(actions);

    const QString captions = GetProjectParam(QStringLiteral("THREADS"), QStringLiteral("FIELDCAPTIONS")).Value_Text;
    if (!captions.isEmpty()) {
        // The parameter holds only the inside of one JSON object. For example, "A":"B" becomes
        // [{"A":"B"}], an array with one row that can be read as a query.
        const std::unique_ptr<TKvJSONQuery> fields(JsonToQuery(QStringLiteral("[{") + captions + QStringLiteral("}]")));
        if (HasRows(fields.get())) QueryToThreadForm(this, fields.get());
    }
    BtnDeleteRecord->SetVisible(ThreadOptionActive(QStringLiteral("THREADS.CanDeleteThread")));

    // An earlier opening may have hidden inputs, so they are shown again before this project's
    // lists are applied.
    ShowFormInputs(this);
    const QString disabled = GetProjectParam(QStringLiteral("THREADS"), QStringLiteral("DISABLEINPUTS")).Value_Text;
    if (!disabled.isEmpty()) DisableInputsByName(this, disabled);
    const QString inputs = GetProjectParam(QStringLiteral("THREADS"), QStringLiteral("INPUTFIELDS")).Value_Text;
    // A list of nothing but spaces counts as empty: with no input to fill in, there is nothing to
    // post.
    BtnPostThread->SetVisible(!inputs.trimmed().isEmpty());
    // Without INPUTFIELDS every input hides: the form only browses.
    SetComponentsByName(this, inputs, false, false);
    // The action list is no field of the record: the input list leaves it.
    ShowUserActions(actions);
    // Follows the Thread_GUID input as the input list left it, so this must stay after
    // SetComponentsByName.
    BtnAddNewRecord->SetVisible(Thread_GUID->Visible());
    // Stays hidden even if INPUTFIELDS names it; LoadThreadImages still writes picture links into
    // it.
    Thread_Img_GUID->SetVisible(false);
}

// The combo's parent control is switched along with it, so that no empty row is left behind.
void TFrmThread::ShowUserActions(bool AVisible) {
    if (TControl* row = CmbUserActionList->ParentControl()) row->SetVisible(AVisible);
    CmbUserActionList->SetVisible(AVisible);
    BtnUserActions->SetVisible(AVisible);
}

// The hook runs after the clearing, so what it writes into the inputs is not wiped by it. Its
// answer is not used, and the form shows in either case.
void TFrmThread::FormShow(TObject*) {
    ClearThreadForm(false);
    RunScreenHook(this, QStringLiteral("THREADS.SCRIPT.Form"), QStringLiteral("OnShow"), kFormScripter);
}

// Empties the inputs and pictures, for set-up, showing, a new record and after a delete. Except at
// set-up, a visible location input then gets the current place, provided the application has
// location switched on.
void TFrmThread::ClearThreadForm(bool AOnCreate) {
    ClearFormInputs(this);
    TKvaApp* app = AppObject();
    if (!AOnCreate && Rec_Location->Visible() && app && app->FLocationIsActive) {
        // Asked for first, because the text is read from FLocationValue right after. The input's
        // change handler then carries the text on to the label and the map.
        app->GetCurrentLocation();
        Rec_Location->SetText(app->FLocationValue);
    }
    // The names go with the pictures they stand for.
    FImageList->Clear();
    ResetPictures();
}

// Leaves the placeholder as the only picture, so the player has an entry at index 0. FImageList is
// not touched: ClearThreadForm and LoadThreadImages empty it themselves.
void TFrmThread::ResetPictures() {
    Thread_Img->Bitmap()->Assign(FPlaceholder.get());
    Thread_Img->SetTag(0);
    // Tag 0 goes with a list that holds just the placeholder; LoadThreadImages sets 2 when it
    // fills in stored pictures.
    ImgListThread->SetTag(0);
    ImgListThread->Clear();
    ImgListThread->Add()->Bitmap()->Assign(FPlaceholder.get());
    ImgPlayer->SetImageIndex(0);
}

// A new record is simply the cleared form; nothing is stored here. False lets the current location
// be filled in again.
void TFrmThread::BtnAddNewRecordClick(TObject*) {
    ClearThreadForm(false);
}

// Takes ownership of AStructure, which must not be the query already held, since that one is
// deleted first. If it is null, closed or lacks Thread_GUID, the JSON text stays empty.
void TFrmThread::SetThreadStructure(TKvJSONQuery* AStructure) {
    delete ThreadDataQry;
    ThreadDataQry = AStructure;
    FThreadStructureJson.clear();
    if (!AStructure || !AStructure->Active() || !AStructure->FindField(QStringLiteral("Thread_GUID"))) return;
    // Taken before the rows are dropped, so the text still has them while ThreadDataQry ends up
    // without records.
    FThreadStructureJson = AStructure->GetJSONString();
    AStructure->EmptyDataSet();
}

// ------------------------------------------------------------ the context

void TFrmThread::FillSelectedInfo(TFormTemplate xGuideSource) {
    // Copies the picks from the shared context into the guide inputs: every kind for ftNone,
    // otherwise just the one given. With ftCustomers, for instance, only the customer input can
    // change.
    const TPSelectedInfo* info = GlobalSelectedInfo();
    if (!info) return;
    for (const TGuideKind& guide : kGuideKinds) {
        if (xGuideSource != ftNone && xGuideSource != guide.Kind) continue;
        // A kind nobody picked keeps what the input shows (a navigated
        // thread's link stays).
        if ((info->*guide.Guid).isEmpty()) continue;
        TKvSkinFMXEdit* input = this->*guide.Input;
        // The input shows the name and keeps the GUID in its tag. The tag is set first, so a
        // change handler started by the text already finds the matching GUID.
        input->SetTagString(info->*guide.Guid);
        input->SetText(info->*guide.Name);
    }
}

// One handler serves all guide buttons; the sender's Name finds the row, and a sender outside the
// table does nothing.
void TFrmThread::GuideButtonClick(TObject* Sender) {
    const auto* button = ObjectAs<TComponent>(Sender);
    for (const TGuideKind& guide : kGuideKinds)
        if (button && button->Name() == QLatin1String(guide.Button)) CommonGuideCall(guide.Kind, Sender);
}

// Lets the user pick one guide record, with a project hook before and after. The hooks are looked
// up by the sender's Name: BtnCustomer asks for the module THREADS.SCRIPT.BtnCustomer.
void TFrmThread::CommonGuideCall(TFormTemplate GuideForm, TObject* Sender) {
    const auto* button = ObjectAs<TComponent>(Sender);
    const QString module = QStringLiteral("THREADS.SCRIPT.") + (button ? button->Name() : QString());
    // A hook that clears the flag cancels the click: no picker opens and OnAfterClick does not
    // run.
    if (!RunScreenHook(this, module, QStringLiteral("OnBeforeClick"), kInputScripter)) return;
    TKvaApp* app = AppObject();
    if (!app) return;
    // The option's name is built from the table name: one that capitalizes to Customers asks for
    // THREADS.CustomersGuideAddNew. Only when that is active may the picker add records.
    const QString plural = CapitalizeWords(TemplateTableName(GuideForm), QLatin1Char(' '));
    const bool addNew = ThreadOptionActive(QStringLiteral("THREADS.") + plural + QStringLiteral("GuideAddNew"));
    // The picker is modal: the pick is in the context when it returns.
    app->OpenForm(GuideForm, fdtGuide, addNew ? froAddNew : froReadOnly, ffoNoFilter);
    // The form may have been freed while the picker was open, so this check comes before any
    // member is used.
    if (!IsLiveObject(this)) return;
    FillSelectedInfo(GuideForm);
    // Runs after the inputs are filled, so the script sees the new pick.
    RunScreenHook(this, module, QStringLiteral("OnAfterClick"), kInputScripter);
}

// ------------------------------------------------------------ the thread

bool TFrmThread::EditsNavigatedThread() const {
    // Both tests are needed: NavigateDataQry outlives a clearing of the form, so its rows alone do
    // not show that the form is still on that thread.
    return !ThreadGuid().isEmpty() && HasRows(NavigateDataQry);
}

// The tag wins over the text: tag T1 with text Visit gives T1. With an empty tag the text itself
// counts as the GUID.
QString TFrmThread::ThreadGuid() const {
    // A stored thread's GUID is kept hidden while the input shows its name,
    // which may be empty.
    return Thread_GUID->TagString().isEmpty() ? Thread_GUID->Text() : Thread_GUID->TagString();
}

void TFrmThread::Thread_GUIDChange(TObject*) {
    // Copying a row sets the field twice (its GUID, then its name).
    if (FCopyingRow) return;
    // These buttons act on the thread shown, so they need its GUID. First and Last are left alone,
    // as they search by the back form's record.
    const bool stored = !ThreadGuid().isEmpty();
    for (TButton* button : {BtnExportPDF, BtnPriorThread, BtnNextThread, BtnDeleteRecord, BtnThreadDetails})
        button->SetEnabled(stored);
    // The former thread's pictures go before the new ones are asked for, so a thread without
    // pictures shows the placeholder.
    ResetPictures();
    LoadThreadImages();
}

// Lists the thread's stored files and adds one picture and one FImageList name for each, in the
// same order. The bitmaps arrive through callbacks.
void TFrmThread::LoadThreadImages() {
    FImageList->Clear();
    const QString guid = ThreadGuid();
    // A new record has no pictures to ask for.
    if (guid.isEmpty()) return;
    // The argument is a condition, so the ever-true 1=1 is there to carry the ORDER BY. The newest
    // upload comes first.
    const std::unique_ptr<TKvJSONQuery> files(ListProjectMetaFiles(
        QStringLiteral("THREADS"), guid, QStringLiteral("1=1 ORDER BY Upload_Date DESC")));
    // Leaving here keeps the placeholder that ResetPictures put in; the list is cleared only once
    // there are stored files to take its place.
    if (!HasRows(files.get()) || !files->FindField(QStringLiteral("MetaFile_LINK"))) return;
    ImgListThread->Clear();
    ImgListThread->SetTag(2);
    for (files->First(); !files->Eof(); files->Next()) {
        const QString link = files->FieldByName(QStringLiteral("MetaFile_LINK"))->AsString();
        TField* id = files->FindField(QStringLiteral("MetaFile_ID"));
        // Each row overwrites the link, so after the loop the input holds that of the last row,
        // the oldest upload.
        Thread_Img_GUID->SetText(link);
        TSkinPicture* picture = ImgListThread->Add();
        // The picture shows once it has come; it stays the thread's (its
        // name keeps it) while it cannot be shown.
        FetchBitmap(link, QString(), picture, [picture](std::unique_ptr<TBitmap> bitmap, std::exception_ptr failure) {
            if (bitmap) picture->Assign(bitmap.get());
            else LogError(QStringLiteral("Thread"), ExceptionMessage(failure));
        });
        // The name joins file id, mark and link, and its object is the picture, which ties the two
        // lists together. It is added whether or not the bitmap has come. Without a MetaFile_ID
        // column the id part is empty.
        FImageList->AddObject((id ? id->AsString() : QString()) + QLatin1String(kStoredPictureMark) + link, picture);
    }
    ImgPlayer->SetImageIndex(0);
}

// Moves the form to another thread. AKey gives the direction; AFilter is a condition for the first
// and last thread, but the current thread's GUID for prior and next.
void TFrmThread::Navigate(const QString& AKey, const QString& AFilter) {
    TKvJSONQuery* rows = ListProjectThreads(AKey, AFilter);
    // Offline, or no thread that way: the form stays on its record.
    if (!HasRows(rows) || !rows->FindField(QStringLiteral("Thread_GUID"))) {
        delete rows;
        return;
    }
    // The old rows go only now that the new ones are known to be usable; the form owns them from
    // here on.
    delete NavigateDataQry;
    NavigateDataQry = rows;
    NavigateDataQry->First();
    // Holds back Thread_GUIDChange during the copy. The flag must be lowered on an exception too,
    // or later changes of the thread would go unnoticed.
    FCopyingRow = true;
    try {
        QueryToForm(this, NavigateDataQry);
    } catch (...) {
        FCopyingRow = false;
        throw;
    }
    FCopyingRow = false;
    // Called by hand, once, to make up for the changes held back: buttons and pictures now follow
    // the complete row.
    Thread_GUIDChange(Thread_GUID);
}

// Looks only among threads that refer to the back form's record, whose GUID is quoted into the
// condition. BtnLastThreadClick uses the same one.
void TFrmThread::BtnFirstThreadClick(TObject*) {
    Navigate(QStringLiteral("FIRST_REC"), QStringLiteral("Threads.Rec_Reference_GUID=") + QuotedWide(BackFormGUIDFiledValue));
}

// Steps from the thread shown. Thread_GUIDChange disables this button and Next while there is no
// GUID to step from.
void TFrmThread::BtnPriorThreadClick(TObject*) {
    Navigate(QStringLiteral("PRIOR_REC"), ThreadGuid());
}

void TFrmThread::BtnNextThreadClick(TObject*) {
    Navigate(QStringLiteral("NEXT_REC"), ThreadGuid());
}

void TFrmThread::BtnLastThreadClick(TObject*) {
    Navigate(QStringLiteral("LAST_REC"), QStringLiteral("Threads.Rec_Reference_GUID=") + QuotedWide(BackFormGUIDFiledValue));
}

void TFrmThread::Rec_LocationChange(TObject*) {
    TKvaApp* app = AppObject();
    // With the input hidden or location switched off, neither the label nor the map follows the
    // text.
    if (!Rec_Location->Visible() || !app || !app->FLocationIsActive) return;
    LblCoordinate->SetText(Rec_Location->Text());
    if (!ParamFormMapViewIsActive) return;
    TControl* layout = Rec_Location->ParentControl();
    // Done only while there is no map, since each call makes the layout taller.
    if (!FormUxMapView) MakeRoomForMap(layout);
    try {
        ShowRecordLocationOnMap(this, FormUxMapView, layout, Rec_Location->Text());
    } catch (const Exception& e) {
        // A stored text that is no place leaves the map as it was.
        LogError(QStringLiteral("Thread"), e.Message());
    }
}

void TFrmThread::MakeRoomForMap(TControl* ALayout) {
    // The map fills the place's layout: the input and its coordinates stack
    // on top of it, and the layout grows by the map's height.
    constexpr float kMapHeight = 240;
    constexpr float kCoordinateHeight = 20;
    Rec_Location->SetAlign(TAlignLayout::Top);
    // Controls aligned to the top stack by their vertical position, so the label is put just below
    // the input before it is aligned.
    LblCoordinate->Position()->SetY(Rec_Location->Position()->Y() + Rec_Location->Height());
    LblCoordinate->SetAlign(TAlignLayout::Top);
    LblCoordinate->SetHeight(kCoordinateHeight);
    // A layout 40 high grows to 40 + 20 + 240 = 300, which leaves the map its full height under
    // the input and the label.
    ALayout->SetHeight(ALayout->Height() + kCoordinateHeight + kMapHeight);
}

// ------------------------------------------------------------ pictures and inputs

void TFrmThread::ThreadImgClick(TObject*) {
    // The chooser gets the pictures and their names together, as the two lists belong to each
    // other.
    ShowImageChooserForImageList(this, ImgListThread, FImageList,
                                 TNotifyEvent::Bind<&TFrmThread::ImageChooserAfterOk>(this));
}

// Shows the last picture after the chooser: with three in the list, index 2. If none is left, the
// placeholder returns as the only entry, with no name in FImageList.
void TFrmThread::ImageChooserAfterOk(TObject*) {
    if (ImgListThread->Count() > 0) {
        ImgPlayer->SetImageIndex(ImgListThread->Count() - 1);
        return;
    }
    ImgListThread->Add()->Bitmap()->Assign(FPlaceholder.get());
    ImgPlayer->SetImageIndex(0);
}

// Sender's Name selects the script: Rec_Location asks for THREADS.SCRIPT.Rec_Location. The answer
// is not used, so a hook cannot keep the user out of an input; InputExit works alike.
void TFrmThread::InputEnter(TObject* Sender) {
    if (auto* input = ObjectAs<TComponent>(Sender))
        RunScreenHook(this, QStringLiteral("THREADS.SCRIPT.") + input->Name(), QStringLiteral("OnEnter"), kInputScripter);
}

void TFrmThread::InputExit(TObject* Sender) {
    if (auto* input = ObjectAs<TComponent>(Sender))
        RunScreenHook(this, QStringLiteral("THREADS.SCRIPT.") + input->Name(), QStringLiteral("OnExit"), kInputScripter);
}

// ------------------------------------------------------------ actions

void TFrmThread::BtnUserActionsClick(TObject*) {
    const int index = CmbUserActionList->ItemIndex();
    TKvaApp* app = AppObject();
    // The index is -1 when nothing is picked, and is also checked against Values, from which the
    // action's key is read.
    if (!app || index < 0 || index >= CmbUserActionList->Values()->Count()) return;
    const QString script =
        GetProjectParam(QStringLiteral("THREADS.SCRIPT.USERDEFINED"), CmbUserActionList->Values()->Strings(index))
            .Value_Text;
    // Raised before the run, as RunScreenScript does, so that a flag cleared by an earlier hook
    // does not reach this script.
    app->FResumeLocalEvent = true;
    // A user action was asked for by hand, so its failure is shown to the user along with the
    // scripter's log.
    if (!app->ExecScriptInNewScripter(script, this, QStringLiteral("ThreadForm"))) RzMes(app->LocalScripterLog);
}

void TFrmThread::BtnThreadDetailsClick(TObject*) {
    // The route is empty until it has been installed; until then the click does nothing.
    if (ListScreenRoutes().ShowTemplateDetail) ListScreenRoutes().ShowTemplateDetail(this, false);
}

void TFrmThread::BtnExportPDFClick(TObject*) {
    const QString guid = ThreadGuid();
    // A record without a GUID is not exported. The GUID also gives the file its name.
    if (!guid.isEmpty()) ExportThreadToPdf(this, ThreadPdfFileName(guid));
}

// Deletes by saving: after the user's consent the thread is stored with Rec_Deleted set to 1. For
// the GUID T1 the text is [{"Thread_GUID":"T1","Rec_Deleted":"1"}].
void TFrmThread::BtnDeleteRecordClick(TObject*) {
    const QString guid = ThreadGuid();
    TKvaApp* app = AppObject();
    if (guid.isEmpty() || !app) return;
    if (!app->Ask(LocalizeText(QStringLiteral("Are you sure you want to delete the record?|Kayıt Silinecek Emin Misiniz?"))))
        return;
    QString json = QStringLiteral("[{\"Thread_GUID\":");
    AppendJSONString(json, guid, jfText);
    json += QStringLiteral(",\"Rec_Deleted\":\"1\"}]");
    // The form is cleared only after a successful save; on failure it stays on the thread, and the
    // user can try again.
    if (SaveTemplateRecord(ftThreads, json))
        ClearThreadForm(false);
    else
        RzMes(LocalizeText(QStringLiteral("Failed|Başarsız")));
}

// The form is hidden, not freed, because ShowThreadForm uses it again. BackForm is null if the
// form was opened without one or that one has gone.
void TFrmThread::BtnGoBackClick(TObject*) {
    Hide();
    if (BackForm) BackForm->Activate();
}

// ------------------------------------------------------------ showing

void ShowThreadForm(TCommonCustomForm* ABackForm) {
    TKvaApp* app = AppObject();
    // A reference to the slot, so the assignment below also registers the new form.
    TFrmThread*& form = ThreadForm();
    if (form) {
        // A new form runs FormCreate from DoCreate; one used again needs this call to take up the
        // project's current parameters.
        form->FormCreate(form);
    } else {
        TComponent* owner = app ? app->FFormMain : nullptr;
        form = TCommonCustomForm::Create<TFrmThread>(owner);
        if (auto* parent = dynamic_cast<TFmxObject*>(owner)) form->SetParent(parent);
    }
    if (auto* list = dynamic_cast<TTemplateScreen*>(ABackForm); list && IsTemplateForm(list)) {
        form->SetCaption(list->Caption() + LocalizeText(QStringLiteral(" Threads| Kayıtlar")));
        form->BackFormGUIDFiledValue = list->FormGUIDFieldValue;
        form->BackFormSelectedFilter = list->FormSelectedFilter;
        // A long trail (the list's own breadcrumb) takes only the start of
        // the name: what the form showed for an earlier record counts not.
        const QString trail = list->LblBrowse ? list->LblBrowse->Text() : QString();
        QString shown = list->FormNameFieldValue;
        // A trail of 101 characters or more cuts the name to its first ten and adds dots:
        // "Warehouse visit" becomes "Warehouse ...". At exactly 100 the name stays whole.
        if (trail.length() > 100) shown = shown.left(10) + QStringLiteral("...");
        // The trail Customers and the name Visit give Customers\Visit; without a trail the text is
        // >>Visit.
        form->LblBrowse->SetText(trail.isEmpty() ? QStringLiteral(">>") + shown : trail + QLatin1Char('\\') + shown);
    } else {
        // A thread opened without a list belongs to no list's record, and
        // shows none.
        form->SetCaption(form->DesignedCaption);
        form->LblBrowse->SetText(QString());
        form->BackFormGUIDFiledValue.clear();
        form->BackFormSelectedFilter.clear();
    }
    form->SetBackForm(ABackForm);
    // The fresh query passes into the form's ownership here, before showing, so the OnShow hook
    // meets the renewed ThreadDataQry.
    form->SetThreadStructure(ListProjectThreads(QStringLiteral("U02162678K"), QString()));
    form->Show();
    // Showing clears the inputs, so the picks from the context are copied in only afterwards.
    form->FillSelectedInfo(ftNone);
}

// The slot is emptied before the form is freed, so code running during its destruction cannot
// reach it through ThreadForm. Without a form this does nothing.
void FreeThreadForm() {
    if (TFrmThread* form = ThreadForm()) {
        ThreadForm() = nullptr;
        TObject::Free(form);
    }
}

// Makes a file name from the GUID: ASCII letters, digits, hyphen and underscore stay, and anything
// else becomes an underscore. {ab-1} gives _ab-1_, and an empty GUID gives Thread. The test for
// codes below 128 is needed because isLetterOrNumber also accepts letters such as ş.
QString ThreadPdfFileName(const QString& AGuid) {
    QString name;
    for (const QChar c : AGuid)
        name += (c.isLetterOrNumber() && c.unicode() < 128) || c == u'-' || c == u'_' ? c : QLatin1Char('_');
    return name.isEmpty() ? QStringLiteral("Thread") : name;
}

// Both ways to the form, the general shower and the list screens' route, end in ShowThreadForm, so
// they share one form.
void InstallThreadForm() {
    SetThreadFormShower([](TCommonCustomForm* ABackForm) { ShowThreadForm(ABackForm); });
    ListScreenRoutes().ShowThreadForm = [](T_FrmBaseTemplateForm* AList) { ShowThreadForm(AList); };
}

// Scripts find these members by the quoted names, which must stay as they are even if the C++
// member is renamed.
KV_REFLECT(TFrmThread) {
    using F = TFrmThread;
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
    // Scripts reach a form through its published members; the lists and
    // queries are the form's own, so they are read-only.
    c.Published("BackForm", &F::BackForm, &F::SetBackForm);
    // The member is given twice, for reading and for writing; those given once below can only be
    // read.
    c.Published("BackFormGUIDFiledValue", &F::BackFormGUIDFiledValue, &F::BackFormGUIDFiledValue);
    c.Published("BackFormSelectedFilter", &F::BackFormSelectedFilter, &F::BackFormSelectedFilter);
    c.Published("ThreadDataQry", &F::ThreadDataQry);
    c.Published("NavigateDataQry", &F::NavigateDataQry);
    c.Published("ParamFormMapViewIsActive", &F::ParamFormMapViewIsActive, &F::ParamFormMapViewIsActive);
    c.Published("FImageList", &F::FImageList);
    c.Method("FillSelectedInfo", &F::FillSelectedInfo, {"xGuideSource"}, mvPublished);
    c.Method("CommonGuideCall", &F::CommonGuideCall, {"GuideForm", "Sender"}, mvPublished);
    c.Method("ClearThreadForm", &F::ClearThreadForm, {"AOnCreate"}, mvPublished);
    c.Method("BtnPostThreadClick", &F::BtnPostThreadClick, {"Sender"}, mvPublished);
    c.Method("BtnAddNewRecordClick", &F::BtnAddNewRecordClick, {"Sender"}, mvPublished);
    c.Method("BtnDeleteRecordClick", &F::BtnDeleteRecordClick, {"Sender"}, mvPublished);
    c.Method("BtnExportPDFClick", &F::BtnExportPDFClick, {"Sender"}, mvPublished);
    c.Method("BtnGoBackClick", &F::BtnGoBackClick, {"Sender"}, mvPublished);
}

// The static's initializer runs once, so repeated calls do not add the class again.
void AddThreadFormScriptClasses() {
    static const bool added = [] {
        AddScriptClass(ReflectedClass<TFrmThread>());
        return true;
    }();
    (void)added;
}

} // namespace kv
