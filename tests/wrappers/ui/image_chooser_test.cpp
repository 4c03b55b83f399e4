// The picture chooser over a form: photos from a stand-in camera, files
// through the dialog provider, the permission requests, deleting, OK in
// both modes and the one-chooser rule.

#include "platform/base/device_info.h"
#include "platform/packs/skin_picture.h"
#include "platform/rtl/string_list.h"
#include "platform/ui/bitmap.h"
#include "platform/ui/camera_capture.h"
#include "platform/ui/dialog_answers.h"
#include "platform/ui/file_dialogs.h"
#include "platform/ui/image.h"
#include "tests/platform/ui/ui_test_support.h"
#include "tests/wrappers/ui/pro_fixture.h"
#include "wrappers/ui/image_chooser.h"
#include "wrappers/ui/plain_wrappers.h"
#include "wrappers/ui/pro_family.h"

#include <QTemporaryDir>

using namespace kv;

namespace {

// A camera that hands out the pictures it was given, in order.
class TQueuedPictures final : public TPictureSource {
public:
    // Installs itself as the picture source for its lifetime and puts the previous one back when
    // destroyed, so a test cannot leave its camera behind for the next.
    TQueuedPictures() { FPrevious = SetPictureSource(this); }
    ~TQueuedPictures() override { SetPictureSource(FPrevious); }
    void Queue(int width, int height, Qt::GlobalColor colour = Qt::red) {
        QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
        image.fill(colour);
        FPictures.push_back(image);
    }
    void TakePicture(const TTaken& taken, const TFailed& failed) override {
        // An empty queue plays the device without a camera: the failure callback runs and the
        // taken one does not.
        if (FPictures.empty()) return failed(QStringLiteral("No camera found"));
        const QImage next = FPictures.front();
        // Taken off the queue before the callback runs, so a callback that asks for another
        // picture gets the next one.
        FPictures.erase(FPictures.begin());
        taken(next);
    }

private:
    std::vector<QImage> FPictures;
    TPictureSource* FPrevious;
};

// Answers every request with a grant per permission and keeps what was asked.
class TRecordingPermissions final : public TPermissionsService {
public:
    // Swaps itself in and back out in the same way as the camera above.
    TRecordingPermissions() { FPrevious = TPlatformServices::SetPermissions(this); }
    ~TRecordingPermissions() override { TPlatformServices::SetPermissions(FPrevious); }
    bool IsPermissionGranted(const QString&) override { return Grant; }
    void RequestPermissions(const QStringList& permissions, const TRequestResult& onResult,
                            const TRationale&) override {
        // Notes how many permissions were asked for, then answers before returning, with one
        // status for each. As the camera answers at once too, a click on the camera button is
        // complete when its handler returns.
        Counts.push_back(int(permissions.size()));
        onResult(permissions, std::vector<TPermissionStatus>(
                                  permissions.size(), Grant ? TPermissionStatus::Granted : TPermissionStatus::Denied));
    }
    bool Grant = true;
    std::vector<int> Counts;

private:
    TPermissionsService* FPrevious;
};

class ImageChooser : public test::ProForm {
protected:
    // The chooser goes first, while the form, the camera and the permissions it works with still
    // exist. The OS version is shared by the whole process, so a changed one would reach later
    // tests.
    void TearDown() override {
        ReleaseImageChooser();
        DeviceInfo().OSVersion = FSavedVersion;
    }
    // Showing replaces a chooser that is already open, so a pointer from an earlier call must not
    // be used after this one.
    TFrameImageChooser* ForImage() {
        ShowImageChooserForImage(Form.get(), Target);
        return ActiveImageChooser();
    }
    // Calls the click handler directly. Each round uses up one queued picture, or reports a
    // missing camera once the queue is empty.
    void Snap(TFrameImageChooser* chooser, int times = 1) {
        for (int i = 0; i < times; ++i) chooser->ImgCaptureFromCameraClick(chooser->ImgCaptureFromCamera);
    }

