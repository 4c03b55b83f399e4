#pragma once
// wFFM: the form designer's own failure. The designer raises it for its
// refusals and turns the failures of the commands it runs into it where
// the user or the host should see the reason; it carries a message only.

#include "platform/rtl/exceptions.h"

namespace kv {

KV_EXCEPTION_CLASS(wFFM, Exception, "Designer error")

} // namespace kv
