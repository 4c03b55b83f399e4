/*
 * Carries Qt's paint, mouse, wheel, key and window events to the form and decides which of them
 * also reach a Qt widget hosted by a control. For buttons, moves and keys the form's handlers run
 * first; a wheel goes first to a hosted widget that can still scroll. A handler may free the form
 * and this window, so the input methods watch the window through a QPointer and stop once it is
 * null. A press on a hosted widget sets FSceneMouse, which keeps the moves and the release that
 * follow going to the scene.
 */
#include "platform/ui/form_window.h"

#include "platform/ui/bitmap.h"
#include "platform/ui/form.h"
#include "platform/ui/key_codes.h"
#include "platform/ui/ui_guard.h"

#include <QAbstractScrollArea>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollBar>
#include <QToolTip>
#include <QWheelEvent>

namespace kv {

namespace {

// Buttons other than right and middle count as left, Qt's extra buttons included.
TMouseButton ButtonOf(Qt::MouseButton button) {
    switch (button) {
    case Qt::RightButton: return mbRight;
    case Qt::MiddleButton: return mbMiddle;
    default: return mbLeft;
    }
}

// Some codes share a Qt shape, and a code not listed gives the arrow.
Qt::CursorShape ShapeOf(TCursor cursor) {
    switch (int(cursor)) {
    case -1: return Qt::BlankCursor;
    case -3: return Qt::CrossCursor;
    case -4: return Qt::IBeamCursor;
    case -6: return Qt::SizeBDiagCursor;
    case -7: return Qt::SizeVerCursor;
    case -8: return Qt::SizeFDiagCursor;
    case -9: return Qt::SizeHorCursor;
    case -10: return Qt::UpArrowCursor;
    case -11:
    case -17: return Qt::WaitCursor;
    case -12:
    case -16: return Qt::DragMoveCursor;
    case -13:
    case -18: return Qt::ForbiddenCursor;
    case -14: return Qt::SplitHCursor;
    case -15: return Qt::SplitVCursor;
    case -19: return Qt::BusyCursor;
    case -20: return Qt::WhatsThisCursor;
    case -21: return Qt::PointingHandCursor;
    case -22: return Qt::SizeAllCursor;
    default: return Qt::ArrowCursor;
    }
}

} // namespace

TFormScene::TFormScene(TCommonCustomForm* form) : FForm(form) {
    // The form does its own hit tests; items move a lot during layout.
    setItemIndexMethod(QGraphicsScene::NoIndex);
}

void TFormScene::drawBackground(QPainter* painter, const QRectF& rect) {
    GuardUi(FForm, [&] { FForm->PaintBackground(painter, rect); });
}

void TFormScene::drawForeground(QPainter* painter, const QRectF& rect) {
    GuardUi(FForm, [&] {
        // The overlay is painted after the items, so it covers the controls; without a bitmap, or
        // with an empty one, nothing is drawn.
        if (TBitmap* overlay = FForm->FormCanvasBitmap(); overlay && !overlay->IsEmpty())
            painter->drawImage(QPointF(0, 0), overlay->Image());
    });
}

TFormWindow::TFormWindow(TCommonCustomForm* form, QGraphicsScene* scene) : QGraphicsView(scene), FForm(form) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // With no anchors, and top left alignment above, Qt does not shift the scene when the window
    // is resized.
    setTransformationAnchor(QGraphicsView::NoAnchor);
    setResizeAnchor(QGraphicsView::NoAnchor);
    setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    setViewportUpdateMode(QGraphicsView::MinimalViewportUpdate);
    // Without tracking Qt reports moves only while a button is down, and hovering and cursor
    // changes would stop working.
    setMouseTracking(true);
    viewport()->setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    // Closing must not delete the window, as the form decides what a close does.
    setAttribute(Qt::WA_DeleteOnClose, false);
}

void TFormWindow::SetClientSize(int width, int height) {
    // Scene and window get the same size with the origin at the top left, so event positions serve
    // as form coordinates without mapping.
    setSceneRect(0, 0, width, height);
    resize(width, height);
}

void TFormWindow::resizeEvent(QResizeEvent* event) {
    QGraphicsView::resizeEvent(event);
    const QSize size = viewport()->size();
    GuardUi(FForm, [&] { FForm->WindowResized(size.width(), size.height()); });
}

void TFormWindow::closeEvent(QCloseEvent* event) {
    // The form decides: it hides, frees itself or refuses.
    event->ignore();
    // Nothing here uses the window after this call, since the form may have freed it.
    GuardUi(FForm, [&] { FForm->WindowCloseRequested(); });
}

QWidget* TFormWindow::WidgetAt(const QPointF& point) const {
    TControl* hit = FForm->ObjectAtPoint({float(point.x()), float(point.y())});
    return hit ? hit->EmbeddedWidget() : nullptr;
}

