/*
 * Keeps the tree of parents and children that form objects live in. Public calls such as
 * SetParent, AddObject and RemoveObject check their arguments and go on to the virtual Do methods,
 * whose base versions end in LinkChild and UnlinkChild. A link has two halves, the child's FParent
 * and its place in the parent's FChildren; both are changed before ParentChanged and
 * ChildrenChanged are called. Other methods reorder that list, walk up through FParent, or pass
 * animation requests to TAnimator.
 */
#include "platform/ui/fmx_object.h"
#include "platform/rtl/component_label.h"

#include "platform/rtl/lists.h"
#include "platform/rtl/reflection_builder.h"
#include "platform/ui/animation.h"

#include <algorithm>

namespace kv {

// ------------------------------------------------------------ TFmxChildrenList

int TFmxChildrenList::Count() const {
    // A list without an owner counts as empty.
    return FOwner ? FOwner->ChildrenCount() : 0;
}

TFmxObject* TFmxChildrenList::Items(int index) const {
    // The owner has to be tested first, because the range check already goes through it.
    if (!FOwner || index < 0 || index >= FOwner->ChildrenCount()) RaiseListIndexError(index);
    return FOwner->Child(index);
}

int TFmxChildrenList::IndexOf(TFmxObject* child) const {
    if (!FOwner) return -1;
    const auto& list = FOwner->ChildList();
    auto it = std::find(list.begin(), list.end(), child);
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

// ------------------------------------------------------------ TFmxObject

TFmxObject::TFmxObject(TComponent* owner) : TComponent(owner) {}

TFmxObject::~TFmxObject() {
    // The object leaves its parent first, so the parent's list never keeps a pointer to freed
    // memory. The derived part is already destroyed here, so the ParentChanged call this causes on
    // the object runs the base version.
    if (FParent) FParent->RemoveObject(this);
    DeleteChildren();
    delete FChildrenList;
}

TFmxObject* TFmxObject::Child(int index) const {
    if (index < 0 || index >= ChildrenCount()) RaiseListIndexError(index);
    return FChildren[static_cast<std::size_t>(index)];
}

// The wrapper is made at the first request and freed by the destructor; later calls return the
// same one.
TFmxChildrenList* TFmxObject::Children() {
    if (!FChildrenList) FChildrenList = new TFmxChildrenList(this);
    return FChildrenList;
}

void TFmxObject::SetParent(TFmxObject* value) {
    // Without this return, setting the same parent again would move the object to the end of the
    // children.
    if (value == FParent) return;
    // The old parent needs no handling here, since DoInsertObject takes the object out of it.
    if (value)
        value->AddObject(this);
    else if (FParent)
        FParent->RemoveObject(this);
}

void TFmxObject::SetParentComponent(TComponent* value) {
    // A component for which the cast gives null takes the object out of its parent.
    SetParent(ObjectAs<TFmxObject>(value));
}

// The root must not be null and is visited before what lies under it. The visitor must not add or
// remove children of a visited object, as that would invalidate the loop over its child list.
void VisitComponentTree(TComponent* root, const std::function<void(TComponent*)>& visit) {
    visit(root);
    for (int i = 0; i < root->ComponentCount(); ++i) VisitComponentTree(root->Components(i), visit);
    // Children that root owns were already reached by the loop above, so they are skipped. The
    // test looks at the direct owner only: a button owned by a form but placed in a panel is
    // visited once from the form and again from the panel.
    if (auto* object = ObjectAs<TFmxObject>(root))
        for (TFmxObject* child : object->ChildList())
            if (child->Owner() != root) VisitComponentTree(child, visit);
}

bool TFmxObject::IsChild(const TFmxObject* object) const {
    // The walk starts at the object's parent, so an object is not its own child, and null gives
    // false.
    for (const TFmxObject* p = object ? object->FParent : nullptr; p; p = p->FParent)
        if (p == this) return true;
    return false;
}

void TFmxObject::AddObject(TFmxObject* object) {
    if (!object || object == this) return;
    // A loop in the tree would make the upward walks in IsChild and Form run forever.
    if (object->IsChild(this))
        throw EInvalidOperation(
            QStringLiteral("Cannot place %1 into its own child").arg(ComponentLabel(object)));
    DoAddObject(object);
}

void TFmxObject::InsertObject(int index, TFmxObject* object) {
    if (!object || object == this) return;
    if (object->IsChild(this))
        throw EInvalidOperation(
            QStringLiteral("Cannot place %1 into its own child").arg(ComponentLabel(object)));
    DoInsertObject(index, object);
}

void TFmxObject::DoAddObject(TFmxObject* object) {
    // Appending goes through the virtual insert, so a container that overrides only DoInsertObject
    // catches both ways of adding.
    DoInsertObject(ChildrenCount(), object);
}

void TFmxObject::DoInsertObject(int index, TFmxObject* object) {
    if (object->FParent == this) {
        // An object that is already a child is only moved, without ParentChanged. AddObject passes
        // the child count as index, which SetIndex limits to the last place.
        object->SetIndex(index);
        return;
    }
    // This must come before FParent is overwritten, because RemoveObject ignores an object whose
    // parent is someone else. With the base DoRemoveObject, the object hears ParentChanged twice:
    // once without a parent and once with the new one.
    if (object->FParent) object->FParent->RemoveObject(object);
    LinkChild(index, object);
    object->FParent = this;
    object->ParentChanged();
    ChildrenChanged();
}

void TFmxObject::RemoveObject(TFmxObject* object) {
    if (!object || object->FParent != this) return;
    DoRemoveObject(object);
}

void TFmxObject::RemoveObject(int index) {
    // Child raises an error for a bad index, whereas the overload above silently ignores an object
    // that is not a child.
    RemoveObject(Child(index));
}

void TFmxObject::DoRemoveObject(TFmxObject* object) {
    UnlinkChild(object);
    object->FParent = nullptr;
    object->ParentChanged();
    ChildrenChanged();
}

void TFmxObject::LinkChild(int index, TFmxObject* object) {
    // With three children, index 10 becomes 3 (append) and -1 becomes 0. FParent is left for the
    // caller to set.
    index = std::clamp(index, 0, ChildrenCount());
    FChildren.insert(FChildren.begin() + index, object);
}

void TFmxObject::UnlinkChild(TFmxObject* object) {
    auto it = std::find(FChildren.begin(), FChildren.end(), object);
    if (it != FChildren.end()) FChildren.erase(it);
}

void TFmxObject::DeleteChildren() {
    // The last child is read afresh each turn, since freeing one object can take others out of the
    // list too.
    while (!FChildren.empty()) {
        TFmxObject* child = FChildren.back();
        TObject::Free(child); // the child leaves the list as it goes
        // Only the pointer is compared here, the freed object is not touched. If an override left
        // it in the list, the loop would otherwise free it again.
        if (!FChildren.empty() && FChildren.back() == child) FChildren.pop_back();
    }
}

int TFmxObject::Index() const {
    if (!FParent) return -1;
    const auto& list = FParent->FChildren;
    auto it = std::find(list.begin(), list.end(), this);
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

void TFmxObject::SetIndex(int value) {
    if (!FParent) return;
    auto& list = FParent->FChildren;
    const int current = Index();
    value = std::clamp(value, 0, static_cast<int>(list.size()) - 1);
    if (current < 0 || current == value) return;
    list.erase(list.begin() + current);
    // The value is the final position, counted after the removal: moving A to 2 in A, B, C leaves
    // B, C and then gives B, C, A.
    list.insert(list.begin() + value, this);
    ChangeOrder();
    FParent->ChildrenChanged();
}

void TFmxObject::BringToFront() {
    if (FParent) SetIndex(FParent->ChildrenCount() - 1);
}

void TFmxObject::SendToBack() {
    SetIndex(0);
}

TCommonCustomForm* TFmxObject::Form() const {
    // The walk starts at the object itself, so a form returns itself, and otherwise the nearest
    // form above is found. The const_cast is needed because AsForm is not const.
    for (TFmxObject* p = const_cast<TFmxObject*>(this); p; p = p->FParent)
        if (TCommonCustomForm* form = p->AsForm()) return form;
    return nullptr;
}

void TFmxObject::GetChildren(const TGetChildProc& proc, TComponent*) {
    // A copy: a receiver may change the list (the designer reparents).
    const std::vector<TFmxObject*> children = FChildren;
    // Only direct children are offered, and the root argument plays no part. The receiver may move
    // children, but must not free one that is still to come.
    for (TFmxObject* child : children)
        if (child->Stored()) proc(child);
}

KV_REFLECT(TFmxChildrenList) {
    c.Property("Count", &TFmxChildrenList::Count);
    c.IndexedProperty("Items", &TFmxChildrenList::Items, nullptr, {"Index"}, true);
    c.Method("IndexOf", &TFmxChildrenList::IndexOf, {"Value"});
}

namespace {

// Numbers outside 0 to 2 become In, so 3 gives In instead of a value without a name. The limits
// here and in InterpolationOf are written by hand and must follow the enumerations.
TAnimationType AnimationTypeOf(int value) {
    return value >= 0 && value <= 2 ? TAnimationType(value) : TAnimationType::In;
}

TInterpolationType InterpolationOf(int value) {
    return value >= 0 && value <= 10 ? TInterpolationType(value) : TInterpolationType::Linear;
}

} // namespace

void TFmxObject::AnimateFloat(const QString& propertyName, float newValue, float duration, int animationType,
                              int interpolation) {
    TAnimator::AnimateFloat(this, propertyName, newValue, duration, AnimationTypeOf(animationType),
                            InterpolationOf(interpolation));
}

void TFmxObject::AnimateFloatDelay(const QString& propertyName, float newValue, float duration, float delay,
                                   int animationType, int interpolation) {
    TAnimator::AnimateFloatDelay(this, propertyName, newValue, duration, delay,
                                 AnimationTypeOf(animationType), InterpolationOf(interpolation));
}

void TFmxObject::AnimateFloatWait(const QString& propertyName, float newValue, float duration,
                                  int animationType, int interpolation) {
    TAnimator::AnimateFloatWait(this, propertyName, newValue, duration, AnimationTypeOf(animationType),
                                InterpolationOf(interpolation));
}

void TFmxObject::AnimateColor(const QString& propertyName, std::uint32_t newValue, float duration,
                              int animationType, int interpolation) {
    TAnimator::AnimateColor(this, propertyName, AlphaColor(newValue), duration,
                            AnimationTypeOf(animationType), InterpolationOf(interpolation));
}

void TFmxObject::StopPropertyAnimation(const QString& propertyName) {
    TAnimator::StopPropertyAnimation(this, propertyName);
}

KV_REFLECT(TFmxObject) {
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
    c.Property("Parent", &TFmxObject::Parent, &TFmxObject::SetParent);
    c.Property("Children", &TFmxObject::Children);
    c.Property("ChildrenCount", &TFmxObject::ChildrenCount);
    c.Property("Index", &TFmxObject::Index, &TFmxObject::SetIndex);
    c.Property("TagObject", &TFmxObject::TagObject, &TFmxObject::SetTagObject);
    c.Property("TagFloat", &TFmxObject::TagFloat, &TFmxObject::SetTagFloat);
    c.Property("TagString", &TFmxObject::TagString, &TFmxObject::SetTagString);
    c.Published("StyleName", &TFmxObject::StyleName, &TFmxObject::SetStyleName);
    c.Property("Stored", &TFmxObject::Stored, &TFmxObject::SetStored);
    c.Method("AddObject", &TFmxObject::AddObject, {"AObject"});
    c.Method("InsertObject", &TFmxObject::InsertObject, {"Index", "AObject"});
    // The cast picks the overload that takes an object; the bare name would be ambiguous.
    c.Method("RemoveObject", static_cast<void (TFmxObject::*)(TFmxObject*)>(&TFmxObject::RemoveObject),
             {"AObject"});
    c.Method("DeleteChildren", &TFmxObject::DeleteChildren);
    c.Method("IsChild", &TFmxObject::IsChild, {"AObject"});
    c.Method("BringToFront", &TFmxObject::BringToFront);
    c.Method("SendToBack", &TFmxObject::SendToBack);
    c.Method("AnimateFloat", &TFmxObject::AnimateFloat,
             {"APropertyName", "NewValue", "Duration", "AType", "AInterpolation"});
    c.Method("AnimateFloatDelay", &TFmxObject::AnimateFloatDelay,
             {"APropertyName", "NewValue", "Duration", "Delay", "AType", "AInterpolation"});
    c.Method("AnimateFloatWait", &TFmxObject::AnimateFloatWait,
             {"APropertyName", "NewValue", "Duration", "AType", "AInterpolation"});
    c.Method("AnimateColor", &TFmxObject::AnimateColor,
             {"APropertyName", "NewValue", "Duration", "AType", "AInterpolation"});
    c.Method("StopPropertyAnimation", &TFmxObject::StopPropertyAnimation, {"APropertyName"});
}

} // namespace kv
