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
// object. Automation has no counterpart on this platform. `byHostClass`
// tells whether the class was found for the object's host class alone, so
// that every object of that host class finds it while the registry stays.
TsxClass* TargetClass(TsxVirtualMachine& m, TAccess access, bool& byHostClass) {
    byHostClass = false;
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
    const bool record = access != TAccess::Call && ObjectAs<TGenericRecordWrapper>(obj);
    if (record)
        if (TsxClass* cls = scripter->ClassByName(static_cast<TGenericRecordWrapper*>(obj)->RecordTypeName()))
            return cls;
    TsxClass* cls = nullptr;
    // Objects of class and form units answer to their script class.
    const bool loaded = scripter->Classes().TestCheckLoaded(obj->ClassType(), cls, ScriptClassNameOf(m, obj));
    if (!cls) FailNamed(m, QStringLiteral("Unknown property or method: '%1'"));
    // A class loaded just now is found by name the next time.
    byHostClass = !record && !loaded && !MayHaveScriptClass(m, obj->ClassType());
    return cls;
}

// The property and method the record's name finds for the access: a read
// or write looks among the properties first, then the methods.
struct TFound {
    const TsxProperty* Property = nullptr;
    const TsxMethod* Method = nullptr;
};

TFound FindMember(TsxVirtualMachine& m, TAccess access, TLateBoundCache* cache) {
    // The object's host class and an unchanged registry are all it takes to
    // find what the record found before.
    TObject* obj = m.CurrentObject();
    TsxCustomScripter* scripter = m.Scripter();
    if (cache && obj && scripter && cache->ObjectClass == obj->ClassType() &&
        cache->RegistryStamp == scripter->Classes().Stamp())
        return {cache->Property, cache->Method};
    bool byHostClass = false;
    const TsxClass* cls = TargetClass(m, access, byHostClass);
    const QString name = MemberName(m);
    TFound found;
    if (access != TAccess::Call) found.Property = cls->PropertyByName(name);
    if (!found.Property) found.Method = cls->MethodByName(name);
    if (cache && byHostClass)
        *cache = {m.CurrentObject()->ClassType(), m.Scripter()->Classes().Stamp(), found.Property, found.Method};
    return found;
}

void CallMethod(TsxVirtualMachine& m, const TsxMethod* method) {
    if (!method->Proc().Assigned()) FailNamed(m, QStringLiteral("Method '%1' was not defined"));
    method->Proc()(m);
}

} // namespace

void LateBoundGetProperty(TsxVirtualMachine& m, void* cache) {
    const TFound found = FindMember(m, TAccess::Read, static_cast<TLateBoundCache*>(cache));
    const TsxProperty* prop = found.Property;
    if (!prop) {
        // A method without arguments read as a value.
        if (found.Method) return CallMethod(m, found.Method);
        FailNamed(m, QStringLiteral("Unknown property or method: '%1'"));
    }
    if (m.CurrentInstruction()->vSmallInt == 1)
        FailNamed(m, QStringLiteral("Property '%1' cannot be called as a method"));
    if (!prop->Getter().Assigned()) FailNamed(m, QStringLiteral("Property '%1' cannot be readed"));
    prop->Getter()(m);
}

void LateBoundSetProperty(TsxVirtualMachine& m, void* cache) {
    const TFound found = FindMember(m, TAccess::Write, static_cast<TLateBoundCache*>(cache));
    if (const TsxProperty* prop = found.Property) {
        if (!prop->Setter().Assigned()) FailNamed(m, QStringLiteral("Property '%1' cannot be written"));
        return prop->Setter()(m);
    }
    if (found.Method) FailNamed(m, QStringLiteral("Assign to method '%1' is not allowed"));
    FailNamed(m, QStringLiteral("Unknown property: '%1'"));
}

void LateBoundCallMethod(TsxVirtualMachine& m, void* cache) {
    const TsxMethod* method = FindMember(m, TAccess::Call, static_cast<TLateBoundCache*>(cache)).Method;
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
