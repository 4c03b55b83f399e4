/*
 * Registers the script libraries and installs CallDLLFunction as the native call bridge, all in
 * one run.
 */
#include "languages/standard_libraries.h"

#include "engine/dll_library.h"
#include "engine/external_call.h"
#include "engine/script_library.h"
#include "languages/general_library.h"
#include "languages/math_library.h"
#include "languages/native_call_bridge.h"

namespace kv {

void RegisterStandardLibraries() {
    // Concurrent first callers wait for this initializer; if it throws, the next call starts it
    // again.
    static const bool registered = [] {
        RegisterScripterLibrary(LibraryClassOf<TsxSystemLibrary>(), false);
        RegisterScripterLibrary(LibraryClassOf<TsxMathLibrary>(), true);
        RegisterScripterLibrary(LibraryClassOf<TsxDLL>(), true);
        SetNativeCallBridge(&CallDLLFunction);
        return true;
    }();
    (void)registered;
}

} // namespace kv
