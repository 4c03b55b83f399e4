#pragma once
// The Qt side of a form: the scene its controls live in and the top-level
// view that shows it as the form's client area. They only translate: every
// Qt event becomes a call of the form, guarded so that no exception goes
// back into Qt.

#include <QGraphicsScene>
#include <QGraphicsView>

namespace kv {

class TCommonCustomForm;

class TFormScene final : public QGraphicsScene {
public:
    explicit TFormScene(TCommonCustomForm* form);

protected:
    void drawBackground(QPainter* painter, const QRectF& rect) override;
    void drawForeground(QPainter* painter, const QRectF& rect) override;

private:
    TCommonCustomForm* FForm;
};

class TFormWindow final : public QGraphicsView {
public:
    TFormWindow(TCommonCustomForm* form, QGraphicsScene* scene);

    // The client area's size is the viewport's.
    void SetClientSize(int width, int height);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    bool event(QEvent* event) override;
    bool focusNextPrevChild(bool) override { return false; }
    void scrollContentsBy(int, int) override {}

private:
    void MouseButton(QMouseEvent* event, bool down, bool doubleClick);
    void Key(QKeyEvent* event, bool down);
    // The widget that the control at a point of the client area hosts, if any.
    QWidget* WidgetAt(const QPointF& point) const;
    TCommonCustomForm* FForm;
    // The scene has the mouse: a button went down on a hosted widget.
    bool FSceneMouse = false;
};

} // namespace kv
