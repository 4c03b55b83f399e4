#pragma once
// Small script controls: a number box stepped by its own "+" and "-"
// buttons between Min and Max, a switch, a bare component that tells its
// name, a motion sensor that tells the direction it is tilted to, a date
// edit that tells its date as text, and the plain radio group and image
// list.

#include "platform/packs/skin_controls.h"
#include "platform/packs/ux_controls.h"
#include "platform/ui/date_edit.h"
#include "platform/ui/motion_sensor.h"
#include "platform/ui/number_box.h"
#include "platform/ui/switch.h"
#include "wrappers/ui/wrapper_tags.h"

namespace kv {

class TKvProButton;

class TKvNumberBox : public TNumberBox {
    KV_OBJECT(TKvNumberBox, TNumberBox)
public:
    explicit TKvNumberBox(TComponent* AOwner);
    // The clicked button's tag: 1 steps up below Max, 0 down above Min.
    void NumberBoxStep(TObject* Sender);
    TKvProButton* Increase() const { return BtnIncrease; }
    TKvProButton* Decrease() const { return BtnDecrease; }

    KV_WRAPPER_TAGS

private:
    TKvProButton* BtnIncrease = nullptr;
    TKvProButton* BtnDecrease = nullptr;
};

class TKvSwitch : public TSwitch {
    KV_OBJECT(TKvSwitch, TSwitch)
public:
    explicit TKvSwitch(TComponent* AOwner);
    KV_WRAPPER_TAGS
};

class TkvControl : public TComponent {
    KV_OBJECT(TkvControl, TComponent)
public:
    explicit TkvControl(TComponent* AOwner) : TComponent(AOwner) {}
    QString ComponentName() const { return Name(); }
    void SetComponentName(const QString& AName) { SetName(AName); }
    static QString GetVersionNumber(std::int8_t AMaj, std::int8_t AMin, std::int8_t ARel, std::int8_t ABld);
    KV_WRAPPER_TAGS
};

class TKvRadioGroup : public TUxRadioGroup {
    KV_OBJECT(TKvRadioGroup, TUxRadioGroup)
public:
    explicit TKvRadioGroup(TComponent* AOwner) : TUxRadioGroup(AOwner) {}
    KV_WRAPPER_TAGS
};

class TKvOrImageList : public TSkinImageList {
    KV_OBJECT(TKvOrImageList, TSkinImageList)
public:
    explicit TKvOrImageList(TComponent* AOwner) : TSkinImageList(AOwner) {}
    KV_WRAPPER_TAGS
};

// The acceleration in g; the directions read it a hundredfold, and the
// two axes count in opposite senses: X gives 2 above 11 and 1 below -11,
// Y gives 2 below -11 and 1 above 11, both 0 in between.
class TKvMotionSensor : public TMotionSensor {
    KV_OBJECT(TKvMotionSensor, TMotionSensor)
public:
    explicit TKvMotionSensor(TComponent* AOwner) : TMotionSensor(AOwner) {}
    double SensorAccelerationX() const { return AccelerationX(); }
    double SensorAccelerationY() const { return AccelerationY(); }
    int GetDirectionX() const;
    int GetDirectionY() const;
    KV_WRAPPER_TAGS
};

class TKvDateEdit : public TDateEdit {
    KV_OBJECT(TKvDateEdit, TDateEdit)
public:
    explicit TKvDateEdit(TComponent* AOwner) : TDateEdit(AOwner) {}
    // The date as date-time text in the user's format settings.
    QString DateStr() const;
    KV_WRAPPER_TAGS
};

const std::vector<TClass>& ToolControlClasses();

} // namespace kv
