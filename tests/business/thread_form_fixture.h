#pragma once
// The thread form as the client reaches it: a project script opens the
// products list in fdtSingle (the stand-in's shop project, whose THREADS
// parameters set the form's inputs, captions, options and hooks) and a tap
// on Bolt (P1) opens the form through the list's selection route. The
// thread form is installed as the client's start-up installs it; the
// detail form's route is a recorder, the task's sleep, the dialogs, the
// picture file and the desktop's opener are answered and recorded.

#include "app/map_sources.h"
#include "business/list_screen_routes.h"
#include "business/thread_form.h"
#include "cloud/forms/template_screen.h"
#include "platform/packs/map_image_loader.h"
#include "platform/ui/bitmap.h"
#include "platform/ui/buttons.h"
#include "platform/ui/image.h"
#include "platform/ui/list_view.h"
#include "platform/ui/os_launcher.h"
#include "platform/rtl/threads.h"
#include "shell/result_frames.h"
#include "tests/business/list_screen_support.h"
#include "tests/support/spin_until.h"
#include "wrappers/ui/image_chooser.h"
#include "wrappers/ui/pro_family.h"
#include "wrappers/ui/skin_edit_wrapper.h"

#include <QImage>
#include <QThreadPool>

namespace kv::test {

// The sleeps of post tasks, in order.
inline QStringList& ThreadSleeps() {
    static QStringList sleeps;
    return sleeps;
}
inline void RecordThreadSleep(int ms) {
    ThreadSleeps() << QStringLiteral("sleep %1").arg(ms);
}

struct TOpenedDocuments : TOsLauncher {
    QStringList Opened;
    TOsLauncher* Previous = SetOsLauncher(this);
    ~TOpenedDocuments() override { SetOsLauncher(Previous); }
    void OpenAddress(const QString& AAddress) override { Opened << AAddress; }
};

class ThreadFormTest : public ListScreenTest {
protected:
    void SetUp() override {
        ListScreenTest::SetUp();
        Adjust([this](TCloudSettings& s) {
            s.MediaBaseUrl = World->Url(QString());
            // The place's map draws the stand-in's tiles and pin.
            s.MapTileUrlTemplate = World->Url(QStringLiteral("/tiles/{z}/{x}/{y}.png"));
            s.MapPinIconHost = World->Url(QString());
        });
        InstallMapSources();
        TKvaApp* app = AppObject();
        app->FAppFilesPath = FFiles.path() + QLatin1Char('/');
        app->FAppBasePath = FFiles.path() + QLatin1Char('/');
        PlaceShopPictures(app->FAppFilesPath);
        FSavedShower = SetThreadFormShower(nullptr);
        InstallThreadForm();
        ListScreenRoutes().ShowTemplateDetail = [this](TCommonCustomForm* AForm, bool AMyProfile) {
            Details.push_back({AForm, AMyProfile});
        };
        ThreadSleeps().clear();
        FPreviousSleep = SetSleepProc(&RecordThreadSleep);
    }
    void TearDown() override {
        // A post's task may still hand its last step over.
        SpinUntil([] { return TaskPool().activeThreadCount() == 0; });
        ReleaseImageChooser();
        FreeThreadForm();
        // The map's fetches answer a map that is gone.
        TaskPool().waitForDone();
        SpinUntil([] { return !CheckSynchronize(); });
        SetSleepProc(FPreviousSleep);
        SetMapSources(TMapSources());
        SetThreadFormShower(FSavedShower);
        ListScreenTest::TearDown();
    }

    // The script opens the products list, Bolt is tapped, and the step runs
    // on the thread form; later steps serve the lists the step opens.
    void OnThreadForm(const std::function<void(TFrmThread*)>& step,
                      std::vector<std::function<void(T_FrmBaseTemplateForm*)>> pickers = {}) {
        std::vector<std::function<void(T_FrmBaseTemplateForm*)>> steps{[&](T_FrmBaseTemplateForm* list) {
            Tap(list, 0);
            ASSERT_TRUE(SpinUntil([] { return ThreadForm() && ThreadForm()->Visible(); })) << "no thread form";
            step(ThreadForm());
        }};
        for (auto& picker : pickers) steps.push_back(std::move(picker));
        Run(QStringLiteral("begin Kavrena.OpenForm(ftProducts, fdtSingle, froReadOnly, ffoNoFilter); end."), steps);
    }
    // Presses the list's item beside its objects, as a user's mouse does.
    static void Tap(T_FrmBaseTemplateForm* list, int index) { TapItem(list, index); }
    // Presses Post and waits for its task.
    static void Post(TFrmThread* form) {
        form->BtnPostThread->Click();
        SpinUntil([] { return TaskPool().activeThreadCount() == 0; });
        CheckSynchronize();
    }
    nlohmann::json Thread(const std::string& guid) const {
        for (const auto& row : Table("t_Threads"))
            if (row.value("Thread_GUID", nlohmann::json()) == guid) return row;
        return nlohmann::json();
    }
    // The threads the last saves wrote, in order (their JSON texts).
    QStringList SavedThreadJson() const {
        QStringList out;
        for (const auto& c : World->Calls())
            if (c.value("proc", "") == "PrgProc_SG_Cloud_InsertUpdatePThread" && c.contains("args"))
                out << QString::fromStdString(c["args"].back().get<std::string>());
        return out;
    }
    // A JPEG the picture chooser's file dialog hands over.
    QString PictureFile(const char* name, Qt::GlobalColor colour) const {
        QImage image(32, 20, QImage::Format_RGB32);
        image.fill(colour);
        const QString path = FFiles.filePath(QLatin1String(name));
        image.save(path, "JPG");
        return path;
    }
    // A tap on the pictures, the file from the gallery, OK.
    void ChoosePicture(TFrmThread* form, const QString& file) {
        form->ImgPlayer->Click();
        TFrameImageChooser* chooser = ActiveImageChooser();
        ASSERT_NE(chooser, nullptr);
        Dialogs.AnswerFiles(true, {file});
        chooser->ImgSelectFromGalleryClick(chooser->ImgSelectFromGallery);
        chooser->ImgOkayClick(chooser->ImgOkay);
    }
    // Which hooks of the project ran (their marks), and clears them.
    QString TakeMarks() {
        const QString marks = Caught();
        AppObject()->FGlobalVariableString.clear();
        return marks;
    }

    struct TDetailCall {
        TCommonCustomForm* Form;
        bool MyProfile;
    };
    std::vector<TDetailCall> Details;

private:
    QTemporaryDir FFiles;
    TThreadFormShower FSavedShower;
    TSleepProc FPreviousSleep = nullptr;
};

} // namespace kv::test
