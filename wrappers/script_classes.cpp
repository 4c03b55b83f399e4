/*
 * Fills the catalogue of classes that scripts may use by name. AddWrapperScriptClasses first lets
 * the user-interface wrappers add theirs, then passes the reflected class of each service wrapper
 * in its list to AddScriptClass.
 */
#include "wrappers/script_classes.h"

#include "environment/script_class_catalogue.h"
#include "wrappers/services/chat_engine.h"
#include "wrappers/services/crypto_objects.h"
#include "wrappers/services/location_manager.h"
#include "wrappers/services/mqtt_client_component.h"
#include "wrappers/services/printer_services.h"
#include "wrappers/services/share_service.h"
#include "wrappers/services/project_channel.h"
#include "wrappers/services/rest_client.h"
#include "wrappers/services/script_data_source.h"
#include "wrappers/services/script_streams.h"
#include "wrappers/services/script_json.h"
#include "wrappers/ui/ui_script_classes.h"

namespace kv {

void AddWrapperScriptClasses() {
    AddWrapperControlClasses();
    // A new service wrapper needs its reflection block and an entry in this list; the block alone
    // does not add it here. TkvOpenAIAPI, for one, is reflected but not listed: a script gets such
    // an object from an engine's API property.
    for (TClass cls : {ReflectedClass<TKVCrypto>(), ReflectedClass<TKVAES>(), ReflectedClass<TKVSHA2Hash>(),
                       ReflectedClass<TKVSHA3Hash>(), ReflectedClass<TKVJWT>(), ReflectedClass<TKVJSON>(),
                       ReflectedClass<TKVJSONObject>(), ReflectedClass<TKVJSONArray>(),
                       ReflectedClass<TKVJSONPair>(), ReflectedClass<TKVJSONValue>(), ReflectedClass<TUxMQTTClient>(),
                       ReflectedClass<TkvMQTT>(), ReflectedClass<TkvMQTTClient>(),
                       ReflectedClass<TkvPrinterServices>(), ReflectedClass<TKVShareService>(),
                       ReflectedClass<TkvOpenAIEngine>(), ReflectedClass<TKvLocationManager>(),
                       ReflectedClass<TKVRest>(), ReflectedClass<TKVFileStream>(), ReflectedClass<TKVMemoryStream>(),
                       ReflectedClass<TKVDataSource>()})
        AddScriptClass(cls);
}

} // namespace kv
