// Compiles and runs arbitrary text as a unit of the NXObject or the Basic
// language (script_outcome.h tells what must hold). The first byte chooses
// the language: even ("0") NXObject, odd ("1") Basic; the rest is the
// unit's text.

#include "script_outcome.h"

#include <cstddef>
#include <cstdint>

using namespace kv;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1 || size > 20001) return 0;
    const TScriptLanguage language = data[0] % 2 == 0 ? slNXObject : slBasic;
    CheckFuzzedUnit(QString::fromUtf8(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1)),
                    language);
    return 0;
}
