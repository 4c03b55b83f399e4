/*
 * Answers a sensor-choosing event: the index of the first sensor that offers the wanted reading,
 * tilt or heading, goes into ChoseSensorIndex; otherwise the user sees a message.
 */
#include "shell/forms/basis_form.h"

#include "platform/ui/dialogs.h"

namespace kv {

void TFrmKavrenaBasisForm::FormOrientationSensorSensorChoosing(TObject*,
                                                               const TOrientationSensorArray& Sensors,
                                                               int& ChoseSensorIndex) {
    const bool tilt = FormOrientationSensorType == ostTilt;
    const auto wanted =
        tilt ? TCustomOrientationSensorProperty::TiltX : TCustomOrientationSensorProperty::HeadingX;
    for (std::size_t i = 0; i < Sensors.size(); ++i) {
        if (Sensors[i].AvailableProperties.Contains(wanted)) {
            ChoseSensorIndex = int(i);
            return;
        }
    }
    // Reached only without a match, an empty array included; ChoseSensorIndex then keeps the
    // caller's value.
    ShowMessage(tilt ? QStringLiteral("Inclinometer not available")
                     : QStringLiteral("Compass not available"));
}

} // namespace kv
