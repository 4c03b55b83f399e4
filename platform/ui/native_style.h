#pragma once
// Drawing controls in the look of the desktop: buttons, check boxes, radio
// buttons, track bars, progress bars and tabs are our own controls (their
// behaviour is the platform's), painted by the application's Qt style.

#include <QStyle>

class QPainter;
class QStyleOption;

namespace kv {

class TControl;

// The state of control as the style sees it (enabled, focused, hovered,
// pressed) and its local rectangle.
void InitStyleOption(const TControl& control, QStyleOption& option);
QStyle* NativeStyle();
// The painter of the control's current paint, or none outside painting.
QPainter* PaintingPainter(const TControl& control);

} // namespace kv
