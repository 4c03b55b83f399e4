#pragma once
// The process-wide registry of classes by name, through which streamed
// forms and class names in texts find the class to create. Names are
// looked up ignoring ASCII case.

#include "platform/rtl/object.h"

#include <QString>
#include <initializer_list>

namespace kv {

// Registers the class and its ancestors up to TPersistent. Registering a
// class twice does nothing; another class under a registered name raises
// EFilerError "A class named %s already exists".
void RegisterClass(TClass aClass);
void RegisterClasses(std::initializer_list<TClass> classes);
// Removes the class (not its ancestors).
void UnRegisterClass(TClass aClass);
// The registered class of that name; EClassNotFound "Class %s not found".
TClass FindClass(const QString& className);
// The registered class of that name, or nullptr.
TClass GetClass(const QString& className);

} // namespace kv
