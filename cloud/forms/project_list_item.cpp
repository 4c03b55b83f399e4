/*
 * Builds one tile of the project grid, lays it out and measures how tall a project's name will be.
 * The constructor makes the children once, SetCaption and SetPicture fill them, and PrepareDraw
 * places them for a given width. Until SetPicture gets a usable bitmap, the tile shows the first
 * letter of its name on a colour picked from that name. Height, Tag1 and Detail6 must be set
 * before PrepareDraw, which reads all three.
 */
#include "cloud/forms/project_list_item.h"

#include "cloud/forms/form_building.h"
#include "platform/rtl/strings.h"
#include "platform/ui/bitmap.h"
#include "platform/ui/bounds.h"
#include "platform/ui/brush.h"
#include "platform/ui/buttons.h"
#include "platform/ui/font.h"
#include "platform/ui/label.h"

#include <QFont>
#include <QFontMetricsF>
#include <QStringList>
#include <cmath>

namespace kv {

namespace {

// A picture colour per project name, so that tiles without a logo differ.
TAlphaColor PictureColor(const QString& name) {
    static constexpr std::uint32_t colors[] = {0xFF3CB187, 0xFF2D9CDB, 0xFFF2994A, 0xFF9B51E0, 0xFFEB5757};
    // The hash modulo five picks the entry, so a name keeps its colour while the program runs, and
    // two names may share one.
    return AlphaColor(colors[qHash(name) % 5]);
}

QFont LabelFont(TLabel* label) {
    QFont font;
    TFont* f = label->TextSettings()->Font();
    if (!f->Family().isEmpty()) font.setFamily(f->Family());
    font.setPointSizeF(f->Size());
    return font;
}

} // namespace

TProjectListItem::TProjectListItem(TComponent* owner) : TRectangle(owner) {
    Fill()->SetColor(TAlphaColors::White);
    Stroke()->SetColor(AlphaColor(0xFFE0E0E0));
    SetXRadius(10);
    SetYRadius(10);
    SetCursor(crHandPoint);
    // The children belong to the owner passed in but sit inside the tile. Those with hit testing
    // off let clicks through to the tile; the button takes its own.
    ImgProjectIcon = new TRectangle(owner);
    ImgProjectIcon->SetParent(this);
    ImgProjectIcon->SetHitTest(false);
    ImgProjectIcon->SetXRadius(10);
    ImgProjectIcon->SetYRadius(10);
    ImgProjectIcon->Stroke()->SetKind(TBrushKind::None);
    FInitial = new TLabel(owner);
    FInitial->SetParent(ImgProjectIcon);
    FInitial->SetAlign(TAlignLayout::Client);
    FInitial->SetTextAlign(TTextAlign::Center);
    FInitial->SetHitTest(false);
    SetTextLook(FInitial, 48, TAlphaColors::White, true);
    LblProjectName = new TLabel(owner);
    LblProjectName->SetParent(this);
    LblProjectName->SetHitTest(false);
    LblProjectName->SetWordWrap(true);
    LblProjectName->SetTextAlign(TTextAlign::Center);
    SetTextLook(LblProjectName, 14, AlphaColor(0xFF333333), true);
    IDEProjectBtn = new TButton(owner);
    IDEProjectBtn->SetParent(this);
    IDEProjectBtn->SetBounds(0, 0, 30, 30);
    IDEProjectBtn->SetText(QStringLiteral("</>"));
    ProjectCacheImg = new TCircle(owner);
    ProjectCacheImg->SetParent(this);
    ProjectCacheImg->SetHitTest(false);
    ProjectCacheImg->Fill()->SetColor(AlphaColor(0xFF27AE60));
    ProjectCacheImg->Stroke()->SetColor(TAlphaColors::White);
    ProjectCacheImg->SetBounds(0, 0, 14, 14);
}

QString TProjectListItem::Caption() const {
    return LblProjectName->Text();
}

void TProjectListItem::SetCaption(const QString& value) {
    LblProjectName->SetText(value);
    ImgProjectIcon->Fill()->SetColor(PictureColor(value));
    FInitial->SetText(value.left(1).toUpper());
}

void TProjectListItem::SetPicture(const TBitmap* APicture) {
    // A null or empty bitmap changes nothing, so the initial stays.
    if (!APicture || APicture->IsEmpty()) return;
    ImgProjectIcon->Fill()->SetKind(TBrushKind::Bitmap);
    ImgProjectIcon->Fill()->Bitmap()->SetWrapMode(TWrapMode::TileStretch);
    ImgProjectIcon->Fill()->Bitmap()->Bitmap()->SetImage(APicture->Image());
    FInitial->SetVisible(false);
}

void TProjectListItem::PrepareDraw(float itemWidth) {
    ImgProjectIcon->SetBounds(0, 0, itemWidth, itemWidth);
    // The name gets what the square picture leaves: in a tile 150 wide and 210 high it starts at
    // 154 and is 142 wide and 210 - 150 - 8 = 52 high.
    LblProjectName->SetBounds(4, itemWidth + 4, itemWidth - 8, Height() - itemWidth - 8);
    IDEProjectBtn->Position()->SetPoint(TPointF(itemWidth - IDEProjectBtn->Width(), 0));
    IDEProjectBtn->SetVisible(Tag1 == 1);
    ProjectCacheImg->Position()->SetPoint(TPointF(8, 8));
    ProjectCacheImg->SetVisible(Detail6 == QLatin1String("1"));
}

QString TProjectListItem::DataPart(int index) const {
    const QStringList parts = DataText.split(QLatin1Char('|'));
    // The index counts from 1: "F|P|N" gives "P" for 2, and an index outside the parts gives an
    // empty string.
    return index >= 1 && index <= parts.size() ? Trim(parts[index - 1]) : QString();
}

int MeasureProjectNameHeight(TLabel* ALabel, float AWidth, const QString& AText) {
    const QFontMetricsF metrics(LabelFont(ALabel));
    // The box is 65535 high so that the width alone decides where the text wraps.
    const QRectF text = metrics.boundingRect(QRectF(0, 0, AWidth, 65535), Qt::TextWordWrap, AText);
    const QRectF letter = metrics.boundingRect(QStringLiteral("m"));
    return int(std::lround(text.height())) + int(std::lround(letter.height()));
}

} // namespace kv
