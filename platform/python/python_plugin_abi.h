#pragma once
// The interface between the Python bridge (python_engine.h) and the plugin
// that embeds the interpreter (plugin/): plain functions over UTF-8 and
// UTF-16 buffers, so that the plugin links nothing of ours and nothing of
// ours links libpython. The bridge opens the plugin when the first engine
// loads its runtime and keeps it for the life of the process.
//
// A context is one engine's namespace (its own globals). Every function
// takes the interpreter's lock itself and may be called from any thread.

#include <cstddef>

extern "C" {

#define KV_PYTHON_PLUGIN_ABI 1
#define KV_PYTHON_PLUGIN_ENTRY "kv_python_plugin"

struct KvPyContext;

// What code of a context wrote to sys.stdout or sys.stderr, as written
// (not split into lines), in UTF-16 code units.
typedef void (*KvPyWriteProc)(void* target, const char16_t* text, size_t length);
// Receives a UTF-8 text.
typedef void (*KvPyTextProc)(void* receiver, const char* text, size_t length);

// Receives a Python error: the exception's type name, its message, the
// line of the run text it came from (0 when unknown) and the formatted
// traceback, all UTF-8.
struct KvPyErrorSink {
    void* Receiver;
    void (*Set)(void* receiver, const char* type, const char* message, int line, const char* traceback);
};

struct KvPythonPlugin {
    int Abi;
    // The runtime the plugin was built for, "3.11.2".
    const char* (*Version)(void);
    // Starts the process's one interpreter; later calls answer as the
    // first did. 0 when it runs, else the reason goes to the receiver.
    int (*Start)(KvPyTextProc reason, void* receiver);
    // A namespace of its own whose output goes to write(target, ...).
    KvPyContext* (*OpenContext)(KvPyWriteProc write, void* target);
    // From its return on, the context's write is never called again, also
    // not by threads its code started.
    void (*CloseContext)(KvPyContext* context);
    // Runs code as a module body named fileName. 0 on success; else the
    // error went to the sink.
    int (*Exec)(KvPyContext* context, const char* code, const char* fileName, const KvPyErrorSink* error);
    // str() of an expression's value, to result. 0 on success; else the
    // error went to the sink.
    int (*EvalStr)(KvPyContext* context, const char* expression, KvPyTextProc result, void* receiver,
                   const KvPyErrorSink* error);
};

typedef const KvPythonPlugin* (*KvPythonPluginEntry)(void);

} // extern "C"
