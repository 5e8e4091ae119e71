/*
 * Makes, lists and thins out copies of a catalogue in a folder beside it, and puts a chosen copy
 * back. A copy's time, number and reason are kept only in its file name: fileNameOf writes them,
 * entryOf reads them back, and listing, rotation and the daily test go by them rather than by file
 * dates. A backup makes the folder, checks the catalogue unless told it was just checked, writes
 * the copy under a temporary name and only then rotates old ones out. A restore checks the copy
 * before it touches the catalogue, and notes itself in the history last.
 */
#include "Backups.h"

#include "FileSystem.h"
#include "FileWriter.h"
#include "history/History.h"
#include "store/CatalogueShape.h"
#include "store/CommandLineCatalogue.h"
#include "store/Connection.h"
#include "store/CurrentCatalogue.h"
#include "store/DatabaseCopy.h"
#include "store/DbError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QTextStream>

#include <sqlite3.h>

#include <algorithm>
#include <sys/stat.h>

namespace Backups {
namespace {

struct ReasonName
{
    Reason reason;
    const char* word; // in file names
    const char* text; // shown to the user
};

// The words are part of the names of copies already on disk: if one changes, entryOf no longer
// knows those files, and they are neither listed nor rotated. A word may hold only the letters a
// to z, as entryOf's pattern demands, hence fieldremoval in one piece.
constexpr ReasonName reasonNames[] = {
    {Reason::Manual, "manual", "Back Up Now"},
    {Reason::Revaluation, "revaluation", "Before a price revaluation"},
    {Reason::Compaction, "compaction", "Before compaction"},
    {Reason::Import, "import", "Before an import"},
    {Reason::Restore, "restore", "Before a restore"},
    {Reason::Daily, "daily", "First open of the day"},
    {Reason::Scheduled, "scheduled", "Scheduled (tomekeep --backup)"},
    {Reason::Damaged, "damaged", "The damaged catalogue, kept at a restore"},
    {Reason::FieldRemoval, "fieldremoval", "Before a book field was removed"},
};

// A reason without a row falls back to the first one, so its copies would be named manual and read
// back as Reason::Manual. A new Reason therefore needs a row in the table.
const ReasonName& nameOf(Reason reason)
{
    for (const ReasonName& name : reasonNames) {
        if (name.reason == reason)
            return name;
    }
    return reasonNames[0];
}

// fileNameOf writes with this format and entryOf parses with it, while entryOf's pattern spells
// out the same digits and dashes, so all three must change together. No time zone is stored; the
// copying functions convert to local time first.
const QString timeFormat = QStringLiteral("yyyy-MM-dd HH-mm-ss");

// Taken from the program's fixed catalogue name, not from the path of the catalogue being copied.
QString filePrefix()
{
    return QFileInfo(QLatin1String(CurrentCatalogue::catalogueFileName)).completeBaseName();
}

sqlite3* handleOf(const QSqlDatabase& database)
{
    // The variant holds the sqlite3 pointer itself, so its data is a pointer to that pointer. The
    // type name is compared first because another driver's handle must not be cast this way. The
    // handle stays owned by Qt's connection and must not be closed here.
    const QVariant handle = database.driver()->handle();
    if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0)
        return *static_cast<sqlite3* const*>(handle.constData());
    return nullptr;
}

// The permission bits of a file or folder (0 when it cannot be read).
mode_t modeOf(const QString& path)
{
    struct stat status
    {
    };
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & 0777 : 0;
}

// The Backups folder, made when missing: no more open than the catalogue's own folder, so that
// copies of a private catalogue stay private.
bool madeFolder(const QString& cataloguePath, QString* error)
{
    const QString folderPath = folderFor(cataloguePath);
    if (!QDir().mkpath(folderPath) || !QFileInfo(folderPath).isDir()) {
        *error = QStringLiteral("The folder %1 cannot be made.").arg(QDir::toNativeSeparators(folderPath));
        return false;
    }
    // With the catalogue's folder at 0700 and Backups at 0755, the extra bits are 0055 and Backups
    // is set to 0700. With the two the other way round nothing is extra, and the stricter Backups
    // stays as it is. A mode of 0 means unknown and changes nothing.
    const mode_t allowed = modeOf(QFileInfo(cataloguePath).absolutePath());
    const mode_t mode = modeOf(folderPath);
    if (allowed != 0 && (mode & ~allowed) != 0)
        ::chmod(QFile::encodeName(folderPath).constData(), mode & allowed);
    return true;
}

QString damagedCopyText(const QString& path)
{
    return QStringLiteral("The catalogue %1 is damaged, so no copy of it was made and the copies made before "
                          "are kept. Restore it from one of them (File > Restore From Backup...).")
        .arg(QDir::toNativeSeparators(path));
}

QString uniqueFileName(const QDir& folder, const QDateTime& now, Reason reason)
{
    int sequence = 1;
    QSet<QString> taken;
    for (const QString& name : folder.entryList(QDir::Files))
        taken.insert(name);
    // A copy of the same second with another reason still takes the next number, so the
    // numbers order the copies of one second.
    for (;;) {
        // If a daily copy of 10-15-30 exists, a manual one of the same second finds number 1 used
        // and becomes 10-15-30-2 manual.
        bool used = false;
        for (const ReasonName& other : reasonNames)
            used = used || taken.contains(fileNameOf(now, other.reason, sequence));
        if (!used)
            return fileNameOf(now, reason, sequence);
        ++sequence;
    }
}

bool newerFirst(const Entry& a, const Entry& b)
{
    if (a.made != b.made)
        return a.made > b.made;
    return a.sequence > b.sequence;
}

} // namespace

