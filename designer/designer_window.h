#pragma once
// TForm_FFM_Main: the designer window. A tool bar (run, new, delete on the
// left; options and save on the right), the unit tabs under it, the view
// tabs of a form unit (code, design, design code) at the bottom, a side
// pane on each side (structure over inspector on the left, palette over
// units on the right, each a quarter of the width) and, in the client
// area, the active unit's code editor, its form-text view or the design
// surface.
//
// The window reads its mode from its facade: a live form and no units is
// quick design; a unit list is full design. fOpenedTab is the index in the
// facade's list of the unit on the active unit tab.

#include "designer/unit_record.h"
#include "platform/ui/form.h"
#include "platform/ui/geometry.h"
#include "platform/ui/ui_events.h"

#include <QImage>
#include <array>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace kv {

// The design surface's grid: moves, resizes and pasted copies step by it.
inline constexpr float kDesignGrid = 8;

class cFFM;
class TFormDfm;
class TFormInspector;
class TFormObjects;
class TFormStructer;
class TForm_FFM_Units;
class TGroupBox;
class TImage;
class TImageList;
class TLabel;
class TLayout;
class TLine;
class TListBox;
class TMemoryStream;
class TMenuItem;
class TPanel;
class TPopupMenu;
class TRectangle;
class TScrollBox;
class TSpeedButton;
class TStringList;
class TColorStyleSet;
class TSwitch;
class TTabSet;
class TToolBar;
class TUxMemo;
class TUxObjectInspector;

class TForm_FFM_Main : public TForm {
    KV_OBJECT(TForm_FFM_Main, TForm)
public:
    // Made by the facade, which owns it and gives it its mode afterwards.
    explicit TForm_FFM_Main(cFFM* AFacade);
    ~TForm_FFM_Main() override;

    cFFM* Facade() const { return FFacade; }

    // Quick design: no tab sets, an inert tool bar, the surface shown.
    void SetQuickMode();
    // Full design: tab sets and tool bar.
    void SetFullMode();

    // Rebuilds the unit tabs, the unit page and the missing editors and
    // design forms from the facade's unit list.
    void Refresh_Files();
    // The palette list from the designer palette.
    void Refresh_ComList();
    // The design form's text with the active unit's events, into MemoDfm.
    void Refresh_Dfm();
    // Sizes the design image to the form on the surface.
    void SizeDesignImage();
    // The form on the surface was freed: the surface shows nothing.
    void EditCtrlGone();

    // Unit commands.
    void SaveActiveUnit();
    void NewUnit();
    void DeleteActiveUnit();
    void RunProject();

    // The theme switch's handler, and the flip there and back that applies
    // the theme again after units changed.
    void ApplyTheme();
    void ReapplyTheme();
    void ShowOptions();

    // The z-order menu's bring to front and send to back.
    void MenuItem3Click(TObject* Sender);
    void MenuItem4Click(TObject* Sender);

    // Serves the window, every editor and view and the structure tree.
    void FormKeyDown(TObject* Sender, std::uint16_t& Key, QChar& KeyChar, TShiftState Shift);

    // The design surface's copy (Ctrl+C), paste (Ctrl+V) and delete
    // commands, which the keys reach only while the surface shows.
    std::function<void(std::uint16_t Key, TShiftState Shift)> OnSurfaceKey;
    // Whether the last Delete's key-down reached the surface (and the
    // structure tree's key-up must not act on it again); asking clears it.
    bool DeleteServedOnKeyDown() { return std::exchange(FDeleteServed, false); }

    // ---------------------------------------------------------- surface
    // Redraws the design form's snapshot and, unless only drawing, rebuilds
    // the structure tree.
    void Refresh_FFM(bool AOnlyDraw);
    // Makes AObject (the design form, one of its controls, or none) the
    // selection and places the handles around it.
    void SelectCtrl(TObject* AObject);
    enum class THitMode { Select, Insert };
    // The object under P among the descendants of AObject (topmost first);
    // P becomes local to the object found.
    TObject* HitTestDesign(TObject* AObject, TPointF& P, THitMode AMode, bool ANested);
    // A form, or an object of a container row of the palette.
    static bool IsContainerControl(TObject* AObject);
    // An image point as a position in the control's parent.
    static TPointF ToParentPos(TControl* AControl, const TPointF& P);
    // Whether a component of the design form other than AExcept bears the
    // name (in any letter case).
    bool DesignNameTaken(const QString& AName, const TComponent* AExcept) const;

    std::int32_t fOpenedTab = 0;
    TObject* fCatchedCtrl = nullptr;
    TPointF SP, WP;
    std::unique_ptr<TMemoryStream> Pano;
    std::int32_t TabSize = 2;

    TFormObjects* FormObjects = nullptr;
    TListBox* ListBoxObjects = nullptr;
    TFormStructer* FormStructer = nullptr;
    TFormInspector* FormInspector = nullptr;
    TUxObjectInspector* UxInspector = nullptr;
    TForm_FFM_Units* FormUnits = nullptr;
    TFormDfm* FormDfm = nullptr;
    TUxMemo* MemoDfm = nullptr;

