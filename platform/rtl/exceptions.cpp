/*
 * Caches the message as UTF-8, keeping what()'s pointer valid between calls.
 */
#include "platform/rtl/exceptions.h"

namespace kv {

const char* Exception::what() const noexcept {
    if (FWhat.isEmpty()) FWhat = FMessage.toUtf8();
    return FWhat.constData();
}

} // namespace kv
