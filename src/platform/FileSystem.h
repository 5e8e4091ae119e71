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

// Gives the file `from` the new name `to`, never replacing a file of that name: a rename that
// refuses an existing name, or where the file system cannot do that (NFS), a second name (a hard
// link) with the first removed after, or where it has neither, a rename once `to` is seen free.
// Fails when `to` exists.
bool moveWithoutReplacing(const QString& from, const QString& to, QString* error);

// A second name `to` for the file `from` (a hard link). Many file systems (FAT, exFAT, network
// shares) refuse it.
bool linkFile(const QString& from, const QString& to, QString* error);

// The system calls behind moveWithoutReplacing and linkFile, so that a test can stand in for a
// file system that refuses some of them. Each returns 0 or -1 with errno set, as the system's.
struct SystemCalls
{
    int (*link)(const char* from, const char* to);
    int (*renameNoReplace)(const char* from, const char* to);
};
SystemCalls& systemCalls();

} // namespace FileSystem
