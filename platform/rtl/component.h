#pragma once
// TComponent: the owned, named object of the component model.
//
// An owner frees the components it owns when it is destroyed (the last
// inserted first). Names are valid identifiers or empty and unique among an
// owner's components, ignoring ASCII case. Components hear about components
// being inserted into and removed from their owner, and about the
// destruction or the departure from its owner of any component they asked
// to be told about (FreeNotification), through the virtual Notification.

#include "platform/rtl/collection.h"
#include "platform/rtl/persistent.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace kv {

class TFormTextReader;
class TComponent;

// Receives the components a component streams as its children.
using TGetChildProc = std::function<void(TComponent* child)>;

enum TOperation { opInsert, opRemove };

// The component state is a set; each flag is the bit of its ordinal.
enum TComponentStateFlag : unsigned {
    csLoading = 1u << 0,
    csReading = 1u << 1,
    csWriting = 1u << 2,
    csDestroying = 1u << 3,
    csDesigning = 1u << 4,
    csAncestor = 1u << 5,
    csUpdating = 1u << 6,
    csFixups = 1u << 7,
    csFreeNotification = 1u << 8,
    csInline = 1u << 9,
    csDesignInstance = 1u << 10,
};
using TComponentState = unsigned;

class TComponent : public TPersistent {
    KV_OBJECT(TComponent, TPersistent)
public:
    explicit TComponent(TComponent* owner);
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;
    ~TComponent() override;

    TComponent* Owner() const { return FOwner; }
    TPersistent* GetOwner() const override { return FOwner; }
    QString GetNamePath() const override { return FName; }

    const QString& Name() const { return FName; }
    // Raises EComponentError "Component name "%s" is not valid" for a name
    // that is neither empty nor an identifier, and "A component named %s
    // already exists" when another component of the owner has it.
    virtual void SetName(const QString& newName);

    std::intptr_t Tag() const { return FTag; }
    void SetTag(std::intptr_t value) { FTag = value; }

    int ComponentCount() const { return static_cast<int>(FComponents.size()); }
    // EListError "List index out of bounds (%d)" for a bad index.
    TComponent* Components(int index) const;
    // Index among the owner's components; -1 without owner.
    int ComponentIndex() const;
    void SetComponentIndex(int value);
    // The owned component with that name, ignoring ASCII case; nil for ''.
    TComponent* FindComponent(const QString& name) const;

    void InsertComponent(TComponent* component);
    void RemoveComponent(TComponent* component);
    // Frees every owned component, the last first.
    void DestroyComponents();

    // Asks to be told (Notification opRemove) when component is destroyed;
    // the link goes both ways.
    void FreeNotification(TComponent* component);
    void RemoveFreeNotification(TComponent* component);

    TComponentState ComponentState() const { return FComponentState; }
    bool HasState(TComponentStateFlag flag) const { return (FComponentState & flag) != 0; }
    // For the form reader and the designer: sets or clears state flags.
    void IncludeState(TComponentState flags) { FComponentState |= flags; }
    void ExcludeState(TComponentState flags) { FComponentState &= ~flags; }
    void SetDesigning(bool value, bool setChildren = true);

    // Marks this component and everything it owns as being destroyed.
    void Destroying();
    // Called once all properties were read from a stream; clears csLoading.
    virtual void Loaded();
    // Told about components inserted into or removed from the owner tree
    // and about destroyed free-notification partners; the default passes
    // the news on to the owned components.
    virtual void Notification(TComponent* component, TOperation operation);
    // Refuses a rename into a name another owned component has.
    virtual void ValidateRename(TComponent* component, const QString& curName, const QString& newName) const;

    void BeforeDestruction() override;

    // Streaming. A component placed in another one (a control in its
    // container) names that one as its parent component; the form-text
    // reader places each child it creates with SetParentComponent, and the
    // writer walks GetChildren.
    virtual TComponent* GetParentComponent() const { return nullptr; }
    virtual void SetParentComponent(TComponent* value) {}
    virtual bool HasParent() const { return false; }
    // The components written as this one's children, in order (root: the
    // component the text is written for).
    virtual void GetChildren(const TGetChildProc& proc, TComponent* root) {}
    // Who owns, and where go, the children read for this component (nil
    // owner: the root being read).
    virtual TComponent* GetChildOwner() { return nullptr; }
    virtual TComponent* GetChildParent() { return this; }
    // Reads the component's properties and children from the reader's
    // current object; overrides add their steps around it.
    virtual void ReadState(TFormTextReader& reader);

protected:
    virtual void ChangeName(const QString& newName) { FName = newName; }

private:
    void Insert(TComponent* component);
    void Remove(TComponent* component);
    void NotifyDestruction();
    void RemoveFreeNotifications();
    void NotifyFreeNotifiesOfRemoval();

    TComponent* FOwner = nullptr;
    QString FName;
    std::intptr_t FTag = 0;
    std::vector<TComponent*> FComponents;
    std::vector<TComponent*> FFreeNotifies;
    TComponentState FComponentState = 0;
    bool FDestructionNotified = false;
};

// A new component of the class (which must be a TComponent descendant with
// the virtual constructor), owned by owner, after its AfterConstruction.
TComponent* CreateComponent(TClass componentClass, TComponent* owner);

} // namespace kv
