#pragma once
// How much of the calling thread's stack is left, so that native recursion
// driven by outside input can stop at a bound instead of overflowing it.

#include <cstddef>

namespace kv {

// Bytes between the caller's frame and the lowest address of the calling
// thread's stack; the largest size_t when the stack's bounds are unknown.
std::size_t NativeStackLeft() noexcept;

} // namespace kv
