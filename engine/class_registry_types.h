#pragma once
// The kinds of values the host class registry knows, the modifiers of
// arguments, and the routine reference every getter, setter and method is.

#include "engine/instruction.h"

#include <cstdint>

namespace kv {

class TsxVirtualMachine;
class TsxCustomScripter;
class TsxScript;
class TsxClasses;
class TsxClass;
class TsxProperties;
class TsxProperty;
class TsxMethods;
class TsxMethod;
class TsxDataDefs;
class TsxDataDef;
class TsxObjects;
class TsxObject;
class TsxClassRef;

// Kinds of properties, results and arguments; ordinals match the platform's
// type kinds 0 to 18.
enum TsxTypeKind : std::uint8_t {
    tkNone,
    tkInteger,
    tkChar,
    tkEnumeration,
    tkFloat,
    tkString,
    tkSet,
    tkClass,
    tkMethod,
    tkWChar,
    tkLString,
    tkWString,
    tkVariant,
    tkArray,
    tkRecord,
    tkInterface,
    tkInt64,
    tkDynArray,
    tkUString,
};

enum TsxArgumentModifier : std::uint8_t { moNone, moConst, moVar };

// Getters, setters and methods as stored in the registry; the operations
// named Define... take the same thing under the name TMachineProc.
using TGenericProc = TMachineProc;

// Both halves set (the stricter test some definitions apply).
inline bool IsProcAssigned(const TMachineProc& proc) {
    return proc.Code && proc.Data;
}

} // namespace kv
