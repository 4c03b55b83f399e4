#pragma once
// Forms: a window whose client area shows one scene of controls.
//
// Creation has two phases, as the platform's: the constructor makes the
// form, AfterConstruction (run by CreateComponent, CreateForm and Create)
// reads the form resources registered for its class and its ancestors
// (form_resource.h), then runs OnCreate. Create<TMyForm>(owner) does both.
//
// Showing: Show runs OnShow every time the form becomes visible and makes
// it the active form (OnActivate); ShowModal runs a nested event loop until
// ModalResult is set, the form is hidden or the application terminates.
// Closing: Close asks OnCloseQuery, then OnClose decides the action (hide
// by default, free for the main form, whose close ends the application);
// caFree releases the form after the handler that closed it has returned.
//
// Mouse and keys: the form finds the control under the pointer and gives it
// MouseDown / MouseMove / MouseUp / MouseClick in its own coordinates; the
// form's own mouse events come when no control takes the pointer. A left
// press on a list with a pull-down panel (or on a control inside it) goes
// to the panel too; once it pulls, the panel has the pointer
// (pull_down_refresh.h). Keys go to the form's OnKeyDown first, then to the
// focused control, so window shortcuts work whatever has the focus. A
// printable key arrives twice, as the platform delivers it: once with its
// key code and no character, then with code 0 and the character.

#include "platform/ui/brush.h"
#include "platform/ui/control.h"
#include "platform/ui/fmx_object.h"

#include <memory>

class QGraphicsScene;
class QWidget;
class QEventLoop;

namespace kv {

class TFormWindow;
class TFormScene;
class TGestureTracker;
class TCanvas;

// The form's designed size and target devices (stored only).
class TFormFactor : public TPersistent {
    KV_OBJECT(TFormFactor, TPersistent)
public:
    TFormFactor() = default;
    int Width() const { return FWidth; }
    void SetWidth(int value) { FWidth = value; }
    int Height() const { return FHeight; }
    void SetHeight(int value) { FHeight = value; }
    TDeviceKinds Devices() const { return FDevices; }
    void SetDevices(TDeviceKinds value) { FDevices = value; }
    void Assign(TPersistent* source) override;

private:
    int FWidth = 0;
    int FHeight = 0;
    TDeviceKinds FDevices;
};

class TSizeConstraints : public TPersistent {
    KV_OBJECT(TSizeConstraints, TPersistent)
public:
    TSizeConstraints() = default;
    float MinWidth() const { return FMinWidth; }
    void SetMinWidth(float value);
    float MinHeight() const { return FMinHeight; }
    void SetMinHeight(float value);
    float MaxWidth() const { return FMaxWidth; }
    void SetMaxWidth(float value);
    float MaxHeight() const { return FMaxHeight; }
    void SetMaxHeight(float value);
    void Assign(TPersistent* source) override;

    TNotifyEvent OnChange;

private:
    float FMinWidth = 0, FMinHeight = 0, FMaxWidth = 0, FMaxHeight = 0;
};

class TCommonCustomForm : public TFmxObject {
    KV_OBJECT(TCommonCustomForm, TFmxObject)
public:
    // Create(AOwner): the form's resources are read in AfterConstruction.
    explicit TCommonCustomForm(TComponent* owner);
    // CreateNew(AOwner, Dummy): a form that reads no resource.
    TCommonCustomForm(TComponent* owner, int dummy);
    ~TCommonCustomForm() override;

    // Makes a form of class T with both phases.
    template <class T> static T* Create(TComponent* owner) {
        T* form = new T(owner);
        try {
            form->AfterConstruction();
        } catch (...) {
            TObject::Free(form);
            throw;
        }
        return form;
    }

    void AfterConstruction() override;
    void BeforeDestruction() override;

    // ------------------------------------------------------------ showing
    void Show();
    void Hide();
    // Asks the form to close (see above); on a modal form it sets
    // ModalResult to mrCancel.
    void Close();
    TModalResult ShowModal();
    // Frees the form once the current event has been handled.
    void Release();
    // OnCloseQuery's answer (true without handler).
    virtual bool CloseQuery();
    TModalResult ModalResult() const { return FModalResult; }
    void SetModalResult(TModalResult value) { FModalResult = value; }
    bool IsModal() const { return FModal; }
    bool Visible() const { return FVisible; }
    void SetVisible(bool value);
    bool Active() const;
    // Makes the form the active form and brings its window forward.
    void Activate();
    void BringToFront();

