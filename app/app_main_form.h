#pragma once
// TAppMainForm: the application object's hidden 1 x 1 form (FormMain),
// made by the factory the client installs (InstallAppMainFormFactory).

#include "platform/ui/form.h"

namespace kv {

class TAppMainForm : public TForm {
    KV_OBJECT(TAppMainForm, TForm)
public:
    explicit TAppMainForm(TComponent* AOwner);
};

// Makes every new application object's FormMain a TAppMainForm it owns:
// centred on the screen, 1 x 1, shown once and hidden again.
void InstallAppMainFormFactory();

} // namespace kv
