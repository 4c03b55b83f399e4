#pragma once
// Emptying a project's files folder: first the files directly in it, then
// each sub-folder with its whole content; the folder itself stays. The
// first entry that cannot be removed raises, and what comes after it stays.
//
// Scripts ask for this, so it never reaches beyond the project: only a
// folder strictly inside the Projects folder is emptied (the two compared
// with every symbolic link resolved), and a symbolic link in it is removed
// as a link, its target never touched.

#include <QString>
#include <functional>

namespace kv {

// Raises `The folder "<folder>" does not exist.` when there is no such
// folder, and refuses (an error, nothing removed) a folder that does not
// lie strictly inside ProjectsRoot.
void ClearFolderContents(const QString& Folder, const QString& ProjectsRoot);

// Removes one entry: a file or a link (IsFolder false) or a folder with
// its content; raises when it cannot. Tests install one that fails on a
// chosen entry; nil puts the file system's back. Returns the previous one.
using TFolderEntryRemover = std::function<void(const QString& Path, bool IsFolder)>;
TFolderEntryRemover SetFolderEntryRemover(TFolderEntryRemover Remover);

} // namespace kv
