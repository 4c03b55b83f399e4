/*
 * Builds the designer window's fixed frame and handles what concerns the window as a whole: mode,
 * captions, theme, pane sizes and shortcut keys. Construction runs in one order, tool bar, panes,
 * pages, then palette list, theme and captions, because each later step reaches into controls an
 * earlier one made. The facade's EditCtrl is the form being designed, and the surface methods read
 * it or clear up after it. The theme is kept in the state of Switch1, from which ApplyTheme
 * derives the style, button pictures and editor colours.
 */
#include "designer/designer_window.h"

#include "designer/designer_dictionary.h"
#include "designer/designer_error.h"
#include "designer/designer_facade.h"
#include "designer/designer_pages.h"
#include "designer/designer_palette.h"
#include "designer/designer_tool_images.h"
#include "designer/form_text_page.h"
#include "designer/options_page.h"
#include "platform/packs/ux_memo.h"
#include "platform/packs/ux_object_inspector.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/string_list.h"
#include "platform/ui/buttons.h"
#include "platform/ui/font.h"
#include "platform/ui/image.h"
#include "platform/ui/image_list.h"
#include "platform/ui/key_codes.h"
#include "platform/ui/label.h"
#include "platform/ui/layouts.h"
#include "platform/ui/list_box.h"
#include "platform/ui/panels.h"
#include "platform/ui/scroll_box.h"
#include "platform/ui/shapes.h"
#include "platform/ui/style_set.h"
#include "platform/ui/switch.h"
#include "platform/ui/tab_control.h"
#include "platform/ui/tab_set.h"

