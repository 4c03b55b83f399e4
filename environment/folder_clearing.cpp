/*
 * Empties a folder after proving that it lies inside the Projects folder. ClearFolderContents
 * checks the folder, lists all its entries, sorts them and only then removes them one by one,
 * through the installed remover or, when none is installed, through the file system. The remover
 * is process-wide state, so whoever replaces it should put back the one SetFolderEntryRemover
 * returned.
 */
#include "environment/folder_clearing.h"

#include "platform/rtl/exceptions.h"

#include <QFile>
#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

namespace kv {

namespace fs = std::filesystem;

namespace {

fs::path NativePath(const QString& path) {
    return fs::path(QFile::encodeName(path).toStdString());
}

QString FromNative(const fs::path& path) {
    return QFile::decodeName(QByteArray::fromStdString(path.string()));
}

[[noreturn]] void CannotRemove(const QString& path, const std::error_code& error) {
    throw EInOutError(
        QStringLiteral("Cannot delete \"%1\": %2").arg(path, QString::fromStdString(error.message())));
}

// remove and remove_all act on a link itself, never on what it points to.
void RemoveFromFileSystem(const QString& path, bool isFolder) {
    // With an error code, an entry that has vanished since it was listed is no error; other
    // failures are turned into EInOutError below.
    std::error_code error;
    if (isFolder)
        fs::remove_all(NativePath(path), error);
    else
        fs::remove(NativePath(path), error);
    if (error) CannotRemove(path, error);
}

TFolderEntryRemover& InstalledRemover() {
    static TFolderEntryRemover remover;
    return remover;
}

bool StrictlyInside(const fs::path& folder, const fs::path& root) {
    std::error_code error;
    // canonical needs an existing path; if either one cannot be resolved, the answer is false and
    // the folder is refused.
    const fs::path f = fs::canonical(folder, error);
    if (error) return false;
    const fs::path r = fs::canonical(root, error);
    if (error) return false;
    const fs::path relative = f.lexically_relative(r);
    // Against root /p, /p/a gives "a" and passes, /p itself gives "." and /p2 gives "../p2", which
    // a comparison of text prefixes would let through. Testing the first path element keeps a
    // folder named "..a" valid.
    return !relative.empty() && relative != "." && *relative.begin() != "..";
}

} // namespace

TFolderEntryRemover SetFolderEntryRemover(TFolderEntryRemover Remover) {
    // A moved-from function has no specified content, so the next line must assign it, even with
    // an empty remover.
    TFolderEntryRemover previous = std::move(InstalledRemover());
    InstalledRemover() = std::move(Remover);
    return previous;
}

void ClearFolderContents(const QString& Folder, const QString& ProjectsRoot) {
    const fs::path folder = NativePath(Folder);
    std::error_code error;
    // is_directory follows links, so Folder may itself be a link; the check below then judges its
    // target.
    if (Folder.isEmpty() || !fs::is_directory(folder, error))
        throw Exception(QStringLiteral("The folder \"%1\" does not exist.").arg(Folder));
    if (!StrictlyInside(folder, NativePath(ProjectsRoot)))
        throw Exception(QStringLiteral("The folder \"%1\" is not inside the Projects folder \"%2\"; nothing "
                                       "was deleted.")
                            .arg(Folder, ProjectsRoot));

    // Links count as files here: a link to a folder goes as a link.
    std::vector<fs::path> files, folders;
    // The listing is finished before the first removal, since deleting during iteration makes what
    // the iterator still reports uncertain. A listing error therefore raises with nothing deleted.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const fs::file_status status = it->symlink_status(error);
        if (error) break;
        (fs::is_directory(status) ? folders : files).push_back(it->path());
    }
    if (error) CannotRemove(Folder, error);
    // Directory order is unspecified; sorting fixes which entries are already gone when one fails.
    std::sort(files.begin(), files.end());
    std::sort(folders.begin(), folders.end());

    const TFolderEntryRemover& remover = InstalledRemover();
    const auto remove = [&](const fs::path& path, bool isFolder) {
        if (remover)
            remover(FromNative(path), isFolder);
        else
            RemoveFromFileSystem(FromNative(path), isFolder);
    };
    for (const fs::path& file : files) remove(file, false);
    for (const fs::path& sub : folders) remove(sub, true);
}

} // namespace kv
