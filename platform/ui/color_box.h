#pragma once
// TColorBox: a box filled with its Color. Setting Color, also from code,
// raises OnChange.

#include "platform/ui/alpha_color.h"
#include "platform/ui/control.h"

namespace kv {

class TColorBox : public TControl {
    KV_OBJECT(TColorBox, TControl)
public:
    explicit TColorBox(TComponent* owner);
    TAlphaColor Color() const { return FColor; }
    void SetColor(TAlphaColor value);

    TNotifyEvent OnChange;

protected:
    void Paint() override;

private:
    TAlphaColor FColor = TAlphaColors::Null;
};

} // namespace kv
