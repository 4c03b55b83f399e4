#include "engine/bulk_memory.h"

#include <sys/mman.h>

#include <cstdint>

namespace kv {

namespace {
// Under AddressSanitizer every block comes from the heap, where its checks
// see it: its leak check does not look for pointers inside memory mapped
// by hand, and would take what the blocks point to for lost. (GCC names
// the sanitizer with a macro, clang with a feature.)
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kMapLargeBlocks = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kMapLargeBlocks = false;
#else
constexpr bool kMapLargeBlocks = true;
#endif
#else
constexpr bool kMapLargeBlocks = true;
#endif

std::size_t MappedSize(std::size_t bytes) {
    return (bytes + kBulkBlockSize - 1) / kBulkBlockSize * kBulkBlockSize;
}
} // namespace

void* AllocateBulk(std::size_t bytes, std::size_t alignment) {
    if (!kMapLargeBlocks || bytes < kBulkBlockSize)
        return ::operator new(bytes, std::align_val_t(alignment));
    const std::size_t size = MappedSize(bytes);
    // A huge page must start on a 2 MB boundary: map one huge page more and
    // give back what lies before and after the aligned block.
    void* mapped = mmap(nullptr, size + kBulkBlockSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) throw std::bad_alloc();
    const auto start = reinterpret_cast<std::uintptr_t>(mapped);
    const std::uintptr_t aligned = (start + kBulkBlockSize - 1) & ~(std::uintptr_t(kBulkBlockSize) - 1);
    if (aligned > start) munmap(mapped, aligned - start);
    const std::uintptr_t end = start + size + kBulkBlockSize;
    if (end > aligned + size) munmap(reinterpret_cast<void*>(aligned + size), end - (aligned + size));
    // Only advice: where the kernel has no huge pages to give, small pages
    // serve as before.
    madvise(reinterpret_cast<void*>(aligned), size, MADV_HUGEPAGE);
    return reinterpret_cast<void*>(aligned);
}

void FreeBulk(void* block, std::size_t bytes, std::size_t alignment) noexcept {
    if (!block) return;
    if (!kMapLargeBlocks || bytes < kBulkBlockSize) {
        ::operator delete(block, std::align_val_t(alignment));
        return;
    }
    munmap(block, MappedSize(bytes));
}

} // namespace kv
