#pragma once
// TNumberBox and TSpinBox: a number between Min and Max typed into a real
// Qt spin box (TSpinBox shows its step buttons, TNumberBox steps with the
// arrow keys and the wheel). Every change of Value, typed or set by code,
// raises OnChange.

#include "platform/ui/edit.h"
#include "platform/ui/styled_control.h"
#include "platform/ui/widget_host.h"

#include <memory>

class QDoubleSpinBox;

namespace kv {

enum class TNumValueType : std::uint8_t { Integer, Float };
const TTypeInfo* KvTypeInfo(const TNumValueType*);

class TCustomNumberBox : public TStyledControl {
    KV_OBJECT(TCustomNumberBox, TStyledControl)
public:
    explicit TCustomNumberBox(TComponent* owner);
    ~TCustomNumberBox() override;

    double Value() const { return FValue; }
    void SetValue(double value);
    double Min() const { return FMin; }
    void SetMin(double value);
    double Max() const { return FMax; }
    void SetMax(double value);
    TNumValueType ValueType() const { return FValueType; }
    void SetValueType(TNumValueType value);
    int DecimalDigits() const { return FDecimalDigits; }
    void SetDecimalDigits(int value);
    double HorzIncrement() const { return FIncrement; }
    void SetHorzIncrement(double value);
    // The value as it is shown.
    QString Text() const;
    void SetText(const QString& value);
    TVirtualKeyboardType KeyboardType() const { return FKeyboardType; }
    void SetKeyboardType(TVirtualKeyboardType value) { FKeyboardType = value; }
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool value);
    // Where the number stands across the box (always centred down it).
    TTextAlign TextAlign() const { return FTextAlign; }
    void SetTextAlign(TTextAlign value);

    TNotifyEvent OnChange;

    void Loaded() override;
    TWidgetHost* WidgetHost() const override;

protected:
    TCustomNumberBox(TComponent* owner, bool buttons);

private:
    void Edited(double value);
    void UpdateWidget();
    QDoubleSpinBox* Spin() const;
    std::unique_ptr<TWidgetHost> FHost;
    double FValue = 0;
    double FMin = 0;
    double FMax = 100;
    double FIncrement = 1;
    int FDecimalDigits = 2;
    TNumValueType FValueType = TNumValueType::Integer;
    TVirtualKeyboardType FKeyboardType = TVirtualKeyboardType::NumberPad;
    bool FReadOnly = false;
    bool FSetting = false;
    TTextAlign FTextAlign = TTextAlign::Leading;
};

class TNumberBox : public TCustomNumberBox {
    KV_OBJECT(TNumberBox, TCustomNumberBox)
public:
    explicit TNumberBox(TComponent* owner) : TCustomNumberBox(owner) {}
};

class TSpinBox : public TCustomNumberBox {
    KV_OBJECT(TSpinBox, TCustomNumberBox)
public:
    explicit TSpinBox(TComponent* owner) : TCustomNumberBox(owner, true) {}
};

} // namespace kv
