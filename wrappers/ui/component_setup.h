#pragma once
// TkvComponentSetup ("kvComponent" for every script): styles a Pro control
// in one call from a JSON object of property keys, for example
//
//   kvComponent.SetupComponent(Label1,
//     '{"Width":100,"BackgroundColor":"#FF0000","RoundHeight":8,"Align":"Top"}');
//
// Only the Pro label, button, image, edit, list view, item designer panel,
// panel and date edit are styled, chosen by their exact class name (any
// letter case; a subclass is not its parent); every other component, the
// plain wrappers and the Pro search edit among them, is left as it is. The
// keys are found in any letter case and applied in each class's own order
// (component_setup.cpp); keys a class does not read are ignored. Materials
// and control properties are written directly; the control's kvProSettings
// record is neither read nor updated.
//
// Text that is not JSON raises "JSON not defined" and changes nothing. A
// value that does not read (a colour without six hexadecimal digits, a
// whole number that is none, a picture that cannot be loaded) raises at its
// key; the keys applied before it stay applied.

#include "platform/rtl/object.h"

#include <QString>
#include <vector>

namespace kv {

class TComponent;

class TkvComponentSetup : public TObject {
    KV_OBJECT(TkvComponentSetup, TObject)
public:
    TkvComponentSetup() = default;
    void SetupComponent(TComponent* xComponent, const QString& strJsonProperties);
};

const std::vector<TClass>& ComponentSetupClasses();

} // namespace kv
