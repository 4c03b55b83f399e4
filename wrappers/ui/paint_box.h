#pragma once
// TkvPaintBox: a freehand drawing surface. The picture lives in an
// off-screen bitmap of the control's size that survives repaints; a
// gesture runs from a start point (pFrom) to the current point (pTo).
// Pen and stamp strokes are committed to the picture on every mouse move,
// one segment at a time; line, rectangle, ellipse and clear are only
// previewed while the control paints and committed on release, so a paint
// costs the picture plus at most one shape however long the drawing grew.
//
// A backup of the picture is stretched over it when the control changes
// size. The drawing operations keep the backup equal to the picture; a
// fill, a load from a file and a bitmap drawn onto the picture leave it
// behind on purpose, so the next resize brings back what was there
// before them.

#include "platform/ui/bitmap.h"
#include "platform/ui/brush.h"
#include "platform/ui/image.h"

#include <memory>

namespace kv {

class TCanvas;
class TFont;
class TStream;

enum TFunctionDraw : std::uint8_t {
    fdNone,
    fdPen,
    fdLine,
    fdRectangle,
    fdEllipse,
    fdFillBgr,
    fdBitmapStamp,
    fdPolyLine,
};
const TTypeInfo* KvTypeInfo(const TFunctionDraw*);

class TkvPaintBox : public TPaintBox {
    KV_OBJECT(TkvPaintBox, TPaintBox)
public:
    // The owner also becomes the parent, which the surface fills.
    explicit TkvPaintBox(TComponent* AOwner);
    ~TkvPaintBox() override;

    TAlphaColor ForegroundColor() const { return ffgColor; }
    void SetForegroundColor(TAlphaColor value);
    TAlphaColor BackgroundColor() const { return fbgColor; }
    void SetBackgroundColor(TAlphaColor value);
    float Thickness() const { return fThickness; }
    void SetThickness(float value);
    TFunctionDraw FuncDraw() const { return ffDraw; }
    void SetFuncDraw(TFunctionDraw value) { ffDraw = value; }
    bool NoFill() const { return fnofill; }
    void SetNoFill(bool value) { fnofill = value; }
    TBitmap* BitmapStamp() const { return fbmpstamp.get(); }
    // Keeps a copy; nil is ignored.
    void SetBitmapStamp(TBitmap* value);

    // Ends the gesture; a pending line, rectangle, ellipse or clear is
    // dropped.
    void MouseLeave();
    // Clears the picture to a colour (the backup stays as it was).
    void FillColor(TAlphaColor color);
    // B at its own size, centred on (X, Y).
    void StampBitmap(float X, float Y, TBitmap* B);
    // Text in the foreground colour, centred on (X - 25, Y - 20).
    void StampText(float X, float Y, TFont* F, const QString& Text);
    void SaveToStream(TStream* Stream);
    void SaveToJPEGStream(TStream* Stream);
    // The format follows the extension; an extension no codec writes raises.
    void SaveToFile(const QString& AFileName);
    // The file's or stream's picture, at its own size; an unreadable one
    // raises and leaves the picture as it was.
    void LoadFromFile(const QString& AFileName);
    void LoadFromStream(TStream* Stream);
    // B drawn unscaled at the top-left corner.
    void LoadFromBitmap(TBitmap* B);
    void SaveToBitmap(TBitmap* B);
    // A thumbnail of Width x Height into B, unless B is 0 wide.
    void SaveToBitmap(TBitmap* B, int Width, int Height);

    // The layer's and the tests' view: the picture and the two brushes.
    const TBitmap* Picture() const { return fdrawbmp.get(); }
    const TBrush* FillBrush() const { return fcbrush.get(); }
    const TStrokeBrush* StrokeBrush() const { return fcstroke.get(); }
    bool Drawing() const { return fDrawing; }

    void MouseDown(TMouseButton button, TShiftState shift, float x, float y) override;
    void MouseMove(TShiftState shift, float x, float y) override;
    void MouseUp(TMouseButton button, TShiftState shift, float x, float y) override;

protected:
    void DoPaint() override;
    // The resize notification is not passed on: the surface only refits
    // its picture.
    void Resize() override;

private:
    void DrawCurrentShape(TCanvas* C, bool withPicture);
    void StartDrawing(const TPointF& P);
    void FinishDrawing(const TPointF& P);
    // The pen's and the stamp's per-move commit.
    void CommitSegment();
    bool Designing() const { return HasState(csDesigning); }
    // The backup as a picture of its own, before the picture moves on
    // without it.
    void DetachBackup();
    void BackupFollowsPicture() { FBackupIsPicture = true; }

    bool fDrawing = false;
    std::unique_ptr<TBitmap> fbmpstamp;
    TFunctionDraw ffDraw = fdPen;
    std::unique_ptr<TBitmap> fdrawbmp;
    std::unique_ptr<TBitmap> forigbmp;
    TRectF fdrawrect;
    TPointF pFrom{-1, -1};
    TPointF pTo{-1, -1};
    float fThickness = 1;
    TAlphaColor ffgColor = TAlphaColors::Null;
    TAlphaColor fbgColor = TAlphaColors::Null;
    bool fnofill = false;
    std::unique_ptr<TBrush> fcbrush;
    std::unique_ptr<TStrokeBrush> fcstroke;
    bool MouseMoved = false;
    bool MouseDowned = false;
    // The backup equals the picture: it is copied only when the two part,
    // so committing a segment never copies the whole picture.
    bool FBackupIsPicture = false;
};

} // namespace kv
