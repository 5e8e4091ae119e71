#pragma once

#include <QString>

// File operations that must reach the disk whole: a file or a folder's entries synced, a file
// given a new name without replacing another (FileWriter writes whole files). Each returns
// false and says why in `error`.
namespace FileSystem {

bool syncFile(const QString& path, QString* error);
bool syncFolderOf(const QString& path, QString* error);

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
