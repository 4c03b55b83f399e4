/*
 * Makes colour sets and applies one to a form. ApplyStyleSet hands the set to the form as its
 * style, sets the form's fill, then walks the control tree and writes the font colour into each
 * text control's settings.
 */
#include "platform/ui/style_set.h"

#include "platform/rtl/reflection_builder.h"
#include "platform/ui/brush.h"
#include "platform/ui/control.h"
#include "platform/ui/font.h"
#include "platform/ui/form.h"
#include "platform/ui/styled_control.h"

namespace kv {

TColorStyleSet::TColorStyleSet(TComponent* owner) : TComponent(owner) {}

TColorStyleSet* DarkStyleSet(TComponent* owner) {
    auto* set = new TColorStyleSet(owner);
    set->SetBackground(AlphaColor(0xFF2B2B2B));
    set->SetForeground(AlphaColor(0xFFE0E0E0));
    return set;
}

namespace {

// Recurses through nested controls, whether or not the parent shows text. Without a set it writes
// black, replacing a colour a control was given itself.
void ApplyStyleSetFontColors(TControl* control, TColorStyleSet* set) {
    if (auto* text = ObjectAs<TTextControl>(control))
        text->TextSettings()->SetFontColor(set ? set->Foreground() : TAlphaColors::Black);
    for (int i = 0; i < control->ControlsCount(); ++i) ApplyStyleSetFontColors(control->Controls(i), set);
}

} // namespace

void ApplyStyleSet(TCommonCustomForm* form, TColorStyleSet* set) {
    if (!form) return;
    form->SetStyleBook(set);
    if (set) {
        form->Fill()->SetKind(TBrushKind::Solid);
        form->Fill()->SetColor(set->Background());
    } else {
        form->Fill()->SetKind(TBrushKind::None);
    }
    for (TFmxObject* child : form->ChildList())
        if (auto* control = ObjectAs<TControl>(child)) ApplyStyleSetFontColors(control, set);
}

KV_REFLECT(TColorStyleSet) {
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
}

} // namespace kv
