// Posting a thread: the hooks around it, the picture list (stored pictures
// by their MetaFile_ID, new ones uploaded), the row (the navigated thread
// edited, or a new row of the Threads structure) filled from the inputs
// and the place, and the cloud write in a pool task that hands every
// script and every change of controls to the user-interface thread.
//
// Nothing is lost on the way: an input the row cannot take as typed (no
// number, or no field for it) and a failed upload stop the post before any
// write, and a failed save or a hook that cancels leaves the form open
// with its input and Post enabled for another try; each says why.

#include "business/list_template_form.h"
#include "business/screen_hand_over.h"
#include "business/thread_form.h"

#include "cloud/business_procedures.h"
#include "cloud/media_upload.h"
#include "cloud/offline_messages.h"
#include "cloud/project_params.h"
#include "cloud/rz_mes.h"
#include "environment/application_object.h"
#include "platform/base/app_log.h"
#include "platform/base/localization.h"
#include "platform/base/template_forms.h"
#include "platform/base/text_helpers.h"
#include "platform/data/field.h"
#include "platform/data/json_query.h"
#include "platform/packs/skin_inputs.h"
#include "platform/packs/skin_picture.h"
#include "platform/rtl/date_time.h"
#include "platform/rtl/string_list.h"
#include "platform/rtl/threads.h"
#include "platform/ui/buttons.h"
#include "platform/ui/image.h"
#include "platform/ui/layouts.h"
#include "shell/forms/template_binding.h"
#include "shell/result_frames.h"
#include "wrappers/ui/pro_family.h"
#include "wrappers/ui/skin_edit_wrapper.h"

#include <memory>

