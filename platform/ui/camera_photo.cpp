#include "platform/ui/camera_photo.h"

#include <QCamera>
#include <QEventLoop>
#include <QImageCapture>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QTimer>

namespace kv {

namespace {
// Long enough for a camera to start and expose; a broken one must not hang
// the action.
constexpr int kCameraPhotoTimeoutMs = 8000;
} // namespace

std::optional<QImage> TakeCameraPhoto() {
    const QList<QCameraDevice> inputs = QMediaDevices::videoInputs();
    if (inputs.isEmpty()) return std::nullopt;
    QCamera camera(inputs.first());
    QImageCapture capture;
    QMediaCaptureSession session;
    session.setCamera(&camera);
    session.setImageCapture(&capture);

    std::optional<QImage> photo;
    QEventLoop loop;
    QObject::connect(&capture, &QImageCapture::imageCaptured, &loop, [&](int, const QImage& image) {
        photo = image;
        loop.quit();
    });
    QObject::connect(&capture, &QImageCapture::errorOccurred, &loop, [&] { loop.quit(); });
    QObject::connect(&camera, &QCamera::errorOccurred, &loop, [&] { loop.quit(); });
    // The first capture as soon as the camera can take one.
    QObject::connect(&capture, &QImageCapture::readyForCaptureChanged, &loop, [&](bool ready) {
        if (ready && !photo) capture.capture();
    });
    QTimer::singleShot(kCameraPhotoTimeoutMs, &loop, &QEventLoop::quit);
    camera.start();
    if (capture.isReadyForCapture()) capture.capture();
    if (!photo) loop.exec();
    camera.stop();
    if (photo && photo->isNull()) photo.reset();
    return photo;
}

} // namespace kv
