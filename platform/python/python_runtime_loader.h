#pragma once
// Finding and opening the Python runtime: a plugin per runtime version
// ("libkv_python3.11.so", built on Debian's libpython3.11), so that only
// the plugin links libpython and a client without Python installed starts
// all the same. The first plugin opened serves the whole process (one
// interpreter per process) and stays open.

#include <QString>
#include <QStringList>

struct KvPythonPlugin;

namespace kv {

// The plugin files of the runtime versions there are plugins for, newest
// first.
QStringList KnownPythonPluginNames();
// Where plugins are looked for when an engine names no folder: the
// installation's setting [Python] PluginFolder (variable
// KV_PYTHON_PLUGIN_DIR), else the program's folder.
QString PythonPluginFolder();
// Opens the plugin file and starts its interpreter; the open plugin when
// one is and the file exists. Raises EDLLLoadError with the reason when it
// cannot.
const KvPythonPlugin* OpenPythonPlugin(const QString& fileName);
// The open plugin; nil before the first OpenPythonPlugin succeeded.
const KvPythonPlugin* OpenedPythonPlugin();

} // namespace kv
