#pragma once
// Building the account screens in code: each control gets its name, its
// parent and its place in one call, so that a screen reads as the list of
// its controls. Sizes are in device-independent pixels.

#include "platform/ui/alpha_color.h"
#include "platform/ui/control.h"

#include <QString>

namespace kv {

class TButton;
class TEdit;
class TTextControl;

template <class T>
T* AddControl(TComponent* owner, TFmxObject* parent, const QString& name, TAlignLayout align,
              float height = 0) {
    T* control = new T(owner);
    control->SetName(name);
    control->SetParent(parent);
    control->SetAlign(align);
    if (height > 0) control->SetHeight(height);
    return control;
}

// Left, top, right and bottom margins at once.
void SetControlMargins(TControl* control, float left, float top, float right, float bottom);
// Font size, colour and bold on a text control.
void SetTextLook(TTextControl* control, float size, TAlphaColor color, bool bold = false);
// The eye button at the right of a password row: pressed while the
// password is masked, captioned "Show".
TButton* AddPasswordEye(TComponent* owner, TFmxObject* row, const QString& name);
// Masks the password while the eye is pressed, unmasks it otherwise, and
// captions the eye with what a click would do.
void ShowOrMaskPassword(TEdit* edit, TButton* eye);
// Lower-cases the ASCII letters only: an e-mail address must not change
// under a locale's own rules (a Turkish "I" stays "i").
QString AsciiLower(const QString& text);

} // namespace kv
