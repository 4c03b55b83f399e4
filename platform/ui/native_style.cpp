/*
 * Links a control to Qt's style painting: InitStyleOption describes the control's present state,
 * NativeStyle gives the style that draws it and PaintingPainter the painter to draw with.
 */
#include "platform/ui/native_style.h"

#include "platform/ui/canvas.h"
#include "platform/ui/control.h"

#include <QApplication>
#include <QStyleOption>

namespace kv {

void InitStyleOption(const TControl& control, QStyleOption& option) {
    // The origin is the control's own corner, and fractions are cut: a width of 100.7 gives 100.
    option.rect = QRect(0, 0, int(control.Width()), int(control.Height()));
    option.palette = QApplication::palette();
    option.direction = Qt::LeftToRight;
    option.fontMetrics = QFontMetrics(QApplication::font());
    option.state = QStyle::State_None;
    if (control.AbsoluteEnabled()) option.state |= QStyle::State_Enabled;
    if (control.IsFocused()) option.state |= QStyle::State_HasFocus;
    if (control.IsMouseOver()) option.state |= QStyle::State_MouseOver;
    // A held control looks raised again while the pointer is off it.
    if (control.Pressed() && control.IsMouseOver()) option.state |= QStyle::State_Sunken;
}

QStyle* NativeStyle() {
    return QApplication::style();
}

QPainter* PaintingPainter(const TControl& control) {
    TCanvas* canvas = control.Canvas();
    return canvas ? canvas->Painter() : nullptr;
}

} // namespace kv
