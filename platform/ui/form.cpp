/*
 * Runs a top-level form on a Qt window and a graphics scene: creation, showing, modal runs, size,
 * layout, painting, focus, and the routing of pointer and key input to the controls. Setters
 * update the form's fields and then the window; news from the window returns through WindowShown
 * and WindowResized, which ignore what the form already knows. Event handlers may free the form
 * while its methods are still running, so many of them hold a copy of the shared FAlive flag and
 * test it after calling out. Layout goes through Realign, which waits while the form loads or is
 * being updated.
 */
#include "platform/ui/form.h"

#include "platform/rtl/reflection_builder.h"
#include "platform/rtl/threads.h"
#include "platform/ui/align_layout.h"
#include "platform/ui/application.h"
#include "platform/ui/bitmap.h"
#include "platform/ui/canvas.h"
#include "platform/ui/control_item.h"
#include "platform/ui/dialog_key.h"
#include "platform/ui/focus_ring.h"
#include "platform/ui/form_resource.h"
#include "platform/ui/form_window.h"
#include "platform/ui/gestures.h"
#include "platform/ui/key_codes.h"
#include "platform/ui/pull_down_refresh.h"
#include "platform/ui/screen.h"
#include "platform/ui/style_book.h"
#include "platform/ui/user_wait.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QWindow>
#include <algorithm>

