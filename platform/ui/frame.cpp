/*
 * Builds a frame from the designs registered for its class and its ancestors below TFrame, and
 * lists its components for writing.
 */
#include "platform/ui/frame.h"

#include "platform/rtl/reflection_builder.h"
#include "platform/ui/form_resource.h"

namespace kv {

TFrame::TFrame(TComponent* owner) : TControl(owner) {
    SetDefaultSize({320, 240});
}

void TFrame::AfterConstruction() {
    TControl::AfterConstruction();
    // Runs after the derived constructors, so the fields of the derived class exist before the
    // design is read into it.
    InitInheritedComponent(this, TFrame::StaticClass());
}

void TFrame::GetChildren(const TGetChildProc& proc, TComponent* root) {
    TControl::GetChildren(proc, root);
    // Its own non-visual components, when the frame itself is written.
    if (root != this) return;
    // Components with a parent are left out, since they belong to that parent's children.
    for (int i = 0; i < ComponentCount(); ++i)
        if (!Components(i)->HasParent()) proc(Components(i));
}

void TFrame::VisibleChanged() {
    TControl::VisibleChanged();
}

KV_REFLECT(TFrame) {
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
}

} // namespace kv
