#pragma once
// The scripts' layouts. TKvLayout can fit itself to its children
// (AutoResize, once chosen); TKVFlowLayout takes its settings as texts
// with aliases and keeps its height to its children's; the scaled, grid
// and grid-panel layouts only add the free tags.

#include "platform/ui/grid_panel_layout.h"
#include "platform/ui/layouts.h"
#include "wrappers/ui/wrapper_tags.h"

namespace kv {

enum TAutoResizeDirection : std::uint8_t { horizontal, vertical };
const TTypeInfo* KvTypeInfo(const TAutoResizeDirection*);

// The classes of this file, for the registries.
const std::vector<TClass>& LayoutWrapperClasses();

class TKvLayout : public TLayout {
    KV_OBJECT(TKvLayout, TLayout)
public:
    explicit TKvLayout(TComponent* AOwner) : TLayout(AOwner) {}

    TAutoResizeDirection AutoResize() const { return FAutoResize; }
    // From now on every realign ends by fitting the layout to its children.
    void SetAutoResize(TAutoResizeDirection value);
    // The children's rectangles grown by their margins; empty for a clipping
    // layout, and children aligned Client or Contents take no part.
    TRectF ChildrenUnionRect() const;

protected:
    void DoRealign() override;

private:
    void AutoResizeToChildren();
    TAutoResizeDirection FAutoResize = horizontal;
    bool isAutoResizeSelected = false;
    bool FResizing = false;

public:
    KV_WRAPPER_TAGS
};

class TKVFlowLayout : public TFlowLayout {
    KV_OBJECT(TKVFlowLayout, TFlowLayout)
public:
    explicit TKVFlowLayout(TComponent* AOwner) : TFlowLayout(AOwner) {}

    // The setting's name; writing takes the name or an alias (trimmed, any
    // letter case) and raises EArgumentException for anything else.
    QString FlowDirectionText() const;
    void SetFlowDirectionText(const QString& value);
    QString JustifyText() const;
    void SetJustifyText(const QString& value);
    QString JustifyLastLineText() const;
    void SetJustifyLastLineText(const QString& value);

protected:
    void DoRealign() override;
    void Resize() override;

private:
    // Height := the lowest child's bottom plus the paddings, when that
    // differs by more than half a unit (so realign and resize settle).
    void FitHeightToChildren();
    bool FFitting = false;

public:
    KV_WRAPPER_TAGS
};

class TKVScaledLayout : public TScaledLayout {
    KV_OBJECT(TKVScaledLayout, TScaledLayout)
public:
    explicit TKVScaledLayout(TComponent* AOwner) : TScaledLayout(AOwner) {}
    KV_WRAPPER_TAGS
};

class TKVGridLayout : public TGridLayout {
    KV_OBJECT(TKVGridLayout, TGridLayout)
public:
    explicit TKVGridLayout(TComponent* AOwner) : TGridLayout(AOwner) {}
    KV_WRAPPER_TAGS
};

class TKVGridPanelLayout : public TGridPanelLayout {
    KV_OBJECT(TKVGridPanelLayout, TGridPanelLayout)
public:
    explicit TKVGridPanelLayout(TComponent* AOwner) : TGridPanelLayout(AOwner) {}
    KV_WRAPPER_TAGS
};

} // namespace kv
