/*
 * Fills two of the application object's hooks: one makes a component that holds the location
 * manager and starts its sensor, the other reads the fix back from that component.
 */
#include "app/location_object.h"

#include "environment/app_screen_hooks.h"
#include "platform/rtl/component.h"
#include "wrappers/services/location_manager.h"

#include <memory>

namespace kv {

namespace {

class TLocationObject : public TComponent {
    KV_OBJECT(TLocationObject, TComponent)
public:
    explicit TLocationObject(TComponent* AOwner) : TComponent(AOwner), Manager(false) {}
    TKvLocationManager Manager;
};

} // namespace

void InstallLocationObject() {
    TAppScreenHooks& hooks = AppScreenHooks();
    hooks.NewLocationObject = [](TComponent* AOwner) -> TComponent* {
        auto* holder = new TLocationObject(AOwner);
        holder->Manager.StartLocationSensor();
        return holder;
    };
    hooks.LocationFix = [](TComponent* ALocationObject) {
        auto* holder = ObjectAs<TLocationObject>(ALocationObject);
        // An object of another class yields no holder and so an empty text, the same answer as
        // when no fix has come yet.
        if (!holder) return QString();
        // The manager answers "0|0" until a fix came.
        const QString fix = holder->Manager.GetLocationInfo();
        return fix == u"0|0" ? QString() : fix;
    };
}

} // namespace kv
