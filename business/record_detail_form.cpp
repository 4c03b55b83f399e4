// The detail form's opening: the mode (My Profile, a list's record, a
// thread's details), the options and hooks of the record's table, the
// inputs it shows, disables, captions and fills with defaults, the Pro
// combo boxes' items, the record loaded into the inputs, the top-user
// restriction and the record picture; the guide buttons and what a guide
// list hands back; and the form's place in the client (the list screens'
// routes, the side menu's My Profile).

#include "business/record_detail_form.h"

#include "business/list_screen_routes.h"
#include "business/list_template_form.h"
#include "business/record_detail_kinds.h"
#include "cloud/business_procedures.h"
#include "cloud/forms/menu_right_frame.h"
#include "cloud/project_params.h"
#include "environment/application_object.h"
#include "environment/script_class_catalogue.h"
#include "environment/script_environment.h"
#include "environment/script_run_services.h"
#include "platform/base/app_log.h"
#include "platform/base/localization.h"
#include "platform/base/number_helpers.h"
#include "platform/base/template_forms.h"
#include "platform/base/text_helpers.h"
#include "platform/data/field.h"
#include "platform/data/json_query.h"
#include "platform/packs/data_bindings.h"
#include "platform/rtl/exception_message.h"
#include "platform/rtl/json.h"
#include "platform/rtl/reflection_builder.h"
#include "platform/ui/bitmap.h"
#include "platform/ui/buttons.h"
#include "platform/ui/canvas.h"
#include "platform/ui/edit.h"
#include "platform/ui/image.h"
#include "platform/ui/string_grid.h"
#include "platform/ui/tab_control.h"
#include "shell/forms/template_binding.h"
#include "shell/picture_files.h"
#include "wrappers/ui/control_wrappers.h"
#include "wrappers/ui/image_chooser.h"
#include "wrappers/ui/plain_wrappers.h"
#include "wrappers/ui/pro_family.h"
#include "wrappers/ui/skin_edit_wrapper.h"

