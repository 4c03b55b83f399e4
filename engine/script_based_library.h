#pragma once
// A script unit used as a library: its public routines become methods and
// its public globals properties of a registry class, and calling them runs
// the routine in the unit's own machine, where the unit's globals live.

#include "engine/script_library.h"

#include <QString>
#include <vector>

namespace kv {

class TsxClass;
class TsxMethod;
class TsxProperty;
class TsxScript;
class TsxVirtualMachine;

class TsxScriptBasedLibrary : public TsxScripterLibrary {
    KV_OBJECT(TsxScriptBasedLibrary, TsxScripterLibrary)
public:
    explicit TsxScriptBasedLibrary(TsxCustomScripter* AScripter = nullptr) : TsxScripterLibrary(AScripter) {}
    TsxScriptBasedLibrary(TsxCustomScripter* AScripter, TsxScript* AInternalScript, const QString& AName,
                          TClass ARegClass, const QString& ARegClassName);

    void Init() override;
    void Finalize() override;

    TsxScript* InternalScript() const { return FInternalScript; }
    const QString& Name() const { return FName; }
    TClass RegClass() const { return FRegClass; }
    const QString& RegClassName() const { return FRegClassName; }
    TsxClass* NewClass() const { return FNewClass; }
    const std::vector<TsxMethod*>& MethodList() const { return FMethodList; }
    const std::vector<TsxProperty*>& PropList() const { return FPropList; }

private:
    // The unit that holds the state a call works on.
    TsxScript* TargetUnit(TsxVirtualMachine& machine) const;
    void GetProperty(TsxVirtualMachine& machine);
    void SetProperty(TsxVirtualMachine& machine);
    void CallMethod(TsxVirtualMachine& machine);

    TsxScript* FInternalScript = nullptr;
    QString FName;
    std::vector<TsxMethod*> FMethodList;
    std::vector<TsxProperty*> FPropList;
    TClass FRegClass = nullptr;
    QString FRegClassName;
    TsxClass* FNewClass = nullptr;
};

} // namespace kv
