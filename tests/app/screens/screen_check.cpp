#include "tests/app/screens/screen_check.h"

#include "platform/packs/skin_controls.h"
#include "platform/ui/alpha_color.h"
#include "platform/ui/buttons.h"
#include "platform/ui/check_box.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/date_edit.h"
#include "platform/ui/edit.h"
#include "platform/ui/frame.h"
#include "platform/ui/grid_panel_layout.h"
#include "platform/ui/image.h"
#include "platform/ui/label.h"
#include "platform/ui/layouts.h"
#include "platform/ui/list_box.h"
#include "platform/ui/list_view.h"
#include "platform/ui/memo.h"
#include "platform/ui/number_box.h"
#include "platform/ui/scroll_box.h"
#include "platform/ui/shapes.h"
#include "platform/ui/string_grid.h"
#include "platform/ui/switch.h"
#include "platform/ui/tab_control.h"
#include "platform/ui/text.h"
#include "platform/ui/track_bar.h"
#include "platform/ui/tree_view.h"
#include "tests/support/window_mouse.h"

#include <QCoreApplication>
#include <QHash>
#include <cmath>
#include <limits>

namespace kv::test {
namespace {

// A unit of slack: layouts work in floats, and a border may sit on the edge.
constexpr float kSlack = 1.5f;
constexpr float kFar = std::numeric_limits<float>::max() / 4;

enum class TKind { None, Button, Input, Text };

TKind KindOf(TControl* c) {
    if (dynamic_cast<TCustomButton*>(c) || dynamic_cast<TSkinFMXButton*>(c)) return TKind::Button;
    // A picture or a shape of a button's size that answers a click, or
    // that the screen names a button ("Btn..."), is a button drawn by hand:
    // its glyph is all a user has to go by.
    if ((dynamic_cast<TImage*>(c) || dynamic_cast<TShape*>(c)) &&
        ((c->OnClick && c->HitTest()) || c->Name().startsWith(QLatin1String("Btn"))) && c->Width() <= 160 &&
        c->Height() <= 100)
        return TKind::Button;
    if (dynamic_cast<TCustomEdit*>(c) || dynamic_cast<TCustomMemo*>(c) || dynamic_cast<TCustomComboBox*>(c) ||
        dynamic_cast<TCustomNumberBox*>(c) || dynamic_cast<TCustomDateTimeEdit*>(c) ||
        dynamic_cast<TCheckControl*>(c) || dynamic_cast<TSwitch*>(c) || dynamic_cast<TTrackBar*>(c) ||
        dynamic_cast<TTreeView*>(c) || dynamic_cast<TCustomListBox*>(c) || dynamic_cast<TListView*>(c) ||
        dynamic_cast<TStringGrid*>(c))
        return TKind::Input;
    if (auto* l = dynamic_cast<TLabel*>(c)) return l->Text().trimmed().isEmpty() ? TKind::None : TKind::Text;
    if (auto* t = dynamic_cast<TText*>(c)) return t->Text().trimmed().isEmpty() ? TKind::None : TKind::Text;
    if (auto* s = dynamic_cast<TSkinFMXLabel*>(c))
        return s->Text().trimmed().isEmpty() ? TKind::None : TKind::Text;
    return TKind::None;
}

bool FillShows(const TShape* s) {
    return s->Fill()->Kind() != TBrushKind::None && AlphaOf(s->Fill()->Color()) > 0;
}

// Whether the control puts something of its own on the screen, which
// hides what lies under it: all do but the containers that only place
// their children, and shapes and pictures with nothing to show.
bool Draws(TControl* c, TKind kind) {
    if (kind != TKind::None) return true;
    if (auto* s = dynamic_cast<TShape*>(c)) return FillShows(s) || !s->Stroke()->IsNone();
    if (auto* i = dynamic_cast<TImage*>(c)) return i->Bitmap() && !i->Bitmap()->IsEmpty();
    return !(c->ClassType() == TControl::StaticClass() || dynamic_cast<TLayout*>(c) ||
             dynamic_cast<TScaledLayout*>(c) || dynamic_cast<TGridLayout*>(c) ||
             dynamic_cast<TFlowLayout*>(c) || dynamic_cast<TGridPanelLayout*>(c) ||
             dynamic_cast<TFrame*>(c) || dynamic_cast<TScrollContent*>(c) ||
             dynamic_cast<TTabItemContent*>(c) || dynamic_cast<TCustomScrollBox*>(c) ||
             dynamic_cast<TPaintBox*>(c));
}

// Whether what lies beyond the control's edge is lost to the eye: it clips,
// or it is a drawn box out of which a child would hang.
bool CutsOffOverhang(TControl* c) {
    if (c->ClipChildren() || dynamic_cast<TCustomScrollBox*>(c)) return true;
    auto* s = dynamic_cast<TShape*>(c);
    return s && FillShows(s);
}

TRectF Intersected(const TRectF& a, const TRectF& b) {
    return {std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right),
            std::min(a.Bottom, b.Bottom)};
}

bool Inside(const TRectF& r, const TRectF& room) {
    return r.Left >= room.Left - kSlack && r.Top >= room.Top - kSlack && r.Right <= room.Right + kSlack &&
           r.Bottom <= room.Bottom + kSlack;
}

QString Describe(const TRectF& r) {
    return QStringLiteral("(%1,%2 %3x%4)")
        .arg(std::lround(r.Left))
        .arg(std::lround(r.Top))
        .arg(std::lround(r.Width()))
        .arg(std::lround(r.Height()));
}

// The control's own name; an unnamed one by its class under the nearest
// named parent.
QString NameOf(TControl* c) {
    if (!c->Name().isEmpty()) return c->Name();
    for (TFmxObject* p = c->Parent(); p; p = p->Parent())
        if (auto* named = dynamic_cast<TComponent*>(p); named && !named->Name().isEmpty())
            return named->Name() + QLatin1Char('/') + c->ClassName();
    return c->ClassName();
}

struct TShown {
    TControl* Control;
    TKind Kind;
    TRectF Rect; // where it stands, in the form's client area
    TRectF Room; // where it can be seen, scrolled to
    TRectF Seen; // what of it is seen now
    int End;     // one past its last descendant in the list
};

void Collect(TFmxObject* parent, const TRectF& room, const TRectF& clip, std::vector<TShown>& out) {
    for (TFmxObject* child : parent->ChildList()) {
        auto* c = dynamic_cast<TControl*>(child);
        if (!c || !c->Visible() || c->AbsoluteOpacity() < 0.05f) continue;
        const TRectF rect = c->AbsoluteRect();
        const std::size_t at = out.size();
        out.push_back({c, KindOf(c), rect, room, Intersected(rect, clip), 0});
        TRectF innerRoom = room, innerClip = clip;
        if (CutsOffOverhang(c)) innerRoom = Intersected(room, rect), innerClip = Intersected(clip, rect);
        if (auto* content = dynamic_cast<TScrollContent*>(c)) {
            // What scrolls into view counts as within reach; whether it can
            // be scrolled to is asked apart.
            if (TCustomScrollBox* box = content->ScrollBox()) {
                if (box->CanScrollVertically()) innerRoom.Top = -kFar, innerRoom.Bottom = kFar;
                if (box->CanScrollHorizontally()) innerRoom.Left = -kFar, innerRoom.Right = kFar;
            }
        }
        Collect(c, innerRoom, innerClip, out);
        out[at].End = static_cast<int>(out.size());
    }
}

// A curtain or panel over the whole window covers what lies under it by
// design: that is what it is for. (A picture that grew over the window is
// no curtain: it covers what it should not.)
bool IsOverlay(const TShown& s, const TRectF& client) {
    auto* shape = dynamic_cast<TShape*>(s.Control);
    return shape && FillShows(shape) && Inside(client, s.Seen);
}

void CheckPlaces(const std::vector<TShown>& shown, const TRectF& client, std::vector<TScreenFinding>& out) {
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const TShown& s = shown[i];
        if (s.Kind == TKind::None || s.Rect.Width() < 1 || s.Rect.Height() < 1) continue;
        if (!Inside(s.Rect, s.Room)) {
            out.push_back({kOutside, NameOf(s.Control),
                           QStringLiteral("%1 stands at %2, its room is %3")
                               .arg(s.Control->ClassName(), Describe(s.Rect), Describe(s.Room))});
            continue;
        }
        // Drawn later, and not its own child: drawn above it.
        for (std::size_t j = static_cast<std::size_t>(s.End); j < shown.size(); ++j) {
            const TShown& above = shown[j];
            if (!Draws(above.Control, above.Kind) || IsOverlay(above, client)) continue;
            const TRectF both = Intersected(s.Seen, above.Seen);
            if (both.Width() <= 2 || both.Height() <= 2) continue;
            out.push_back({kCovered, NameOf(s.Control),
                           QStringLiteral("%1 %2 lies under %3 %4")
                               .arg(s.Control->ClassName(), Describe(s.Rect), NameOf(above.Control),
                                    Describe(above.Rect))});
            break;
        }
    }
}