namespace kv {

// ------------------------------------------------------------ small parts

void TFormFactor::Assign(TPersistent* source) {
    if (auto* f = ObjectAs<TFormFactor>(source)) {
        FWidth = f->FWidth;
        FHeight = f->FHeight;
        FDevices = f->FDevices;
    } else {
        TPersistent::Assign(source);
    }
}

void TSizeConstraints::SetMinWidth(float value) {
    FMinWidth = value;
    OnChange(this);
}
void TSizeConstraints::SetMinHeight(float value) {
    FMinHeight = value;
    OnChange(this);
}
void TSizeConstraints::SetMaxWidth(float value) {
    FMaxWidth = value;
    OnChange(this);
}
void TSizeConstraints::SetMaxHeight(float value) {
    FMaxHeight = value;
    OnChange(this);
}

void TSizeConstraints::Assign(TPersistent* source) {
    if (auto* c = ObjectAs<TSizeConstraints>(source)) {
        FMinWidth = c->FMinWidth;
        FMinHeight = c->FMinHeight;
        FMaxWidth = c->FMaxWidth;
        FMaxHeight = c->FMaxHeight;
        // One event after the four limits are copied, so the window does not see a new minimum
        // beside an old maximum.
        OnChange(this);
    } else {
        TPersistent::Assign(source);
    }
}

// ------------------------------------------------------------ creation

TCommonCustomForm::TCommonCustomForm(TComponent* owner) : TFmxObject(owner) {
    Init();
}

// The int only selects this overload. FCreateNew makes AfterConstruction skip
// InitInheritedComponent.
TCommonCustomForm::TCommonCustomForm(TComponent* owner, int) : TFmxObject(owner), FCreateNew(true) {
    Init();
}

// The order matters: Qt needs its application object before a widget is made, the window takes the
// scene, and ApplyBorder reads the constraints and changes the window. The form joins the screen's
// list last, once its parts exist.
void TCommonCustomForm::Init() {
    EnsureQtApplication();
    FFill = std::make_unique<TBrush>(TBrushKind::None, TAlphaColors::White);
    FFill->OnChanged = TNotifyEvent::Bind<&TCommonCustomForm::FillChanged>(this);
    FPadding = std::make_unique<TBounds>();
    FPadding->OnChange = TNotifyEvent::Bind<&TCommonCustomForm::PaddingChanged>(this);
    FFormFactor = std::make_unique<TFormFactor>();
    FConstraints = std::make_unique<TSizeConstraints>();
    FConstraints->OnChange = TNotifyEvent::Bind<&TCommonCustomForm::ConstraintsChanged>(this);
    FTouch = std::make_unique<TTouchManager>();
    FScene = std::make_unique<TFormScene>(this);
    FGestures = std::make_unique<TGestureTracker>(this);
    FWindow = new TFormWindow(this, FScene.get());
    FWindow->SetClientSize(FClientWidth, FClientHeight);
    ApplyBorder();
    Screen()->AddForm(this);
}

// The flag goes false first, so that code further up the call stack which holds a copy learns that
// the form is gone.
TCommonCustomForm::~TCommonCustomForm() {
    *FAlive = false;
    // The screen and the application hear of it while the form still has its children and window.
    Screen()->RemoveForm(this);
    Application()->FormGone(this);
    // The controls go while the scene their items live in still exists.
    DeleteChildren();
    // The window goes before the scene it was built on, which the unique_ptr member frees after
    // this body.
    delete FWindow;
    FWindow = nullptr;
}

void TCommonCustomForm::AfterConstruction() {
    TFmxObject::AfterConstruction();
    // Comes before DoCreate, so OnCreate runs on a form whose inherited component has been
    // initialised.
    if (!FCreateNew) InitInheritedComponent(this, TForm::StaticClass());
    DoCreate();
}

void TCommonCustomForm::BeforeDestruction() {
    // OnDestroy runs ahead of the base class and the destructor, with the controls and the window
    // still in place.
    DoDestroy();
    TFmxObject::BeforeDestruction();
}

void TCommonCustomForm::DoCreate() {
    OnCreate(this);
}

void TCommonCustomForm::DoDestroy() {
    OnDestroy(this);
}

void TCommonCustomForm::Loaded() {
    TFmxObject::Loaded();
    // While csLoading was set, a new client size reached the window but neither layout nor
    // OnResize followed. Both are caught up with here.
    ApplyClientSize();
    Realign();
}

QGraphicsScene* TCommonCustomForm::Scene() const {
    return FScene.get();
}

QWidget* TCommonCustomForm::Window() const {
    return FWindow;
}

// ------------------------------------------------------------ showing

void TCommonCustomForm::SetVisible(bool value) {
    if (value == FVisible) {
        // Showing a form that is already visible brings it to the front and does not raise OnShow
        // again.
        if (value) Activate();
        return;
    }
    if (value) {
        // Set before the window appears, so that WindowShown(true) finds nothing to change and
        // does not enter here a second time.
        FVisible = true;
        // The placement rule applies at the first show. A form that is hidden and shown again is
        // not centred anew.
        if (!FPositioned) {
            ApplyPosition();
            FPositioned = true;
        }
        // The copy keeps the flag itself alive after the form is freed; reading the member FAlive
        // would then touch freed memory.
        std::shared_ptr<bool> alive = FAlive;
        DoShow();
        // OnShow may hide, close or free the form again.
        if (!*alive || !FVisible) return;
        // Done before the window is shown, so that it is not blocked by a running modal form when
        // it appears.
        KeepAboveModalForm();
        switch (FWindowState) {
        case wsMinimized: FWindow->showMinimized(); break;
        case wsMaximized: FWindow->showMaximized(); break;
        case wsNormal: FWindow->show(); break;
        }
        Activate();
    } else {
        std::shared_ptr<bool> alive = FAlive;
        DoHide();
        if (!*alive) return;
        // OnHide still saw the form as visible. The field must change before the window hides, or
        // WindowShown(false) would start a second hide.
        FVisible = false;
        FWindow->hide();
        Screen()->FormHidden(this);
    }
}

void TCommonCustomForm::KeepAboveModalForm() {
    // A form shown while another runs modally is usable, as a form made
    // after a modal one is on the platforms the client follows: Qt blocks
    // every window but the modal one's own transient children.
    FWindow->winId();
    // The handle is there because winId above makes Qt create the native window; before that
    // windowHandle returns null.
    QWindow* window = FWindow->windowHandle();
    QWindow* modal = QGuiApplication::modalWindow();
    // With no modal window, or when this window is itself the modal one, an earlier transient
    // parent is cleared.
    if (window) window->setTransientParent(modal != window ? modal : nullptr);
}

void TCommonCustomForm::Show() {
    SetVisible(true);
}

void TCommonCustomForm::Hide() {
    SetVisible(false);
}

void TCommonCustomForm::DoShow() {
    OnShow(this);
}

void TCommonCustomForm::DoHide() {
    OnHide(this);
}

bool TCommonCustomForm::Active() const {
    return Screen()->ActiveForm() == this;
}

void TCommonCustomForm::Activate() {
    // The screen is told even when the form is hidden; the window is raised and focused only if
    // the form is visible.
    Screen()->SetActiveForm(this);
    if (FVisible) {
        // Without a window system there is nothing to raise.
        if (QGuiApplication::platformName() != u"offscreen") {
            FWindow->raise();
            FWindow->activateWindow();
        }
        FWindow->setFocus();
    }
}

void TCommonCustomForm::BringToFront() {
    Activate();
}

void TCommonCustomForm::DoActivate() {
    OnActivate(this);
}

void TCommonCustomForm::Deactivate() {
    OnDeactivate(this);
}

void TCommonCustomForm::WindowActivated() {
    if (FVisible) Screen()->SetActiveForm(this);
}

void TCommonCustomForm::WindowShown(bool shown) {
    // Reports that merely echo SetVisible agree with FVisible and stop here. What remains is a
    // show or hide that came from outside the form.
    if (shown != FVisible) SetVisible(shown);
}

bool TCommonCustomForm::CloseQuery() {
    // Without a handler the answer stays true and the form may close.
    bool canClose = true;
    OnCloseQuery(this, canClose);
    return canClose;
}

void TCommonCustomForm::DoClose(TCloseAction& action) {
    OnClose(this, action);
}

void TCommonCustomForm::Close() {
    // A modal form only gets a result here. The loop in ShowModal notices it and asks CloseQuery
    // through CloseModal, so the question is not put twice.
    if (FModal) {
        FModalResult = mrCancel;
        return;
    }
    std::shared_ptr<bool> alive = FAlive;
    // CloseQuery runs a handler that may free the form, which is why the flag is tested after it
    // and before further members are used.
    if (!CloseQuery() || !*alive) return;
    const bool mainForm = Application()->MainForm() == this;
    // This is the proposal OnClose receives and may change: a secondary form is hidden and kept
    // for another show unless the handler asks for caFree.
    TCloseAction action = mainForm ? caFree : caHide;
    DoClose(action);
    if (!*alive || action == caNone) return;
    // For the main form, an action other than caNone ends the application, even if the handler
    // chose caHide or caMinimize.
    if (mainForm) {
        Hide();
        Application()->Terminate();
        return;
    }
    switch (action) {
    case caHide: Hide(); break;
    case caMinimize: SetWindowState(wsMinimized); break;
    // Off the screen at once: the free may wait for code of the form that
    // still runs (a handler that waits while the form shows).
    case caFree:
        Hide();
        Release();
        break;
    case caNone: break;
    }
}

void TCommonCustomForm::WindowCloseRequested() {
    Close();
}

// Frees the form later from the queue, since the caller is often one of its own handlers.
// FReleasing makes repeated calls harmless: a second one does not queue a second free. In a modal
// run the flag is just set, and ShowModal calls back here at its end.
void TCommonCustomForm::Release() {
    if (FReleasing && !FModal) return;
    FReleasing = true;
    // A modal run frees its form when it ends.
    if (FModal) return;
    // A weak pointer, because the queued call may come after the form was freed another way; the
    // lock then fails, or the flag reads false, and nothing is freed twice.
    std::weak_ptr<bool> alive = FAlive;
    TThread::ForceQueue(nullptr, [alive, this] {
        if (auto a = alive.lock(); a && *a) TObject::Free(this);
    });
}

// Decides whether a modal result stands. A refused CloseQuery leaves the action at caNone, which
// resets the result to mrNone, and the loop in ShowModal goes on. With caHide the result is kept
// and the run ends; with caFree it ends too, and the form is marked for release.
void TCommonCustomForm::CloseModal() {
    std::shared_ptr<bool> alive = FAlive;
    TCloseAction action = caNone;
    if (CloseQuery()) {
        if (!*alive) return;
        action = caHide;
        DoClose(action);
        if (!*alive) return;
    }
    switch (action) {
    case caNone: FModalResult = mrNone; break;
    case caFree: FReleasing = true; break;
    default: break;
    }
}

// Shows the form and runs a nested event loop until a result is accepted, the form is hidden or
// freed, or the application ends. A form that is visible or already modal is refused with an
// exception.
TModalResult TCommonCustomForm::ShowModal() {
    if (FVisible || FModal) throw EInvalidOperation(QStringLiteral("Cannot make a visible window modal"));
    std::shared_ptr<bool> alive = FAlive;
    FModal = true;
    FModalResult = mrNone;
    // Must precede Show, since Qt does not apply a new modality to a window that is already
    // visible.
    FWindow->setWindowModality(Qt::ApplicationModal);
    NotifyUserWait();
    try {
        Show();
    } catch (...) {
        // A handler such as OnShow threw. The modal state is undone so that the form can be shown
        // again, unless it was freed meanwhile.
        if (*alive) {
            FModal = false;
            FWindow->setWindowModality(Qt::NonModal);
        }
        throw;
    }
    // Handlers run re-entrantly from inside this loop; any of them may set
    // the result, hide the form or end the application.
    while (*alive) {
        // Tested before visibility, so a handler that sets a result and also hides the form still
        // passes through CloseModal. If that clears the result, the run continues.
        if (FModalResult != mrNone) {
            CloseModal();
            if (!*alive || FModalResult != mrNone) break;
        }
        // A form hidden without a result ends the run too, and mrNone is returned.
        if (!FVisible || Application()->Terminated()) break;
        // Runs the calls that other threads queued for the main thread. It stands before
        // processEvents because that call sleeps until an event arrives.
        CheckSynchronize();
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    // The result went with the form, so a form freed during its run counts as cancelled.
    if (!*alive) return mrCancel;
    // Read before Hide, because OnHide may free the form and the local copy is then what remains
    // to return.
    const TModalResult result = FModalResult;
    FModal = false;
    if (FVisible) Hide();
    if (!*alive) return result;
    FWindow->setWindowModality(Qt::NonModal);
    // FModal is already false, so Release would take a set FReleasing for a free already queued
    // and return. Clearing the flag first lets it queue one.
    if (FReleasing) {
        FReleasing = false;
        Release();
    }
    return result;
}

// ------------------------------------------------------------ window

void TCommonCustomForm::SetCaption(const QString& value) {
    FCaption = value;
    FWindow->setWindowTitle(value);
}

// The user may have dragged a visible window, so its real frame is asked; a hidden form answers
// with the stored place.
int TCommonCustomForm::Left() const {
    return FVisible ? FWindow->frameGeometry().left() : FLeft;
}

void TCommonCustomForm::SetLeft(int value) {
    FLeft = value;
    // The top comes from the window when visible, as FTop may be older than the last drag and
    // would make the window jump.
    FWindow->move(value, FVisible ? FWindow->frameGeometry().top() : FTop);
}

int TCommonCustomForm::Top() const {
    return FVisible ? FWindow->frameGeometry().top() : FTop;
}

void TCommonCustomForm::SetTop(int value) {
    FTop = value;
    FWindow->move(FVisible ? FWindow->frameGeometry().left() : FLeft, value);
}

// The outer width is the client width plus the frame. A client width of 400 in a frame 416 wide
// gives 416; while hidden no frame is counted and the answer is 400.
int TCommonCustomForm::Width() const {
    return FClientWidth + (FVisible ? FWindow->frameGeometry().width() - FWindow->width() : 0);
}

void TCommonCustomForm::SetWidth(int value) {
    // Takes off the same frame that Width adds: setting 416 with 16 of frame asks for a client
    // width of 400.
    SetClientWidth(value - (FVisible ? FWindow->frameGeometry().width() - FWindow->width() : 0));
}

int TCommonCustomForm::Height() const {
    return FClientHeight + (FVisible ? FWindow->frameGeometry().height() - FWindow->height() : 0);
}

void TCommonCustomForm::SetHeight(int value) {
    SetClientHeight(value - (FVisible ? FWindow->frameGeometry().height() - FWindow->height() : 0));
}

void TCommonCustomForm::SetBounds(int left, int top, int width, int height) {
    SetLeft(left);
    SetTop(top);
    SetWidth(width);
    SetHeight(height);
}

void TCommonCustomForm::SetClientWidth(int value) {
    // A width smaller than the frame would give a negative client size, which becomes 0.
    value = std::max(0, value);
    if (value == FClientWidth) return;
    FClientWidth = value;
    ApplyClientSize();
}

void TCommonCustomForm::SetClientHeight(int value) {
    value = std::max(0, value);
    if (value == FClientHeight) return;
    FClientHeight = value;
    ApplyClientSize();
}

// Carries the stored client size to the window, then lays the form out and raises OnResize. During
// loading only the window follows; Loaded does the rest.
void TCommonCustomForm::ApplyClientSize() {
    // Resizing the window calls back into WindowResized. The flag silences it there, since layout
    // and OnResize follow below.
    FInWindowResize = true;
    FWindow->SetClientSize(FClientWidth, FClientHeight);
    FInWindowResize = false;
    // The canvas bitmap has the old size; the next call of Canvas makes a new one.
    if (FCanvasBitmap) FCanvasBitmap.reset();
    if (HasState(csLoading)) return;
    Realign();
    Resize();
}

// Takes over a size that came from the window, such as the user dragging its border. The window
// already has it, so it is not sent back; the scene, the layout and OnResize follow.
void TCommonCustomForm::WindowResized(int clientWidth, int clientHeight) {
    if (FInWindowResize || (clientWidth == FClientWidth && clientHeight == FClientHeight)) return;
    // A window that is not shown yet keeps the size the form asked for.
    if (!FVisible) return;
    FClientWidth = clientWidth;
    FClientHeight = clientHeight;
    FScene->setSceneRect(0, 0, clientWidth, clientHeight);
    if (FCanvasBitmap) FCanvasBitmap.reset();
    Realign();
    Resize();
}

void TCommonCustomForm::Resize() {
    if (!HasState(csLoading)) OnResize(this);
}

void TCommonCustomForm::SetPosition(TFormPosition value) {
    FPosition = value;
    // A shown form takes a new centring rule at once.
    if (FVisible) ApplyPosition();
}

// Moves the window to where FPosition asks. The centring rules also update FLeft and FTop, so a
// later read while hidden gives the place that was worked out.
void TCommonCustomForm::ApplyPosition() {
    QScreen* screen = QGuiApplication::primaryScreen();
    // A fixed area stands in when Qt reports no screen.
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    auto centreIn = [&](const QRect& r) {
        // Centres the outer window, frame included. In an area of 1920 by 1040, an outer size of
        // 800 by 600 gives left 560 and top 220.
        const QSize frame = FWindow->frameGeometry().size() - FWindow->size();
        const int w = FClientWidth + frame.width(), h = FClientHeight + frame.height();
        FLeft = r.left() + (r.width() - w) / 2;
        FTop = r.top() + (r.height() - h) / 2;
        FWindow->move(FLeft, FTop);
    };
    auto formRect = [](TCommonCustomForm* f) { return QRect(f->Left(), f->Top(), f->Width(), f->Height()); };
    switch (FPosition) {
    case TFormPosition::Designed:
    case TFormPosition::DefaultSizeOnly: FWindow->move(FLeft, FTop); break;
    case TFormPosition::Default:
    case TFormPosition::DefaultPosOnly: break; // the window system's choice
    case TFormPosition::ScreenCenter:
    case TFormPosition::DesktopCenter: centreIn(area); break;
    case TFormPosition::MainFormCenter: {
        TCommonCustomForm* main = Application()->MainForm();
        // A main form that is missing, hidden or this form itself gives no useful centre, so the
        // screen area is used.
        centreIn(main && main != this && main->Visible() ? formRect(main) : area);
        break;
    }
    case TFormPosition::OwnerFormCenter: {
        auto* owner = ObjectAs<TCommonCustomForm>(Owner());
        // The same fallback applies when the owner is not a form or is not visible.
        centreIn(owner && owner->Visible() ? formRect(owner) : area);
        break;
    }
    }
}

void TCommonCustomForm::SetWindowState(TWindowState value) {
    if (FWindowState == value) return;
    FWindowState = value;
    // A hidden form just remembers the state; SetVisible picks the matching show call later.
    if (!FVisible) return;
    switch (value) {
    case wsMinimized: FWindow->showMinimized(); break;
    case wsMaximized: FWindow->showMaximized(); break;
    case wsNormal: FWindow->showNormal(); break;
    }
}

void TCommonCustomForm::WindowStateChanged(TWindowState state) {
    // The window is already in this state, so it is stored without a show call that would send it
    // back.
    FWindowState = state;
}

void TCommonCustomForm::SetBorderStyle(TFmxFormBorderStyle value) {
    FBorderStyle = value;
    ApplyBorder();
}

void TCommonCustomForm::SetBorderIcons(TBorderIcons value) {
    FBorderIcons = value;
    ApplyBorder();
}

void TCommonCustomForm::SetFormStyle(TFormStyle value) {
    FFormStyle = value;
    ApplyBorder();
}

// Builds the window flags from the border style, icons and form style together, so a change of one
// of them runs the whole of it again.
void TCommonCustomForm::ApplyBorder() {
    Qt::WindowFlags flags = Qt::Window;
    switch (FBorderStyle) {
    case TFmxFormBorderStyle::None: flags |= Qt::FramelessWindowHint; break;
    case TFmxFormBorderStyle::ToolWindow:
    // A window type that already includes Qt::Window, hence assigned and not added.
    case TFmxFormBorderStyle::SizeToolWin: flags = Qt::Tool; break;
    default: break;
    }
    flags |= Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
    if (FBorderIcons.Contains(biMinimize)) flags |= Qt::WindowMinimizeButtonHint;
    // A maximize button goes with the sizeable border alone, even if the icon is asked for.
    if (FBorderIcons.Contains(biMaximize) && FBorderStyle == TFmxFormBorderStyle::Sizeable)
        flags |= Qt::WindowMaximizeButtonHint;
    if (FFormStyle == TFormStyle::StayOnTop) flags |= Qt::WindowStaysOnTopHint;
    // A popup drops the flags gathered so far, with border buttons and staying on top.
    if (FFormStyle == TFormStyle::Popup) flags = Qt::Popup;
    // setWindowFlags hides a visible window, so its state is read first and the window is shown
    // again at the end.
    const bool shown = FWindow->isVisible();
    FWindow->setWindowFlags(flags);
    const bool fixed =
        FBorderStyle == TFmxFormBorderStyle::Single || FBorderStyle == TFmxFormBorderStyle::ToolWindow;
    // A fixed border locks the size the window has now by making minimum and maximum equal. The
    // other branch sets both limits again, which also lifts an earlier lock.
    if (fixed)
        FWindow->setFixedSize(FWindow->size());
    else
        ConstraintsChanged(nullptr);
    if (shown) FWindow->show();
}

void TCommonCustomForm::ConstraintsChanged(TObject*) {
    // Setting limits here would undo the fixed size that ApplyBorder gave these borders.
    if (FBorderStyle == TFmxFormBorderStyle::Single || FBorderStyle == TFmxFormBorderStyle::ToolWindow)
        return;
    FWindow->setMinimumSize(int(FConstraints->MinWidth()), int(FConstraints->MinHeight()));
    // A maximum of 0 means no limit, for which Qt's largest widget size is set.
    FWindow->setMaximumSize(FConstraints->MaxWidth() > 0 ? int(FConstraints->MaxWidth()) : QWIDGETSIZE_MAX,
                            FConstraints->MaxHeight() > 0 ? int(FConstraints->MaxHeight()) : QWIDGETSIZE_MAX);
}

// ------------------------------------------------------------ scene

void TCommonCustomForm::ChildrenChanged() {
    // Stacks the controls in child order, the last on top. ObjectAtPoint walks the same list
    // backwards, so what is drawn on top is also hit first.
    int z = 0;
    for (TFmxObject* child : ChildList())
        if (auto* c = ObjectAs<TControl>(child)) c->FItem->setZValue(z++);
    Realign();
}

// Lays out the children, or notes in FNeedAlign that it is due while the form is loading, updating
// or being destroyed. FAligning stops the pass from starting itself again when moving a child
// calls back here.
void TCommonCustomForm::Realign() {
    if (FAligning) return;
    if (FUpdating > 0 || HasState(csLoading) || HasState(csDestroying)) {
        FNeedAlign = true;
        return;
    }
    FNeedAlign = false;
    FAligning = true;
    try {
        TAlignmentPass::Run(this, FPadding.get(), float(FClientWidth), float(FClientHeight), FLastWidth,
                            FLastHeight);
    } catch (...) {
        // Without this reset, one exception would leave FAligning set and later calls would all
        // return at the top.
        FAligning = false;
        throw;
    }
    FAligning = false;
}

// Calls nest, and each needs its own EndUpdate, because the children count along with the form.
void TCommonCustomForm::BeginUpdate() {
    ++FUpdating;
    for (TFmxObject* child : ChildList())
        if (auto* c = ObjectAs<TControl>(child)) c->BeginUpdate();
}

void TCommonCustomForm::EndUpdate() {
    // An EndUpdate without a BeginUpdate is ignored.
    if (FUpdating == 0) return;
    if (--FUpdating == 0 && FNeedAlign) Realign();
    // Works on a copy of the list, since ending a child's update may run code that adds or removes
    // children.
    const std::vector<TFmxObject*> children = ChildList();
    for (TFmxObject* child : children)
        if (auto* c = ObjectAs<TControl>(child)) c->EndUpdate();
}

void TCommonCustomForm::SetStyleBook(TComponent* value) {
    if (value == FStyleBook) return;
    if (FStyleBook) FStyleBook->RemoveFreeNotification(this);
    FStyleBook = value;
    // Asks for a notice when the book is freed, so that Notification can clear FStyleBook; the old
    // book's notice was cancelled above.
    if (value) value->FreeNotification(this);
    // Every item repaints, also those whose effect keeps a cached picture.
    for (QGraphicsItem* item : FScene->items()) item->update();
    Invalidate();
}

void TCommonCustomForm::Notification(TComponent* component, TOperation operation) {
    TFmxObject::Notification(component, operation);
    if (operation == opRemove && component == FStyleBook) FStyleBook = nullptr;
}

void TCommonCustomForm::Invalidate() {
    FScene->update();
}

// Searches from the topmost child down and returns the first hit. Hidden children are skipped with
// what they contain.
TControl* TCommonCustomForm::ObjectAtPoint(const TPointF& point) const {
    const std::vector<TFmxObject*>& children = ChildList();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        auto* c = ObjectAs<TControl>(*it);
        if (!c || !c->Visible()) continue;
        if (TControl* hit = c->ObjectAtPoint(point)) return hit;
    }
    return nullptr;
}

// Made on first use and kept until the client size changes. Drawing on it goes to a bitmap held by
// the form, not to the window; an empty form still gets 1 by 1 pixel.
TCanvas* TCommonCustomForm::Canvas() const {
    auto* self = const_cast<TCommonCustomForm*>(this);
    if (!FCanvasBitmap)
        self->FCanvasBitmap =
            std::make_unique<TBitmap>(std::max(1, FClientWidth), std::max(1, FClientHeight));
    return self->FCanvasBitmap->Canvas();
}

void TCommonCustomForm::PaintBackground(QPainter* painter, const QRectF&) {
    TCanvas& canvas = TControlItem::SharedCanvas();
    // The canvas is shared, so an outer paint may be using it. Its binding is saved here and put
    // back on both ways out, also when OnPaint throws.
    const TCanvas::TBinding outer = canvas.Binding();
    canvas.Attach(painter, float(FClientWidth), float(FClientHeight));
    const TRectF area(0, 0, float(FClientWidth), float(FClientHeight));
    // Without a fill of its own the form shows the style's background.
    const auto* book = ObjectAs<TStyleBook>(FStyleBook);
    const TStyleLook* look = book ? book->Look(QStringLiteral("backgroundstyle")) : nullptr;
    if (FFill->IsNone())
        painter->fillRect(area.ToQt(), look && look->Fill ? ToQColor(look->Fill) : QColor(Qt::white));
    else
        canvas.FillRect(area, 0, 0, kAllCorners, 1, FFill.get());
    try {
        OnPaint(this, &canvas, area);
    } catch (...) {
        canvas.Rebind(outer);
        throw;
    }
    canvas.Rebind(outer);
}

void TCommonCustomForm::PaintTo(TCanvas* canvas) {
    if (!canvas || !canvas->Painter()) return;
    const QRectF area(0, 0, FClientWidth, FClientHeight);
    FScene->setSceneRect(area);
    // Source and target are the same rectangle, so the scene is drawn at its own scale.
    FScene->render(canvas->Painter(), area, area);
}

// Renders the scene into a new bitmap, which the caller has to delete.
TBitmap* TCommonCustomForm::MakeScreenshot() {
    auto* bitmap = new TBitmap(std::max(1, FClientWidth), std::max(1, FClientHeight));
    QImage image = bitmap->Image();
    {
        // The inner block ends the painter before the image is handed over. The image has to be
        // set back because QImage copies on write, so the painting may have gone into a copy of
        // its own.
        QPainter painter(&image);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                               QPainter::SmoothPixmapTransform);
        const QRectF area(0, 0, FClientWidth, FClientHeight);
        FScene->setSceneRect(area);
        FScene->render(&painter, area, area);
    }
    bitmap->SetImage(image);
    return bitmap;
}

