#pragma once
// TFmxObject: the base of everything placed in a form. Owner and Parent are
// kept apart: the owner (TComponent) frees, the parent shows. Children are
// kept in order, which is drawing order (the last is on top); freeing an
// object frees its children too, as the platform does.

#include "platform/rtl/component.h"
#include "platform/rtl/object_ref.h"

#include <QString>
#include <functional>
#include <vector>

namespace kv {

class TFmxObject;
class TCommonCustomForm;

// The script-visible list of an object's children.
class TFmxChildrenList : public TObject {
    KV_OBJECT(TFmxChildrenList, TObject)
public:
    explicit TFmxChildrenList(TFmxObject* owner = nullptr) : FOwner(owner) {}
    int Count() const;
    // EListError "List index out of bounds (%d)" for a bad index.
    TFmxObject* Items(int index) const;
    int IndexOf(TFmxObject* child) const;

private:
    TFmxObject* FOwner;
};

class TFmxObject : public TComponent {
    KV_OBJECT(TFmxObject, TComponent)
public:
    explicit TFmxObject(TComponent* owner);
    ~TFmxObject() override;

    TFmxObject* Parent() const { return FParent; }
    // Places the object into value's children (nil: takes it out).
    void SetParent(TFmxObject* value);

    int ChildrenCount() const { return static_cast<int>(FChildren.size()); }
    TFmxObject* Child(int index) const;
    const std::vector<TFmxObject*>& ChildList() const { return FChildren; }
    TFmxChildrenList* Children();

    void AddObject(TFmxObject* object);
    void InsertObject(int index, TFmxObject* object);
    void RemoveObject(TFmxObject* object);
    void RemoveObject(int index);
    // Frees every child.
    void DeleteChildren();
    // Whether object is among this object's descendants.
    bool IsChild(const TFmxObject* object) const;

    // One-off animations of a property path of this object (animation.h).
    void AnimateFloat(const QString& propertyName, float newValue, float duration = 0.2f,
                      int animationType = 0, int interpolation = 0);
    void AnimateFloatDelay(const QString& propertyName, float newValue, float duration = 0.2f,
                           float delay = 0, int animationType = 0, int interpolation = 0);
    void AnimateFloatWait(const QString& propertyName, float newValue, float duration = 0.2f,
                          int animationType = 0, int interpolation = 0);
    void AnimateColor(const QString& propertyName, std::uint32_t newValue, float duration = 0.2f,
                      int animationType = 0, int interpolation = 0);
    void StopPropertyAnimation(const QString& propertyName);

    // Position among the parent's children (-1 without parent).
    int Index() const;
    void SetIndex(int value);
    // To the end (top) and to the start (bottom) of the parent's children.
    void BringToFront();
    void SendToBack();

    TObject* TagObject() const { return FTagObject; }
    void SetTagObject(TObject* value) { FTagObject = value; }
    float TagFloat() const { return FTagFloat; }
    void SetTagFloat(float value) { FTagFloat = value; }
    const QString& TagString() const { return FTagString; }
    void SetTagString(const QString& value) { FTagString = value; }
    // Written to form text (style objects and helpers are not).
    bool Stored() const { return FStored; }
    void SetStored(bool value) { FStored = value; }
    const QString& StyleName() const { return FStyleName; }
    void SetStyleName(const QString& value) { FStyleName = value; }

    // The form the object is in (through its parents), or none.
    TCommonCustomForm* Form() const;

    TComponent* GetParentComponent() const override { return FParent; }
    void SetParentComponent(TComponent* value) override;
    bool HasParent() const override { return FParent != nullptr; }
    void GetChildren(const TGetChildProc& proc, TComponent* root) override;

protected:
    // Forms answer themselves.
    virtual TCommonCustomForm* AsForm() { return nullptr; }
    // Where a new child goes; a container may place it into an inner part.
    virtual void DoAddObject(TFmxObject* object);
    virtual void DoInsertObject(int index, TFmxObject* object);
    virtual void DoRemoveObject(TFmxObject* object);
    // Told after its parent changed / after its children list changed.
    virtual void ParentChanged() {}
    virtual void ChildrenChanged() {}
    // Told when its place among its siblings changed.
    virtual void ChangeOrder() {}

    // Low-level list operations for the overrides above.
    void LinkChild(int index, TFmxObject* object);
    void UnlinkChild(TFmxObject* object);

private:
    TFmxObject* FParent = nullptr;
    std::vector<TFmxObject*> FChildren;
    TFmxChildrenList* FChildrenList = nullptr;
    TObjectRef<TObject> FTagObject;
    float FTagFloat = 0;
    QString FTagString;
    QString FStyleName;
    bool FStored = true;
};

// Visits a component and everything under it: the components it owns and,
// through the child tree, the objects placed in it that have no owner or
// another one (a control made at design time without an owner). A
// component owned here and placed deeper may come twice.
void VisitComponentTree(TComponent* root, const std::function<void(TComponent*)>& visit);

} // namespace kv
