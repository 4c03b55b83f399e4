#pragma once
// TFrameImageChooser: a full-form overlay for choosing pictures, from a
// file or from the camera (behind the permission service). The pictures
// collect in the chooser's own list, shown one at a time with a delete
// button; OK copies them into a target: one image, or a picture list with
// a list of names. At most one chooser exists: every showing releases the
// previous one, and a chooser its form frees is forgotten.
//
// In list mode the names the target receives carry the target's own
// picture items (its copies), never the chooser's, which go with the
// chooser; and a deletion removes the shown picture and its own name,
// whatever the viewer does with its index.

#include "platform/rtl/method.h"
#include "platform/ui/frame.h"
#include "platform/ui/platform_services.h"

#include <functional>
#include <memory>

namespace kv {

class TBitmap;
class TImage;
class TKvImage;
class TKvProImageList;
class TKvProImageListViewer;
class TLayout;
class TOpenDialog;
class TRectangle;
class TSkinPicture;
class TSpeedButton;
class TStringList;
class TButton;

class TFrameImageChooser : public TFrame {
    KV_OBJECT(TFrameImageChooser, TFrame)
public:
    explicit TFrameImageChooser(TComponent* AOwner);
    ~TFrameImageChooser() override;

    // Appends a copy of xBitmap named BmpName ("Photo" and its index when
    // empty) and shows it.
    void AddNewImageList(TBitmap* xBitmap, const QString& BmpName);

    // ---- handlers
    void ImgOkayClick(TObject* Sender);
    void ImgSelectFromGalleryClick(TObject* Sender);
    void ImgCaptureFromCameraClick(TObject* Sender);
    void ImgCloseFrameClick(TObject* Sender);
    void BtnDeleteRecordClick(TObject* Sender);
    void ActionClearImageExecute(TObject* Sender);
    void TakePhotoFromLibraryActionDidFinishTaking(TBitmap* Image);
    void DisplayRationale(TObject* Sender, const QStringList& APermissions,
                          const std::function<void()>& APostRationaleProc);

    // The names, one per picture (and one per name-only entry of a
    // preloaded list), in order.
    QStringList ImageNames() const;
    TBitmap* RawBitmap() const { return FRawBitmap.get(); }

    // ---- the design's components
    TOpenDialog* OpenDialog1 = nullptr;
    TRectangle* RecBG = nullptr;
    TRectangle* RecBody = nullptr;
    TImage* ImgContainer = nullptr;
    TLayout* KvLayout1 = nullptr;
    TLayout* SkinFMXButtonGroup2 = nullptr;
    TKvProImageListViewer* ImgPlayer = nullptr;
    TRectangle* RecBottomBar = nullptr;
    TImage* ImgOkay = nullptr;
    TImage* ImgSelectFromGallery = nullptr;
    TImage* ImgCaptureFromCamera = nullptr;
    TSpeedButton* BtnDeleteRecord = nullptr;
    TRectangle* RecTopBar = nullptr;
    TImage* ImgCloseFrame = nullptr;
    TButton* BtnAfterOkey = nullptr;
    TKvProImageList* KvOrImageList = nullptr;

    // ---- the target
    TKvImage* ThreadImg = nullptr;
    TKvProImageList* ThreadImgList = nullptr;
    TStringList* ThreadImgObjList = nullptr;

protected:
    // Each showing starts with an empty preview.
    void VisibleChanged() override;
    void Notification(TComponent* component, TOperation operation) override;

private:
    friend void ShowImageChooserForImage(TFmxObject* AOwner, TKvImage* Target);
    friend void ShowImageChooserForImageList(TFmxObject* AForm, TKvProImageList* ImgList, TStringList* ObjList,
                                             const TNotifyEvent& AfterOk);
    void MakeDesign();
    void EmptyPreview();
    void SetTargets(TKvImage* image, TKvProImageList* list, TStringList* names);
    void PermissionResult(int asked, const std::vector<TPermissionStatus>& AGrantResults);

    QString AppBasePath;
    std::unique_ptr<TBitmap> FRawBitmap;
    QString FPermissionCamera;
    QString FPermissionReadExternalStorage;
    QString FPermissionWriteExternalStorage;
    QString FPermissionReadMediaImages;
    // Text: the name; object: the chooser's picture item, or for a
    // preloaded name without a picture the object it came with.
    std::unique_ptr<TStringList> FImageList;
    std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
};

// The chooser on screen, or none.
TFrameImageChooser* ActiveImageChooser();
void ShowImageChooserForImage(TFmxObject* AOwner, TKvImage* Target);
void ShowImageChooserForImageList(TFmxObject* AForm, TKvProImageList* ImgList, TStringList* ObjList,
                                  const TNotifyEvent& AfterOk);
void ReleaseImageChooser();

} // namespace kv