// The text, its font and wrapping of a text control; false for others.
bool TextOf(TControl* c, QString& text, TFont& font, bool& wrap, bool& trimmed) {
    if (auto* l = dynamic_cast<TLabel*>(c)) {
        text = l->Text();
        l->ResultingFont(font);
        wrap = l->WordWrap();
        trimmed = l->Trimming() != TTextTrimming::None;
        return true;
    }
    if (auto* t = dynamic_cast<TText*>(c)) {
        text = t->Text();
        font.Assign(t->Font());
        wrap = t->WordWrap();
        trimmed = t->Trimming() != TTextTrimming::None;
        return true;
    }
    return false;
}

void CheckTexts(const std::vector<TShown>& shown, std::vector<TScreenFinding>& out) {
    for (const TShown& s : shown) {
        if (s.Kind != TKind::Text) continue;
        QString text;
        TFont font;
        bool wrap = false, trimmed = false;
        if (!TextOf(s.Control, text, font, wrap, trimmed)) continue;
        const float width = s.Control->Width(), height = s.Control->Height();
        const TSizeF needs = MeasureTextSize(text, font, wrap, width);
        // A trimmed text ends in an ellipsis where it is cut: it shows it is.
        // A wrapped one is still too wide where a word is longer than the line.
        const bool cutAcross = !trimmed && needs.Width() > width + kSlack;
        const bool cutDown = needs.Height() > height + kSlack * 2;
        if (cutAcross || cutDown)
            out.push_back({kTextCut, NameOf(s.Control),
                           QStringLiteral("\"%1\" needs %2x%3, has %4x%5")
                               .arg(text.left(40))
                               .arg(std::lround(needs.Width()))
                               .arg(std::lround(needs.Height()))
                               .arg(std::lround(width))
                               .arg(std::lround(height))});
    }
}

