/*
 * Copies a catalogue's SQLite database into dated files, prunes old copies and puts a copy back in
 * place of the catalogue. A backup is written under a partial name, flushed, renamed, and then the
 * folder is pruned; a restore takes the same path but ends on the catalogue's own name. The file
 * names are the only record of when and why a copy was made: listing, rotation and the daily check
 * rest on entryOf reading what fileNameOf wrote. Functions that open a connection themselves turn
 * a DbError into an error text or an exit code.
 */
#include "Backups.h"

#include "store/Connection.h"
#include "store/CurrentCatalogue.h"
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
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace Backups {
namespace {

struct ReasonName
{
    Reason reason;
    const char* word; // in file names
    const char* text; // shown to the user
};

// entryOf accepts only lower-case letters as the word, so a word with a digit or a hyphen would
// hide its copies from list and rotate. Changing a word does the same to copies already on disk.
constexpr ReasonName reasonNames[] = {
    {Reason::Manual, "manual", "Back Up Now"},
    {Reason::Revaluation, "revaluation", "Before a price revaluation"},
    {Reason::Compaction, "compaction", "Before compaction"},
    {Reason::Import, "import", "Before an import"},
    {Reason::Restore, "restore", "Before a restore"},
    {Reason::Daily, "daily", "First open of the day"},
    {Reason::Scheduled, "scheduled", "Scheduled (tomekeep --backup)"},
};

const ReasonName& nameOf(Reason reason)
{
    for (const ReasonName& name : reasonNames) {
        if (name.reason == reason)
            return name;
    }
    return reasonNames[0];
}

// Written by fileNameOf and parsed by entryOf, whose pattern has the same shape, so the three
// change together. It stops at whole seconds, which is why copies also need a sequence number.
const QString timeFormat = QStringLiteral("yyyy-MM-dd HH-mm-ss");
const QString partialSuffix = QStringLiteral(".part");

QString filePrefix()
{
    return QFileInfo(QLatin1String(CurrentCatalogue::catalogueFileName)).completeBaseName();
}

sqlite3* handleOf(const QSqlDatabase& database)
{
    // The QVariant holds the pointer itself, hence the extra dereference. The type name is
    // compared first because the cast would be wrong for another driver's handle.
    const QVariant handle = database.driver()->handle();
    if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0)
        return *static_cast<sqlite3* const*>(handle.constData());
    return nullptr;
}

// Flushes a file (or a folder's entries) to the disk.
bool synced(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// Moves a finished file into place in one step and makes the move last.
bool renamedDurably(const QString& from, const QString& to, QString* error)
{
    // The contents go to the disk before the rename; the other way round, a power cut could leave
    // the final name on a file whose data never arrived. The rename replaces an existing target in
    // one step, which replaceCatalogue relies on.
    if (!synced(from) ||
        std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0) {
        if (error)
            *error = QStringLiteral("%1 could not be put in place: %2")
                         .arg(QDir::toNativeSeparators(to), QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    // Flushing the folder makes the new name itself last. The result is not used, since the file
    // has already moved.
    synced(QFileInfo(to).absolutePath());
    return true;
}

// Copies a whole database from an open handle into a new file.
bool copyDatabase(sqlite3* source, const QString& target, QString* error)
{
    sqlite3* destination = nullptr;
    int rc = sqlite3_open_v2(QFile::encodeName(target).constData(), &destination,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_backup* backup = sqlite3_backup_init(destination, "main", source, "main");
        if (!backup) {
            rc = sqlite3_errcode(destination);
        } else {
            // Another connection writing meanwhile makes the copy start over; a lock waits a little.
            for (int attempt = 0; attempt < 50; ++attempt) {
                // -1 asks for all remaining pages at once, so success is SQLITE_DONE, not
                // SQLITE_OK. With 50 attempts 100 ms apart, a locked catalogue is given about five
                // seconds; after that the busy code stands and the copy counts as failed.
                rc = sqlite3_backup_step(backup, -1);
                if (rc != SQLITE_BUSY && rc != SQLITE_LOCKED)
                    break;
                sqlite3_sleep(100);
            }
            sqlite3_backup_finish(backup);
        }
    }
    if (rc != SQLITE_DONE && error)
        *error = QString::fromUtf8(destination ? sqlite3_errmsg(destination) : sqlite3_errstr(rc));
    if (rc != SQLITE_DONE && error && error->isEmpty())
        *error = QString::fromUtf8(sqlite3_errstr(rc));
    // SQLite may hand back a handle even when opening failed, so it is closed on success and
    // failure alike; closing null does nothing.
    sqlite3_close(destination);
    if (rc != SQLITE_DONE) {
        QFile::remove(target);
        return false;
    }
    return true;
}

QString uniqueFileName(const QDir& folder, const QDateTime& now, Reason reason)
{
    // With a daily copy already made in this second, a manual one gets -2 although its own name is
    // still free. Number 1 stands for the name without a number.
    int sequence = 1;
    QSet<QString> taken;
    for (const QString& name : folder.entryList(QDir::Files))
        taken.insert(name);
    // A copy of the same second with another reason still takes the next number, so the
    // numbers order the copies of one second.
    for (;;) {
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

std::optional<Entry> entryOf(const QString& fileName)
{
    // Group 1 is the time, group 2 the optional number, group 3 the reason's word. The prefix is
    // escaped so that a dot in it matches only a dot, and the ending keeps out partial files.
    static const QRegularExpression pattern(
        QStringLiteral("^%1 (\\d{4}-\\d{2}-\\d{2} \\d{2}-\\d{2}-\\d{2})(?:-(\\d+))? ([a-z]+)\\.mdb$")
            .arg(QRegularExpression::escape(filePrefix())));
    const QRegularExpressionMatch match = pattern.match(fileName);
    if (!match.hasMatch())
        return std::nullopt;
    Entry entry;
    entry.made = QDateTime::fromString(match.captured(1), timeFormat);
    // The pattern checks digits only, so 2026-02-30 matches it and is turned away here.
    if (!entry.made.isValid())
        return std::nullopt;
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

QList<Entry> list(const QString& cataloguePath)
{
    QList<Entry> entries;
    const QDir folder(folderFor(cataloguePath));
    // A folder that does not exist yet gives no entries, so the list is then empty.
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

Outcome backUp(const Connection& catalogue, Reason reason, const QDateTime& now)
{
    Outcome outcome;
    const QString cataloguePath = catalogue.databasePath();
    const QString folderPath = folderFor(cataloguePath);
    if (!QDir().mkpath(folderPath) || !QFileInfo(folderPath).isDir()) {
        outcome.error =
            QStringLiteral("The folder %1 cannot be made.").arg(QDir::toNativeSeparators(folderPath));
        return outcome;
    }
    sqlite3* source = handleOf(catalogue.database());
    if (!source) {
        outcome.error = QStringLiteral("The catalogue is not open.");
        return outcome;
    }
    const QDir folder(folderPath);
    // The name carries no time zone and entryOf reads it back as local time, so a UTC time has to
    // be converted first.
    const QString path = folder.filePath(uniqueFileName(folder, now.toLocalTime(), reason));
    // Being in the same folder as the final file, the partial one can be renamed without crossing
    // file systems.
    const QString partial = path + partialSuffix;
    QFile::remove(partial);
    QString error;
    if (!copyDatabase(source, partial, &error) || !renamedDurably(partial, path, &error)) {
        QFile::remove(partial);
        outcome.error =
            QStringLiteral("The copy %1 could not be written: %2").arg(QDir::toNativeSeparators(path), error);
        return outcome;
    }
    // Rotation waits for the finished copy, so a failed backup deletes nothing. An old copy that
    // cannot be deleted does not turn the outcome into a failure.
    if (reason != Reason::Restore)
        rotate(cataloguePath, now);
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
        Outcome outcome;
        outcome.error = error.description;
        return outcome;
    }
}

// Works on the entries alone and touches no file. Manual copies are left out first, so they are
// not deleted and use up none of the 20 places. With 25 daily copies in this December and one from
// 30 November, the newest 20 stay, the month rule adds the November one, and the five oldest of
// December are returned.
QList<Entry> toDelete(const QList<Entry>& entries, const QDateTime& now)
{
    QList<Entry> automatic;
    for (const Entry& entry : entries) {
        if (!entry.isManual())
            automatic.append(entry);
    }
    std::sort(automatic.begin(), automatic.end(), newerFirst);

    QList<qsizetype> kept;
    for (qsizetype i = 0; i < automatic.size() && i < newestKept; ++i)
        kept << i;
    // The newest copy of each of the last twelve months, this one included.
    const QDate thisMonth(now.date().year(), now.date().month(), 1);
    for (int back = 0; back < monthsKept; ++back) {
        const QDate month = thisMonth.addMonths(-back);
        for (qsizetype i = 0; i < automatic.size(); ++i) {
            const QDate made = automatic[i].made.date();
            // The entries run newest first, so the first match is the month's newest and the
            // search stops there. A month without copies adds nothing.
            if (made.year() == month.year() && made.month() == month.month()) {
                if (!kept.contains(i))
                    kept << i;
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
        // A file that cannot be deleted is left out of the result; the next rotation finds it
        // again.
        if (QFile::remove(entry.path))
            deleted << entry.path;
    }
    return deleted;
}

bool dailyCopyDue(const QString& cataloguePath, const QDateTime& now)
{
    // Copies are named in local time, so the day changes at local midnight. Today's copies made
    // for other reasons do not count.
    const QDate today = now.toLocalTime().date();
    for (const Entry& entry : list(cataloguePath)) {
        if (entry.reason == Reason::Daily && entry.made.date() == today)
            return false;
    }
    return true;
}

std::optional<qlonglong> bookCountOf(const QString& path)
{
    sqlite3* db = nullptr;
    std::optional<qlonglong> count;
    // Opening read-only keeps a wrong path from creating an empty database. An empty tblBook gives
    // 0, while a file without that table gives none.
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) ==
        SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, "select count(*) from tblBook", -1, &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW)
            count = sqlite3_column_int64(statement, 0);
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return count;
}

bool replaceCatalogue(const QString& backupPath, const QString& cataloguePath, QString* error)
{
    const auto fail = [error](const QString& reason) {
        if (error)
            *error = reason;
        return false;
    };
    // A journal beside the catalogue belongs to a connection still at work, and would be
    // played into the copy.
    for (const char* suffix : {"-journal", "-wal"}) {
        if (QFileInfo::exists(cataloguePath + QLatin1String(suffix)))
            return fail(QStringLiteral("The catalogue is still in use."));
    }
    try {
        Connection copy(CurrentCatalogue::connectionStringFor(backupPath));
        copy.open();
        const QString folderPath = folderFor(cataloguePath);
        // The backup is copied once more, not moved, so it stays in the folder after the restore.
        const QString partial =
            QDir(folderPath).filePath(QFileInfo(cataloguePath).fileName() + partialSuffix);
        QFile::remove(partial);
        QString reason;
        if (!QDir().mkpath(folderPath) || !copyDatabase(handleOf(copy.database()), partial, &reason))
            return fail(QStringLiteral("The copy could not be written beside the backups: %1").arg(reason));
        copy.close();
        // Nothing above writes to the catalogue file, so a failure up to this rename leaves it as
        // it was.
        if (!renamedDurably(partial, cataloguePath, &reason)) {
            QFile::remove(partial);
            return fail(reason);
        }
    } catch (const DbError& failure) {
        return fail(QStringLiteral("%1 is not a catalogue that can be restored: %2")
                        .arg(QDir::toNativeSeparators(backupPath), failure.description));
    }
    return true;
}

int backUpCommand(const QStringList& arguments, QTextStream& errors)
{
    if (arguments.size() != 1) {
        errors << "usage: tomekeep --backup CATALOGUE" << Qt::endl;
        return 2;
    }
    const QString path = CurrentCatalogue::catalogueFileFor(arguments[0]);
    try {
        Connection catalogue(CurrentCatalogue::connectionStringFor(path));
        catalogue.open();
        const Outcome outcome = backUp(catalogue, Reason::Scheduled);
        if (!outcome.ok) {
            errors << "tomekeep: " << outcome.error << Qt::endl;
            return 1;
        }
        // Only the path goes to standard output; messages go to `errors`, so a script can take the
        // output as the path.
        QTextStream(stdout) << outcome.path << Qt::endl;
        return 0;
    } catch (const DbError& error) {
        errors << "tomekeep: cannot open the catalogue " << path << ": " << error.description << Qt::endl;
        return 2;
    }
}

} // namespace Backups
