#pragma once
// The registry entry compiled code names by index and name: the entry at
// the index when it has the name, else the entry of that name nearest to
// the index. The index comes from a stream and may lie anywhere: the search
// visits each entry at most once.

#include "platform/rtl/names.h"

#include <QString>

namespace kv {

template <class List> auto NearestByName(const List& list, int index, const QString& name) {
    using Item = decltype(list.Items(0));
    const int count = list.Count();
    const auto named = [&](int i) { return SameName(list.Items(i)->Name(), name); };
    if (count <= 0) return Item(nullptr);
    // Outside the list the nearest entries are those from its nearer end.
    if (index < 0) {
        for (int i = 0; i < count; ++i)
            if (named(i)) return list.Items(i);
        return Item(nullptr);
    }
    if (index >= count) {
        for (int i = count - 1; i >= 0; --i)
            if (named(i)) return list.Items(i);
        return Item(nullptr);
    }
    if (named(index)) return list.Items(index);
    for (int d = 1; index - d >= 0 || index + d < count; ++d) {
        if (index - d >= 0 && named(index - d)) return list.Items(index - d);
        if (index + d < count && named(index + d)) return list.Items(index + d);
    }
    return Item(nullptr);
}

} // namespace kv
