#pragma once

#include <QString>

struct sqlite3;

// Whole copies of a catalogue made with SQLite's online backup, page by page, while the source
// stays open and consistent.
namespace DatabaseCopy {

// Copies the database open on `source` into the file `target`: a new or empty file, or an
// existing database whose contents are replaced. The copy is one transaction of the target's
// journal, so a copy cut short by a crash leaves the target as it was. Returns false with the
// reason.
bool copyInto(sqlite3* source, const QString& target, QString* error);

// Replaces the contents of the database file `target` by those of `source`, in the same file:
// its inode, owner, group, mode, hard links and the symbolic links naming it stay as they
// are. Nothing else may have `target` open. Returns false with the reason, `target` as it was.
bool replaceContents(const QString& source, const QString& target, QString* error);

} // namespace DatabaseCopy
