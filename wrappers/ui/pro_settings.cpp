/*
 * Moves style values between a TKVProSettings record and a control's material in both directions,
 * and counts who holds a record. SnapshotProSettings reads the material, label and list into the
 * record; ApplyProSettings compares the record with those same targets and writes what differs.
 * Both work through the groups named in the parts set and dereference the target's Material
 * unchecked, so it must be set, while the label and list groups are skipped when their pointer is
 * null. TProSettingsSlot::Set moves a control from one record to another, and the reflection block
 * lets scripts reach the record's values by name.
 */
#include "wrappers/ui/pro_settings.h"

#include "platform/packs/skin_controls.h"
#include "platform/packs/skin_list_view.h"
#include "platform/rtl/reflection_builder.h"

namespace kv {

TKVProSettings::TKVProSettings(TPersistent* AOwner) : FOwner(AOwner), FTextSettings(new TTextSettings) {}

// The text settings object is made by the constructor and belongs to the record. FOwner is only a
// kept pointer and is not freed here.
TKVProSettings::~TKVProSettings() {
    Free(FTextSettings);
}

// Null is accepted, so Set can pass the old record of an empty slot. With two holders the first
// release takes the count from 2 to 1 and frees nothing; the second reaches 0 and frees the
// record, but only if a control made it.
void TKVProSettings::ReleaseHolder(TKVProSettings* record) {
    if (!record) return;
    if (--record->FHolders <= 0 && record->FMadeByControl) Free(record);
}

void TProSettingsSlot::Set(TKVProSettings* record) {
    // Setting the same record again must not touch the count, as the slot still holds it only
    // once.
    if (record == FRecord) return;
    if (record) record->AddHolder();
    // The old record is released last, when the slot already points to the new one, so the slot
    // does not refer to a record that is being freed. A null record just empties the slot, which
    // is how the destructor gives up its hold.
    TKVProSettings* old = FRecord.Get();
    FRecord = record;
    TKVProSettings::ReleaseHolder(old);
}

namespace {

// 0 is leading and 2 is trailing; 1 and any other number become centre, so a snapshot puts only
// the three known alignments into the record.
TkvFontAlign FromKit(int value) {
    return value == 0 ? salLeading : value == 2 ? salTrailing : salCenter;
}

// The enum's base type is unsigned, so the upper bound is the only one to test: 2 passes and 3
// does not.
bool InRange(TkvFontAlign value) {
    return int(value) <= int(salTrailing);
}

} // namespace

void SnapshotProSettings(TKVProSettings& r, const TProStyleTarget& t, TProStyleParts parts) {
    const TSkinMaterial& m = *t.Material;
    const TSkinDrawTextParam& text = *m.DrawTextParam();
    const TSkinBackColorParam& back = *m.BackColor();
    if (parts.Contains(TProStylePart::Text)) {
        r.FontColor = text.FontColor;
        // The font style has no field of its own in the record; it lives in the font of the
        // record's TextSettings, and ApplyProSettings reads it from there.
        r.TextSettings()->Font()->SetStyle(text.FontStyle);
        r.FontName = text.FontName;
        r.FontSize = text.FontSize;
        r.FontVertAlign = FromKit(text.FontVertAlign);
        r.FontHorzAlign = FromKit(text.FontHorzAlign);
    }
    if (parts.Contains(TProStylePart::Box)) {
        r.BackgroundColor = back.FillColor;
        r.IsTransparent = m.IsTransparent();
        r.IsFill = back.IsFill;
        r.BorderColor = back.BorderColor;
        r.RoundHeight = back.RoundHeight;
        r.RoundWidth = back.RoundWidth;
        r.IsRound = back.IsRound;
        r.BorderWidth = back.BorderWidth;
    }
    if (parts.Contains(TProStylePart::Picture)) {
        r.PictureAutoFit = m.DrawPictureParam()->IsAutoFit;
        r.PictureStretch = m.DrawPictureParam()->IsStretch;
        // An empty source keeps ApplyProSettings from calling LoadPicture, so applying a fresh
        // snapshot loads no picture.
        r.PictureSource.clear();
    }
    // AutoSize comes from the label but word wrap from the material, and without a label neither
    // is read.
    if (parts.Contains(TProStylePart::Sizing) && t.Label) {
        r.AutoSize = t.Label->AutoSize();
        r.WordWrap = text.IsWordWrap;
    }
    if (parts.Contains(TProStylePart::List) && t.List) {
        r.ItemSpace = t.List->ItemSpace();
        r.ItemWidth = t.List->ItemWidth();
        r.ItemHeight = t.List->ItemHeight();
        r.ColCount = t.List->ColCount();
        // This converts by number while ApplyProSettings maps by name, so both enums must number
        // their values alike for a view type to survive the round trip.
        r.ViewType = TKVListViewType(t.List->ViewType());
    }
}

// Most values are compared first, so a setter is not called for a value that already matches. The
// exceptions are the alignments, the label's AdjustSize, the list's view type and the picture
// source, which act on each apply of their part.
void ApplyProSettings(TKVProSettings& r, const TProStyleTarget& t, TProStyleParts parts) {
    TSkinMaterial& m = *t.Material;
    TSkinDrawTextParam& text = *m.DrawTextParam();
    TSkinBackColorParam& back = *m.BackColor();
    if (parts.Contains(TProStylePart::Text)) {
        // The comparison is with the material alone; the framework text gets the colour only when
        // the material's colour changes. The style below works the same way.
        if (text.FontColor != r.FontColor) {
            text.FontColor = r.FontColor;
            if (t.FrameworkText) t.FrameworkText->SetFontColor(r.FontColor);
        }
        const TFontStyles style = r.TextSettings()->Font()->Style();
        if (!(text.FontStyle == style)) {
            text.FontStyle = style;
            if (t.FrameworkText) t.FrameworkText->Font()->SetStyle(style);
        }
        if (text.FontName != r.FontName) text.FontName = r.FontName;
        if (text.FontSize != r.FontSize) text.FontSize = r.FontSize;
        // The alignments are set always; a value outside the three is ignored.
        if (InRange(r.FontVertAlign)) {
            // The cast writes 0, 1 or 2, the numbers FromKit turns back into leading, centre and
            // trailing.
            text.FontVertAlign = TFontVertAlign(r.FontVertAlign);
            if (t.FrameworkText) t.FrameworkText->SetVertAlign(ToTextAlign(text.FontVertAlign));
        }
        if (InRange(r.FontHorzAlign)) {
            text.FontHorzAlign = TFontHorzAlign(r.FontHorzAlign);
            if (t.FrameworkText) t.FrameworkText->SetHorzAlign(ToTextAlign(text.FontHorzAlign));
        }
    }
    if (parts.Contains(TProStylePart::Box)) {
        // A new colour makes the box opaque and filled, in the record too.
        const auto colourChanged = [&] {
            m.SetIsTransparent(false);
            back.IsFill = true;
            r.IsTransparent = false;
            r.IsFill = true;
        };
        if (back.FillColor != r.BackgroundColor) {
            back.FillColor = r.BackgroundColor;
            colourChanged();
        }
        // A new border colour alone also turns the fill on, even when the background colour stays
        // as it was.
        if (back.BorderColor != r.BorderColor) {
            back.BorderColor = r.BorderColor;
            colourChanged();
        }
        // Suppose the record says transparent and brings a new colour. colourChanged has by now
        // set both sides to false, so nothing happens here; had it left the record at true, this
        // line would make the box transparent again. To get a new colour on a transparent box,
        // apply the colour first, then set IsTransparent and apply again.
        if (m.IsTransparent() != r.IsTransparent) m.SetIsTransparent(r.IsTransparent);
        if (back.IsFill != r.IsFill) back.IsFill = r.IsFill;
        // A new radius turns rounding on, in the record too.
        if (back.RoundHeight != r.RoundHeight) {
            back.RoundHeight = r.RoundHeight;
            back.IsRound = r.IsRound = true;
        }
        if (back.RoundWidth != r.RoundWidth) {
            back.RoundWidth = r.RoundWidth;
            back.IsRound = r.IsRound = true;
        }
        // IsRound false takes effect only when both radii already match the material. Going from
        // width 6 to 8 with IsRound false ends with true on both sides.
        if (back.IsRound != r.IsRound) back.IsRound = r.IsRound;
        if (back.BorderWidth != r.BorderWidth) back.BorderWidth = r.BorderWidth;
    }
    if (parts.Contains(TProStylePart::Picture)) {
        TSkinDrawPictureParam& picture = *m.DrawPictureParam();
        if (picture.IsAutoFit != r.PictureAutoFit) picture.IsAutoFit = r.PictureAutoFit;
        if (picture.IsStretch != r.PictureStretch) picture.IsStretch = r.PictureStretch;
    }
    if (parts.Contains(TProStylePart::Sizing) && t.Label) {
        if (text.IsWordWrap != r.WordWrap) text.IsWordWrap = r.WordWrap;
        // The label gets a call in either case, because the font and word wrap above were written
        // straight into the material's parameters and not through the label.
        if (t.Label->AutoSize() != r.AutoSize)
            t.Label->SetAutoSize(r.AutoSize);
        else
            t.Label->AdjustSize();
    }
    if (parts.Contains(TProStylePart::List) && t.List) {
        TSkinFMXListView& list = *t.List;
        if (list.ItemSpace() != r.ItemSpace) list.SetItemSpace(r.ItemSpace);
        if (list.ItemWidth() != r.ItemWidth) list.SetItemWidth(r.ItemWidth);
        if (list.ItemHeight() != r.ItemHeight) list.SetItemHeight(r.ItemHeight);
        if (list.ColCount() != r.ColCount) list.SetColCount(r.ColCount);
        // Any value other than icon and waterfall, even one outside the enum, gives the plain
        // list.
        list.SetViewType(r.ViewType == lvtIcon        ? TListViewType::lvtIcon
                         : r.ViewType == lvtWaterfall ? TListViewType::lvtWaterfall
                                                      : TListViewType::lvtList);
    }
    // Last: its errors leave everything above applied.
    if (parts.Contains(TProStylePart::Source) && !r.PictureSource.isEmpty() && t.LoadPicture)
        t.LoadPicture(r.PictureSource);
}

// The names stand in the order of the enumerators, so a new enumerator needs its name at the same
// place.
KV_REFLECT_ENUM(TkvFontAlign, "salLeading", "salCenter", "salTrailing")
KV_REFLECT_ENUM(TKVListViewType, "lvtList", "lvtIcon", "lvtWaterfall")

KV_REFLECT(TKVProSettings) {
    c.Constructor<TPersistent*>("Create", {"AOwner"});
    // The setter assigns into the record's own object and never swaps the pointer, so the
    // destructor still frees the object the constructor made.
    c.Published("TextSettings", &TKVProSettings::TextSettings, &TKVProSettings::SetTextSettings);
    // These are plain fields: a script's write changes only the record, and the control follows
    // when ApplyProSettings runs.
    c.Field("FontColor", &TKVProSettings::FontColor, mvPublished);
    c.Field("FontName", &TKVProSettings::FontName, mvPublished);
    c.Field("FontSize", &TKVProSettings::FontSize, mvPublished);
    c.Field("FontVertAlign", &TKVProSettings::FontVertAlign, mvPublished);
    c.Field("FontHorzAlign", &TKVProSettings::FontHorzAlign, mvPublished);
    c.Field("BackgroundColor", &TKVProSettings::BackgroundColor, mvPublished);
    c.Field("BorderColor", &TKVProSettings::BorderColor, mvPublished);
    c.Field("IsTransparent", &TKVProSettings::IsTransparent, mvPublished);
    c.Field("IsFill", &TKVProSettings::IsFill, mvPublished);
    c.Field("RoundHeight", &TKVProSettings::RoundHeight, mvPublished);
    c.Field("RoundWidth", &TKVProSettings::RoundWidth, mvPublished);
    c.Field("IsRound", &TKVProSettings::IsRound, mvPublished);
    c.Field("BorderWidth", &TKVProSettings::BorderWidth, mvPublished);
    c.Field("PictureAutoFit", &TKVProSettings::PictureAutoFit, mvPublished);
    c.Field("PictureStretch", &TKVProSettings::PictureStretch, mvPublished);
    c.Field("PictureSource", &TKVProSettings::PictureSource, mvPublished);
    c.Field("AutoSize", &TKVProSettings::AutoSize, mvPublished);
    c.Field("WordWrap", &TKVProSettings::WordWrap, mvPublished);
    c.Field("ItemSpace", &TKVProSettings::ItemSpace, mvPublished);
    c.Field("ItemHeight", &TKVProSettings::ItemHeight, mvPublished);
    c.Field("ItemWidth", &TKVProSettings::ItemWidth, mvPublished);
    c.Field("ColCount", &TKVProSettings::ColCount, mvPublished);
    c.Field("ViewType", &TKVProSettings::ViewType, mvPublished);
}

} // namespace kv
