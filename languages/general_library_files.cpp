// The text files of the "General" library: AssignFile gives the variable a
// file object, the other routines work on the object's text-file record and
// raise the platform's input/output error when the record reports one.

#include "languages/general_library_files.h"

#include "engine/engine_errors.h"
#include "engine/script_value.h"
#include "engine/scripter.h"
#include "languages/general_library.h"
#include "languages/general_library_routines.h"

#include <climits>

namespace kv {

TFileClass::TFileClass(const QString& AFileName, TsxSystemLibrary* library) {
    AssignFile(FTextFile, AFileName);
    // A refused name is not kept in the record.
    if (const int code = IOResult()) RaiseInOutError(code);
    FLibrary = library;
    if (FLibrary) FLibrary->AddFile(this);
}

TFileClass::~TFileClass() {
    if (FLibrary) FLibrary->RemoveFile(this);
}

namespace general {

namespace {
TTextRec& FileArg(TsxVirtualMachine& m) {
    auto* file = static_cast<TFileClass*>(m.GetInputArgAsObject(0, TFileClass::StaticClass()));
    if (!file) throw EsxRuntimeError(QStringLiteral("No file is assigned to the file variable"));
    return file->FTextFile;
}

// Runs a text-file operation and raises what it reports.
template <class F> auto Checked(TTextRec& f, F operation) {
    if constexpr (std::is_void_v<decltype(operation(f))>) {
        operation(f);
        CheckInOut(f);
    } else {
        auto result = operation(f);
        CheckInOut(f);
        return result;
    }
}

TScriptValue Count(std::int64_t value) {
    if (value >= INT32_MIN && value <= INT32_MAX) return static_cast<std::int32_t>(value);
    return Variant::FromInt64(value);
}
} // namespace

void AssignFile(TsxVirtualMachine& m, void* library) {
    // What the variable held before stays as it is: another variable may
    // still use it, and the library closes it when the script ends.
    auto* file = new TFileClass(m.GetInputArgAsString(1), static_cast<TsxSystemLibrary*>(library));
    // The script may free it: it leaves the library's list as it goes.
    if (m.Scripter()) m.Scripter()->NoteScriptObject(file);
    m.SetInputArg(0, ObjectToScriptValue(file));
}

void Reset(TsxVirtualMachine& m, void*) {
    Checked(FileArg(m), [](TTextRec& f) { kv::Reset(f); });
}
void Rewrite(TsxVirtualMachine& m, void*) {
    Checked(FileArg(m), [](TTextRec& f) { kv::Rewrite(f); });
}
void Append(TsxVirtualMachine& m, void*) {
    Checked(FileArg(m), [](TTextRec& f) { kv::Append(f); });
}
void CloseFile(TsxVirtualMachine& m, void*) {
    Checked(FileArg(m), [](TTextRec& f) { kv::CloseFile(f); });
}

void Write(TsxVirtualMachine& m, void*) {
    const QString text = ScriptValueToString(m.GetInputArgAsVariant(1));
    Checked(FileArg(m), [&](TTextRec& f) { kv::Write(f, text); });
}

void WriteLn(TsxVirtualMachine& m, void*) {
    const QString text = ScriptValueToString(m.GetInputArgAsVariant(1));
    Checked(FileArg(m), [&](TTextRec& f) { kv::WriteLn(f, text); });
}

void ReadLn(TsxVirtualMachine& m, void*) {
    m.ReturnOutputArg(Checked(FileArg(m), [](TTextRec& f) { return kv::ReadLn(f); }));
}

void Eof(TsxVirtualMachine& m, void*) {
    m.ReturnOutputArg(Checked(FileArg(m), [](TTextRec& f) { return kv::Eof(f); }));
}

void FilePos(TsxVirtualMachine& m, void*) {
    m.ReturnOutputArg(Count(Checked(FileArg(m), [](TTextRec& f) { return kv::FilePos(f); })));
}

void FileSize(TsxVirtualMachine& m, void*) {
    m.ReturnOutputArg(Count(Checked(FileArg(m), [](TTextRec& f) { return kv::FileSize(f); })));
}

} // namespace general

} // namespace kv
