/*
 * Lists the skinned input classes and registers the two date-time ones; the class list is built on
 * the first call and shared afterwards.
 */
#include "platform/packs/skin_inputs.h"

#include "platform/rtl/reflection_builder.h"

namespace kv {

const std::vector<TClass>& SkinInputClasses() {
    static const std::vector<TClass> classes = {
        TSkinFMXEdit::StaticClass(),    TSkinFMXMemo::StaticClass(),      TSkinFMXDateEdit::StaticClass(),
        TUxDateTimeEdit::StaticClass(), TUxDateTimePicker::StaticClass(), TUxComboBox::StaticClass()};
    return classes;
}

KV_REFLECT(TUxDateTimeEdit) {
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
}
KV_REFLECT(TUxDateTimePicker) {
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
    // Reads and writes the inherited DateTime under a second name, hence marked as not stored.
    c.Published("SelectedDateTime", &TUxDateTimePicker::SelectedDateTime, &TUxDateTimePicker::SetSelectedDateTime)
        .Stored(false);
}

} // namespace kv
