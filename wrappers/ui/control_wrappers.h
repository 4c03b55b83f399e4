#pragma once
// The scripts' buttons, edits, labels and panels: platform controls with
// Left and Top for their position, a Caption that always shows the text
// (however it was set), free tags, and for the edit an input filter and a
// keyboard chosen by the kind of field it edits.

#include "platform/rtl/object_ref.h"
#include "platform/ui/buttons.h"
#include "platform/ui/edit.h"
#include "platform/ui/label.h"
#include "platform/ui/panels.h"
#include "wrappers/ui/wrapper_tags.h"

namespace kv {

enum TTypeOfField : std::uint8_t {
    taString,
    taText,
    taNone,
    taFloat,
    taInteger,
    taDate,
    taTime,
    taShortTime,
    taImage,
    taForFloat,
};
const TTypeInfo* KvTypeInfo(const TTypeOfField*);

// The classes of this file, for the registries.
const std::vector<TClass>& ControlWrapperClasses();

// Left and Top as the position's X and Y, and kvSetPosition (X, then Y).
template <class T> class TKvPositioned : public T {
public:
    using T::T;
    float GetLeft() const { return this->Position()->X(); }
    void SetLeft(float value) { this->Position()->SetX(value); }
    float GetTop() const { return this->Position()->Y(); }
    void SetTop(float value) { this->Position()->SetY(value); }
    void kvSetPosition(int PosLeft, int PosTop) {
        SetLeft(float(PosLeft));
        SetTop(float(PosTop));
    }
};

class TKvButton : public TKvPositioned<TButton> {
    KV_OBJECT(TKvButton, TButton)
public:
    explicit TKvButton(TComponent* AOwner) : TKvPositioned(AOwner) {}

    const QString& Caption() const { return FCaption; }
    void SetCaption(const QString& value) { SetText(value); }
    void SetText(const QString& value) override;
    const QString& RzTag() const { return FRzTag; }
    void SetRzTag(const QString& value) { FRzTag = value; }
    const QString& KvTag() const { return FKvTag; }
    void SetKvTag(const QString& value) { FKvTag = value; }
    // Out of its parent, hidden and unnamed, so the name can be used again.
    void Detach();
    // Detaches; destroys the button only when nothing owns it (an owner
    // frees it later).
    void KvFree();

private:
    QString FCaption;
    QString FRzTag;
    QString FKvTag;

public:
    KV_WRAPPER_TAGS
};

class TKvEdit : public TKvPositioned<TEdit> {
    KV_OBJECT(TKvEdit, TEdit)
public:
    explicit TKvEdit(TComponent* AOwner) : TKvPositioned(AOwner) {}

    TTypeOfField KvTypeOfField() const { return fkvTypeOfField; }
    void SetKvTypeOfField(TTypeOfField value);

private:
    TTypeOfField fkvTypeOfField = taString;

public:
    KV_WRAPPER_TAGS
};

class TKvLabel : public TKvPositioned<TLabel> {
    KV_OBJECT(TKvLabel, TLabel)
public:
    explicit TKvLabel(TComponent* AOwner) : TKvPositioned(AOwner) {}

    const QString& Caption() const { return FCaption; }
    void SetCaption(const QString& value) { SetText(value); }
    void SetText(const QString& value) override;
    const QString& RzTag() const { return FRzTag; }
    void SetRzTag(const QString& value) { FRzTag = value; }
    // Stored only: nothing acts on them.
    TControl* RzFocusControl() const { return fRzFocusControl; }
    void SetRzFocusControl(TControl* value) { fRzFocusControl = value; }
    const QString& KvTag() const { return fKvTag; }
    void SetKvTag(const QString& value) { fKvTag = value; }
    TControl* KvFocusControl() const { return fkvFocusControl; }
    void SetKvFocusControl(TControl* value) { fkvFocusControl = value; }

private:
    QString FCaption;
    QString FRzTag;
    TObjectRef<TControl> fRzFocusControl;
    QString fKvTag;
    TObjectRef<TControl> fkvFocusControl;

public:
    KV_WRAPPER_TAGS
};

class TKvPanel : public TKvPositioned<TPanel> {
    KV_OBJECT(TKvPanel, TPanel)
public:
    explicit TKvPanel(TComponent* AOwner) : TKvPositioned(AOwner) {}
    KV_WRAPPER_TAGS
};

} // namespace kv
