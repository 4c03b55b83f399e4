/*
 * Wires a Python engine to an input/output object and runs script text through whichever engine
 * the component currently refers to. The public references can be pointed elsewhere, while the
 * private pointers keep the two objects made here for the destructor.
 */
#include "shell/kavrena_python_engine.h"

#include "platform/python/python_engine.h"
#include "platform/python/python_input_output.h"
#include "platform/rtl/reflection_builder.h"
#include "platform/rtl/string_list.h"

namespace kv {

TkvPythonEngine::TkvPythonEngine(TComponent* AOwner) : TComponent(AOwner) {
    FOwnEngine = new TPythonEngine(this);
    fPyEngine.SetDefault(FOwnEngine);
    fPyEngine->SetUseLastKnownVersion(true);
    FOwnInputOutput = new TPythonGUIInputOutput(this);
    fPyInputOutput.SetDefault(FOwnInputOutput);
    // Output is connected before LoadDll, so it has somewhere to go from the moment the runtime is
    // loaded.
    fPyEngine->SetIO(fPyInputOutput);
    fPyEngine->LoadDll();
}

TkvPythonEngine::~TkvPythonEngine() {
    // The engine first: once it is gone, no thread of its code delivers
    // output to the input/output object any more.
    FreeAndNil(FOwnEngine);
    // Both pointers start as null, and FreeAndNil then does nothing.
    FreeAndNil(fPyWrapper);
    FreeAndNil(fPyModule);
    FreeAndNil(FOwnInputOutput);
}

void TkvPythonEngine::SetPyEngine(TPythonEngine* value) {
    // Redirects the reference only: FOwnEngine still holds the engine made in the constructor,
    // which the destructor frees.
    fPyEngine = value;
}

void TkvPythonEngine::SetPyInputOutput(TPythonGUIInputOutput* value) {
    fPyInputOutput = value;
}

QString TkvPythonEngine::ExecScript(const QString& pyScript) {
    TStringList lines;
    lines.SetText(pyScript);
    // The engine takes the script as a list of lines; the list is local and lives just for this
    // call.
    fPyEngine->ExecStrings(&lines, QStringLiteral("<string>"));
    return QString();
}

KV_REFLECT(TkvPythonEngine) {
    using F = TkvPythonEngine;
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
    c.Field("fPyEngine", &F::fPyEngine, mvPublished);
    c.Field("fPyInputOutput", &F::fPyInputOutput, mvPublished);
    c.Field("fPyWrapper", &F::fPyWrapper, mvPublished);
    c.Field("fPyModule", &F::fPyModule, mvPublished);
    c.Property("PyEngine", &F::PyEngine, &F::SetPyEngine);
    c.Property("PyInputOutput", &F::PyInputOutput, &F::SetPyInputOutput);
    c.Method("ExecScript", &F::ExecScript, {"pyScript"});
}

} // namespace kv