void TCommonCustomForm::GetChildren(const TGetChildProc& proc, TComponent* root) {
    TFmxObject::GetChildren(proc, root);
    // Only a walk that starts at this form adds them. HasParent leaves out the components that
    // have a place under a parent.
    if (root != this) return;
    // Components without a place in the form (timers made by code, data).
    for (int i = 0; i < ComponentCount(); ++i) {
        TComponent* c = Components(i);
        if (!c->HasParent()) proc(c);
    }
}

// ------------------------------------------------------------ focus and pointer

void TCommonCustomForm::SetFocused(TControl* control) {
    if (FFocused == control) return;
    TControl* old = FFocused;
    // Set before DoExit, so the exit handler already sees the new focus.
    FFocused = control;
    if (old && IsLiveObject(old)) HideFocusRing(old);
    if (control) ShowFocusRing(control);
    if (old) old->DoExit();
    // The exit handler may have moved the focus on or freed the new control; DoEnter is then left
    // out.
    if (control && FFocused == control && IsLiveObject(control)) control->DoEnter();
    if (FVisible && control) FWindow->setFocus();
}

void TCommonCustomForm::ControlGone(TControl* control) {
    // Its children go with it, after it has left the form: none of them may
    // stay the focused, captured or hovered control.
    const auto gone = [control](const TControl* c) { return c == control || control->IsChild(c); };
    // The pointers are cleared without exit or leave events, as the control is going away.
    // ControlHidden, whose control lives on, goes through SetFocused and so raises DoExit and
    // removes the ring.
    if (FFocused && gone(FFocused)) FFocused = nullptr;
    if (FCaptured && gone(FCaptured)) FCaptured = nullptr;
    if (FHovered && gone(FHovered)) FHovered = nullptr;
    // Its pull-down panel went with it.
    if (FPullList && gone(FPullList)) FPullList = nullptr;
    if (FPullPressed && gone(FPullPressed)) FPullPressed = nullptr;
}

