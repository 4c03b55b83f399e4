#pragma once
// TFrmAddNewRecord: the quick add panel of a list screen whose record
// option is froAddNew. It dims the list and slides a 130-high panel over
// it with a code (a new one at every showing), a name and, when the table
// takes pictures, a picture strip; posting uploads the new pictures, sends
// the one record through the cloud record writer, reloads the list and
// slides the panel away. A failure keeps the panel open with what the user
// entered.
//
// One panel exists at a time: every ShowAddNewRecordPanel replaces it. It
// is owned by the list screen, which frees it with itself; closing only
// hides it.
//
// The design is a form text (add_new_record_design.cpp); posting and
// uploading are in add_new_record_posting.cpp.

#include "business/record_options.h"
#include "platform/ui/frame.h"

#include <QString>
#include <memory>

namespace kv {

class TBitmap;
class TButton;
class TEdit;
class TFloatAnimation;
class TImage;
class TKvProImageList;
class TKvProImageListViewer;
class TLayout;
class TRectangle;
class TStringList;
class T_FrmBaseTemplateForm;

class TFrmAddNewRecord : public TFrame {
    KV_OBJECT(TFrmAddNewRecord, TFrame)
public:
    explicit TFrmAddNewRecord(TComponent* AOwner);
    ~TFrmAddNewRecord() override;
    void AfterConstruction() override;

    // ---- the design
    TRectangle* RecBody = nullptr;
    TRectangle* RecMenuContainer = nullptr;
    TFloatAnimation* FloatContainerAnimation = nullptr;
    TEdit* Record_Code = nullptr;
    TEdit* Record_Name = nullptr;
    TLayout* LytPictures = nullptr;
    TKvProImageListViewer* NewImgList = nullptr;
    TLayout* NewImgListButtons = nullptr;
    TButton* BtnTakeImg = nullptr;
    TButton* BtnPostNewRecord = nullptr;
    TImage* DefaultImage = nullptr;
    TLayout* LytBottomReference = nullptr;
    // The pictures the viewer shows.
    TKvProImageList* ImgList = nullptr;

    // ---- state
    T_FrmBaseTemplateForm* CallerFrm = nullptr;
    // One name per picture of ImgList; a stored picture's name is its ID,
    // ";FROMCLOUD:" and its address.
    TStringList* ImgStringList = nullptr;
    TRecordOptions FrmRecordOptions;
    // Where the hidden panel waits, below the list.
    double LayoutStartPosition = 0;
    // The running slide closes the panel.
    bool isOnClose = false;

    // ---- handlers
    void RecBodyClick(TObject* Sender);
    void FloatContainerAnimationFinish(TObject* Sender);
    void BtnTakeImgClick(TObject* Sender);
    // After the picture chooser's OK.
    void ImgListAfterOkey(TObject* Sender);
    void BtnPostNewRecordClick(TObject* Sender);

    // The name under which the media host stored the picture, or an empty
    // text (no picture, or a status outside 200..299).
    QString UploadPicture(TBitmap* APicture);
    // Hides the on-screen keyboard; true when it was shown.
    bool HideVirtualKeyboard();

    // The folder new pictures wait in for their upload (InstallAddNewRecordPanel
    // sets it; empty: the uploader's own).
    static QString& TempFolder();

protected:
    // Each showing starts afresh: a new code, no pictures, the slide's ends.
    void VisibleChanged() override;

private:
    void BindDesignedControls();
    // Where the shown panel stands: above the middle of the list.
    float MiddlePosition() const;
    void ResetPictures();
    // The picture list text; false when an upload failed.
    bool PictureListText(QString& AText);
    TBitmap* PictureAt(int AIndex) const;
    QString RecordJson(const QString& APictures) const;
    // Pictures are offered and some were chosen.
    bool PicturesPosted() const;
    std::unique_ptr<TStringList> FImgStringList;
};

// The panel now over a list (nil when there is none).
TFrmAddNewRecord*& FrmAddNewRecord();
// Replaces the panel with a new one over the list and slides it in.
void ShowAddNewRecordPanel(T_FrmBaseTemplateForm* AList, const TRecordOptions& AOptions);
void FreeAddNewRecordPanel();
// Makes the panel the list screens' quick add; its pictures wait for their
// upload in AAssetsPath + "Temp/".
void InstallAddNewRecordPanel(const QString& AAssetsPath);

} // namespace kv
