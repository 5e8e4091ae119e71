#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class Connection;

// Where the catalogue keeps its history, and the triggers that write it. Every action is a row
// of tblHistoryAction; every row it inserted, changed or deleted is a row of tblHistoryRow with
// the row's image before and after, as JSON objects of its columns. The triggers are made from
// the tables the catalogue holds when it is opened, and made again when a book field of one's
// own adds or removes a column, so that no write of any window, command or import goes
// unrecorded; they write in the same transaction as the change.
namespace HistoryTables {

// A recorded table as the catalogue declares it.
struct Column
{
    QString name;
    QString type; // INTEGER, REAL, TEXT, BLOB (STRICT tables declare one of them)
};
struct Table
{
    QString name;
    QList<Column> columns;
    // The columns that find one row: its primary key, or its rowid (named "rowid" in its images)
    // where it declares none.
    QStringList key;
    bool keyIsRowid() const { return key == QStringList{QStringLiteral("rowid")}; }
    const Column* column(QStringView name) const;
};

// The tables and indexes of the history (for the schema's migration step).
QStringList createStatements();
// The table of the prices before each revaluation (PriceHistory), for the next step.
QStringList priceStatements();
// Whether the catalogue holds the history's tables.
bool isPresent(const Connection& catalogue);

// Every table of the catalogue whose changes are recorded: all of them except the history's
// own, the word index (remade from the books by its own triggers) and the program's scratch
// tables (the search's hits and the labels' fill), read from the catalogue's schema.
QList<Table> recorded(const Connection& catalogue);
std::optional<Table> recordedTable(const Connection& catalogue, const QString& name);

// The JSON image of a row of `table` in SQL, its columns read as `prefix` + name ("NEW.",
// "OLD." or empty for a plain SELECT). A full image holds every value (pictures as hex), a short
// one holds a picture's length and first bytes instead: enough to tell it changed, which is
// all the image after a change is read for (the undo of an undo restores from its image before).
enum class Image
{
    Full,
    Short
};
QString imageOf(const Table& table, const QString& prefix, Image image);

// Makes the recording triggers match the catalogue's tables when they do not (a new catalogue,
// one of an older version, a column added or removed). Nothing happens where the catalogue
// holds no history or cannot be written. Throws DbError.
void follow(Connection& catalogue);
// Drops every recording trigger (before a column they read is removed); follow() makes them
// again.
void dropTriggers(Connection& catalogue);

// Drops the triggers recording the updates of `table`'s rows, for a change recorded compactly
// instead (a revaluation); returns their statements for restore(). In the caller's transaction.
QStringList setAsideUpdates(Connection& catalogue, const QString& table);
void restore(Connection& catalogue, const QStringList& triggers);

// Runs `work`, which adds or removes a column of a recorded table, with the recording following
// the new shape; in the caller's transaction.
template <typename Work> void reshape(Connection& catalogue, Work&& work)
{
    dropTriggers(catalogue);
    work();
    follow(catalogue);
}

} // namespace HistoryTables
