/*
 * Runs Python text for an engine component and brings its output and errors back. LoadDll picks a
 * plugin file and opens a context in it, at the latest when the first run asks LoadedContext for
 * one; later runs reuse that context. Printed text returns through ReceiveOutput on the printing
 * thread, while an error is gathered in a TPythonErrorInfo and thrown after the plugin call has
 * returned. One process-wide lock covers the IO links; it must be free while the plugin runs code,
 * because ReceiveOutput takes it.
 */
#include "platform/python/python_engine.h"

#include "platform/python/python_input_output.h"
#include "platform/python/python_plugin_abi.h"
#include "platform/python/python_runtime_loader.h"
#include "platform/rtl/reflection_builder.h"
#include "platform/rtl/string_list.h"

#include <QDir>
#include <QFile>
#include <mutex>

namespace kv {

namespace {

// Guards every engine's IO link against the threads that write output.
std::mutex gPythonOutputLock;

// The strings are copied, so the plugin's buffers need to last only for this call.
void ReceivePythonError(void* receiver, const char* type, const char* message, int line, const char* traceback) {
    auto* error = static_cast<TPythonErrorInfo*>(receiver);
    error->Type = QString::fromUtf8(type);
    error->Message = QString::fromUtf8(message);
    error->Line = line;
    error->Traceback = QString::fromUtf8(traceback);
}

void ReceivePythonText(void* receiver, const char* text, std::size_t length) {
    *static_cast<QString*>(receiver) = QString::fromUtf8(text, static_cast<qsizetype>(length));
}

} // namespace

QString PythonErrorMessage(const TPythonErrorInfo& error) {
    QString message = error.Message.isEmpty() ? error.Type : error.Type + QStringLiteral(": ") + error.Message;
    if (error.Line > 0) message += QStringLiteral(" (line %1)").arg(error.Line);
    return message;
}

TPythonEngine::TPythonEngine(TComponent* AOwner) : TComponent(AOwner) {}

// The context is closed without holding the output lock, since a thread inside ReceiveOutput needs
// that lock to finish. A set FContext implies an open plugin, so the pointer needs no check.
TPythonEngine::~TPythonEngine() {
    // Threads of the engine's code may still print: from here on their
    // output is dropped.
    if (FContext) OpenedPythonPlugin()->CloseContext(FContext);
    FContext = nullptr;
    // Also takes the engine off the IO object's notification list, which would otherwise keep a
    // pointer to a destroyed engine.
    SetIO(nullptr);
}

void TPythonEngine::LoadDll() {
    if (FContext) return;
    const QString folder = FDllPath.isEmpty() ? PythonPluginFolder() : FDllPath;
    QStringList names = FDllName.isEmpty() ? KnownPythonPluginNames() : QStringList{FDllName};
    // Without the switch only the default runtime, the first known one.
    if (!FUseLastKnownVersion) names = names.mid(0, 1);
    // The newest one that is there; without any, the error names the first.
    QString file = QDir(folder).filePath(names.value(0));
    for (const QString& name : names)
        if (QFile::exists(QDir(folder).filePath(name))) {
            file = QDir(folder).filePath(name);
            break;
        }
    const KvPythonPlugin* plugin = OpenPythonPlugin(file);
    // If opening throws, FContext stays null and a later call tries again. The plugin passes this
    // pointer back to ReceiveOutput, so the context must be closed before the engine goes.
    FContext = plugin->OpenContext(&TPythonEngine::ReceiveOutput, this);
}

QString TPythonEngine::Version() const {
    const KvPythonPlugin* plugin = OpenedPythonPlugin();
    // Another engine may have opened the plugin already, so this engine's own context is checked
    // too.
    return plugin && FContext ? QString::fromLatin1(plugin->Version()) : QString();
}

// The link and its notification change together under the lock, so a writing thread sees either
// the old object or the new one. The engine does not own the object.
void TPythonEngine::SetIO(TPythonInputOutput* value) {
    std::lock_guard<std::mutex> lock(gPythonOutputLock);
    if (FIO == value) return;
    if (FIO) FIO->RemoveFreeNotification(this);
    FIO = value;
    if (FIO) FIO->FreeNotification(this);
}

void TPythonEngine::Notification(TComponent* component, TOperation operation) {
    TComponent::Notification(component, operation);
    if (operation != opRemove) return;
    // Waits for a Write in progress on another thread before the link is cleared.
    std::lock_guard<std::mutex> lock(gPythonOutputLock);
    if (component == FIO) FIO = nullptr;
}

void TPythonEngine::Loaded() {
    TComponent::Loaded();
    if (FAutoLoad && !HasState(csDesigning)) LoadDll();
}

KvPyContext* TPythonEngine::LoadedContext() {
    if (!FContext) LoadDll();
    return FContext;
}

void TPythonEngine::ReceiveOutput(void* engine, const char16_t* text, std::size_t length) {
    auto* self = static_cast<TPythonEngine*>(engine);
    std::lock_guard<std::mutex> lock(gPythonOutputLock);
    // The QString copies the text. Without an IO object the output is dropped.
    if (self->FIO) self->FIO->Write(QString(reinterpret_cast<const QChar*>(text), static_cast<qsizetype>(length)));
}

// Callers flush the run's own output first, so the traceback starts on a fresh line. Without an IO
// object the traceback is lost, as the exception carries only the short message.
void TPythonEngine::RaisePythonError(const TPythonErrorInfo& error) {
    {
        std::lock_guard<std::mutex> lock(gPythonOutputLock);
        if (FIO && !error.Traceback.isEmpty()) {
            FIO->Write(error.Traceback);
            FIO->FlushPendingLine();
        }
    }
    throw EPythonError(PythonErrorMessage(error));
}

void TPythonEngine::ExecStrings(TStrings* strings, const QString& fileName) {
    QStringList lines;
    for (int i = 0; strings && i < strings->Count(); ++i) lines << strings->Strings(i);
    ExecString(lines.join(u'\n'), fileName);
}

void TPythonEngine::ExecString(const QString& command, const QString& fileName) {
    KvPyContext* context = LoadedContext();
    TPythonErrorInfo error;
    const KvPyErrorSink sink{&error, &ReceivePythonError};
    // The temporary UTF-8 arrays live until the end of this full expression, so the pointers hold
    // for the whole call.
    const int failed = OpenedPythonPlugin()->Exec(context, command.toUtf8().constData(),
                                                   fileName.toUtf8().constData(), &sink);
    {
        // A last line printed without its break ends with the run.
        std::lock_guard<std::mutex> lock(gPythonOutputLock);
        // This comes before the error is raised, so that a partial line is delivered ahead of the
        // traceback.
        if (FIO) FIO->FlushPendingLine();
    }
    if (failed) RaisePythonError(error);
}

QString TPythonEngine::EvalStringAsStr(const QString& command) {
    KvPyContext* context = LoadedContext();
    TPythonErrorInfo error;
    const KvPyErrorSink sink{&error, &ReceivePythonError};
    QString result;
    const int failed = OpenedPythonPlugin()->EvalStr(context, command.toUtf8().constData(), &ReceivePythonText,
                                                      &result, &sink);
    {
        std::lock_guard<std::mutex> lock(gPythonOutputLock);
        if (FIO) FIO->FlushPendingLine();
    }
    if (failed) RaisePythonError(error);
    return result;
}

KV_REFLECT(TPythonEngine) {
    using F = TPythonEngine;
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
    c.Published("DllName", &F::DllName, &F::SetDllName);
    c.Published("DllPath", &F::DllPath, &F::SetDllPath);
    // The defaults here repeat the field initializers in the class; change both together.
    c.Published("AutoLoad", &F::AutoLoad, &F::SetAutoLoad).Default(true);
    c.Published("UseLastKnownVersion", &F::UseLastKnownVersion, &F::SetUseLastKnownVersion).Default(true);
    c.Published("IO", &F::IO, &F::SetIO);
    c.Property("IsHandleValid", &F::IsHandleValid);
    c.Property("Version", &F::Version);
    c.Method("LoadDll", &F::LoadDll);
    c.Method("ExecStrings", &F::ExecStrings, {"Strings", "FileName"});
    // The lambda leaves the file name at its C++ default, so this method takes the command alone.
    c.Method("ExecString", [](F* self, const QString& Command) { self->ExecString(Command); }, {"Command"});
    c.Method("EvalStringAsStr", &F::EvalStringAsStr, {"Command"});
}

} // namespace kv
