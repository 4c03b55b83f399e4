/*
 * Builds a dark cover with the logo and a caption, and shows or hides it through a pointer the
 * caller keeps. Showing always begins with a new frame, so changes made to an earlier one, such as
 * another caption, do not carry over. Hiding leaves the pointer set, and the next show replaces
 * that frame.
 */
#include "shell/progress_screen.h"

#include "platform/ui/bitmap.h"
#include "platform/ui/bounds.h"
#include "platform/ui/brush.h"
#include "platform/ui/font.h"
#include "platform/ui/label.h"
#include "platform/ui/layouts.h"
#include "platform/ui/shapes.h"
#include "shell/overlay_pictures.h"

#include <memory>

namespace kv {

TFrmProgressScreen::TFrmProgressScreen(TComponent* owner) : TFrame(owner) {
    SetName(QStringLiteral("FrmProgressScreen"));
    RecBody = new TRectangle(this);
    RecBody->SetName(QStringLiteral("RecBody"));
    RecBody->SetParent(this);
    RecBody->SetAlign(TAlignLayout::Client);
    RecBody->Fill()->SetColor(TAlphaColors::Black);
    RecBody->Stroke()->SetKind(TBrushKind::None);
    // A tenth of the screen beneath still shines through.
    RecBody->SetOpacity(0.9f);
    LytCenter = new TLayout(this);
    LytCenter->SetName(QStringLiteral("LytCenter"));
    LytCenter->SetParent(RecBody);
    LytCenter->SetWidth(220);
    LytCenter->SetHeight(220);
    LytCenter->SetAlign(TAlignLayout::Center);
    RecImg = new TRectangle(this);
    RecImg->SetName(QStringLiteral("RecImg"));
    RecImg->SetParent(LytCenter);
    RecImg->SetAlign(TAlignLayout::Client);
    RecImg->Stroke()->SetKind(TBrushKind::None);
    RecImg->Fill()->SetKind(TBrushKind::Bitmap);
    // The logo is drawn at 300 x 250, so stretching fits it to the 220 x 220 centre.
    RecImg->Fill()->Bitmap()->SetWrapMode(TWrapMode::TileStretch);
    const std::unique_ptr<TBitmap> logo(NewLoadingLogo());
    RecImg->Fill()->Bitmap()->Bitmap()->Assign(logo.get());
    LblProgressMessage = new TLabel(this);
    LblProgressMessage->SetName(QStringLiteral("LblProgressMessage"));
    LblProgressMessage->SetParent(LytCenter);
    LblProgressMessage->SetAlign(TAlignLayout::Center);
    // Pushes the centred label down, as it would otherwise sit in the middle of the logo.
    LblProgressMessage->Margins()->SetTop(320);
    // With no setting left to the style, the font and colour chosen below take effect.
    LblProgressMessage->SetStyledSettings(TStyledSettings{});
    LblProgressMessage->Font()->SetFamily(QStringLiteral("Monoid"));
    LblProgressMessage->Font()->SetSize(35);
    LblProgressMessage->Font()->SetStyle(TFontStyles{fsBold});
    LblProgressMessage->SetFontColor(TAlphaColors::White);
    LblProgressMessage->SetAutoSize(true);
    LblProgressMessage->SetText(QStringLiteral("LOADING"));
}

void ShowProgressScreen(TFrmProgressScreen*& AFrame, TFmxObject* AOwner) {
    // AFrame is a reference to the caller's pointer, so the lines below already work on the new
    // frame.
    ReplaceCoveringFrame(AFrame, AOwner);
    AFrame->SetVisible(true);
    AFrame->BringToFront();
}

void HideProgressScreen(TFrmProgressScreen*& AFrame) {
    if (!AFrame) return;
    AFrame->SendToBack();
    AFrame->SetVisible(false);
}

} // namespace kv