void TCommonCustomForm::ControlHidden(TControl* control) {
    if (FFocused && (FFocused == control || control->IsChild(FFocused))) SetFocused(nullptr);
    if (FHovered && (FHovered == control || control->IsChild(FHovered))) FHovered = nullptr;
    if (FCaptured && (FCaptured == control || control->IsChild(FCaptured))) FCaptured = nullptr;
    if (FPullPressed && (FPullPressed == control || control->IsChild(FPullPressed))) FPullPressed = nullptr;
    if (FPullList && (FPullList == control || control->IsChild(FPullList))) {
        TControl* list = FPullList;
        // Cleared before Cancel runs, so code called from there finds no pull in progress.
        FPullList = nullptr;
        if (TPullDownRefreshPanel* panel = list->PullDownRefreshPanel()) panel->Cancel();
    }
}

void TCommonCustomForm::UpdateHover(const TPointF& point) {
    TControl* over = ObjectAtPoint(point);
    if (over == FHovered) return;
    TControl* old = FHovered;
    FHovered = over;
    if (old) old->DoMouseLeave();
    // The leave handler may have changed the hover or freed the control, so both are checked
    // before it is entered.
    if (over && FHovered == over && IsLiveObject(over)) over->DoMouseEnter();
}

// The topmost control under the pointer gets the press in its own coordinates, the form's event
// only when none is hit. A left press then also starts the pull-down and the gesture tracking.
void TCommonCustomForm::MouseDown(TMouseButton button, TShiftState shift, float x, float y) {
    // Kept for the later steps that receive no position, such as MouseWheel.
    FMousePos = {x, y};
    std::shared_ptr<bool> alive = FAlive;
    TControl* target = ObjectAtPoint(FMousePos);
    if (!target) {
        OnMouseDown(this, button, shift, x, y);
    } else {
        const TPointF local = target->AbsoluteToLocal(FMousePos);
        target->MouseDown(button, shift, local.X, local.Y);
    }
    if (!*alive || button != mbLeft) return;
    FPullList = nullptr;
    FPullPressed = nullptr;
    // The second press of a double click starts neither a pull nor a new gesture press.
    if (shift.Contains(ssDouble)) {
        FGestures->DoubleClick({x, y});
        return;
    }
    if (target && IsLiveObject(target)) PressPullDown(target);
    FGestures->Press({x, y});
}

