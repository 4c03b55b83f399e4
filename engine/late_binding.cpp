#include "engine/late_binding.h"

#include "engine/class_registry.h"
#include "engine/engine_errors.h"
#include "engine/record_wrapper.h"
#include "engine/script.h"
#include "engine/script_based_object.h"
#include "engine/scripter.h"
#include "engine/virtual_machine.h"

namespace kv {

namespace {

QString MemberName(const TsxVirtualMachine& m) {
    return m.CurrentInstruction() ? m.CurrentInstruction()->vString : QString();
}

// The message, formatted with the member name, and the record's source
// position.
[[noreturn]] void Fail(TsxVirtualMachine& m, const QString& message) {
    const QString position = m.Script() ? m.Script()->SourcePositionText(m.CurrentInstruction()) : QString();
    m.RuntimeError(message + position);
    throw EsxRuntimeError(message + position);
}
[[noreturn]] void FailNamed(TsxVirtualMachine& m, const QString& templ) {
    Fail(m, templ.arg(MemberName(m)));
}

enum class TAccess { Read, Write, Call };

// The registered class of the call's target; raises when the target is no
// object. Interface values that offer their object become the current
// object. Automation has no counterpart on this platform.
TsxClass* TargetClass(TsxVirtualMachine& m, TAccess access) {
    TObject* obj = m.CurrentObject();
    if (!obj) {
        const TScriptValue& ole = m.CurrentOleObject();
        if (ole.VType() == varDispatch)
            FailNamed(m, QStringLiteral("Automation objects are not supported: '%1'"));
        if (ole.VType() == varUnknown) obj = InterfacedObjectOf(ole);
        if (!obj)
            FailNamed(m, access == TAccess::Call
                             ? QStringLiteral("Object or Record required to access method: '%1'")
                             : QStringLiteral("Object or Record required to access property: '%1'"));
        m.SetCurrentObject(obj);
        m.SetCurrentClass(nullptr);
    }
    TsxCustomScripter* scripter = m.Scripter();
    if (!scripter) FailNamed(m, QStringLiteral("Unknown property or method: '%1'"));
    if (access != TAccess::Call)
        if (auto* w = ObjectAs<TGenericRecordWrapper>(obj))
            if (TsxClass* record = scripter->ClassByName(w->RecordTypeName())) return record;
    TsxClass* cls = nullptr;
    // Objects of class and form units answer to their script class.
    scripter->Classes().TestCheckLoaded(obj->ClassType(), cls, ScriptClassNameOf(m, obj));
    if (!cls) FailNamed(m, QStringLiteral("Unknown property or method: '%1'"));
    return cls;
}

void CallMethod(TsxVirtualMachine& m, const TsxMethod* method) {
    if (!method->Proc().Assigned()) FailNamed(m, QStringLiteral("Method '%1' was not defined"));
    method->Proc()(m);
}

} // namespace

void LateBoundGetProperty(TsxVirtualMachine& m, void*) {
    TsxClass* cls = TargetClass(m, TAccess::Read);
    const QString name = MemberName(m);
    const TsxProperty* prop = cls->PropertyByName(name);
    if (!prop) {
        // A method without arguments read as a value.
        if (const TsxMethod* method = cls->MethodByName(name)) return CallMethod(m, method);
        FailNamed(m, QStringLiteral("Unknown property or method: '%1'"));
    }
    if (m.CurrentInstruction()->vSmallInt == 1)
        FailNamed(m, QStringLiteral("Property '%1' cannot be called as a method"));
    if (!prop->Getter().Assigned()) FailNamed(m, QStringLiteral("Property '%1' cannot be readed"));
    prop->Getter()(m);
}

void LateBoundSetProperty(TsxVirtualMachine& m, void*) {
    TsxClass* cls = TargetClass(m, TAccess::Write);
    const QString name = MemberName(m);
    if (const TsxProperty* prop = cls->PropertyByName(name)) {
        if (!prop->Setter().Assigned()) FailNamed(m, QStringLiteral("Property '%1' cannot be written"));
        return prop->Setter()(m);
    }
    if (cls->MethodByName(name)) FailNamed(m, QStringLiteral("Assign to method '%1' is not allowed"));
    FailNamed(m, QStringLiteral("Unknown property: '%1'"));
}

void LateBoundCallMethod(TsxVirtualMachine& m, void*) {
    TsxClass* cls = TargetClass(m, TAccess::Call);
    const TsxMethod* method = cls->MethodByName(MemberName(m));
    if (!method) FailNamed(m, QStringLiteral("Unknown method: '%1'"));
    if (!method->Proc().Assigned()) FailNamed(m, QStringLiteral("Method '%1' was not defined"));
    const int n = m.CurrentInstruction()->vByte;
    const int count = method->ArgCount();
    const int defaults = method->DefArgCount();
    if (n < count - defaults && defaults > 0)
        Fail(m, QStringLiteral("Not enough actual parameters for method '%1'. Expected %2 to %3 parameters")
                    .arg(MemberName(m))
                    .arg(count - defaults)
                    .arg(count));
    if (n < count - defaults)
        Fail(m, QStringLiteral("Not enough actual parameters for method '%1'. Expected %2 parameters")
                    .arg(MemberName(m))
                    .arg(count));
    if (n > count)
        Fail(m, QStringLiteral("Too many parameters for method '%1'. Expected %2 parameters")
                    .arg(MemberName(m))
                    .arg(count));
    method->Proc()(m);
}

} // namespace kv
