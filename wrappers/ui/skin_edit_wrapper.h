#pragma once
// TKvSkinFMXEdit: the skinned edit of template screens, with the kind of
// field it edits (RzTypeOfField: taFloat marks a float input; storing it
// changes nothing else) and the guide button beside it (RzGuideButton),
// which shows and hides with it. IsNull and GetAsFloat read the text by
// the field type (field_text.h).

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
    bool IsNull() const;
    double GetAsFloat() const;

private:
    TTypeOfField FRzTypeOfField = taString;
    TControl* FRzGuideButton = nullptr;

public:
    KV_WRAPPER_TAGS
};

} // namespace kv
