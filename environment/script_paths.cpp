/*
 * Works on a copy, so the caller's path keeps its backslashes.
 */
#include "environment/script_paths.h"

namespace kv {

QString ScriptPath(const QString& APath) {
    QString path = APath;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return path;
}

} // namespace kv
