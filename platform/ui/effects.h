#pragma once
// Effects: a TEffect placed as a child of a control changes how the control
// and its children are drawn. TShadowEffect casts a soft shadow.

#include "platform/ui/alpha_color.h"
#include "platform/ui/fmx_object.h"

class QGraphicsEffect;

namespace kv {

class TControl;

class TEffect : public TFmxObject {
    KV_OBJECT(TEffect, TFmxObject)
public:
    explicit TEffect(TComponent* owner);
    ~TEffect() override;

    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool value);
    // When set, the effect shows only while its control is pressed or the
    // trigger's property holds (the animation layer's triggers).
    const QString& Trigger() const { return FTrigger; }
    void SetTrigger(const QString& value) { FTrigger = value; }

protected:
    // The Qt effect for the control (nil: none); recreated after a change.
    virtual QGraphicsEffect* CreateQtEffect() const = 0;
    void UpdateEffect();
    void ParentChanged() override;

private:
    void Detach();
    TControl* FTarget = nullptr;
    bool FEnabled = true;
    QString FTrigger;
};

class TShadowEffect : public TEffect {
    KV_OBJECT(TShadowEffect, TEffect)
public:
    explicit TShadowEffect(TComponent* owner) : TEffect(owner) {}

    float Distance() const { return FDistance; }
    void SetDistance(float value);
    // Degrees, clockwise from the positive x axis: 45 casts to the bottom right.
    float Direction() const { return FDirection; }
    void SetDirection(float value);
    // 0 (hard) to 9 (very soft).
    float Softness() const { return FSoftness; }
    void SetSoftness(float value);
    float Opacity() const { return FOpacity; }
    void SetOpacity(float value);
    TAlphaColor ShadowColor() const { return FShadowColor; }
    void SetShadowColor(TAlphaColor value);

protected:
    QGraphicsEffect* CreateQtEffect() const override;

private:
    float FDistance = 3;
    float FDirection = 45;
    float FSoftness = 0.3f;
    float FOpacity = 0.6f;
    TAlphaColor FShadowColor = TAlphaColors::Black;
};

} // namespace kv
