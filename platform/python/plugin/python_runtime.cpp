// The plugin's entry: one interpreter per process, started in an isolated
// configuration (no PYTHON* variables, no user site folder) on Debian's
// installation, its lock released between runs so that threads started by
// Python code run while the host is idle. It is never finalised: extension
// modules do not survive a second start-up.

#include "platform/python/plugin/plugin_contexts.h"
#include "platform/python/python_plugin_abi.h"

#include <pybind11/embed.h>

#include <mutex>
#include <string>

namespace py = pybind11;

namespace {

// Holds the interpreter's lock on any thread, also one Python never saw.
class TLockHold {
public:
    TLockHold() : FState(PyGILState_Ensure()) {}
    ~TLockHold() { PyGILState_Release(FState); }
    TLockHold(const TLockHold&) = delete;
    TLockHold& operator=(const TLockHold&) = delete;

private:
    PyGILState_STATE FState;
};

std::mutex gStartLock;
bool gStarted = false;
std::string gStartFailure;

void SendText(KvPyTextProc proc, void* receiver, const std::string& text) {
    if (proc) proc(receiver, text.data(), text.size());
}

std::string Utf8Of(PyObject* object) {
    if (!object) return {};
    PyObject* text = PyUnicode_Check(object) ? (Py_INCREF(object), object) : PyObject_Str(object);
    if (!text) {
        PyErr_Clear();
        return {};
    }
    PyObject* bytes = PyUnicode_AsEncodedString(text, "utf-8", "replace");
    Py_DECREF(text);
    if (!bytes) {
        PyErr_Clear();
        return {};
    }
    std::string result(PyBytes_AS_STRING(bytes), static_cast<std::size_t>(PyBytes_GET_SIZE(bytes)));
    Py_DECREF(bytes);
    return result;
}

// The line of the run text that the error came from: a syntax error's own
// line while compiling, else the innermost traceback entry in that text.
int ErrorLine(PyObject* type, PyObject* value, PyObject* traceback, const char* fileName, bool compiling) {
    if (compiling && PyErr_GivenExceptionMatches(type, PyExc_SyntaxError)) {
        py::object lineno = py::reinterpret_borrow<py::object>(value).attr("lineno");
        return lineno.is_none() ? 0 : lineno.cast<int>();
    }
    int line = 0;
    for (PyObject* tb = traceback; tb && tb != Py_None;) {
        py::handle entry(tb);
        py::object code = entry.attr("tb_frame").attr("f_code");
        if (py::str(code.attr("co_filename")).cast<std::string>() == fileName)
            line = entry.attr("tb_lineno").cast<int>();
        tb = entry.attr("tb_next").ptr();
    }
    return line;
}

// Hands the pending Python error to the sink and clears it.
void ReportError(const KvPyErrorSink* sink, const char* fileName, bool compiling) {
    PyObject *type = nullptr, *value = nullptr, *traceback = nullptr;
    PyErr_Fetch(&type, &value, &traceback);
    PyErr_NormalizeException(&type, &value, &traceback);
    if (traceback && value) PyException_SetTraceback(value, traceback);
    std::string typeName = type ? reinterpret_cast<PyTypeObject*>(type)->tp_name : "Exception";
    std::string message, formatted;
    int line = 0;
    try {
        py::object error = py::reinterpret_borrow<py::object>(value ? value : Py_None);
        const bool syntax = type && PyErr_GivenExceptionMatches(type, PyExc_SyntaxError);
        message = syntax ? Utf8Of(error.attr("msg").ptr()) : Utf8Of(value);
        line = ErrorLine(type, value, traceback, fileName, compiling);
        py::object lines = py::module_::import("traceback")
                               .attr("format_exception")(py::handle(type), error,
                                                         py::handle(traceback ? traceback : Py_None));
        formatted = Utf8Of(py::str("").attr("join")(lines).ptr());
    } catch (py::error_already_set&) {
        // The error's own text is what the host needs; its details are a bonus.
    }
    Py_XDECREF(type);
    Py_XDECREF(value);
    Py_XDECREF(traceback);
    if (sink && sink->Set) sink->Set(sink->Receiver, typeName.c_str(), message.c_str(), line, formatted.c_str());
}

// Compiles and runs code in the context; the value of an expression, or
// nil after an error (reported).
PyObject* Run(KvPyContext* context, const char* code, const char* fileName, int start,
              const KvPyErrorSink* sink) {
    kvpy::TRunMark running(context);
    PyObject* compiled = Py_CompileString(code, fileName, start);
    if (!compiled) {
        ReportError(sink, fileName, true);
        return nullptr;
    }
    PyObject* result = PyEval_EvalCode(compiled, context->Globals, context->Globals);
    Py_DECREF(compiled);
    if (!result) ReportError(sink, fileName, false);
    return result;
}

const char* PluginVersion() {
    return PY_VERSION;
}

int PluginStart(KvPyTextProc reason, void* receiver) {
    std::lock_guard<std::mutex> lock(gStartLock);
    if (!gStarted && gStartFailure.empty()) {
        try {
            PyConfig config;
            PyConfig_InitIsolatedConfig(&config);
            config.install_signal_handlers = 0;
            // Debian's interpreter: its prefix gives the standard library,
            // and sys.executable is a Python (subprocesses, multiprocessing)
            // rather than the host program.
            PyConfig_SetBytesString(&config, &config.program_name, KV_PYTHON_EXECUTABLE);
            py::initialize_interpreter(&config, 0, nullptr, false);
            kvpy::InstallStreams();
            PyEval_SaveThread();
            gStarted = true;
        } catch (const std::exception& e) {
            gStartFailure = e.what();
            if (gStartFailure.empty()) gStartFailure = "the interpreter did not start";
        }
    }
    if (!gStarted) SendText(reason, receiver, gStartFailure);
    return gStarted ? 0 : 1;
}

KvPyContext* PluginOpenContext(KvPyWriteProc write, void* target) {
    TLockHold lock;
    return kvpy::NewContext(write, target);
}

void PluginCloseContext(KvPyContext* context) {
    if (!context) return;
    TLockHold lock;
    kvpy::DeleteContext(context);
}

int PluginExec(KvPyContext* context, const char* code, const char* fileName, const KvPyErrorSink* sink) {
    TLockHold lock;
    PyObject* result = Run(context, code, fileName, Py_file_input, sink);
    Py_XDECREF(result);
    return result ? 0 : 1;
}

int PluginEvalStr(KvPyContext* context, const char* expression, KvPyTextProc result, void* receiver,
                  const KvPyErrorSink* sink) {
    TLockHold lock;
    PyObject* value = Run(context, expression, "<string>", Py_eval_input, sink);
    if (!value) return 1;
    PyObject* text = PyObject_Str(value);
    Py_DECREF(value);
    if (!text) {
        ReportError(sink, "<string>", false);
        return 1;
    }
    SendText(result, receiver, Utf8Of(text));
    Py_DECREF(text);
    return 0;
}

} // namespace

extern "C" __attribute__((visibility("default"))) const KvPythonPlugin* kv_python_plugin(void) {
    static const KvPythonPlugin plugin = {KV_PYTHON_PLUGIN_ABI, &PluginVersion,      &PluginStart,
                                          &PluginOpenContext,   &PluginCloseContext, &PluginExec,
                                          &PluginEvalStr};
    return &plugin;
}
