#pragma once
// TkvPythonEngine: the component through which scripts and the Python form
// run Python. It makes the bridge's engine and input/output object when it
// is created and loads the Python runtime at once, so a machine without
// one makes the creation fail (EDLLLoadError). ExecScript runs a text
// under the file name "<string>" in the engine's own namespace, which
// lasts from one run to the next; a Python error raises EPythonError.

#include "platform/rtl/component.h"
#include "platform/rtl/object_ref.h"

#include <QString>

namespace kv {

class TPythonEngine;
class TPythonGUIInputOutput;

class TkvPythonEngine : public TComponent {
    KV_OBJECT(TkvPythonEngine, TComponent)
public:
    explicit TkvPythonEngine(TComponent* AOwner);
    ~TkvPythonEngine() override;

    // Always the empty text.
    QString ExecScript(const QString& pyScript);

    TPythonEngine* PyEngine() const { return fPyEngine; }
    void SetPyEngine(TPythonEngine* value);
    TPythonGUIInputOutput* PyInputOutput() const { return fPyInputOutput; }
    void SetPyInputOutput(TPythonGUIInputOutput* value);

    // Its own, or one a script set while that lives; it frees only its own.
    TDefaultedRef<TPythonEngine> fPyEngine;
    TDefaultedRef<TPythonGUIInputOutput> fPyInputOutput;
    // The bridge's object wrapper and module: released when present; this
    // client makes neither.
    TComponent* fPyWrapper = nullptr;
    TComponent* fPyModule = nullptr;

private:
    TPythonEngine* FOwnEngine = nullptr;
    TPythonGUIInputOutput* FOwnInputOutput = nullptr;
};

} // namespace kv
