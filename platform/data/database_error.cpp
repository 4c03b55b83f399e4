/*
 * Throws on both paths; a null or unnamed component leaves the message without a prefix.
 */
#include "platform/data/database_error.h"

namespace kv {

void DatabaseError(const QString& message, const TComponent* component) {
    if (component && !component->Name().isEmpty())
        throw EDatabaseError(component->Name() + QStringLiteral(": ") + message);
    throw EDatabaseError(message);
}

} // namespace kv
