// The style record: the snapshot a control takes of its material, the
// apply rule with its write-backs, and records shared between controls.

#include "platform/packs/skin_list_view.h"
#include "tests/support/ui_environment.h"
#include "tests/wrappers/ui/pro_fixture.h"
#include "wrappers/ui/pro_controls.h"
#include "wrappers/ui/pro_list_view.h"

#include <functional>

using namespace kv;
using kv::test::ProForm;

namespace {

// Every material value the record maps to, as text, to compare whole materials.
QString Describe(const TSkinMaterial& m) {
    const TSkinBackColorParam& b = *m.BackColor();
    const TSkinDrawTextParam& t = *m.DrawTextParam();
    const TSkinDrawPictureParam& p = *m.DrawPictureParam();
    // Each arg call fills the lowest-numbered marker left, so the calls must stay in marker order,
    // and a new value needs both a marker and a call. Colours are written in hexadecimal.
    return QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 | %9 %10 %11 %12 %13 %14 %15 %16 %17 | %18 %19")
        .arg(m.IsTransparent())
        .arg(uint(b.FillColor), 0, 16)
        .arg(uint(b.BorderColor), 0, 16)
        .arg(b.IsFill)
        .arg(b.IsRound)
        .arg(b.RoundWidth)
        .arg(b.RoundHeight)
        .arg(b.BorderWidth)
        .arg(uint(t.FontColor), 0, 16)
        .arg(t.FontStyle.Contains(fsBold))
        .arg(t.FontName)
        .arg(t.FontSize)
        .arg(int(t.FontVertAlign))
        .arg(int(t.FontHorzAlign))
        .arg(int(t.VertAlign))
        .arg(int(t.HorzAlign))
        .arg(t.IsWordWrap)
        .arg(p.IsAutoFit)
        .arg(p.IsStretch);
}

// Gives both views of one control that a test needs: the styled base that takes a record and the
// material that the record changes. It is a template because the material is asked of the concrete
// type.
template <class T> std::pair<TKvProStyled*, TSkinMaterial*> Styled(T* control) {
    return {control, control->SelfOwnMaterial()};
}

using ProStyleSettings = ProForm;

} // namespace

// Checks the round trip for each kind of control: a record taken from a material and applied to it
// again must leave that material as it was.
TEST_F(ProStyleSettings, AControlsOwnRecordAppliedBackChangesNothing) {
    // Holding a factory rather than a control means each control is made only when the loop
    // reaches its row.
    struct TKind {
        const char* Name;
        std::function<std::pair<TKvProStyled*, TSkinMaterial*>()> Make;
    };
    const TKind kinds[] = {
        {"edit", [&] { return Styled(Make<TKvProEdit>()); }},
        {"search edit", [&] { return Styled(Make<TKvProSearchEdit>()); }},
        {"date edit", [&] { return Styled(Make<TKvProDateEdit>()); }},
        {"label", [&] { return Styled(Make<TKvProLabel>()); }},
        {"panel", [&] { return Styled(Make<TKvProPanel>()); }},
        {"button", [&] { return Styled(Make<TKvProButton>()); }},
        {"image", [&] { return Styled(Make<TKvProImage>()); }},
        {"designer panel", [&] { return Styled(Make<TKvProListViewDesignerPanel>()); }},
        {"list view", [&] { return Styled(Make<TKvProListView>()); }},
    };
    for (const TKind& kind : kinds) {
        auto [control, material] = kind.Make();
        const QString before = Describe(*material);
        // The control gets its own record back unedited, so a changed description means some value
        // is read one way and written another.
        control->SetkvProSettings(control->kvProSettings());
        EXPECT_EQ(Describe(*material), before) << kind.Name;
    }
    // The list's geometry and view type come back as they were.
    auto* list = Make<TKvProListView>();
    list->SetItemSpace(4);
    list->SetViewType(TListViewType::lvtWaterfall);
    auto* fresh = Make<TKvProListView>();
    fresh->SetItemSpace(4);
    fresh->SetViewType(TListViewType::lvtWaterfall);
    // Refreshes the record after both setters have run, and for the list part only, so that it
    // holds the spacing of 4 and the waterfall view that the next line applies.
    SnapshotProSettings(*fresh->kvProSettings(), {fresh->SelfOwnMaterial(), nullptr, nullptr, fresh, {}},
                        {TProStylePart::List});
    fresh->SetkvProSettings(fresh->kvProSettings());
    EXPECT_EQ(fresh->ItemSpace(), 4);
    EXPECT_EQ(fresh->ViewType(), TListViewType::lvtWaterfall);
}

