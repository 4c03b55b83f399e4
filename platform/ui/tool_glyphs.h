#pragma once
// Pictures of tool buttons: a button that has no caption says what it does
// by its role, named by its StyleLookup as the platform's standard tool
// buttons are ("arrowlefttoolbutton", "refreshtoolbutton", ...). Each role
// maps to icons of the freedesktop icon themes: the desktop's own theme
// first, then Adwaita (which setup installs), and Qt's built-in standard
// icon when no theme has one, so that a role never shows an empty square.

#include <QIcon>
#include <QImage>
#include <QString>

class QPainter;

namespace kv {

struct TRectF;

// The icon of a role; null when the name is no tool-button role.
QIcon ToolGlyphIcon(const QString& ALookup);
// The role's picture at a square size (for image controls that stand in
// for buttons); a null image for no role.
QImage ToolGlyphImage(const QString& ALookup, int ASize);
// Paints the role's icon centred in the rectangle; false for no role.
bool PaintToolGlyph(QPainter* APainter, const QString& ALookup, const TRectF& ARect, bool AEnabled);

} // namespace kv
