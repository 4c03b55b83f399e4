// Class references of compiled code, bound again in the reading scripter.

#include "engine/class_ref.h"

#include "engine/class_registry.h"
#include "engine/engine_errors.h"
#include "engine/nearest_by_name.h"
#include "engine/script.h"
#include "engine/scripter.h"
#include "platform/rtl/names.h"

namespace kv {

namespace {

// Must not return: CheckLoaded uses the pointer it has just tested straight after the call. The
// text ends up as the cause in the internal error raised there.
[[noreturn]] void NotRegistered(const QString& what) {
    throw EsxRuntimeError(QStringLiteral("Error in loaded compiled code: ") + what +
                          QStringLiteral(" not registered"));
}

} // namespace

// FElementClassName and FElementClassIndex stand for the class that holds the element, as
// SetImplicitElement stores them; FClassName is the class reached through it and is not looked up
// here.
void TsxClassRef::CheckLoaded(TsxScript& unit) const {
    try {
        TsxCustomScripter* scripter = unit.Scripter();
        if (!scripter) NotRegistered(QStringLiteral("Class \"%1\"").arg(FElementClassName));
        // The prefix is 17 characters long, so a name has to go on after it to take this branch;
        // the bare name is looked up like any other.
        TsxClass* owner = nullptr;
        // Internal-instance classes end in a number of their unit's own.
        if (FElementClassName.size() > 17 &&
            FElementClassName.startsWith(QLatin1String("TSXINTERNALOBJECT"), Qt::CaseInsensitive))
            owner = unit.IntInstance() ? unit.IntInstance()->sxClass() : nullptr;
        else
            owner = NearestByName(scripter->Classes(), FElementClassIndex, FElementClassName);
        if (!owner) NotRegistered(QStringLiteral("Class \"%1\"").arg(FElementClassName));
        // Filled below but not read: the calls are made for the registration they bring about.
        TsxClass* loaded = nullptr;
        if (FElementIsMethod) {
            TsxMethod* method = NearestByName(owner->Methods(), FElementIndex, FElementName);
            if (!method) NotRegistered(QStringLiteral("Method \"%1.%2\"").arg(owner->Name(), FElementName));
            method->UpdateObjectInfo(loaded);
        } else {
            TsxProperty* property = NearestByName(owner->Properties(), FElementIndex, FElementName);
            if (!property)
                NotRegistered(QStringLiteral("Property \"%1.%2\"").arg(owner->Name(), FElementName));
            property->UpdateObjectInfo(loaded);
        }
    } catch (const Exception& e) {
        RaiseInternalError(QStringLiteral("Error loading implicit class reference.\r\n") + e.Message());
    }
}

} // namespace kv
