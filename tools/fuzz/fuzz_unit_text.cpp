// Feeds arbitrary text to the normalisation of a class unit taken from the
// project's parameters. Every text gives a unit text: the text itself, or
// its lines behind the class directive, each line ended by CR LF.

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
    if (unit != text && !(unit.startsWith(u"{$CLASS ") && unit.endsWith(u"\r\n"))) std::abort();
    return 0;
}
