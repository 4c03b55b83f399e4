// Deleting and posting the detail form's record. A deletion is one small
// JSON record with Rec_Deleted "1", sent at once after the user confirms.
// A post takes the row (the loaded record, or a new one from the table's
// structure), its server-kept fields and the inputs, lets the table's
// hook refuse it, and hands the record's JSON to a pool task. The task
// hands every change of the screen to the user-interface thread and waits
// for it; a form released meanwhile is left alone.

#include "business/record_detail_form.h"

#include "business/list_template_form.h"
#include "business/record_detail_kinds.h"
#include "business/screen_hand_over.h"
#include "cloud/business_procedures.h"
#include "cloud/media_upload.h"
#include "cloud/offline_messages.h"
#include "cloud/project_params.h"
#include "cloud/rz_mes.h"
#include "environment/application_object.h"
#include "environment/script_environment.h"
#include "environment/script_run_services.h"
#include "environment/script_runner.h"
#include "languages/product_scripter.h"
#include "platform/base/app_log.h"
#include "platform/base/localization.h"
#include "platform/base/template_forms.h"
#include "platform/data/field.h"
#include "platform/data/json_query.h"
#include "platform/rtl/json_writer.h"
#include "platform/rtl/threads.h"
#include "platform/ui/bitmap.h"
#include "platform/ui/buttons.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/image.h"
#include "shell/forms/template_binding.h"
#include "shell/result_frames.h"
#include "wrappers/ui/plain_wrappers.h"
#include "wrappers/ui/skin_edit_wrapper.h"