// Ink: pixels of another colour than the one most of the area has.
int InkIn(const QImage& shot, const QRect& area) {
    QHash<QRgb, int> counts;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) ++counts[shot.pixel(x, y) | 0xff000000u];
    QRgb ground = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) most = it.value(), ground = it.key();
    int ink = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        const QRgb c = it.key();
        const int distance = std::abs(qRed(c) - qRed(ground)) + std::abs(qGreen(c) - qGreen(ground)) +
                             std::abs(qBlue(c) - qBlue(ground));
        if (distance > 60) ink += it.value();
    }
    return ink;
}

void CheckButtons(const std::vector<TShown>& shown, const QImage& shot, std::vector<TScreenFinding>& out) {
    for (const TShown& s : shown) {
        if (s.Kind != TKind::Button || s.Seen.Width() < 4 || s.Seen.Height() < 4) continue;
        // Inside its border, which alone is no caption.
        QRect area = QRectF(s.Seen.Left, s.Seen.Top, s.Seen.Width(), s.Seen.Height()).toAlignedRect();
        if (area.width() > 10 && area.height() > 10) area.adjust(3, 3, -3, -3);
        area &= shot.rect();
        if (area.isEmpty() || InkIn(shot, area) >= 6) continue;
        out.push_back({kBlankButton, NameOf(s.Control),
                       QStringLiteral("%1 %2 shows neither caption nor glyph")
                           .arg(s.Control->ClassName(), Describe(s.Rect))});
    }
}

// The deepest last row of a tree that its expanded items show.
TTreeViewItem* LastRow(TTreeView* tree) {
    if (tree->Count() == 0) return nullptr;
    TTreeViewItem* item = tree->Items(tree->Count() - 1);
    while (item->IsExpanded() && item->Count() > 0) item = item->Items(item->Count() - 1);
    return item;
}

