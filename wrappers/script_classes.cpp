#include "wrappers/script_classes.h"

#include "environment/script_class_catalogue.h"
#include "wrappers/services/crypto_objects.h"
#include "wrappers/services/script_json.h"
#include "wrappers/ui/ui_script_classes.h"

namespace kv {

void AddWrapperScriptClasses() {
    AddWrapperControlClasses();
    for (TClass cls : {TKVCrypto::StaticClass(), TKVAES::StaticClass(), TKVSHA2Hash::StaticClass(),
                       TKVSHA3Hash::StaticClass(), TKVJWT::StaticClass(), TKVJSON::StaticClass(),
                       TKVJSONObject::StaticClass(), TKVJSONArray::StaticClass(), TKVJSONPair::StaticClass(),
                       TKVJSONValue::StaticClass()})
        AddScriptClass(cls);
}

} // namespace kv
