#pragma once
// Where the parts of a saved compiled-code stream lie, for tests that read
// or edit single records of it.

#include <QByteArray>
#include <QtEndian>

#include <cstdint>
#include <vector>

namespace kv::test {

// The parts of a stream, from its header.
struct TLayout {
    int ClassRefs, UsedUnits, BlockLength, RecordsStart;
};
inline TLayout LayoutOf(const QByteArray& bytes) {
    auto at = [&](int offset) { return qFromLittleEndian<std::int32_t>(bytes.constData() + offset); };
    TLayout layout{at(52), at(56), at(60), 0};
    int p = 92;
    for (int i = 0; i < layout.ClassRefs; ++i) p += 28 + 2 * (at(p + 12) + at(p + 16) + at(p + 24));
    for (int i = 0; i < layout.UsedUnits; ++i) p += 12 + 2 * at(p);
    layout.RecordsStart = p + layout.BlockLength;
    return layout;
}
// The offsets of the instruction records.
inline std::vector<int> RecordOffsets(const QByteArray& bytes) {
    std::vector<int> offsets;
    auto at = [&](int offset) { return qFromLittleEndian<std::int32_t>(bytes.constData() + offset); };
    for (int p = LayoutOf(bytes).RecordsStart; p < bytes.size() - 1; p += 40 + 2 * (at(p) + at(p + 4)))
        offsets.push_back(p);
    return offsets;
}

} // namespace kv::test
