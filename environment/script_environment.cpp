/*
 * Builds, hands out and frees the objects that scripts see. A reset registers the script classes,
 * frees the previous objects and makes new ones, some directly with new and others by looking
 * their class name up in the catalogue. The application object is kept apart from the struct,
 * behind AppObject(), and gets its platform and device values before it loads. The message sink
 * and the user interface's ApplicationObject() are statics of their own, which neither a reset nor
 * a free touches.
 */
#include "environment/script_environment.h"

#include "environment/application_object.h"
#include "environment/customer_web_service.h"
#include "environment/etrade_services.h"
#include "environment/remote_service.h"
#include "environment/remote_service_intf.h"
#include "environment/kv_unit.h"
#include "environment/rtti_access.h"
#include "environment/script_service_classes.h"
#include "environment/script_class_catalogue.h"
#include "environment/selected_info.h"
#include "environment/typed_arrays.h"
#include "languages/fmx/script_form.h"
#include "languages/product_scripter.h"
#include "platform/data/data_source.h"
#include "platform/data/field_kinds.h"
#include "platform/data/json_query.h"
#include "platform/data/kv_sql_query.h"
#include "platform/data/kv_sqlite_query.h"
#include "platform/data/uni_connection.h"
#include "platform/net/id_http_request.h"
#include "platform/rtl/json.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/string_list.h"
#include "platform/base/device_info.h"
#include "platform/base/kv_math.h"

#include <QDebug>

