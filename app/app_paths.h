#pragma once
// The client's folders: the program folder and the asset folders under it.
// Start-up fills them once (PrepareAppFolders); every reader sees the same
// texts, each with a trailing "/".
//
// The program folder is the one of the program file, unless KV_APP_PATH
// names another (tests, a read-only installation). When the program folder
// cannot be written, the user's data folder ("~/.local/share/kavrena/")
// takes its place, so that an installed client can still keep its assets.

#include <QString>

namespace kv {

struct TAppPaths {
    QString AppPath;
    QString AssetsPath;
    QString DefaultPath;
    QString MediaPath;
    QString ProjectsPath;
};

const TAppPaths& AppPaths();
// Fills the paths from AProgramFile and makes the four asset folders.
void PrepareAppFolders(const QString& AProgramFile);

} // namespace kv
