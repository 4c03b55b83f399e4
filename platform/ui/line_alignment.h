#pragma once
// The alignment of a one-line text box (an edit, a number box) for a
// horizontal text alignment: always centred down the box.

#include "platform/ui/fmx_types.h"

#include <QtCore/qnamespace.h>

namespace kv {

inline Qt::Alignment LineAlignmentOf(TTextAlign align) {
    switch (align) {
    case TTextAlign::Center: return Qt::AlignHCenter | Qt::AlignVCenter;
    case TTextAlign::Trailing: return Qt::AlignRight | Qt::AlignVCenter;
    default: return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

} // namespace kv
