#pragma once
// TKvSkinFMXEdit: the skinned edit of template screens, with the kind of
// field it edits (RzTypeOfField: taFloat marks a float input) and the
// guide button beside it (RzGuideButton), which shows and hides with it.

#include "platform/packs/skin_inputs.h"
#include "wrappers/ui/control_wrappers.h"

namespace kv {

class TKvSkinFMXEdit : public TKvPositioned<TSkinFMXEdit> {
    KV_OBJECT(TKvSkinFMXEdit, TSkinFMXEdit)
public:
    explicit TKvSkinFMXEdit(TComponent* AOwner) : TKvPositioned(AOwner) {}

    TTypeOfField RzTypeOfField() const { return FRzTypeOfField; }
    void SetRzTypeOfField(TTypeOfField value) { FRzTypeOfField = value; }
    TControl* RzGuideButton() const { return FRzGuideButton; }
    void SetRzGuideButton(TControl* value) { FRzGuideButton = value; }

private:
    TTypeOfField FRzTypeOfField = taString;
    TControl* FRzGuideButton = nullptr;

public:
    KV_WRAPPER_TAGS
};

} // namespace kv
