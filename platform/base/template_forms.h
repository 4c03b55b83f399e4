#pragma once
// Recognises the built-in list screens (the template forms) by class name.

#include "platform/rtl/object.h"

namespace kv {

// True when Form's class name is one of the built-in list screens',
// ignoring letter case; false for nil.
bool IsTemplateForm(const TObject* Form);

} // namespace kv
