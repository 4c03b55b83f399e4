// The application object's pictures: saving GlobalBitmap to a file, a
// picture from an address into a bitmap, the picture chooser.

#include "environment/app_shell_hooks.h"
#include "environment/application_object.h"
#include "environment/script_environment.h"
#include "environment/script_paths.h"
#include "platform/base/localization.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/threads.h"
#include "platform/ui/bitmap.h"

#include <QFileInfo>

namespace kv {

namespace {

// The formats a script may save in, by the file's extension.
bool IsSavablePictureName(const QString& fileName) {
    const QString extension = QFileInfo(fileName).suffix().toLower();
    for (const char* known : {"png", "jpg", "jpeg", "bmp"})
        if (extension == QLatin1String(known)) return true;
    return false;
}

} // namespace

void TKvaApp::GlobalBitmapSaveToFile(const QString& aFileName) {
    auto* bitmap = ObjectAs<TBitmap>(FGlobalBitmap);
    if (!bitmap) {
        // The message box belongs to the user-interface thread.
        const QString text = LocalizeText(QStringLiteral("Saving Bitmap is Null|Kaydederken Resim Yok"));
        TThread::Synchronize(nullptr, [text] { ShowEnvironmentMessage(text); });
        return;
    }
    const QString path = ScriptPath(aFileName);
    if (!IsSavablePictureName(path))
        throw Exception(
            QStringLiteral("Pictures are saved as PNG, JPEG or BMP files, not as \"%1\"").arg(aFileName));
    bitmap->SaveToFile(path);
}

void TKvaApp::UrlImageDownLoad(const QString& LocalPath, const QString& AUrl, TBitmap* OnImage,
                               const QString& OnDownloadedEvent) {
    (void)OnDownloadedEvent;
    const auto& load = AppShellHooks().LoadImageFile;
    if (!load) throw Exception(QStringLiteral("Picture downloads are not available in this client"));
    load(ScriptPath(LocalPath), AUrl, OnImage);
}

void TKvaApp::ImageChooser(TComponent* Sender, TComponent* ImageViewer) {
    const auto& choose = AppShellHooks().ImageChooser;
    if (!choose) throw Exception(QStringLiteral("The picture chooser is not available in this client"));
    choose(Sender, ImageViewer);
}

} // namespace kv
