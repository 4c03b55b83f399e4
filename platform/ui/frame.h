#pragma once
// TFrame: a designed container placed into forms. Like a form it reads the
// resources registered for its class when it is made (both phases:
// Create<TMyFrame>(owner), CreateComponent) and owns what they hold.

#include "platform/ui/control.h"

namespace kv {

class TFrame : public TControl {
    KV_OBJECT(TFrame, TControl)
public:
    explicit TFrame(TComponent* owner);

    template <class T> static T* Create(TComponent* owner) {
        T* frame = new T(owner);
        try {
            frame->AfterConstruction();
        } catch (...) {
            TObject::Free(frame);
            throw;
        }
        return frame;
    }

    void AfterConstruction() override;
    TComponent* GetChildOwner() override { return this; }
    void GetChildren(const TGetChildProc& proc, TComponent* root) override;

protected:
    void VisibleChanged() override;
};

// The one frame of its kind over a form: frees the frame that `slot` holds
// and puts a new one there, owned by `host`, its child and covering it. The
// caller fills and shows it.
template <class T> T* ReplaceCoveringFrame(T*& slot, TFmxObject* host) {
    T* old = slot;
    slot = nullptr;
    TObject::Free(old);
    T* frame = TFrame::Create<T>(host);
    frame->SetParent(host);
    frame->SetAlign(TAlignLayout::Contents);
    slot = frame;
    return frame;
}

} // namespace kv
