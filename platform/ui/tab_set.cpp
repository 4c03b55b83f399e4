/*
 * Draws a strip of equally wide tabs that are plain records in a vector, not child controls. Paint
 * and MouseClick both derive a tab's place from its index times FTabWidth, so the two must change
 * together. Methods that take an index throw EListError when it is out of range.
 */
#include "platform/ui/tab_set.h"

#include "platform/rtl/exceptions.h"
#include "platform/rtl/reflection_builder.h"
#include "platform/ui/native_style.h"

#include <QApplication>
#include <QPainter>

namespace kv {

TTabSet::TTabSet(TComponent* owner) : TStyledControl(owner) { SetDefaultSize({400, 30}); }

int TTabSet::AddTab(const QString& text, int data) {
    FTabs.push_back({text, data});
    // Only an empty selection is replaced, so adding further tabs leaves the active one alone.
    if (FTabIndex < 0) FTabIndex = 0;
    Repaint();
    return TabCount() - 1;
}

void TTabSet::ClearTabs() {
    FTabs.clear();
    FTabIndex = -1;
    Repaint();
}

QString TTabSet::TabText(int index) const {
    if (index < 0 || index >= TabCount()) throw EListError();
    return FTabs[index].Text;
}

void TTabSet::SetTabText(int index, const QString& text) {
    if (index < 0 || index >= TabCount()) throw EListError();
    FTabs[index].Text = text;
    Repaint();
}

int TTabSet::TabData(int index) const {
    if (index < 0 || index >= TabCount()) throw EListError();
    return FTabs[index].Data;
}

void TTabSet::SetTabIndex(int value) {
    // Here -1 is valid and means no active tab.
    if (value < -1 || value >= TabCount()) throw EListError();
    if (value == FTabIndex) return;
    FTabIndex = value;
    Repaint();
    OnChange(this);
}

void TTabSet::SetTabWidth(float value) {
    // A width of at least 1 keeps the division in MouseClick away from zero.
    FTabWidth = value > 1 ? value : 1;
    Repaint();
}

void TTabSet::MouseClick(TMouseButton button, TShiftState shift, float x, float y) {
    TStyledControl::MouseClick(button, shift, x, y);
    // A negative x has to be refused here, because int() cuts towards zero and -0.5 / 100 would
    // pick tab 0.
    if (button != mbLeft || x < 0) return;
    // With a width of 100, x 250 gives index 2; a click beyond the last tab is dropped by the next
    // check.
    const int index = int(x / FTabWidth);
    if (index < TabCount()) SetTabIndex(index);
}

void TTabSet::Paint() {
    QPainter* painter = PaintingPainter(*this);
    if (!painter) return;
    const QPalette palette = QApplication::palette();
    painter->save();
    painter->setOpacity(AbsoluteOpacity());
    painter->fillRect(QRectF(0, 0, Width(), Height()), palette.color(QPalette::Window));
    for (int i = 0; i < TabCount(); ++i) {
        // One less than the tab's share, so with a width of 100 tab 1 spans 100 to 199 and its
        // outline stays clear of tab 2.
        const QRectF tab(i * FTabWidth, 0, FTabWidth - 1, Height() - 1);
        painter->fillRect(tab, palette.color(i == FTabIndex ? QPalette::Base : QPalette::Button));
        painter->setPen(palette.color(QPalette::Mid));
        painter->drawRect(tab);
        painter->setPen(palette.color(QPalette::ButtonText));
        painter->drawText(tab.adjusted(6, 0, -6, 0), Qt::AlignVCenter | Qt::AlignLeft, FTabs[i].Text);
    }
    painter->restore();
}

KV_REFLECT(TTabSet) {
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
    c.Published("TabIndex", &TTabSet::TabIndex, &TTabSet::SetTabIndex).Default(-1);
    c.Published("TabWidth", &TTabSet::TabWidth, &TTabSet::SetTabWidth);
    c.Event("OnChange", &TTabSet::OnChange);
}

} // namespace kv
