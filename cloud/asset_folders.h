#pragma once
// The local asset folders under the application folder A:
//
//   A/Assets/Default    pictures the client ships
//   A/Assets/Media      media of the projects
//   A/Assets/Projects   one folder per firm and project (Projects/<firm>/<project>/)
//
// Older clients kept media in A/Media and projects in A/Temporary; their
// contents move into the new places at start.

#include <QString>
#include <functional>

namespace kv {

// The "Assets" folder of the application: next to the program when that
// folder is writable, else the same tree in the user's data folder.
QString DefaultAssetsFolder();

// Copies one file over any existing target; false when it cannot.
using TFileCopier = std::function<bool(const QString& ASource, const QString& ATarget)>;
// The copier of the file system.
bool CopyFileReplacing(const QString& ASource, const QString& ATarget);

// Makes the three folders when missing and moves the older folders' contents.
void PrepareAssetFolders(const QString& AAppFolder, const TFileCopier& ACopier = CopyFileReplacing);
// Every file under AOldFolder, in all subfolders, to the same relative path
// under ANewFolder (made when missing; existing files replaced); then the
// old folder goes. Nothing when the old folder does not exist. A file that
// cannot be copied stops the move with EInOutError, and the old folder
// stays as it is.
void MoveFolderContents(const QString& AOldFolder, const QString& ANewFolder,
                        const TFileCopier& ACopier = CopyFileReplacing);

} // namespace kv