    TKvImage* Target = Make<TKvImage>();
    TQueuedPictures Camera;
    TRecordingPermissions Permissions;
    // Read when the fixture is built, before a test can change it.
    QString FSavedVersion = DeviceInfo().OSVersion;
};

TEST_F(ImageChooser, PhotosWiderThan1024AreScaledAndNamedByTheirIndex) {
    TFrameImageChooser* chooser = ForImage();
    ASSERT_NE(chooser, nullptr);
    EXPECT_TRUE(chooser->Visible());
    EXPECT_EQ(chooser->Parent(), Form.get());
    EXPECT_EQ(chooser->OpenDialog1->Filter(), "jpeg|*.jpg;*.jpeg|bitmap|*.bmp");
    // The three sizes lie far above the limit, exactly on it and one pixel over it.
    Camera.Queue(3000, 2000);
    Camera.Queue(1024, 300);
    Camera.Queue(1025, 1000);
    Snap(chooser, 3);
    ASSERT_EQ(chooser->KvOrImageList->Count(), 3);
    const TBitmap* first = chooser->KvOrImageList->Items(0)->Bitmap();
    EXPECT_EQ(first->Width(), 1024);
    // The height is divided by the same factor as the width: 3000 / 1024 is about 2.93, and 2000 /
    // 2.93 is 682.7, rounded to 683.
    EXPECT_EQ(first->Height(), 683);
    EXPECT_EQ(chooser->KvOrImageList->Items(1)->Bitmap()->Width(), 1024) << "exactly 1024 stays";
    EXPECT_EQ(chooser->KvOrImageList->Items(1)->Bitmap()->Height(), 300);
    EXPECT_EQ(chooser->ImageNames(), (QStringList{"Photo0", "Photo1", "Photo2"}));
    // The viewer moves to the newest picture, which is the one OK hands over below.
    EXPECT_EQ(chooser->ImgPlayer->ImageIndex(), 2);
    EXPECT_EQ(chooser->RawBitmap()->Width(), 1024);

    // OK hands the last picture to the image; no camera leaves a message.
    TAnsweringDialogs dialogs;
    // The queue is empty by now, so this click fails: a message appears, and the list and the
    // shown picture stay as they were.
    Snap(chooser);
    EXPECT_EQ(dialogs.Texts(), QStringList{"No camera found"});
    EXPECT_EQ(chooser->KvOrImageList->Count(), 3);
    chooser->ImgOkayClick(chooser->ImgOkay);
    EXPECT_FALSE(chooser->Visible());
    EXPECT_EQ(Target->Bitmap()->Width(), 1024);
    EXPECT_EQ(Target->Bitmap()->Height(), 999) << "1000 / (1025 / 1024), rounded";
    EXPECT_EQ(Target->Tag(), 1) << "the image holds a new picture";
}

TEST_F(ImageChooser, ALargePhotoIsScaledIntoTheAreaBetweenTheBars) {
    // A narrow, tall form, so that a square photo is limited by the width and not by the height
    // between the bars.
    Form->SetClientWidth(400);
    Form->SetClientHeight(700);
    TFrameImageChooser* chooser = ForImage();
    ASSERT_NE(chooser, nullptr);
    Camera.Queue(1024, 1024); // far taller than the area between the bars
    Snap(chooser);
    const QImage shot = test::Render(Form.get());
    const QColor bar(0x00, 0xB2, 0x82), red(Qt::red);
    const float bottom = chooser->RecBottomBar->LocalToAbsolute({0, 0}).Y;
    const TRectF player = chooser->ImgPlayer->AbsoluteRect();
    // The photo is wider and taller than the form, so drawn at full size it would cover both bars.
    // These two points lie inside them.
    EXPECT_TRUE(test::Near(test::PixelAt(shot, 200, 25), bar, 8)) << "the top bar stays drawn";
    EXPECT_TRUE(test::Near(test::PixelAt(shot, 130, int(bottom) + 30), bar, 8)) << "so does the bottom bar";
    // Whole and centred: a square as wide as the form, its top and bottom
    // rows inside the viewer's area.
    ASSERT_GT(player.Height(), 400);
    const int mid = int(player.CenterPoint().Y);
    // Scaled to the form's width of 400, the square reaches 200 above and below the middle. 190 is
    // thus just inside its edges, and so is column 3 on the left.
    EXPECT_TRUE(test::Near(test::PixelAt(shot, 200, mid - 190), red, 8));
    EXPECT_TRUE(test::Near(test::PixelAt(shot, 200, mid + 190), red, 8));
    EXPECT_TRUE(test::Near(test::PixelAt(shot, 3, mid), red, 8));
}

TEST_F(ImageChooser, TheOSVersionDecidesHowManyPermissionsTheCameraAsksFor) {
    // Versions 13 to 17 ask for one permission, with or without further parts after the first
    // number. The neighbours 12 and 18 ask for three, and so do a text that does not start with a
    // number and an empty version.
    const struct {
        const char* version;
        int asked;
    } rows[] = {{"14.2", 1}, {"13", 1}, {"17.0.1", 1}, {"12.1", 3}, {"18", 3}, {"Debian GNU/Linux 12", 3}, {"", 3}};
    TFrameImageChooser* chooser = ForImage();
    for (const auto& row : rows) {
        // The version is changed while the chooser is open, so it has to be read at each click and
        // not once when the chooser is made.
        DeviceInfo().OSVersion = QString::fromLatin1(row.version);
        Camera.Queue(10, 10);
        Snap(chooser);
        EXPECT_EQ(Permissions.Counts.back(), row.asked) << row.version;
    }
    // Every row also took its picture, so the number of permissions does not affect the result as
    // long as they are granted.
    EXPECT_EQ(chooser->KvOrImageList->Count(), int(std::size(rows)));

    TAnsweringDialogs dialogs;
    // With the request denied the camera is not reached: the message is about permissions and the
    // count does not grow, although a picture is waiting in the queue.
    Permissions.Grant = false;
    Camera.Queue(10, 10);
    Snap(chooser);
    EXPECT_EQ(dialogs.Texts(), QStringList{"Cannot take picture because the required permissions are not granted"});
    EXPECT_EQ(chooser->KvOrImageList->Count(), int(std::size(rows)));
}

TEST_F(ImageChooser, AFileIsNamedByItsPathAndAnUnreadableOneAddsNothing) {
    QTemporaryDir dir;
    // The broken file has an extension the filter accepts, so it gets as far as loading and fails
    // there.
    const QString good = dir.filePath("kitten.bmp"), bad = dir.filePath("broken.jpg");
    TBitmap picture(40, 30);
    picture.Clear(AlphaColor(0xFF0000FFu));
    picture.SaveToFile(good);
    QFile junk(bad);
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("no picture");
    junk.close();

    TAnsweringDialogs dialogs;
    TFrameImageChooser* chooser = ForImage();
    // The answer has to be set before the click, because the dialog is answered while the handler
    // runs.
    dialogs.AnswerFiles(true, {good});
    chooser->ImgSelectFromGalleryClick(chooser->ImgSelectFromGallery);
    dialogs.AnswerFiles(true, {bad});
    // The loading error leaves the handler, and it must do so before a name is added; otherwise
    // names and pictures would no longer match.
    EXPECT_THROW(chooser->ImgSelectFromGalleryClick(chooser->ImgSelectFromGallery), EBitmapLoadingFailed);
    // A cancelled dialog adds nothing and raises nothing.
    dialogs.AnswerFiles(false);
    chooser->ImgSelectFromGalleryClick(chooser->ImgSelectFromGallery);
    // Three openings leave one name, the full path of the readable file.
    EXPECT_EQ(chooser->ImageNames(), QStringList{good});
    EXPECT_EQ(dialogs.Requests()[0].Filter, "jpeg|*.jpg;*.jpeg|bitmap|*.bmp");
    chooser->ImgOkayClick(chooser->ImgOkay);
    EXPECT_EQ(Target->Bitmap()->Width(), 40);

    // Close leaves the target alone; OK without a picture empties it.
    chooser = ForImage();
    Camera.Queue(10, 10);
    Snap(chooser);
    chooser->ImgCloseFrameClick(chooser->ImgCloseFrame);
    EXPECT_FALSE(chooser->Visible());
    // Closing also empties the chooser's own picture, while the target keeps the 40 pixel wide one
    // it got earlier.
    EXPECT_TRUE(chooser->RawBitmap()->IsEmpty());
    EXPECT_EQ(Target->Bitmap()->Width(), 40);
    chooser = ForImage();
    // This chooser has no picture, and OK still writes to the target: it clears it, which is how a
    // user removes a picture.
    chooser->ImgOkayClick(chooser->ImgOkay);
    EXPECT_TRUE(Target->Bitmap()->IsEmpty());
}

TEST_F(ImageChooser, DeletingKeepsPicturesAndNamesInStep) {
    TFrameImageChooser* chooser = ForImage();
    Camera.Queue(10, 10);
    // The queued picture has not been taken yet, so the list is empty and the click must do
    // nothing.
    chooser->BtnDeleteRecordClick(chooser->BtnDeleteRecord); // nothing to delete
    Snap(chooser);
    chooser->BtnDeleteRecordClick(chooser->BtnDeleteRecord);
    EXPECT_EQ(chooser->KvOrImageList->Count(), 0);
    EXPECT_TRUE(chooser->ImageNames().isEmpty());

    // The widths 11, 12 and 13 identify the pictures after the deletions.
    Camera.Queue(11, 10);
    Camera.Queue(12, 10);
    Camera.Queue(13, 10);
    Snap(chooser, 3); // Photo0, Photo1, Photo2 (their indices in the viewer)
    chooser->ImgPlayer->SetImageIndex(0);
    // Removes the 11 wide picture with Photo0. The viewer then shows the last one left, so the
    // second click removes the 13 wide picture with Photo2, and the middle pair remains. Both
    // lists must lose the same index each time.
    chooser->BtnDeleteRecordClick(chooser->BtnDeleteRecord);
    chooser->BtnDeleteRecordClick(chooser->BtnDeleteRecord); // now the last one is shown
    ASSERT_EQ(chooser->KvOrImageList->Count(), 1);
    EXPECT_EQ(chooser->KvOrImageList->Items(0)->Bitmap()->Width(), 12);
    EXPECT_EQ(chooser->ImageNames(), QStringList{"Photo1"});
}

TEST_F(ImageChooser, ListModePreloadsTheTargetAndOKGivesItItsOwnPictures) {
    auto* pictures = new TKvProImageList(Form.get());
    TStringList names;
    // The widths serve as identities again: 21 is front, 22 has no name and 23 is back.
    for (int width : {21, 22, 23}) pictures->Add()->Bitmap()->SetSize(width, 5);
    names.AddObject("front", pictures->Items(0));
    names.AddObject("", pictures->Items(1)); // a name without a picture
    names.AddObject("back", pictures->Items(2));
    int afterOk = 0;
    // Counts the calls and keeps the sender. The event is bound to this object's address, so it
    // has to live until the chooser is done with it.
    struct TAfterOk {
        int* Count;
        TObject* Sender = nullptr;
        void Run(TObject* sender) {
            ++*Count;
            Sender = sender;
        }
    } after{&afterOk};
    ShowImageChooserForImageList(Form.get(), pictures, &names, TNotifyEvent::Bind<&TAfterOk::Run>(&after));
    TFrameImageChooser* chooser = ActiveImageChooser();
    // The picture with the empty name is skipped but its name is kept, so the chooser holds two
    // pictures, 21 and 23 wide, for three names.
    ASSERT_EQ(chooser->KvOrImageList->Count(), 2);
    EXPECT_EQ(chooser->KvOrImageList->Items(1)->Bitmap()->Width(), 23) << "picture i of the target";
    EXPECT_EQ(chooser->ImageNames(), (QStringList{"front", "", "back"}));

    // The new photo is named by its index among the pictures, not among the names: two are loaded,
    // so it becomes Photo2.
    Camera.Queue(30, 5);
    Snap(chooser);
    chooser->ImgPlayer->SetImageIndex(0);
    chooser->BtnDeleteRecordClick(chooser->BtnDeleteRecord); // "front" and its picture
    // OK empties the target list and fills it with the chooser's pictures, here 23 and 30 wide,
    // then ties the names to the new objects. The old pictures are gone, so a name that kept its
    // old object would point at freed memory.
    chooser->ImgOkayClick(chooser->ImgOkay);
    EXPECT_EQ(afterOk, 1);
    EXPECT_EQ(after.Sender, chooser->ImgOkay);
    EXPECT_EQ(pictures->Tag(), 1);
    ASSERT_EQ(pictures->Count(), 2);
    // One more name than pictures: the entry without a picture survives the round trip.
    ASSERT_EQ(names.Count(), 3);
    EXPECT_EQ(names.Strings(0), "");
    EXPECT_EQ(names.Strings(1), "back");
    EXPECT_EQ(names.Strings(2), "Photo2");
    EXPECT_EQ(names.Objects(0), nullptr) << "its object went with the old pictures";
    EXPECT_EQ(names.Objects(1), pictures->Items(0));
    EXPECT_EQ(names.Objects(2), pictures->Items(1));

    // The target's objects outlive the chooser.
    ReleaseImageChooser();
    EXPECT_EQ(ActiveImageChooser(), nullptr);
    // The cast relies on the names' objects being the list's items, as checked above. Reading the
    // widths after the release shows that the target has pictures of its own and does not borrow
    // the chooser's.
    auto* back = static_cast<TSkinPicture*>(names.Objects(1));
    EXPECT_EQ(back->Bitmap()->Width(), 23);
    EXPECT_EQ(static_cast<TSkinPicture*>(names.Objects(2))->Bitmap()->Width(), 30);
}

TEST_F(ImageChooser, ASecondChooserReleasesTheFirstAndAFreedOneIsForgotten) {
    TFrameImageChooser* first = ForImage();
    ASSERT_NE(first, nullptr);
    Camera.Queue(10, 10);
    Snap(first);
    auto* other = Make<TKvImage>();
    // This frees the first chooser, so its pointer is not used from here on.
    ShowImageChooserForImage(Form.get(), other);
    int choosers = 0;
    // The form's components are counted by class, which would also find a chooser that was hidden
    // but not freed.
    for (int i = 0; i < Form->ComponentCount(); ++i) choosers += Form->Components(i)->InheritsFrom(TFrameImageChooser::StaticClass());
    EXPECT_EQ(choosers, 1) << "the first one is gone";
    EXPECT_EQ(ActiveImageChooser()->KvOrImageList->Count(), 0);
    EXPECT_TRUE(Target->Bitmap()->IsEmpty()) << "the first one's target is not touched";

    // Its form frees the chooser, and the next showing does not free it again.
    TObject::Free(ActiveImageChooser());
    // The global pointer has to be cleared when the chooser is freed from outside; otherwise the
    // next showing would free it a second time.
    EXPECT_EQ(ActiveImageChooser(), nullptr);
    TFrameImageChooser* third = ForImage();
    TObject::Free(Target); // a target freed while the chooser is open
    // The freed image is dropped from the fixture as well. OK must notice that its target is gone
    // and still close.
    Target = nullptr;
    third->ImgOkayClick(third->ImgOkay);
    EXPECT_FALSE(third->Visible());
}

} // namespace
