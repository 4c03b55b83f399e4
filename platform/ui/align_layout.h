#pragma once
// The platform's layout rules for the children of a control or a form.
//
// The area is the parent's (0, 0, width, height) less its padding. The
// children take part when visible, alignment by alignment in this order:
// MostTop, MostBottom, MostLeft, MostRight, Top, Bottom, Left, Right
// (each docks to its side of what is left and takes that part away),
// Client, Horizontal, Vertical, Contents (the whole parent, padding
// ignored), Center, HorzCenter, VertCenter, Scale (keeps its share of the
// parent), Fit, FitLeft, FitRight (the largest size of its own proportions),
// and last the unaligned ones by their anchors. Within one alignment the
// order is by position: Top and Left ascending by top or left, Bottom and
// Right descending by bottom or right, ties in child order (newer first for
// Bottom and Right). Every child keeps its margins; the parent dictates the
// width of Top/Bottom and the height of Left/Right children.

#include "platform/ui/fmx_types.h"

namespace kv {

class TBounds;
class TFmxObject;

// The anchors an alignment gives a control.
TAnchors AnchorsOfAlign(TAlignLayout align);

class TAlignmentPass {
public:
    // Places parent's child controls in an area of width x height.
    // lastWidth and lastHeight hold the area of the previous pass (Scale
    // keeps the children's share of it) and are updated.
    static void Run(TFmxObject* parent, const TBounds* padding, float width, float height, float& lastWidth,
                    float& lastHeight);
};

} // namespace kv
