#include "platform/ui/camera_capture.h"

#include "platform/ui/bitmap.h"
#include "platform/ui/dialogs.h"

#include <QCamera>
#include <QCameraDevice>
#include <QImageCapture>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QObject>
#include <memory>

namespace kv {

namespace {

// One capture on the first video input: the camera starts, takes one
// picture when it is ready, and the session is deleted afterwards.
class TQtCameraSource final : public TPictureSource {
public:
    void TakePicture(const TTaken& taken, const TFailed& failed) override {
        const QList<QCameraDevice> inputs = QMediaDevices::videoInputs();
        if (inputs.isEmpty()) {
            failed(QStringLiteral("No camera found"));
            return;
        }
        struct TSession {
            QMediaCaptureSession Session;
            QCamera Camera;
            QImageCapture Capture;
            bool Done = false;
            explicit TSession(const QCameraDevice& device) : Camera(device) {
                Session.setCamera(&Camera);
                Session.setImageCapture(&Capture);
            }
        };
        auto* s = new TSession(inputs.first());
        const auto finish = [s](const std::function<void()>& report) {
            if (s->Done) return;
            s->Done = true;
            s->Camera.stop();
            report();
            QMetaObject::invokeMethod(
                &s->Capture, [s] { delete s; }, Qt::QueuedConnection);
        };
        QObject::connect(&s->Capture, &QImageCapture::readyForCaptureChanged, &s->Capture, [s](bool ready) {
            if (ready && !s->Done) s->Capture.capture();
        });
        QObject::connect(&s->Capture, &QImageCapture::imageCaptured, &s->Capture,
                         [finish, taken](int, const QImage& image) { finish([&] { taken(image); }); });
        QObject::connect(&s->Capture, &QImageCapture::errorOccurred, &s->Capture,
                         [finish, failed](int, QImageCapture::Error, const QString& text) {
                             finish([&] { failed(text.isEmpty() ? QStringLiteral("The camera failed") : text); });
                         });
        QObject::connect(&s->Camera, &QCamera::errorOccurred, &s->Camera,
                         [finish, failed](QCamera::Error, const QString& text) {
                             finish([&] { failed(text.isEmpty() ? QStringLiteral("The camera failed") : text); });
                         });
        s->Camera.start();
    }
};

TPictureSource* CameraSource() {
    static TQtCameraSource camera;
    return &camera;
}

TPictureSource*& CurrentPictureSource() {
    static TPictureSource* current = CameraSource();
    return current;
}

} // namespace

TPictureSource* SetPictureSource(TPictureSource* source) {
    TPictureSource*& current = CurrentPictureSource();
    TPictureSource* previous = current;
    current = source ? source : CameraSource();
    return previous;
}

TPictureSource* PictureSource() {
    return CurrentPictureSource();
}

void TakePhotoFromCamera(const std::function<void(TBitmap* Image)>& didFinish) {
    PictureSource()->TakePicture(
        [didFinish](const QImage& picture) {
            if (!didFinish) return;
            TBitmap bitmap;
            bitmap.SetImage(picture);
            didFinish(&bitmap);
        },
        [](const QString& reason) { TDialogService::ShowMessage(reason); });
}

} // namespace kv