    // ------------------------------------------------------------ window
    const QString& Caption() const { return FCaption; }
    void SetCaption(const QString& value);
    int Left() const;
    void SetLeft(int value);
    int Top() const;
    void SetTop(int value);
    // The window with its frame, when it has one.
    int Width() const;
    void SetWidth(int value);
    int Height() const;
    void SetHeight(int value);
    void SetBounds(int left, int top, int width, int height);
    int ClientWidth() const { return FClientWidth; }
    void SetClientWidth(int value);
    int ClientHeight() const { return FClientHeight; }
    void SetClientHeight(int value);
    TFormPosition Position() const { return FPosition; }
    void SetPosition(TFormPosition value);
    TWindowState WindowState() const { return FWindowState; }
    void SetWindowState(TWindowState value);
    TFmxFormBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TFmxFormBorderStyle value);
    TBorderIcons BorderIcons() const { return FBorderIcons; }
    void SetBorderIcons(TBorderIcons value);
    TFormStyle FormStyle() const { return FFormStyle; }
    void SetFormStyle(TFormStyle value);
    TBrush* Fill() const { return FFill.get(); }
    void SetFill(TBrush* value) { FFill->Assign(value); }
    TBounds* Padding() const { return FPadding.get(); }
    void SetPadding(TBounds* value) { FPadding->Assign(value); }
    TFormFactor* FormFactor() const { return FFormFactor.get(); }
    void SetFormFactor(TFormFactor* value) { FFormFactor->Assign(value); }
    TSizeConstraints* Constraints() const { return FConstraints.get(); }
    void SetConstraints(TSizeConstraints* value) { FConstraints->Assign(value); }
    TTouchManager* Touch() const { return FTouch.get(); }
    void SetTouch(TTouchManager* value) { FTouch->Assign(value); }
    // A TStyleBook gives the looks of controls without their own
    // (style_book.h); the form repaints on a change.
    TComponent* StyleBook() const { return FStyleBook; }
    void SetStyleBook(TComponent* value);
    const QString& Hint() const { return FHint; }
    void SetHint(const QString& value) { FHint = value; }
    bool ShowHint() const { return FShowHint; }
    void SetShowHint(bool value) { FShowHint = value; }

    // ------------------------------------------------------------ scene
    // The focused control (ActiveControl), or none.
    TControl* Focused() const { return FFocused; }
    void SetFocused(TControl* control);
    TControl* ActiveControl() const { return FFocused; }
    void SetActiveControl(TControl* value) { SetFocused(value); }
    TControl* Captured() const { return FCaptured; }
    void SetCaptured(TControl* control) { FCaptured = control; }
    TControl* Hovered() const { return FHovered; }
    // The topmost control at a point of the client area, or none.
    TControl* ObjectAtPoint(const TPointF& point) const;
    void Realign();
    void BeginUpdate();
    void EndUpdate();
    void Invalidate();
    // The drawing area (the client area) and its canvas.
    float CanvasWidth() const { return float(FClientWidth); }
    float CanvasHeight() const { return float(FClientHeight); }
    TCanvas* Canvas() const;
    // What scripts drew on the form's canvas outside of painting, shown
    // over the controls until the form's size changes.
    TBitmap* FormCanvasBitmap() const { return FCanvasBitmap.get(); }
    // Paints the whole client area (fill and controls) onto canvas, also
    // for a form that was never shown.
    void PaintTo(TCanvas* canvas);
    // A picture of the client area.
    TBitmap* MakeScreenshot();

    // ------------------------------------------------------------ events
    TNotifyEvent OnCreate;
    TNotifyEvent OnDestroy;
    TNotifyEvent OnShow;
    TNotifyEvent OnHide;
    TNotifyEvent OnActivate;
    TNotifyEvent OnDeactivate;
    TCloseEvent OnClose;
    TCloseQueryEvent OnCloseQuery;
    TNotifyEvent OnResize;
    TKeyEvent OnKeyDown;
    TKeyEvent OnKeyUp;
    TMouseEvent OnMouseDown;
    TMouseMoveEvent OnMouseMove;
    TMouseEvent OnMouseUp;
    TMouseWheelEvent OnMouseWheel;
    TGestureEvent OnGesture;
    TVirtualKeyboardEvent OnVirtualKeyboardShown;
    TVirtualKeyboardEvent OnVirtualKeyboardHidden;
    TOnPaintEvent OnPaint;

