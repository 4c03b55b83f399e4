#pragma once
// EAbstractError: a virtual method that a class leaves without an
// implementation was called.

#include "platform/rtl/exceptions.h"

namespace kv {

KV_EXCEPTION_CLASS(EAbstractError, Exception, "Abstract Error")

} // namespace kv