namespace {

// Whether a wheel of this delta moves the widget itself: a memo or a list
// at its end, or with nothing to scroll, takes the wheel all the same and
// does nothing with it.
bool WidgetScrollsOn(QWidget* widget, int delta) {
    // A widget that is no scroll area answers true: it is offered the wheel and can still ignore
    // it. For a scroll area a negative delta moves towards the maximum. With a range of 0 to 100
    // and the bar at 100, a delta of -120 gives false and 120 gives true; an empty range gives
    // false both ways.
    auto* area = qobject_cast<QAbstractScrollArea*>(widget);
    if (!area) return true;
    const QScrollBar* bar = area->verticalScrollBar();
    return delta < 0 ? bar->value() < bar->maximum() : bar->value() > bar->minimum();
}

} // namespace

void TFormWindow::MouseButton(QMouseEvent* event, bool down, bool doubleClick) {
    const QPointF p = event->position();
    // A press counts its own button among those held. On a release Qt's buttons() no longer holds
    // the button that went up, so the shift state lacks it.
    TShiftState shift =
        ShiftStateOf(event->modifiers(), event->buttons() | (down ? event->button() : Qt::NoButton));
    if (doubleClick) shift.Include(ssDouble);
    const TMouseButton button = ButtonOf(event->button());
    // A handler may free the form, and this window with it.
    QPointer<TFormWindow> self(this);
    // Stays false if MouseDown raises, so the widget then gets no press.
    bool toWidget = false;
    GuardUi(FForm, [&] {
        if (down) {
            FForm->MouseDown(button, shift, float(p.x()), float(p.y()));
            // The widget gets the press after the control's own handlers (which
            // focus it), as the platform's edits see it.
            toWidget = self && WidgetAt(p);
        } else {
            FForm->MouseUp(button, shift, float(p.x()), float(p.y()));
        }
    });
    if (!self) return;
    if (down && toWidget) {
        // Remembered so that the release reaches the scene even when the pointer has left the
        // widget by then; otherwise the widget would believe the button is still down.
        FSceneMouse = true;
        if (doubleClick)
            QGraphicsView::mouseDoubleClickEvent(event);
        else
            QGraphicsView::mousePressEvent(event);
    } else if (!down && FSceneMouse) {
        // Cleared before forwarding, so that no member is touched after the scene has run its
        // handlers.
        FSceneMouse = false;
        QGraphicsView::mouseReleaseEvent(event);
    }
    event->accept();
}

void TFormWindow::mousePressEvent(QMouseEvent* event) {
    MouseButton(event, true, false);
}

void TFormWindow::mouseDoubleClickEvent(QMouseEvent* event) {
    MouseButton(event, true, true);
}

void TFormWindow::mouseReleaseEvent(QMouseEvent* event) {
    MouseButton(event, false, false);
}

void TFormWindow::mouseMoveEvent(QMouseEvent* event) {
    const QPointF p = event->position();
    const TShiftState shift = ShiftStateOf(event->modifiers(), event->buttons());
    QPointer<TFormWindow> self(this);
    bool toWidget = false;
    GuardUi(FForm, [&] {
        FForm->MouseMove(shift, float(p.x()), float(p.y()));
        if (!self) return;
        // A control that captured the mouse comes before the one under the pointer, so its cursor
        // stays during a drag.
        TControl* over = FForm->Captured() ? FForm->Captured() : FForm->Hovered();
        // FSceneMouse keeps a drag that began in a widget, such as selecting text, going outside
        // its bounds. Over a widget the view's cursor is left alone.
        toWidget = FSceneMouse || (over && over->EmbeddedWidget());
        if (!toWidget) viewport()->setCursor(QCursor(ShapeOf(over ? over->AbsoluteCursor() : crDefault)));
    });
    if (!self) return;
    if (toWidget) QGraphicsView::mouseMoveEvent(event);
    event->accept();
}

void TFormWindow::wheelEvent(QWheelEvent* event) {
    const TShiftState shift = ShiftStateOf(event->modifiers(), event->buttons());
    const QPointF p = event->position();
    bool handled = false;
    QPointer<TFormWindow> self(this);
    bool toWidget = false;
    GuardUi(FForm, [&] {
        // MouseWheel takes no position, so the form is told where the pointer is first.
        FForm->MouseMove(shift, float(p.x()), float(p.y()));
        // A memo or a list scrolls itself, as far as it goes.
        QWidget* widget = self ? WidgetAt(p) : nullptr;
        toWidget = widget && WidgetScrollsOn(widget, event->angleDelta().y());
        // The form's MouseWheel runs at most once for an event. A memo with room to scroll takes
        // the wheel through the scene alone; at its end the call here is made; an edit that
        // ignores the wheel leads to the call further down.
        if (!toWidget) FForm->MouseWheel(shift, event->angleDelta().y(), handled);
    });
    if (!self) return;
    if (toWidget) {
        // Starts as ignored, so that an accepted event afterwards means a widget took it.
        event->ignore();
        QGraphicsView::wheelEvent(event);
        if (event->isAccepted()) return;
        // A widget that does not scroll (an edit) or stands at its end leaves
        // the wheel to the form: the area the widget stands in scrolls, as
        // it does beside the widget.
        GuardUi(FForm, [&] { FForm->MouseWheel(shift, event->angleDelta().y(), handled); });
        if (!self) return;
    }
    event->accept();
}

