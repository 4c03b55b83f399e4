#pragma once
// TkvDrawForm: a small paint program on a style form. A drawing surface
// fills the form between a column of picture stamps (left), a bottom tool
// bar (foreground and background colour boxes, the tool menu's button and
// a line-width slider) and a title tool bar with a save and a take-photo
// button. The colour boxes and the slider drive the surface through their
// change handlers; a stamp is dragged from the column and dropped on the
// surface once the mouse-up has finished; the "Text" stamp asks for its
// text first. Everything starts hidden: the script shows it with DrawApp.

#include "platform/ui/alpha_color.h"
#include "platform/ui/platform_services.h"
#include "shell/forms/style_form.h"

#include <functional>
#include <memory>

namespace kv {

class TColorBox;
class TImage;
class TkvPaintBox;
class TLabel;
class TListBox;
class TListBoxItem;
class TPanel;
class TRectangle;
class TSaveDialog;
class TShadowEffect;
class TSpeedButton;
class TText;
class TToolBar;
class TTrackBar;

class TkvDrawForm : public TkvStyleForm {
    KV_OBJECT(TkvDrawForm, TkvStyleForm)
public:
    explicit TkvDrawForm(TComponent* AOwner);
    ~TkvDrawForm() override;

    // Shows or hides the surface, both tool bars and the stamp column.
    void DrawApp(bool aVisible);
    void IconsListClear();
    // A stamp whose picture LoadImageFile loads from the project files
    // folder (fetching it there first); its errors pass on, the item stays.
    void IconsListAddNewItem(const QString& AUrlFile);
    void IconsListAddNewItemByBitmap(TBitmap* aBitmap);

    // ---- handlers
    void FormCreate(TObject* Sender);
    void FormDestroy(TObject* Sender);
    void BackgroundColorBoxChange(TObject* Sender);
    void ForegroundColorBoxChange(TObject* Sender);
    void DrawListBoxChange(TObject* Sender);
    void DrawListBoxClick(TObject* Sender);
    void ImageMenuClick(TObject* Sender);
    void LineThicknessTBChange(TObject* Sender);
    void ListBoxItem1MouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, float X, float Y);
    void IconsListBoxMouseMove(TObject* Sender, TShiftState Shift, float X, float Y);
    void IconsListBoxMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, float X, float Y);
    // Ends the surface's gesture; the base form's form-level mouse-move
    // binding does not run in this form.
    void FormMouseMove(TObject* Sender, TShiftState Shift, float X, float Y);
    void ScreenshotButtonClick(TObject* Sender);
    void TakePhotoButtonClick(TObject* Sender);
    void TakePhotoFromCameraDidFinishTaking(TBitmap* Image);
    void DisplayRationale(TObject* Sender, const QStringList& APermissions,
                          const std::function<void()>& APostRationaleProc);

    // The drawing surface (none before creation).
    TkvPaintBox* PaintBox() const { return FPaintBox; }

    // ---- the design's components
    TToolBar* ToolBarTop = nullptr;
    TLabel* LblAppName = nullptr;
    TShadowEffect* FormShadowEffect = nullptr;
    TSpeedButton* ScreenshotButton = nullptr;
    TSpeedButton* TakePhotoButton = nullptr;
    TImage* DragImage = nullptr;
    TListBox* IconsListBox = nullptr;
    TListBoxItem* ListBoxItem1 = nullptr;
    TListBoxItem* ListBoxItem2 = nullptr;
    TListBoxItem* ListBoxItem3 = nullptr;
    TListBoxItem* ListBoxItem4 = nullptr;
    TListBoxItem* ListBoxItem5 = nullptr;
    TListBoxItem* ListBoxItem6 = nullptr;
    TListBoxItem* ListBoxItem7 = nullptr;
    TListBoxItem* ListBoxItem8 = nullptr;
    TListBoxItem* ListBoxItem9 = nullptr;
    TPanel* PanelMenu = nullptr;
    TRectangle* Rectangle1 = nullptr;
    TListBox* DrawListBox = nullptr;
    TListBoxItem* BtnNoneDraw = nullptr;
    TListBoxItem* BtnDrawPen = nullptr;
    TListBoxItem* BtnDrawLine = nullptr;
    TListBoxItem* BtnDrawFilledRectangle = nullptr;
    TListBoxItem* BtnDrawLineRectangle = nullptr;
    TListBoxItem* BtnDrawFilledEllipse = nullptr;
    TListBoxItem* BtnDrawLineEllipse = nullptr;
    TListBoxItem* BtnDrawErase = nullptr;
    TListBoxItem* BtnDrawClear = nullptr;
    TToolBar* Toolbar = nullptr;
    TColorBox* ForegroundColorBox = nullptr;
    TColorBox* BackgroundColorBox = nullptr;
    TImage* ImageMenu = nullptr;
    TTrackBar* LineThicknessTB = nullptr;
    TText* LineWidthText = nullptr;
    TSaveDialog* SaveDialog1 = nullptr;

private:
    void MakeDesign();
    TListBoxItem* AddStampItem();
    // The stamp items hold the mouse after a press; their moves and the
    // release reach the column's handlers in the column's coordinates.
    void StampItemMouseMove(TObject* Sender, TShiftState Shift, float X, float Y);
    void StampItemMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, float X, float Y);
    void PaintBoxMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, float X, float Y);
    void DropStamp(float X, float Y);
    void PermissionResult(const QStringList& APermissions, const std::vector<TPermissionStatus>& AGrantResults);

    QString FPermissionCamera;
    QString FPermissionReadExternalStorage;
    QString FPermissionWriteExternalStorage;
    TAlphaColor FOriginalFGColor = TAlphaColors::Null;
    TAlphaColor FOriginalBGColor = TAlphaColors::Null;
    TkvPaintBox* FPaintBox = nullptr;
    // Queued steps and dialog handlers run only while the form lives.
    std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
};

} // namespace kv
