/*
 * Builds the Pro controls on top of the skin kit and describes them to the reflection system. A
 * constructor first gives the control's material its default look and then calls MakeOwnSettings,
 * which snapshots that look into the control's style record. Later, SetkvProSettings takes a
 * record and applies it through a TProStyleTarget, which names the material and whatever else the
 * control lets a record reach, such as a picture loader or the label itself. The part sets below
 * decide which groups of settings are snapshotted or applied for each control.
 */
#include "wrappers/ui/pro_controls.h"

#include "platform/base/typed_numbers.h"
#include "platform/rtl/date_time.h"
#include "platform/rtl/format_settings.h"
#include "platform/rtl/reflection_builder.h"
#include "platform/ui/bitmap.h"
#include "wrappers/ui/field_text.h"
#include "wrappers/ui/pro_list_view.h"
#include "wrappers/ui/pro_pictures.h"

#include <QFileInfo>
#include <QImage>
#include <QPainter>

namespace kv {

using namespace pro;

namespace {

// Shared press effect of the edit text, the button and the search icon.
constexpr TDrawEffectTypes kPressLook{dectOffset, dectAlpha};

// Edits apply only text and box settings from a record, although their snapshot also takes in the
// picture settings.
const TProStyleParts kEditParts{TProStylePart::Text, TProStylePart::Box};
const TProStyleParts kEditSnapshot{TProStylePart::Text, TProStylePart::Box, TProStylePart::Picture};
// Used when a record is applied to a button. The button's own snapshot uses kEditSnapshot, which
// leaves out Source.
const TProStyleParts kButtonParts{TProStylePart::Text, TProStylePart::Box, TProStylePart::Picture,
                                  TProStylePart::Source};
const TProStyleParts kImageParts{TProStylePart::Box, TProStylePart::Picture, TProStylePart::Source};
// Sizing appears only in this set, and the label is also the one control that fills in the
// target's Label.
const TProStyleParts kLabelParts{TProStylePart::Text, TProStylePart::Box, TProStylePart::Sizing};

// A 64 x 64 picture drawn by draw, kept for the process.
const TBitmap& MakePicture(void (*draw)(QPainter&)) {
    // Transparent filling comes first because a new QImage holds uninitialised pixels, which would
    // show around the drawing.
    QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    draw(painter);
    // Painting must be finished before the image is handed to the bitmap.
    painter.end();
    // Never deleted, so the reference stays valid until the process ends. Each call makes another
    // bitmap, which is why the callers keep the result in a static.
    auto* bitmap = new TBitmap;
    bitmap->SetImage(image);
    return *bitmap;
}

} // namespace

// Call this after the constructor has set its defaults, since the snapshot reads the target as it
// is at that moment. The record is filled before it goes into the slot, so kvProSettings does not
// return it half made.
void TKvProStyled::MakeOwnSettings(TPersistent* owner, const TProStyleTarget& target, TProStyleParts parts) {
    auto* record = new TKVProSettings(owner);
    record->MarkMadeByControl();
    SnapshotProSettings(*record, target, parts);
    FSettings.Set(record);
}

// Loads into a local bitmap first, so the control's picture is touched only after the load call
// has returned.
void LoadProPicture(const QString& folder, const QString& url, TSkinPicture* picture) {
    TBitmap bitmap;
    LoadImageFromURL(folder, url, &bitmap);
    picture->Assign(&bitmap);
}

// ------------------------------------------------------------ image

TKvProImage::TKvProImage(TComponent* AOwner) : TSkinFMXImage(AOwner) {
    // These defaults are set before MakeOwnSettings so that the snapshot can include them.
    TSkinDrawPictureParam& p = *SelfOwnMaterial()->DrawPictureParam();
    p.IsAutoFit = true;
    p.PictureHorzAlign = fhaCenter;
    p.PictureVertAlign = fvaCenter;
    MakeOwnSettings(this, Target(), kImageParts);
}

TProStyleTarget TKvProImage::Target() {
    TProStyleTarget t;
    t.Material = SelfOwnMaterial();
    // The loader reads FPictureSourcePath when it runs, not when the target is built, so a path
    // set after construction is used. It captures this, so the target must not outlive the
    // control.
    t.LoadPicture = [this](const QString& source) { LoadProPicture(FPictureSourcePath, source, Picture()); };
    return t;
}

// Takes its folder from PictureFolder(), whereas a picture named by a style record is loaded
// through FPictureSourcePath. A file already in the folder is shown without another download, even
// if the picture at the address has changed since.
void TKvProImage::kvSetImage(const QString& ImgUrl) {
    const QString folder = PictureFolder();
    if (folder.isEmpty()) {
        Picture()->SetUrl(ImgUrl);
        return;
    }
    const QString path = PicturePath(folder, ImgUrl);
    if (!QFileInfo::exists(path)) {
        // The call is made for the file it leaves in the folder; the loaded bitmap itself is
        // dropped.
        TBitmap loaded;
        LoadImageFromURL(folder, ImgUrl, &loaded);
    }
    // Checked again because the download may have failed. In that case the previous picture stays.
    if (QFileInfo::exists(path)) Picture()->SetFileName(path);
}

// Applies the record without storing it; SetkvProSettingsRef is what replaces the stored one. A
// null record changes no setting and only repaints.
void TKvProImage::SetkvProSettings(TKVProSettings* AProSettings) {
    if (AProSettings) ApplyProSettings(*AProSettings, Target(), kImageParts);
    Repaint();
}

// ------------------------------------------------------------ edit

TKvProEdit::TKvProEdit(TComponent* AOwner)
    : TSkinFMXEdit(AOwner), FkvTextSettings(std::make_unique<TTextSettings>()) {
    EditLook(QStringLiteral("Type something..."));
    SelfOwnMaterial()->DrawTextParam()->MouseDownEffect = kPressLook;
    MakeOwnSettings(this, Target(), kEditSnapshot);
}

TKvProEdit::~TKvProEdit() = default;

// Centres the text both in the skin material and in the framework's text settings, the same two
// places that Target() hands to a style record. A search edit runs this a second time, where only
// the prompt differs.
void TKvProEdit::EditLook(const QString& prompt) {
    TSkinMaterial& m = *SelfOwnMaterial();
    m.DrawTextParam()->FontVertAlign = fvaCenter;
    m.DrawTextParam()->FontHorzAlign = fhaCenter;
    m.DrawPictureParam()->PictureHorzAlign = fhaCenter;
    m.DrawPictureParam()->PictureVertAlign = fvaCenter;
    TextSettings()->SetVertAlign(TTextAlign::Center);
    TextSettings()->SetHorzAlign(TTextAlign::Center);
    SetTextPrompt(prompt);
    m.DrawPictureParam()->IsAutoFit = true;
    m.BackColor()->IsFill = true;
    m.SetIsTransparent(false);
}

TProStyleTarget TKvProEdit::Target() {
    TProStyleTarget t;
    t.Material = SelfOwnMaterial();
    t.FrameworkText = TextSettings();
    return t;
}

void TKvProEdit::SetKvTypeOfField(TTypeOfField value) {
    // A new edit already has taString, so setting taString first does nothing here.
    if (value == fkvTypeOfField) return;
    fkvTypeOfField = value;
    switch (value) {
    case taString:
    case taDate: SetFilterChar(QString()); break;
    case taFloat:
        // Both separators, so that one typed the other way is refused by
        // GetAsFloat's reader rather than dropped ("3.5" is no 35).
        SetFilterChar(TypedNumberCharacters(QStringLiteral("0123456789")));
        SetKeyboardType(TVirtualKeyboardType::DecimalNumberPad);
        break;
    case taInteger:
        // Digits only, so neither a sign nor a separator can be typed: of "-12" only "12" gets in.
        SetFilterChar(QStringLiteral("0123456789"));
        SetKeyboardType(TVirtualKeyboardType::NumberPad);
        break;
    default: break;
    }
}

void TKvProEdit::SetLeft(int Value) {
    // The field changes only here, not when something else moves the edit. After SetLeft(40) and a
    // later Position()->SetX(10), Left() still reads 40. Top works the same way.
    FLeft = Value;
    Position()->SetX(float(Value));
}

void TKvProEdit::SetTop(int Value) {
    FTop = Value;
    Position()->SetY(float(Value));
}

void TKvProEdit::kvSetPosition(int PosLeft, int PosTop) {
    SetLeft(PosLeft);
    SetTop(PosTop);
}

double TKvProEdit::GetAsFloat() const {
    return FieldTextAsFloat(Text());
}

bool TKvProEdit::IsNull() const {
    // The same text can give different answers by field type: "0" counts as null in a number field
    // but not in a text field.
    return FieldTextIsNull(fkvTypeOfField, Text());
}

// Copies just the font colour and style into the material and keeps no reference to the argument.
// The edit's own kvTextSettings object is not replaced, so changes made to it reach the drawing
// when it is passed in here.
void TKvProEdit::SetkvTextSettings(TTextSettings* ATextSettings) {
    if (!ATextSettings) return;
    SelfOwnMaterial()->DrawTextParam()->FontColor = ATextSettings->FontColor();
    SelfOwnMaterial()->DrawTextParam()->FontStyle = ATextSettings->Font()->Style();
    Repaint();
}

void TKvProEdit::SetkvProSettings(TKVProSettings* AProSettings) {
    if (AProSettings) ApplyProSettings(*AProSettings, Target(), kEditParts);
    Repaint();
}

// ------------------------------------------------------------ search edit

const TBitmap& SearchPicture() {
    // Drawn on the first call. The ring has its centre at (25, 25) and a radius of 15, so its
    // lower right rim lies near 25 + 15 × 0.707 = 35.6, and the handle starts there at (36, 36).
    static const TBitmap& picture = MakePicture([](QPainter& p) {
        p.setPen(QPen(QColor(0x75, 0x75, 0x75), 6, Qt::SolidLine, Qt::RoundCap));
        p.drawEllipse(QRectF(10, 10, 30, 30));
        p.drawLine(QPointF(36, 36), QPointF(54, 54));
    });
    return picture;
}

const TBitmap& BarcodePicture() {
    static const TBitmap& picture = MakePicture([](QPainter& p) {
        // Even entries are bars and odd entries are gaps, both drawn at twice the listed width.
        // The first bar covers x 6 to 12, a gap of 2 follows, and the next bar starts at 14. The
        // widths add up to 26, so x ends at 6 + 52 = 58, the limit in the loop.
        const int widths[] = {3, 1, 2, 1, 3, 2, 1, 1, 3, 1, 2, 3, 1, 2};
        int x = 6;
        for (int i = 0; i < 14 && x < 58; ++i) {
            if (i % 2 == 0) p.fillRect(x, 12, widths[i] * 2, 40, QColor(0x21, 0x21, 0x21));
            x += widths[i] * 2;
        }
    });
    return picture;
}

TKvProSearchEdit::TKvProSearchEdit(TComponent* AOwner) : TKvProEdit(AOwner) {
    // In the designer the edit gets no icon and keeps the prompt of TKvProEdit. SearchIcon then
    // stays null, so code that uses it must check first.
    if (HasState(csDesigning)) return;
    // The edit is both owner and parent of the icon.
    SearchIcon = new TKvProImage(this);
    SearchIcon->SetParent(this);
    SearchIcon->SetAlign(TAlignLayout::Right);
    SearchIcon->SetWidth(Height());
    SearchIcon->Margins()->SetTop(3);
    SearchIcon->Margins()->SetBottom(3);
    SearchIcon->Margins()->SetRight(5);
    // The pictures come with the client; nothing is fetched here.
    SearchIcon->Picture()->Assign(const_cast<TBitmap*>(&SearchPicture()));
    TSkinDrawPictureParam& p = *SearchIcon->SelfOwnMaterial()->DrawPictureParam();
    // The press effect is the one new setting here; TKvProImage's constructor has already centred
    // and fitted the picture.
    p.MouseDownEffect = kPressLook;
    p.PictureHorzAlign = fhaCenter;
    p.PictureVertAlign = fvaCenter;
    p.IsAutoFit = true;
    // Replaces the prompt set by the base constructor, which has also made the style record
    // already, so none is made here.
    EditLook(QStringLiteral("Search Here ..."));
}

void TKvProSearchEdit::SetkvBarcodeReader(bool value) {
    // Without an icon, only the flag is stored.
    FkvBarcodeReader = value;
    if (value && SearchIcon) SearchIcon->Picture()->Assign(const_cast<TBitmap*>(&BarcodePicture()));
}

void TKvProSearchEdit::Resize() {
    TKvProEdit::Resize();
    // The icon stays square.
    if (SearchIcon) SearchIcon->SetWidth(Height());
}

// ------------------------------------------------------------ date edit

TKvProDateEdit::TKvProDateEdit(TComponent* AOwner) : TSkinFMXDateEdit(AOwner) {
    // This target has no picture loader, and kEditParts asks for no picture. SetkvProSettings must
    // build the same target, so change both together.
    TProStyleTarget t;
    t.Material = SelfOwnMaterial();
    MakeOwnSettings(this, t, kEditParts);
}

QString TKvProDateEdit::GetDateStr() const {
    return DateTimeToStr(Date());
}

void TKvProDateEdit::SetkvProSettings(TKVProSettings* AProSettings) {
    TProStyleTarget t;
    t.Material = SelfOwnMaterial();
    if (AProSettings) ApplyProSettings(*AProSettings, t, kEditParts);
    Repaint();
}

// ------------------------------------------------------------ label, panel

TKvProLabel::TKvProLabel(TComponent* AOwner) : TSkinFMXLabel(AOwner) {
    TProStyleTarget t;
    t.Material = SelfOwnMaterial();
    // Gives the record access to the label itself besides its material; SetkvProSettings below
    // does the same.
    t.Label = this;
    MakeOwnSettings(this, t, kLabelParts);
}

void TKvProLabel::SetkvProSettings(TKVProSettings* AProSettings) {
    TProStyleTarget t;
    t.Material = SelfOwnMaterial();
    t.Label = this;
    if (AProSettings) ApplyProSettings(*AProSettings, t, kLabelParts);
    Repaint();
}

TKvProPanel::TKvProPanel(TComponent* AOwner) : TSkinFMXPanel(AOwner) {
    TProStyleTarget t;
    t.Material = SelfOwnMaterial();
    MakeOwnSettings(this, t, kBoxParts);
}

void TKvProPanel::SetkvProSettings(TKVProSettings* AProSettings) {
    TProStyleTarget t;
    t.Material = SelfOwnMaterial();
    if (AProSettings) ApplyProSettings(*AProSettings, t, kBoxParts);
    Repaint();
}

// ------------------------------------------------------------ button

TKvProButton::TKvProButton(TComponent* AOwner)
    : TSkinFMXButton(AOwner), FkvTextSettings(std::make_unique<TTextSettings>()) {
    // The button's text is drawn by the caption parameters, not by the text parameters the edits
    // use. The press effect is set on background and caption alike so that they react together.
    TSkinMaterial& m = *SelfOwnMaterial();
    m.DrawCaptionParam()->FontVertAlign = fvaCenter;
    m.DrawCaptionParam()->FontHorzAlign = fhaCenter;
    m.DrawPictureParam()->IsAutoFit = true;
    m.DrawPictureParam()->PictureHorzAlign = fhaCenter;
    m.DrawPictureParam()->PictureVertAlign = fvaCenter;
    m.BackColor()->MouseDownEffect = kPressLook;
    m.DrawCaptionParam()->MouseDownEffect = kPressLook;
    MakeOwnSettings(this, Target(), kEditSnapshot);
}

TKvProButton::~TKvProButton() = default;

TProStyleTarget TKvProButton::Target() {
    TProStyleTarget t;
    t.Material = SelfOwnMaterial();
    t.LoadPicture = [this](const QString& source) {
        // Pictures named by a record go into the normal picture, from the source path current at
        // the time of loading.
        LoadProPicture(FPictureSourcePath, source, NormalPicture());
    };
    return t;
}

// Like the edit's version, but writes to the caption parameters. Null is ignored without a
// repaint.
void TKvProButton::SetkvTextSettings(TTextSettings* ATextSettings) {
    if (!ATextSettings) return;
    SelfOwnMaterial()->DrawCaptionParam()->FontColor = ATextSettings->FontColor();
    SelfOwnMaterial()->DrawCaptionParam()->FontStyle = ATextSettings->Font()->Style();
    Repaint();
}

void TKvProButton::SetkvProSettings(TKVProSettings* AProSettings) {
    if (AProSettings) ApplyProSettings(*AProSettings, Target(), kButtonParts);
    Repaint();
}

// ------------------------------------------------------------ registries

const std::vector<TClass>& ProControlClasses() {
    // The style record class is listed along with the controls, since scripts handle it as an
    // object too.
    static const std::vector<TClass> classes = {
        TKVProSettings::StaticClass(),   TKvProImage::StaticClass(),    TKvProEdit::StaticClass(),
        TKvProSearchEdit::StaticClass(), TKvProDateEdit::StaticClass(), TKvProLabel::StaticClass(),
        TKvProPanel::StaticClass(),      TKvProButton::StaticClass()};
    return classes;
}

namespace {

// kvProSettings and SetkvProSettings of a Pro control.
template <class T, class B> void ReflectProStyled(B& c) {
    // Assigning the property only swaps the stored reference and leaves the look alone; calling
    // the method applies the record and leaves the reference alone. T must be named by the caller,
    // while B is deduced from the builder.
    c.Published("kvProSettings", &T::kvProSettings, &T::SetkvProSettingsRef);
    c.Method("SetkvProSettings", &T::SetkvProSettings, {"AProSettings"});
}

} // namespace

KV_REFLECT(TKvProImage) {
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
    c.Published("PictureSourcePath", &TKvProImage::PictureSourcePath, &TKvProImage::SetPictureSourcePath);
    c.Method("kvSetImage", &TKvProImage::kvSetImage, {"ImgUrl"});
    ReflectProStyled<TKvProImage>(c);
    KV_REFLECT_WRAPPER_TAGS(TKvProImage);
}

KV_REFLECT(TKvProEdit) {
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
    // Keep this default equal to the initial value of fkvTypeOfField.
    c.Published("KvTypeOfField", &TKvProEdit::KvTypeOfField, &TKvProEdit::SetKvTypeOfField).Default(taString);
    c.Published("KvGuideButton", &TKvProEdit::KvGuideButton, &TKvProEdit::SetKvGuideButton);
    c.Published("Left", &TKvProEdit::Left, &TKvProEdit::SetLeft);
    c.Published("Top", &TKvProEdit::Top, &TKvProEdit::SetTop);
    c.Method("SetLeft", &TKvProEdit::SetLeft, {"Value"});
    c.Method("SetTop", &TKvProEdit::SetTop, {"Value"});
    c.Method("kvSetPosition", &TKvProEdit::kvSetPosition, {"PosLeft", "PosTop"});
    c.Method("IsNull", &TKvProEdit::IsNull);
    c.Method("GetAsFloat", &TKvProEdit::GetAsFloat);
    c.Published("kvTextSettings", &TKvProEdit::kvTextSettings, &TKvProEdit::SetkvTextSettings);
    c.Method("SetkvTextSettings", &TKvProEdit::SetkvTextSettings, {"ATextSettings"});
    ReflectProStyled<TKvProEdit>(c);
    KV_REFLECT_WRAPPER_TAGS(TKvProEdit);
}

// The style record members are not repeated, as the parent class TKvProEdit registers them. The
// tags are, because this class declares its own KV_WRAPPER_TAGS.
KV_REFLECT(TKvProSearchEdit) {
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
    c.Published("kvBarcodeReader", &TKvProSearchEdit::kvBarcodeReader, &TKvProSearchEdit::SetkvBarcodeReader);
    c.Field("SearchIcon", &TKvProSearchEdit::SearchIcon);
    c.Field("TargetListView", &TKvProSearchEdit::TargetListView);
    KV_REFLECT_WRAPPER_TAGS(TKvProSearchEdit);
}

KV_REFLECT(TKvProDateEdit) {
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
    // Registered without a setter, so it can only be read.
    c.Published("DateStr", &TKvProDateEdit::DateStr);
    c.Method("GetDateStr", &TKvProDateEdit::GetDateStr);
    ReflectProStyled<TKvProDateEdit>(c);
    KV_REFLECT_WRAPPER_TAGS(TKvProDateEdit);
}

KV_REFLECT(TKvProLabel) {
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
    c.Published("RzFocusControl", &TKvProLabel::RzFocusControl, &TKvProLabel::SetRzFocusControl);
    ReflectProStyled<TKvProLabel>(c);
    KV_REFLECT_WRAPPER_TAGS(TKvProLabel);
}

KV_REFLECT(TKvProPanel) {
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
    ReflectProStyled<TKvProPanel>(c);
    KV_REFLECT_WRAPPER_TAGS(TKvProPanel);
}

KV_REFLECT(TKvProButton) {
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
    c.Published("PictureSourcePath", &TKvProButton::PictureSourcePath, &TKvProButton::SetPictureSourcePath);
    c.Published("kvTextSettings", &TKvProButton::kvTextSettings, &TKvProButton::SetkvTextSettings);
    c.Method("SetkvTextSettings", &TKvProButton::SetkvTextSettings, {"ATextSettings"});
    ReflectProStyled<TKvProButton>(c);
    KV_REFLECT_WRAPPER_TAGS(TKvProButton);
}

} // namespace kv
