/*
 * Turns mouse gestures into shapes on an off-screen picture and paints that picture on the
 * control. The mouse handlers move pFrom and pTo, and DrawCurrentShape draws the shape between
 * them, either on the control's canvas as a preview or on the picture's canvas to keep it. The
 * backup is copied lazily: FBackupIsPicture says that it counts as equal to the picture, and
 * DetachBackup makes the real copy just before the two part. Code that changes the picture must
 * therefore either detach first or mark the backup as following.
 */
#include "wrappers/ui/paint_box.h"

#include "platform/rtl/reflection_builder.h"
#include "platform/rtl/streams.h"
#include "platform/ui/canvas.h"
#include "platform/ui/font.h"

#include <cmath>

namespace kv {

namespace {

constexpr TAlphaColor kPaintBoxOpaqueBlack = AlphaColor(0xFF000000u);
constexpr TAlphaColor kPaintBoxWhite = AlphaColor(0xFFFFFFFFu);

// Round caps let the pen's separate segments meet without notches where the stroke bends.
std::unique_ptr<TStrokeBrush> MakeRoundStroke(TAlphaColor color, float thickness) {
    auto stroke = std::make_unique<TStrokeBrush>(TBrushKind::Solid, color);
    stroke->SetColor(color);
    stroke->SetThickness(thickness);
    stroke->SetCap(TStrokeCap::Round);
    return stroke;
}

// Sorts the corners so that a drag in any direction gives a proper rectangle: from (50, 10) to
// (20, 40) it is left 20, top 10, right 50, bottom 40.
TRectF NormalisedRect(const TPointF& a, const TPointF& b) {
    return {std::min(a.X, b.X), std::min(a.Y, b.Y), std::max(a.X, b.X), std::max(a.Y, b.Y)};
}

// Runs draw between a begin and an end of the canvas's scene.
template <class F> void InPaintBoxScene(TCanvas* canvas, F&& draw) {
    // With no canvas, or when the scene cannot begin, the drawing is skipped silently and EndScene
    // is not called.
    if (!canvas || !canvas->BeginScene()) return;
    try {
        draw(*canvas);
    } catch (...) {
        // A begun scene has to be ended even when the drawing raises, before the exception travels
        // on.
        canvas->EndScene();
        throw;
    }
    canvas->EndScene();
}

} // namespace

KV_REFLECT_ENUM(TFunctionDraw, "fdNone", "fdPen", "fdLine", "fdRectangle", "fdEllipse", "fdFillBgr",
                "fdBitmapStamp", "fdPolyLine")

TkvPaintBox::TkvPaintBox(TComponent* AOwner) : TPaintBox(AOwner) {
    // An owner that is not a TFmxObject leaves the surface without a parent.
    if (auto* parent = ObjectAs<TFmxObject>(AOwner)) SetParent(parent);
    SetAlign(TAlignLayout::Client);
    fdrawrect = TRectF(0, 0, Width(), Height());
    const int w = int(std::lround(Width()));
    const int h = int(std::lround(Height()));
    fdrawbmp = std::make_unique<TBitmap>(w, h);
    forigbmp = std::make_unique<TBitmap>(w, h);
    forigbmp->Clear(kPaintBoxOpaqueBlack);
    fcbrush = std::make_unique<TBrush>(TBrushKind::Solid, fbgColor);
    fcstroke = MakeRoundStroke(ffgColor, fThickness);
    // The colours start as Null, so both setters see a change here and build the real brushes. The
    // picture is cleared after them because it takes fbgColor, by then white.
    SetBackgroundColor(kPaintBoxWhite);
    SetForegroundColor(kPaintBoxOpaqueBlack);
    fdrawbmp->Clear(fbgColor);
}

TkvPaintBox::~TkvPaintBox() = default;

// ------------------------------------------------------------ properties

void TkvPaintBox::SetBackgroundColor(TAlphaColor value) {
    if (value == fbgColor) return;
    fbgColor = value;
    // The brush is replaced, not altered, so a pointer obtained from FillBrush ends with the next
    // change of colour. The stroke brush behaves the same way for colour and thickness.
    fcbrush = std::make_unique<TBrush>(TBrushKind::Solid, value);
    fcbrush->SetColor(value);
}

void TkvPaintBox::SetForegroundColor(TAlphaColor value) {
    if (value == ffgColor) return;
    ffgColor = value;
    fcstroke = MakeRoundStroke(value, fThickness);
}

void TkvPaintBox::SetThickness(float value) {
    // A NaN differs from everything, itself included.
    if (value == fThickness) return;
    fThickness = value;
    fcstroke = MakeRoundStroke(ffgColor, value);
}

void TkvPaintBox::SetBitmapStamp(TBitmap* value) {
    if (!value) return;
    // The copy is complete before the old stamp goes, so a failing Assign keeps the old stamp, and
    // passing the current stamp itself works too.
    auto copy = std::make_unique<TBitmap>();
    copy->Assign(value);
    fbmpstamp = std::move(copy);
}

// ------------------------------------------------------------ the backup

void TkvPaintBox::DetachBackup() {
    // When the two have already parted, the backup must keep its older content. Of two fills in a
    // row, the first saves the drawing and the second leaves that saved drawing alone.
    if (!FBackupIsPicture) return;
    // Shares the pixels until the picture is next written.
    forigbmp->Assign(fdrawbmp.get());
    FBackupIsPicture = false;
}

// ------------------------------------------------------------ drawing

void TkvPaintBox::DrawCurrentShape(TCanvas* C, bool withPicture) {
    // The picture goes down first so that a pending shape lies over it.
    if (withPicture && C) C->DrawBitmap(fdrawbmp.get(), fdrawrect, fdrawrect, 1);
    if (ffDraw == fdNone || !fDrawing) return;
    const TRectF R = NormalisedRect(pFrom, pTo);
    InPaintBoxScene(C, [&](TCanvas& c) {
        switch (ffDraw) {
        case fdPen:
        case fdLine: c.DrawLine(pFrom, pTo, 1, fcstroke.get()); break;
        case fdRectangle:
            // The fill comes before the outline, which would otherwise lose the inner half of its
            // thickness.
            if (!fnofill) c.FillRect(R, 0, 0, kAllCorners, 1, fcbrush.get(), TCornerType::Round);
            c.DrawRect(R, 0, 0, kAllCorners, 1, fcstroke.get(), TCornerType::Round);
            break;
        case fdEllipse:
            if (!fnofill) c.FillEllipse(R, 1, fcbrush.get());
            c.DrawEllipse(R, 1, fcstroke.get());
            break;
        case fdFillBgr: c.Clear(fbgColor); break;
        case fdBitmapStamp:
            if (fbmpstamp) {
                const float w = float(fbmpstamp->Width()), h = float(fbmpstamp->Height());
                // Centres the stamp on the current point: a 20 x 10 stamp at (100, 50) has its
                // top-left corner at (90, 45).
                c.DrawBitmap(fbmpstamp.get(), TRectF(0, 0, w, h),
                             TRectF::FromSize(pTo.X - w / 2, pTo.Y - h / 2, w, h), 1);
            }
            break;
        case fdNone:
        case fdPolyLine: break;
        }
    });
    BackupFollowsPicture();
}

void TkvPaintBox::StartDrawing(const TPointF& P) {
    // A gesture already under way is not restarted, so a second button pressed during a drag keeps
    // the first start point.
    if (Designing() || fDrawing || ffDraw == fdNone) return;
    pFrom = P;
    pTo = P;
    fDrawing = true;
}

void TkvPaintBox::FinishDrawing(const TPointF& P) {
    if (!fDrawing) return;
    pTo = P;
    // Has to run while fDrawing is still true, since DrawCurrentShape draws no shape without it.
    DrawCurrentShape(fdrawbmp->Canvas(), false);
    fDrawing = false;
    pFrom = TPointF(-1, -1);
    pTo = TPointF(-1, -1);
}

void TkvPaintBox::CommitSegment() {
    DrawCurrentShape(fdrawbmp->Canvas(), false);
    // The next segment starts where this one ended: moves to (5, 0) and (9, 3) after a press at
    // (0, 0) commit (0, 0)-(5, 0) and then (5, 0)-(9, 3).
    pFrom = pTo;
}

void TkvPaintBox::MouseDown(TMouseButton button, TShiftState shift, float x, float y) {
    TPaintBox::MouseDown(button, shift, x, y);
    if (!fDrawing) StartDrawing(TPointF(x, y));
    MouseDowned = true;
}

void TkvPaintBox::MouseMove(TShiftState shift, float x, float y) {
    TPaintBox::MouseMove(shift, x, y);
    // A clear has no shape to drag, so moves are ignored and it is carried out on release.
    if (!fDrawing || ffDraw == fdFillBgr) return;
    pTo = TPointF(x, y);
    InvalidateRect(fdrawrect);
    if (ffDraw == fdPen || ffDraw == fdBitmapStamp) CommitSegment();
    MouseMoved = true;
}

void TkvPaintBox::MouseUp(TMouseButton button, TShiftState shift, float x, float y) {
    TPaintBox::MouseUp(button, shift, x, y);
    // A release that no press started still draws its shape.
    if (!MouseDowned && !fDrawing) StartDrawing(TPointF(x, y));
    if (!MouseMoved) {
        pTo = TPointF(x, y);
        InvalidateRect(fdrawrect);
        // A click with the pen leaves a dot.
        if (ffDraw == fdPen) CommitSegment();
    }
    MouseMoved = false;
    MouseDowned = false;
    // For the pen this adds the last piece, from the latest move to the release point; for a line,
    // rectangle or ellipse it commits the whole shape.
    FinishDrawing(TPointF(x, y));
}

void TkvPaintBox::MouseLeave() {
    if (!MouseMoved) {
        InvalidateRect(fdrawrect);
        if (ffDraw == fdPen) CommitSegment();
    }
    MouseMoved = false;
    MouseDowned = false;
    // Ending the gesture without FinishDrawing is what drops the pending shape. The old points may
    // stay, as StartDrawing sets both again.
    fDrawing = false;
}

void TkvPaintBox::DoPaint() {
    TPaintBox::DoPaint();
    if (!Designing()) DrawCurrentShape(Canvas(), true);
}

void TkvPaintBox::Resize() {
    // Setting the alignment in the constructor can resize the control before the bitmaps exist.
    if (!fdrawbmp) return;
    fdrawrect = TRectF(0, 0, Width(), Height());
    // Must precede SetSize, so that the backup takes the picture at its old size. Until something
    // marks the backup as following again, further resizes stretch this same copy: shrinking from
    // 200 x 100 to 100 x 50 and growing back does not compound the loss of detail.
    DetachBackup();
    fdrawbmp->SetSize(int(std::trunc(Width())), int(std::trunc(Height())));
    fdrawbmp->Clear(kPaintBoxOpaqueBlack);
    InPaintBoxScene(fdrawbmp->Canvas(), [&](TCanvas& c) {
        c.DrawBitmap(forigbmp.get(), TRectF(0, 0, float(forigbmp->Width()), float(forigbmp->Height())),
                     TRectF(0, 0, float(fdrawbmp->Width()), float(fdrawbmp->Height())), 1);
    });
}

// ------------------------------------------------------------ stamps and fills

void TkvPaintBox::StampBitmap(float X, float Y, TBitmap* B) {
    if (!B) return;
    const float w = float(B->Width()), h = float(B->Height());
    InPaintBoxScene(fdrawbmp->Canvas(), [&](TCanvas& c) {
        c.DrawBitmap(B, TRectF(0, 0, w, h), TRectF::FromSize(X - w / 2, Y - h / 2, w, h), 1);
    });
    BackupFollowsPicture();
}

void TkvPaintBox::StampText(float X, float Y, TFont* F, const QString& Text) {
    if (Text.isEmpty()) return;
    InPaintBoxScene(fdrawbmp->Canvas(), [&](TCanvas& c) {
        // Without a font the text uses the one the canvas already has.
        if (F) c.SetFont(F);
        c.Fill()->Assign(fcstroke.get());
        c.Stroke()->Assign(fcbrush.get());
        // For X = 600 and Y = 100 the box runs from 75 to 1075 across and from 75 to 85 down, so
        // the text is centred on (575, 80).
        c.FillText(TRectF::FromSize(X - 525, Y - 25, 1000, 10), Text, false, 1, TFillTextFlags(),
                   TTextAlign::Center, TTextAlign::Center);
    });
    BackupFollowsPicture();
}

void TkvPaintBox::FillColor(TAlphaColor color) {
    // The copy has to be taken while the picture still holds the drawing; after Clear there would
    // be nothing left to bring back.
    DetachBackup();
    fdrawbmp->Clear(color);
}

// ------------------------------------------------------------ loading and saving

void TkvPaintBox::SaveToStream(TStream* Stream) {
    fdrawbmp->SaveToStream(Stream);
}

void TkvPaintBox::SaveToJPEGStream(TStream* Stream) {
    TBitmapCodecSaveParams params;
    params.Quality = 93;
    // The codec manager reports failure by its result, which is turned into an exception here.
    if (!TBitmapCodecManager::SaveToStream(Stream, fdrawbmp.get(), QStringLiteral(".jpg"), &params))
        throw EBitmapSavingFailed(QStringLiteral("Saving bitmap failed."));
}

void TkvPaintBox::SaveToFile(const QString& AFileName) {
    fdrawbmp->SaveToFile(AFileName);
}

void TkvPaintBox::LoadFromFile(const QString& AFileName) {
    // Loading into a temporary first means that a failed load raises before the picture or the
    // backup is touched.
    TBitmap loaded;
    loaded.LoadFromFile(AFileName);
    DetachBackup();
    fdrawbmp->Assign(&loaded);
}

void TkvPaintBox::LoadFromStream(TStream* Stream) {
    TBitmap loaded;
    loaded.LoadFromStream(Stream);
    fdrawbmp->Assign(&loaded);
    // Unlike a load from a file, a load from a stream takes the backup along, so the next resize
    // stretches the loaded picture.
    BackupFollowsPicture();
}

void TkvPaintBox::LoadFromBitmap(TBitmap* B) {
    if (!fdrawbmp || !B) return;
    DetachBackup();
    // The source and target rectangles are the same, so nothing is scaled: what exceeds the
    // picture is cut off, and a smaller bitmap leaves the rest of the picture as it was.
    const float w = float(B->Width()), h = float(B->Height());
    InPaintBoxScene(fdrawbmp->Canvas(),
                    [&](TCanvas& c) { c.DrawBitmap(B, TRectF(0, 0, w, h), TRectF(0, 0, w, h), 1); });
    InvalidateRect(fdrawrect);
}

void TkvPaintBox::SaveToBitmap(TBitmap* B) {
    if (B) B->Assign(fdrawbmp.get());
}

void TkvPaintBox::SaveToBitmap(TBitmap* B, int Width, int Height) {
    if (!B || B->Width() == 0 || !fdrawbmp) return;
    // The thumbnail is a new bitmap owned here; it is freed once B has taken its content.
    std::unique_ptr<TBitmap> thumbnail(fdrawbmp->CreateThumbnail(Width, Height));
    B->Assign(thumbnail.get());
}

KV_REFLECT(TkvPaintBox) {
    using P = TkvPaintBox;
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
    c.Property("ForegroundColor", &P::ForegroundColor, &P::SetForegroundColor);
    c.Property("BackgroundColor", &P::BackgroundColor, &P::SetBackgroundColor);
    c.Property("Thickness", &P::Thickness, &P::SetThickness);
    c.Property("FuncDraw", &P::FuncDraw, &P::SetFuncDraw);
    c.Property("NoFill", &P::NoFill, &P::SetNoFill);
    c.Property("BitmapStamp", &P::BitmapStamp, &P::SetBitmapStamp);
    c.Method("MouseLeave", &P::MouseLeave);
    c.Method("FillColor", &P::FillColor, {"color"});
    c.Method("StampBitmap", &P::StampBitmap, {"X", "Y", "B"});
    c.Method("StampText", &P::StampText, {"X", "Y", "F", "Text"});
    c.Method("SaveToStream", &P::SaveToStream, {"Stream"});
    c.Method("SaveToJPEGStream", &P::SaveToJPEGStream, {"Stream"});
    c.Method("SaveToFile", &P::SaveToFile, {"AFileName"});
    c.Method("LoadFromFile", &P::LoadFromFile, {"AFileName"});
    c.Method("LoadFromStream", &P::LoadFromStream, {"Stream"});
    c.Method("LoadFromBitmap", &P::LoadFromBitmap, {"B"});
    // The casts pick one overload each, since the bare name SaveToBitmap would be ambiguous.
    c.Method("SaveToBitmap", static_cast<void (P::*)(TBitmap*)>(&P::SaveToBitmap), {"B"});
    c.Method("SaveToBitmap", static_cast<void (P::*)(TBitmap*, int, int)>(&P::SaveToBitmap),
             {"B", "Width", "Height"});
}

} // namespace kv
