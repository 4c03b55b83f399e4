#pragma once
// The field name a query gives a result column: its own name, or, when an
// earlier column took it (a join's two "id"s), the name with "_1", "_2"...
// as the platform does; a column without a name is "COLUMN".

#include "platform/data/field_defs.h"

namespace kv {

inline QString UniqueResultFieldName(const TFieldDefs& defs, QString name) {
    if (name.isEmpty()) name = QStringLiteral("COLUMN");
    if (defs.IndexOf(name) < 0) return name;
    for (int n = 1;; ++n) {
        const QString candidate = name + u'_' + QString::number(n);
        if (defs.IndexOf(candidate) < 0) return candidate;
    }
}

} // namespace kv
