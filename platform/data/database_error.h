#pragma once
// The dataset layer's error, as the platform raises it: the message, with
// the name of the component it concerns in front ("Orders: Field 'X' not
// found") when the component has one.

#include "platform/rtl/component.h"

namespace kv {

KV_EXCEPTION_CLASS(EDatabaseError, Exception, "Database error")

[[noreturn]] void DatabaseError(const QString& message, const TComponent* component = nullptr);

} // namespace kv
