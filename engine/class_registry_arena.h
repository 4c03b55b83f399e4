#pragma once
// The memory of one registry's classes and members. A scripter's registry
// is built and freed again for every prepared scripter, so the arena takes
// its blocks from a process-wide pool and gives them back instead of
// returning them to the system: a new registry writes into memory that is
// already mapped. Freeing a single member only runs its destructor; the
// memory comes back with the whole registry.

#include <cstddef>
#include <cstdint>
#include <memory_resource>
#include <vector>

namespace kv {

class TsxArena final : public std::pmr::memory_resource {
public:
    TsxArena() = default;
    TsxArena(const TsxArena&) = delete;
    TsxArena& operator=(const TsxArena&) = delete;
    ~TsxArena() override;

    static constexpr std::size_t kBlockSize = 256 * 1024;

    // The same as allocate(), without the virtual call.
    void* Allocate(std::size_t bytes, std::size_t alignment) {
        if (FNext) {
            char* p = reinterpret_cast<char*>((reinterpret_cast<std::uintptr_t>(FNext) + alignment - 1) &
                                              ~(std::uintptr_t(alignment) - 1));
            if (p + bytes <= FEnd) {
                FNext = p + bytes;
                return p;
            }
        }
        return AllocateSlow(bytes, alignment);
    }

private:
    void* AllocateSlow(std::size_t bytes, std::size_t alignment);
    void* do_allocate(std::size_t bytes, std::size_t alignment) override {
        return Allocate(bytes, alignment);
    }
    void do_deallocate(void*, std::size_t, std::size_t) override {}
    bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override {
        return this == &other;
    }

    std::vector<void*> FBlocks; // pooled blocks
    std::vector<void*> FLarge;  // requests larger than a block
    char* FNext = nullptr;
    char* FEnd = nullptr;
};

} // namespace kv
