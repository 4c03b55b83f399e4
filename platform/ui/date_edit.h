#pragma once
// TDateEdit and TTimeEdit: a date (with a calendar to pick it from) or a
// time of day on a real Qt editor hosted in the scene. Values are the
// platform's date-times (days since 1899-12-30); every change, picked or
// set by code, raises OnChange.

#include "platform/rtl/date_time.h"
#include "platform/ui/styled_control.h"
#include "platform/ui/widget_host.h"

#include <memory>

class QDateTimeEdit;

namespace kv {

class TCustomDateTimeEdit : public TStyledControl {
    KV_OBJECT(TCustomDateTimeEdit, TStyledControl)
public:
    ~TCustomDateTimeEdit() override;

    TDateTime DateTime() const { return FValue; }
    void SetDateTime(TDateTime value);
    // The display format in Qt's letters ('' for the locale's).
    const QString& Format() const { return FFormat; }
    void SetFormat(const QString& value);
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool value);
    // The editor keeps the style's font until these are changed; from then
    // on it shows their font (family, size, style).
    TTextSettings* TextSettings() const { return FTextSettings.get(); }
    void SetTextSettings(TTextSettings* value) { FTextSettings->Assign(value); }

    TNotifyEvent OnChange;

    TWidgetHost* WidgetHost() const override;

protected:
    // A date editor (date part only) or a time editor (time part only).
    TCustomDateTimeEdit(TComponent* owner, bool date);

private:
    void Edited();
    void UpdateWidget();
    QDateTimeEdit* Editor() const;
    void SettingsChanged(TObject*);
    std::unique_ptr<TWidgetHost> FHost;
    std::unique_ptr<TTextSettings> FTextSettings;
    TDateTime FValue = 0;
    QString FFormat;
    bool FDate;
    bool FReadOnly = false;
    bool FSetting = false;
};

class TDateEdit : public TCustomDateTimeEdit {
    KV_OBJECT(TDateEdit, TCustomDateTimeEdit)
public:
    explicit TDateEdit(TComponent* owner);
    TDateTime Date() const { return DateTime(); }
    void SetDate(TDateTime value) { SetDateTime(value); }
};

class TTimeEdit : public TCustomDateTimeEdit {
    KV_OBJECT(TTimeEdit, TCustomDateTimeEdit)
public:
    explicit TTimeEdit(TComponent* owner);
    TDateTime Time() const { return DateTime(); }
    void SetTime(TDateTime value) { SetDateTime(value); }
};

} // namespace kv
