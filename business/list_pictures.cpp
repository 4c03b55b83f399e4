// The pictures of a list's items: loaded through the shared picture cache
// with a placeholder for one that cannot be had, and opened full size with
// the desktop's program.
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

QString ListScreenAssetsPath() {
    const QString& path = ListAssetsPathSetting();
    return path.isEmpty() ? DefaultAssetsFolder() : path;
}

TBitmap* T_FrmBaseTemplateForm::ItemPicture(const QString& ALink) {
    if (!FFailedPictureLinks.contains(ALink)) {
        try {
            return GetBitmap(ALink);
        } catch (...) {
            FFailedPictureLinks.insert(ALink);
            if (!FPictureFailure) FPictureFailure = std::current_exception();
        }
    }
    auto* placeholder = new TBitmap;
    placeholder->SetImage(ListPicturePlaceholder());
    return placeholder;
}

void T_FrmBaseTemplateForm::ReportPictureFailure() {
    FFailedPictureLinks.clear();
    if (!FPictureFailure) return;
    const std::exception_ptr failure = std::exchange(FPictureFailure, nullptr);
    try {
        std::rethrow_exception(failure);
    } catch (...) {
        Application()->HandleException(this);
    }
}

void T_FrmBaseTemplateForm::OpenListPicture(const QString& ALink) {
    // A picture that cannot be had raises its error to the user; nothing
    // is written then.
    const std::unique_ptr<TBitmap> picture(GetBitmap(ListPictureOpenLink(ALink)));
    if (!picture || picture->Width() == 0) return;
    const QString folder = ListScreenAssetsPath();
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(QStringLiteral("imageTemp.jpg"));
    picture->SaveToFile(path);
    TShellOpen::Open(path);
}

} // namespace kv