// Wheels down over the area (as far as it moves) until Reached holds;
// Where says how far it went, to tell when it stops moving. The area is
// then wheeled back up.
template <class FReached, class FWhere>
bool WheelUntil(TCommonCustomForm* form, const TRectF& area, FReached reached, FWhere where) {
    const TPointF at = area.CenterPoint();
    int notches = 0, still = 0;
    bool ok = reached();
    for (float last = where(); !ok && notches < 400 && still < 4; ++notches) {
        WheelWithMouse(form, at, -120);
        SettleScreen();
        ok = reached();
        const float now = where();
        still = std::abs(now - last) < 0.5f ? still + 1 : 0;
        last = now;
    }
    for (int i = 0; i < notches; ++i) WheelWithMouse(form, at, 120);
    SettleScreen();
    return ok;
}

void CheckReach(TCommonCustomForm* form, const std::vector<TShown>& shown, std::vector<TScreenFinding>& out) {
    for (const TShown& s : shown) {
        if (s.Seen.Width() < 8 || s.Seen.Height() < 8) continue;
        if (auto* box = dynamic_cast<TCustomScrollBox*>(s.Control); box && box->CanScrollVertically()) {
            TControl* last = nullptr;
            for (int i = 0; i < box->Content()->ControlsCount(); ++i) {
                TControl* c = box->Content()->Controls(i);
                if (c->Visible() && c->Height() > 0 &&
                    (!last || c->BoundsRect().Bottom > last->BoundsRect().Bottom))
                    last = c;
            }
            if (!last) continue;
            const bool ok = WheelUntil(
                form, s.Seen, [&] { return last->AbsoluteRect().Bottom <= s.Seen.Bottom + kSlack; },
                [&] { return last->AbsoluteRect().Bottom; });
            if (!ok)
                out.push_back({kUnreachable, NameOf(box),
                               QStringLiteral("its last child %1 ends at %2 below the box's %3")
                                   .arg(NameOf(last))
                                   .arg(std::lround(last->AbsoluteRect().Bottom))
                                   .arg(Describe(s.Seen))});
        } else if (auto* tree = dynamic_cast<TTreeView*>(s.Control)) {
            TTreeViewItem* last = LastRow(tree);
            if (!last) continue;
            // The row at the bottom of what shows of the tree.
            const auto bottomRow = [&] {
                const TPointF p = tree->AbsoluteToLocal(TPointF(s.Seen.CenterPoint().X, s.Seen.Bottom - 2));
                return tree->ItemAt(p.Y);
            };
            const auto rowIndex = [&] {
                TTreeViewItem* row = bottomRow();
                for (int i = 0, n = tree->GlobalCount(); i < n; ++i)
                    if (tree->ItemByGlobalIndex(i) == row) return float(i);
                return -1.0f;
            };
            if (!WheelUntil(
                    form, s.Seen, [&] { return !bottomRow() || bottomRow() == last; }, rowIndex))
                out.push_back({kUnreachable, NameOf(tree),
                               QStringLiteral("its last row \"%1\" never shows in %2")
                                   .arg(last->Text(), Describe(s.Seen))});
        }
    }
}

} // namespace

void SettleScreen() {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

std::vector<TScreenFinding> CheckScreen(TCommonCustomForm* AForm, const QImage& AShot) {
    std::vector<TShown> shown;
    const TRectF client(0, 0, float(AForm->ClientWidth()), float(AForm->ClientHeight()));
    Collect(AForm, client, client, shown);
    // What the last overlay hides is not on the screen: the overlay is.
    for (std::size_t i = shown.size(); i-- > 0;)
        if (IsOverlay(shown[i], client)) {
            shown.erase(shown.begin(), shown.begin() + static_cast<std::ptrdiff_t>(i));
            const int cut = static_cast<int>(i);
            for (TShown& s : shown) s.End -= cut;
            break;
        }
    std::vector<TScreenFinding> out;
    CheckPlaces(shown, client, out);
    CheckTexts(shown, out);
    CheckButtons(shown, AShot, out);
    CheckReach(AForm, shown, out);
    return out;
}

} // namespace kv::test
