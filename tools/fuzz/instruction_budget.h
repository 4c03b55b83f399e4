#pragma once
// Halts a machine's run after a number of instructions, or once the run has
// allocated more than a number of bytes: fuzzed loops may never end, and an
// instruction's work can grow with its operands (a string doubled in a
// loop costs few instructions but copies ever more bytes).
//
// The bytes are counted by the address sanitizer's allocation hook, which
// sees every allocation of the process; the fuzz targets are built with it.
// The engine's tests that run streams as the targets do are built by GCC,
// without that hook: there only the instructions are counted.

#include "engine/virtual_machine.h"

#if defined(__has_feature) && __has_include(<sanitizer/allocator_interface.h>)
#if __has_feature(address_sanitizer)
#define KV_BUDGET_COUNTS_BYTES 1
#include <sanitizer/allocator_interface.h>
#endif
#endif

#include <atomic>
#include <cstddef>
#include <cstdio>
#include <cstdlib>

namespace kv {

namespace detail {

inline std::atomic<std::size_t> gBytesAllocated{0};

inline void CountAllocation(const volatile void*, std::size_t size) {
    gBytesAllocated.fetch_add(size, std::memory_order_relaxed);
}
inline void IgnoreRelease(const volatile void*) {}

// All bytes the process has allocated since the first call (none counted
// without the sanitizer).
inline std::size_t BytesAllocated() {
#ifdef KV_BUDGET_COUNTS_BYTES
    static const bool counting = [] {
        if (__sanitizer_install_malloc_and_free_hooks(&CountAllocation, &IgnoreRelease)) return true;
        std::fprintf(stderr, "the allocation hook of the fuzz budget could not be installed\n");
        std::abort();
    }();
    (void)counting;
#endif
    return gBytesAllocated.load(std::memory_order_relaxed);
}

} // namespace detail

// What a run may allocate, whatever its instruction budget.
constexpr std::size_t kRunByteBudget = std::size_t(64) << 20;

class TInstructionBudget {
public:
    TInstructionBudget(TsxVirtualMachine& machine, int instructions, std::size_t bytes = kRunByteBudget)
        : FLeft(instructions), FByteLimit(detail::BytesAllocated() + bytes) {
        machine.SetCallExecHookEvent(true);
        machine.OnExecHook = {&Count, this};
    }
    TInstructionBudget(const TInstructionBudget&) = delete;
    TInstructionBudget& operator=(const TInstructionBudget&) = delete;

    bool Exhausted() const { return FLeft <= 0; }

private:
    static void Count(void* data, TsxVirtualMachine& machine) {
        auto* budget = static_cast<TInstructionBudget*>(data);
        if (detail::BytesAllocated() > budget->FByteLimit) budget->FLeft = 0;
        if (--budget->FLeft <= 0) machine.Halt();
    }
    int FLeft;
    std::size_t FByteLimit;
};

} // namespace kv
