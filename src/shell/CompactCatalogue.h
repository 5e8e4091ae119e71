#pragma once

#include "store/CompactionEngine.h"

#include <QList>
#include <QString>

#include <memory>

class MDIForm1;

// File > Compact Catalogue: closes what holds the catalogue, compacts the file in two steps
// through a backup file beside it, and opens it again as opening a catalogue leaves it.
namespace CompactCatalogue {

inline constexpr const char* backupFileName = "TomekeepBackUp.mdb";

// The backup file: "TomekeepBackUp.mdb" in the catalogue's own folder.
QString backupPathFor(const QString& cataloguePath);

// Files from this size up show a progress window while they are compacted.
inline constexpr qint64 defaultProgressFromBytes = 4 * 1024 * 1024;

// The two steps, without any window: compacts the catalogue into the backup (a stale backup
// is deleted first), then puts the synced copy in the catalogue's place with one atomic rename,
// keeping the catalogue's owner, group and mode; the catalogue file is never missing. Nothing is
// touched while another program holds the catalogue or when it cannot be written. Returns the
// errors that stopped it.
QList<CompactionEngine::Error> compactThroughBackup(CompactionEngine& engine, const QString& path,
                                                    const QString& backup);

// The command, with the engine it works with (tests give one that fails on purpose).
void run(MDIForm1& main, std::unique_ptr<CompactionEngine> engine,
         qint64 progressFromBytes = defaultProgressFromBytes);
void run(MDIForm1& main);

} // namespace CompactCatalogue
