// Posting the quick add panel's record: the name required, new pictures
// uploaded first, the record JSON in its fixed member order, the save, and
// the list reloaded. Everything runs on the user-interface thread and
// blocks it while the uploads and the save run.
//
// A picture that does not upload stops the post: nothing is saved, and the
// panel keeps its inputs and pictures for another try.
#include "business/add_new_record_panel.h"

#include "business/list_template_form.h"
#include "cloud/business_procedures.h"
#include "cloud/media_upload.h"
#include "cloud/rz_mes.h"
#include "cloud/selected_info.h"
#include "environment/application_object.h"
#include "environment/selected_info.h"
#include "platform/base/localization.h"
#include "platform/base/text_helpers.h"
#include "platform/packs/skin_picture.h"
#include "platform/rtl/json_writer.h"
#include "platform/rtl/string_list.h"
#include "platform/ui/bitmap.h"
#include "platform/ui/edit.h"
#include "wrappers/ui/pro_family.h"

namespace kv {

namespace {

const QString kFromCloud = QStringLiteral(";FROMCLOUD:");

} // namespace

void TFrmAddNewRecord::BtnPostNewRecordClick(TObject*) {
    if (Record_Name->Text().isEmpty()) {
        RzMes(LocalizeText(QStringLiteral("Name field could not be empty.|isim giriniz")));
        return;
    }
    QString pictures;
    if (PicturesPosted() && !PictureListText(pictures)) {
        RzMes(LocalizeText(QStringLiteral("Picture upload failed, nothing was saved.|Resim yüklenemedi, kaydedilmedi.")));
        return;
    }
    if (!SaveTemplateRecord(FrmRecordOptions.CallTemplate, RecordJson(pictures))) {
        RzMes(LocalizeText(QStringLiteral("Post Failed!|Kaydetmede hata!")));
        return;
    }
    Record_Code->SetText(QString());
    Record_Name->SetText(QString());
    if (CallerFrm) CallerFrm->LoadFormOnStyle(FrmRecordOptions.CallDisplayType);
    RecBodyClick(this);
}

bool TFrmAddNewRecord::PicturesPosted() const {
    return FrmRecordOptions.ParamAddNewImageIsActive && ImgList && ImgStringList->Count() > 0;
}

TBitmap* TFrmAddNewRecord::PictureAt(int AIndex) const {
    // The chooser keeps each name's own picture as its object; only one of
    // the list's pictures is taken for one.
    const TObject* object = ImgStringList->Objects(AIndex);
    for (int i = 0; object && i < ImgList->Count(); ++i)
        if (ImgList->Items(i) == object) return ImgList->Items(i)->Bitmap();
    return AIndex < ImgList->Count() ? ImgList->Items(AIndex)->Bitmap() : nullptr;
}

bool TFrmAddNewRecord::PictureListText(QString& AText) {
    QStringList names;
    for (int i = 0; i < ImgStringList->Count(); ++i) {
        const QString name = ImgStringList->Strings(i);
        if (name.contains(kFromCloud)) {
            names << TextBefore(name, kFromCloud);
            continue;
        }
        const QString stored = UploadPicture(PictureAt(i));
        if (stored.isEmpty()) return false;
        names << stored;
    }
    AText = names.join(QLatin1Char(','));
    return true;
}

QString TFrmAddNewRecord::RecordJson(const QString& APictures) const {
    const TRecordOptions& o = FrmRecordOptions;
    QString json = QStringLiteral("[{");
    const auto member = [&json](const QString& name, const QString& value) {
        if (json.size() > 2) json += QLatin1Char(',');
        AppendJSONString(json, name, jfText);
        json += QLatin1Char(':');
        AppendJSONString(json, value, jfText);
    };
    member(o.FormCodeFieldName, Record_Code->Text());
    member(o.FormNameFieldName, Record_Name->Text());
    if (!o.BackFormGUIDFiledValue.isEmpty()) member(o.FormReferenceFieldName, o.BackFormGUIDFiledValue);
    if (PicturesPosted()) member(o.FieldNamePrefixStr + QStringLiteral("_Images_List"), APictures);
    if (o.CallTemplate == ftThreadsView) {
        const TPSelectedInfo none;
        json += QLatin1Char(',') + SelectedInfoToThreadJson(o.GlobalSelectedInfo ? *o.GlobalSelectedInfo : none);
    }
    const QString location = AppObject() ? AppObject()->FLocationValue : QString();
    if (location.size() >= 4) member(QStringLiteral("Rec_Location"), location);
    return json + QStringLiteral("}]");
}

QString TFrmAddNewRecord::UploadPicture(TBitmap* APicture) {
    if (!APicture || APicture->IsEmpty()) return QString();
    return UploadBitmap(APicture, TempFolder(), QStringLiteral("BOS"));
}

} // namespace kv
