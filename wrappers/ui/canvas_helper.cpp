/*
 * Lets a script draw on a control through canvas calls that are forwarded to whatever canvas the
 * control has at that moment. Each drawing call goes through Current, which refreshes the stored
 * canvas from the bound control and returns null when there is none.
 */
#include "wrappers/ui/canvas_helper.h"

#include "platform/rtl/reflection_builder.h"
#include "platform/ui/canvas.h"
#include "platform/ui/control.h"

namespace kv {

// The value lasts until the next call of Current, which replaces it with the bound control's
// canvas or with null.
void TkvCanvas::SetCanvas(TCanvas* value) {
    fCanvas = value;
}

const std::vector<TClass>& CanvasHelperClasses() {
    static const std::vector<TClass> classes = {TkvCanvas::StaticClass()};
    return classes;
}

TCanvas* TkvCanvas::Current() {
    // The control may be gone since it was bound: then there is none.
    fCanvas = fmyControl ? fmyControl->Canvas() : nullptr;
    return fCanvas;
}

// Looking the canvas up at once makes the Canvas property current right after binding; setting
// myControl alone leaves it unchanged until the next drawing call.
void TkvCanvas::AssignControl(TControl* aControl) {
    fmyControl = aControl;
    Current();
}

// Keep the same control bound until EndScene: the two look up the canvas separately, and rebinding
// in between may send them to different ones.
void TkvCanvas::BeginScene() {
    if (TCanvas* canvas = Current()) canvas->BeginScene();
}

void TkvCanvas::EndScene() {
    if (TCanvas* canvas = Current()) canvas->EndScene();
}

void TkvCanvas::DrawArc(const TPointF& pCenter, const TPointF& pRadius, float StartAngle, float SweepAngle,
                        float AOpacity) {
    if (TCanvas* canvas = Current()) canvas->DrawArc(pCenter, pRadius, StartAngle, SweepAngle, AOpacity);
}

void TkvCanvas::DrawEllipse(const TRectF& ARect, float AOpacity) {
    if (TCanvas* canvas = Current()) canvas->DrawEllipse(ARect, AOpacity);
}

void TkvCanvas::DrawLine(const TPointF& APt1, const TPointF& APt2, float AOpacity) {
    if (TCanvas* canvas = Current()) canvas->DrawLine(APt1, APt2, AOpacity);
}

void TkvCanvas::DrawRect(const TRectF& ARect, float XRadius, float YRadius, TCorners ACorners,
                         float AOpacity) {
    // Scripts choose which corners are shaped and their radii, but the shape is fixed to round, as
    // the published method has no parameter for it.
    if (TCanvas* canvas = Current())
        canvas->DrawRect(ARect, XRadius, YRadius, ACorners, AOpacity, TCornerType::Round);
}

KV_REFLECT(TkvCanvas) {
    c.Constructor("Create");
    c.Published("Canvas", &TkvCanvas::Canvas, &TkvCanvas::SetCanvas);
    c.Published("myControl", &TkvCanvas::myControl, &TkvCanvas::SetmyControl);
    c.Method("AssignControl", &TkvCanvas::AssignControl, {"aControl"});
    c.Method("BeginScene", &TkvCanvas::BeginScene);
    c.Method("EndScene", &TkvCanvas::EndScene);
    c.Method("DrawArc", &TkvCanvas::DrawArc, {"pCenter", "pRadius", "StartAngle", "SweepAngle", "AOpacity"});
    c.Method("DrawEllipse", &TkvCanvas::DrawEllipse, {"ARect", "AOpacity"});
    c.Method("DrawLine", &TkvCanvas::DrawLine, {"APt1", "APt2", "AOpacity"});
    c.Method("DrawRect", &TkvCanvas::DrawRect, {"ARect", "XRadius", "YRadius", "ACorners", "AOpacity"});
}

} // namespace kv
