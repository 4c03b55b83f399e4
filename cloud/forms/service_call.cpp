/*
 * Puts one exception boundary round a screen's cloud call, turning a std::exception into a log
 * entry, a message to the user and false.
 */
#include "cloud/forms/service_call.h"

#include "platform/base/app_log.h"
#include "platform/base/localization.h"
#include "platform/ui/dialogs.h"

#include <exception>

namespace kv {

bool RunServiceCall(const QString& ASource, const std::function<void()>& ACall) {
    try {
        // An exception not derived from std::exception passes on to the caller.
        ACall();
        return true;
    } catch (const std::exception& e) {
        LogError(ASource, QString::fromUtf8(e.what()));
    }
    ShowMessage(LocalizeText(
        QStringLiteral("The service did not answer as expected|Hizmet beklendiği gibi yanıt vermedi")));
    return false;
}

} // namespace kv
