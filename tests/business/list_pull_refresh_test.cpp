// Pulling a list screen's list down with the mouse: the standard list and
// the Pro list reload when pulled past their panel from their top, and
// nothing else a press or the wheel does reloads them.
#include "tests/business/list_screen_support.h"
#include "tests/support/window_mouse.h"

#include "platform/ui/pull_down_refresh.h"
#include "wrappers/ui/pro_list_view.h"

namespace kv::test {
namespace {

class ListPullRefresh : public ListScreenTest {
protected:
    int ProductLoads() const { return int(Statements("PrgProc_SG_Cloud_ListOfFirmProjectProducts").size()); }
    // A point inside the first item of the standard list, in the form.
    static TPointF FirstItemPoint(T_FrmBaseTemplateForm* f) {
        TListView* list = f->FormListView;
        const TRectF row = list->ItemRect(list->Items()->Item(0));
        return list->LocalToAbsolute(TPointF(row.Left + 150, row.Top + 40));
    }
    static std::vector<TPointF> Below(const TPointF& from, std::initializer_list<TPointF> offsets) {
        std::vector<TPointF> path;
        for (const TPointF& o : offsets) path.emplace_back(from.X + o.X, from.Y + o.Y);
        return path;
    }
};

TEST_F(ListPullRefresh, TheStandardListReloadsOnlyWhenPulledPastItsPanelFromItsTop) {
    // The content moves half the pointer's way: 150 down pulls it 75, past
    // the panel's 50.
    const struct {
        const char* Why;
        std::initializer_list<TPointF> Path;
        const char* CaptionHeld; // nullptr: the press never became a pull
        float ContentDown;
        bool Reloads;
    } drags[] = {
        {"past the panel", {{0, 150}}, "Release to refresh", 75, true},
        {"short of the panel", {{0, 40}}, "Pull down to refresh", 20, false},
        {"pushed back up before the release", {{0, 150}, {0, 30}}, "Pull down to refresh", 15, false},
        {"sideways first", {{-20, 0}, {-20, 150}}, nullptr, 0, false}, // last: it clicks
    };
    Run(QStringLiteral("begin Kavrena.OpenForm(ftProducts, fdtNone, froReadOnly, ffoNoFilter); end."),
        {[&](T_FrmBaseTemplateForm* f) {
            TListView* list = f->FormListView;
            TPullDownRefreshPanel* pull = list->PullDownRefreshPanel();
            ASSERT_TRUE(pull->Enabled());
            const auto firstTop = [list] { return list->ItemRect(list->Items()->Item(0)).Top; };
            const TPointF from = FirstItemPoint(f);
            for (const auto& d : drags) {
                const int before = ProductLoads();
                const float restTop = firstTop();
                QString caption;
                float down = 0;
                DragWithMouse(f, from, Below(from, d.Path), [&] {
                    caption = pull->State() == TPullDownState::Idle ? QString() : pull->Caption();
                    down = firstTop() - restTop;
                });
                EXPECT_EQ(caption, QString::fromLatin1(d.CaptionHeld)) << d.Why;
                EXPECT_FLOAT_EQ(down, d.ContentDown) << d.Why;
                EXPECT_EQ(ProductLoads(), before + (d.Reloads ? 1 : 0)) << d.Why;
                EXPECT_EQ(pull->State(), TPullDownState::Idle) << d.Why << ": the panel closed";
                EXPECT_FLOAT_EQ(firstTop(), restTop) << d.Why;
                // A press that is no pull stays the list's (a click where it ends).
                if (d.CaptionHeld) {
                    EXPECT_EQ(list->ItemIndex(), -1) << d.Why << ": a pull clicks no item";
                }
                EXPECT_EQ(list->Items()->Count(), 3) << d.Why;
            }

            // The wheel scrolls and never pulls; scrolled down, a pull is
            // only a drag.
            const int before = ProductLoads();
            WheelWithMouse(f, from, 120);
            EXPECT_EQ(ProductLoads(), before);
            f->SetClientHeight(300); // three items no longer fit
            WheelWithMouse(f, from, -120);
            const float scrolled = list->ScrollViewPos();
            ASSERT_GT(scrolled, 0);
            DragWithMouse(f, from, Below(from, {{0, 150}}),
                          [&] { EXPECT_EQ(pull->State(), TPullDownState::Idle); });
            EXPECT_EQ(ProductLoads(), before) << "scrolled away from the top";
            EXPECT_EQ(list->ScrollViewPos(), scrolled);

            // A plain click stays a click.
            list->SetItemIndex(-1);
            ClickWithMouse(f, from);
            EXPECT_GE(list->ItemIndex(), 0);
        }});
    EXPECT_EQ(Shown.size(), 1);
}

TEST_F(ListPullRefresh, TheProListReloadsUnderItsOneCaptionAndClosesItsPanelAfter) {
    Run(QStringLiteral("begin\r\n"
                       "  Kavrena.OpenFormParams.OpenFormTemplate := ftProducts;\r\n"
                       "  Kavrena.OpenFormParams.OpenDisplayType := fdtSingle;\r\n"
                       "  Kavrena.OpenFormParams.OpenListObject := loProListView;\r\n"
                       "  Kavrena.RunOpenForm(Kavrena.OpenFormParams);\r\n"
                       "end."),
        {[&](T_FrmBaseTemplateForm* f) {
            TKvProListView* list = f->FormProlistView;
            TPullDownRefreshPanel* pull = list->PullDownRefreshPanel();
            const TRectF first = list->ItemRects().at(0).second;
            const TPointF from = list->LocalToAbsolute(TPointF(first.Left + 150, first.Top + 40));
            const int before = ProductLoads();
            QString held;
            DragWithMouse(f, from, {TPointF(from.X, from.Y + 150)}, [&] {
                held = pull->Caption();
                EXPECT_EQ(pull->State(), TPullDownState::Decided);
                EXPECT_FLOAT_EQ(list->ItemRects().at(0).second.Top, first.Top + 75);
            });
            EXPECT_EQ(held.trimmed(), QStringLiteral("Refreshing ...")) << "its pull caption is the loading one";
            EXPECT_EQ(ProductLoads(), before + 1);
            EXPECT_EQ(pull->State(), TPullDownState::Idle) << "stopped after the load";
            EXPECT_FLOAT_EQ(list->ItemRects().at(0).second.Top, first.Top);
            EXPECT_EQ(list->Items()->Count(), 3);
            EXPECT_EQ(list->SelectedItem(), nullptr) << "the pull opened no record";
        }});
    EXPECT_EQ(Shown.size(), 1) << "no record screen opened";
}

} // namespace
} // namespace kv::test
