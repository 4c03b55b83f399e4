/*
 * Keeps the list of forms, knows which one is active and reports the primary screen's measures.
 * FForms holds the forms as added; FActivation holds them by last activation, newest at the end,
 * and is searched backward for a successor when the active form goes away. The pointers are not
 * owned, so a form has to be removed before it is freed.
 */
#include "platform/ui/screen.h"

#include "platform/rtl/lists.h"
#include "platform/rtl/reflection_builder.h"
#include "platform/ui/application.h"
#include "platform/ui/form.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>

namespace kv {

TScreen* Screen() {
    static TScreen* screen = nullptr;
    // Made on first use and not deleted here, so the pointer stays usable.
    if (!screen) screen = new TScreen(nullptr);
    return screen;
}

TScreen::TScreen(TComponent* owner) : TComponent(owner) {}

TCommonCustomForm* TScreen::Forms(int index) const {
    if (index < 0 || index >= FormCount()) RaiseListIndexError(index);
    return FForms[static_cast<std::size_t>(index)];
}

void TScreen::AddForm(TCommonCustomForm* form) {
    FForms.push_back(form);
}

void TScreen::RemoveForm(TCommonCustomForm* form) {
    // Leaves both lists first, so the search below cannot pick the form again.
    FForms.erase(std::remove(FForms.begin(), FForms.end(), form), FForms.end());
    FActivation.erase(std::remove(FActivation.begin(), FActivation.end(), form), FActivation.end());
    if (FActiveForm == form) {
        // A form being destroyed hears nothing more; the next one is activated.
        FActiveForm = nullptr;
        for (auto it = FActivation.rbegin(); it != FActivation.rend(); ++it)
            if ((*it)->Visible()) {
                SetActiveForm(*it);
                // SetActiveForm reorders FActivation and so invalidates the iterator; the loop
                // must stop here.
                break;
            }
    }
}

void TScreen::SetActiveForm(TCommonCustomForm* form) {
    if (FActiveForm == form) return;
    TCommonCustomForm* old = FActiveForm;
    FActiveForm = form;
    if (form) {
        // Moves the form to the end: with A, B, C, activating A gives B, C, A.
        FActivation.erase(std::remove(FActivation.begin(), FActivation.end(), form), FActivation.end());
        FActivation.push_back(form);
    }
    if (old) old->Deactivate();
    // Deactivate may itself activate another form; then this one is no longer current and is not
    // told.
    if (form && FActiveForm == form) form->DoActivate();
}

// Unlike RemoveForm, leaves the form in FActivation, so it can be chosen again once visible, and
// lets it hear Deactivate.
void TScreen::FormHidden(TCommonCustomForm* form) {
    if (FActiveForm != form) return;
    for (auto it = FActivation.rbegin(); it != FActivation.rend(); ++it)
        if (*it != form && (*it)->Visible()) {
            SetActiveForm(*it);
            return;
        }
    SetActiveForm(nullptr);
}

int TScreen::Width() const {
    QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->geometry().width() : 0;
}

int TScreen::Height() const {
    QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->geometry().height() : 0;
}

TSizeF TScreen::Size() const {
    return TSizeF(float(Width()), float(Height()));
}

TRectF TScreen::WorkAreaRect() const {
    QScreen* s = QGuiApplication::primaryScreen();
    // The available geometry leaves out space the desktop reserves, such as task bars; without a
    // screen the result is an empty rectangle.
    return s ? TRectF::FromQt(QRectF(s->availableGeometry())) : TRectF();
}

KV_REFLECT(TScreen) {
    c.Property("FormCount", &TScreen::FormCount);
    c.IndexedProperty("Forms", &TScreen::Forms, nullptr, {"Index"});
    c.Property("ActiveForm", &TScreen::ActiveForm, &TScreen::SetActiveForm);
    c.Property("Width", &TScreen::Width);
    c.Property("Height", &TScreen::Height);
    c.Property("Size", &TScreen::Size);
    c.Method("WorkAreaRect", &TScreen::WorkAreaRect);
}

} // namespace kv