QString reasonText(Reason reason)
{
    return QLatin1String(nameOf(reason).text);
}

QString Entry::fileName() const
{
    return fileNameOf(made, reason, sequence);
}

QString folderFor(const QString& cataloguePath)
{
    return QFileInfo(cataloguePath).absoluteDir().filePath(QLatin1String(folderName));
}

QString fileNameOf(const QDateTime& made, Reason reason, int sequence)
{
    const QString number = sequence > 1 ? QStringLiteral("-%1").arg(sequence) : QString();
    return QStringLiteral("%1 %2%3 %4.mdb")
        .arg(filePrefix(), made.toString(timeFormat), number, QLatin1String(nameOf(reason).word));
}

// The reverse of fileNameOf; a name that it could not have written gives nothing. Path and size
// are left for list to fill in.
std::optional<Entry> entryOf(const QString& fileName)
{
    static const QRegularExpression pattern(
        QStringLiteral("^%1 (\\d{4}-\\d{2}-\\d{2} \\d{2}-\\d{2}-\\d{2})(?:-(\\d+))? ([a-z]+)\\.mdb$")
            .arg(QRegularExpression::escape(filePrefix())));
    const QRegularExpressionMatch match = pattern.match(fileName);
    if (!match.hasMatch())
        return std::nullopt;
    Entry entry;
    entry.made = QDateTime::fromString(match.captured(1), timeFormat);
    // The pattern checks digits only, so a date such as 2024-02-30 gets this far and is turned
    // away here.
    if (!entry.made.isValid())
        return std::nullopt;
    // fileNameOf leaves the number out when it is 1.
    entry.sequence = match.captured(2).isEmpty() ? 1 : match.captured(2).toInt();
    const QString word = match.captured(3);
    const auto reason =
        std::find_if(std::begin(reasonNames), std::end(reasonNames),
                     [&](const ReasonName& name) { return word == QLatin1String(name.word); });
    if (reason == std::end(reasonNames))
        return std::nullopt;
    entry.reason = reason->reason;
    return entry;
}

