#pragma once
// Taking a photo with the machine's camera: the first video input, through
// Qt Multimedia. The picture source can be replaced (tests hand out
// pictures of their own); without a camera a short message is shown and
// nothing is taken.

#include <QImage>
#include <QString>
#include <functional>

namespace kv {

class TBitmap;

class TPictureSource {
public:
    using TTaken = std::function<void(const QImage& picture)>;
    using TFailed = std::function<void(const QString& reason)>;
    virtual ~TPictureSource() = default;
    // Calls taken with the picture, or failed with a reason, exactly once;
    // it may do so before it returns.
    virtual void TakePicture(const TTaken& taken, const TFailed& failed) = 0;
};

// The source in use (the camera unless another was installed); returns the
// previous one. The source is not owned; nil restores the camera.
TPictureSource* SetPictureSource(TPictureSource* source);
TPictureSource* PictureSource();

// Takes a photo and hands it to didFinish as a bitmap that lives for the
// call; a failure shows its reason in a message and calls nothing.
void TakePhotoFromCamera(const std::function<void(TBitmap* Image)>& didFinish);

} // namespace kv
