// The scripter's members as scripts and form text see them: the current
// unit's lines as a string list, and the current machine's execution hook
// as a notify event.

#include "engine/scripter.h"

#include <QScopeGuard>

namespace kv {

TStrings* TsxCustomScripter::SourceLines() {
    const QStringList lines = SourceCode();
    if (!FSourceLines) {
        FSourceLines = std::make_unique<TStringList>();
        FSourceLines->SetOnChange(TNotifyEvent::Bind<&TsxCustomScripter::SourceLinesChanged>(this));
    }
    // Filling the list is no change to the unit.
    FFillingSourceLines = true;
    const auto filled = qScopeGuard([this] { FFillingSourceLines = false; });
    FSourceLines->BeginUpdate();
    const auto updated = qScopeGuard([this] { FSourceLines->EndUpdate(); });
    FSourceLines->Clear();
    FSourceLines->AddStrings(lines);
    return FSourceLines.get();
}

void TsxCustomScripter::SetSourceLines(TStrings* lines) {
    SetSourceCode(lines ? lines->ToStringList() : QStringList());
}

void TsxCustomScripter::SourceLinesChanged(TObject*) {
    if (!FFillingSourceLines) SetSourceCode(FSourceLines->ToStringList());
}

TNotifyEvent TsxCustomScripter::ExecHookEvent() const {
    const TMachineEvent& hook = OnExecHook();
    if (!hook.Code) return {};
    if (hook.Code == &FireBoundExecHook && hook.Data == this) return FBoundExecHook;
    // A host hook: a reference that calls it, and that puts it back when
    // written (a binding placed over it chains to it this way).
    FKeptExecHook = hook;
    return TNotifyEvent(&CallKeptExecHook, const_cast<TsxCustomScripter*>(this));
}

void TsxCustomScripter::SetExecHookEvent(TNotifyEvent value) {
    TMachineEvent& hook = OnExecHook();
    if (value.Code() == reinterpret_cast<TMethodCode>(&CallKeptExecHook) && value.Data() == this) {
        hook = FKeptExecHook;
    } else if (value.Assigned()) {
        FBoundExecHook = value;
        hook = {&FireBoundExecHook, this};
    } else {
        hook = {};
    }
}

void TsxCustomScripter::FireBoundExecHook(void* data, TsxVirtualMachine& machine) {
    static_cast<TsxCustomScripter*>(data)->FBoundExecHook(&machine);
}

void TsxCustomScripter::CallKeptExecHook(void* data, TObject* sender) {
    auto* scripter = static_cast<TsxCustomScripter*>(data);
    const TMachineEvent kept = scripter->FKeptExecHook;
    TsxVirtualMachine* machine = ObjectAs<TsxVirtualMachine>(sender);
    if (!machine) machine = scripter->Machine();
    kept(*machine);
}

} // namespace kv