void TFormWindow::Key(QKeyEvent* event, bool down) {
    const bool keypad = event->modifiers() & Qt::KeypadModifier;
    std::uint16_t key = VirtualKeyOf(event->key(), keypad);
    const TShiftState shift = ShiftStateOf(event->modifiers());
    const QString text = event->text();
    // Enter, Delete and Ctrl+A also carry text (characters 13, 127 and 1), but they are control
    // characters and are handled by code.
    const bool printable = !text.isEmpty() && text[0].unicode() >= 32 && text[0].unicode() != 127;
    QPointer<TFormWindow> self(this);
    // The focused control's widget gets the key when the handlers left it:
    // a printable key by its character, any other by its code.
    bool toWidget = true;
    GuardUi(FForm, [&] {
        QChar none;
        if (down) {
            // The platform's split of a printable key: the code, then the character.
            if (key != 0 || !printable) {
                // For a letter this call passes the code without a character, and the next one
                // passes the character with code 0. A handler consumes a key by clearing what it
                // was given: the code for a key that is not printable, the character for a
                // printable one. Clearing only the code of a letter does not keep its character
                // from the widget.
                FForm->KeyDown(key, none, shift);
                if (!printable && key == 0) toWidget = false;
            }
            // The first call may have freed the window, and FForm with it, so the character is
            // sent only if the window is still there.
            if (printable && self) {
                std::uint16_t noKey = 0;
                QChar ch = text[0];
                FForm->KeyDown(noKey, ch, shift);
                if (ch.isNull()) toWidget = false;
            }
        } else {
            FForm->KeyUp(key, none, shift);
            if (key == 0) toWidget = false;
        }
    });
    if (!self) return;
    // Read after the handlers, so if they moved the focus, the newly focused control's widget gets
    // the key.
    TControl* focused = FForm->Focused();
    if (QWidget* widget = focused && toWidget ? focused->EmbeddedWidget() : nullptr) {
        // A composite widget keeps the focus in an inner child, which is the one that must get the
        // key. It is sent directly, without passing through the scene.
        QWidget* target = widget->focusWidget() ? widget->focusWidget() : widget;
        QCoreApplication::sendEvent(target, event);
    }
    event->accept();
}

void TFormWindow::keyPressEvent(QKeyEvent* event) {
    Key(event, true);
}

void TFormWindow::keyReleaseEvent(QKeyEvent* event) {
    // While a key is held Qt sends repeated pairs of release and press. Dropping these releases
    // gives the form repeated KeyDown calls and one KeyUp at the end.
    if (event->isAutoRepeat()) {
        event->accept();
        return;
    }
    Key(event, false);
}

void TFormWindow::leaveEvent(QEvent* event) {
    GuardUi(FForm, [&] { FForm->MouseLeave(); });
    QGraphicsView::leaveEvent(event);
}

void TFormWindow::changeEvent(QEvent* event) {
    QGraphicsView::changeEvent(event);
    GuardUi(FForm, [&] {
        // Only gaining activation is reported, not losing it.
        if (event->type() == QEvent::ActivationChange && isActiveWindow()) FForm->WindowActivated();
        if (event->type() == QEvent::WindowStateChange) {
            const Qt::WindowStates s = windowState();
            // Qt can set both flags at once, so minimized is tested first: a maximized window that
            // is then minimized reports wsMinimized.
            FForm->WindowStateChanged(s & Qt::WindowMinimized   ? wsMinimized
                                      : s & Qt::WindowMaximized ? wsMaximized
                                                                : wsNormal);
        }
    });
}

bool TFormWindow::event(QEvent* event) {
    // Tab is the form's (its tab order), not Qt's focus chain or the scene's.
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            keyPressEvent(key);
            return true;
        }
    }
    return QGraphicsView::event(event);
}

bool TFormWindow::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        QString hint;
        GuardUi(FForm, [&] {
            const QPointF p = help->pos();
            // The nearest control that shows a non-empty hint wins, so a button without one shows
            // the hint of the panel around it.
            for (TControl* c = FForm->ObjectAtPoint({float(p.x()), float(p.y())}); c; c = c->ParentControl())
                if (c->ShowHint() && !c->Hint().isEmpty()) {
                    hint = c->Hint();
                    break;
                }
        });
        if (hint.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), hint, this);
        // Handled even without a hint, so the scene does not look for tooltips of its own items.
        return true;
    }
    return QGraphicsView::viewportEvent(event);
}

} // namespace kv
