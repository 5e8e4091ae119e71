#pragma once

#include <QString>

// Where the program's own files are: beside the program in a build folder, or in an installed
// prefix (PREFIX/bin/tomekeep with its files under PREFIX/share/tomekeep), which may be
// read-only; there the user's catalogues live in the user's data folder instead.
namespace ProgramFiles {

inline constexpr const char* catalogueFileName = "Tomekeep2000.mdb";

// The installed data folder (PREFIX/share/tomekeep) for a program in `programFolder`, or empty
// when the program does not run from an installed prefix: a catalogue beside the program (a
// build folder) keeps it there.
QString installedDataFolder(const QString& programFolder);

// The folder whose Tomekeep2000.mdb the open screen proposes: the program's own folder, or for
// an installed program `userDataFolder`.
QString catalogueFolder(const QString& programFolder, const QString& userDataFolder);

// The first start of an installed program: copies the installed empty and demo catalogues into
// `userDataFolder` (as Tomekeep2000.mdb and demo/Tomekeep2000.mdb), writable by the user. A
// catalogue already there is kept as it is. Returns false when a copy could not be made.
bool prepareUserCatalogues(const QString& programFolder, const QString& userDataFolder);

// The same for this program and this user (QStandardPaths::AppDataLocation).
QString userDataFolder();
QString catalogueFolder();
bool prepareUserCatalogues();

} // namespace ProgramFiles
