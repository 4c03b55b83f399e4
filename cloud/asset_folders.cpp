/*
 * Builds the asset folder tree and moves the contents of older folders into it.
 * PrepareAssetFolders makes the new folders first, then runs one move per old folder; a move
 * copies every file and deletes the source tree last. Folder and copy failures raise and end the
 * run.
 */
#include "cloud/asset_folders.h"

#include "platform/rtl/exceptions.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace kv {

namespace {

void MakeFolder(const QString& path) {
    if (!QDir().mkpath(path)) throw EInOutError(QStringLiteral("Cannot create the folder %1").arg(path));
}

} // namespace

QString DefaultAssetsFolder() {
    // The link to the running program is resolved, so this is the folder of the real executable,
    // or empty when that cannot be found.
    const QString program = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
    if (!program.isEmpty() && QFileInfo(program).isWritable())
        return QDir(program).filePath(QStringLiteral("Assets"));
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
        .filePath(QStringLiteral("Assets"));
}

bool CopyFileReplacing(const QString& ASource, const QString& ATarget) {
    // QFile::copy does not overwrite, so an existing target has to go first.
    if (QFileInfo::exists(ATarget) && !QFile::remove(ATarget)) return false;
    return QFile::copy(ASource, ATarget);
}

void MoveFolderContents(const QString& AOldFolder, const QString& ANewFolder, const TFileCopier& ACopier) {
    const QDir oldDir(AOldFolder);
    if (!oldDir.exists()) return;
    MakeFolder(ANewFolder);
    const QDir newDir(ANewFolder);
    QDirIterator files(AOldFolder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString source = files.next();
        const QString target = newDir.filePath(oldDir.relativeFilePath(source));
        // The copier only handles files, so the subfolder must exist before it is called.
        MakeFolder(QFileInfo(target).absolutePath());
        if (!ACopier(source, target))
            throw EInOutError(QStringLiteral("Cannot copy %1 to %2").arg(source, target));
    }
    QDir(AOldFolder).removeRecursively();
}

void PrepareAssetFolders(const QString& AAppFolder, const TFileCopier& ACopier) {
    const QDir app(AAppFolder);
    const QString assets = app.filePath(QStringLiteral("Assets"));
    for (const char* folder : {"Default", "Media", "Projects"})
        MakeFolder(QDir(assets).filePath(QString::fromLatin1(folder)));
    // Once moved, the old folder is gone and later starts return early.
    MoveFolderContents(app.filePath(QStringLiteral("Media")), QDir(assets).filePath(QStringLiteral("Media")),
                       ACopier);
    MoveFolderContents(app.filePath(QStringLiteral("Temporary")),
                       QDir(assets).filePath(QStringLiteral("Projects")), ACopier);
}

} // namespace kv
