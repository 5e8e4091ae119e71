#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class Connection;
class QTextStream;

// Dated copies of a catalogue in a "Backups" folder beside it, made with SQLite's online backup
// while the catalogue stays open, so a copy is always consistent. Each copy is named by the
// date and time it was made and why ("Tomekeep2000 2026-12-18 19-35-12 revaluation.mdb").
// Automatic copies are rotated: the newest 20 are kept, and the newest of each of the last 12
// months; a copy the user made with Back Up Now is never deleted.
namespace Backups {

enum class Reason
{
    Manual,      // Back Up Now
    Revaluation, // before a price revaluation is applied
    Compaction,  // before the catalogue is compacted
    Import,      // before books are imported
    Restore,     // before a copy replaces the catalogue
    Daily,       // the first open of the day
    Scheduled,   // tomekeep --backup
    Damaged,     // a damaged catalogue's own bytes, kept when a copy is restored over it
    FieldRemoval // before a book field holding values is removed
};

inline constexpr int newestKept = 20;
inline constexpr int monthsKept = 12;
inline constexpr const char* folderName = "Backups";

// "Back Up Now", "Before a price revaluation", ...
QString reasonText(Reason reason);

struct Entry
{
    QString path;
    QDateTime made;
    int sequence = 1; // copies made in the same second count on from 1
    Reason reason = Reason::Manual;
    qint64 size = 0;

    bool isManual() const { return reason == Reason::Manual; }
    // Never rotated out: made by the user, or what is left of a damaged catalogue.
    bool isKept() const { return reason == Reason::Manual || reason == Reason::Damaged; }
    QString fileName() const;
};

// The folder of a catalogue's copies: "Backups" in the catalogue's own folder.
QString folderFor(const QString& cataloguePath);
// The name of a copy; null Entry fields other than made, sequence and reason are not used.
QString fileNameOf(const QDateTime& made, Reason reason, int sequence = 1);
// The copy a file name stands for, none for any other file.
std::optional<Entry> entryOf(const QString& fileName);
// The catalogue's copies, newest first.
QList<Entry> list(const QString& cataloguePath);

struct Outcome
{
    bool ok = false;
    bool refused = false; // the catalogue is damaged: no copy was made, none rotated out
    QString path;         // the copy made
    QString error;        // why none could be made (a full disk, a folder that cannot be written)
};

// Copies the open catalogue into its Backups folder and rotates the automatic copies. The
// catalogue is checked first: a damaged one is refused (a damaged copy would rotate a good one
// out). The copy has the catalogue's permissions; a copy that cannot be finished leaves no
// file behind, and what a killed copy left is removed. The copy made before a restore rotates
// nothing: the copy about to be restored must stay; the restore rotates once it is done.
Outcome backUp(const Connection& catalogue, Reason reason,
               const QDateTime& now = QDateTime::currentDateTime());
// The same for a catalogue its open has just checked whole (the first open of the day's copy):
// not read whole once more to be checked again, which takes a second at a million books.
Outcome backUpJustChecked(const Connection& catalogue, Reason reason);
// Keeps a damaged catalogue's bytes as they are, as a copy of its own in the Backups folder,
// before a good copy is restored over it: what can still be read from it is not lost.
Outcome keepDamaged(const QString& cataloguePath, const QDateTime& now = QDateTime::currentDateTime());
// The same for a catalogue file that is not open yet (it is checked to be a catalogue first).
Outcome backUpFile(const QString& cataloguePath, Reason reason,
                   const QDateTime& now = QDateTime::currentDateTime());

// Removes what copies killed half way left in the Backups folder ("*.part", "*.part-journal").
void removeLeftovers(const QString& cataloguePath);

// The automatic copies that rotation deletes from `entries` at `now`.
QList<Entry> toDelete(const QList<Entry>& entries, const QDateTime& now);
// Deletes them; returns the paths deleted.
QStringList rotate(const QString& cataloguePath, const QDateTime& now = QDateTime::currentDateTime());

// True when no copy of the first open of the day was made on `now`'s date.
bool dailyCopyDue(const QString& cataloguePath, const QDateTime& now = QDateTime::currentDateTime());

// The number of books in a copy, none when it cannot be read as a catalogue.
std::optional<qlonglong> bookCountOf(const QString& path);

struct CopyState
{
    std::optional<qlonglong> books; // none when it cannot be read as a catalogue
    bool whole = false;             // read, and (when checked) SQLite's quick check found no fault
};
// What the restore list shows of a copy; `checkWhole` reads every page of it.
CopyState checkCopy(const QString& path, bool checkWhole = true);

// Puts a copy's contents into the catalogue file: the copy is checked to be a whole catalogue
// and written into the catalogue's own file in one transaction, so the catalogue is either as
// it was or the whole copy, and keeps its owner, group, mode and links. A read-only catalogue
// is refused. Every connection to the catalogue must be closed. Returns false with the
// reason, the catalogue untouched.
bool replaceCatalogue(const QString& backupPath, const QString& cataloguePath, QString* error);

// tomekeep --backup CATALOGUE: a scheduled copy (rotated as the automatic ones). Prints the
// copy's path; returns 0 done, 1 no copy could be written (a damaged or locked catalogue, a
// full disk), 2 bad arguments or a file that is missing or not a catalogue.
inline constexpr const char* option = "--backup";
int backUpCommand(const QStringList& arguments, QTextStream& errors);

} // namespace Backups
