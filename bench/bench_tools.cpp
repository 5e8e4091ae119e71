// Collection tools: the statistics window's load, Apply of a revaluation, and compaction.
#include "BenchSupport.h"

#include "CatalogueFile.h"
#include "CompactCatalogue.h"
#include "catalogue/CollectionFigures.h"
#include "store/CompactionEngine.h"
#include "store/CurrentCatalogue.h"
#include "tools/frmBookStats.h"

#include <QDir>
#include <QFile>

#include <sqlite3.h>

namespace {

// SQLite's own time for one statement on a read-write connection.
double sqliteWriteTime(const QString& path, const QString& sql, int runs = 3)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        // A failed open can still hand back a handle that has to be released, and closing a null
        // one does nothing. The -1 stands for no figure.
        sqlite3_close(db);
        return -1;
    }
    const QByteArray text = sql.toUtf8();
    // No transaction is begun here, so every run commits by itself and the commit is part of the
    // time.
    const double best =
        Bench::bestOf(runs, [&] { sqlite3_exec(db, text.constData(), nullptr, nullptr, nullptr); });
    sqlite3_close(db);
    return best;
}

// One VACUUM INTO a fresh file, without anything around it.
double vacuumIntoTime(const QString& path, const QString& target, int runs = 3)
{
    return Bench::bestOf(runs, [&] {
        // VACUUM INTO refuses a target that already has content, so the file left by the previous
        // run has to go first. Removing it, opening and closing all count in the time.
        QFile::remove(target);
        sqlite3* db = nullptr;
        sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        const QByteArray sql = QStringLiteral("VACUUM INTO '%1'").arg(target).toUtf8();
        sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr);
        sqlite3_close(db);
    });
}

// Everything runs on one fresh copy, because Apply and the compaction write to the file.
void benchTools(const Bench::Context& context, Bench::Report& report)
{
    // The targets hold for this catalogue size only; at other sizes -1 is passed instead.
    const bool atTarget = context.books == 32767;
    const QString copy = context.freshCopy(QStringLiteral("tools"));
    CatalogueFile::open(copy);

    // The window is built and destroyed within each run and never shown.
    const double statistics = Bench::bestOf(3, [] { frmBookStats window; });
    const double sqliteStatistics =
        Bench::sqliteTime(copy,
                          QStringLiteral("select count(*), sum(BookPrice), avg(BookPrice), max(BookPrice),"
                                         " min(BookPrice), min(BookWhenPublished) from tblBook")) +
        Bench::sqliteTime(copy, QStringLiteral("select min(BookWhenPublished) from tblBook"
                                               " where BookWhenPublished <> 0"));
    report.add(QStringLiteral("statistics window load"), context.books, statistics, sqliteStatistics,
               atTarget ? 100 : -1);

    // Borrowed from the open catalogue, so it must not be used after CatalogueFile::close() below.
    Connection& shared = *CurrentCatalogue::instance().sharedConnection();
    const double apply = Bench::bestOf(3, [&] { CollectionFigures::applyIncrease(shared, 5); });
    CatalogueFile::close();
    // Increases compound over the three runs: a price of 100 becomes 105, 110.25, then 115.7625.
    // Every run still updates every row.
    const double sqliteApply =
        sqliteWriteTime(copy, QStringLiteral("update tblBook set BookPrice = round(BookPrice * 1.05, 4)"));
    report.add(QStringLiteral("Apply +5 % to every price"), context.books, apply, sqliteApply,
               atTarget ? 100 : -1);

    // Compaction: the two steps through the backup, beside one VACUUM INTO alone.
    const QString backup = CompactCatalogue::backupPathFor(copy);
    const double vacuum = vacuumIntoTime(copy, backup);
    // The plain vacuum leaves its last output at the backup path; it is removed so that the
    // compaction does not start with a backup already there.
    QFile::remove(backup);
    const double compaction = Bench::bestOf(3, [&] {
        CompactionEngine engine;
        CompactCatalogue::compactThroughBackup(engine, copy, backup);
    });
    report.add(QStringLiteral("compact catalogue (sqlite: one VACUUM INTO)"), context.books, compaction,
               vacuum, atTarget ? vacuum * 1.5 : -1);
}

const Bench::Registrar registrar("tools", benchTools);

} // namespace
