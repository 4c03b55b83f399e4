#pragma once
// The plugin's engines: one namespace each, found by the number that its
// globals carry under kEngineKey, so that output of any frame of an
// engine's code (also on a thread that code started) reaches that engine.
// Everything here is touched only while the interpreter's lock is held.

#include "platform/python/python_plugin_abi.h"

#include <Python.h>

#include <cstdint>

struct KvPyContext {
    std::uint64_t Id = 0;
    PyObject* Globals = nullptr;
    KvPyWriteProc Write = nullptr;
    void* Target = nullptr;
};

namespace kvpy {

// The globals' entry that names their engine.
inline constexpr const char* kEngineKey = "__kavrena_engine__";

KvPyContext* NewContext(KvPyWriteProc write, void* target);
void DeleteContext(KvPyContext* context);

// Where text written now goes: the engine of the innermost frame whose
// globals name one; code of no engine (the interpreter's own, or a thread
// of library code) writes to the engine that runs, else the last that ran.
// Nil when that engine is gone: the text is dropped.
KvPyContext* OutputContext();

// Marks the engine whose code runs on the calling thread for the duration
// of one run; runs may nest.
class TRunMark {
public:
    explicit TRunMark(KvPyContext* context);
    ~TRunMark();
    TRunMark(const TRunMark&) = delete;
    TRunMark& operator=(const TRunMark&) = delete;

private:
    KvPyContext* FPrevious;
};

// Installs sys.stdout, sys.stderr and sys.stdin; after start-up.
void InstallStreams();

} // namespace kvpy
