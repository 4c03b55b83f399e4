/*
 * Keeps the plugin's engines in a table by number and routes what Python code prints to the right
 * one. NewContext stores the number in the engine's globals; on each write the stream object asks
 * OutputContext, which walks the calling frames until their globals name an engine. TRunMark
 * supplies the fallback for code that belongs to none. InstallStreams connects all this to sys and
 * needs a started interpreter.
 */
#include "platform/python/plugin/plugin_contexts.h"

#include <pybind11/embed.h>

#include <unordered_map>

namespace py = pybind11;

namespace kvpy {

namespace {

std::unordered_map<std::uint64_t, KvPyContext*>& Contexts() {
    static std::unordered_map<std::uint64_t, KvPyContext*> contexts;
    return contexts;
}
// Numbers start at 1 and are not reused, so globals that outlive their engine cannot lead to a
// newer one.
std::uint64_t gLastId = 0;
KvPyContext* gRunning = nullptr;
KvPyContext* gLastRun = nullptr;

// The engine a frame's globals name: found (set), gone (found, nil) or
// none named (not found).
bool EngineOfFrame(PyFrameObject* frame, KvPyContext*& context) {
    PyObject* globals = PyFrame_GetGlobals(frame);
    // The entry is a borrowed reference, so it may be used only until the globals are released
    // below.
    PyObject* id = globals && PyDict_Check(globals) ? PyDict_GetItemString(globals, kEngineKey) : nullptr;
    bool named = false;
    if (id && PyLong_Check(id)) {
        named = true;
        const auto found = Contexts().find(PyLong_AsUnsignedLongLong(id));
        context = found == Contexts().end() ? nullptr : found->second;
        // A negative or too large number sets a Python error and finds no engine. The error is
        // cleared so that it does not surface in the code that is printing.
        if (PyErr_Occurred()) PyErr_Clear();
    }
    Py_XDECREF(globals);
    return named;
}

// sys.stdout and sys.stderr: text goes, as written, to the engine whose
// code writes it.
struct TOutputStream {
    std::size_t Write(const py::str& text) {
        // Python expects the number of characters written, while the host gets UTF-16 units: one
        // emoji outside the basic plane counts as 1 here and as 2 in count.
        const std::size_t length = py::len(text);
        KvPyContext* context = OutputContext();
        if (!context || !context->Write || length == 0) return length;
        // UTF-16 code units, lone surrogates included, as the host keeps text.
        PyObject* units = PyUnicode_AsEncodedString(text.ptr(), "utf-16-le", "surrogatepass");
        if (!units) throw py::error_already_set();
        const auto* data = reinterpret_cast<const char16_t*>(PyBytes_AS_STRING(units));
        const auto count = static_cast<std::size_t>(PyBytes_GET_SIZE(units)) / 2;
        // The text lives only until the release below, so the receiver has to copy what it wants
        // to keep.
        context->Write(context->Target, data, count);
        Py_DECREF(units);
        return length;
    }
};

// sys.stdin: there is no console to read from, so input() ends at once
// (EOFError) instead of blocking the thread that runs it.
struct TInputStream {};

} // namespace

KvPyContext* NewContext(KvPyWriteProc write, void* target) {
    auto* context = new KvPyContext;
    context->Id = ++gLastId;
    context->Write = write;
    context->Target = target;
    py::dict globals;
    globals["__builtins__"] = py::reinterpret_borrow<py::object>(PyEval_GetBuiltins());
    globals["__name__"] = "__main__";
    globals[kEngineKey] = context->Id;
    // The context takes over the reference to the globals; DeleteContext gives it back.
    context->Globals = globals.release().ptr();
    Contexts()[context->Id] = context;
    return context;
}

void DeleteContext(KvPyContext* context) {
    // The table entry and both marks go before the globals do: releasing those may run Python
    // finalisers that print, and they must no longer find this engine.
    Contexts().erase(context->Id);
    if (gRunning == context) gRunning = nullptr;
    if (gLastRun == context) gLastRun = nullptr;
    // Functions of the engine that a thread still runs keep the globals
    // alive; their output finds the engine gone and is dropped.
    Py_XDECREF(context->Globals);
    delete context;
}

KvPyContext* OutputContext() {
    PyFrameObject* frame = PyEval_GetFrame();
    // The current frame comes borrowed but each outer one comes owned. Taking a reference here
    // lets the loop release every frame the same way.
    Py_XINCREF(frame);
    while (frame) {
        KvPyContext* context = nullptr;
        const bool named = EngineOfFrame(frame, context);
        // The search ends at the first frame that names an engine, even one already gone; going on
        // outwards would hand its text to another engine.
        if (named) {
            Py_DECREF(frame);
            return context;
        }
        PyFrameObject* outer = PyFrame_GetBack(frame);
        Py_DECREF(frame);
        frame = outer;
    }
    return gRunning ? gRunning : gLastRun;
}

// FPrevious is set before the body overwrites gRunning. When A's run starts B's, gRunning goes
// from A to B and back to A, while gLastRun stays at B.
TRunMark::TRunMark(KvPyContext* context) : FPrevious(gRunning) {
    gRunning = context;
    gLastRun = context;
}

TRunMark::~TRunMark() {
    gRunning = FPrevious;
}

void InstallStreams() {
    py::module_ streams = py::module_::import("_kavrena");
    py::module_ sys = py::module_::import("sys");
    // Both streams are separate objects of one class, so the host cannot tell errors from normal
    // output.
    sys.attr("stdout") = streams.attr("OutputStream")();
    sys.attr("stderr") = streams.attr("OutputStream")();
    sys.attr("stdin") = streams.attr("InputStream")();
}

} // namespace kvpy

PYBIND11_EMBEDDED_MODULE(_kavrena, m) {
    using kvpy::TInputStream;
    using kvpy::TOutputStream;
    // Besides write, these are the members that library code commonly asks of a text stream. Flush
    // has nothing to do, as Write holds no text back.
    py::class_<TOutputStream>(m, "OutputStream")
        .def(py::init<>())
        .def("write", &TOutputStream::Write)
        .def("flush", [](TOutputStream&) {})
        .def("isatty", [](TOutputStream&) { return false; })
        .def("writable", [](TOutputStream&) { return true; })
        .def("readable", [](TOutputStream&) { return false; })
        .def("seekable", [](TOutputStream&) { return false; })
        .def_property_readonly("closed", [](TOutputStream&) { return false; })
        .def_property_readonly("encoding", [](TOutputStream&) { return "utf-8"; })
        .def_property_readonly("errors", [](TOutputStream&) { return "strict"; });
    // The sizes asked for are ignored: an empty string or list is how Python streams report the
    // end of the input.
    py::class_<TInputStream>(m, "InputStream")
        .def(py::init<>())
        .def("readline", [](TInputStream&, py::object) { return py::str(); }, py::arg("size") = py::none())
        .def("read", [](TInputStream&, py::object) { return py::str(); }, py::arg("size") = py::none())
        .def("readlines", [](TInputStream&, py::object) { return py::list(); }, py::arg("hint") = py::none())
        .def("isatty", [](TInputStream&) { return false; })
        .def("readable", [](TInputStream&) { return true; })
        .def("writable", [](TInputStream&) { return false; })
        .def_property_readonly("closed", [](TInputStream&) { return false; })
        .def_property_readonly("encoding", [](TInputStream&) { return "utf-8"; });
}
