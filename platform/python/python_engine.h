#pragma once
// TPythonEngine: the Python bridge's engine. LoadDll opens the Python
// runtime (the plugin that embeds Debian's interpreter, see
// python_runtime_loader.h) and starts the process's one interpreter; each
// engine then runs code in a namespace of its own, so names defined by one
// run are there for the next run of the same engine and for no other
// engine. What the code prints (also from threads it started, after the
// run has returned) goes to the engine's IO object until the engine is
// destroyed, and never after.
//
// Python code runs with the rights of the user who runs the client, as
// scripts do.

#include "platform/python/python_errors.h"
#include "platform/rtl/component.h"

#include <QString>

struct KvPyContext;

namespace kv {

class TPythonInputOutput;
class TStrings;

class TPythonEngine : public TComponent {
    KV_OBJECT(TPythonEngine, TComponent)
public:
    explicit TPythonEngine(TComponent* AOwner);
    ~TPythonEngine() override;

    // The runtime's file and folder. Empty: the installed runtime's plugin,
    // in the folder the installation's settings name.
    const QString& DllName() const { return FDllName; }
    void SetDllName(const QString& value) { FDllName = value; }
    const QString& DllPath() const { return FDllPath; }
    void SetDllPath(const QString& value) { FDllPath = value; }
    // Loaded from form text: load the runtime once the engine is read.
    bool AutoLoad() const { return FAutoLoad; }
    void SetAutoLoad(bool value) { FAutoLoad = value; }
    // Without a DllName: the newest runtime version that a plugin exists
    // for; off, the default (newest known) version only.
    bool UseLastKnownVersion() const { return FUseLastKnownVersion; }
    void SetUseLastKnownVersion(bool value) { FUseLastKnownVersion = value; }

    // Raises EDLLLoadError when there is no loadable runtime. Loading again
    // does nothing.
    void LoadDll();
    bool IsHandleValid() const { return FContext != nullptr; }
    // The runtime's version ("3.11.2"); empty before LoadDll.
    QString Version() const;

    TPythonInputOutput* IO() const { return FIO; }
    void SetIO(TPythonInputOutput* value);

    // Runs the lines as one Python text under the file name. A Python error
    // raises EPythonError "<type>: <message> (line <n>)" after its traceback
    // went to the output; what the code printed before it stays printed.
    void ExecStrings(TStrings* strings, const QString& fileName);
    void ExecString(const QString& command, const QString& fileName = QStringLiteral("<string>"));
    // str() of the expression's value.
    QString EvalStringAsStr(const QString& command);

    void Loaded() override;
    void Notification(TComponent* component, TOperation operation) override;

private:
    KvPyContext* LoadedContext();
    // Output written by the engine's code, on the writing thread.
    static void ReceiveOutput(void* engine, const char16_t* text, std::size_t length);
    void RaisePythonError(const TPythonErrorInfo& error);

    QString FDllName;
    QString FDllPath;
    bool FAutoLoad = true;
    bool FUseLastKnownVersion = true;
    TPythonInputOutput* FIO = nullptr;
    KvPyContext* FContext = nullptr;
};

} // namespace kv