// Other files in the folder are skipped, so rotation cannot delete them. The result is newest
// first, which recordRestore relies on, and it is empty when the folder does not exist.
QList<Entry> list(const QString& cataloguePath)
{
    QList<Entry> entries;
    const QDir folder(folderFor(cataloguePath));
    for (const QFileInfo& file : folder.entryInfoList(QDir::Files)) {
        std::optional<Entry> entry = entryOf(file.fileName());
        if (!entry)
            continue;
        entry->path = file.absoluteFilePath();
        entry->size = file.size();
        entries.append(*entry);
    }
    std::sort(entries.begin(), entries.end(), newerFirst);
    return entries;
}

namespace {

// On failure the outcome carries an error text and ok is not set. With check false the caller must
// have checked the whole catalogue just before.
Outcome copyAndRotate(const Connection& catalogue, Reason reason, const QDateTime& now, bool check)
{
    Outcome outcome;
    const QString cataloguePath = catalogue.databasePath();
    if (!madeFolder(cataloguePath, &outcome.error))
        return outcome;
    const QString folderPath = folderFor(cataloguePath);
    removeLeftovers(cataloguePath);
    sqlite3* source = handleOf(catalogue.database());
    if (!source) {
        outcome.error = QStringLiteral("The catalogue is not open.");
        return outcome;
    }
    // A damaged copy would rotate a good one out.
    try {
        if (check)
            CatalogueShape::checkWhole(catalogue);
    } catch (const DbError& error) {
        // Set only when the check turns the catalogue down, so a caller can tell that from a copy
        // that could not be written.
        outcome.refused = true;
        outcome.error = error.number == DbError::Damaged ? damagedCopyText(cataloguePath) : error.description;
        return outcome;
    }
    const QDir folder(folderPath);
    const QString path = folder.filePath(uniqueFileName(folder, now.toLocalTime(), reason));
    FileWriter file(path);
    file.setPermissions(modeOf(cataloguePath));
    QString error;
    // The order matters: the database is copied to the temporary path, and commit is reached only
    // if that succeeded.
    if (!file.open() || !DatabaseCopy::copyInto(source, file.temporaryPath(), &error) || !file.commit()) {
        outcome.error = QStringLiteral("The copy %1 could not be written: %2")
                            .arg(QDir::toNativeSeparators(path), file.failed() ? file.errorString() : error);
        return outcome;
    }
    // Rotation comes after the commit, so the new copy counts among the newest. It is skipped
    // before a restore, because it could delete the very copy that is about to be restored.
    if (reason != Reason::Restore)
        rotate(cataloguePath, now);
    outcome.ok = true;
    outcome.path = path;
    return outcome;
}

} // namespace

Outcome backUp(const Connection& catalogue, Reason reason, const QDateTime& now)
{
    return copyAndRotate(catalogue, reason, now, true);
}

Outcome backUpJustChecked(const Connection& catalogue, Reason reason)
{
    return copyAndRotate(catalogue, reason, QDateTime::currentDateTime(), false);
}

// Copies the file's bytes instead of going through SQLite, and leaves out the check, which would
// refuse a damaged catalogue. Nothing is rotated out here.
Outcome keepDamaged(const QString& cataloguePath, const QDateTime& now)
{
    Outcome outcome;
    if (!madeFolder(cataloguePath, &outcome.error))
        return outcome;
    const QDir folder(folderFor(cataloguePath));
    const QString path = folder.filePath(uniqueFileName(folder, now.toLocalTime(), Reason::Damaged));
    QFile source(cataloguePath);
    FileWriter file(path);
    file.setPermissions(modeOf(cataloguePath));
    bool copied = source.open(QIODevice::ReadOnly) && file.open();
    while (copied && !source.atEnd()) {
        const QByteArray block = source.read(1024 * 1024);
        // An empty block before the end means that reading failed; without this test the loop
        // could go on for ever.
        copied = !block.isEmpty() && file.write(block);
    }
    if (!copied || !file.commit()) {
        outcome.error = QStringLiteral("The damaged catalogue could not be kept as %1: %2")
                            .arg(QDir::toNativeSeparators(path),
                                 file.failed() ? file.errorString() : source.errorString());
        return outcome;
    }
    outcome.ok = true;
    outcome.path = path;
    return outcome;
}