void TCommonCustomForm::PressPullDown(TControl* pressed) {
    // A hosted widget keeps its own drags (selecting text).
    if (pressed->EmbeddedWidget()) return;
    // Climbs from the pressed control to the nearest one with a panel. A disabled panel ends the
    // search, so a list further out does not take the pull instead.
    for (TControl* c = pressed; c; c = c->ParentControl()) {
        TPullDownRefreshPanel* panel = c->PullDownRefreshPanel();
        if (!panel) continue;
        if (!panel->Enabled()) return;
        FPullList = c;
        FPullPressed = pressed;
        panel->Press(c->AbsoluteToLocal(FMousePos));
        return;
    }
}

// Ends a pull-down and returns true if it used up the release; MouseUp then stops. A press that
// did not become a pull returns false and goes on as an ordinary click.
bool TCommonCustomForm::ReleasePullDown(TMouseButton button, TShiftState shift) {
    TControl* list = FPullList;
    TControl* pressed = FPullPressed;
    // Cleared before the handlers below run, so they do not find the old pull.
    FPullList = nullptr;
    FPullPressed = nullptr;
    TPullDownRefreshPanel* panel = list ? list->PullDownRefreshPanel() : nullptr;
    if (!panel) return false;
    if (!panel->Pulling()) {
        panel->Release();
        return false;
    }
    std::shared_ptr<bool> alive = FAlive;
    // The pressed control hears its press end, but no click: the refresh
    // below may replace it.
    if (pressed && IsLiveObject(pressed)) {
        // Reset before MouseUp, and MouseClick is not called on this path.
        pressed->FPressed = false;
        const TPointF local = pressed->AbsoluteToLocal(FMousePos);
        pressed->MouseUp(button, shift, local.X, local.Y);
        if (!*alive) return true;
    }
    if (FCaptured == pressed) FCaptured = nullptr;
    // The MouseUp handler may have freed the list or replaced its panel, so both are looked up
    // again.
    if (IsLiveObject(list))
        if (TPullDownRefreshPanel* still = list->PullDownRefreshPanel()) still->Release();
    return true;
}

