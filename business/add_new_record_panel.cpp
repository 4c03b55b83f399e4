// The quick add panel over a list screen: made from its design, shown with
// a new code and an empty picture strip, slid in and out, the picture
// chooser over the list, and its place among the list screens' routes.
#include "business/add_new_record_panel.h"

#include "business/add_new_record_design.h"
#include "business/list_screen_routes.h"
#include "business/list_template_form.h"
#include "platform/base/localization.h"
#include "platform/base/text_helpers.h"
#include "platform/packs/skin_picture.h"
#include "platform/rtl/string_list.h"
#include "platform/ui/animation.h"
#include "platform/ui/bitmap.h"
#include "platform/ui/buttons.h"
#include "platform/ui/edit.h"
#include "platform/ui/form_resource.h"
#include "platform/ui/image.h"
#include "platform/ui/layouts.h"
#include "platform/ui/platform_services.h"
#include "platform/ui/shapes.h"
#include "platform/ui/style_book.h"
#include "wrappers/ui/image_chooser.h"
#include "wrappers/ui/pro_family.h"

#include <QPainter>

namespace kv {

namespace {

// Keeps the hidden panel fully below the list before and after a slide.
constexpr float kAddNewRecordSlideMargin = 30;

// The strip's picture before any is taken: a camera on grey.
void PaintPlaceholder(TBitmap* target) {
    // The glyph's box is 40 by 40 and centred on the 96 by 72 image: (96 - 40) / 2 = 28 from the
    // left and (72 - 40) / 2 = 16 from the top. The painter is ended before the image is handed
    // on, so the drawing is complete by then.
    QImage image(96, 72, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(0xE4, 0xE6, 0xEA));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    PaintStyleGlyph(&p, TStyleGlyph::Camera, TRectF(28, 16, 68, 56), AlphaColor(0xFF8A9099u));
    p.end();
    target->SetImage(image);
}

} // namespace

TFrmAddNewRecord::TFrmAddNewRecord(TComponent* AOwner)
    : TFrame(AOwner), FImgStringList(std::make_unique<TStringList>()) {
    RegisterAddNewRecordDesign();
    // A plain pointer for the handlers and the posting code; FImgStringList owns the list, so
    // nothing may free it through this one.
    ImgStringList = FImgStringList.get();
}

TFrmAddNewRecord::~TFrmAddNewRecord() {
    // When the list screen frees the panel with itself, this keeps the shared pointer from
    // dangling. The comparison leaves the pointer alone if it already names another panel or none.
    if (FrmAddNewRecord() == this) FrmAddNewRecord() = nullptr;
}

void TFrmAddNewRecord::AfterConstruction() {
    TFrame::AfterConstruction();
    // Must come first: the lines below use the control pointers it fills.
    BindDesignedControls();
    NewImgList->SetImageList(ImgList);
    PaintPlaceholder(DefaultImage->Bitmap());
    Record_Code->SetTextPrompt(LocalizeText(QStringLiteral("Code ID (Optional)|Kod (istenirse)")));
    Record_Name->SetTextPrompt(LocalizeText(QStringLiteral("Name/Description|isim/detay")));
    BtnPostNewRecord->SetText(LocalizeText(QStringLiteral("Post|Kaydet")));
    BtnTakeImg->SetText(LocalizeText(QStringLiteral("Photo|Resim")));
}

void TFrmAddNewRecord::BindDesignedControls() {
    BindDesigned(this, RecBody, "RecBody");
    BindDesigned(this, RecMenuContainer, "RecMenuContainer");
    BindDesigned(this, FloatContainerAnimation, "FloatContainerAnimation");
    BindDesigned(this, LytPictures, "LytPictures");
    BindDesigned(this, Record_Code, "Record_Code");
    BindDesigned(this, Record_Name, "Record_Name");
    BindDesigned(this, NewImgList, "NewImgList");
    BindDesigned(this, NewImgListButtons, "NewImgListButtons");
    BindDesigned(this, BtnTakeImg, "BtnTakeImg");
    BindDesigned(this, BtnPostNewRecord, "BtnPostNewRecord");
    BindDesigned(this, DefaultImage, "DefaultImage");
    BindDesigned(this, LytBottomReference, "LytBottomReference");
    BindDesigned(this, ImgList, "ImgList");
}

// ------------------------------------------------------------ showing and closing

float TFrmAddNewRecord::MiddlePosition() const {
    // Puts the panel's bottom edge at half the reference's Y. With the reference at 600 and a
    // panel 130 high, the result is 300 - 130 = 170, so the panel covers 170 to 300.
    return LytBottomReference->Position()->Y() / 2 - RecMenuContainer->Height();
}

void TFrmAddNewRecord::VisibleChanged() {
    TFrame::VisibleChanged();
    // Hiding needs no preparation, and a change of visibility before the controls are bound finds
    // RecMenuContainer still null.
    if (!Visible() || !RecMenuContainer) return;
    // With the reference at 600 and a panel 130 high this gives 600 + 130 + 30 = 760. The value is
    // kept because RecBodyClick uses it as the end of the closing slide.
    LayoutStartPosition = LytBottomReference->Position()->Y() + RecMenuContainer->Height() + kAddNewRecordSlideMargin;
    FloatContainerAnimation->SetStartValue(float(LayoutStartPosition));
    FloatContainerAnimation->SetStopValue(MiddlePosition());
    isOnClose = false;

    const bool pictures = FrmRecordOptions.ParamAddNewImageIsActive;
    LytPictures->SetVisible(pictures);
    BtnTakeImg->SetVisible(pictures);
    NewImgList->SetVisible(pictures);
    BtnPostNewRecord->SetEnabled(true);

    Record_Code->SetText(QString());
    Record_Name->SetText(QString());
    Record_Code->SetText(NewPrefixedCode(10, QString()));
    Record_Code->SetFocus();
    // Resets only the pictures; their names in ImgStringList are cleared by ShowAddNewRecordPanel
    // before it shows the panel.
    ResetPictures();
    ImgList->SetTag(0);
}

void TFrmAddNewRecord::ResetPictures() {
    ImgList->Clear();
    // The placeholder gets no name in ImgStringList. PicturesPosted counts names, so a strip that
    // shows only the placeholder posts no picture.
    ImgList->Add()->Bitmap()->Assign(DefaultImage->Bitmap());
    NewImgList->SetImageIndex(0);
}

void TFrmAddNewRecord::RecBodyClick(TObject*) {
    // Swaps the ends of the opening slide. The flag is set before the start so that
    // FloatContainerAnimationFinish hides the panel at the end. A successful post closes the panel
    // through here too.
    isOnClose = true;
    FloatContainerAnimation->SetStartValue(MiddlePosition());
    FloatContainerAnimation->SetStopValue(float(LayoutStartPosition));
    FloatContainerAnimation->Start();
}

void TFrmAddNewRecord::FloatContainerAnimationFinish(TObject*) {
    FloatContainerAnimation->Stop();
    // Both slides end here; only the closing one hides the panel, the opening one leaves it
    // standing.
    if (isOnClose) SetVisible(false);
}

// ------------------------------------------------------------ pictures

void TFrmAddNewRecord::BtnTakeImgClick(TObject*) {
    // The chooser goes over the calling list, or over the panel itself when no list is set. The
    // cast gives both branches one type.
    TFmxObject* over = CallerFrm ? static_cast<TFmxObject*>(CallerFrm) : this;
    ShowImageChooserForImageList(over, ImgList, ImgStringList,
                                 TNotifyEvent::Bind<&TFrmAddNewRecord::ImgListAfterOkey>(this));
    HideVirtualKeyboard();
}

void TFrmAddNewRecord::ImgListAfterOkey(TObject*) {
    // With no picture left the placeholder comes back; otherwise the viewer moves to the last one,
    // index 2 of three pictures.
    if (ImgList->Count() == 0) {
        ResetPictures();
        return;
    }
    NewImgList->SetImageIndex(ImgList->Count() - 1);
}

bool TFrmAddNewRecord::HideVirtualKeyboard() {
    TVirtualKeyboardService* keyboard = TPlatformServices::VirtualKeyboard();
    if (!keyboard || !keyboard->IsShown()) return false;
    keyboard->HideVirtualKeyboard();
    return true;
}

// ------------------------------------------------------------ the one panel

QString& TFrmAddNewRecord::TempFolder() {
    static QString folder;
    return folder;
}

TFrmAddNewRecord*& FrmAddNewRecord() {
    static TFrmAddNewRecord* panel = nullptr;
    return panel;
}

void FreeAddNewRecordPanel() {
    TFrmAddNewRecord* panel = FrmAddNewRecord();
    // Emptied before the panel is freed, so code that runs during the destruction finds no panel
    // here, and the destructor's own check has nothing left to clear.
    FrmAddNewRecord() = nullptr;
    TObject::Free(panel);
}

void ShowAddNewRecordPanel(T_FrmBaseTemplateForm* AList, const TRecordOptions& AOptions) {
    // A null list asks for no panel at all: the present one is freed.
    if (!AList) {
        FreeAddNewRecordPanel();
        return;
    }
    TFrmAddNewRecord* panel = ReplaceCoveringFrame(FrmAddNewRecord(), AList);
    // Hidden first, so that showing it below is a real change and VisibleChanged runs. The options
    // must be set in between because VisibleChanged reads whether pictures are offered. The slide
    // starts last, once VisibleChanged has set its ends.
    panel->SetVisible(false);
    panel->CallerFrm = AList;
    panel->ImgStringList->Clear();
    panel->FrmRecordOptions = AOptions;
    panel->SetVisible(true);
    panel->BringToFront();
    panel->FloatContainerAnimation->Start();
}

void InstallAddNewRecordPanel(const QString& AAssetsPath) {
    QString folder = AAssetsPath;
    // Both "data" and "data/" give "data/Temp/". An empty path stays empty and does not turn into
    // a bare "Temp/".
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
    TFrmAddNewRecord::TempFolder() = folder.isEmpty() ? QString() : folder + QStringLiteral("Temp/");
    ListScreenRoutes().ShowAddNewRecordPanel = [](T_FrmBaseTemplateForm* AList, const TRecordOptions& AOptions) {
        ShowAddNewRecordPanel(AList, AOptions);
    };
}

} // namespace kv