// Shows that a changed colour or radius overrides the flags in the record, while unchanged ones
// leave the flags in charge.
TEST_F(ProStyleSettings, NewColoursMakeTheBoxOpaqueAndNewRadiiRoundIt) {
    auto* label = Make<TKvProLabel>();
    TKVProSettings record;
    record.BackgroundColor = AlphaColor(0xFF336699);
    record.IsTransparent = true;
    // The record asks for transparency, but its background colour is new to the material, so the
    // box becomes filled and opaque and the record's own flags are corrected to match.
    label->SetkvProSettings(&record);
    TSkinMaterial& m = *label->SelfOwnMaterial();
    EXPECT_FALSE(m.IsTransparent());
    EXPECT_TRUE(m.BackColor()->IsFill);
    EXPECT_EQ(m.BackColor()->FillColor, AlphaColor(0xFF336699));
    EXPECT_FALSE(record.IsTransparent) << "written back";
    EXPECT_TRUE(record.IsFill);

    // The same radius with IsRound off turns rounding off; a new one on.
    m.BackColor()->IsRound = true;
    // The radii still equal the material's, so this flag is obeyed and the rounding set directly
    // on the material goes away.
    record.IsRound = false;
    label->SetkvProSettings(&record);
    EXPECT_FALSE(m.BackColor()->IsRound);
    // IsRound is still false here; the new height alone turns rounding on, in the material and in
    // the record.
    record.RoundHeight = 10;
    label->SetkvProSettings(&record);
    EXPECT_TRUE(m.BackColor()->IsRound);
    EXPECT_TRUE(record.IsRound);
    EXPECT_EQ(m.BackColor()->RoundHeight, 10);
}

TEST_F(ProStyleSettings, AlignmentsOutsideTheThreeAreIgnoredAndAnyOtherViewTypeIsTheList) {
    auto* edit = Make<TKvProEdit>();
    TKVProSettings record;
    record.FontVertAlign = salTrailing;
    record.FontHorzAlign = salLeading;
    edit->SetkvProSettings(&record);
    EXPECT_EQ(edit->SelfOwnMaterial()->DrawTextParam()->FontVertAlign, fvaBottom);
    EXPECT_EQ(edit->TextSettings()->HorzAlign(), TTextAlign::Leading) << "the framework's follow";
    // The value 7 is none of the three alignments, so the vertical one stays at the bottom from
    // the first apply. The horizontal one in the same record is valid and still takes effect: each
    // is judged on its own.
    record.FontVertAlign = TkvFontAlign(7);
    record.FontHorzAlign = salTrailing;
    edit->SetkvProSettings(&record);
    EXPECT_EQ(edit->SelfOwnMaterial()->DrawTextParam()->FontVertAlign, fvaBottom);
    EXPECT_EQ(edit->SelfOwnMaterial()->DrawTextParam()->FontHorzAlign, fhaRight);

    auto* list = Make<TKvProListView>();
    record.ViewType = TKVListViewType(9);
    // Starting from the icon view proves that the unknown value 9 switches the list to the plain
    // view rather than leaving the view alone.
    list->SetViewType(TListViewType::lvtIcon);
    list->SetkvProSettings(&record);
    EXPECT_EQ(list->ViewType(), TListViewType::lvtList);
}

// Compares the records of two untouched controls: the panel's shows 12 point black centred text,
// the label's 14 point dark grey leading text on a transparent box.
TEST_F(ProStyleSettings, APanelKeepsTheRecordsFontAndALabelTakesTheKits) {
    TKVProSettings* panel = Make<TKvProPanel>()->kvProSettings();
    EXPECT_EQ(panel->FontName, QStringLiteral("Segoe UI"));
    EXPECT_EQ(panel->FontSize, 12);
    EXPECT_EQ(panel->FontColor, TAlphaColors::Black);
    EXPECT_EQ(panel->FontHorzAlign, salCenter);

    TKVProSettings* label = Make<TKvProLabel>()->kvProSettings();
    EXPECT_EQ(label->FontSize, 14);
    EXPECT_EQ(label->FontColor, AlphaColor(0xFF333333));
    EXPECT_EQ(label->FontHorzAlign, salLeading);
    EXPECT_TRUE(label->IsTransparent);

    // Sizing reaches labels only.
    auto* sized = Make<TKvProLabel>();
    TKVProSettings record;
    record.AutoSize = true;
    record.WordWrap = true;
    sized->SetkvProSettings(&record);
    EXPECT_TRUE(sized->AutoSize());
    // Auto size lands on the control itself, word wrap on the caption parameters of its material.
    EXPECT_TRUE(sized->SelfOwnMaterial()->DrawCaptionParam()->IsWordWrap);
}

// Covers who keeps a record alive once two controls refer to it, and who frees one that a script
// made.
TEST_F(ProStyleSettings, ARecordGivenToAnotherControlOutlivesItsMaker) {
    auto* maker = Make<TKvProLabel>();
    auto* other = Make<TKvProButton>();
    TKVProSettings* shared = maker->kvProSettings();
    // Edited after the maker took it, so the button can only get the size 20 through this shared
    // record.
    shared->FontSize = 20;
    other->SetkvProSettingsRef(shared);
    TObject::Free(maker);
    ASSERT_EQ(other->kvProSettings(), shared);
    // Applies the record after its maker is gone, which reads its contents and not just the
    // pointer compared above.
    other->SetkvProSettings(other->kvProSettings());
    EXPECT_EQ(other->SelfOwnMaterial()->DrawCaptionParam()->FontSize, 20);
    // A record of the script's own is never freed by a control.
    auto* own = new TKVProSettings(nullptr);
    other->SetkvProSettingsRef(own);
    // Passing null makes the button let go of the record, which must still be alive, so the test
    // frees it itself.
    other->SetkvProSettingsRef(nullptr);
    EXPECT_TRUE(IsLiveObject(own));
    TObject::Free(own);
}
