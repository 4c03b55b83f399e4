/*
 * Installs a hook that opens the designer on a single given form. Each call creates a facade with
 * no owner, which then lives until its design window closes and frees itself.
 */
#include "designer/quick_design.h"

#include "designer/designer_facade.h"
#include "designer/designer_window.h"
#include "environment/app_screen_hooks.h"
#include "platform/rtl/threads.h"
#include "platform/ui/form.h"

namespace kv {

using namespace Qt::StringLiterals;

namespace {

class TQuickDesignFacade : public cFFM {
    KV_OBJECT(TQuickDesignFacade, cFFM)
public:
    TQuickDesignFacade() : cFFM(nullptr) {}

    void Start(TCommonCustomForm* AForm) {
        QuickIDE(AForm);
        // Bound after QuickIDE, as DesignForm is the window being listened to.
        DesignForm->OnClose = TCloseEvent::Bind<&TQuickDesignFacade::WindowClose>(this);
    }

private:
    // The window hides now; the facade goes once the close has run.
    void WindowClose(TObject*, TCloseAction& Action) {
        Action = caHide;
        TQuickDesignFacade* self = this;
        // Freeing is queued because this handler is still running on the facade; the check covers
        // a facade freed before the queue gets to it.
        TThread::ForceQueue(nullptr, [self] {
            if (IsLiveObject(self)) TObject::Free(self);
        });
    }
};

} // namespace

void InstallQuickDesign() {
    AppScreenHooks().QuickDesign = [](TComponent* AForm) {
        auto* form = ObjectAs<TCommonCustomForm>(AForm);
        if (!form) throw wFFM(u"Editing Control is not assigned"_s);
        auto* facade = new TQuickDesignFacade();
        try {
            facade->Start(form);
        } catch (...) {
            // If starting fails, no window close may ever come to free the facade.
            TObject::Free(facade);
            throw;
        }
    };
}

} // namespace kv
