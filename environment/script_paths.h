#pragma once
// Paths as project scripts write them: projects made on Windows separate
// folders with "\", which this platform reads as "/".

#include <QString>

namespace kv {

// The path with every "\" read as "/".
QString ScriptPath(const QString& APath);

} // namespace kv
