/*
 * Keeps one process-wide table from class name to class, guarded by a mutex that each access
 * holds. Registration enters a class and then climbs its parents until it meets one already
 * entered. FindClass is GetClass plus an exception, and takes no lock itself because the mutex is
 * not recursive.
 */
#include "platform/rtl/class_list.h"

#include "platform/rtl/exceptions.h"
#include "platform/rtl/persistent.h"
#include "platform/rtl/strings.h"

#include <mutex>

namespace kv {

namespace {
struct ClassRegistry {
    std::mutex FLock;
    TNameMap<TClass> FClasses;
};

ClassRegistry& Registry() {
    // Never destroyed: classes may be looked up during static destruction.
    static ClassRegistry* registry = new ClassRegistry;
    return *registry;
}
} // namespace

void RegisterClass(TClass aClass) {
    if (!aClass) return;
    auto& r = Registry();
    std::lock_guard guard(r.FLock);
    const TClass persistent = TPersistent::StaticClass();
    const bool isPersistent = aClass->InheritsFrom(persistent);
    for (TClass c = aClass; c; c = c->ClassParent()) {
        auto [it, inserted] = r.FClasses.try_emplace(c->ClassName(), c);
        if (!inserted) {
            if (it->second != c)
                throw EFilerError(QStringLiteral("A class named %1 already exists").arg(c->ClassName()));
            break; // this class, and so its ancestors, are in
        }
        // Only TPersistent descendants bring their ancestors along, up to and including
        // TPersistent. A class outside that branch is entered alone.
        if (!isPersistent || c == persistent) break;
    }
}

void RegisterClasses(std::initializer_list<TClass> classes) {
    // Each class is locked and entered on its own, so those before a name clash stay registered
    // when the exception leaves.
    for (TClass c : classes) RegisterClass(c);
}

void UnRegisterClass(TClass aClass) {
    if (!aClass) return;
    auto& r = Registry();
    std::lock_guard guard(r.FLock);
    auto it = r.FClasses.find(aClass->ClassName());
    if (it != r.FClasses.end() && it->second == aClass) r.FClasses.erase(it);
}

TClass GetClass(const QString& className) {
    auto& r = Registry();
    std::lock_guard guard(r.FLock);
    auto it = r.FClasses.find(className);
    return it == r.FClasses.end() ? nullptr : it->second;
}

TClass FindClass(const QString& className) {
    if (TClass c = GetClass(className)) return c;
    throw EClassNotFound(QStringLiteral("Class %1 not found").arg(className));
}

} // namespace kv
