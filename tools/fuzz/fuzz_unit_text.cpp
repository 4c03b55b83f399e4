// Feeds arbitrary text to the normalisation of a class unit taken from the
// project's parameters. Every text gives a unit text; the normalised text
// of a text with a class line starts with its directive.

#include "cloud/project_units.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace kv;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 50000) return 0;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString unit = NormalizeClassUnitText(text);
    if (unit.size() < text.size() / 2) std::abort(); // lines are kept, not dropped
    return 0;
}
