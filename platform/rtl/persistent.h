#pragma once
// TPersistent: objects that can copy their state from one another (Assign)
// and name themselves in a path (GetNamePath).

#include "platform/rtl/exceptions.h"

#include <memory>

namespace kv {

struct TFormTextUnread;

class TPersistent : public TObject {
    KV_OBJECT(TPersistent, TObject)
public:
    TPersistent();
    TPersistent(const TPersistent&) = delete;
    TPersistent& operator=(const TPersistent&) = delete;
    ~TPersistent() override;

    // Copies the state of source. The default asks source to do it
    // (AssignTo) and raises EConvertError "Cannot assign a %s to a %s" when
    // neither side knows how.
    virtual void Assign(TPersistent* source);
    // "Owner.Path.ClassName", or the class name without owner.
    virtual QString GetNamePath() const;
    virtual TPersistent* GetOwner() const { return nullptr; }

    // Form-text properties that none of this object's properties took when
    // it was read (none when every one was taken); the form-text writer
    // gives them back, so a design survives a round trip through a program
    // that does not know all of its properties.
    TFormTextUnread* FormTextUnread() const { return FUnread.get(); }
    TFormTextUnread& MutableFormTextUnread();

protected:
    virtual void AssignTo(TPersistent* dest);
    [[noreturn]] void AssignError(const TPersistent* source) const;

private:
    std::unique_ptr<TFormTextUnread> FUnread;
};

} // namespace kv
