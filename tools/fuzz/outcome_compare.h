#pragma once
// Whether the two execution forms of a script ended apart. A script can
// turn an object into a number (its address, shifted, masked or added to)
// and that number differs from run to run. So when the outcomes differ, the
// emitted records run once more with every size of allocation moved by more
// than a page: an outcome they do not give again depends on where objects
// lie, and is not compared.

#include <QString>

#include <cstddef>
#include <memory>
#include <vector>

namespace kv {

// Holds blocks of every size an object of the engine is made with, each
// size over more than two pages, so that objects made while it lives take
// addresses others than a run before took, however far their bits shift.
class THeapSpacers {
public:
    THeapSpacers() {
        for (std::size_t size = 16; size <= kLargest; size += size < 1024 ? 16 : size / 4)
            for (std::size_t made = 0; made * size < 2 * kPage + size; ++made)
                FBlocks.push_back(std::make_unique<char[]>(size));
    }
    THeapSpacers(const THeapSpacers&) = delete;
    THeapSpacers& operator=(const THeapSpacers&) = delete;

private:
    static constexpr std::size_t kPage = 4096;
    // Larger blocks come from the system, at a new address each time.
    static constexpr std::size_t kLargest = 128 * 1024;
    std::vector<std::unique_ptr<char[]>> FBlocks;
};

// rerunEmitted runs the emitted records again and gives their outcome.
template <class Rerun> bool OutcomesApart(const QString& emitted, const QString& fast, Rerun rerunEmitted) {
    if (fast == emitted) return false;
    const THeapSpacers spacers;
    return rerunEmitted() == emitted;
}

} // namespace kv
