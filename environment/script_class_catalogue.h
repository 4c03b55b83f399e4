#pragma once
// The classes a prepared scripter may register, found by the names scripts
// use. Layers above the environment add their classes at start-up (the
// environment cannot see them). A class brings its ancestors with it (its
// descriptor names its parent), so the order in which layers add classes
// never matters.

#include "platform/rtl/object.h"

#include <QString>

namespace kv {

// Adds the class under its own name or under an alias; a name keeps the
// class it was first given.
void AddScriptClass(TClass cls, const QString& name = QString());
// The class of that name (ASCII case ignored), or nil.
TClass ScriptClassByName(const QString& name);

} // namespace kv
