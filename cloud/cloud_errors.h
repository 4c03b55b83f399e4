#pragma once
// A reply of a cloud service that is not what the protocol says: empty,
// cut, not JSON, or JSON of the wrong shape. Raised to the caller; never a
// success with partial data.

#include "platform/rtl/exceptions.h"

namespace kv {

KV_EXCEPTION_CLASS(ECloudReplyError, Exception, "The cloud service sent a reply that cannot be read")

} // namespace kv
