#pragma once
// Script libraries: named bundles of host routines, properties and
// constants that a scripter makes visible to its scripts, the process-wide
// list of library classes, and the options of the library file search.
//
// A library class is registered once for the process, as implicit (every
// new scripter adds it) or explicit (added when a unit's uses clause or the
// host asks for it by name or class). Each scripter holds its own instance
// of a library; the instance's Init registers the members on that
// scripter's registry.

#include "platform/rtl/object.h"
#include "platform/rtl/persistent.h"
#include "platform/rtl/string_list.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace kv {

class TsxCustomScripter;
class TsxScripterLibrary;

// A class reference to a library class: its class, its virtual
// constructor and its class function LibraryName.
struct TsxScripterLibraryClassInfo {
    TClass Class = nullptr;
    TsxScripterLibrary* (*Create)(TsxCustomScripter* scripter) = nullptr;
    QString (*LibraryName)() = nullptr;
};
using TsxScripterLibraryClass = const TsxScripterLibraryClassInfo*;

class TsxScripterLibrary : public TObject {
    KV_OBJECT(TsxScripterLibrary, TObject)
public:
    explicit TsxScripterLibrary(TsxCustomScripter* AScripter = nullptr) : FScripter(AScripter) {}

    // Registers the library's members through its scripter.
    virtual void Init() {}
    // Called when the instance is removed from its scripter.
    virtual void Finalize() {}
    // The name the library is found under; a class with a fixed name
    // overrides this and declares `static QString ClassLibraryName()`.
    virtual QString LibraryName() const { return LibraryNameOf(ClassType()); }
    // The class name without a leading "T" or "t".
    static QString LibraryNameOf(TClass cls);
    // Called by the scripter when its last running execution has ended.
    virtual void ExecutionEnded() {}

    TsxCustomScripter* Scripter() const { return FScripter; }
    const QString& DefaultInstanceName() const { return FDefaultInstanceName; }
    void SetDefaultInstanceName(const QString& value) { FDefaultInstanceName = value; }

protected:
    TsxCustomScripter* FScripter;
    QString FDefaultInstanceName;
};

namespace detail {
template <class T>
concept HasClassLibraryName = requires {
    { T::ClassLibraryName() } -> std::convertible_to<QString>;
};
} // namespace detail

// The class reference of a library class T (constructible from its scripter).
template <class T> TsxScripterLibraryClass LibraryClassOf() {
    static const TsxScripterLibraryClassInfo info{
        T::StaticClass(), [](TsxCustomScripter* scripter) -> TsxScripterLibrary* { return new T(scripter); },
        []() -> QString {
            if constexpr (detail::HasClassLibraryName<T>)
                return T::ClassLibraryName();
            else
                return TsxScripterLibrary::LibraryNameOf(T::StaticClass());
        }};
    return &info;
}

class TsxLibraryListItem {
public:
    TsxScripterLibraryClass LibraryClass() const { return FLibraryClass; }
    void SetLibraryClass(TsxScripterLibraryClass value) { FLibraryClass = value; }
    bool ExplicitLoad() const { return FExplicitLoad; }
    void SetExplicitLoad(bool value) { FExplicitLoad = value; }
    // Copies the library class only.
    void Assign(const TsxLibraryListItem& source) { FLibraryClass = source.FLibraryClass; }

private:
    TsxScripterLibraryClass FLibraryClass = nullptr;
    bool FExplicitLoad = false;
};

class TsxLibraryList {
public:
    TsxLibraryListItem* Add();
    int Count() const { return static_cast<int>(FItems.size()); }
    TsxLibraryListItem* GetItem(int index) const;
    // The first item whose class's library name is the name, ignoring case.
    TsxLibraryListItem* FindByLibraryName(const QString& ALibName) const;
    // Frees the first item whose class is exactly the class.
    void Remove(TsxScripterLibraryClass ALibrary);

private:
    std::vector<std::unique_ptr<TsxLibraryListItem>> FItems;
};

// The process-wide list, filled at start-up before any scripter exists.
TsxLibraryList& LibraryList();
TsxLibraryListItem* RegisterScripterLibrary(TsxScripterLibraryClass ALibraryClass, bool AExplicitLoad);

// The folder of the running program, as the library search expands
// "$(APPDIR)". Tests point it at a folder of their own; an empty text puts
// back the program's real folder. Returns the previous setting.
QString SetProgramFolder(const QString& folder);
QString ProgramFolder();

// Where and how a scripter looks for library files.
class TScripterLibraryOptions : public TPersistent {
    KV_OBJECT(TScripterLibraryOptions, TPersistent)
public:
    // Search path "$(CURDIR)" and "$(APPDIR)", files off, no extensions.
    TScripterLibraryOptions();

    bool UseScriptFiles() const { return FUseScriptFiles; }
    void SetUseScriptFiles(bool value) { FUseScriptFiles = value; }
    // Extensions include their leading point (".kvs").
    const QString& CompiledFileExt() const { return FCompiledFileExt; }
    void SetCompiledFileExt(const QString& value) { FCompiledFileExt = value; }
    const QString& SourceFileExt() const { return FSourceFileExt; }
    void SetSourceFileExt(const QString& value) { FSourceFileExt = value; }
    const QString& FormFileExt() const { return FFormFileExt; }
    void SetFormFileExt(const QString& value) { FFormFileExt = value; }
    TStrings* SearchPath() const { return FSearchPath.get(); }
    // Copies the lines.
    void SetSearchPath(TStrings* value);

    void Assign(TPersistent* source) override;

private:
    bool FUseScriptFiles = false;
    QString FCompiledFileExt;
    QString FSourceFileExt;
    QString FFormFileExt;
    std::unique_ptr<TStringList> FSearchPath;
};

// The host's last resort for a library name that nothing else resolves: it
// may set the library and Handled.
using TLoadLibraryEvent = std::function<void(TObject* Sender, const QString& ALibraryName, bool ADefault,
                                             TsxScripterLibrary*& ALibrary, bool& Handled)>;

} // namespace kv
