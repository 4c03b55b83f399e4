#pragma once
// Routines that scripts declare external: their bodies live in a native
// library. A declared routine becomes a method of the scripter's library
// "_DLL_", whose host routine converts the script's arguments by their
// declared types, calls the native function through the call bridge and
// writes by-reference arguments back.
//
// Calls are refused while the scripter's AllowDLLCalls is false, which it
// is unless the host sets it; scripts cannot reach it.
//
// The engine knows nothing of native calls itself: the layer that owns the
// call bridge installs it with SetNativeCallBridge.

#include "engine/script_value.h"
#include "platform/rtl/var_rec.h"

#include <QString>
#include <cstdint>
#include <vector>

namespace kv {

class TsxVirtualMachine;

// Calls a function of a native library: arguments as elements with one type
// code each, the result by its code (see the call bridge).
using TNativeCallBridge = TScriptValue (*)(const QString& ALibName, const QString& AFuncName,
                                           const std::vector<TVarRec>& AArgs,
                                           const std::vector<std::int32_t>& ATypes, int AResultType,
                                           std::uint8_t ACallingConvention);
void SetNativeCallBridge(TNativeCallBridge bridge);

// The host routine of every external method; its data is the routine's
// symbol-table entry (TsxRoutineInfo).
void CallExternalFunction(TsxVirtualMachine& machine, void* routine);

} // namespace kv
