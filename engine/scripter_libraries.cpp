// The scripter's libraries: adding and removing instances, resolving a
// library name, and finding library files on the search path.

#include "engine/class_registry.h"
#include "engine/engine_errors.h"
#include "engine/script_based_library.h"
#include "engine/scripter.h"
#include "platform/rtl/strings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace kv {

namespace {
// The accessor named after a library: returns the instance, so that
// scripts can qualify the library's members with its name.
void LibraryAccessor(TsxVirtualMachine& m, void* library) {
    // The instance arrives as the method's data pointer, put there by AddLibraryInstance.
    // DropLibraryInstance compares the same code and data pair to recognise the accessor it has to
    // delete.
    m.ReturnOutputArg(ObjectToScriptValue(static_cast<TsxScripterLibrary*>(library)));
}

// The platform's ChangeFileExt: the extension of the last path part is
// replaced, or appended when there is none; an empty one removes it.
QString ChangeFileExt(const QString& name, const QString& extension) {
    // A dot counts only after the last separator. In "lib.d/tools" the slash is at 5 and the dot
    // at 3, so the extension is appended; with neither present both are -1 and it is appended too.
    const int slash = std::max(name.lastIndexOf(u'/'), name.lastIndexOf(u'\\'));
    const int dot = name.lastIndexOf(u'.');
    return (dot > slash ? name.left(dot) : name) + extension;
}
} // namespace

// Matches the exact class only: an instance of a derived library class is not taken for its base.
TsxScripterLibrary* TsxCustomScripter::FindLibraryByClass(TsxScripterLibraryClass ALibraryClass) const {
    if (!ALibraryClass) return nullptr;
    for (TsxScripterLibrary* library : FLibInstances)
        if (library->ClassType() == ALibraryClass->Class) return library;
    return nullptr;
}

TsxScripterLibrary* TsxCustomScripter::AddLibrary(TsxScripterLibraryClass ALibraryClass, bool ADefault) {
    // A class has at most one instance through this path. A repeated call returns the present one
    // unchanged, and its ADefault is then ignored.
    if (TsxScripterLibrary* present = FindLibraryByClass(ALibraryClass)) return present;
    if (!ALibraryClass || !ALibraryClass->Create) RaiseInternalError(QStringLiteral("Invalid library class"));
    TsxScripterLibrary* library = ALibraryClass->Create(this);
    const QString name = ALibraryClass->LibraryName();
    try {
        AddLibraryInstance(library, name, ADefault, true, QString());
    } catch (...) {
        delete library;
        throw;
    }
    return library;
}

void TsxCustomScripter::AddLibraryInstance(TsxScripterLibrary* ALibrary, const QString& AName, bool ADefault,
                                           bool AddMethod, const QString& LibName) {
    // Listed before Init runs, so an Init that leads back to AddLibrary for its own class gets
    // this instance instead of creating a second one.
    FLibInstances.push_back(ALibrary);
    if (AddMethod) {
        TsxMethod* accessor = InternalClass()->DefineMethod(AName, 0, tkClass, ALibrary->ClassType(),
                                                            TMachineProc{&LibraryAccessor, ALibrary});
        accessor->SetResultClassName(LibName);
    }
    // Set just before Init and cleared on both the normal and the failing way out.
    FLibraryNameUnderRegistration = AName;
    try {
        ALibrary->Init();
    } catch (...) {
        // Nothing of a library whose Init failed stays registered.
        FLibraryNameUnderRegistration.clear();
        ALibrary->Finalize();
        DropLibraryInstance(ALibrary, AName);
        throw;
    }
    FLibraryNameUnderRegistration.clear();
    ALibrary->SetDefaultInstanceName(LibName);
    // Reached only when Init has returned, so a library whose Init failed is never offered as a
    // default instance.
    if (ADefault) UsesObject(ALibrary, LibName, LibName);
}

// Finalize runs while the library is still registered; only then are its traces dropped. The
// instance itself is not deleted, so that stays with the caller.
void TsxCustomScripter::RemoveLibraryInstance(TsxScripterLibrary* ALibrary, const QString& AName) {
    ALibrary->Finalize();
    DropLibraryInstance(ALibrary, AName);
    // Compiled code of the other units may name the library's members.
    if (auto* scriptBased = ObjectAs<TsxScriptBasedLibrary>(ALibrary); scriptBased && !FDestroying)
        for (const auto& unit : FScripts)
            if (unit.get() != scriptBased->InternalScript()) unit->Clear();
}

