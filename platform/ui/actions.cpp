/*
 * Runs commands through their event handlers and keeps the two-way link between an action and its
 * list. The link consists of the action's list pointer and the list's vector of actions;
 * SetActionList changes both, and each destructor clears the other side, so either may be freed
 * first. The two standard actions override Execute to follow their handlers with a save dialog or
 * a camera request. The reflection blocks at the end register these members by name.
 */
#include "platform/ui/actions.h"

#include "platform/rtl/reflection_builder.h"
#include "platform/ui/bitmap.h"
#include "platform/ui/camera_capture.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/file_dialogs.h"

#include <algorithm>

namespace kv {

// ------------------------------------------------------------ actions

TContainedAction::TContainedAction(TComponent* AOwner) : TComponent(AOwner) {}

TContainedAction::~TContainedAction() {
    // Takes this action out of the list's vector, which would otherwise keep a dangling pointer.
    SetActionList(nullptr);
}

void TContainedAction::SetActionList(TCustomActionList* value) {
    if (FActionList == value) return;
    // Leaving the old list comes first, so an action is in one list at most. A new one is appended
    // at the end, which gives it the highest index.
    if (FActionList) std::erase(FActionList->FActions, this);
    FActionList = value;
    if (FActionList) FActionList->FActions.push_back(this);
}

bool TContainedAction::Execute() {
    if (!FEnabled) return false;
    OnExecute(this);
    return true;
}

void TContainedAction::ExecuteFrom(TObject*) {
    // Execute is virtual, so a click also reaches the share sheet and camera versions; its result
    // is dropped here.
    Execute();
}

// The pointers are cleared directly, because SetActionList would erase from the vector while this
// loop walks it.
TCustomActionList::~TCustomActionList() {
    // The actions outlive their list when the form frees the list first.
    for (TContainedAction* action : FActions) action->FActionList = nullptr;
}

TContainedAction* TCustomActionList::Actions(int index) const {
    // An index outside 0 to ActionCount() - 1 gives null instead of reading past the vector.
    return index >= 0 && index < ActionCount() ? FActions[std::size_t(index)] : nullptr;
}

// ------------------------------------------------------------ share sheet

TShowShareSheetAction::TShowShareSheetAction(TComponent* AOwner)
    : TContainedAction(AOwner), FBitmap(std::make_unique<TBitmap>()) {}

// Defined here, where TBitmap is a complete type, as the unique_ptr needs it to delete the
// picture.
TShowShareSheetAction::~TShowShareSheetAction() = default;

void TShowShareSheetAction::SetBitmap(TBitmap* value) {
    // The owned bitmap object stays the same one, so a pointer obtained from Bitmap() remains
    // valid.
    FBitmap->Assign(value);
}

bool TShowShareSheetAction::Execute() {
    if (!Enabled()) return false;
    OnBeforeExecute(this);
    OnExecute(this);
    // Tested after both handlers, so either may supply the picture. The result is true from here
    // on, even when there is no picture or the user cancels the dialog.
    if (FBitmap->IsEmpty()) return true;
    TSaveDialog dialog(nullptr);
    dialog.SetDefaultExt(QStringLiteral("png"));
    dialog.SetFileName(QStringLiteral("image.png"));
    dialog.SetFilter(QStringLiteral("PNG pictures|*.png"));
    if (dialog.Execute()) FBitmap->SaveToFile(dialog.FileName());
    return true;
}

// ------------------------------------------------------------ camera

bool TTakePhotoFromCameraAction::Execute() {
    if (!Enabled()) return false;
    OnExecute(this);
    // A real camera answers later: the action may be gone by then.
    std::weak_ptr<bool> alive = FAlive;
    TakePhotoFromCamera([this, alive](TBitmap* Image) {
        // The weak pointer expires when the action and its FAlive are destroyed; the captured this
        // is used only after that test.
        if (alive.lock()) OnDidFinishTaking(Image);
    });
    // True means the request was made; the photo may still be on its way.
    return true;
}

// ------------------------------------------------------------ reflection

KV_REFLECT_EVENT(TDidFinishTakingEvent, "Image")

KV_REFLECT(TContainedAction) {
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
    c.Published("ActionList", &TContainedAction::ActionList, &TContainedAction::SetActionList);
    c.Published("Text", &TContainedAction::Text, &TContainedAction::SetText);
    c.Published("Enabled", &TContainedAction::Enabled, &TContainedAction::SetEnabled).Default(true);
    c.Published("Visible", &TContainedAction::Visible, &TContainedAction::SetVisible).Default(true);
    c.Method("Execute", &TContainedAction::Execute);
    c.Event("OnExecute", &TContainedAction::OnExecute);
}

KV_REFLECT(TAction) {
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
}

KV_REFLECT(TCustomActionList) {
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
    c.Property("ActionCount", &TCustomActionList::ActionCount);
    // The null stands in the setter's place: the indexed property is registered with a getter
    // alone.
    c.IndexedProperty("Actions", &TCustomActionList::Actions, nullptr, {"Index"});
}

KV_REFLECT(TActionList) {
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
}

KV_REFLECT(TShowShareSheetAction) {
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
    c.Published("Bitmap", &TShowShareSheetAction::Bitmap, &TShowShareSheetAction::SetBitmap);
    c.Published("TextMessage", &TShowShareSheetAction::TextMessage, &TShowShareSheetAction::SetTextMessage);
    c.Event("OnBeforeExecute", &TShowShareSheetAction::OnBeforeExecute);
}

KV_REFLECT(TTakePhotoFromCameraAction) {
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
    c.Event("OnDidFinishTaking", &TTakePhotoFromCameraAction::OnDidFinishTaking);
}

} // namespace kv
