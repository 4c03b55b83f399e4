#pragma once
// Memory for the few large structures a compile builds (the parse tree's
// nodes, the code records, the matcher's memo, the execution form): a block
// of 2 MB or more is mapped on its own and offered to the kernel for huge
// pages. Touching fresh memory costs a page fault per 4 KB page, and on a
// virtual machine a fault costs tens of microseconds: compiling a large unit
// touched some 25 MB, and its faults were as much as all its other work.
// Smaller blocks come from the heap as before, so that the many small units
// of a project pay nothing for this.

#include <cstddef>
#include <new>

namespace kv {

// The size from which a block is mapped on its own: one huge page.
inline constexpr std::size_t kBulkBlockSize = std::size_t(2) << 20;

// Raises std::bad_alloc when there is no memory. The alignment is at most a
// page's.
void* AllocateBulk(std::size_t bytes, std::size_t alignment);
// Frees a block of AllocateBulk, given the same size and alignment.
void FreeBulk(void* block, std::size_t bytes, std::size_t alignment) noexcept;

// A standard allocator over AllocateBulk, for the containers of those
// structures.
template <class T> struct TBulkAllocator {
    using value_type = T;
    TBulkAllocator() = default;
    template <class U> TBulkAllocator(const TBulkAllocator<U>&) {}
    T* allocate(std::size_t n) { return static_cast<T*>(AllocateBulk(n * sizeof(T), alignof(T))); }
    void deallocate(T* p, std::size_t n) noexcept { FreeBulk(p, n * sizeof(T), alignof(T)); }
    template <class U> bool operator==(const TBulkAllocator<U>&) const { return true; }
};

} // namespace kv
