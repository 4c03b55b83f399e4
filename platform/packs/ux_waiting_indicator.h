#pragma once
// TUxWaitingIndicator: the UI extras' "busy" mark. While Active (and
// shown) its dots move along their shape on the timer service's clock, the
// faster the higher AnimationSpeed; inactive it draws nothing.

#include "platform/ui/styled_control.h"
#include "platform/ui/timer.h"

namespace kv {

enum TUxWaitingIndicatorShape : std::uint8_t { wisProgress, wisDots, wisBars };
enum TUxWaitingMoveShape : std::uint8_t { wmsCircle, wmsLine };
const TTypeInfo* KvTypeInfo(const TUxWaitingIndicatorShape*);
const TTypeInfo* KvTypeInfo(const TUxWaitingMoveShape*);

class TUxWaitingIndicator : public TStyledControl {
    KV_OBJECT(TUxWaitingIndicator, TStyledControl)
public:
    explicit TUxWaitingIndicator(TComponent* AOwner);
    ~TUxWaitingIndicator() override;

    bool Active() const { return FActive; }
    void SetActive(bool value);
    TUxWaitingIndicatorShape IndicatorShape() const { return FIndicatorShape; }
    void SetIndicatorShape(TUxWaitingIndicatorShape value);
    TUxWaitingMoveShape MoveShape() const { return FMoveShape; }
    void SetMoveShape(TUxWaitingMoveShape value);
    // Steps per frame, 1 to 10.
    int AnimationSpeed() const { return FAnimationSpeed; }
    void SetAnimationSpeed(int value);
    TAlphaColor Color() const { return FColor; }
    void SetColor(TAlphaColor value);
    // How far the dots have moved, 0 to 359.
    int Phase() const { return FPhase; }

protected:
    void Paint() override;
    void VisibleChanged() override;

private:
    void UpdateTimer();
    void Tick();
    TTimerService::THandle FTimer = 0;
    TTimerService* FService = nullptr;
    bool FActive = false;
    TUxWaitingIndicatorShape FIndicatorShape = wisProgress;
    TUxWaitingMoveShape FMoveShape = wmsCircle;
    int FAnimationSpeed = 1;
    int FPhase = 0;
    TAlphaColor FColor = AlphaColor(0xFF2D9CDB);
};

} // namespace kv
