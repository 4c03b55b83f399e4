#pragma once
// The class of the scripter's first default instance. Its registry entry
// holds the scripter's global routines, properties, constants and objects;
// entries of classes derived from it take no part in inheritance by copy.

#include "platform/rtl/object.h"

namespace kv {

class TsxInternalObject : public TObject {
    KV_OBJECT(TsxInternalObject, TObject)
};

} // namespace kv
