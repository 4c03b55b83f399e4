/*
 * Puts the script side of the button, edit, label, panel and skin edit together: the behaviour the
 * header leaves out, and the reflection tables through which scripts reach properties and methods
 * by name. Setting a caption goes through SetText, so the stored caption follows the text
 * whichever way it comes in. An edit's field type picks its input filter and keyboard, while the
 * skin edit leaves reading its text to the field_text functions.
 */
#include "wrappers/ui/control_wrappers.h"
#include "wrappers/ui/skin_edit_wrapper.h"

#include "platform/base/typed_numbers.h"
#include "platform/rtl/format_settings.h"
#include "platform/rtl/reflection_builder.h"
#include "wrappers/ui/field_text.h"

namespace kv {

namespace {

// Left, Top and kvSetPosition of a positioned wrapper.
template <class T, class B> void ReflectPosition(B& c) {
    // The caller names T and the builder type is deduced. T must offer the position accessors,
    // since both the properties and the plain methods bind to them.
    c.Published("Left", &T::GetLeft, &T::SetLeft);
    c.Published("Top", &T::GetTop, &T::SetTop);
    c.Method("GetLeft", &T::GetLeft);
    c.Method("GetTop", &T::GetTop);
    c.Method("SetLeft", &T::SetLeft, {"Value"});
    c.Method("SetTop", &T::SetTop, {"Value"});
    c.Method("kvSetPosition", &T::kvSetPosition, {"PosLeft", "PosTop"});
}

} // namespace

const std::vector<TClass>& ControlWrapperClasses() {
    static const std::vector<TClass> classes = {TKvButton::StaticClass(), TKvEdit::StaticClass(),
                                                TKvLabel::StaticClass(), TKvPanel::StaticClass(),
                                                TKvSkinFMXEdit::StaticClass()};
    return classes;
}

// The virtual setter is the one place where FCaption is written: SetCaption calls it too, so
// Caption() cannot fall behind a text set directly.
void TKvButton::SetText(const QString& value) {
    TButton::SetText(value);
    FCaption = value;
}

void TKvButton::Detach() {
    SetParent(nullptr);
    SetVisible(false);
    SetName(QString());
}

// Detaching comes first and happens in both cases. An owned button therefore lives on, without
// parent, hidden and unnamed, until its owner frees it.
void TKvButton::KvFree() {
    Detach();
    if (!Owner()) TObject::Free(this);
}

void TKvEdit::SetKvTypeOfField(TTypeOfField value) {
    // Setting the type it already has leaves a filter or keyboard changed by hand as it is.
    if (value == fkvTypeOfField) return;
    fkvTypeOfField = value;
    // Reset before the switch, so that only the number types end up with a keyboard of their own.
    SetKeyboardType(TVirtualKeyboardType::Default);
    switch (value) {
    case taString:
    case taDate: SetFilterChar(QString()); break;
    case taFloat:
        // Both separators, so that one typed the other way is refused by
        // GetAsFloat's reader rather than dropped ("3.5" is no 35).
        SetFilterChar(TypedNumberCharacters(QStringLiteral("0123456789")));
        SetKeyboardType(TVirtualKeyboardType::DecimalNumberPad);
        break;
    case taInteger:
        SetFilterChar(QStringLiteral("0123456789"));
        SetKeyboardType(TVirtualKeyboardType::NumberPad);
        break;
    default: break;
    }
}

bool TKvSkinFMXEdit::IsNull() const {
    return FieldTextIsNull(FRzTypeOfField, Text());
}

// Text that is no number gives 0, so the result alone does not tell it from a typed 0.
double TKvSkinFMXEdit::GetAsFloat() const {
    return FieldTextAsFloat(Text());
}

void TKvLabel::SetText(const QString& value) {
    TLabel::SetText(value);
    FCaption = value;
}

// The names stand in the order of the enum's values, so a new value goes to the same place in
// both.
KV_REFLECT_ENUM(TTypeOfField, "taString", "taText", "taNone", "taFloat", "taInteger", "taDate", "taTime",
                "taShortTime", "taImage", "taForFloat")

KV_REFLECT(TKvButton) {
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
    c.Published("Caption", &TKvButton::Caption, &TKvButton::SetCaption);
    c.Published("RzTag", &TKvButton::RzTag, &TKvButton::SetRzTag);
    c.Published("KvTag", &TKvButton::KvTag, &TKvButton::SetKvTag);
    ReflectPosition<TKvButton>(c);
    c.Method("Detach", &TKvButton::Detach);
    // A script's Free runs KvFree, which spares an owned button.
    c.Method("Free", &TKvButton::KvFree);
    KV_REFLECT_WRAPPER_TAGS(TKvButton);
}

KV_REFLECT(TKvEdit) {
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
    // The default repeats the initial value of fkvTypeOfField; change the two together.
    c.Published("KvTypeOfField", &TKvEdit::KvTypeOfField, &TKvEdit::SetKvTypeOfField).Default(taString);
    ReflectPosition<TKvEdit>(c);
    KV_REFLECT_WRAPPER_TAGS(TKvEdit);
}

KV_REFLECT(TKvSkinFMXEdit) {
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
    c.Published("RzTypeOfField", &TKvSkinFMXEdit::RzTypeOfField, &TKvSkinFMXEdit::SetRzTypeOfField)
        .Default(taString);
    c.Published("RzGuideButton", &TKvSkinFMXEdit::RzGuideButton, &TKvSkinFMXEdit::SetRzGuideButton);
    c.Method("IsNull", &TKvSkinFMXEdit::IsNull);
    c.Method("GetAsFloat", &TKvSkinFMXEdit::GetAsFloat);
    ReflectPosition<TKvSkinFMXEdit>(c);
    KV_REFLECT_WRAPPER_TAGS(TKvSkinFMXEdit);
}

KV_REFLECT(TKvLabel) {
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
    c.Published("Caption", &TKvLabel::Caption, &TKvLabel::SetCaption);
    c.Published("RzTag", &TKvLabel::RzTag, &TKvLabel::SetRzTag);
    c.Published("RzFocusControl", &TKvLabel::RzFocusControl, &TKvLabel::SetRzFocusControl);
    c.Published("KvTag", &TKvLabel::KvTag, &TKvLabel::SetKvTag);
    c.Published("KvFocusControl", &TKvLabel::KvFocusControl, &TKvLabel::SetKvFocusControl);
    ReflectPosition<TKvLabel>(c);
    KV_REFLECT_WRAPPER_TAGS(TKvLabel);
}

KV_REFLECT(TKvPanel) {
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
    ReflectPosition<TKvPanel>(c);
    KV_REFLECT_WRAPPER_TAGS(TKvPanel);
}

} // namespace kv
