#pragma once
// TScreen: the forms of the program, which of them is active, and the
// screen's size. The active form is tracked here, not asked of the window
// system (which has none to tell under a bare X server): a form becomes
// active when it is shown or activated, and when it hides the most
// recently active form still shown takes its place.

#include "platform/rtl/component.h"
#include "platform/ui/geometry.h"

#include <vector>

namespace kv {

class TCommonCustomForm;

class TScreen : public TComponent {
    KV_OBJECT(TScreen, TComponent)
public:
    explicit TScreen(TComponent* owner);

    int FormCount() const { return static_cast<int>(FForms.size()); }
    // EListError for a bad index.
    TCommonCustomForm* Forms(int index) const;
    TCommonCustomForm* ActiveForm() const { return FActiveForm; }
    void SetActiveForm(TCommonCustomForm* form);
    // The primary screen's size in logical pixels.
    int Width() const;
    int Height() const;
    TSizeF Size() const;
    TRectF WorkAreaRect() const;

    // Called by forms.
    void AddForm(TCommonCustomForm* form);
    void RemoveForm(TCommonCustomForm* form);
    void FormHidden(TCommonCustomForm* form);

private:
    std::vector<TCommonCustomForm*> FForms;
    // Most recently active last.
    std::vector<TCommonCustomForm*> FActivation;
    TCommonCustomForm* FActiveForm = nullptr;
};

TScreen* Screen();

} // namespace kv
