/*
 * Keeps one date-time value in step with a Qt editor hosted in the scene. Code changes the value
 * through SetDateTime, which pushes it to the editor with UpdateWidget; the user changes it in the
 * editor, whose signal leads to Edited, which reads it back. FSetting marks the first direction so
 * that it does not set off the second. The flag FDate, fixed at construction, decides which part
 * of a date-time is held, shown and read.
 */
#include "platform/ui/date_edit.h"

#include "platform/rtl/reflection_builder.h"
#include "platform/ui/ui_guard.h"

#include <QDateEdit>
#include <QTimeEdit>
#include <cmath>

namespace kv {

TCustomDateTimeEdit::TCustomDateTimeEdit(TComponent* owner, bool date)
    : TStyledControl(owner), FTextSettings(std::make_unique<TTextSettings>()), FDate(date) {
    SetDefaultSize({100, 22});
    SetCanFocus(true);
    QDateTimeEdit* editor = date ? static_cast<QDateTimeEdit*>(new QDateEdit) : new QTimeEdit;
    if (date) {
        editor->setCalendarPopup(true);
        // The platform's date range starts at its year 1.
        editor->setMinimumDate(QDate(1, 1, 1));
    }
    // Editor() fetches the widget through the host, so the host must exist before UpdateWidget or
    // SettingsChanged runs.
    FHost = std::make_unique<TWidgetHost>(this, editor);
    // The editor is also the connection's context object, so the connection ends with it.
    QObject::connect(editor, &QDateTimeEdit::dateTimeChanged, editor,
                     [this](const QDateTime&) { GuardUi(this, [&] { Edited(); }); });
    FValue = date ? std::trunc(Now()) : Now() - std::trunc(Now());
    FTextSettings->OnChanged = TNotifyEvent::Bind<&TCustomDateTimeEdit::SettingsChanged>(this);
    UpdateWidget();
}

void TCustomDateTimeEdit::SettingsChanged(TObject*) {
    Editor()->setFont(FTextSettings->Font()->ToQFont());
}

TCustomDateTimeEdit::~TCustomDateTimeEdit() = default;

QDateTimeEdit* TCustomDateTimeEdit::Editor() const {
    return static_cast<QDateTimeEdit*>(FHost->Widget());
}

TWidgetHost* TCustomDateTimeEdit::WidgetHost() const {
    return FHost.get();
}

void TCustomDateTimeEdit::UpdateWidget() {
    // setDate and setTime emit dateTimeChanged at once. Without the flag Edited would run in the
    // middle of the update and raise OnChange for a change made by code.
    FSetting = true;
    QDateTimeEdit* editor = Editor();
    int year, month, day, hour, minute, second, ms;
    DecodeDate(FValue, year, month, day);
    DecodeTime(FValue, hour, minute, second, ms);
    if (FDate)
        editor->setDate(QDate(year, month, day));
    else
        editor->setTime(QTime(hour, minute, second, ms));
    if (!FFormat.isEmpty()) editor->setDisplayFormat(FFormat);
    editor->setReadOnly(FReadOnly);
    FSetting = false;
}

// For 45000.75 a date editor keeps 45000 and a time editor 0.75, which is 18:00. The comparison
// comes after this reduction, so another time on the same day changes nothing in a date editor and
// raises no event.
void TCustomDateTimeEdit::SetDateTime(TDateTime value) {
    // A date editor keeps the date, a time editor the time of day.
    value = FDate ? std::trunc(value) : value - std::trunc(value);
    if (value == FValue) return;
    FValue = value;
    UpdateWidget();
    // While the component loads, the value reaches the editor but OnChange stays silent.
    if (!HasState(csLoading)) OnChange(this);
}

void TCustomDateTimeEdit::Edited() {
    if (FSetting) return;
    const QDateTime picked = Editor()->dateTime();
    TDateTime value;
    if (FDate) {
        const QDate d = picked.date();
        // A date that cannot be encoded leaves FValue as it was and raises nothing.
        if (!TryEncodeDate(d.year(), d.month(), d.day(), value)) return;
    } else {
        const QTime t = picked.time();
        if (!TryEncodeTime(t.hour(), t.minute(), t.second(), t.msec(), value)) return;
    }
    if (value == FValue) return;
    // UpdateWidget is not needed here, as the editor already shows what was picked.
    FValue = value;
    OnChange(this);
}

void TCustomDateTimeEdit::SetFormat(const QString& value) {
    FFormat = value;
    UpdateWidget();
}

void TCustomDateTimeEdit::SetReadOnly(bool value) {
    FReadOnly = value;
    UpdateWidget();
}

TDateEdit::TDateEdit(TComponent* owner) : TCustomDateTimeEdit(owner, true) {}

TTimeEdit::TTimeEdit(TComponent* owner) : TCustomDateTimeEdit(owner, false) {}

KV_REFLECT(TCustomDateTimeEdit) {
    c.Published("Format", &TCustomDateTimeEdit::Format, &TCustomDateTimeEdit::SetFormat);
    c.Published("ReadOnly", &TCustomDateTimeEdit::ReadOnly, &TCustomDateTimeEdit::SetReadOnly).Default(false);
    c.Published("TextSettings", &TCustomDateTimeEdit::TextSettings, &TCustomDateTimeEdit::SetTextSettings);
    // The defaults given here equal the constructor's SetCanFocus(true) and FReadOnly's initial
    // false; change them together.
    c.Published("CanFocus", &TControl::CanFocus, &TControl::SetCanFocus).Default(true);
    c.Property("DateTime", &TCustomDateTimeEdit::DateTime, &TCustomDateTimeEdit::SetDateTime);
    c.Event("OnChange", &TCustomDateTimeEdit::OnChange);
}

KV_REFLECT(TDateEdit) {
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
    c.Published("Date", &TDateEdit::Date, &TDateEdit::SetDate);
}

KV_REFLECT(TTimeEdit) {
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
    c.Published("Time", &TTimeEdit::Time, &TTimeEdit::SetTime);
}

} // namespace kv
