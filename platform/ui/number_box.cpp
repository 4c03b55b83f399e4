/*
 * Keeps a number in FValue and mirrors it into a Qt spin box that handles typing and stepping.
 * Changes by code store a field, then UpdateWidget pushes the settings to the box; the user's
 * changes go the other way, from valueChanged through Edited into FValue. FSetting marks the first
 * direction, so signals the box raises while being set are not taken for typing. SetMin and SetMax
 * keep FMin at or below FMax, as the clamping needs.
 */
#include "platform/ui/number_box.h"

#include "platform/rtl/reflection_builder.h"
#include "platform/ui/line_alignment.h"
#include "platform/ui/ui_guard.h"

#include <QDoubleSpinBox>
#include <cmath>

namespace kv {

TCustomNumberBox::TCustomNumberBox(TComponent* owner) : TCustomNumberBox(owner, false) {}

TCustomNumberBox::TCustomNumberBox(TComponent* owner, bool buttons) : TStyledControl(owner) {
    SetDefaultSize({100, 22});
    SetCanFocus(true);
    auto* spin = new QDoubleSpinBox;
    spin->setButtonSymbols(buttons ? QAbstractSpinBox::UpDownArrows : QAbstractSpinBox::NoButtons);
    // With tracking on, the box signals during typing, so OnChange comes before the edit is
    // finished.
    spin->setKeyboardTracking(true);
    FHost = std::make_unique<TWidgetHost>(this, spin);
    QObject::connect(spin, &QDoubleSpinBox::valueChanged, spin,
                     [this](double value) { GuardUi(this, [&] { Edited(value); }); });
    // Must follow the creation of FHost, through which Spin finds the widget.
    UpdateWidget();
}

TCustomNumberBox::~TCustomNumberBox() = default;

QDoubleSpinBox* TCustomNumberBox::Spin() const {
    // The cast holds because the constructor gives FHost a QDoubleSpinBox.
    return static_cast<QDoubleSpinBox*>(FHost->Widget());
}

TWidgetHost* TCustomNumberBox::WidgetHost() const {
    return FHost.get();
}

void TCustomNumberBox::UpdateWidget() {
    FSetting = true;
    QDoubleSpinBox* spin = Spin();
    // The order matters: the box rounds its limits to the decimals in force, so a minimum of 0.25
    // set under 0 decimals would be lost, and it clamps a value to the range in force, so the
    // value comes last.
    spin->setDecimals(FValueType == TNumValueType::Integer ? 0 : FDecimalDigits);
    spin->setRange(FMin, FMax);
    spin->setSingleStep(FIncrement);
    spin->setReadOnly(FReadOnly);
    spin->setAlignment(LineAlignmentOf(FTextAlign));
    spin->setValue(FValue);
    FSetting = false;
}

void TCustomNumberBox::SetValue(double value) {
    // During loading the limits may not have arrived yet: a stored 150 would be cut to 100 by the
    // initial FMax. Loaded does the clamping instead.
    if (!HasState(csLoading)) value = std::clamp(value, FMin, FMax);
    // Halves go away from zero: 2.5 becomes 3 and -2.5 becomes -3.
    if (FValueType == TNumValueType::Integer) value = std::round(value);
    if (value == FValue) return;
    FValue = value;
    UpdateWidget();
    if (!HasState(csLoading)) OnChange(this);
}

void TCustomNumberBox::Edited(double value) {
    if (FSetting || value == FValue) return;
    FValue = value;
    OnChange(this);
}

void TCustomNumberBox::SetMin(double value) {
    FMin = value;
    // The limit just set wins and drags the other along: Min 120 over Max 100 gives a range of 120
    // to 120.
    if (FMax < FMin) FMax = FMin;
    UpdateWidget();
    // UpdateWidget has already moved the box without a signal; SetValue brings FValue after it and
    // raises OnChange.
    if (!HasState(csLoading) && FValue < FMin) SetValue(FMin);
}

void TCustomNumberBox::SetMax(double value) {
    FMax = value;
    // Mirrors SetMin: Max -5 under Min 0 makes both -5, and a Value of 3 then becomes -5.
    if (FMin > FMax) FMin = FMax;
    UpdateWidget();
    if (!HasState(csLoading) && FValue > FMax) SetValue(FMax);
}

void TCustomNumberBox::SetTextAlign(TTextAlign value) {
    FTextAlign = value;
    UpdateWidget();
}

void TCustomNumberBox::SetValueType(TNumValueType value) {
    FValueType = value;
    UpdateWidget();
}

void TCustomNumberBox::SetDecimalDigits(int value) {
    // Below 0 counts as 0, above 15 as 15. The number is kept but not shown while the type is
    // Integer, where the box has no decimals.
    FDecimalDigits = std::clamp(value, 0, 15);
    UpdateWidget();
}

void TCustomNumberBox::SetHorzIncrement(double value) {
    FIncrement = value;
    UpdateWidget();
}

void TCustomNumberBox::SetReadOnly(bool value) {
    FReadOnly = value;
    UpdateWidget();
}

QString TCustomNumberBox::Text() const {
    return Spin()->text();
}

void TCustomNumberBox::SetText(const QString& value) {
    // Read as the box reads what is typed; a text that is no number leaves
    // the value alone.
    int pos = 0;
    QString text = value;
    // A number outside the range is not acceptable either: with Max 100, the text "150" changes
    // nothing, whereas SetValue(150) gives 100.
    if (Spin()->validate(text, pos) != QValidator::Acceptable) return;
    SetValue(Spin()->valueFromText(text));
}

void TCustomNumberBox::Loaded() {
    TStyledControl::Loaded();
    // Both limits are known now. Assigning the field directly fits the value in without raising
    // OnChange.
    FValue = std::clamp(FValue, FMin, FMax);
    UpdateWidget();
}

KV_REFLECT_ENUM(TNumValueType, "Integer", "Float")

KV_REFLECT(TCustomNumberBox) {
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
    c.Published("Min", &TCustomNumberBox::Min, &TCustomNumberBox::SetMin);
    c.Published("Max", &TCustomNumberBox::Max, &TCustomNumberBox::SetMax);
    c.Published("Value", &TCustomNumberBox::Value, &TCustomNumberBox::SetValue);
    // The defaults given here repeat the initial values of the fields, and for CanFocus the
    // constructor's call; change them together.
    c.Published("ValueType", &TCustomNumberBox::ValueType, &TCustomNumberBox::SetValueType)
        .Default(TNumValueType::Integer);
    c.Published("DecimalDigits", &TCustomNumberBox::DecimalDigits, &TCustomNumberBox::SetDecimalDigits)
        .Default(2);
    c.Published("HorzIncrement", &TCustomNumberBox::HorzIncrement, &TCustomNumberBox::SetHorzIncrement);
    c.Published("KeyboardType", &TCustomNumberBox::KeyboardType, &TCustomNumberBox::SetKeyboardType)
        .Default(TVirtualKeyboardType::NumberPad);
    c.Published("ReadOnly", &TCustomNumberBox::ReadOnly, &TCustomNumberBox::SetReadOnly).Default(false);
    c.Published("CanFocus", &TControl::CanFocus, &TControl::SetCanFocus).Default(true);
    c.Property("Text", &TCustomNumberBox::Text, &TCustomNumberBox::SetText);
    c.Event("OnChange", &TCustomNumberBox::OnChange);
}

KV_REFLECT(TNumberBox) {
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
}

KV_REFLECT(TSpinBox) {
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
}

} // namespace kv