namespace kv {

using namespace Qt::StringLiterals;

namespace {

// Tool button pictures, the same index in both lists.
enum TDesignerToolImage { tiRun, tiNewFile, tiDelete, tiSave, tiSelect, tiGear };

// Owner and parent are separate: the callers here pass the window as owner even when the control
// is shown inside a panel, pane or tool bar.
template <class T> T* NewNamedControl(TComponent* owner, TFmxObject* parent, const QString& name) {
    auto* control = new T(owner);
    control->SetName(name);
    control->SetParent(parent);
    return control;
}

} // namespace

// The pointers to controls are null until the Create methods run, so nothing that uses them may
// move above those calls. Refresh_ComList needs the list box CreatePages fetches, and ApplyTheme
// needs the tool buttons, both image lists and the palette page's button.
TForm_FFM_Main::TForm_FFM_Main(cFFM* AFacade) : TForm(AFacade, 0), FFacade(AFacade) {
    SetName(u"Form_FFM_Main"_s);
    SetClientWidth(1000);
    SetClientHeight(600);
    Constraints()->SetMinWidth(660);
    Constraints()->SetMinHeight(350);
    TabSize = 2;
    CreateToolBar();
    CreatePanes();
    CreatePages();
    Pano = std::make_unique<TMemoryStream>();
    Refresh_ComList();
    OnKeyDown = TKeyEvent::Bind<&TForm_FFM_Main::FormKeyDown>(this);
    OnSurfaceKey = [this](std::uint16_t Key, TShiftState Shift) { SurfaceKey(Key, Shift); };
    ApplyTheme();
    SetCaptions();
}

// Defined here rather than in the header because the unique_ptr members need the full
// TMemoryStream and TStringList types to free them, and the header only declares those.
TForm_FFM_Main::~TForm_FFM_Main() = default;

TSpeedButton* TForm_FFM_Main::NewToolButton(const QString& name, TAlignLayout align, int image, float x) {
    auto* button = NewNamedControl<TSpeedButton>(this, ToolBar1, name);
    // Aligned controls line up by where they stand: a left one placed past
    // the others goes after them, a right one at 0 goes before them.
    button->Position()->SetX(x);
    // The position must be set before this, since the alignment orders the button by where it
    // stands at that moment.
    button->SetAlign(align);
    button->SetWidth(25);
    button->SetHeight(25);
    button->Margins()->SetRect(TRectF(4, 4, 4, 4));
    // The tag is the picture's index, which ApplyTheme reads back to fetch the button's picture
    // from the list of the current theme.
    button->SetTag(image);
    return button;
}

void TForm_FFM_Main::CreateToolBar() {
    PanelTop = NewNamedControl<TPanel>(this, this, u"PanelTop"_s);
    PanelTop->SetAlign(TAlignLayout::Top);
    // A button 25 high with margins of 4 above and below needs 33.
    PanelTop->SetHeight(33);
    ToolBar1 = NewNamedControl<TToolBar>(this, PanelTop, u"ToolBar1"_s);
    ToolBar1->SetAlign(TAlignLayout::Client);
    // The x values only fix the order. Run takes 25 + 4 + 4 = 33, so the line placed at 40 falls
    // after it; the line takes 12 and ends at 45, so New at 60 follows, ends at 78, and Delete at
    // 100 comes last.
    ButtonRun = NewToolButton(u"ButtonRun"_s, TAlignLayout::Left, tiRun, 0);
    Line1 = NewNamedControl<TLine>(this, ToolBar1, u"Line1"_s);
    Line1->Position()->SetX(40);
    Line1->SetLineType(TLineType::Left);
    Line1->SetAlign(TAlignLayout::Left);
    Line1->SetWidth(4);
    Line1->Margins()->SetRect(TRectF(4, 4, 4, 4));
    ButtonNew = NewToolButton(u"ButtonNew"_s, TAlignLayout::Left, tiNewFile, 60);
    ButtonDel = NewToolButton(u"ButtonDel"_s, TAlignLayout::Left, tiDelete, 100);
    ButtonSave = NewToolButton(u"ButtonSave"_s, TAlignLayout::Right, tiSave, 0);
    // Made after ButtonSave and also placed at 0, so it goes before it: options stand left of
    // save.
    Button1 = NewToolButton(u"Button1"_s, TAlignLayout::Right, tiGear, 0);
    ButtonRun->OnClick = TNotifyEvent::Bind<&TForm_FFM_Main::ButtonRunClick>(this);
    ButtonNew->OnClick = TNotifyEvent::Bind<&TForm_FFM_Main::ButtonNewClick>(this);
    ButtonDel->OnClick = TNotifyEvent::Bind<&TForm_FFM_Main::ButtonDelClick>(this);
    ButtonSave->OnClick = TNotifyEvent::Bind<&TForm_FFM_Main::ButtonSaveClick>(this);
    Button1->OnClick = TNotifyEvent::Bind<&TForm_FFM_Main::Button1Click>(this);
    Switch1 = NewNamedControl<TSwitch>(this, ToolBar1, u"Switch1"_s);
    // Never shown by this code, the switch serves as the store of the theme choice and as the
    // trigger of ApplyTheme.
    Switch1->SetVisible(false);
    Switch1->OnSwitch = TNotifyEvent::Bind<&TForm_FFM_Main::Switch1Switch>(this);

    ImageListLight = new TImageList(this);
    ImageListDark = new TImageList(this);
    for (const QImage& image : DesignerToolImages(true)) ImageListLight->Add(image);
    for (const QImage& image : DesignerToolImages(false)) ImageListDark->Add(image);
    StyleDark = DarkStyleSet(this);

    TabSet1 = NewNamedControl<TTabSet>(this, this, u"TabSet1"_s);
    TabSet1->SetAlign(TAlignLayout::Top);
    TabSet1->SetHeight(30);
    TabSet1->SetTabWidth(200);
    TabSet1->OnChange = TNotifyEvent::Bind<&TForm_FFM_Main::UnitSwitch>(this);
    TabSet2 = NewNamedControl<TTabSet>(this, this, u"TabSet2"_s);
    TabSet2->SetAlign(TAlignLayout::Bottom);
    TabSet2->SetHeight(31);
    TabSet2->SetTabWidth(200);
    for (int view = 0; view < 3; ++view) TabSet2->AddTab(QString(), view);
    // Bound after the three tabs are added, so that adding them cannot call ViewSwitch while the
    // panes and pages do not exist yet. The tabs stay blank until SetCaptions names them by index.
    TabSet2->OnChange = TNotifyEvent::Bind<&TForm_FFM_Main::ViewSwitch>(this);
}

void TForm_FFM_Main::CreatePanes() {
    // A quarter of the client width, 250 at the initial 1000. It is worked out once here; Resize
    // below adjusts only heights.
    const float paneWidth = float(ClientWidth() / 4);
    // Makes one side pane of two boxes. The upper is aligned to the top and gets its height from
    // Resize; the lower fills whatever is left.
    const auto pane = [&](const QString& name, TAlignLayout align, const QString& upper, const QString& lower,
                          TGroupBox*& upperBox, TGroupBox*& lowerBox) {
        auto* holder = NewNamedControl<TLayout>(this, this, name);
        holder->SetAlign(align);
        holder->SetWidth(paneWidth);
        upperBox = NewNamedControl<TGroupBox>(this, holder, upper);
        upperBox->SetAlign(TAlignLayout::Top);
        lowerBox = NewNamedControl<TGroupBox>(this, holder, lower);
        lowerBox->SetAlign(TAlignLayout::Client);
        return holder;
    };
    PaneLeft = pane(u"PaneLeft"_s, TAlignLayout::Left, u"Frame_Structer"_s, u"Frame_Inspector"_s, Frame_Structer,
                    Frame_Inspector);
    PaneRight = pane(u"PaneRight"_s, TAlignLayout::Right, u"Frame_Objects"_s, u"Frame_Units"_s, Frame_Objects,
                     Frame_Units);
    // Called by hand because the upper boxes have no height set yet.
    Resize();

    ScrollBox1 = NewNamedControl<TScrollBox>(this, this, u"ScrollBox1"_s);
    ScrollBox1->SetAlign(TAlignLayout::Client);
    ScrollBox1->SetVisible(false);
    CreateSurface();
    Label1 = NewNamedControl<TLabel>(this, this, u"Label1"_s);
    Label1->SetAlign(TAlignLayout::Center);
    Label1->SetWidth(400);
    Label1->SetHeight(60);
    Label1->TextSettings()->Font()->SetSize(30);
    Label1->TextSettings()->SetHorzAlign(TTextAlign::Center);
    // Under the views of the client area: it shows only while none does.
    Label1->SendToBack();
}

// Can run before CreatePanes has made the frames, hence the null checks. For a pane 500 high the
// upper box gets 250 and the lower one the other 250.
void TForm_FFM_Main::Resize() {
    TForm::Resize();
    // Structure over inspector and palette over units, half each.
    if (Frame_Structer) Frame_Structer->SetHeight(PaneLeft->Height() / 2);
    if (Frame_Objects) Frame_Objects->SetHeight(PaneRight->Height() / 2);
}

void TForm_FFM_Main::CreatePages() {
    // Moves only the page's main panel into the frame; the page form itself stays the object that
    // holds the handlers. With a null frame the panel stays in its own form, which can then be
    // shown as a separate window.
    const auto host = [this](TFFMPage* page, TGroupBox* frame) {
        page->MainForm = this;
        if (frame) page->PanelMain->SetParent(frame);
    };
    FormStructer = new TFormStructer(this);
    host(FormStructer, Frame_Structer);
    FormInspector = new TFormInspector(this);
    host(FormInspector, Frame_Inspector);
    UxInspector = FormInspector->UxObjectInspector1;
    FormObjects = new TFormObjects(this);
    host(FormObjects, Frame_Objects);
    ListBoxObjects = FormObjects->ListBoxObjects;
    FormUnits = new TForm_FFM_Units(this);
    // The unit page only serves full design.
    host(FormUnits, FFacade->EditCtrl ? nullptr : Frame_Units);
    FormDfm = new TFormDfm(this);
    FormDfm->MainForm = this;
    MemoDfm = FormDfm->Memo1;
}

// Needs the pages and all three view tabs to exist, since it sets tab texts by index. Both a
// page's form and its frame get the same text, because the page may be seen in either.
void TForm_FFM_Main::SetCaptions() {
    const rDictionary& texts = Dictionary();
    SetCaption(texts.Res_Com_Form7);
    Label1->SetText(texts.Res_Dia_PleaseWait);
    TabSet2->SetTabText(0, texts.Res_Com_Tab2_1);
    TabSet2->SetTabText(1, texts.Res_Com_Tab2_2);
    TabSet2->SetTabText(2, texts.Res_Com_Tab2_3);
    FormObjects->SetCaption(texts.Res_Com_Form1);
    Frame_Objects->SetText(texts.Res_Com_Form1);
    FormStructer->SetCaption(texts.Res_Com_Form2);
    Frame_Structer->SetText(texts.Res_Com_Form2);
    FormInspector->SetCaption(texts.Res_Com_Form3);
    Frame_Inspector->SetText(texts.Res_Com_Form3);
    Frame_Units->SetText(texts.Res_Com_Form6);
    FormObjects->Button1->SetText(texts.Res_Com_Form1_But1);
    FormInspector->TabControl1->Tabs(0)->SetText(texts.Res_Com_Form3_Tab1_1);
    FormInspector->TabControl1->Tabs(1)->SetText(texts.Res_Com_Form3_Tab1_2);
    UxInspector->SetColumnCaption(0, texts.Res_Com_Form3_ObjIns_1);
    UxInspector->SetColumnCaption(1, texts.Res_Com_Form3_ObjIns_2);
}

void TForm_FFM_Main::SetQuickMode() {
    TabSet1->SetVisible(false);
    TabSet2->SetVisible(false);
    ToolBar1->SetEnabled(false);
    ScrollBox1->SetVisible(true);
}

// Leaves ScrollBox1 as it is: the surface is not shown merely by entering full design.
void TForm_FFM_Main::SetFullMode() {
    TabSet1->SetVisible(true);
    TabSet2->SetVisible(true);
    ToolBar1->SetEnabled(true);
}

void TForm_FFM_Main::Refresh_ComList() {
    try {
        ListBoxObjects->BeginUpdate();
        ListBoxObjects->Clear();
        for (const rDesignerPaletteRow& row : DesignerPalette()) ListBoxObjects->Items()->Add(row.Class_);
        ListBoxObjects->EndUpdate();
    } catch (...) {
        // Ends the update on the failure path too, so the list box is not left with its drawing
        // held back. Whatever was thrown is replaced by a wFFM with a message for the user.
        ListBoxObjects->EndUpdate();
        throw wFFM(u"Listeye eleman eklenirken bir hata ile karşılaşıldı"_s);
    }
}

// Does nothing without a form on the surface. The handles and the ghost are hidden because they
// were placed for the former size, and the false passed to Refresh_FFM has the structure tree
// rebuilt as well as the snapshot redrawn.
void TForm_FFM_Main::SizeDesignImage() {
    TCommonCustomForm* form = FFacade->EditCtrl;
    if (!form) return;
    ImageFFM->SetBounds(0, 0, form->CanvasWidth(), form->CanvasHeight());
    ImageResize(ImageFFM);
    ShowHandles(false);
    R_M->SetVisible(false);
    Refresh_FFM(false);
}

void TForm_FFM_Main::EditCtrlGone() {
    // The tree and the inspector let go of the form's objects with it: a
    // row left standing would lead a click to a freed object.
    FormStructer->TreeViewStructer->Clear();
    SelectCtrl(nullptr);
    R_M->SetVisible(false);
    // An empty image drops the last snapshot, so the freed form's picture does not reappear when
    // the box is next shown.
    ImageFFM->Bitmap()->SetImage(QImage());
    ScrollBox1->SetVisible(false);
}

void TForm_FFM_Main::ApplyTheme() {
    const bool dark = Switch1->IsChecked();
    // The light theme has no style set of its own; null takes the dark one off.
    ApplyStyleSet(this, dark ? StyleDark : nullptr);
    const TImageList* images = dark ? ImageListLight : ImageListDark;
    for (TControl* control : std::initializer_list<TControl*>{ButtonRun, ButtonNew, ButtonDel, Button1, ButtonSave})
        ShowListImage(control, images, int(control->Tag()));
    // Handled apart from the tool buttons because its tag is not set to a picture index.
    ShowListImage(FormObjects->Button1, images, tiSelect);
    // Looks at the window's direct children only, so an editor placed deeper is not reached.
    // Editors added later keep their own colours until the theme is applied again.
    for (TFmxObject* child : ChildList())
        if (auto* editor = ObjectAs<TUxMemo>(child))
            editor->SetTheme(dark ? TUxMemoTheme::Dark : TUxMemoTheme::Light);
}

// Two flips end in the starting state, but each one fires the switch's handler. From dark, the
// first applies light and the second applies dark again, this time to the new editors too.
void TForm_FFM_Main::ReapplyTheme() {
    Switch1->SetIsChecked(!Switch1->IsChecked());
    Switch1->SetIsChecked(!Switch1->IsChecked());
}

void TForm_FFM_Main::ShowOptions() {
    std::unique_ptr<TForm_FFM_Page_Options> options(new TForm_FFM_Page_Options(this));
    // The dialog takes the style book the window has now, which may be null. The cast is
    // unchecked, so the window's style book must be a TColorStyleSet or nothing.
    ApplyStyleSet(options.get(), static_cast<TColorStyleSet*>(StyleBook()));
    options->ShowModal();
}

void TForm_FFM_Main::FormKeyDown(TObject*, std::uint16_t& Key, QChar& KeyChar, TShiftState Shift) {
    const bool ctrl = Shift.Contains(ssCtrl);
    if (ctrl && Key == 'S') {
        // Clearing both marks the key as used, so the focused control does not also act on it.
        Key = 0;
        KeyChar = QChar();
        SaveActiveUnit();
        return;
    }
    // Copy, paste and delete act on the design surface, and only while it
    // shows; the surface's editing commands serve them.
    FDeleteServed = false;
    if (!ScrollBox1->Visible()) return;
    // C and V count only with Ctrl, while Delete counts with or without it. With the surface
    // hidden this point is not reached, and the keys stay with the focused editor.
    if ((ctrl && (Key == 'C' || Key == 'V')) || Key == vkDelete) {
        FDeleteServed = Key == vkDelete;
        if (OnSurfaceKey) OnSurfaceKey(Key, Shift);
        Key = 0;
        KeyChar = QChar();
    }
}

} // namespace kv
