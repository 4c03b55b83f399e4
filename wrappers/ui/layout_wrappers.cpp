/*
 * Extends the platform's layouts with sizing to their children and with enumerations readable and
 * writable as text. TKvLayout fits one axis after a realign once AutoResize has been assigned,
 * while TKVFlowLayout fits its height after each realign and resize. Both let the base class place
 * the children first and then measure them. Setting a size can start another realign, so each
 * holds a flag during its own change. The text properties read and write through shared name
 * tables.
 */
#include "wrappers/ui/layout_wrappers.h"

#include "platform/rtl/exceptions.h"
#include "platform/rtl/reflection_builder.h"

#include <cmath>

namespace kv {

const std::vector<TClass>& LayoutWrapperClasses() {
    static const std::vector<TClass> classes = {TKvLayout::StaticClass(), TKVFlowLayout::StaticClass(),
                                                TKVScaledLayout::StaticClass(), TKVGridLayout::StaticClass(),
                                                TKVGridPanelLayout::StaticClass()};
    return classes;
}

// ------------------------------------------------------------ layout

void TKvLayout::SetAutoResize(TAutoResizeDirection value) {
    FAutoResize = value;
    // Any assignment, even of the value already held, switches the fitting on; before that
    // DoRealign leaves the size alone.
    isAutoResizeSelected = true;
    Realign();
}

TRectF TKvLayout::ChildrenUnionRect() const {
    TRectF result;
    // A clipping layout does not measure its children, so only the padding is added to the default
    // rectangle.
    if (ClipChildren()) return result;
    bool any = false;
    for (TFmxObject* child : ChildList()) {
        // Children aligned Client or Contents take their size from this layout; counting them
        // would make the layout measure itself.
        auto* c = ObjectAs<TControl>(child);
        if (!c || !c->Visible() || c->Align() == TAlignLayout::Client || c->Align() == TAlignLayout::Contents)
            continue;
        const TRectF r = c->Margins()->MarginRect(c->ChildrenRect());
        // The first child replaces the default rectangle instead of joining it, so a lone child
        // from 20 to 50 gives 20 to 50, not 0 to 50.
        result = any ? TRectF::Union(result, r) : r;
        any = true;
    }
    return result;
}

void TKvLayout::AutoResizeToChildren() {
    TRectF u = ChildrenUnionRect();
    const TRectF& p = Padding()->Rect();
    // Grows the union by the padding: children from 10 to 110 with 5 on both sides give 5 to 115,
    // a width of 110.
    u = TRectF(u.Left - p.Left, u.Top - p.Top, u.Right + p.Right, u.Bottom + p.Bottom);
    // Keeps DoRealign from coming back here while the size is being set.
    FResizing = true;
    const TAlignLayout a = Align();
    // A layout aligned to the top or bottom gets its width from its parent, so fitting the width
    // would fight that alignment. The other branch does the same for the height of left and right
    // ones.
    if (FAutoResize == horizontal) {
        if (a != TAlignLayout::Top && a != TAlignLayout::Bottom && a != TAlignLayout::MostTop &&
            a != TAlignLayout::MostBottom)
            SetWidth(u.Width());
    } else if (a != TAlignLayout::Left && a != TAlignLayout::Right && a != TAlignLayout::MostLeft &&
               a != TAlignLayout::MostRight) {
        SetHeight(u.Height());
    }
    FResizing = false;
}

void TKvLayout::DoRealign() {
    TLayout::DoRealign();
    if (isAutoResizeSelected && !FResizing) AutoResizeToChildren();
}

// ------------------------------------------------------------ flow layout

namespace {

// Pairs one accepted spelling with its value; several rows may share a value.
template <class E> struct TTextName {
    const char* Text;
    E Value;
};

constexpr TTextName<TFlowDirection> kDirections[] = {
    {"LeftToRight", TFlowDirection::LeftToRight},   {"RightToLeft", TFlowDirection::RightToLeft},
    {"LTR", TFlowDirection::LeftToRight},           {"Left-To-Right", TFlowDirection::LeftToRight},
    {"Left To Right", TFlowDirection::LeftToRight}, {"RTL", TFlowDirection::RightToLeft},
    {"Right-To-Left", TFlowDirection::RightToLeft}, {"Right To Left", TFlowDirection::RightToLeft},
};

constexpr TTextName<TFlowJustify> kJustifies[] = {
    {"Left", TFlowJustify::Left},       {"Right", TFlowJustify::Right},  {"Center", TFlowJustify::Center},
    {"Justify", TFlowJustify::Justify}, {"L", TFlowJustify::Left},       {"R", TFlowJustify::Right},
    {"C", TFlowJustify::Center},        {"Full", TFlowJustify::Justify}, {"Justified", TFlowJustify::Justify},
};

// The names come first in each table, so the first match of a value is
// its name.
template <class E, std::size_t N> QString NameOf(const TTextName<E> (&names)[N], E value) {
    for (const TTextName<E>& n : names)
        if (n.Value == value) return QString::fromLatin1(n.Text);
    // A value absent from the table reads as an empty text.
    return {};
}

template <class E, std::size_t N>
E Parse(const TTextName<E> (&names)[N], const QString& text, const char* error) {
    // Case and outer blanks are ignored, so " rtl " gives RightToLeft. An unknown text throws
    // before the calling setter changes anything, with the trimmed text in place of %1.
    const QString trimmed = text.trimmed();
    for (const TTextName<E>& n : names)
        if (trimmed.compare(QLatin1String(n.Text), Qt::CaseInsensitive) == 0) return n.Value;
    throw EArgumentException(QString::fromUtf8(error).arg(trimmed));
}

} // namespace

QString TKVFlowLayout::FlowDirectionText() const {
    return NameOf(kDirections, FlowDirection());
}

void TKVFlowLayout::SetFlowDirectionText(const QString& value) {
    SetFlowDirection(
        Parse(kDirections, value,
              "Invalid FlowDirection value \"%1\". Use LeftToRight or RightToLeft (aliases: LTR/RTL)."));
}

QString TKVFlowLayout::JustifyText() const {
    return NameOf(kJustifies, Justify());
}

void TKVFlowLayout::SetJustifyText(const QString& value) {
    SetJustify(Parse(kJustifies, value,
                     "Invalid Justify value \"%1\". Use Left, Right, Center, or Justify (aliases: L/R/C, "
                     "Full/Justified)."));
}

QString TKVFlowLayout::JustifyLastLineText() const {
    return NameOf(kJustifies, JustifyLastLine());
}

void TKVFlowLayout::SetJustifyLastLineText(const QString& value) {
    SetJustifyLastLine(
        Parse(kJustifies, value,
              "Invalid JustifyLastLine value \"%1\". Use  Left, Right, Center, or Justify (aliases: "
              "L/R/C, Full/Justified)."));
}

void TKVFlowLayout::FitHeightToChildren() {
    // SetHeight can lead back here through Resize or DoRealign; the flag ends that inner call.
    if (FFitting) return;
    // Starting from the top padding, a layout with no visible child shrinks to its top and bottom
    // padding.
    float bottom = Padding()->Top();
    for (TFmxObject* child : ChildList()) {
        auto* c = ObjectAs<TControl>(child);
        if (!c || !c->Visible()) continue;
        // The lowest edge counts, margin included: a child at 40, 20 high with a margin of 4,
        // gives 64, and a bottom padding of 6 makes the height 70.
        bottom = std::max(bottom, c->Position()->Y() + c->Height() + c->Margins()->Bottom());
    }
    bottom += Padding()->Bottom();
    // Differences of up to half a unit are ignored, so tiny rounding changes do not set off
    // another layout pass.
    if (std::fabs(bottom - Height()) <= 0.5f) return;
    FFitting = true;
    SetHeight(bottom);
    FFitting = false;
}

void TKVFlowLayout::DoRealign() {
    TFlowLayout::DoRealign();
    FitHeightToChildren();
}

// A new width can move children to other lines, which changes the height needed.
void TKVFlowLayout::Resize() {
    TFlowLayout::Resize();
    FitHeightToChildren();
}

KV_REFLECT_ENUM(TAutoResizeDirection, "horizontal", "vertical")

KV_REFLECT(TKvLayout) {
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
    c.Property("AutoResize", &TKvLayout::AutoResize, &TKvLayout::SetAutoResize);
    KV_REFLECT_WRAPPER_TAGS(TKvLayout);
}

KV_REFLECT(TKVFlowLayout) {
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
    // The text properties are views of the values the base layout already holds, so they are
    // marked as not stored.
    c.Published("FlowDirectionText", &TKVFlowLayout::FlowDirectionText, &TKVFlowLayout::SetFlowDirectionText)
        .Stored(false);
    c.Published("JustifyText", &TKVFlowLayout::JustifyText, &TKVFlowLayout::SetJustifyText).Stored(false);
    c.Published("JustifyLastLineText", &TKVFlowLayout::JustifyLastLineText,
                &TKVFlowLayout::SetJustifyLastLineText)
        .Stored(false);
    KV_REFLECT_WRAPPER_TAGS(TKVFlowLayout);
}

KV_REFLECT(TKVScaledLayout) {
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
    KV_REFLECT_WRAPPER_TAGS(TKVScaledLayout);
}

KV_REFLECT(TKVGridLayout) {
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
    KV_REFLECT_WRAPPER_TAGS(TKVGridLayout);
}

KV_REFLECT(TKVGridPanelLayout) {
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
    KV_REFLECT_WRAPPER_TAGS(TKVGridPanelLayout);
}

} // namespace kv
