/*
 * Gives the small tool controls their behaviour and describes them to scripts. The number box
 * makes its two buttons in its constructor and binds both clicks to NumberBoxStep, which tells
 * them apart by tag and steps the number held in the box's text. The motion sensor turns
 * acceleration into direction codes afresh on each call, with no stored state. ToolControlClasses
 * lists the classes for registration, and the KV_REFLECT blocks set what scripts can call on them.
 */
#include "wrappers/ui/tool_controls.h"

#include "platform/rtl/date_time.h"
#include "platform/rtl/reflection_builder.h"
#include "platform/packs/skin_material.h"
#include "wrappers/ui/pro_controls.h"

namespace kv {

TKvNumberBox::TKvNumberBox(TComponent* AOwner) : TNumberBox(AOwner) {
    // In the designer no buttons are made, so Increase and Decrease return null there.
    if ((ComponentState() & csDesigning) == 0) {
        const auto make = [this](const char* caption, TAlignLayout align, int tag) {
            auto* button = new TKvProButton(this);
            // The constructor makes the buttons anew for each box, so they are kept out of the
            // stored form; otherwise loading would bring a second pair.
            button->SetStored(false);
            button->SetParent(this);
            button->SetAlign(align);
            button->SetWidth(20);
            button->SetText(QString::fromLatin1(caption));
            TSkinMaterial& look = *button->SelfOwnMaterial();
            look.DrawCaptionParam()->FontSize = 16;
            look.BackColor()->BorderColor = TAlphaColors::Black;
            look.BackColor()->BorderWidth = 1;
            look.BackColor()->IsFill = true;
            look.SetIsTransparent(false);
            // NumberBoxStep knows the button only by this tag, so it must stay 1 for up and 0 for
            // down.
            button->SetTag(tag);
            button->OnClick = TNotifyEvent::Bind<&TKvNumberBox::NumberBoxStep>(this);
            return button;
        };
        if (!BtnIncrease) BtnIncrease = make("+", TAlignLayout::MostRight, 1);
        if (!BtnDecrease) BtnDecrease = make("-", TAlignLayout::Left, 0);
    }
    // A new box starts with a number that NumberBoxStep can parse, inside the default range of 0
    // to 100 set below.
    SetText(QStringLiteral("0"));
    SetKeyboardType(TVirtualKeyboardType::NumberPad);
    SetMax(100);
    SetMin(0);
    // Only the buttons take the pointer; the number stands in the middle,
    // clear of the buttons at both ends.
    SetHitTest(false);
    SetTextAlign(TTextAlign::Center);
}

void TKvNumberBox::NumberBoxStep(TObject* Sender) {
    auto* button = ObjectAs<TComponent>(Sender);
    if (!button) return;
    // Empty text counts as 0, so with the default range a click on "+" in an emptied box gives 1.
    if (Text().trimmed().isEmpty()) SetText(QStringLiteral("0"));
    bool ok = false;
    const int current = Text().trimmed().toInt(&ok);
    // Text that is not a whole number, such as "abc", is left as it stands.
    if (!ok) return;
    // The bounds are strict: with Max at 100, 99 steps to 100 and the next click does nothing. A
    // sender with any other tag changes nothing.
    if (button->Tag() == 1 && Max() > current)
        SetText(QString::number(current + 1));
    else if (button->Tag() == 0 && Min() < current)
        SetText(QString::number(current - 1));
}

TKvSwitch::TKvSwitch(TComponent* AOwner) : TSwitch(AOwner) {
    SetStyleLookup(QStringLiteral("Switch-style"));
}

QString TkvControl::GetVersionNumber(std::int8_t AMaj, std::int8_t AMin, std::int8_t ARel, std::int8_t ABld) {
    return QStringLiteral("%1.%2.%3.%4").arg(int(AMaj)).arg(int(AMin)).arg(int(ARel)).arg(int(ABld));
}

// An acceleration of 0.2 reads as 20 and gives 2, -0.2 gives 1, and 0.05 reads as 5 and gives 0.
int TKvMotionSensor::GetDirectionX() const {
    const double x = SensorAccelerationX() * 100;
    return x > 11 ? 2 : x < -11 ? 1 : 0;
}

// The signs are swapped against X: 0.2 reads as 20 and gives 1 here, and -0.2 gives 2.
int TKvMotionSensor::GetDirectionY() const {
    const double y = SensorAccelerationY() * 100;
    return y < -11 ? 2 : y > 11 ? 1 : 0;
}

QString TKvDateEdit::DateStr() const {
    return DateTimeToStr(Date());
}

// The list is built on the first call and the same vector is returned from then on, so the
// reference stays valid. A new tool control must be added here to reach AddWrapperControlClasses.
const std::vector<TClass>& ToolControlClasses() {
    static const std::vector<TClass> classes = {TKvNumberBox::StaticClass(),   TKvSwitch::StaticClass(),
                                                TkvControl::StaticClass(),     TKvRadioGroup::StaticClass(),
                                                TKvOrImageList::StaticClass(), TKvMotionSensor::StaticClass(),
                                                TKvDateEdit::StaticClass()};
    return classes;
}

KV_REFLECT(TKvNumberBox) {
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
    KV_REFLECT_WRAPPER_TAGS(TKvNumberBox);
}

KV_REFLECT(TKvSwitch) {
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
    KV_REFLECT_WRAPPER_TAGS(TKvSwitch);
}

KV_REFLECT(TkvControl) {
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
    c.Method("ComponentName", &TkvControl::ComponentName);
    // A class method, as the root class's: TkvControl.ClassName names the
    // class it is called on, and an instance's call names its class.
    c.ClassMethod("ClassName", [](TClassSelf self) { return self.Class->ClassName(); });
    c.Method("SetName", &TkvControl::SetComponentName, {"AName"});
    c.ClassMethod("GetVersionNumber", &TkvControl::GetVersionNumber, {"AMaj", "AMin", "ARel", "ABld"});
    KV_REFLECT_WRAPPER_TAGS(TkvControl);
}

KV_REFLECT(TKvRadioGroup) {
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
    KV_REFLECT_WRAPPER_TAGS(TKvRadioGroup);
}

KV_REFLECT(TKvOrImageList) {
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
    KV_REFLECT_WRAPPER_TAGS(TKvOrImageList);
}

KV_REFLECT(TKvMotionSensor) {
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
    c.Method("SensorAccelerationX", &TKvMotionSensor::SensorAccelerationX);
    c.Method("SensorAccelerationY", &TKvMotionSensor::SensorAccelerationY);
    c.Method("GetDirectionX", &TKvMotionSensor::GetDirectionX);
    c.Method("GetDirectionY", &TKvMotionSensor::GetDirectionY);
    KV_REFLECT_WRAPPER_TAGS(TKvMotionSensor);
}

KV_REFLECT(TKvDateEdit) {
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
    // Only a getter is given, so DateStr has no setter for scripts to write through.
    c.Published("DateStr", &TKvDateEdit::DateStr);
    KV_REFLECT_WRAPPER_TAGS(TKvDateEdit);
}

} // namespace kv
