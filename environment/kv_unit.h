#pragma once
// TkvUnit: a script's handle on a unit of the active scripter. Run gives
// the unit the calling form (as CallerFormNameAs, "CallerForm" by default)
// and the form's direct children by name, then runs the unit's main code.

#include "platform/rtl/object.h"
#include "platform/rtl/object_ref.h"

#include <QString>

namespace kv {

class TComponent;

class TkvUnit : public TObject {
    KV_OBJECT(TkvUnit, TObject)
public:
    void Run();

    QString fUnitName;
    TObjectRef<TComponent> fCallerForm;
    QString fCallerFormNameAs;
};

} // namespace kv
