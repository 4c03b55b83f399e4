#pragma once
// The classes a prepared scripter may register, found by the names scripts
// use. Layers above the environment add their classes at start-up (the
// environment cannot see them); a class that no layer has built yet stands
// in as a description of its published members (class_descriptors.h), and
// the real class, once added, takes its place.

#include "platform/rtl/object.h"

#include <QString>

namespace kv {

// Adds the class under its own name or under an alias. A real class
// replaces a description of the same name; a description never replaces a
// real class.
void AddScriptClass(TClass cls, const QString& name = QString());
// The class of that name (ASCII case ignored), or nil.
TClass ScriptClassByName(const QString& name);
// Whether the class is only a description (it has no instances).
bool IsDescribedOnly(TClass cls);

} // namespace kv
