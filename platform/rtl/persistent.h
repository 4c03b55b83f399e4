#pragma once
// TPersistent: objects that can copy their state from one another (Assign)
// and name themselves in a path (GetNamePath).

#include "platform/rtl/exceptions.h"

namespace kv {

class TPersistent : public TObject {
    KV_OBJECT(TPersistent, TObject)
public:
    TPersistent() = default;

    // Copies the state of source. The default asks source to do it
    // (AssignTo) and raises EConvertError "Cannot assign a %s to a %s" when
    // neither side knows how.
    virtual void Assign(TPersistent* source);
    // "Owner.Path.ClassName", or the class name without owner.
    virtual QString GetNamePath() const;
    virtual TPersistent* GetOwner() const { return nullptr; }

protected:
    virtual void AssignTo(TPersistent* dest);
    [[noreturn]] void AssignError(const TPersistent* source) const;
};

} // namespace kv
