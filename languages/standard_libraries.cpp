#include "languages/standard_libraries.h"

#include "engine/script_library.h"
#include "languages/general_library.h"
#include "languages/math_library.h"

namespace kv {

void RegisterStandardLibraries() {
    static const bool registered = [] {
        RegisterScripterLibrary(LibraryClassOf<TsxSystemLibrary>(), false);
        RegisterScripterLibrary(LibraryClassOf<TsxMathLibrary>(), true);
        return true;
    }();
    (void)registered;
}

} // namespace kv
