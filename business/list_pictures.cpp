// The pictures of a list's items: loaded through the shared picture cache
// with a placeholder until they come (and for one that cannot be had), and
// opened full size with the desktop's program once they are there.
#include "business/list_template_form.h"

#include "business/list_template_design.h"
#include "cloud/asset_folders.h"
#include "platform/ui/application.h"
#include "platform/ui/bitmap.h"
#include "shell/picture_files.h"
#include "shell/shell_open.h"

#include <QDir>
#include <memory>
#include <utility>

namespace kv {

// The cut falls at the first underscore and takes the old extension with it: "ab12_small.png"
// becomes "ab12.jpg". A link without an underscore comes back unchanged.
QString ListPictureOpenLink(const QString& AKeptLink) {
    const int cut = AKeptLink.indexOf(QLatin1Char('_'));
    return cut < 0 ? AKeptLink : AKeptLink.left(cut) + QStringLiteral(".jpg");
}

namespace {

QString& ListAssetsPathSetting() {
    static QString path;
    return path;
}

} // namespace

void SetListScreenAssetsPath(const QString& APath) {
    ListAssetsPathSetting() = APath;
}

// An empty path counts as not set, so handing SetListScreenAssetsPath an empty string brings the
// default folder back.
QString ListScreenAssetsPath() {
    const QString& path = ListAssetsPathSetting();
    return path.isEmpty() ? DefaultAssetsFolder() : path;
}

namespace {

// HandleException is given only the sender, so it is called inside the catch block, where the
// failure is the current exception. The failure must not be null.
void ReportToUser(std::exception_ptr failure, TObject* sender) {
    try {
        std::rethrow_exception(failure);
    } catch (...) {
        Application()->HandleException(sender);
    }
}

} // namespace

// APut runs at once with the placeholder and a second time if the picture comes. Both bitmaps are
// only lent for the call, so APut must copy what it needs and not keep the pointer.
void T_FrmBaseTemplateForm::ShowItemPicture(TObject* AItem, const QString& ALink,
                                            const std::function<void(TBitmap*)>& APut) {
    TBitmap placeholder;
    placeholder.SetImage(ListPicturePlaceholder());
    APut(&placeholder);
    if (FFailedPictureLinks.contains(ALink)) return;
    // The fill number of the request travels with it, so that NotePictureFailure can tell a late
    // answer from one of the current fill.
    const int fill = FFillNumber;
    FetchBitmap(ALink, QString(), AItem,
                [this, fill, ALink, APut](std::unique_ptr<TBitmap> picture, std::exception_ptr failure) {
                    if (picture) APut(picture.get());
                    else NotePictureFailure(fill, ALink, failure);
                });
}

void T_FrmBaseTemplateForm::NotePictureFailure(int AFill, const QString& ALink, std::exception_ptr AFailure) {
    if (AFill != FFillNumber) return;
    // Noted before the next test, so that a link is remembered even when its failure is not shown:
    // further items with it keep the placeholder without another fetch.
    FFailedPictureLinks.insert(ALink);
    if (FPictureFailureReported || FPictureFailure) return;
    // A failure during the fill is held back until ReportPictureFailure shows it.
    if (FFilling) {
        FPictureFailure = AFailure;
        return;
    }
    FPictureFailureReported = true;
    ReportToUser(AFailure, this);
}

void T_FrmBaseTemplateForm::ReportPictureFailure() {
    if (!FPictureFailure) return;
    FPictureFailureReported = true;
    // The exchange empties the field before the handler runs, so a second call finds nothing to
    // report.
    ReportToUser(std::exchange(FPictureFailure, nullptr), this);
}

void T_FrmBaseTemplateForm::OpenListPicture(const QString& ALink) {
    // A picture that cannot be had raises its error to the user; nothing
    // is written then.
    FetchBitmap(ListPictureOpenLink(ALink), QString(), this,
                [this](std::unique_ptr<TBitmap> picture, std::exception_ptr failure) {
                    if (failure) return ReportToUser(failure, this);
                    if (!picture || picture->Width() == 0) return;
                    const QString folder = ListScreenAssetsPath();
                    QDir().mkpath(folder);
                    // The name is fixed, so each opened picture replaces the one before it.
                    const QString path = QDir(folder).filePath(QStringLiteral("imageTemp.jpg"));
                    picture->SaveToFile(path);
                    TShellOpen::Open(path);
                });
}

} // namespace kv