    // ------------------------------------------------------------ input
    // What the window delivers, in client coordinates; public so that the
    // input layer and tests can feed the form as the window does.
    virtual void MouseDown(TMouseButton button, TShiftState shift, float x, float y);
    virtual void MouseMove(TShiftState shift, float x, float y);
    virtual void MouseUp(TMouseButton button, TShiftState shift, float x, float y);
    virtual void MouseWheel(TShiftState shift, int wheelDelta, bool& handled);
    virtual void MouseLeave();
    virtual void KeyDown(std::uint16_t& key, QChar& keyChar, TShiftState shift);
    virtual void KeyUp(std::uint16_t& key, QChar& keyChar, TShiftState shift);
    // Moves the focus to the next (or previous) control that takes it, in
    // tab order: by TabOrder within each parent (child order where it is
    // -1), a parent before its children; round from the last to the first.
    void FocusNextControl(bool forward = true);
    // The controls Tab visits, in that order.
    std::vector<TControl*> TabList() const;

    // ------------------------------------------------------------ layer
    QGraphicsScene* Scene() const;
    QWidget* Window() const;
    void ControlGone(TControl* control);
    void ControlHidden(TControl* control);
    // Called by the window.
    void WindowResized(int clientWidth, int clientHeight);
    void WindowCloseRequested();
    void WindowActivated();
    void WindowStateChanged(TWindowState state);
    void WindowShown(bool shown);
    void PaintBackground(QPainter* painter, const QRectF& rect);

    void Loaded() override;
    TComponent* GetChildOwner() override { return nullptr; }
    void GetChildren(const TGetChildProc& proc, TComponent* root) override;

protected:
    void Notification(TComponent* component, TOperation operation) override;
    TCommonCustomForm* AsForm() override { return this; }
    virtual void DoCreate();
    virtual void DoDestroy();
    virtual void DoShow();
    virtual void DoHide();
    virtual void DoClose(TCloseAction& action);
    virtual void Deactivate();
    virtual void DoActivate();
    virtual void Resize();
    void ChildrenChanged() override;

private:
    friend class TScreen;
    void Init();
    void FillChanged(TObject*) { Invalidate(); }
    void PaddingChanged(TObject*) { Realign(); }
    void ConstraintsChanged(TObject*);
    void ApplyPosition();
    void ApplyBorder();
    void ApplyClientSize();
    void CloseModal();
    // Makes the window a transient child of the modal form's, if one runs.
    void KeepAboveModalForm();
    void UpdateHover(const TPointF& point);
    // The pull-down panel nearest above the pressed control takes the press.
    void PressPullDown(TControl* pressed);
    // Whether the press was a pull: then it ends here, without a click.
    bool ReleasePullDown(TMouseButton button, TShiftState shift);

    std::unique_ptr<TFormScene> FScene;
    std::unique_ptr<TGestureTracker> FGestures;
    TFormWindow* FWindow = nullptr; // a Qt top-level window, deleted with the form
    std::unique_ptr<TBrush> FFill;
    std::unique_ptr<TBitmap> FCanvasBitmap;
    std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
    TPointF FMousePos;
    std::unique_ptr<TBounds> FPadding;
    std::unique_ptr<TFormFactor> FFormFactor;
    std::unique_ptr<TSizeConstraints> FConstraints;
    std::unique_ptr<TTouchManager> FTouch;
    QString FCaption;
    QString FHint;
    TComponent* FStyleBook = nullptr;
    TObjectRef<TControl> FFocused;
    TControl* FCaptured = nullptr;
    TControl* FHovered = nullptr;
    // The list whose pull-down panel has the left button's press, and the
    // control the press went to.
    TControl* FPullList = nullptr;
    TControl* FPullPressed = nullptr;
    QEventLoop* FModalLoop = nullptr;
    TModalResult FModalResult = mrNone;
    TFormPosition FPosition = TFormPosition::DefaultPosOnly;
    TWindowState FWindowState = wsNormal;
    TFmxFormBorderStyle FBorderStyle = TFmxFormBorderStyle::Sizeable;
    TBorderIcons FBorderIcons{biSystemMenu, biMinimize, biMaximize};
    TFormStyle FFormStyle = TFormStyle::Normal;
    int FClientWidth = 640;
    int FClientHeight = 480;
    int FLeft = 0;
    int FTop = 0;
    float FLastWidth = 0;
    float FLastHeight = 0;
    int FUpdating = 0;
    bool FNeedAlign = false;
    bool FAligning = false;
    bool FVisible = false;
    bool FModal = false;
    bool FCreateNew = false;
    bool FPositioned = false;
    bool FReleasing = false;
    bool FShowHint = true;
    bool FInWindowResize = false;
};

class TCustomForm : public TCommonCustomForm {
    KV_OBJECT(TCustomForm, TCommonCustomForm)
public:
    using TCommonCustomForm::TCommonCustomForm;
};

class TForm : public TCustomForm {
    KV_OBJECT(TForm, TCustomForm)
public:
    using TCustomForm::TCustomForm;
};

} // namespace kv
