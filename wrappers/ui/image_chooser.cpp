/*
 * Builds a picture-choosing overlay in code, gathers pictures from a file or the camera, and
 * copies them to a target on OK. Each picture lives in KvOrImageList, while FImageList holds its
 * name with a pointer to that picture; deleting and OK match the two by pointer, not by position.
 * ImgContainer holds the latest picture for a single-image target. The show routines replace the
 * chooser kept in one shared slot, set its targets and make it visible, which empties the preview.
 * Permission and camera answers arrive through callbacks that first check whether the chooser
 * still lives.
 */
#include "wrappers/ui/image_chooser.h"

#include "platform/base/device_info.h"
#include "platform/packs/skin_material.h"
#include "platform/packs/skin_picture.h"
#include "platform/rtl/reflection_builder.h"
#include "platform/rtl/string_list.h"
#include "platform/ui/bitmap.h"
#include "platform/ui/buttons.h"
#include "platform/ui/camera_capture.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/file_dialogs.h"
#include "platform/ui/image.h"
#include "platform/ui/layouts.h"
#include "platform/ui/shapes.h"
#include "platform/ui/style_book.h"
#include "wrappers/ui/plain_wrappers.h"
#include "wrappers/ui/pro_family.h"

#include <QPainter>
#include <cmath>

