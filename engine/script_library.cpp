/*
 * Keeps the process-wide list of registered script libraries, determines the program's folder and
 * holds the options for finding library files. RegisterScripterLibrary appends entries to the
 * single list behind LibraryList, where they are found by name or removed by class. The folder can
 * be overridden, and the override wins over what the application or the system reports.
 */
#include "engine/script_library.h"

#include "platform/rtl/strings.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace kv {

QString TsxScripterLibrary::LibraryNameOf(TClass cls) {
    if (!cls) return QString();
    const QString& name = cls->ClassName();
    // Drops one leading T of either case, so "TMathLib" gives "MathLib".
    if (name.startsWith(u'T') || name.startsWith(u't')) return name.mid(1);
    return name;
}

// ---------------------------------------------------------------- the list

TsxLibraryListItem* TsxLibraryList::Add() {
    FItems.push_back(std::make_unique<TsxLibraryListItem>());
    return FItems.back().get();
}

TsxLibraryListItem* TsxLibraryList::GetItem(int index) const {
    // An index out of range throws, including a negative one, which becomes a huge unsigned value.
    return FItems.at(static_cast<std::size_t>(index)).get();
}

TsxLibraryListItem* TsxLibraryList::FindByLibraryName(const QString& ALibName) const {
    for (const auto& item : FItems)
        if (item->LibraryClass() && SameText(item->LibraryClass()->LibraryName(), ALibName))
            return item.get();
    return nullptr;
}

void TsxLibraryList::Remove(TsxScripterLibraryClass ALibrary) {
    // Compares the underlying class and stops at the first match, so a library registered twice
    // keeps one entry.
    for (auto it = FItems.begin(); it != FItems.end(); ++it)
        if ((*it)->LibraryClass() && ALibrary && (*it)->LibraryClass()->Class == ALibrary->Class) {
            FItems.erase(it);
            return;
        }
}

TsxLibraryList& LibraryList() {
    // Created on first use, so registrations that run during static initialization find a
    // constructed list.
    static TsxLibraryList list;
    return list;
}

TsxLibraryListItem* RegisterScripterLibrary(TsxScripterLibraryClass ALibraryClass, bool AExplicitLoad) {
    TsxLibraryListItem* item = LibraryList().Add();
    item->SetLibraryClass(ALibraryClass);
    item->SetExplicitLoad(AExplicitLoad);
    return item;
}

// ---------------------------------------------------------------- the program folder

namespace {
QString& ProgramFolderOverride() {
    static QString folder;
    return folder;
}
} // namespace

QString SetProgramFolder(const QString& folder) {
    // Returned so that a caller can restore it later; an empty folder cancels the override.
    QString previous = ProgramFolderOverride();
    ProgramFolderOverride() = folder;
    return previous;
}

QString ProgramFolder() {
    if (!ProgramFolderOverride().isEmpty()) return ProgramFolderOverride();
    if (QCoreApplication::instance()) return QCoreApplication::applicationDirPath();
    // Without an application object the program file is what the kernel says.
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
}

// ---------------------------------------------------------------- options

TScripterLibraryOptions::TScripterLibraryOptions() : FSearchPath(std::make_unique<TStringList>()) {
    // The placeholders are stored as plain text and are not expanded here.
    FSearchPath->Add(QStringLiteral("$(CURDIR)"));
    FSearchPath->Add(QStringLiteral("$(APPDIR)"));
}

void TScripterLibraryOptions::SetSearchPath(TStrings* value) {
    FSearchPath->Assign(value);
}

void TScripterLibraryOptions::Assign(TPersistent* source) {
    if (auto* other = ObjectAs<TScripterLibraryOptions>(source)) {
        FUseScriptFiles = other->FUseScriptFiles;
        FCompiledFileExt = other->FCompiledFileExt;
        FSourceFileExt = other->FSourceFileExt;
        FFormFileExt = other->FFormFileExt;
        // Copies the entries, so the two option objects keep separate lists.
        FSearchPath->Assign(other->FSearchPath.get());
        return;
    }
    TPersistent::Assign(source);
}

} // namespace kv