    TPanel* PanelTop = nullptr;
    TToolBar* ToolBar1 = nullptr;
    TSpeedButton* ButtonRun = nullptr;
    TLine* Line1 = nullptr;
    TSpeedButton* ButtonNew = nullptr;
    TSpeedButton* ButtonDel = nullptr;
    TSpeedButton* Button1 = nullptr;
    TSpeedButton* ButtonSave = nullptr;
    TSwitch* Switch1 = nullptr;
    TTabSet* TabSet1 = nullptr;
    TTabSet* TabSet2 = nullptr;
    TScrollBox* ScrollBox1 = nullptr;
    TRectangle* Rectangle2 = nullptr; // backdrop, one pixel larger
    TRectangle* Rectangle1 = nullptr; // the form's drawing area, clips
    TImage* ImageFFM = nullptr;       // the snapshot
    TRectangle *R_L = nullptr, *R_T = nullptr, *R_R = nullptr, *R_B = nullptr;
    TRectangle *R_LT = nullptr, *R_LB = nullptr, *R_RT = nullptr, *R_RB = nullptr;
    TImage* R_M = nullptr; // the ghost of a move or resize
    TPopupMenu* PopupMenu1 = nullptr; // the image's z-order menu
    TMenuItem* MenuItem1 = nullptr;   // "Z Sırası"
    TMenuItem* MenuItem3 = nullptr;   // bring to front
    TMenuItem* MenuItem4 = nullptr;   // send to back
    TLabel* Label1 = nullptr;
    TLayout* PaneLeft = nullptr;
    TLayout* PaneRight = nullptr;
    TGroupBox* Frame_Structer = nullptr;
    TGroupBox* Frame_Inspector = nullptr;
    TGroupBox* Frame_Objects = nullptr;
    TGroupBox* Frame_Units = nullptr;
    TImageList* ImageListLight = nullptr; // for the dark theme
    TImageList* ImageListDark = nullptr;  // for the light theme
    TColorStyleSet* StyleDark = nullptr;

protected:
    void Resize() override;

private:
    void CreateToolBar();
    void CreatePanes();
    void CreatePages();
    void CreateSurface();
    TRectangle* NewHandle(const QString& name, int tag, TCursor cursor);
    std::array<TRectangle*, 8> Handles() const { return {R_L, R_T, R_R, R_B, R_LT, R_LB, R_RT, R_RB}; }
    void ShowHandles(bool AVisible);
    TControl* CatchedControl() const;
    // The design form painted into a new bitmap of its drawing area.
    TBitmap* FormPicture() const;
    // The snapshot from the form's picture at the screen's scale.
    void ShowSnapshot(std::unique_ptr<TBitmap> APlain, float AScale);
    void ImageMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, float X, float Y);
    void ImageMouseMove(TObject* Sender, TShiftState Shift, float X, float Y);
    void ImageMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, float X, float Y);
    void ImagePaint(TObject* Sender, TCanvas* Canvas, const TRectF& ARect);
    void ImageResize(TObject* Sender);
    void HandleMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, float X, float Y);
    void HandleMouseMove(TObject* Sender, TShiftState Shift, float X, float Y);
    void HandleMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, float X, float Y);
    void ScrollBoxMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, float X, float Y);
    void DrawGuides(TCanvas* Canvas, TControl* AControl);
    // Insert of the palette's chosen class at the image point P.
    void InsertControl(const TPointF& P);
    // A name of the class's scheme that no component of the design form bears.
    QString FreeDesignName(const QString& AClassName, int AFirst) const;
    void SurfaceKey(std::uint16_t Key, TShiftState Shift);
    void CopyCtrl();
    void PasteCtrl();
    void DeleteCtrl();
    void SetCaptions();
    TSpeedButton* NewToolButton(const QString& name, TAlignLayout align, int image, float x);
    TUxMemo* NewCodeEditor(bool readOnly);
    TStringList* NewEventList();
    void HideUnitViews();
    void UnitSwitch(TObject* Sender);
    void ViewSwitch(TObject* Sender);
    void ShowView(int view);
    void CodeChanged(TObject* Sender);
    void MarkModified();
    void ButtonRunClick(TObject*) { RunProject(); }
    void ButtonNewClick(TObject*) { NewUnit(); }
    void ButtonDelClick(TObject*) { DeleteActiveUnit(); }
    void ButtonSaveClick(TObject*) { SaveActiveUnit(); }
    void Button1Click(TObject*) { ShowOptions(); }
    void Switch1Switch(TObject*) { ApplyTheme(); }
    // Frees the objects a unit's record points to.
    void FreeUnitObjects(rFFM_File& AFile);
    // The message box of a failed command.
    void ShowCommandError(const std::exception_ptr& error, const QString& otherText);

    cFFM* FFacade;
    bool FInUnitSwitch = false;
    bool FDeleteServed = false;
    std::vector<std::unique_ptr<TStringList>> FEventLists;
    // A scaled snapshot: the plain picture it was made from, its scale, and
    // the key of the image's own picture.
    QImage FSnapshotPlain;
    float FSnapshotScale = 0;
    qint64 FSnapshotShown = 0;
};

} // namespace kv
