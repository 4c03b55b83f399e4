#pragma once
// TColorStyleSet: a named set of colours a form takes as its style (the form's
// StyleBook): its background and the text colour of its text controls.
// DarkStyleSet makes the platform's dark set; a form without a set paints
// in the platform's default style.

#include "platform/rtl/component.h"
#include "platform/ui/alpha_color.h"

namespace kv {

class TCommonCustomForm;

class TColorStyleSet : public TComponent {
    KV_OBJECT(TColorStyleSet, TComponent)
public:
    explicit TColorStyleSet(TComponent* owner);

    TAlphaColor Background() const { return FBackground; }
    void SetBackground(TAlphaColor value) { FBackground = value; }
    TAlphaColor Foreground() const { return FForeground; }
    void SetForeground(TAlphaColor value) { FForeground = value; }

private:
    TAlphaColor FBackground = TAlphaColors::White;
    TAlphaColor FForeground = TAlphaColors::Black;
};

TColorStyleSet* DarkStyleSet(TComponent* owner);

// Makes the set the form's style (nil: the default style): the form's
// fill and the font colour of every text control on it.
void ApplyStyleSet(TCommonCustomForm* form, TColorStyleSet* set);

} // namespace kv