namespace kv {

namespace {

// Keeps one detail form open at a time and fills it for a list, a thread or My Profile.
// ShowTemplateDetail drops the current form, makes a new one, sets its kind and GUIDs, and then
// applies options, script hook, inputs, defaults and record, where each step reads what earlier
// ones have set. Guides run the other way: OpenGuide remembers an edit and a kind, and the route
// set by InstallRecordDetailForm has GuideCallAfterDo write the pick into that edit. The current
// form is held as a plain pointer, which replacing or destroying the form clears.
T_FrmBaseTemplateXDetail*& CurrentForm() {
    static T_FrmBaseTemplateXDetail* form = nullptr;
    return form;
}

// Just the integer 1 counts as on; any other value is off.
bool OptionActive(const QString& module, const QString& name = QStringLiteral("Active")) {
    return GetProjectParam(module, name).Value_Integer == 1;
}

// A missing field gives false, and text that is no number becomes -1, which matches neither 0 nor
// 1. An absent flag is therefore not mistaken for 0 in ApplyTopUserRestriction.
bool FieldIs(TDataSet* data, const char* name, int value) {
    TField* field = data->FindField(QString::fromLatin1(name));
    return field && StrToIntDefTrim(field->AsString(), -1) == value;
}

// The placeholder the record picture shows until a picture is loaded or chosen.
void DrawPlaceholder(TBitmap* bitmap) {
    // The size comes first, as the drawing below is measured on it: the two 60-long lines cross at
    // (80, 80), the middle of the 160 by 160 bitmap, and form a plus sign.
    bitmap->SetSize(160, 160);
    bitmap->Clear(AlphaColor(0xFFE8ECEF));
    TCanvas* canvas = bitmap->Canvas();
    canvas->BeginScene();
    canvas->Stroke()->SetColor(AlphaColor(0xFF9AA5AE));
    canvas->Stroke()->SetThickness(4);
    canvas->DrawLine(TPointF(80, 50), TPointF(80, 110), 1);
    canvas->DrawLine(TPointF(50, 80), TPointF(110, 80), 1);
    canvas->EndScene();
}

// Takes the place of the table's INPUTFIELDS parameter in My Profile, so project settings do not
// change this list. The member's code and group are not on it.
const QString& MyProfileInputs() {
    static const QString inputs = QStringLiteral("PMember_GUID,PMember_Name,PMember_EMail,PMember_Phone");
    return inputs;
}

} // namespace

// Reads a parameter's items in one of three forms, chosen by AValueStr: "JSON" for objects, a
// single character as the separator, and anything else for one item per line. With ";" the text
// "High;Low" gives two items. "JSON" with blank text falls through to the lines.
QStringList DetailComboItems(const QString& AValueStr, const QString& AValueText) {
    QStringList items;
    if (AValueStr.toUpper() == QLatin1String("JSON") && !AValueText.trimmed().isEmpty()) {
        // The parameter holds objects without the brackets around them, such as
        // {"ItemString":"A"},{"ItemString":"B"}; adding the brackets makes one array, here with
        // the items A and B.
        const std::unique_ptr<TJSONValue> parsed(
            TJSONValue::ParseJSONValue(QLatin1Char('[') + AValueText + QLatin1Char(']')));
        auto* array = ObjectAs<TJSONArray>(parsed.get());
        // Text that does not parse gives no array and ends here. SetComboxItems catches the
        // exception for that one combo box.
        if (!array) throw EJSONException(QStringLiteral("The combo items are not JSON objects: ") + AValueText);
        for (const TJSONValue* item : array->Elements()) items << item->GetValue<QString>(QStringLiteral("ItemString"));
        return items;
    }
    if (AValueStr.size() == 1) return SplitToList(AValueText, AValueStr[0], false)->ToStringList();
    TStringList lines;
    lines.SetText(AValueText);
    return lines.ToStringList();
}

// Registers the design here so that it is in place before DoCreate looks for the designed
// controls.
T_FrmBaseTemplateXDetail::T_FrmBaseTemplateXDetail(TComponent* AOwner) : TForm(AOwner) {
    RegisterRecordDetailDesign();
}

T_FrmBaseTemplateXDetail::~T_FrmBaseTemplateXDetail() {
    // The check matters when forms are swapped: the old one is destroyed after CurrentForm already
    // points to its successor, which must stay.
    if (CurrentForm() == this) CurrentForm() = nullptr;
    // The source is owned by the form and outlives this body, so it has to let go of GridDataQry
    // before that is deleted. It is still null if the form goes before DoCreate has run.
    if (GridBindSource) GridBindSource->SetDataSet(nullptr);
    delete TemplateDataQry;
    delete GridDataQry;
    delete ParamFieldDefaultsMemTable;
}

// Binds the controls first, since the grid link and the placeholder need them, and calls the base
// last, so that whatever the base sets off finds the form complete.
void T_FrmBaseTemplateXDetail::DoCreate() {
    BindDesignedControls();
    // The source and the link get the form as their owner, which frees them; the destructor
    // deletes just the queries.
    GridBindSource = new TBindSourceDB(this);
    GridLink = new TLinkGridToDataSource(this);
    GridLink->SetGridControl(StringGridDetail);
    GridLink->SetDataSource(GridBindSource);
    DrawPlaceholder(DefaultImage->Bitmap());
    TForm::DoCreate();
}

// Keeps FBackForm and the free notification in step: the old form is unsubscribed before the new
// one is subscribed. Null is allowed and just clears the link.
void T_FrmBaseTemplateXDetail::SetBackForm(TComponent* AForm) {
    if (FBackForm) FBackForm->RemoveFreeNotification(this);
    FBackForm = AForm;
    if (FBackForm) FBackForm->FreeNotification(this);
}

void T_FrmBaseTemplateXDetail::Notification(TComponent* AComponent, TOperation AOperation) {
    TForm::Notification(AComponent, AOperation);
    // The back form can be freed while this one is still open; the pointer then becomes null
    // instead of dangling.
    if (AOperation == opRemove && AComponent == FBackForm) FBackForm = nullptr;
}

// Gives the name under which the table's parameters are read, so CallTemplateDetail must be set
// before any method that reads them.
QString T_FrmBaseTemplateXDetail::FormTemplateName() const {
    return TemplateTableName(CallTemplateDetail);
}

// Refills each visible Pro combo box from the parameter named by the table, a dot and the combo
// box's own name. The test on ClassName leaves out derived classes, which ObjectAs alone would let
// through.
void T_FrmBaseTemplateXDetail::SetComboxItems() {
    const QString T = FormTemplateName();
    for (int i = 0; i < ComponentCount(); ++i) {
        auto* combo = ObjectAs<TKvProComboBox>(Components(i));
        if (!combo || combo->ClassName() != QLatin1String("TKvProComboBox") || !combo->Visible()) continue;
        // The designed items go before the parameter is read, so a combo box whose parameter holds
        // no items ends up empty.
        combo->Items()->Clear();
        const TParamValue items = GetProjectParam(T + QLatin1Char('.') + combo->Name(), QStringLiteral("Items"));
        // Caught per combo box, so one bad parameter does not keep the others from being filled.
        try {
            for (const QString& item : DetailComboItems(items.Value_Str, items.Value_Text)) combo->Items()->Add(item);
        } catch (const Exception& e) {
            // A malformed parameter leaves its combo box empty; the form opens.
            ReportScriptException(&e, this, QStringLiteral("ShowTemplateDetail"));
        }
    }
}

// Reads the options that later steps depend on: LoadRecordPicture does nothing while Record_Image
// is hidden, and PageControlShowPage tests ParamRESTRICT_RECORDS.
void T_FrmBaseTemplateXDetail::SetFormOptions() {
    const QString T = FormTemplateName();
    ParamAddNewImageIsActive = OptionActive(T + QStringLiteral(".DetailAddImage"));
    Record_Image->SetVisible(ParamAddNewImageIsActive);
    ParamRESTRICT_RECORDS = GetProjectParam(T, QStringLiteral("RESTRICT_RECORDS")).Value_Integer;
    // Emptied first, so the list is filled just under restriction values 2 and 3, the same two
    // that lead to ApplyTopUserRestriction.
    ParamEnableFieldsForTopUserOnEdit.clear();
    if (ParamRESTRICT_RECORDS == 2 || ParamRESTRICT_RECORDS == 3)
        ParamEnableFieldsForTopUserOnEdit = GetProjectParam(T, QStringLiteral("EnableFieldsForTopUserOnEdit")).Value_Text;
}

// Must run before ClearForm, which writes the defaults into the inputs, and before
// PageControlShowPage, which shows PageTitle. An error in the captions also skips the defaults, is
// reported, and lets the form open.
void T_FrmBaseTemplateXDetail::ApplyCaptionsAndDefaults() {
    const QString T = FormTemplateName();
    try {
        const QString captions = GetProjectParam(T, QStringLiteral("FIELDCAPTIONS")).Value_Text;
        if (!captions.isEmpty()) {
            // The parameter holds the inside of one object: "Page_Title":"Card" becomes
            // [{"Page_Title":"Card"}], which is a query of one row with a field Page_Title.
            const std::unique_ptr<TKvJSONQuery> q(JsonToQuery(QStringLiteral("[{") + captions + QStringLiteral("}]")));
            QueryToDetailPrompts(this, q.get());
            if (q->Found())
                if (TField* title = q->FindField(QStringLiteral("Page_Title"))) PageTitle = title->AsString().trimmed();
        }
        const QString defaults = GetProjectParam(T, QStringLiteral("FIELDDEFAULTS")).Value_Text;
        if (!defaults.isEmpty()) {
            delete ParamFieldDefaultsMemTable;
            // Set to null before the call because JsonToQuery may throw; the destructor would
            // otherwise delete the old query a second time.
            ParamFieldDefaultsMemTable = nullptr;
            ParamFieldDefaultsMemTable = JsonToQuery(QStringLiteral("[{") + defaults + QStringLiteral("}]"));
        }
    } catch (const Exception& e) {
        ReportScriptException(&e, this, QStringLiteral("ShowTemplateDetail"));
    }
}

// Brings the form to the state of a new record. The defaults come after the clearing, which would
// otherwise wipe them, and the picture goes back to the placeholder.
void T_FrmBaseTemplateXDetail::ClearForm() {
    ClearFormInputs(this);
    if (ParamFieldDefaultsMemTable && ParamFieldDefaultsMemTable->Found()) QueryToForm(this, ParamFieldDefaultsMemTable);
    Record_Image->Bitmap()->Assign(DefaultImage->Bitmap());
    Record_Image->SetTag(0);
}

void T_FrmBaseTemplateXDetail::LoadThreadDetails() {
    // The grid's source must let go of the old query before it is deleted. The pointer is then
    // nulled, so that a failing load leaves nothing stale behind.
    GridBindSource->SetDataSet(nullptr);
    delete GridDataQry;
    GridDataQry = nullptr;
    // Selects the details that refer to the thread whose GUID ShowTemplateDetail put in
    // BackFormGUIDFiledValue; QuotedWide makes that value a string literal in the condition.
    GridDataQry = ListTemplateRecords(ftThreadDetails, QString(),
                                      QStringLiteral("ThreadDetails.Rec_Reference_GUID=") +
                                          QuotedWide(BackFormGUIDFiledValue));
    // Attached before the loop, as the loop works on the columns the grid has for this query.
    GridBindSource->SetDataSet(GridDataQry);
    // Only the first column (the detail's GUID) shows.
    for (int i = 0; i < StringGridDetail->ColumnCount(); ++i) {
        TColumn* column = StringGridDetail->Columns(i);
        if (i == 0)
            column->SetWidth(100);
        else
            column->SetVisible(false);
    }
}

// Shows the one tab of the current kind and loads its record. Options, captions and defaults must
// already be set, because a new record keeps what ClearForm has put in the inputs.
void T_FrmBaseTemplateXDetail::PageControlShowPage() {
    TTabItem* tab = KindTab(CallTemplateDetail);
    for (int i = 0; i < PageControl->TabCount(); ++i) {
        TTabItem* each = PageControl->Tabs(i);
        each->SetVisible(each == tab);
    }
    if (tab) tab->SetText(PageTitle);
    // Without a tab there is nowhere to show a record, so nothing is loaded. Past this point the
    // kind is known to have an entry, which the unchecked RecordDetailKind call below relies on.
    if (!tab) return;
    if (CallTemplateDetail == ftThreadDetails) LoadThreadDetails();

    delete TemplateDataQry;
    TemplateDataQry = nullptr;
    TemplateDataQry = ListTemplateRecords(CallTemplateDetail, CommonGUIDFieldValue, QString());
    // An empty GUID means a new record. A row that the query returns even so must not fill the
    // inputs, so the defaults stay.
    const bool loaded = TemplateDataQry && TemplateDataQry->Found() && !CommonGUIDFieldValue.isEmpty();
    if (loaded) {
        // The defaults are a new record's: a stored record shows what it
        // holds, also where that is nothing.
        ClearFormInputs(this);
        QueryToForm(this, TemplateDataQry);
    }
    // The restriction judges flags of the loaded row, so it needs a stored record and does not
    // touch the inputs of a new one.
    if (loaded && (ParamRESTRICT_RECORDS == 2 || ParamRESTRICT_RECORDS == 3)) ApplyTopUserRestriction();
    LoadRecordPicture();

    CommonGUID = ObjectAs<TKvSkinFMXEdit>(FindComponent(RecordDetailKind(CallTemplateDetail)->GuidInput()));
    // Comes after the inputs were cleared and filled, so the GUID edit ends with the value the
    // form was opened for, which is empty for a new record.
    if (CommonGUID) CommonGUID->SetText(CommonGUIDFieldValue);
    PageControl->SetActiveTab(tab);
}

// Applies two independent rules to the loaded row, and both can hold at once. Because FieldIs is
// false for a missing field, a query without these flags restricts nothing.
void T_FrmBaseTemplateXDetail::ApplyTopUserRestriction() {
    if (FieldIs(TemplateDataQry, "Rec_IsTopUserModified", 1) && FieldIs(TemplateDataQry, "Rec_IsRecordModifier", 0)) {
        BtnAddNewRecord->SetVisible(false);
        BtnPostDetail->SetVisible(false);
        // Disabling the tab takes all inputs on it out of use at once, without going through them
        // by name.
        if (TTabItem* tab = KindTab(CallTemplateDetail)) tab->SetEnabled(false);
    }
    if (FieldIs(TemplateDataQry, "Rec_IsRecordOwner", 0) && !ParamEnableFieldsForTopUserOnEdit.isEmpty())
        EnableInputsByName(this, ParamEnableFieldsForTopUserOnEdit);
}

void T_FrmBaseTemplateXDetail::LoadRecordPicture() {
    // A hidden picture is not fetched at all, which saves the download when the table's option is
    // off.
    if (!Record_Image->Visible() || !TemplateDataQry || !TemplateDataQry->Found()) return;
    TField* link = TemplateDataQry->FindField(QStringLiteral("MetaFile_LINK"));
    if (!link || link->AsString().isEmpty()) return;
    // The record opens with the placeholder, which its picture replaces once
    // it has come (and only while the form still shows that record).
    Record_Image->Bitmap()->Assign(DefaultImage->Bitmap());
    // Numbers the requests so that a late answer can be told from the current one: if request 1
    // arrives after request 2 has started, 1 differs from FPictureRequest and is dropped.
    const int request = ++FPictureRequest;
    FetchBitmap(link->AsString(), QString(), this,
                [this, request](std::unique_ptr<TBitmap> picture, std::exception_ptr failure) {
                    if (request != FPictureRequest) return;
                    // On failure the picture is null; the error is logged and the placeholder
                    // stays.
                    if (picture) Record_Image->Bitmap()->Assign(picture.get());
                    else LogError(QStringLiteral("ShowTemplateDetail"), ExceptionMessage(failure));
                });
}

// Hides every kind's button before showing one, because each tab has its own and they all exist in
// the same form.
void T_FrmBaseTemplateXDetail::SetBarcodeButton() {
    for (const TRecordDetailKind& kind : RecordDetailKinds())
        if (auto* button = ObjectAs<TControl>(FindComponent(kind.BarcodeButton))) button->SetVisible(false);
    const TRecordDetailKind* kind = RecordDetailKind(CallTemplateDetail);
    if (!kind) return;
    if (OptionActive(QStringLiteral("USERDEFINEDPARAMS"), QStringLiteral("AddCodeByBarcode")))
        if (auto* button = ObjectAs<TControl>(FindComponent(kind->BarcodeButton))) button->SetVisible(true);
    // Set whether or not the button shows, and to null if the kind's code input is not an edit of
    // this class.
    BarcodeTargetEdit = ObjectAs<TKvSkinFMXEdit>(FindComponent(kind->CodeInput()));
}

// Finishes what OpenGuide began: the edit shows the picked record's name and keeps its GUID in
// TagString. Both are read from the application's form variables under the guide's kind. Without a
// remembered edit it does nothing.
void T_FrmBaseTemplateXDetail::GuideCallAfterDo() {
    TKvaApp* app = AppObject();
    if (!GuideCallerEdit || !app) return;
    switch (GuideCalledTemplate) {
    case ftItems:
    case ftProducts:
    case ftCustomers:
    case ftTasks:
    case ftEmployees:
    case ftTypes:
    case ftMembers:
    case ftGroups:
    case ftMasters:
    case ftActivities:
        GuideCallerEdit->SetText(app->GetFormVariable(GuideCalledTemplate, QStringLiteral("NAME")));
        GuideCallerEdit->SetTagString(app->GetFormVariable(GuideCalledTemplate, QStringLiteral("GUID")));
        break;
    // Kinds outside the list, such as ftThreadDetails, leave the edit as it was.
    default: break;
    }
}

void T_FrmBaseTemplateXDetail::OpenGuide(TKvSkinFMXEdit* AEdit, TFormTemplate AKind) {
    TKvaApp* app = AppObject();
    if (!AEdit || !app) return;
    // Remembered before the guide opens, because the pick comes back later through
    // GuideCallAfterDo, which has no other way to know which edit asked.
    GuideCallerEdit = AEdit;
    GuideCalledTemplate = AKind;
    // The guide list goes back to the active form.
    Activate();
    app->OpenForm(AKind, fdtGuide, froReadOnly, ffoNoFilter);
}

void T_FrmBaseTemplateXDetail::FormShow(TObject*) {
    // Each text holds the English and the Turkish wording with a bar between them, for
    // LocalizeText to choose from. It is read as UTF-8 because letters such as ı are not in
    // Latin-1; the component names are plain ASCII.
    const std::pair<const char*, const char*> labels[] = {
        {"LblPMember_GUID", "Member Guid|Kullanıcı Kodu"},     {"LblPMember_Code", "Member Code|Kullanıcı Kodu"},
        {"LblPMember_Name", "Member Name|Kullanıcı Adı"},      {"LblPMember_EMail", "Member E-Mail|Kullanıcı E-Posta"},
        {"LblPMember_Phone", "Member Phone|Kullanıcı Telefonu"}, {"LblPMember_Group_GUID", "Member Group|Kullanıcı Grubu"},
    };
    for (const auto& [name, text] : labels)
        if (auto* label = ObjectAs<TKvLabel>(FindComponent(QString::fromLatin1(name))))
            label->SetText(LocalizeText(QString::fromUtf8(text)));
}

// Just hides the form. It stays the current one, with its inputs as they are, until
// ForgetTemplateDetail or its owner frees it.
void T_FrmBaseTemplateXDetail::BtnGoBackClick(TObject*) {
    Hide();
}

void T_FrmBaseTemplateXDetail::Record_ImageClick(TObject*) {
    ShowImageChooserForImage(this, Record_Image);
}

// Serves the group buttons of all tabs: the design nests each button in its edit, so the Parent
// tells which input is meant. A sender that is no such button gives null, and OpenGuide then
// returns.
void T_FrmBaseTemplateXDetail::BtnActivityGroupClick(TObject* Sender) {
    auto* button = ObjectAs<TFmxObject>(Sender);
    OpenGuide(button ? ObjectAs<TKvSkinFMXEdit>(button->Parent()) : nullptr, ftGroups);
}

// The design has a single employee input, so it is found by name and the sender is not needed.
void T_FrmBaseTemplateXDetail::BtnTaskEmployeeClick(TObject*) {
    OpenGuide(ObjectAs<TKvSkinFMXEdit>(FindComponent(QStringLiteral("Task_Assigned_Employee_GUID"))), ftEmployees);
}

// Clears the inputs without going through ClearForm, so it sets neither the defaults nor the
// placeholder picture.
void T_FrmBaseTemplateXDetail::BtnAddNewRecordClick(TObject*) {
    ClearFormInputs(this);
}

void T_FrmBaseTemplateXDetail::StringGridDetailCellClick(TColumn*, int Row) {
    // Row may lie outside the data, for instance when the grid is empty, and the record number
    // below would then have no record.
    if (!GridDataQry || Row < 0 || Row >= GridDataQry->RecordCount()) return;
    if (auto* guid = ObjectAs<TKvSkinFMXEdit>(FindComponent(QStringLiteral("Detail_GUID"))))
        guid->SetText(StringGridDetail->Cells(0, Row));
    // Grid rows count from 0 and record numbers from 1, so row 2 is record 3. The inputs are then
    // filled from that record without a new query.
    GridDataQry->SetRecNo(Row + 1);
    QueryToForm(this, GridDataQry);
}

// ---- the current form

T_FrmBaseTemplateXDetail* CurrentTemplateDetail() {
    // Null while no form is current. The caller gets no ownership, and the form may be gone after
    // the next call of ShowTemplateDetail.
    return CurrentForm();
}

void ForgetTemplateDetail() {
    T_FrmBaseTemplateXDetail* form = CurrentForm();
    // Cleared before Hide, so that anything Hide sets off no longer finds the old form as the
    // current one.
    CurrentForm() = nullptr;
    if (!form) return;
    // Freed on the next turn of the loop: a handler of the form may be
    // the one that replaces it.
    form->Hide();
    form->Release();
}

// Makes a new form each time, so no input, query or pending pick of the previous record carries
// over.
void ShowTemplateDetail(TCommonCustomForm* ABackForm, bool AMyProfile) {
    ForgetTemplateDetail();
    TKvaApp* app = AppObject();
    TComponent* owner = app ? app->FFormMain : nullptr;
    auto* form = TCommonCustomForm::Create<T_FrmBaseTemplateXDetail>(owner);
    CurrentForm() = form;
    if (auto* parent = ObjectAs<TFmxObject>(owner)) form->SetParent(parent);
    // Its window of its own opens in the middle of the screen, not where
    // the window system puts a new window (a corner).
    form->SetPosition(TFormPosition::ScreenCenter);
    // Sets off FormShow before the mode is known. Its fixed labels therefore come before the
    // project's captions, which ApplyCaptionsAndDefaults puts on later.
    form->Show();
    form->BtnDelete->SetVisible(OptionActive(QStringLiteral("USERDEFINEDPARAMS"), QStringLiteral("CanDelete")));
    form->PageTitle.clear();
    form->BackFormGUIDFiledValue.clear();
    form->BtnAddNewRecord->SetVisible(false);

    auto* list = ObjectAs<T_FrmBaseTemplateForm>(ABackForm);
    // Tested first, so My Profile wins whatever back form was passed, and opens the signed-in
    // user's own member record.
    if (AMyProfile) {
        form->SetCaption(LocalizeText(QStringLiteral("My Profile Detail|Profil Bilgilerim")));
        form->CallTemplateDetail = ftMembers;
        form->CommonGUIDFieldValue = app ? app->FAppUserGUID : QString();
        form->FieldNamePrefixStr = QStringLiteral("PMember");
    } else if (list && IsTemplateForm(list)) {
        form->SetCaption(list->Caption() + QStringLiteral(" Detail"));
        // The values are copied from the list at this moment; a later change of its selection does
        // not reach the open form.
        form->CallTemplateDetail = list->CallTemplate;
        form->CommonGUIDFieldValue = list->EditGUIDFieldValue;
        form->BackFormGUIDFiledValue = list->BackFormGUIDFiledValue;
        form->FieldNamePrefixStr = list->FieldNamePrefixStr;
    } else if (ABackForm && ABackForm->ClassName() == QLatin1String("TFrmThread")) {
        form->SetCaption(ABackForm->Caption() + QStringLiteral(" Detail"));
        form->CallTemplateDetail = ftThreadDetails;
        // No single detail is chosen yet: the empty GUID leaves the inputs as for a new one, while
        // the thread's GUID fills the grid. If the thread has no Thread_GUID edit, the GUID
        // cleared above stays empty.
        form->CommonGUIDFieldValue.clear();
        if (auto* thread = ObjectAs<TCustomEdit>(ABackForm->FindComponent(QStringLiteral("Thread_GUID"))))
            form->BackFormGUIDFiledValue = thread->Text();
        form->FieldNamePrefixStr = QStringLiteral("Detail");
        form->BtnAddNewRecord->SetVisible(true);
    }
    form->SetBackForm(ABackForm);
    // From here on the steps read parameters by table name, which is why they follow the branches
    // that set CallTemplateDetail.
    form->SetComboxItems();
    form->SetFormOptions();

    const QString scriptName = form->FormTemplateName() + QStringLiteral("EditForm");
    if (app && ScriptEnvironment().EnvironmentScripter)
        app->PrepareScripter(ScriptEnvironment().EnvironmentScripter, form, scriptName);
    const QString onCreate =
        GetProjectParam(form->FormTemplateName() + QStringLiteral(".SCRIPT.EditForm"), QStringLiteral("OnCreate")).Value_Text;
    // The hook runs before the inputs are listed and the record is loaded, so fields it changes
    // through the script class, such as CommonGUIDFieldValue, still take effect below.
    if (app && !onCreate.isEmpty()) {
        // Taken before the script runs. A plain pointer could not tell whether the form has been
        // destroyed, since a new form might even get the same address.
        std::weak_ptr<bool> alive = form->FAlive;
        app->ExecScriptInNewScripter(onCreate, form, scriptName);
        // The hook may have replaced the form.
        if (alive.expired() || CurrentForm() != form) return;
    }

    // Shows the inputs first and applies the two lists afterwards, so that the lists have the last
    // word.
    ShowFormInputs(form);
    const QString inputs = AMyProfile ? MyProfileInputs()
                                      : GetProjectParam(form->FormTemplateName(), QStringLiteral("INPUTFIELDS")).Value_Text;
    if (!inputs.isEmpty()) SetComponentsByName(form, inputs, false, false);
    const QString disabled = GetProjectParam(form->FormTemplateName(), QStringLiteral("DISABLEINPUTS")).Value_Text;
    if (!disabled.isEmpty()) DisableInputsByName(form, disabled);
    // These steps depend on each other: the defaults are read here, ClearForm writes them, and
    // PageControlShowPage then replaces them where a stored record is loaded.
    form->ApplyCaptionsAndDefaults();
    form->ClearForm();
    form->PageControlShowPage();
    form->SetBarcodeButton();
}

// ---- in the client

void InstallRecordDetailForm() {
    TListScreenRoutes& routes = ListScreenRoutes();
    routes.ShowTemplateDetail = [](TCommonCustomForm* AForm, bool AMyProfile) { ShowTemplateDetail(AForm, AMyProfile); };
    routes.ForgetTemplateDetail = [] { ForgetTemplateDetail(); };
    // A pick for another kind of form goes where it went before.
    routes.TransferGuideValues = [previous = routes.TransferGuideValues](T_FrmBaseTemplateForm* AList) {
        TCommonCustomForm* back = AList ? AList->BackForm : nullptr;
        // The list's BackForm may have been freed while the guide was open, so it is checked for
        // life before the cast looks at it.
        auto* detail = IsLiveObject(back) ? ObjectAs<T_FrmBaseTemplateXDetail>(back) : nullptr;
        if (detail && detail->ClassName() == QLatin1String("T_FrmBaseTemplateXDetail")) {
            // Writes the pick before the form comes back to the front, so it appears with the new
            // value.
            detail->GuideCallAfterDo();
            detail->Show();
            return;
        }
        if (previous) previous(AList);
    };
    MenuRightHooks().ShowMyProfile = [](TComponent* AForm) {
        ShowTemplateDetail(ObjectAs<TCommonCustomForm>(AForm), true);
    };
}

// Lists what scripts can reach. The strings are the names scripts use, so changing one, unusual
// spelling included, breaks the scripts that refer to it.
KV_REFLECT(T_FrmBaseTemplateXDetail) {
    using F = T_FrmBaseTemplateXDetail;
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
    c.Field("CommonGUIDFieldValue", &F::CommonGUIDFieldValue);
    c.Field("BackFormGUIDFiledValue", &F::BackFormGUIDFiledValue);
    c.Field("FieldNamePrefixStr", &F::FieldNamePrefixStr);
    // Scripts see the form's own query pointers. The form deletes and replaces these queries when
    // it loads again, so a script must not keep one across a reload.
    c.Field("TemplateDataQry", &F::TemplateDataQry);
    c.Field("GridDataQry", &F::GridDataQry);
    c.Field("ParamFieldDefaultsMemTable", &F::ParamFieldDefaultsMemTable);
    c.Field("ParamAddNewImageIsActive", &F::ParamAddNewImageIsActive);
    c.Field("ParamRESTRICT_RECORDS", &F::ParamRESTRICT_RECORDS);
    c.Field("ParamEnableFieldsForTopUserOnEdit", &F::ParamEnableFieldsForTopUserOnEdit);
    c.Field("PageTitle", &F::PageTitle);
    c.Method("GuideCallAfterDo", &F::GuideCallAfterDo, {}, mvPublished);
    c.Method("ClearForm", &F::ClearForm, {}, mvPublished);
}

void AddRecordDetailScriptClasses() {
    // As with the design, the static makes the class join the script catalogue once, however often
    // this is called.
    static const bool added = [] {
        AddScriptClass(ReflectedClass<T_FrmBaseTemplateXDetail>());
        return true;
    }();
    (void)added;
}

} // namespace kv
