#pragma once
// What the answering screen reads of the list screen that opened it: its
// caption, its published selection values (FormGUIDFieldValue,
// FormSelectedFilter, FormNameFieldValue), the text of its breadcrumb
// label LblBrowse, and its refresh button ImgRefresh. Reached by name
// through the reflection layer, so any list screen class serves.

#include "platform/rtl/component.h"

#include <QString>

namespace kv {

class TPollquizBackFormView {
public:
    explicit TPollquizBackFormView(TComponent* AForm) : FForm(AForm) {}
    QString Caption() const;
    // A published property or field by name; empty when the form has none.
    QString Text(const char* AName) const;
    QString BreadcrumbText() const;
    // Clicks the refresh button, which reloads the list; false without one.
    bool ClickRefresh() const;

private:
    TComponent* FForm;
};

} // namespace kv
