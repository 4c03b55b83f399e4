#include "platform/rtl/component.h"

#include "platform/rtl/lists.h"
#include "platform/rtl/strings.h"

#include <algorithm>

namespace kv {

namespace {
void Erase(std::vector<TComponent*>& list, TComponent* item) {
    auto it = std::find(list.begin(), list.end(), item);
    if (it != list.end()) list.erase(it);
}
} // namespace

TComponent::TComponent(TComponent* owner) {
    if (owner) owner->InsertComponent(this);
}

void TComponent::BeforeDestruction() {
    // The object is still whole here, so the partners told about its end see
    // its real class.
    if (!HasState(csDestroying)) Destroying();
    NotifyDestruction();
}

TComponent::~TComponent() {
    if (!HasState(csDestroying)) Destroying();
    NotifyDestruction();
    // Partners that asked to be told while the derived part was destroyed.
    RemoveFreeNotifications();
    DestroyComponents();
    if (FOwner) FOwner->Remove(this);
}

void TComponent::NotifyDestruction() {
    if (FDestructionNotified) return;
    FDestructionNotified = true;
    RemoveFreeNotifications();
    // The owner tree hears of the removal now; the component leaves the
    // owner's list when its destruction is complete.
    if (FOwner) FOwner->Notification(this, opRemove);
}

void TComponent::RemoveFreeNotifications() {
    while (!FFreeNotifies.empty()) {
        TComponent* partner = FFreeNotifies.back();
        // Unlinked first, so a Notification that does not pass the news on
        // cannot make this loop run forever.
        FFreeNotifies.pop_back();
        Erase(partner->FFreeNotifies, this);
        partner->Notification(this, opRemove);
    }
}

void TComponent::Destroying() {
    if (HasState(csDestroying)) return;
    FComponentState |= csDestroying;
    for (TComponent* c : FComponents) c->Destroying();
}

void TComponent::DestroyComponents() {
    while (!FComponents.empty()) {
        TComponent* instance = FComponents.back();
        if (instance->HasState(csFreeNotification)) RemoveComponent(instance);
        else Remove(instance);
        TObject::Free(instance);
    }
}

TComponent* TComponent::Components(int index) const {
    if (index < 0 || index >= ComponentCount()) RaiseListIndexError(index);
    return FComponents[static_cast<std::size_t>(index)];
}

int TComponent::ComponentIndex() const {
    if (!FOwner) return -1;
    auto& list = FOwner->FComponents;
    auto it = std::find(list.begin(), list.end(), this);
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

void TComponent::SetComponentIndex(int value) {
    if (!FOwner) return;
    auto& list = FOwner->FComponents;
    const int current = ComponentIndex();
    if (current < 0) return;
    value = std::clamp(value, 0, static_cast<int>(list.size()) - 1);
    if (value == current) return;
    list.erase(list.begin() + current);
    list.insert(list.begin() + value, this);
}

TComponent* TComponent::FindComponent(const QString& name) const {
    if (name.isEmpty()) return nullptr;
    for (TComponent* c : FComponents)
        if (SameText(c->FName, name)) return c;
    return nullptr;
}

void TComponent::SetName(const QString& newName) {
    if (FName == newName) return;
    if (!newName.isEmpty() && !IsValidIdent(newName))
        throw EComponentError(QStringLiteral("Component name \"%1\" is not valid").arg(newName));
    if (FOwner) FOwner->ValidateRename(this, FName, newName);
    else ValidateRename(nullptr, FName, newName);
    ChangeName(newName);
}

void TComponent::ValidateRename(TComponent* component, const QString& curName, const QString& newName) const {
    // Also checked for a component about to be inserted, so that an owner
    // never holds two components of one name.
    if (component && !SameText(curName, newName)) {
        TComponent* other = FindComponent(newName);
        if (other && other != component)
            throw EComponentError(QStringLiteral("A component named %1 already exists").arg(newName));
    }
}

void TComponent::InsertComponent(TComponent* component) {
    if (!component || component->FOwner == this) return;
    ValidateRename(component, QString(), component->FName);
    // A component has one owner: joining a new one leaves the old one, so
    // that no two owners free it.
    if (component->FOwner) component->FOwner->RemoveComponent(component);
    Insert(component);
    if (HasState(csDesigning)) component->SetDesigning(true);
    Notification(component, opInsert);
}

void TComponent::RemoveComponent(TComponent* component) {
    if (!component || component->FOwner != this) return;
    Notification(component, opRemove);
    Remove(component);
    // A component that leaves its owner alive is a removal for its free
    // notification partners too (its destruction tells them by itself).
    if (!component->HasState(csDestroying)) component->NotifyFreeNotifiesOfRemoval();
}

void TComponent::NotifyFreeNotifiesOfRemoval() {
    // A partner may unlink itself or others while it is told.
    const std::vector<TComponent*> partners = FFreeNotifies;
    for (TComponent* partner : partners)
        if (std::find(FFreeNotifies.begin(), FFreeNotifies.end(), partner) != FFreeNotifies.end())
            partner->Notification(this, opRemove);
}

void TComponent::Insert(TComponent* component) {
    FComponents.push_back(component);
    component->FOwner = this;
}

void TComponent::Remove(TComponent* component) {
    Erase(FComponents, component);
    component->FOwner = nullptr;
}

void TComponent::FreeNotification(TComponent* component) {
    if (!component || component == this) return;
    // Components of the same owner hear of each other through the owner.
    if (!FOwner || component->FOwner != FOwner) {
        if (std::find(FFreeNotifies.begin(), FFreeNotifies.end(), component) == FFreeNotifies.end()) {
            FFreeNotifies.push_back(component);
            component->FreeNotification(this);
        }
    }
    FComponentState |= csFreeNotification;
}

void TComponent::RemoveFreeNotification(TComponent* component) {
    if (!component) return;
    Erase(FFreeNotifies, component);
    Erase(component->FFreeNotifies, this);
}

void TComponent::Notification(TComponent* component, TOperation operation) {
    if (operation == opRemove && component) RemoveFreeNotification(component);
    // Receivers may free components of this list; walk it from the end and
    // follow it when it shrinks.
    int i = ComponentCount() - 1;
    while (i >= 0) {
        FComponents[static_cast<std::size_t>(i)]->Notification(component, operation);
        --i;
        if (i >= ComponentCount()) i = ComponentCount() - 1;
    }
}

void TComponent::SetDesigning(bool value, bool setChildren) {
    if (value) FComponentState |= csDesigning;
    else FComponentState &= ~csDesigning;
    if (setChildren)
        for (TComponent* c : FComponents) c->SetDesigning(value, true);
}

void TComponent::Loaded() { FComponentState &= ~csLoading; }

TComponent* CreateComponent(TClass componentClass, TComponent* owner) {
    if (!componentClass || !componentClass->InheritsFrom(TComponent::StaticClass()) ||
        !componentClass->FCreateComponent)
        throw EComponentError(QStringLiteral("Class %1 cannot be created as a component")
                                  .arg(componentClass ? componentClass->ClassName() : QStringLiteral("nil")));
    TComponent* c = componentClass->FCreateComponent(owner);
    c->AfterConstruction();
    return c;
}

} // namespace kv

#include "platform/rtl/reflection_builder.h"

namespace kv {

KV_REFLECT(TComponent) {
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
    // The name is the object line's, not a property line.
    c.Published("Name", &TComponent::Name, &TComponent::SetName).Stored(false);
    c.Published("Tag", &TComponent::Tag, &TComponent::SetTag).Default(0);
    c.Property("Owner", &TComponent::Owner);
    c.Property("ComponentCount", &TComponent::ComponentCount);
    c.Property("ComponentIndex", &TComponent::ComponentIndex, &TComponent::SetComponentIndex);
    c.IndexedProperty("Components", &TComponent::Components, nullptr, {"Index"});
    c.Method("FindComponent", &TComponent::FindComponent, {"AName"});
    c.Method("InsertComponent", &TComponent::InsertComponent, {"AComponent"});
    c.Method("RemoveComponent", &TComponent::RemoveComponent, {"AComponent"});
    c.Method("DestroyComponents", &TComponent::DestroyComponents);
    c.Method("FreeNotification", &TComponent::FreeNotification, {"AComponent"});
    c.Method("RemoveFreeNotification", &TComponent::RemoveFreeNotification, {"AComponent"});
}

} // namespace kv
