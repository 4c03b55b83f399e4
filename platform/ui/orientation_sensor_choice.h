#pragma once
// What an orientation sensor hands its sensor-choosing handler: each of
// the machine's orientation sensors with the readings it offers. The
// handler answers with the index of the one to use, or leaves the index
// as it came.

#include "platform/rtl/method.h"
#include "platform/rtl/reflection_types.h"

#include <QString>
#include <vector>

namespace kv {

enum class TCustomOrientationSensorProperty : std::uint8_t {
    TiltX,
    TiltY,
    TiltZ,
    HeadingX,
    HeadingY,
    HeadingZ
};
using TCustomOrientationSensorProperties = TSet<TCustomOrientationSensorProperty, 1>;

struct TOrientationSensorInfo {
    QString Identifier;
    TCustomOrientationSensorProperties AvailableProperties;
};
using TOrientationSensorArray = std::vector<TOrientationSensorInfo>;

using TOrientationSensorChoosingEvent =
    Event<void(TObject* Sender, const TOrientationSensorArray& Sensors, int& ChoseSensorIndex)>;

} // namespace kv
