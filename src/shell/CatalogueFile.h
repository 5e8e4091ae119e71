#pragma once

#include <QString>

#include <functional>

class BegunReads;

// Opening and closing the current catalogue, without any window: the open screen, Close
// Catalogue and compaction build on these.
namespace CatalogueFile {

// A catalogue path must end in exactly "Tomekeep2000.mdb" (letter case counts; any folder).
bool hasCatalogueName(const QString& path);

// Makes `path` the current catalogue: the file is opened and checked first, so a file that
// is missing or is not a catalogue throws DbError and leaves no catalogue open. Then the
// path is set, the shared connection opened and the report money format built from the
// default locale.
// The file is opened and checked on another thread; `whileChecking` runs meanwhile on this
// one (the screens' controls are made then), and the open's outcome follows it. Before,
// `beginReads` is called here: what it begins (for the screens of this thread to take, on
// `connectionString`) reads once the file's shape is known good (ReadGate::openForRead), and
// is kept with the open catalogue, or dropped when the open fails.
using BeginReads = std::function<void(BegunReads& reads, const QString& connectionString)>;
void open(const QString& path, const BeginReads& beginReads = {},
          const std::function<void()>& whileChecking = {});

// The catalogue's name: the first field of the first row of tblCatalogueControl, read on the
// shared connection; empty when it is null or the table has no row.
QString catalogueName();

// Closes the shared connection and clears the path.
void close();

} // namespace CatalogueFile