// The pointer belongs to the first that claims it: a pull in progress, then the captured control,
// then the one under it. Gestures see each move that no pull has taken.
void TCommonCustomForm::MouseMove(TShiftState shift, float x, float y) {
    FMousePos = {x, y};
    if (FPullList)
        if (TPullDownRefreshPanel* panel = FPullList->PullDownRefreshPanel();
            panel && panel->Move(FPullList->AbsoluteToLocal(FMousePos))) {
            // The pull has the pointer: no pan, no long tap, no hover.
            FGestures->Cancel();
            return;
        }
    {
        std::shared_ptr<bool> alive = FAlive;
        FGestures->Move({x, y});
        if (!*alive) return;
    }
    // A captured control keeps getting moves outside its bounds, with coordinates that may be
    // negative. The hover stays as it was meanwhile.
    if (FCaptured) {
        const TPointF local = FCaptured->AbsoluteToLocal(FMousePos);
        FCaptured->MouseMove(shift, local.X, local.Y);
        return;
    }
    std::shared_ptr<bool> alive = FAlive;
    UpdateHover(FMousePos);
    if (!*alive) return;
    if (FHovered) {
        const TPointF local = FHovered->AbsoluteToLocal(FMousePos);
        FHovered->MouseMove(shift, local.X, local.Y);
    } else {
        OnMouseMove(this, shift, x, y);
    }
}

