/*
 * Wraps a hosted QComboBox whose contents mirror FItems and FItemIndex. Changes from code go to
 * the fields first and are then pushed into the widget, with FSetting raised so that the widget's
 * signals are not taken for user input. A user's choice comes back through Picked, typed text
 * through Edited. TComboEdit adds the text side to the same machinery.
 */
#include "platform/ui/combo_box.h"

#include "platform/rtl/reflection_builder.h"
#include "platform/ui/ui_guard.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>

namespace kv {

TCustomComboBox::TCustomComboBox(TComponent* owner) : TCustomComboBox(owner, false) {}

TCustomComboBox::TCustomComboBox(TComponent* owner, bool editable)
    : TStyledControl(owner), FItems(std::make_unique<TStringList>()) {
    SetDefaultSize({100, 22});
    SetCanFocus(true);
    auto* combo = new QComboBox;
    combo->setEditable(editable);
    // Keeps Qt from adding typed text to its own list, which would put the widget's indexes out of
    // step with FItems.
    combo->setInsertPolicy(QComboBox::NoInsert);
    FHost = std::make_unique<TWidgetHost>(this, combo);
    FHost->ShowPopupAsWindow(combo->view()->window());
    // Qt emits activated for a user's choice only, not for setCurrentIndex.
    QObject::connect(combo, &QComboBox::activated, combo,
                     [this](int index) { GuardUi(this, [&] { Picked(index); }); });
    // Hooked up last, since ItemsChanged needs the widget to exist.
    FItems->SetOnChange(TNotifyEvent::Bind<&TCustomComboBox::ItemsChanged>(this));
}

TCustomComboBox::~TCustomComboBox() {
    // Unhooked first, so the list cannot call ItemsChanged while the members are being destroyed.
    FItems->SetOnChange(nullptr);
}

QComboBox* TCustomComboBox::Combo() const {
    return static_cast<QComboBox*>(FHost->Widget());
}

TWidgetHost* TCustomComboBox::WidgetHost() const {
    return FHost.get();
}

void TCustomComboBox::ItemsChanged(TObject*) {
    QStringList texts;
    for (int i = 0; i < FItems->Count(); ++i) texts << FItems->Strings(i);
    FSetting = true;
    // Saved because clear() also wipes the edit line; put back below only when no item is
    // selected, as a selected item supplies its own text.
    const QString typed = Combo()->isEditable() ? Combo()->currentText() : QString();
    Combo()->clear();
    Combo()->addItems(texts);
    // With index 3 and a list cut to 3 items, the selection drops to -1 without raising OnChange.
    if (FItemIndex >= FItems->Count()) FItemIndex = -1;
    // Needed even for -1: filling an empty QComboBox can make its first item current.
    Combo()->setCurrentIndex(FItemIndex);
    if (Combo()->isEditable() && FItemIndex < 0) Combo()->setEditText(typed);
    FSetting = false;
}

void TCustomComboBox::SetItemIndex(int value) {
    // Out-of-range values mean no selection: with 3 items, both 3 and -5 become -1.
    if (value < -1 || value >= FItems->Count()) value = -1;
    if (value == FItemIndex) return;
    FItemIndex = value;
    FSetting = true;
    Combo()->setCurrentIndex(value);
    FSetting = false;
    if (!HasState(csLoading)) DoChange();
}

void TCustomComboBox::Picked(int index) {
    // Choosing the item that is already selected raises nothing.
    if (FSetting || index == FItemIndex) return;
    FItemIndex = index;
    DoChange();
}

QString TCustomComboBox::Selected() const {
    return FItemIndex >= 0 ? FItems->Strings(FItemIndex) : QString();
}

void TCustomComboBox::Clear() {
    FItems->Clear();
    SetItemIndex(-1);
}

void TCustomComboBox::DropDown() {
    // Runs before the list opens, so a handler can still fill the items.
    OnPopup(this);
    Combo()->showPopup();
}

bool TCustomComboBox::DroppedDown() const {
    return Combo()->view() && Combo()->view()->isVisible();
}

void TCustomComboBox::DoChange() {
    OnChange(this);
}

void TCustomComboBox::Loaded() {
    TStyledControl::Loaded();
    ItemsChanged(nullptr);
}

TComboEdit::TComboEdit(TComponent* owner) : TCustomComboBox(owner, true) {
    QObject::connect(Combo(), &QComboBox::editTextChanged, Combo(),
                     [this](const QString& text) { GuardUi(this, [&] { Edited(text); }); });
}

QString TComboEdit::Text() const {
    return Combo()->currentText();
}

void TComboEdit::SetText(const QString& value) {
    if (value == Text()) return;
    FSetting = true;
    Combo()->setEditText(value);
    FSetting = false;
    if (HasState(csLoading)) return;
    // Raised by hand, because Edited ignored the widget's signal while FSetting was on. Typing by
    // the user raises this event alone, without OnChange.
    OnChangeTracking(this);
    DoChange();
}

void TComboEdit::SetTextPrompt(const QString& value) {
    FTextPrompt = value;
    if (QLineEdit* line = Combo()->lineEdit()) line->setPlaceholderText(value);
}

void TComboEdit::Edited(const QString&) {
    if (FSetting) return;
    OnChangeTracking(this);
}

KV_REFLECT(TCustomComboBox) {
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
    c.Published("Items", &TCustomComboBox::Items, &TCustomComboBox::SetItems);
    c.Published("ItemIndex", &TCustomComboBox::ItemIndex, &TCustomComboBox::SetItemIndex).Default(-1);
    // Matches the SetCanFocus(true) in the constructor; keep the two in step.
    c.Published("CanFocus", &TControl::CanFocus, &TControl::SetCanFocus).Default(true);
    c.Property("Count", &TCustomComboBox::Count);
    c.Property("Selected", &TCustomComboBox::Selected);
    c.Property("DroppedDown", &TCustomComboBox::DroppedDown);
    c.Method("Clear", &TCustomComboBox::Clear);
    c.Method("DropDown", &TCustomComboBox::DropDown);
    c.Event("OnChange", &TCustomComboBox::OnChange);
    c.Event("OnPopup", &TCustomComboBox::OnPopup);
}

KV_REFLECT(TComboBox) {
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
}

KV_REFLECT(TComboEdit) {
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
    c.Published("Text", &TComboEdit::Text, &TComboEdit::SetText);
    c.Published("TextPrompt", &TComboEdit::TextPrompt, &TComboEdit::SetTextPrompt);
    c.Event("OnChangeTracking", &TComboEdit::OnChangeTracking);
}

} // namespace kv
