#pragma once
// TkvCanvas: a script's pen on a control. It binds to a control and draws
// on the control's current canvas (the one it paints on, else its form's),
// looked up again for every call, with the stroke the script set on that
// canvas. Without a bound control or a canvas a call draws nothing.

#include "platform/rtl/object_ref.h"
#include "platform/rtl/persistent.h"
#include "platform/ui/fmx_types.h"
#include "platform/ui/geometry.h"

#include <vector>

namespace kv {

class TCanvas;
class TControl;

// The classes of this file, for the registries.
const std::vector<TClass>& CanvasHelperClasses();

class TkvCanvas : public TPersistent {
    KV_OBJECT(TkvCanvas, TPersistent)
public:
    TkvCanvas() = default;

    TCanvas* Canvas() const { return fCanvas; }
    void SetCanvas(TCanvas* value);
    TControl* myControl() const { return fmyControl; }
    void SetmyControl(TControl* value) { fmyControl = value; }

    void AssignControl(TControl* aControl);
    void BeginScene();
    void EndScene();
    void DrawArc(const TPointF& pCenter, const TPointF& pRadius, float StartAngle, float SweepAngle,
                 float AOpacity);
    void DrawEllipse(const TRectF& ARect, float AOpacity);
    void DrawLine(const TPointF& APt1, const TPointF& APt2, float AOpacity);
    void DrawRect(const TRectF& ARect, float XRadius, float YRadius, TCorners ACorners, float AOpacity);

private:
    TCanvas* Current();
    TObjectRef<TCanvas> fCanvas;
    TObjectRef<TControl> fmyControl;
};

} // namespace kv