Outcome backUpFile(const QString& cataloguePath, Reason reason, const QDateTime& now)
{
    try {
        Connection catalogue(CurrentCatalogue::connectionStringFor(cataloguePath));
        catalogue.open();
        return backUp(catalogue, reason, now);
    } catch (const DbError& error) {
        // Reached when the catalogue cannot be opened; a failed check has already been turned into
        // an outcome by backUp.
        Outcome outcome;
        outcome.error = error.description;
        return outcome;
    }
}

void removeLeftovers(const QString& cataloguePath)
{
    const QString folder = folderFor(cataloguePath);
    if (QFileInfo(folder).isDir())
        FileWriter::removeLeftovers(folder);
}

// Only chooses, and deletes nothing. Copies whose isKept is true are never chosen and do not use
// up a place among those retained.
QList<Entry> toDelete(const QList<Entry>& entries, const QDateTime& now)
{
    QList<Entry> automatic;
    for (const Entry& entry : entries) {
        if (!entry.isKept())
            automatic.append(entry);
    }
    std::sort(automatic.begin(), automatic.end(), newerFirst);

    // Holds positions in the sorted automatic list, so that list must not change order from here
    // on.
    QList<qsizetype> kept;
    for (qsizetype i = 0; i < automatic.size() && i < newestKept; ++i)
        kept << i;
    // The newest copy of each of the last twelve months, this one included.
    const QDate thisMonth(now.date().year(), now.date().month(), 1);
    for (int back = 0; back < monthsKept; ++back) {
        // With now on 2024-03-15, back = 2 gives January 2024. Of copies made on 28 and 5 January
        // the first is kept, and the other goes unless it is among the newest.
        const QDate month = thisMonth.addMonths(-back);
        for (qsizetype i = 0; i < automatic.size(); ++i) {
            const QDate made = automatic[i].made.date();
            if (made.year() == month.year() && made.month() == month.month()) {
                if (!kept.contains(i))
                    kept << i;
                // The list is newest first, so the first match is the month's newest copy. If the
                // newest group already holds it, the month keeps no further one.
                break;
            }
        }
    }
    QList<Entry> deleted;
    for (qsizetype i = 0; i < automatic.size(); ++i) {
        if (!kept.contains(i))
            deleted.append(automatic[i]);
    }
    return deleted;
}

QStringList rotate(const QString& cataloguePath, const QDateTime& now)
{
    QStringList deleted;
    for (const Entry& entry : toDelete(list(cataloguePath), now)) {
        // A file that cannot be removed is left out of the result and comes up again at the next
        // rotation.
        if (QFile::remove(entry.path))
            deleted << entry.path;
    }
    return deleted;
}

bool dailyCopyDue(const QString& cataloguePath, const QDateTime& now)
{
    // The names hold local time, so today must be the local date too. Only a daily copy counts: a
    // manual one made today still leaves the daily one due.
    const QDate today = now.toLocalTime().date();
    for (const Entry& entry : list(cataloguePath)) {
        if (entry.reason == Reason::Daily && entry.made.date() == today)
            return false;
    }
    return true;
}

std::optional<qlonglong> bookCountOf(const QString& path)
{
    return checkCopy(path, false).books;
}

// Uses SQLite directly and read-only, so a missing file is not created. The book count stays empty
// when the file cannot be opened or tblBook cannot be read.
CopyState checkCopy(const QString& path, bool checkWhole)
{
    CopyState state;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) ==
        SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, "select count(*) from tblBook", -1, &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW)
            state.books = sqlite3_column_int64(statement, 0);
        sqlite3_finalize(statement);
        if (state.books && checkWhole) {
            statement = nullptr;
            // quick_check answers with the single row ok for a sound database, and with
            // descriptions of the problems otherwise, so the first row decides.
            state.whole =
                sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &statement, nullptr) == SQLITE_OK &&
                sqlite3_step(statement) == SQLITE_ROW &&
                qstrcmp(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)), "ok") == 0;
            sqlite3_finalize(statement);
        } else {
            // Without the full check, whole means no more than that the books could be counted.
            state.whole = state.books.has_value();
        }
    }
    // Also needed after a failed open, which usually still hands back a handle. The statements
    // have to be finalized first, or sqlite3_close would refuse and leave the connection open.
    sqlite3_close(db);
    return state;
}