namespace kv {

namespace {

constexpr TAlphaColor kChooserBarColour = AlphaColor(0xFF00B282u);
// Wider photos are scaled down to this width in pixels; the height has no limit of its own.
constexpr int kChooserMaxPhotoWidth = 1024;

// Returns a reference to the one shared pointer, so the destructor and ReleaseImageChooser can
// clear it in place. It does not own the chooser.
TFrameImageChooser*& ActiveChooserSlot() {
    static TFrameImageChooser* active = nullptr;
    return active;
}

// The bar buttons' pictures: white glyphs on the bars' green.
enum class TChooserIcon { Okay, Gallery, Camera, Close };

// Draws the glyph on a transparent 40 by 40 canvas, so all coordinates below lie within 0 to 40.
void PaintChooserIcon(TBitmap* target, TChooserIcon icon) {
    QImage image(40, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    switch (icon) {
    case TChooserIcon::Okay: p.drawPolyline(QPolygonF({{9, 21}, {17, 29}, {31, 11}})); break;
    case TChooserIcon::Close:
        p.drawLine(QPointF(11, 11), QPointF(29, 29));
        p.drawLine(QPointF(29, 11), QPointF(11, 29));
        break;
    case TChooserIcon::Gallery:
        p.drawRect(QRectF(7, 9, 26, 22));
        p.drawPolyline(QPolygonF({{9, 29}, {17, 19}, {23, 25}, {27, 21}, {31, 27}}));
        break;
    case TChooserIcon::Camera:
        PaintStyleGlyph(&p, TStyleGlyph::Camera, TRectF(0, 0, 40, 40), AlphaColor(0xFFFFFFFFu));
        break;
    }
    // Painting ends before the bitmap takes the image, so the image is complete and no painter is
    // still active on it.
    p.end();
    target->SetImage(image);
}

// The name is read as Latin-1, so pass plain literals. Only the width is set, since an icon
// aligned left or right takes its height from the bar.
TImage* MakeChooserIcon(TComponent* owner, TFmxObject* parent, const char* name, TAlignLayout align,
                        TChooserIcon icon) {
    auto* image = new TImage(owner);
    image->SetName(QString::fromLatin1(name));
    image->SetParent(parent);
    image->SetAlign(align);
    image->SetWidth(50);
    PaintChooserIcon(image->Bitmap(), icon);
    return image;
}

TRectangle* MakeChooserRectangle(TComponent* owner, TFmxObject* parent, const char* name, TAlignLayout align,
                                 TAlphaColor colour) {
    auto* rectangle = new TRectangle(owner);
    rectangle->SetName(QString::fromLatin1(name));
    rectangle->SetParent(parent);
    rectangle->SetAlign(align);
    rectangle->Fill()->SetColor(colour);
    rectangle->Stroke()->SetKind(TBrushKind::None);
    return rectangle;
}

// The camera asks for fewer permissions on these versions.
bool CameraAloneForOSVersion(const QString& version) {
    // Only the first two characters count: "13.1" gives "13" and matches, while "9.0" gives "9."
    // and does not.
    const QString head = version.left(2);
    for (const char* v : {"13", "14", "15", "16", "17"})
        if (head == QLatin1String(v)) return true;
    return false;
}

} // namespace

TFrameImageChooser::TFrameImageChooser(TComponent* AOwner)
    : TFrame(AOwner), FRawBitmap(std::make_unique<TBitmap>()), FImageList(std::make_unique<TStringList>()) {
    // Hidden before the design exists: VisibleChanged touches ImgContainer when the frame is
    // visible, and that child has not been created yet.
    SetVisible(false);
    MakeDesign();
}

// The alive flag goes down first, so a late permission or camera answer does nothing. The slot is
// cleared only if it still points here, because it may already hold another chooser. Setting null
// targets withdraws the free notifications.
TFrameImageChooser::~TFrameImageChooser() {
    *FAlive = false;
    if (ActiveChooserSlot() == this) ActiveChooserSlot() = nullptr;
    SetTargets(nullptr, nullptr, nullptr);
}

void TFrameImageChooser::MakeDesign() {
    using F = TFrameImageChooser;
    SetWidth(516);
    SetHeight(618);
    OpenDialog1 = new TOpenDialog(this);
    OpenDialog1->SetName(QStringLiteral("OpenDialog1"));
    OpenDialog1->SetFilter(QStringLiteral("jpeg|*.jpg;*.jpeg|bitmap|*.bmp"));

    // Created first, so it lies behind the bars and the body that follow.
    RecBG = MakeChooserRectangle(this, this, "RecBG", TAlignLayout::Contents, AlphaColor(0xFF000000u));
    RecBG->SetOpacity(0.9f);

    RecTopBar = MakeChooserRectangle(this, this, "RecTopBar", TAlignLayout::Top, kChooserBarColour);
    RecTopBar->SetHeight(50);
    ImgCloseFrame = MakeChooserIcon(this, RecTopBar, "ImgCloseFrame", TAlignLayout::Right, TChooserIcon::Close);
    ImgCloseFrame->OnClick = TNotifyEvent::Bind<&F::ImgCloseFrameClick>(this);
    // This button stays hidden and serves as a holder: ShowImageChooserForImageList puts the
    // caller's handler in its OnClick, and ImgOkayClick calls it from there.
    BtnAfterOkey = new TButton(this);
    BtnAfterOkey->SetName(QStringLiteral("BtnAfterOkey"));
    BtnAfterOkey->SetParent(RecTopBar);
    BtnAfterOkey->SetVisible(false);

    RecBottomBar = MakeChooserRectangle(this, this, "RecBottomBar", TAlignLayout::Bottom, kChooserBarColour);
    RecBottomBar->SetHeight(60);
    ImgOkay = MakeChooserIcon(this, RecBottomBar, "ImgOkay", TAlignLayout::Right, TChooserIcon::Okay);
    ImgOkay->OnClick = TNotifyEvent::Bind<&F::ImgOkayClick>(this);
    ImgSelectFromGallery =
        MakeChooserIcon(this, RecBottomBar, "ImgSelectFromGallery", TAlignLayout::Left, TChooserIcon::Gallery);
    ImgSelectFromGallery->OnClick = TNotifyEvent::Bind<&F::ImgSelectFromGalleryClick>(this);
    ImgCaptureFromCamera =
        MakeChooserIcon(this, RecBottomBar, "ImgCaptureFromCamera", TAlignLayout::Left, TChooserIcon::Camera);
    ImgCaptureFromCamera->OnClick = TNotifyEvent::Bind<&F::ImgCaptureFromCameraClick>(this);
    BtnDeleteRecord = new TSpeedButton(this);
    BtnDeleteRecord->SetName(QStringLiteral("BtnDeleteRecord"));
    BtnDeleteRecord->SetParent(RecBottomBar);
    BtnDeleteRecord->SetAlign(TAlignLayout::Center);
    BtnDeleteRecord->SetBounds(0, 0, 80, 36);
    BtnDeleteRecord->SetText(QStringLiteral("Delete"));
    BtnDeleteRecord->SetHint(QStringLiteral("Delete"));
    BtnDeleteRecord->OnClick = TNotifyEvent::Bind<&F::BtnDeleteRecordClick>(this);

    // Has no fill, so the dark RecBG shows through around the picture.
    RecBody = MakeChooserRectangle(this, this, "RecBody", TAlignLayout::Client, TAlphaColors::Null);
    RecBody->Fill()->SetKind(TBrushKind::None);
    // Kept hidden as a buffer: it holds the latest picked or taken picture, which ImgOkayClick
    // copies to a single-image target. What the user sees is ImgPlayer in the same area.
    ImgContainer = new TImage(this);
    ImgContainer->SetName(QStringLiteral("ImgContainer"));
    ImgContainer->SetParent(RecBody);
    ImgContainer->SetAlign(TAlignLayout::Client);
    ImgContainer->SetVisible(false);
    KvLayout1 = new TLayout(this);
    KvLayout1->SetName(QStringLiteral("KvLayout1"));
    KvLayout1->SetParent(RecBody);
    KvLayout1->SetAlign(TAlignLayout::Bottom);
    KvLayout1->SetHeight(30);
    SkinFMXButtonGroup2 = new TLayout(this);
    SkinFMXButtonGroup2->SetName(QStringLiteral("SkinFMXButtonGroup2"));
    SkinFMXButtonGroup2->SetParent(KvLayout1);
    SkinFMXButtonGroup2->SetAlign(TAlignLayout::Center);
    KvOrImageList = new TKvProImageList(this);
    KvOrImageList->SetName(QStringLiteral("KvOrImageList"));
    ImgPlayer = new TKvProImageListViewer(this);
    ImgPlayer->SetName(QStringLiteral("ImgPlayer"));
    ImgPlayer->SetParent(RecBody);
    ImgPlayer->SetAlign(TAlignLayout::Client);
    ImgPlayer->SetImageList(KvOrImageList);
    // A photo is far larger than the area between the bars: it is shown
    // whole, scaled into the area and centred, never over the bars.
    ImgPlayer->SelfOwnMaterial()->DrawPictureParam()->IsAutoFit = true;
}

// ------------------------------------------------------------ targets

void TFrameImageChooser::SetTargets(TKvImage* image, TKvProImageList* list, TStringList* names) {
    // The old registrations are withdrawn before the fields are overwritten, while the old targets
    // are still known. The names list gets no such watch, so it must stay alive for as long as it
    // is set here.
    for (TComponent* old : {static_cast<TComponent*>(ThreadImg), static_cast<TComponent*>(ThreadImgList)})
        if (old) old->RemoveFreeNotification(this);
    ThreadImg = image;
    ThreadImgList = list;
    ThreadImgObjList = names;
    for (TComponent* now : {static_cast<TComponent*>(image), static_cast<TComponent*>(list)})
        if (now) now->FreeNotification(this);
}

void TFrameImageChooser::Notification(TComponent* component, TOperation operation) {
    TFrame::Notification(component, operation);
    if (operation != opRemove) return;
    // A target freed while the chooser waits is not written to.
    if (component == ThreadImg) ThreadImg = nullptr;
    // The names belong to the pictures of the list, so both pointers go together. With no target
    // left, OK merely hides the chooser.
    if (component == ThreadImgList) {
        ThreadImgList = nullptr;
        ThreadImgObjList = nullptr;
    }
}

// ------------------------------------------------------------ the preview

void TFrameImageChooser::EmptyPreview() {
    // Only the two bitmaps are emptied; pictures and names gathered so far stay in KvOrImageList
    // and FImageList. Pressing OK after this copies an empty bitmap to an image target and leaves
    // its tag as it was.
    FRawBitmap->SetSize(0, 0);
    ImgContainer->Bitmap()->SetSize(0, 0);
    ImgContainer->Bitmap()->Assign(FRawBitmap.get());
}

// Reacts to showing only, so hiding leaves the preview as it is.
void TFrameImageChooser::VisibleChanged() {
    TFrame::VisibleChanged();
    if (Visible()) EmptyPreview();
}

void TFrameImageChooser::ActionClearImageExecute(TObject*) {
    EmptyPreview();
}

// Leaves the target untouched. The frame is hidden, not freed: it stays the active chooser until
// another showing replaces it or ReleaseImageChooser frees it.
void TFrameImageChooser::ImgCloseFrameClick(TObject*) {
    EmptyPreview();
    SetVisible(false);
}

// ------------------------------------------------------------ adding and deleting

void TFrameImageChooser::AddNewImageList(TBitmap* xBitmap, const QString& BmpName) {
    // A null xBitmap still adds a picture item, left without content, so that the name added below
    // has an item to point to.
    TSkinPicture* picture = KvOrImageList->Add();
    if (xBitmap) picture->Bitmap()->Assign(xBitmap);
    ImgPlayer->SetImageIndex(KvOrImageList->Count() - 1);
    // The default name uses the index of the new picture, so the first one is "Photo0". After a
    // deletion an index can come up again, so names are not unique and must not serve as keys.
    const QString name = BmpName.isEmpty() ? QStringLiteral("Photo") + QString::number(ImgPlayer->ImageIndex())
                                           : BmpName;
    // The picture pointer is what ties the name to its item. Positions cannot do that, because
    // preloaded entries with a blank name have no picture and shift the rows.
    FImageList->AddObject(name, picture);
}

void TFrameImageChooser::ImgSelectFromGalleryClick(TObject*) {
    // A cancelled dialog changes nothing, and of several files only the first is used.
    if (!OpenDialog1->Execute() || OpenDialog1->Files()->Count() == 0) return;
    const QString file = OpenDialog1->Files()->Strings(0);
    // Loads into a local bitmap first, so a load that throws leaves the preview and both lists as
    // they were.
    TBitmap loaded;
    loaded.LoadFromFile(file);
    ImgContainer->Bitmap()->Assign(&loaded);
    // The full path, as the dialog gives it, becomes the picture's name.
    AddNewImageList(ImgContainer->Bitmap(), file);
}

void TFrameImageChooser::BtnDeleteRecordClick(TObject*) {
    if (KvOrImageList->Count() == 0) return;
    // Between here and EndUpdate the viewer's index may point past the end of the shrunken list.
    ImgPlayer->BeginUpdate();
    // Caps the index at the last picture: index 3 with three pictures gives 2.
    const int shown = std::min(ImgPlayer->ImageIndex(), KvOrImageList->Count() - 1);
    TSkinPicture* picture = KvOrImageList->Items(shown);
    // The shown picture's own name goes with it.
    for (int i = 0; i < FImageList->Count(); ++i)
        if (FImageList->Objects(i) == picture) {
            FImageList->Delete(i);
            break;
        }
    // The name was removed first, while the pointer used to find it was still that of a living
    // item.
    KvOrImageList->Delete(shown);
    // Shows the last remaining picture, or -1 for none: deleting the first of three leaves two and
    // shows index 1.
    ImgPlayer->SetImageIndex(KvOrImageList->Count() - 1);
    ImgPlayer->EndUpdate();
}

QStringList TFrameImageChooser::ImageNames() const {
    QStringList names;
    for (int i = 0; i < FImageList->Count(); ++i) names << FImageList->Strings(i);
    return names;
}

// ------------------------------------------------------------ the camera

void TFrameImageChooser::ImgCaptureFromCameraClick(TObject*) {
    // Without a permission service the click does nothing, and the camera is not opened.
    TPermissionsService* service = TPlatformServices::Permissions();
    if (!service) return;
    const QStringList permissions =
        CameraAloneForOSVersion(DeviceInfo().OSVersion)
            ? QStringList{FPermissionCamera}
            : QStringList{FPermissionCamera, FPermissionReadExternalStorage, FPermissionWriteExternalStorage};
    // The user may answer after the chooser is gone. The callbacks therefore hold a weak pointer
    // to the flag and test it before they touch this.
    std::weak_ptr<bool> alive = FAlive;
    const auto live = [alive] {
        const auto a = alive.lock();
        return a && *a;
    };
    // The number of permissions asked for travels with the request, so that PermissionResult can
    // recognise an incomplete answer.
    const int asked = int(permissions.size());
    service->RequestPermissions(
        permissions,
        [this, live, asked](const QStringList&, const std::vector<TPermissionStatus>& results) {
            if (live()) PermissionResult(asked, results);
        },
        [this, live](const QStringList& list, const std::function<void()>& postRationale) {
            if (live()) DisplayRationale(this, list, postRationale);
        });
}

void TFrameImageChooser::DisplayRationale(TObject*, const QStringList& APermissions,
                                          const std::function<void()>& APostRationaleProc) {
    QString message;
    for (const QString& permission : APermissions) {
        if (permission == FPermissionCamera)
            message += QStringLiteral("The app needs to access the camera to take a photo\r\n\r\n");
        else if (permission == FPermissionReadExternalStorage)
            message += QStringLiteral("The app needs to load photo files from your device");
    }
    // The continuation is captured by value, since the dialog may close after this method and its
    // reference argument are gone. It runs whatever result the dialog gives.
    TDialogService::ShowMessage(message, [APostRationaleProc](TModalResult) {
        if (APostRationaleProc) APostRationaleProc();
    });
}

void TFrameImageChooser::PermissionResult(int asked, const std::vector<TPermissionStatus>& AGrantResults) {
    // The count is compared first because all_of is true for an empty list, so an empty answer
    // would otherwise count as granted. Two granted results for three permissions are refused as
    // well.
    const bool granted = int(AGrantResults.size()) == asked &&
                         std::all_of(AGrantResults.begin(), AGrantResults.end(),
                                     [](TPermissionStatus s) { return s == TPermissionStatus::Granted; });
    if (!granted) {
        TDialogService::ShowMessage(
            QStringLiteral("Cannot take picture because the required permissions are not granted"));
        return;
    }
    // The camera answers later still, so the flag is tested again before the photo is used.
    std::weak_ptr<bool> alive = FAlive;
    TakePhotoFromCamera([this, alive](TBitmap* Image) {
        if (const auto a = alive.lock(); a && *a) TakePhotoFromLibraryActionDidFinishTaking(Image);
    });
}

void TFrameImageChooser::TakePhotoFromLibraryActionDidFinishTaking(TBitmap* Image) {
    // No bitmap means no photo was taken; the preview and the lists stay unchanged.
    if (!Image) return;
    if (Image->Width() > kChooserMaxPhotoWidth) {
        // One factor serves both sides and keeps the proportions: 4096 by 3072 gives 4 and becomes
        // 1024 by 768; 2048 by 1537 gives 2, and 768.5 rounds to 768. The caller's bitmap itself
        // is resized.
        const float factor = float(Image->Width()) / float(kChooserMaxPhotoWidth);
        // Rounded half to even, as the platform rounds.
        Image->Resize(int(std::nearbyint(Image->Width() / factor)), int(std::nearbyint(Image->Height() / factor)));
    }
    FRawBitmap->Assign(Image);
    ImgContainer->Bitmap()->Assign(Image);
    // The empty name makes AddNewImageList number the photo.
    AddNewImageList(Image, QString());
}

// ------------------------------------------------------------ OK

void TFrameImageChooser::ImgOkayClick(TObject*) {
    // A picture list takes precedence over a single image; SetTargets is called with one or the
    // other.
    if (ThreadImgList) {
        // The target's old pictures go; a name keeps an object only when it
        // is none of them.
        std::vector<TObject*> oldPictures;
        // These pointers are collected before Clear and afterwards only compared, not followed,
        // since Clear removes the items they point to.
        for (int i = 0; i < ThreadImgList->Count(); ++i) oldPictures.push_back(ThreadImgList->Items(i));
        std::vector<TObject*> objects;
        for (int i = 0; i < FImageList->Count(); ++i) objects.push_back(FImageList->Objects(i));
        ThreadImgList->Clear();
        // Copies in the same order, so picture k of the chooser becomes picture k of the target.
        // The name loop below relies on this.
        for (int i = 0; i < KvOrImageList->Count(); ++i)
            ThreadImgList->Add()->Bitmap()->Assign(KvOrImageList->Items(i)->Bitmap());
        if (ThreadImgObjList) {
            ThreadImgObjList->Clear();
            for (int i = 0; i < FImageList->Count(); ++i) {
                TObject* object = objects[std::size_t(i)];
                int at = -1;
                // Finds which chooser picture the name points to and swaps in the target's copy.
                // With the rows "a" to picture 0, blank to X, and "b" to picture 1, the target
                // gets its own items 0 and 1 for "a" and "b", while X stays unless it was one of
                // the removed pictures, which gives null.
                for (int k = 0; k < KvOrImageList->Count(); ++k)
                    if (KvOrImageList->Items(k) == object) at = k;
                if (at >= 0)
                    object = ThreadImgList->Items(at);
                else if (std::find(oldPictures.begin(), oldPictures.end(), object) != oldPictures.end())
                    object = nullptr;
                ThreadImgObjList->AddObject(FImageList->Strings(i), object);
            }
        }
        // Set even when the list ends up empty, so a target whose pictures were all deleted is
        // marked too.
        ThreadImgList->SetTag(1);
        // Runs once the target is complete, with ImgOkay as the sender. The frame is still used
        // below, so the handler must not free the chooser.
        if (BtnAfterOkey->OnClick) BtnAfterOkey->OnClick(ImgOkay);
    } else if (ThreadImg) {
        // The bitmap is copied even when empty, which clears the target's picture; only a picture
        // with content sets the tag.
        ThreadImg->Bitmap()->Assign(ImgContainer->Bitmap());
        // Tells the image's form that it holds a new picture to send.
        if (!ImgContainer->Bitmap()->IsEmpty()) ThreadImg->SetTag(1);
    }
    SetVisible(false);
}

// ------------------------------------------------------------ the routines

TFrameImageChooser* ActiveImageChooser() {
    return ActiveChooserSlot();
}

void ReleaseImageChooser() {
    TFrameImageChooser* chooser = ActiveChooserSlot();
    if (!chooser) return;
    // Cleared before the chooser is freed, so ActiveImageChooser does not return a frame that is
    // being destroyed.
    ActiveChooserSlot() = nullptr;
    TObject::Free(chooser);
}

namespace {

// Both show routines start here, so the previous chooser is replaced in one place. The caller then
// sets the targets and shows the frame.
TFrameImageChooser* NewImageChooser(TFmxObject* form) {
    TFrameImageChooser* chooser = ReplaceCoveringFrame(ActiveChooserSlot(), form);
    chooser->BringToFront();
    return chooser;
}

} // namespace

// The target's present picture is not loaded: showing the frame empties the preview, and the user
// starts from nothing.
void ShowImageChooserForImage(TFmxObject* AOwner, TKvImage* Target) {
    TFrameImageChooser* chooser = NewImageChooser(AOwner);
    chooser->SetTargets(Target, nullptr, nullptr);
    chooser->SetVisible(true);
    chooser->FImageList->Clear();
}

void ShowImageChooserForImageList(TFmxObject* AForm, TKvProImageList* ImgList, TStringList* ObjList,
                                  const TNotifyEvent& AfterOk) {
    TFrameImageChooser* chooser = NewImageChooser(AForm);
    chooser->SetTargets(nullptr, ImgList, ObjList);
    // An empty handler is not stored, and ImgOkayClick tests for one before calling.
    if (AfterOk) chooser->BtnAfterOkey->OnClick = AfterOk;
    chooser->FImageList->Clear();
    // The names drive the preload: name i belongs to picture i of ImgList. A null ObjList ends the
    // loop at once, so no picture is preloaded even if ImgList has some.
    for (int i = 0; ObjList && i < ObjList->Count(); ++i) {
        const QString name = ObjList->Strings(i);
        TObject* object = ObjList->Objects(i);
        // A named row gets a chooser picture, left without content if the list has none to copy. A
        // row with a blank name gets no picture and keeps its own object.
        if (!name.isEmpty()) {
            TSkinPicture* picture = chooser->KvOrImageList->Add();
            if (ImgList && ImgList->Items(i)) picture->Bitmap()->Assign(ImgList->Items(i)->Bitmap());
            // The row now points to the chooser's copy, which is how deleting and OK find it
            // later.
            object = picture;
        }
        chooser->FImageList->AddObject(name, object);
    }
    // Shown after the lists are filled. Showing empties only the preview bitmaps, so the preloaded
    // pictures remain.
    chooser->SetVisible(true);
}

// The strings are the names under which members are found by reflection, so they must stay as they
// are when a C++ member is renamed.
KV_REFLECT(TFrameImageChooser) {
    using F = TFrameImageChooser;
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
    c.Method("AddNewImageList", &F::AddNewImageList, {"xBitmap", "BmpName"});
    c.Method("ImgOkayClick", &F::ImgOkayClick, {"Sender"}, mvPublished);
    c.Method("ImgSelectFromGalleryClick", &F::ImgSelectFromGalleryClick, {"Sender"}, mvPublished);
    c.Method("ImgCaptureFromCameraClick", &F::ImgCaptureFromCameraClick, {"Sender"}, mvPublished);
    c.Method("ImgCloseFrameClick", &F::ImgCloseFrameClick, {"Sender"}, mvPublished);
    c.Method("BtnDeleteRecordClick", &F::BtnDeleteRecordClick, {"Sender"}, mvPublished);
    c.Method("ActionClearImageExecute", &F::ActionClearImageExecute, {"Sender"}, mvPublished);
    c.Method("TakePhotoFromLibraryActionDidFinishTaking", &F::TakePhotoFromLibraryActionDidFinishTaking,
             {"Image"}, mvPublished);
    c.Field("ThreadImg", &F::ThreadImg);
    c.Field("ThreadImgList", &F::ThreadImgList);
    c.Field("ThreadImgObjList", &F::ThreadImgObjList);
}

} // namespace kv