void TCommonCustomForm::MouseUp(TMouseButton button, TShiftState shift, float x, float y) {
    FMousePos = {x, y};
    if (button == mbLeft) {
        std::shared_ptr<bool> alive = FAlive;
        // Gestures hear the release first, and then a pull may use it up; what is left reaches the
        // controls.
        FGestures->Release({x, y});
        if (!*alive || ReleasePullDown(button, shift)) return;
    }
    // The release goes to the control that captured the pointer, wherever the pointer is now.
    TControl* target = FCaptured ? FCaptured : ObjectAtPoint(FMousePos);
    if (!target) {
        OnMouseUp(this, button, shift, x, y);
        return;
    }
    std::shared_ptr<bool> alive = FAlive;
    const TPointF local = target->AbsoluteToLocal(FMousePos);
    target->MouseUp(button, shift, local.X, local.Y);
    // The handler may have freed the control or its form.
    if (!*alive) return;
    // Capture lasts through MouseUp and is dropped only if the handler has not given it to another
    // control.
    if (FCaptured == target) FCaptured = nullptr;
    // The click follows the release, and only for a control that still exists and still belongs to
    // this form.
    if (IsLiveObject(target) && target->Form() == this) target->MouseClick(button, shift, local.X, local.Y);
}

void TCommonCustomForm::MouseWheel(TShiftState shift, int wheelDelta, bool& handled) {
    std::shared_ptr<bool> alive = FAlive;
    // Starts at the control under the last known pointer position and climbs until one sets
    // handled. The form's own event is the last to be asked.
    for (TControl* c = ObjectAtPoint(FMousePos); c && !handled; c = c->ParentControl()) {
        c->MouseWheel(shift, wheelDelta, handled);
        if (!*alive || !IsLiveObject(c)) return;
    }
    if (!handled) OnMouseWheel(this, shift, wheelDelta, handled);
}

void TCommonCustomForm::MouseLeave() {
    if (FHovered) {
        TControl* old = FHovered;
        // Cleared first, so the leave handler already sees that nothing is hovered.
        FHovered = nullptr;
        old->DoMouseLeave();
    }
}

// The form's handler sees the key first, then the focused control, then the form's own meaning of
// Tab, Return and Escape. Whoever uses up a key sets it to 0, which stops the steps after it.
void TCommonCustomForm::KeyDown(std::uint16_t& key, QChar& keyChar, TShiftState shift) {
    std::shared_ptr<bool> alive = FAlive;
    OnKeyDown(this, key, keyChar, shift);
    if (!*alive) return;
    // Text input may come with a character and no key code, so either is enough for the focused
    // control. The key steps below need a code.
    if ((key != 0 || !keyChar.isNull()) && FFocused) FFocused->KeyDown(key, keyChar, shift);
    if (!*alive || key == 0) return;
    // Shift reverses the direction; Tab with Ctrl or Alt is left alone.
    if (key == vkTab && !shift.Contains(ssCtrl) && !shift.Contains(ssAlt)) {
        FocusNextControl(!shift.Contains(ssShift));
        key = 0;
        return;
    }
    if (key == vkReturn || key == vkEscape) {
        DialogKeyToChildren(this, key, shift);
        // A dialog without a cancel button of its own still answers Escape.
        if (*alive && key == vkEscape && FModal) {
            // The key is still Escape, so no child used it up. Cancelling here makes the modal
            // loop run CloseModal, where CloseQuery may still refuse.
            key = 0;
            SetModalResult(mrCancel);
        }
    }
}

namespace {

// Appends the tab stops depth first, a control ahead of its own children. A hidden or disabled
// control drops out with everything inside it.
void CollectTabList(const TFmxObject* parent, std::vector<TControl*>& list) {
    std::vector<TControl*> controls;
    for (TFmxObject* child : parent->ChildList())
        if (auto* c = ObjectAs<TControl>(child); c && c->Visible() && c->Enabled()) controls.push_back(c);
    // -1 keeps child order after the numbered ones, as the design added them.
    std::stable_sort(controls.begin(), controls.end(), [](const TControl* a, const TControl* b) {
        // As unsigned, -1 becomes the largest value. Orders 2, -1, 0, -1 sort to 0, 2, -1, -1, and
        // the stable sort keeps the last two in child order.
        const unsigned ka = unsigned(a->TabOrder()), kb = unsigned(b->TabOrder());
        return ka < kb;
    });
    for (TControl* c : controls) {
        if (c->CanFocus() && c->TabStop()) list.push_back(c);
        // Done for controls that take no focus as well, so a plain container still offers its
        // children.
        CollectTabList(c, list);
    }
}

} // namespace

std::vector<TControl*> TCommonCustomForm::TabList() const {
    std::vector<TControl*> list;
    CollectTabList(this, list);
    return list;
}

void TCommonCustomForm::FocusNextControl(bool forward) {
    const std::vector<TControl*> list = TabList();
    if (list.empty()) return;
    const auto at = std::find(list.begin(), list.end(), FFocused);
    const int n = int(list.size());
    int index;
    // Steps round the list in a circle. With three entries, back from index 0 is (0 + 2) % 3 = 2,
    // and forward from 2 is (2 + 1) % 3 = 0. If no listed control has the focus, it starts at the
    // first or, going back, the last.
    if (at == list.end())
        index = forward ? 0 : n - 1;
    else
        index = (int(at - list.begin()) + (forward ? 1 : n - 1)) % n;
    list[size_t(index)]->SetFocus();
}

// The form's handler comes first here too and can keep the release from the focused control by
// clearing both key and character.
void TCommonCustomForm::KeyUp(std::uint16_t& key, QChar& keyChar, TShiftState shift) {
    std::shared_ptr<bool> alive = FAlive;
    OnKeyUp(this, key, keyChar, shift);
    if (!*alive) return;
    if ((key != 0 || !keyChar.isNull()) && FFocused) FFocused->KeyUp(key, keyChar, shift);
}

// ------------------------------------------------------------ description

KV_REFLECT(TFormFactor) {
    c.Published("Width", &TFormFactor::Width, &TFormFactor::SetWidth).Default(0);
    c.Published("Height", &TFormFactor::Height, &TFormFactor::SetHeight).Default(0);
    c.Published("Devices", &TFormFactor::Devices, &TFormFactor::SetDevices).Default(0);
}