// Undoes the registration piece by piece: list entry, accessor, default instance. Each step first
// checks that the piece exists and belongs to this instance, so it also serves a library whose
// Init failed halfway.
void TsxCustomScripter::DropLibraryInstance(TsxScripterLibrary* ALibrary, const QString& AName) {
    auto it = std::find(FLibInstances.begin(), FLibInstances.end(), ALibrary);
    if (it != FLibInstances.end()) FLibInstances.erase(it);
    // The accessor of this instance only: a global routine of the same name
    // that something else defined stays.
    if (TsxClass* internal = InternalClass())
        if (TsxMethod* accessor = internal->MethodByName(AName);
            accessor && accessor->Proc().Code == &LibraryAccessor && accessor->Proc().Data == ALibrary)
            delete accessor;
    // AddLibrary passes an empty LibName, and after a failed Init no default name has been set
    // yet; the library's own name is the key in both cases.
    const QString instanceName =
        ALibrary->DefaultInstanceName().isEmpty() ? ALibrary->LibraryName() : ALibrary->DefaultInstanceName();
    // The identity check keeps another object that is registered under the same name.
    if (const int i = FDefaultInstances->IndexOf(instanceName);
        i >= 0 && FDefaultInstances->Items(i)->Instance() == ALibrary)
        FDefaultInstances->Delete(i);
}

// Calling this again adds no duplicates, because AddLibrary returns the instance already present.
void TsxCustomScripter::AddImplicitLibraries() {
    const TsxLibraryList& list = LibraryList();
    for (int i = 0; i < list.Count(); ++i)
        if (!list.GetItem(i)->ExplicitLoad()) AddLibrary(list.GetItem(i)->LibraryClass(), true);
}

void TsxCustomScripter::FreeLibraryInstances() {
    while (!FLibInstances.empty()) {
        TsxScripterLibrary* library = FLibInstances.back();
        // A unit owns the libraries it is registered through.
        if (auto* scriptBased = ObjectAs<TsxScriptBasedLibrary>(library)) {
            // Unregistering normally takes the library off the list, and the loop goes on with the
            // new last entry. If the count has not dropped, the code below removes and deletes the
            // instance, so each pass shortens the list and the loop ends.
            const std::size_t count = FLibInstances.size();
            scriptBased->InternalScript()->SelfUnregisterAsLibrary(this, scriptBased->Name());
            if (FLibInstances.size() < count) continue;
        }
        // Taken off the list before deletion, so nothing the destructor calls can find the dying
        // instance there.
        FLibInstances.pop_back();
        delete library;
    }
}

void TsxCustomScripter::NotifyExecutionEnded() {
    // A library may remove instances while it is told.
    const std::vector<TsxScripterLibrary*> libraries = FLibInstances;
    // Walks the copy but looks each pointer up in the live list first, since a removed instance
    // may already be freed. Libraries added during the walk are not told this time.
    for (TsxScripterLibrary* library : libraries)
        if (std::find(FLibInstances.begin(), FLibInstances.end(), library) != FLibInstances.end())
            library->ExecutionEnded();
}

void TsxCustomScripter::RemoveProperty(const QString& AName) {
    if (TsxClass* internal = InternalClass()) internal->RemoveProperty(AName);
}

void TsxCustomScripter::Notification(TComponent* component, TOperation operation) {
    TComponent::Notification(component, operation);
    // When another scripter goes away, each unit here gives up its registration with it, so no
    // unit stays tied to a scripter that no longer exists.
    if (operation != opRemove || component == this) return;
    if (auto* other = ObjectAs<TsxCustomScripter>(component))
        for (const auto& unit : FScripts) unit->SelfUnregisterAsLibrary(other, QString());
}

// ---------------------------------------------------------------- resolving a name

TsxScripterLibrary* TsxCustomScripter::LoadLibrary(const QString& ALibraryName, bool ADefault, bool ASilent) {
    // Sources are tried in a fixed order: registered library classes, this scripter's units, files
    // on the search path, then the OnLoadLibrary handler. The first match wins, so a registered
    // class hides a unit of the same name.
    const TsxLibraryList& list = LibraryList();
    for (int i = 0; i < list.Count(); ++i) {
        TsxScripterLibraryClass cls = list.GetItem(i)->LibraryClass();
        if (cls && SameText(cls->LibraryName(), ALibraryName)) return AddLibrary(cls, ADefault);
    }
    if (!ALibraryName.isEmpty())
        for (const auto& unit : FScripts) {
            if (!SameText(unit->UnitName(), ALibraryName) &&
                !SameText(unit->ScriptInfo()->UnitName, ALibraryName))
                continue;
            // If compiling unit A leads, directly or through other units, to a request for A, it
            // is refused here before a half-compiled unit can be registered.
            if (unit->Compiling())
                RaiseInternalError(QStringLiteral("Circular reference for unit %1.").arg(ALibraryName));
            TsxScripterLibrary* library = nullptr;
            // A unit already registered with this scripter hands back its existing library;
            // registering is only for the first request.
            if (unit->FindLibraryFor(this, library)) return library;
            return unit->SelfRegisterAsLibrary(this, ALibraryName);
        }
    TsxScripterLibrary* library = nullptr;
    if (FLibOptions->UseScriptFiles())
        if (const QString path = FindLibraryFile(ALibraryName); !path.isEmpty()) {
            // The file may already be loaded in a unit known by another name; that unit's library
            // is reused instead of loading the file twice.
            if (FindLibraryScriptFromFile(path, library)) return library;
            return LoadLibraryFile(ALibraryName, path);
        }
    bool found = false;
    if (OnLoadLibrary) OnLoadLibrary(this, ALibraryName, ADefault, library, found);
    // ASilent covers only this last outcome, where it gives null. Errors raised earlier, such as a
    // circular reference or an unreadable file, still reach the caller.
    if (!library && !ASilent) RaiseInternalError(QStringLiteral("Library '%1' not found").arg(ALibraryName));
    return library;
}