namespace {

// The restored catalogue's history is the copy's: the restore is its newest action, naming
// the copy made before it, from which the catalogue as it was can be restored in turn.
void recordRestore(const QString& backupPath, const QString& cataloguePath)
{
    QString kept;
    // The list is newest first, so the first match is the latest copy made before a restore; if
    // there is none, kept stays empty.
    for (const Entry& entry : list(cataloguePath)) {
        if (entry.reason == Reason::Restore) {
            kept = entry.path;
            break;
        }
    }
    try {
        Connection restored(CurrentCatalogue::connectionStringFor(cataloguePath));
        restored.open();
        History::recordRestore(restored, backupPath, kept);
    } catch (const DbError&) {
        // The restore is done; only its line in the history is missing.
    }
}

} // namespace

bool replaceCatalogue(const QString& backupPath, const QString& cataloguePath, QString* error)
{
    // The caller may pass a null error, in which case only the false result tells of the failure.
    const auto fail = [error](const QString& reason) {
        if (error)
            *error = reason;
        return false;
    };
    // (A journal left beside the catalogue by a program stopped dead is played back by SQLite
    // before the copy is written; one of a program still at work makes the copy wait for it.)
    if (!FileSystem::canWrite(cataloguePath))
        return fail(Connection::readOnlyText(cataloguePath) +
                    QStringLiteral(" It cannot be restored; it is left as it is."));
    try {
        // Goes out of scope with the try block, before the copy's contents are read for the
        // replacement.
        Connection copy(CurrentCatalogue::connectionStringFor(backupPath));
        copy.open();
        CatalogueShape::checkWhole(copy);
    } catch (const DbError& failure) {
        return fail(QStringLiteral("The copy %1 cannot be restored: it is %2. Choose another copy.")
                        .arg(QDir::toNativeSeparators(backupPath), failure.number == DbError::Damaged
                                                                       ? QStringLiteral("damaged")
                                                                       : QStringLiteral("not a catalogue")));
    }
    // Written into the catalogue's own file, as one transaction: the file keeps its owner,
    // group, mode and links, and a restore cut short leaves the catalogue as it was.
    QString reason;
    if (!DatabaseCopy::replaceContents(backupPath, cataloguePath, &reason))
        return fail(QStringLiteral("The copy could not be written into the catalogue: %1").arg(reason));
    // Must come after the replacement, which would otherwise overwrite the new history line. Its
    // failure does not change the result.
    recordRestore(backupPath, cataloguePath);
    return true;
}

int backUpCommand(const QStringList& arguments, QTextStream& errors)
{
    if (arguments.size() != 1) {
        errors << "usage: tomekeep --backup CATALOGUE" << Qt::endl;
        return 2;
    }
    const QString path = CurrentCatalogue::catalogueFileFor(arguments[0]);
    Connection catalogue;
    // Opened unchecked because backUp checks the whole catalogue itself. A result other than 0 is
    // the exit code to pass on.
    if (const int failed =
            CommandLineCatalogue::open(catalogue, path, errors, CommandLineCatalogue::Unchecked))
        return failed;
    const Outcome outcome = backUp(catalogue, Reason::Scheduled);
    if (!outcome.ok) {
        errors << "tomekeep: " << outcome.error << Qt::endl;
        return 1;
    }
    // The path of the new copy goes to standard output and messages go to errors, so a script can
    // read the path alone.
    QTextStream(stdout) << outcome.path << Qt::endl;
    return 0;
}

} // namespace Backups
