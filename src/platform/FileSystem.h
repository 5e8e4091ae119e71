#pragma once

#include <QString>

// File operations that must reach the disk whole: a file written and synced, then put in place
// of another by one atomic rename, and the folder synced so that the rename itself survives a
// crash. Each returns false and says why in `error`.
namespace FileSystem {

bool syncFile(const QString& path, QString* error);
bool syncFolderOf(const QString& path, QString* error);

// Gives `target` the owner, group and mode of `model`.
bool copyOwnerAndMode(const QString& model, const QString& target, QString* error);

// Puts `from` in the place of `to` in one step: at every moment `to` is either the old or the
// new file. Both must be in the same folder.
bool replaceAtomically(const QString& from, const QString& to, QString* error);

// Whether this process may write the file, and create files in its folder (SQLite's journal).
bool canWrite(const QString& path);

} // namespace FileSystem
