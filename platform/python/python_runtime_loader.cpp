/*
 * Locates the plugin file, opens it and starts its interpreter. OpenPythonPlugin publishes the
 * plugin in gPythonPlugin only after the entry point, the ABI number and the start have all
 * succeeded; from then on callers get that same pointer.
 */
#include "platform/python/python_runtime_loader.h"

#include "platform/python/python_errors.h"
#include "platform/python/python_plugin_abi.h"
#include "platform/rtl/settings_file.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <dlfcn.h>
#include <mutex>

namespace kv {

namespace {

std::mutex gPythonPluginLock;
const KvPythonPlugin* gPythonPlugin = nullptr;

void ReceivePythonStartFailure(void* receiver, const char* text, std::size_t length) {
    *static_cast<QString*>(receiver) = QString::fromUtf8(text, static_cast<qsizetype>(length));
}

[[noreturn]] void RaisePythonLoadError(const QString& fileName, const QString& reason) {
    // Both values are filled in by one arg call, so a "%2" inside the file name is not taken for a
    // placeholder.
    throw EDLLLoadError(QStringLiteral("The Python runtime could not be loaded from \"%1\": %2").arg(fileName, reason));
}

} // namespace

QStringList KnownPythonPluginNames() {
    // Keep the newest first: LoadDll treats the first entry as the default and names it when no
    // file is found.
    return {QStringLiteral("libkv_python3.11.so")};
}

QString PythonPluginFolder() {
    QSettings settings(InstallationSettingsFile(), QSettings::IniFormat);
    settings.beginGroup(QStringLiteral("Python"));
    // applicationDirPath needs an application object; without one the current folder stands in.
    const QString program = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
    return InstallationSetting(settings, "PluginFolder", "KV_PYTHON_PLUGIN_DIR", program);
}

const KvPythonPlugin* OpenPythonPlugin(const QString& fileName) {
    // An engine whose runtime is not there fails also once another engine
    // has started the interpreter.
    if (!QFile::exists(fileName)) RaisePythonLoadError(fileName, QStringLiteral("no such file"));
    // Held through the start, so two engines loading at once cannot both start the interpreter.
    std::lock_guard<std::mutex> lock(gPythonPluginLock);
    if (gPythonPlugin) return gPythonPlugin;
    // Global symbols: the runtime's extension modules, opened later by the
    // interpreter, find libpython's symbols through the plugin.
    void* handle = dlopen(QFile::encodeName(fileName).constData(), RTLD_NOW | RTLD_GLOBAL);
    if (!handle) RaisePythonLoadError(fileName, QString::fromLocal8Bit(dlerror()));
    auto entry = reinterpret_cast<KvPythonPluginEntry>(dlsym(handle, KV_PYTHON_PLUGIN_ENTRY));
    const KvPythonPlugin* plugin = entry ? entry() : nullptr;
    // The ABI number is checked before any function pointer is used, since another ABI may lay the
    // table out differently.
    if (!plugin || plugin->Abi != KV_PYTHON_PLUGIN_ABI) {
        dlclose(handle);
        RaisePythonLoadError(fileName, QStringLiteral("not a Python runtime plugin of this client"));
    }
    QString failure;
    // The throw leaves gPythonPlugin null, so a later call runs these steps again.
    if (plugin->Start(&ReceivePythonStartFailure, &failure) != 0) RaisePythonLoadError(fileName, failure);
    gPythonPlugin = plugin;
    return plugin;
}

const KvPythonPlugin* OpenedPythonPlugin() {
    std::lock_guard<std::mutex> lock(gPythonPluginLock);
    return gPythonPlugin;
}

} // namespace kv
