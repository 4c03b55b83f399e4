/*
 * Turns a table of routine descriptions into methods of a script class, each bound to the same
 * library pointer, with by-reference arguments marked afterwards from a bit mask.
 */
#include "languages/library_routines.h"

#include "engine/class_registry.h"

#include <vector>

namespace kv {

void RegisterLibraryRoutines(TsxClass* cls, std::span<const TLibraryRoutine> routines, void* library) {
    for (const TLibraryRoutine& r : routines) {
        TsxMethod* m = cls->DefineMethod(
            QString::fromLatin1(r.Name), r.ArgCount, r.Kind, r.ResultClass ? r.ResultClass() : nullptr,
            TMachineProc{r.Proc, library}, false, r.Optional, QString::fromLatin1(r.Hint));
        if (!r.VarArgs) continue;
        std::vector<std::uint8_t> indexes;
        // A mask of 0b110 gives the indexes 1 and 2.
        for (int i = 0; i < 32; ++i)
            if (r.VarArgs & (1u << i)) indexes.push_back(static_cast<std::uint8_t>(i));
        m->SetVarArgs(std::span<const std::uint8_t>(indexes));
    }
}

} // namespace kv
