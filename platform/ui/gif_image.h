#pragma once
// TGIFImage: shows the GIF in its TGIFData and plays its frames on a
// timer, each for its own delay divided by Speed, again from the start
// while Loop is on. The timer and the clock that times a frame's
// rendering are the timer service's (timer.h), so tests move them by hand.
//
// Play starts with a 1 ms tick, so the frame shown when playing starts is
// replaced almost at once. Loading, assigning or clearing the data stops
// playback at frame 0; AutoPlay starts it again only when the control is
// loaded from a form or becomes visible.

#include "platform/ui/brush.h"
#include "platform/ui/control.h"
#include "platform/ui/gif_data.h"

#include <memory>

namespace kv {

class TBitmap;
class TGIFImage;
class TTimer;

// The data of a TGIFImage: every change reaches the control.
class TGIFImageData : public TGIFData {
    KV_OBJECT(TGIFImageData, TGIFData)
public:
    explicit TGIFImageData(TGIFImage* AImage) : FImage(AImage) {}

protected:
    void Changed() override;

private:
    TGIFImage* FImage;
};

class TGIFImage : public TControl {
    KV_OBJECT(TGIFImage, TControl)
public:
    explicit TGIFImage(TComponent* AOwner);
    ~TGIFImage() override;

    void LoadFromStream(TStream* AStream);
    void LoadFromFile(const QString& AFilename);
    void SaveToStream(TStream* AStream);
    void SaveToFile(const QString& AFilename);

    // Needs two frames or more; not at design time.
    void Play();
    void Stop();
    bool IsPlaying() const;
    void SetIsPlaying(bool value);

    bool AutoPlay() const { return FAutoPlay; }
    void SetAutoPlay(bool value) { FAutoPlay = value; }
    int ActiveFrame() const { return FActiveFrame; }
    // Clamped to the frames, rendered and shown (only stored while loading).
    void SetActiveFrame(int value);
    bool DisableInterpolation() const { return FDisableInterpolation; }
    void SetDisableInterpolation(bool value);
    TBrush* Fill() const { return FFill.get(); }
    void SetFill(TBrush* value) { FFill->Assign(value); }
    TGIFImageData* GIFData() const { return FGIFData.get(); }
    void SetGIFData(TGIFData* value) { FGIFData->Assign(value); }
    bool Loop() const { return FLoop; }
    void SetLoop(bool value) { FLoop = value; }
    // Never below 0.1.
    float Speed() const { return FSpeed; }
    void SetSpeed(float value);
    TImageWrapMode WrapMode() const { return FWrapMode; }
    void SetWrapMode(TImageWrapMode value);
    // The composed current frame; writing copies the given bitmap.
    TBitmap* Bitmap() const { return FBitmap.get(); }
    void SetBitmap(TBitmap* value);
    bool IsEmpty() const { return FGIFData->IsEmpty(); }

    TNotifyEvent OnPlay;
    TNotifyEvent OnStop;
    TNotifyEvent OnChange;

    void Loaded() override;

protected:
    friend class TGIFImageData;
    virtual void GIFDataChanged();
    virtual void DoPlay();
    virtual void DoStop();
    virtual void DoChange();
    void Paint() override;
    void VisibleChanged() override;
    // The next frame, and the wait for the one after it.
    void PlayerTick(TObject* Sender);

private:
    void ShowActiveFrame();
    void FillChanged(TObject*) { Repaint(); }

    bool FDisableInterpolation = false;
    int FScaleChangedId = 0;
    bool FAutoPlay = true;
    TImageWrapMode FWrapMode = TImageWrapMode::Fit;
    float FSpeed = 1;
    float FScreenScale = 1;
    std::unique_ptr<TBitmap> FBitmap;
    std::unique_ptr<TBrush> FFill;
    std::unique_ptr<TGIFImageData> FGIFData;
    std::unique_ptr<TTimer> FPlayer;
    bool FLoop = true;
    int FActiveFrame = 0;
};

// Where a picture of size picture (logical units) is drawn in box for a
// wrap mode, snapped to device pixels of screenScale where the mode says
// so. For Tile, the first tile; Original and Tile are cut at the box.
TRectF GIFImageWrapRect(TImageWrapMode mode, const TSizeF& picture, const TRectF& box, float screenScale = 1);

} // namespace kv
