#pragma once
// Registration of a library's host routines from a table: the shape the
// standard libraries describe their routines in.

#include "engine/class_registry_types.h"
#include "platform/rtl/object.h"

#include <span>

namespace kv {

class TsxClass;

// One routine: name, argument hints ("S: string; Index: integer"), argument
// count, by-reference arguments (bit n for argument n), optional trailing
// arguments, the registered result kind, the host routine and, for a
// result of class kind, its class.
struct TLibraryRoutine {
    const char* Name;
    const char* Hint;
    int ArgCount;
    unsigned VarArgs;
    int Optional;
    TsxTypeKind Kind;
    TMachineProcCode Proc;
    TClass (*ResultClass)() = nullptr;
};

// Defines the routines on the class in table order, each bound to the library.
void RegisterLibraryRoutines(TsxClass* cls, std::span<const TLibraryRoutine> routines, void* library);

} // namespace kv
