#pragma once
// What the host class registry needs from the parts around it, declared
// here so that the registry compiles without them:
//
//  - TsxRegistryHost: the scripter that owns a registry answers its
//    questions (the library being initialised, deferred object resolution,
//    the default instances) and loads classes on demand from type
//    information;
//  - the script library base class, which makes an entry a library class.

#include "engine/class_registry_types.h"
#include "platform/rtl/object.h"
#include "platform/rtl/variant.h"

#include <QString>

namespace kv {

class TsxRegistryHost {
public:
    virtual ~TsxRegistryHost() = default;
    // The name of the library whose initialisation is running, else empty.
    virtual QString LibraryNameUnderRegistration() const { return QString(); }
    // Class-typed members resolve to the generic class instead of loading
    // their class.
    virtual bool DeferObjectResolution() const { return false; }
    // The scripter's default instances.
    virtual const TsxObjects* DefaultInstances() const { return nullptr; }
    // Loads a host class on demand (from type information); by default the
    // published-property definition.
    virtual TsxClass* LoadClass(TsxClasses& classes, TClass cls, const QString& className);
    // Adds the published properties of its host class to an entry made by
    // the published-property definition.
    virtual void AddPublishedProperties(TsxClass& entry) {}
};

// The script library base class and its class function LibraryName.
struct TsxLibraryClass {
    TClass Class = nullptr;
    QString (*LibraryName)(const TObject* instance) = nullptr;
};
void SetScripterLibraryClass(const TsxLibraryClass& library);
const TsxLibraryClass& ScripterLibraryClass();

} // namespace kv
