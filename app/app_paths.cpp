/*
 * Works out the client's folders at start-up and keeps them in one function-local record that
 * AppPaths hands out by const reference. PrepareAppFolders fills a local copy, makes the folders
 * and only then replaces the record, so until it has run every path reads as empty.
 */
#include "app/app_paths.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace kv {

namespace {

TAppPaths& Paths() {
    static TAppPaths paths;
    return paths;
}

QString WithSlash(const QString& path) {
    return path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
}

QString ChooseAppPath(const QString& programFile) {
    const QString overridden = qEnvironmentVariable("KV_APP_PATH");
    // A relative value is taken from the current directory: with "/home/u" as that directory,
    // "data" gives "/home/u/data/".
    if (!overridden.isEmpty()) return WithSlash(QDir(overridden).absolutePath());
    const QString folder = QFileInfo(programFile).absolutePath();
    if (QFileInfo(folder).isWritable()) return WithSlash(folder);
    return WithSlash(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                     QStringLiteral("/kavrena"));
}

} // namespace

const TAppPaths& AppPaths() {
    return Paths();
}

void PrepareAppFolders(const QString& AProgramFile) {
    TAppPaths p;
    p.AppPath = ChooseAppPath(AProgramFile);
    p.AssetsPath = p.AppPath + QStringLiteral("Assets/");
    p.DefaultPath = p.AssetsPath + QStringLiteral("Default/");
    p.MediaPath = p.AssetsPath + QStringLiteral("Media/");
    p.ProjectsPath = p.AssetsPath + QStringLiteral("Projects/");
    // A folder that cannot be made shows itself when its first file cannot
    // be written; start-up goes on.
    for (const QString& folder : {p.AssetsPath, p.DefaultPath, p.MediaPath, p.ProjectsPath})
        QDir().mkpath(folder);
    Paths() = p;
}

} // namespace kv