TsxScripterLibrary* TsxCustomScripter::LoadLibraryFile(const QString& ALibraryName, const QString& path) {
    // A file of the compiled extension holds compiled code, verified as it
    // loads; any other holds source lines.
    const QString suffix = QFileInfo(path).suffix();
    // The suffix comes without its dot, so one is put back: "abc" is compared as ".abc". The
    // comparison is case-sensitive, and a file without a suffix, or an empty option, means source
    // text.
    const bool compiled = !FLibOptions->CompiledFileExt().isEmpty() && !suffix.isEmpty() &&
                          QStringLiteral(".") + suffix == FLibOptions->CompiledFileExt();
    // Source is read before a unit is added, so a file that cannot be opened leaves no unit to
    // take back.
    QString text;
    if (!compiled) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            RaiseInternalError(QStringLiteral("Cannot read library file \"%1\"").arg(path));
        text = QString::fromUtf8(file.readAll());
    }
    TsxScript* unit = AddScript();
    try {
        if (compiled)
            unit->LoadCodeFromFile(path);
        else
            unit->SetSourceText(text);
        TsxScripterLibrary* library = unit->SelfRegisterAsLibrary(this, ALibraryName);
        // FindLibraryScriptFromFile recognises the unit by this name when the same file is asked
        // for again.
        unit->SetFileName(path);
        FLoadedScripts.push_back(unit);
        return library;
    } catch (...) {
        // Loading or registering failed, so the unit added above is removed and the scripter keeps
        // no half-loaded script.
        RemoveScript(unit);
        throw;
    }
}

// ---------------------------------------------------------------- library files

QString TsxCustomScripter::ExpandSearchPathEntry(const QString& entry) const {
    // Both macros are nine characters long, which is why one cut serves both: "$(APPDIR)/lib"
    // becomes the program's folder followed by "/lib". They are recognised only at the start, in
    // either case.
    const QStringView head = QStringView(entry).left(9);
    if (SameText(head.toString(), QStringLiteral("$(CURDIR)"))) return QStringLiteral(".") + entry.mid(9);
    if (SameText(head.toString(), QStringLiteral("$(APPDIR)"))) return ProgramFolder() + entry.mid(9);
    return entry;
}

QString TsxCustomScripter::FindScriptFile(const QString& firstName, const QString& secondName) const {
    // The program's folder comes first whatever the path says, so a file
    // that happens to lie in the working folder never replaces the
    // program's own; the configured folders follow in their order.
    QStringList folders{ProgramFolder()};
    const TStrings* path = FLibOptions->SearchPath();
    for (int i = 0; i < path->Count(); ++i) {
        const QString line = path->Get(i);
        if (line.trimmed().isEmpty()) continue;
        // One line may name several folders separated by semicolons. Expansion runs on the whole
        // line before the split, so a macro counts only at the start of a line.
        for (const QString& entry : ExpandSearchPathEntry(line).split(u';', Qt::SkipEmptyParts))
            folders << entry;
    }
    QStringList searched;
    for (const QString& folder : folders) {
        // Reduced to a clean absolute path so that two spellings of one folder, such as "lib" and
        // "./lib/", are searched once.
        const QString absolute = QDir::cleanPath(QDir(folder).absolutePath());
        if (searched.contains(absolute)) continue;
        searched << absolute;
        // Both names are tried in a folder before the next folder. A compiled file thus wins over
        // source beside it, but source in an earlier folder wins over compiled code in a later
        // one.
        for (const QString& name : {firstName, secondName}) {
            const QFileInfo info(QDir(absolute), name);
            if (info.exists() && info.isFile()) return info.absoluteFilePath();
        }
    }
    return QString();
}

QString TsxCustomScripter::FindLibraryFile(const QString& ALibraryName) const {
    // A library is named, never located: a name that could reach another
    // folder is not looked for.
    if (ALibraryName.isEmpty() || ALibraryName.contains(u'/') || ALibraryName.contains(u'\\') ||
        ALibraryName.contains(QLatin1String("..")))
        return QString();
    // An extension in the name is replaced, not kept: with ".abc" as the option, "tools.x" is
    // looked for as "tools.abc".
    return FindScriptFile(ChangeFileExt(ALibraryName, FLibOptions->CompiledFileExt()),
                          ChangeFileExt(ALibraryName, FLibOptions->SourceFileExt()));
}

// The first unit with this file name decides. If it has no library for this scripter the result is
// false, and later units are not tried.
bool TsxCustomScripter::FindLibraryScriptFromFile(const QString& AFileName,
                                                  TsxScripterLibrary*& ALibrary) const {
    ALibrary = nullptr;
    const QString wanted = AFileName.toLower();
    for (const auto& unit : FScripts)
        if (!unit->FileName().isEmpty() && unit->FileName().toLower() == wanted)
            return unit->FindLibraryFor(this, ALibrary);
    return false;
}

} // namespace kv