KV_REFLECT(TSizeConstraints) {
    c.Published("MaxHeight", &TSizeConstraints::MaxHeight, &TSizeConstraints::SetMaxHeight);
    c.Published("MaxWidth", &TSizeConstraints::MaxWidth, &TSizeConstraints::SetMaxWidth);
    c.Published("MinHeight", &TSizeConstraints::MinHeight, &TSizeConstraints::SetMinHeight);
    c.Published("MinWidth", &TSizeConstraints::MinWidth, &TSizeConstraints::SetMinWidth);
}

KV_REFLECT(TCommonCustomForm) {
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
    c.Constructor<TComponent*, int>("CreateNew", {"AOwner", "Dummy"});
    c.Method("Show", &TCommonCustomForm::Show);
    c.Method("Hide", &TCommonCustomForm::Hide);
    c.Method("Close", &TCommonCustomForm::Close);
    c.Method("ShowModal", &TCommonCustomForm::ShowModal);
    c.Method("Release", &TCommonCustomForm::Release);
    c.Method("CloseQuery", &TCommonCustomForm::CloseQuery);
    c.Method("Activate", &TCommonCustomForm::Activate);
    c.Method("BringToFront", &TCommonCustomForm::BringToFront);
    c.Method("SetBounds", &TCommonCustomForm::SetBounds, {"ALeft", "ATop", "AWidth", "AHeight"});
    c.Method("ObjectAtPoint", &TCommonCustomForm::ObjectAtPoint, {"AScreenPoint"});
    c.Method("Realign", &TCommonCustomForm::Realign);
    c.Method("BeginUpdate", &TCommonCustomForm::BeginUpdate);
    c.Method("EndUpdate", &TCommonCustomForm::EndUpdate);
    c.Method("Invalidate", &TCommonCustomForm::Invalidate);
    c.Method("PaintTo", &TCommonCustomForm::PaintTo, {"ACanvas"});
    c.Method("MakeScreenshot", &TCommonCustomForm::MakeScreenshot);
    c.Property("ModalResult", &TCommonCustomForm::ModalResult, &TCommonCustomForm::SetModalResult);
    // Given without a setter, so it can only be read.
    c.Property("Active", &TCommonCustomForm::Active);
    c.Property("Focused", &TCommonCustomForm::Focused, &TCommonCustomForm::SetFocused);
    c.Property("Canvas", &TCommonCustomForm::Canvas);
    c.Property("CanvasWidth", &TCommonCustomForm::CanvasWidth);
    c.Property("CanvasHeight", &TCommonCustomForm::CanvasHeight);
}

KV_REFLECT(TCustomForm) {}

KV_REFLECT(TForm) {
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
    // In the order form text lists them.
    c.Published("Left", &TForm::Left, &TForm::SetLeft);
    c.Published("Top", &TForm::Top, &TForm::SetTop);
    // Not stored, since width and height depend on the window's frame; the client size below is
    // what describes the form.
    c.Published("Width", &TForm::Width, &TForm::SetWidth).Stored(false);
    c.Published("Height", &TForm::Height, &TForm::SetHeight).Stored(false);
    c.Published("ActiveControl", &TForm::ActiveControl, &TForm::SetActiveControl);
    c.Published("BorderIcons", &TForm::BorderIcons, &TForm::SetBorderIcons)
        .Default(TBorderIcons{biSystemMenu, biMinimize, biMaximize});
    c.Published("BorderStyle", &TForm::BorderStyle, &TForm::SetBorderStyle)
        .Default(TFmxFormBorderStyle::Sizeable);
    c.Published("Caption", &TForm::Caption, &TForm::SetCaption);
    c.Published("ClientHeight", &TForm::ClientHeight, &TForm::SetClientHeight);
    c.Published("ClientWidth", &TForm::ClientWidth, &TForm::SetClientWidth);
    c.Published("Constraints", &TForm::Constraints, &TForm::SetConstraints);
    c.Published("Fill", &TForm::Fill, &TForm::SetFill);
    c.Published("FormFactor", &TForm::FormFactor, &TForm::SetFormFactor);
    c.Published("FormStyle", &TForm::FormStyle, &TForm::SetFormStyle).Default(TFormStyle::Normal);
    c.Published("Hint", &TForm::Hint, &TForm::SetHint);
    c.Published("Padding", &TForm::Padding, &TForm::SetPadding);
    c.Published("Position", &TForm::Position, &TForm::SetPosition).Default(TFormPosition::DefaultPosOnly);
    c.Published("ShowHint", &TForm::ShowHint, &TForm::SetShowHint).Default(true);
    c.Published("StyleBook", &TForm::StyleBook, &TForm::SetStyleBook);
    c.Published("Touch", &TForm::Touch, &TForm::SetTouch);
    c.Published("Visible", &TForm::Visible, &TForm::SetVisible).Default(false);
    c.Published("WindowState", &TForm::WindowState, &TForm::SetWindowState).Default(wsNormal);
    c.Event("OnActivate", &TForm::OnActivate);
    c.Event("OnClose", &TForm::OnClose);
    c.Event("OnCloseQuery", &TForm::OnCloseQuery);
    c.Event("OnCreate", &TForm::OnCreate);
    c.Event("OnDeactivate", &TForm::OnDeactivate);
    c.Event("OnDestroy", &TForm::OnDestroy);
    c.Event("OnGesture", &TForm::OnGesture);
    c.Event("OnHide", &TForm::OnHide);
    c.Event("OnKeyDown", &TForm::OnKeyDown);
    c.Event("OnKeyUp", &TForm::OnKeyUp);
    c.Event("OnMouseDown", &TForm::OnMouseDown);
    c.Event("OnMouseMove", &TForm::OnMouseMove);
    c.Event("OnMouseUp", &TForm::OnMouseUp);
    c.Event("OnMouseWheel", &TForm::OnMouseWheel);
    c.Event("OnPaint", &TForm::OnPaint);
    c.Event("OnResize", &TForm::OnResize);
    c.Event("OnShow", &TForm::OnShow);
    c.Event("OnVirtualKeyboardHidden", &TForm::OnVirtualKeyboardHidden);
    c.Event("OnVirtualKeyboardShown", &TForm::OnVirtualKeyboardShown);
}

} // namespace kv
