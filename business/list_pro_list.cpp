// The Pro list of a list screen: its item template (a designer panel whose
// parts show the item's caption, details, status circle, picture and edit
// button), the items built from the records, its search, and its clicks.
#include "business/list_template_form.h"

#include "business/list_template_design.h"
#include "platform/base/localization.h"
#include "platform/base/text_helpers.h"
#include "platform/ui/bitmap.h"
#include "platform/ui/image_list.h"
#include "platform/ui/layouts.h"
#include "platform/ui/pull_down_refresh.h"
#include "wrappers/ui/pro_controls.h"
#include "wrappers/ui/pro_list_view.h"

namespace kv {

namespace {

// Width and height of the picture part once an item has a picture; AddProItem also derives the
// left edge of the texts from it.
constexpr float kProPictureSize = 50;

// The template's parts: a style name, where it sits and what it shows.
struct TProPartDesign {
    // The key of the part: ProItemPart finds it by this name.
    const char* StyleName;
    TSkinItemBinding Binding;
    float X, Y, Width, Height;
    double FontSize;
};

const TProPartDesign kProTextParts[] = {
    {"MAIN_TEXT", TSkinItemBinding::Caption, 35, 8, 300, 32, 18},
    {"SUB_TEXT", TSkinItemBinding::Detail, 35, 42, 300, 28, 13},
};
// Position and width stay 0 because the alignment to the top of the side layout sets them; only
// the height counts. Binding DetailN shows the item's Details[N-1], so Detail2 here is the top
// text that AddProItem puts into Details[1].
const TProPartDesign kProSideParts[] = {
    {"SIDE_TEXT_TOP", TSkinItemBinding::Detail2, 0, 0, 0, 26, 12},
    {"SIDE_TEXT_CENTER", TSkinItemBinding::Detail3, 0, 0, 0, 26, 12},
    {"SIDE_TEXT_BOTTOM", TSkinItemBinding::Detail4, 0, 0, 0, 26, 12},
};

// Hit testing is off so that a tap on a text is not caught by the label and counts as a tap on the
// item, which selects the record.
TKvProLabel* NewProLabel(TComponent* owner, TControl* parent, const TProPartDesign& d, TFontHorzAlign align) {
    auto* label = new TKvProLabel(owner);
    label->SetParent(parent);
    label->SetStyleName(QLatin1String(d.StyleName));
    label->SetHitTest(false);
    label->SetBounds(d.X, d.Y, d.Width, d.Height);
    TSkinDrawTextParam& text = *label->SelfOwnMaterial()->DrawCaptionParam();
    text.FontSize = d.FontSize;
    text.FontHorzAlign = align;
    return label;
}

TKvProImage* NewProImage(TComponent* owner, TControl* parent, const char* styleName, const TRectF& place) {
    auto* image = new TKvProImage(owner);
    image->SetParent(parent);
    image->SetStyleName(QLatin1String(styleName));
    image->SetBounds(place.Left, place.Top, place.Width(), place.Height());
    image->SelfOwnMaterial()->DrawPictureParam()->IsStretch = true;
    return image;
}

} // namespace

// Builds the list, then the designer panel with its parts, and hands the panel to the list once
// every part is bound. AddProItem relies on all of it: the bindings, the style names and the
// status symbols must be in place before the first item is added.
void T_FrmBaseTemplateForm::BuildProList() {
    FormProlistView = new TKvProListView(this);
    FormProlistView->SetName(QStringLiteral("FormProlistView"));
    FormProlistView->SetParent(LytProListView);
    FormProlistView->SetAlign(TAlignLayout::Client);
    FormProlistView->SetListType(QStringLiteral("vertical"));
    FormProlistView->SetItemHeight(130);
    FormProlistView->SetItemSpace(10);
    FormProlistView->PullDownRefreshPanel()->SetEnabled(true);
    FormProlistView->OnPullDownRefresh =
        TNotifyEvent::Bind<&T_FrmBaseTemplateForm::FormProlistViewPullDownRefresh>(this);

    // One panel serves as the template: SetBindingControl ties a field of an item to the part that
    // shows it, so AddProItem fills the fields and not the labels.
    ProLVDesignerPanel = new TKvProListViewDesignerPanel(this);
    ProLVDesignerPanel->SetName(QStringLiteral("ProLVDesignerPanel"));
    ProLVDesignerPanel->SetParent(FormProlistView);
    TSkinBackColorParam& back = *ProLVDesignerPanel->SelfOwnMaterial()->BackColor();
    back.IsFill = true;
    back.FillColor = TAlphaColors::White;
    back.IsRound = true;
    back.RoundWidth = 20;
    back.RoundHeight = 20;
    ProLVDesignerPanel->SelfOwnMaterial()->SetIsTransparent(false);
    ProLVDesignerPanel->SetBounds(0, 0, 600, 130);

    auto* footer = NewProLabel(this, ProLVDesignerPanel, {"FOOTER_TEXT", TSkinItemBinding::Detail1, 0, 0, 0, 25, 12},
                               fhaLeft);
    footer->SetAlign(TAlignLayout::Bottom);
    // Lines the footer up with the caption and detail, which start at X 35.
    footer->Margins()->SetLeft(35);
    ProLVDesignerPanel->SetBindingControl(TSkinItemBinding::Detail1, footer);
    auto* side = new TLayout(this);
    side->SetParent(ProLVDesignerPanel);
    side->SetAlign(TAlignLayout::Right);
    side->SetWidth(160);
    side->SetHitTest(false);
    side->Margins()->SetRight(10);
    for (const TProPartDesign& d : kProSideParts) {
        TKvProLabel* label = NewProLabel(this, side, d, fhaRight);
        label->SetAlign(TAlignLayout::Top);
        ProLVDesignerPanel->SetBindingControl(d.Binding, label);
    }
    auto* edit = new TKvProButton(this);
    edit->SetParent(side);
    edit->SetStyleName(QStringLiteral("BTN_EDIT"));
    edit->SetAlign(TAlignLayout::Bottom);
    edit->SetHeight(25);
    edit->SetText(QStringLiteral("Edit"));
    // Stays hidden until AddProItem shows it for a list whose records may be edited.
    edit->SetVisible(false);
    for (const TProPartDesign& d : kProTextParts)
        ProLVDesignerPanel->SetBindingControl(d.Binding, NewProLabel(this, ProLVDesignerPanel, d, fhaLeft));
    ProLVDesignerPanel->SetBindingControl(TSkinItemBinding::Icon,
                                          NewProImage(this, ProLVDesignerPanel, "IMG_SYMBOL", TRectF(10, 16, 26, 32)));
    // Without a picture the picture part takes no room.
    ProLVDesignerPanel->SetBindingControl(TSkinItemBinding::Pic,
                                          NewProImage(this, ProLVDesignerPanel, "IMG_CONTENT", TRectF(35, 15, 36, 65)));
    FormProlistView->SetDesignerPanel(ProLVDesignerPanel);

    FormProImageList = new TImageList(this);
    FormProImageList->SetName(QStringLiteral("FormProImageList"));
    // AddProItem takes its status circle from this list by the index SymbolColorIndex gives, so
    // the order of the images matters.
    AddStatusSymbols(FormProImageList);
    FormProlistView->OnClickItemDesignerPanelChild = TSkinItemDesignerPanelChildEvent::Bind<
        &T_FrmBaseTemplateForm::FormProlistViewClickItemDesignerPanelChild>(this);
}

// Walks the panel's descendants with its own stack, so parts nested in the side layout are found
// too, and returns the first whose style name matches without regard to case. The result is null
// before BuildProList has made the panel or when no name matches. AddProItem uses the result
// directly, so a part renamed in BuildProList must be renamed there as well.
TControl* T_FrmBaseTemplateForm::ProItemPart(const QString& AStyleName) const {
    if (!ProLVDesignerPanel) return nullptr;
    std::vector<TFmxObject*> pending = ProLVDesignerPanel->ChildList();
    while (!pending.empty()) {
        TFmxObject* object = pending.back();
        pending.pop_back();
        if (object->StyleName().compare(AStyleName, Qt::CaseInsensitive) == 0) return ObjectAs<TControl>(object);
        for (TFmxObject* child : object->ChildList()) pending.push_back(child);
    }
    return nullptr;
}

void T_FrmBaseTemplateForm::PrepareProList() {
    FormProlistView->SetColCount(1);
    FormProlistView->SetViewType(TListViewType::lvtList);
    // ProSearchEditChange reads the list to filter from here and does nothing while it is null.
    EdtSearch->TargetListView = FormProlistView;
    EdtSearch->OnChange = TNotifyEvent::Bind<&T_FrmBaseTemplateForm::ProSearchEditChange>(this);
    EdtSearch->OnChangeTracking = TNotifyEvent::Bind<&T_FrmBaseTemplateForm::ProSearchEditChange>(this);
    TPullDownRefreshPanel* pull = FormProlistView->PullDownRefreshPanel();
    // One text serves all three states of the pull.
    pull->LoadingCaption = pull->PullCaption = pull->ReleaseCaption =
        LocalizeText(QStringLiteral("Refreshing ... | Yenileniyor ..."));
    // The barcode icon has nothing to start on this platform.
    if (ParamCamBarcodeIsActive) EdtSearch->SetkvBarcodeReader(true);
}

// Fills a new item inside one update bracket, so each BeginUpdate needs the EndUpdate at the end.
// The texts, symbol and key go into the item; the edit button and the picture layout are set on
// the parts of the list's one template, not on the item itself.
void T_FrmBaseTemplateForm::AddProItem(const TPListViewInfo& AInfo) {
    TSkinItems* items = FormProlistView->Items();
    items->BeginUpdate();
    TSkinItem* item = items->Add();
    item->Caption = AInfo.Rec_TEXT;
    item->Detail = AInfo.Rec_SUBTEXT;
    item->Details[0] = AInfo.Rec_FOOTERTEXT;
    item->Details[1] = AInfo.Rec_TOPTEXT;
    item->Details[2] = AInfo.Rec_CENTERTEXT;
    item->Details[3] = AInfo.Rec_BOTTOMTEXT;
    TBitmap symbol;
    symbol.SetImage(FormProImageList->Image(SymbolColorIndex(AInfo.Rec_SYMBOLIMAGE)));
    item->Icon()->Assign(&symbol);
    // The key is "GUID;code", for example "A1;100". The click handlers take it apart at the
    // semicolon, so the order of the two must stay.
    item->DataJsonStr = AInfo.Rec_GUID + QLatin1Char(';') + AInfo.Rec_Code;

    auto* edit = static_cast<TKvProButton*>(ProItemPart(QStringLiteral("BTN_EDIT")));
    if (ParamEditRecordIsActive) edit->SetText(LocalizeText(QStringLiteral("Edit|Düzenle")));
    edit->SetVisible(ParamEditRecordIsActive);
    // One entry per item, empty for an item without a picture: the click handler looks the link up
    // by the item's index, and a skipped entry would give later items the wrong picture.
    FProPictureLinks.push_back(QString());
    if (ParamImageInListView && !AInfo.Rec_MetaFile_LINK.isEmpty()) {
        // The placeholder is assigned before this call returns; the picture follows through the
        // same function when it has been fetched.
        ShowItemPicture(item, AInfo.Rec_MetaFile_LINK, [item](TBitmap* picture) { item->Pic()->Assign(picture); });
        FProPictureLinks.back() = AInfo.Rec_MetaFile_LINK;
        TControl* content = ProItemPart(QStringLiteral("IMG_CONTENT"));
        content->SetWidth(kProPictureSize);
        content->SetHeight(kProPictureSize);
        ProItemPart(QStringLiteral("SIDE_TEXT_CENTER"))->SetVisible(false);
        ProItemPart(QStringLiteral("SIDE_TEXT_BOTTOM"))->SetVisible(false);
        TControl* main = ProItemPart(QStringLiteral("MAIN_TEXT"));
        // With a picture width of 50 the caption starts at 97 and the detail below it at 101. The
        // picture part spans 35 to 85, which leaves gaps of 12 and 16.
        main->Position()->SetX(content->Width() + 47);
        ProItemPart(QStringLiteral("SUB_TEXT"))->Position()->SetX(content->Width() + 51);
    }
    items->EndUpdate();
}

// Hides the items that do not match instead of removing them, so FProPictureLinks still lines up
// with the list. An empty text, or one of blanks only, shows all items again. Typing "abc" finds
// "ABC" in a caption but not in a detail text.
void T_FrmBaseTemplateForm::ProSearchEditChange(TObject*) {
    TKvProListView* list = EdtSearch->TargetListView;
    if (!list || list->Items()->Count() == 0) return;
    const QString wanted = EdtSearch->Text().trimmed();
    const QString lowered = wanted.toLower();
    TSkinItems* items = list->Items();
    items->BeginUpdate();
    for (int i = 0; i < items->Count(); ++i) {
        TSkinItem* item = items->Items(i);
        // The footer (detail 1) is not searched; the caption also without
        // regard to case.
        bool shown = wanted.isEmpty() || item->Caption.contains(wanted) || item->Caption.toLower().contains(lowered) ||
                     item->Detail.contains(wanted);
        // Starts at 1 to pass over the footer and stops at the first detail that matches.
        for (std::size_t d = 1; !shown && d < item->Details.size(); ++d) shown = item->Details[d].contains(wanted);
        item->Visible = shown;
    }
    items->EndUpdate();
    list->Repaint();
}

// Sorts a tap by the part it landed on: the edit button opens the record's form, the picture opens
// full size, and anything else, a tap on no part included, selects the record.
void T_FrmBaseTemplateForm::FormProlistViewClickItemDesignerPanelChild(TObject*, TSkinItem* AItem,
                                                                       TSkinItemDesignerPanel*, TControl* AChild) {
    if (!AItem) return;
    const QString part = AChild ? AChild->StyleName() : QString();
    if (part.compare(QLatin1String("BTN_EDIT"), Qt::CaseInsensitive) == 0) {
        OpenRecordForEdit(TextBefore(AItem->DataJsonStr.trimmed(), QStringLiteral(";")));
    } else if (part.compare(QLatin1String("IMG_CONTENT"), Qt::CaseInsensitive) == 0) {
        // An index beyond the links gives an empty link. A tap on the picture part with no link,
        // or with pictures switched off, then does nothing; it does not select the record instead.
        const std::size_t index = std::size_t(AItem->Index);
        const QString link = index < FProPictureLinks.size() ? FProPictureLinks[index].trimmed() : QString();
        if (ParamImageInListView && !link.isEmpty()) OpenListPicture(link);
    } else {
        ListItemClicked(AItem);
    }
}

} // namespace kv