namespace kv {

namespace {

// The key that matches no record: its list answers the table's structure.
const QString& StructureKey() {
    static const QString key = QStringLiteral("U02162678K");
    return key;
}

QString InputText(const TComponent* form, const QString& name) {
    auto* edit = ObjectAs<TCustomEdit>(form->FindComponent(name));
    return edit ? edit->Text() : QString();
}

void AppendMember(QString& out, const QString& name, const QString& value) {
    out += QLatin1Char('"') + name + QStringLiteral("\":");
    AppendJSONString(out, value, jfText);
}

void SetIfPresent(TDataSet* data, const QString& name, const QString& value) {
    if (TField* field = data->FindField(name)) field->SetAsString(value);
}

QString PostFailedText() {
    return LocalizeText(QStringLiteral("Error while posting the Template Record|Kayıt Yapılırken Hata Oluştu"));
}

// Runs on the user-interface thread while the task waits; nothing when the
// form has gone meanwhile.
template <class F> void OnFormThread(const std::weak_ptr<bool>& alive, F step) {
    TThread::Synchronize(nullptr, [&alive, &step] {
        if (!alive.expired()) step();
    });
}

} // namespace

// ---- deleting

QString T_FrmBaseTemplateXDetail::DeletionJson() const {
    const TRecordDetailKind* kind = RecordDetailKind(CallTemplateDetail);
    if (!kind) return QString();
    QString out = QStringLiteral("[{");
    AppendMember(out, kind->GuidInput(), InputText(this, kind->GuidInput()));
    out += QLatin1Char(',');
    AppendMember(out, kind->NameInput(), InputText(this, kind->NameInput()));
    return out + QStringLiteral(",\"Rec_Deleted\":\"1\"}]");
}

void T_FrmBaseTemplateXDetail::BtnDeleteClick(TObject*) {
    if (GetProjectParam(QStringLiteral("USERDEFINEDPARAMS"), QStringLiteral("CanDelete")).Value_Integer != 1) return;
    const TRecordDetailKind* kind = RecordDetailKind(CallTemplateDetail);
    if (!kind || InputText(this, kind->GuidInput()).size() <= 1) return;
    std::weak_ptr<bool> alive = FAlive;
    TDialogService::MessageDialog(
        LocalizeText(QStringLiteral("Are you sure you want to delete the record?|Kayıt Silinecek Emin Misiniz?")),
        TMsgDlgType::mtConfirmation, TMsgDlgButtons{TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}, TMsgDlgBtn::mbNo, 0,
        [this, alive](TModalResult result) {
            if (!alive.expired()) DeleteAnswered(result);
        });
}

void T_FrmBaseTemplateXDetail::DeleteAnswered(int AResult) {
    if (AResult != mrYes) return;
    bool deleted = false;
    try {
        deleted = SaveTemplateRecord(CallTemplateDetail, DeletionJson());
    } catch (const Exception& e) {
        LogError(QStringLiteral("Detail Delete"), e.Message());
    }
    if (!deleted) {
        RzMes(LocalizeText(QStringLiteral("Failed|Başarsız")));
        return;
    }
    ClearForm();
    RzMes(LocalizeText(QStringLiteral("Deleted|Silindi")));
    RefreshBackList();
    Hide();
}

void T_FrmBaseTemplateXDetail::RefreshBackList() {
    auto* list = ObjectAs<T_FrmBaseTemplateForm>(FBackForm);
    if (list && IsTemplateForm(list) && list->ImgRefresh) list->ImgRefresh->Click();
}

// ---- posting

void T_FrmBaseTemplateXDetail::PostFailed() {
    ShowFailedFrame(this, DetailFailedScreen, PostFailedText());
    BtnPostDetail->SetEnabled(true);
}

bool T_FrmBaseTemplateXDetail::PreparePostRow(bool& ANewRow) {
    const auto newRow = [this, &ANewRow](TFormTemplate kind) {
        TKvJSONQuery* structure = ListTemplateRecords(kind, StructureKey(), QString());
        // Offline the list has told the user already.
        if (!structure) return false;
        delete TemplateDataQry;
        TemplateDataQry = structure;
        TemplateDataQry->EmptyDataSet();
        TemplateDataQry->Append();
        ANewRow = true;
        return true;
    };
    ANewRow = false;
    if (CallTemplateDetail == ftThreadDetails) {
        const QString detail = InputText(this, QStringLiteral("Detail_GUID"));
        if (detail.isEmpty()) {
            if (!newRow(ftThreadDetails)) return false;
            SetIfPresent(TemplateDataQry, QStringLiteral("Detail_Thread_GUID"), BackFormGUIDFiledValue);
            return true;
        }
        TKvJSONQuery* row = ListTemplateRecords(ftThreadDetails, detail, QString());
        if (!row) return false;
        delete TemplateDataQry;
        TemplateDataQry = row;
    } else if (!CommonGUID) {
        return false;
    } else if (CommonGUID->Text().isEmpty()) {
        return newRow(CallTemplateDetail);
    } else if (!TemplateDataQry) {
        // Opened without a connection: there is no record to send.
        RzMes(LocalizeText(BusinessOfflineMessage(0)));
        return false;
    }
    TField* key = TemplateDataQry->FindField(CommonGUID ? CommonGUID->Name() : QStringLiteral("Detail_GUID"));
    const QString wanted = CallTemplateDetail == ftThreadDetails ? InputText(this, QStringLiteral("Detail_GUID"))
                                                                 : CommonGUID->Text();
    if (!TemplateDataQry->Found() || !key || key->AsString() != wanted) {
        // The record is gone from the cloud: nothing would be saved.
        ShowFailedFrame(this, DetailFailedScreen, PostFailedText());
        return false;
    }
    TemplateDataQry->Edit();
    return true;
}

void T_FrmBaseTemplateXDetail::SetServerKeptFields(bool ANewRow) {
    TKvaApp* app = AppObject();
    const QString location = app ? app->FLocationValue : QString();
    // An edited record keeps its link when the form has none to give.
    if (ANewRow || !BackFormGUIDFiledValue.isEmpty())
        SetIfPresent(TemplateDataQry, QStringLiteral("Rec_Reference_GUID"), BackFormGUIDFiledValue);
    for (const char* name : {"Rec_Date", "Rec_UpDate"})
        if (TField* field = TemplateDataQry->FindField(QString::fromLatin1(name))) field->Clear();
    if (ANewRow) SetIfPresent(TemplateDataQry, QStringLiteral("Rec_Location"), location);
    SetIfPresent(TemplateDataQry, QStringLiteral("Rec_UpLocation"), location);
}

bool T_FrmBaseTemplateXDetail::RunBeforePostHook() {
    TKvaApp* app = AppObject();
    NXOScripter* scripter = ScriptEnvironment().EnvironmentScripter;
    const QString T = FormTemplateName();
    const QString script = GetProjectParam(T + QStringLiteral(".SCRIPT.BtnPostDetail"), QStringLiteral("OnBeforeClick")).Value_Text;
    if (script.isEmpty() || !app || !scripter) return true;
    app->FResumeLocalEvent = true;
    const QString scriptName = T + QStringLiteral("EditForm");
    try {
        // A list opened since (a guide) prepared the scripter for itself.
        app->PrepareScripter(scripter, this, scriptName);
        scripter->CheckedCurrentScript()->SetSourceText(script);
        scripter->Execute();
    } catch (const Exception& e) {
        ReportScriptException(&e, this, ScriptReportText(ScriptLanguageCaption(slPascal), script, scriptName));
        return false;
    }
    return app->FResumeLocalEvent;
}

void T_FrmBaseTemplateXDetail::BtnPostDetailClick(TObject*) {
    if (!BtnPostDetail->Enabled()) return;
    BtnPostDetail->SetEnabled(false);
    bool newRow = false;
    if (!PreparePostRow(newRow)) {
        BtnPostDetail->SetEnabled(true);
        return;
    }
    // Nothing the user entered is dropped or turned into another number:
    // the form stays as it is for the user to mend, and nothing is sent.
    if (const QString refusal = FormToQueryRefusal(this, TemplateDataQry, ParamFieldDefaultsMemTable);
        !refusal.isEmpty()) {
        TemplateDataQry->Cancel();
        RzMes(refusal);
        BtnPostDetail->SetEnabled(true);
        return;
    }
    QString uploaded;
    if (Record_Image->Visible() && !Record_Image->Bitmap()->IsEmpty() && Record_Image->Tag() == 1) {
        try {
            uploaded = UploadBitmap(Record_Image->Bitmap());
        } catch (const Exception& e) {
            LogError(QStringLiteral("Detail Post"), e.Message());
        }
        // Without its picture the record is not sent: the user tries again.
        if (uploaded.size() <= 2) {
            TemplateDataQry->Cancel();
            PostFailed();
            return;
        }
    }
    if (!uploaded.isEmpty()) SetIfPresent(TemplateDataQry, FieldNamePrefixStr + QStringLiteral("_Images_List"), uploaded);
    SetServerKeptFields(newRow);
    FormToQuery(this, TemplateDataQry);
    TemplateDataQry->Post();
    if (!RunBeforePostHook()) {
        RzMes(PostStoppedText(FormTemplateName() + QStringLiteral(".SCRIPT.BtnPostDetail")));
        BtnPostDetail->SetEnabled(true);
        return;
    }
    // The task reads nothing of the form but this text; it touches the
    // form only on the user-interface thread, and only while it lives.
    const QString json = TemplateDataQry->GetJSONString();
    const std::weak_ptr<bool> alive = FAlive;
    const TFormTemplate kind = CallTemplateDetail;
    T_FrmBaseTemplateXDetail* form = this;
    TTask::Run([form, alive, kind, json] {
        bool saved = false;
        try {
            saved = SaveTemplateRecord(kind, json);
        } catch (const Exception& e) {
            LogError(QStringLiteral("Detail Post"), e.Message());
        }
        if (!saved) {
            OnFormThread(alive, [form] { form->PostFailed(); });
            return;
        }
        OnFormThread(alive, [form] {
            ShowSuccessFrame(form, form->DetailSuccessScreen, LocalizeText(QStringLiteral("Successfuly|Başarılı")));
        });
        TThread::Sleep(1500);
        OnFormThread(alive, [form] {
            form->RefreshBackList();
            form->BtnPostDetail->SetEnabled(true);
            form->Hide();
        });
    });
}

} // namespace kv
