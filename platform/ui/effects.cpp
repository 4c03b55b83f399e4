/*
 * Ties an effect object to the control that is its parent and keeps a matching Qt effect on that
 * control's graphics item. A new parent or a changed setting leads to UpdateEffect, which builds a
 * fresh Qt effect through CreateQtEffect instead of altering the old one.
 */
#include "platform/ui/effects.h"

#include "platform/rtl/reflection_builder.h"
#include "platform/ui/control.h"

#include <QGraphicsDropShadowEffect>
#include <QGraphicsItem>
#include <algorithm>
#include <cmath>

namespace kv {

TEffect::TEffect(TComponent* owner) : TFmxObject(owner) {}

TEffect::~TEffect() {
    Detach();
}

// Clears the control only if this effect is still the one it records; one that replaced it stays
// untouched.
void TEffect::Detach() {
    if (!FTarget) return;
    if (FTarget->Effect() == this) {
        FTarget->Item()->setGraphicsEffect(nullptr); // deletes the Qt effect
        FTarget->SetEffect(nullptr);
    }
    FTarget = nullptr;
}

void TEffect::ParentChanged() {
    // Must run before FTarget changes, or the old control would keep the effect.
    Detach();
    FTarget = ObjectAs<TControl>(Parent());
    UpdateEffect();
}

void TEffect::SetEnabled(bool value) {
    if (FEnabled == value) return;
    FEnabled = value;
    UpdateEffect();
}

void TEffect::UpdateEffect() {
    if (!FTarget) return;
    // One effect per control: the last one placed wins, as Qt allows one.
    FTarget->SetEffect(this);
    // The item takes ownership of the new Qt effect and deletes the previous one. A disabled
    // effect stays recorded on the control but draws nothing.
    FTarget->Item()->setGraphicsEffect(FEnabled ? CreateQtEffect() : nullptr);
}

void TShadowEffect::SetDistance(float value) {
    FDistance = value;
    UpdateEffect();
}

void TShadowEffect::SetDirection(float value) {
    FDirection = value;
    UpdateEffect();
}

void TShadowEffect::SetSoftness(float value) {
    FSoftness = std::clamp(value, 0.0f, 9.0f);
    UpdateEffect();
}

void TShadowEffect::SetOpacity(float value) {
    FOpacity = std::clamp(value, 0.0f, 1.0f);
    UpdateEffect();
}

void TShadowEffect::SetShadowColor(TAlphaColor value) {
    FShadowColor = value;
    UpdateEffect();
}

QGraphicsEffect* TShadowEffect::CreateQtEffect() const {
    auto* effect = new QGraphicsDropShadowEffect;
    const double radians = FDirection * M_PI / 180.0;
    // With y pointing down, distance 3 at 45 degrees gives an offset of about 2.12 right and 2.12
    // down.
    effect->setOffset(FDistance * std::cos(radians), FDistance * std::sin(radians));
    // A softness of 1 blurs over about ten units.
    effect->setBlurRadius(FSoftness * 10);
    effect->setColor(ToQColor(FShadowColor, FOpacity));
    return effect;
}

KV_REFLECT(TEffect) {
    c.Published("Enabled", &TEffect::Enabled, &TEffect::SetEnabled).Default(true);
    c.Published("Trigger", &TEffect::Trigger, &TEffect::SetTrigger);
}

KV_REFLECT(TShadowEffect) {
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
    c.Published("Distance", &TShadowEffect::Distance, &TShadowEffect::SetDistance).Default(3.0);
    c.Published("Direction", &TShadowEffect::Direction, &TShadowEffect::SetDirection).Default(45.0);
    // The field is a float, and 0.3f widened to double differs from the literal 0.3, so the
    // default is widened the same way to compare equal.
    c.Published("Softness", &TShadowEffect::Softness, &TShadowEffect::SetSoftness).Default(double(0.3f));
    c.Published("Opacity", &TShadowEffect::Opacity, &TShadowEffect::SetOpacity).Default(double(0.6f));
    c.Published("ShadowColor", &TShadowEffect::ShadowColor, &TShadowEffect::SetShadowColor)
        .Default(0xFF000000u);
}

} // namespace kv
