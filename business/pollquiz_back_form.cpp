/*
 * Reads the opener afresh on each call, by type check, reflection or component lookup, and keeps
 * nothing but the pointer. A null form, a missing component or one of another type gives an empty
 * string or false.
 */
#include "business/pollquiz_back_form.h"

#include "platform/rtl/reflection.h"
#include "platform/ui/control.h"
#include "platform/ui/form.h"
#include "platform/ui/label.h"

namespace kv {

QString TPollquizBackFormView::Caption() const {
    auto* form = ObjectAs<TCommonCustomForm>(FForm);
    return form ? form->Caption() : QString();
}

QString TPollquizBackFormView::Text(const char* AName) const {
    if (!FForm) return QString();
    const QString name = QString::fromLatin1(AName);
    // A property wins over a field of the same name, so a class may publish the value either way.
    if (const TPropertyInfo* p = GetProperty(FForm->ClassType(), name)) return p->GetValue(FForm).AsString();
    if (const TFieldInfo* f = GetField(FForm->ClassType(), name)) return f->GetValue(FForm).AsString();
    return QString();
}

QString TPollquizBackFormView::BreadcrumbText() const {
    TComponent* c = FForm ? FForm->FindComponent(QStringLiteral("LblBrowse")) : nullptr;
    if (auto* label = ObjectAs<TTextControl>(c)) return label->Text();
    return QString();
}

bool TPollquizBackFormView::ClickRefresh() const {
    auto* refresh = ObjectAs<TControl>(FForm ? FForm->FindComponent(QStringLiteral("ImgRefresh")) : nullptr);
    if (!refresh) return false;
    refresh->Click();
    return true;
}

} // namespace kv
