// Compiles and runs arbitrary text as a Base Language unit (script_outcome.h
// tells what must hold).

#include "script_outcome.h"

#include <cstddef>
#include <cstdint>

using namespace kv;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 20000) return 0;
    CheckFuzzedUnit(QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size)), slPascal);
    return 0;
}
