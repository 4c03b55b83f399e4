/*
 * Copying is a double dispatch: Assign passes the work to the source's AssignTo, whose default
 * raises the error on the destination, so either class may hold the copying code.
 */
#include "platform/rtl/persistent.h"

#include "platform/rtl/form_text_reader.h"

namespace kv {

TPersistent::TPersistent() = default;
TPersistent::~TPersistent() = default;

TFormTextUnread& TPersistent::MutableFormTextUnread() {
    if (!FUnread) FUnread = std::make_unique<TFormTextUnread>();
    return *FUnread;
}

void TPersistent::Assign(TPersistent* source) {
    if (source) source->AssignTo(this);
    else AssignError(nullptr);
}

// The roles swap here: dest raises the error, so its message names this object's class first and
// the class of dest second.
void TPersistent::AssignTo(TPersistent* dest) { dest->AssignError(this); }

void TPersistent::AssignError(const TPersistent* source) const {
    const QString from = source ? source->ClassName() : QStringLiteral("nil");
    throw EConvertError(QStringLiteral("Cannot assign a %1 to a %2").arg(from, ClassName()));
}

QString TPersistent::GetNamePath() const {
    QString result = ClassName();
    // Recursion puts the outermost owner first, so the owner chain must end; an owner with an
    // empty path adds no dot.
    if (TPersistent* owner = GetOwner()) {
        const QString path = owner->GetNamePath();
        if (!path.isEmpty()) result = path + u'.' + result;
    }
    return result;
}

} // namespace kv

#include "platform/rtl/reflection_builder.h"

namespace kv {

KV_REFLECT(TPersistent) {
    c.Method("Assign", &TPersistent::Assign, {"Source"});
    c.Method("GetNamePath", &TPersistent::GetNamePath);
}

} // namespace kv
