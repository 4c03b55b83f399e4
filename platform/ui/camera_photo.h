#pragma once
// One photo from the machine's first camera (Qt Multimedia), or none when
// there is no camera or it gave no picture within a few seconds. The wait
// keeps the event loop going.

#include <QImage>
#include <optional>

namespace kv {

std::optional<QImage> TakeCameraPhoto();

} // namespace kv
