/*
 * Builds the application object's main form as a one-pixel window and installs the factory that
 * makes it, shows it and at once hides it.
 */
#include "app/app_main_form.h"

#include "environment/application_object.h"

namespace kv {

TAppMainForm::TAppMainForm(TComponent* AOwner) : TForm(AOwner) {
    SetPosition(TFormPosition::ScreenCenter);
    SetWidth(1);
    SetHeight(1);
}

void InstallAppMainFormFactory() {
    SetMainFormFactory([](TKvaApp* app) -> TComponent* {
        auto* form = new TAppMainForm(app);
        form->Show();
        form->Hide();
        return form;
    });
}

} // namespace kv
