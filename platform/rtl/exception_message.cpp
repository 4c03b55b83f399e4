/*
 * Rethrows the held exception to select its text by type; Exception is caught before
 * std::exception, its base, to keep its own Message.
 */
#include "platform/rtl/exception_message.h"

#include "platform/rtl/exceptions.h"

namespace kv {

QString ExceptionMessage(std::exception_ptr AError) {
    if (!AError) return QString();
    try {
        std::rethrow_exception(AError);
    } catch (const Exception& e) {
        return e.Message();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}

} // namespace kv
