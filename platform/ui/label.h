#pragma once
// TLabel: a text that takes no clicks unless HitTest is set, wraps its
// words, and with AutoSize takes the height (wrapping) or the size of its
// text.

#include "platform/ui/styled_control.h"

namespace kv {

class TLabel : public TTextControl {
    KV_OBJECT(TLabel, TTextControl)
public:
    explicit TLabel(TComponent* owner);

    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool value);
    void Loaded() override;

protected:
    void Paint() override;
    void DoTextChanged() override;
    void AdjustSize();

private:
    bool FAutoSize = false;
};

} // namespace kv
