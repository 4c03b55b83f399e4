/*
 * Measures the room left on the calling thread's stack as the distance from the current frame down
 * to the stack's lowest address, which is looked up once per thread.
 */
#include "platform/rtl/native_stack.h"

#include <pthread.h>

#include <cstdint>
#include <limits>

namespace kv {

namespace {
// Lowest address of the calling thread's stack, 0 when unknown.
std::uintptr_t StackLow() noexcept {
    thread_local const std::uintptr_t low = [] {
        pthread_attr_t attr;
        if (pthread_getattr_np(pthread_self(), &attr) != 0) return std::uintptr_t(0);
        void* addr = nullptr;
        std::size_t size = 0;
        const bool ok = pthread_attr_getstack(&attr, &addr, &size) == 0;
        pthread_attr_destroy(&attr);
        return ok ? reinterpret_cast<std::uintptr_t>(addr) : std::uintptr_t(0);
    }();
    return low;
}
} // namespace

std::size_t NativeStackLeft() noexcept {
    const std::uintptr_t low = StackLow();
    const auto here = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
    // A frame below the known range means the bounds do not describe the stack in use, so no limit
    // is reported.
    if (low == 0 || here < low) return std::numeric_limits<std::size_t>::max();
    return here - low;
}

} // namespace kv