namespace kv {

namespace {

const QString kPostModule = QStringLiteral("THREADS.SCRIPT.BtnPost");
const QString kPostScripter = QStringLiteral("THREADSForm");

QString PostFailedText() {
    return LocalizeText(QStringLiteral("Error while posting the Template Record|Kayıt Yapılırken Hata Oluştu"));
}

void SetFieldText(TKvJSONQuery* q, const char* name, const QString& value) {
    if (TField* f = q->FindField(QLatin1String(name))) f->SetAsString(value);
}

} // namespace

void TFrmThread::BtnPostThreadClick(TObject*) {
    TKvaApp* app = AppObject();
    if (!app || !BtnPostThread->Enabled()) return;
    if (!RunScreenHook(this, kPostModule, QStringLiteral("OnBeforeClick"), kPostScripter)) {
        RzMes(PostStoppedText(kPostModule));
        return;
    }
    // Without the Threads structure (offline when the form was shown) there
    // is no row to write; pictures are not sent for nothing.
    std::unique_ptr<TKvJSONQuery> row(NewThreadRow());
    if (!row) {
        RzMes(LocalizeText(BusinessOfflineMessage(0)));
        return;
    }
    // Nothing the user entered is dropped or turned into another number.
    if (const QString refusal = FormToQueryRefusal(this, row.get(), nullptr, kThreadDecimalCharacters);
        !refusal.isEmpty()) {
        RzMes(refusal);
        return;
    }
    QString images;
    if (!PictureListText(images)) {
        PostFailed();
        return;
    }
    BtnPostThread->SetEnabled(false);
    FillSelectedInfo(ftNone);
    FillThreadRow(row.release(), images);
    if (!RunScreenHook(this, kPostModule, QStringLiteral("OnDataEvent"), kPostScripter)) {
        RzMes(PostStoppedText(kPostModule));
        BtnPostThread->SetEnabled(true);
        return;
    }
    const QString json = ThreadDataQry->GetJSONString();
    TTask::Run([this, json] { PostTask(json); });
}

bool TFrmThread::PictureListText(QString& AText) {
    AText.clear();
    if (LytThread_Img->Visible() && ImgPlayer->Visible() && FImageList->Count() > 0) {
        QStringList names;
        for (int i = 0; i < FImageList->Count(); ++i) {
            const QString name = FImageList->Strings(i);
            if (name.contains(QLatin1String(kStoredPictureMark))) {
                names << TextBefore(name, QLatin1String(kStoredPictureMark));
                continue;
            }
            TObject* item = FImageList->Objects(i);
            auto* picture = IsLiveObject(item) ? ObjectAs<TSkinPicture>(item) : nullptr;
            QString stored;
            try {
                if (picture) stored = UploadBitmap(picture->Bitmap());
            } catch (const Exception& e) {
                LogError(QStringLiteral("Thread"), e.Message());
            }
            // A picture the host did not take would be lost with a saved
            // thread that says it has it.
            if (stored.isEmpty()) return false;
            names << stored;
        }
        AText = names.join(QLatin1Char(','));
    }
    if (AText.isEmpty()) AText = QStringLiteral("000");
    return true;
}

TKvJSONQuery* TFrmThread::NewThreadRow() const {
    const bool editing = EditsNavigatedThread();
    if (!editing && FThreadStructureJson.isEmpty()) return nullptr;
    // A copy, so that a post that fails leaves the navigated row as it came;
    // a new row starts from the empty structure every time.
    TKvJSONQuery* row = JsonToQuery(editing ? NavigateDataQry->GetJSONString() : FThreadStructureJson);
    if (!row || !row->Active()) {
        delete row;
        return nullptr;
    }
    if (editing)
        row->First();
    else
        row->EmptyDataSet();
    return row;
}

void TFrmThread::FillThreadRow(TKvJSONQuery* ARow, const QString& AImages) {
    TKvaApp* app = AppObject();
    delete ThreadDataQry;
    ThreadDataQry = ARow;
    app->RzAssignToBeforeDataSet(ARow);
    if (ARow->IsEmpty())
        ARow->Append();
    else
        ARow->Edit();
    if (AImages.length() > 2) SetFieldText(ARow, "Thread_Images_List", AImages);
    SetFieldText(ARow, "Rec_Reference_GUID", BackFormGUIDFiledValue);
    if (!Thread_Date->Visible())
        if (TField* date = ARow->FindField(QStringLiteral("Thread_Date"))) date->SetAsDateTime(Now());
    for (const char* stamp : {"Rec_Date", "Rec_UpDate"})
        if (TField* f = ARow->FindField(QLatin1String(stamp))) f->Clear();
    FormToQuery(this, ARow, kThreadDecimalCharacters);
    WriteRecordLocation();
    ARow->Post(false);
    app->RzAssignToAfterDataSet(ARow);
}

void TFrmThread::WriteRecordLocation() {
    TKvaApp* app = AppObject();
    const QString here = app->FLocationValue;
    if (TField* place = ThreadDataQry->FindField(QStringLiteral("Rec_Location"))) {
        // A stored place is not overwritten by no place without asking.
        if (Rec_Location->Text().length() >= 6 && here.length() < 5) {
            if (app->Ask(LocalizeText(QStringLiteral("New Location Is Empty, Overwrite Current Location?|Yeni Konum "
                                                     "Boş, Mevcut Konum Üzerine Yazılsın Mı?"))))
                place->SetAsString(here);
        } else {
            place->SetAsString(here);
        }
    }
    if (TField* moved = ThreadDataQry->FindField(QStringLiteral("Rec_UpLocation"))) moved->SetAsString(here);
}

void TFrmThread::PostTask(const QString& AJson) {
    TFrmThread* form = this;
    QString json = AJson;
    bool resume = true;
    OnScreenThread(form, [&] {
        const QString script = GetProjectParam(kPostModule, QStringLiteral("OnProcesskEvent")).Value_Text;
        resume = RunScreenScript(form, script, kPostScripter);
        // The hook may have changed the row.
        if (!script.isEmpty() && form->ThreadDataQry) json = form->ThreadDataQry->GetJSONString();
    });
    bool saved = false;
    if (resume) {
        try {
            saved = SaveThread(json);
        } catch (const std::exception& e) {
            LogError(QStringLiteral("Thread"), QString::fromUtf8(e.what()));
        }
    }
    if (saved) {
        OnScreenThread(form, [&] {
            ShowSuccessFrame(form, form->ThreadSuccessScreen, LocalizeText(QStringLiteral("Successfuly|Başarılı")));
        });
        TThread::Sleep(1500);
        OnScreenThread(form, [&] {
            if (auto* list = dynamic_cast<T_FrmBaseTemplateForm*>(form->BackForm); list && IsTemplateForm(list))
                list->ImgRefresh->Click();
        });
    } else {
        OnScreenThread(form,
                       [&] { form->PostFailed(resume ? PostFailedText() : PostStoppedText(kPostModule)); });
    }
    OnScreenThread(form, [&] {
        const bool hide = RunScreenHook(form, kPostModule, QStringLiteral("OnAfterClick"), kPostScripter);
        // A thread not saved stays on the form for another try.
        if (hide && saved) form->Hide();
    });
}

void TFrmThread::PostFailed(const QString& AText) {
    ShowFailedFrame(this, ThreadFailedScreen, AText.isEmpty() ? PostFailedText() : AText);
    BtnPostThread->SetEnabled(true);
}

} // namespace kv