namespace kv {

namespace {

TEnvironmentMessageSink& MessageSink() {
    static TEnvironmentMessageSink sink;
    return sink;
}

// An object of the script class of that name, when a layer has built it.
TObject* MakeByClassName(const char* name) {
    // The lookup folds case, and a name nobody has added gives nil, which the caller stores as it
    // is.
    const TClass cls = ScriptClassByName(QString::fromLatin1(name));
    if (!cls) return nullptr;
    // A class that has a component creator is made through it, with nil passed as its argument;
    // any other class is made by NewInstance. Either way the object ends up in the environment
    // struct, and FreeScriptEnvironment must free it.
    if (cls->FCreateComponent) return cls->FCreateComponent(nullptr);
    return cls->NewInstance();
}

} // namespace

TScriptEnvironment& ScriptEnvironment() {
    static TScriptEnvironment environment;
    return environment;
}

// Returns a reference to the pointer itself, so the user-interface layer sets it by assignment.
// This is not the object behind AppObject(), which a reset replaces.
TObject*& ApplicationObject() {
    static TObject* application = nullptr;
    return application;
}

void SetEnvironmentMessageSink(TEnvironmentMessageSink sink) {
    MessageSink() = std::move(sink);
}

void ShowEnvironmentMessage(const QString& text) {
    // Calling an empty std::function throws, so the sink is tested first; installing an empty sink
    // brings the log output back.
    if (MessageSink())
        MessageSink()(text);
    else
        qWarning().noquote() << text;
}

// The catalogue keeps the first class given for a name, so a class that another layer added
// earlier under one of these names stays in place.
void AddEnvironmentScriptClasses() {
    // The initialiser of a local static runs once even when threads race to it, and the flag
    // exists only to trigger it. Were the lambda to throw, the next call would run it again.
    static const bool added = [] {
        // Each through ReflectedClass, so its members are in the program.
        for (TClass cls :
             {ReflectedClass<TPersistent>(),     ReflectedClass<TComponent>(),   ReflectedClass<TStrings>(),
              ReflectedClass<TStringList>(),     ReflectedClass<TStream>(),      ReflectedClass<TMemoryStream>(),
              ReflectedClass<TBytesStream>(),    ReflectedClass<TFileStream>(),     ReflectedClass<TDataSet>(),     ReflectedClass<TField>(),
              ReflectedClass<TBlobField>(),      ReflectedClass<TDataSource>(),  ReflectedClass<TFDMemTable>(),
              ReflectedClass<TKvJSONQuery>(),    ReflectedClass<TKvSQLiteQuery>(), ReflectedClass<TUniConnection>(),
              ReflectedClass<TUniQuery>(),       ReflectedClass<TKvSQLQuery>(), ReflectedClass<TJSONValue>(),   ReflectedClass<TJSONObject>(),
              ReflectedClass<TJSONArray>(),      ReflectedClass<TKvMath>(),      ReflectedClass<TOpenFormParams>(),
              ReflectedClass<TKvaApp>(),         ReflectedClass<TPSelectedInfo>(), ReflectedClass<TkvUnit>(),
              ReflectedClass<TScriptForm>(),     ReflectedClass<TkvValue>(),     ReflectedClass<TKvArrayInteger>(),
              ReflectedClass<TKvArrayString>(),  ReflectedClass<TKvArrayDouble>(), ReflectedClass<TKvArrayBoolean>(),
              ReflectedClass<TKvArraySingle>(),  ReflectedClass<TKvArrayWord>(), ReflectedClass<TKvArrayExtended>(),
              ReflectedClass<TkvGameEngine>(),   ReflectedClass<TkvDeviceManager>(), ReflectedClass<TKvUtils>(),
              ReflectedClass<TkvProLVPanelObject>(), ReflectedClass<TkvRemoteService>(),
              ReflectedClass<TkvETradeServices>(), ReflectedClass<TIdHTTPRequest>()})
            AddScriptClass(cls);
        // The web services' interfaces, as their units register them.
        RegisterRemoteServiceInterface();
        RegisterProvekWebService();
        return true;
    }();
    (void)added;
}

// Also runs at the start of every reset. On the first one the struct's pointers are still nil, so
// this relies on FreeAndNil accepting nil; afterwards they are nil again and no stale pointer is
// left for a later call.
void FreeScriptEnvironment() {
    TScriptEnvironment& e = ScriptEnvironment();
    FreeAndNil(e.EnvironmentScripter);
    FreeAndNil(e.AlphaColor);
    FreeAndNil(e.ProLVObjects);
    FreeAndNil(e.ComponentSetup);
    FreeAndNil(e.Utils);
    FreeAndNil(e.Math);
    FreeAndNil(e.ConsoleObject);
    FreeAndNil(AppObject());
}

void ResetScriptEnvironment() {
    // Must come before the lookups by name below: without it TKvUtils, for one, would not be found
    // and Utils would stay nil.
    AddEnvironmentScriptClasses();
    FreeScriptEnvironment();
    TScriptEnvironment& e = ScriptEnvironment();
    e.EnvironmentScripter = new NXOScripter(nullptr, slPascal);
    // Looked up once per reset. If a layer adds this class only after the reset, the pointer stays
    // nil until the next one.
    e.AlphaColor = MakeByClassName("TkvAlphaColor");
    e.ProLVObjects = MakeByClassName("TkvProLVPanelObject");
    e.ComponentSetup = MakeByClassName("TkvComponentSetup");
    e.Utils = MakeByClassName("TKvUtils");
    e.Math = new TKvMath();
    e.ConsoleObject = MakeByClassName("TkvConsole");
    TKvaApp* app = new TKvaApp(nullptr);
    AppObject() = app;
    // The platform's ordinal: 5 is Linux.
    app->FAppPlatform = 5;
    // The device texts are gathered only while the model is empty, so later resets reuse them; a
    // device whose model stays empty is asked again at each reset.
    if (DeviceInfo().Model.isEmpty()) FillDeviceInfo();
    app->FAppPlatformDeviceModel = DeviceInfo().Model;
    app->FAppPlatformDeviceVersion = DeviceInfo().OSVersion;
    app->FAppPlatformDeviceID = DeviceInfo().DeviceID;
    // Load comes last, when AppObject() already points to the new object and its device fields are
    // filled.
    app->Load();
}

} // namespace kv
