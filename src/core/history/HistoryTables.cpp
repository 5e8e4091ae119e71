/*
 * Builds the SQL that keeps the history: its own tables, and six triggers on each recorded table
 * that write row images as JSON. The BEFORE triggers open an action when none is open, and the
 * AFTER triggers attach their rows to it; nothing here closes it, so changes gather under it until
 * ActionOpen is cleared. The triggers spell out the column names, so follow() has to run after a
 * table's shape changes, and it rewrites them only when their text differs from what the schema
 * now calls for. setAsideUpdates() and restore() are a pair, put around updates that are not to be
 * recorded row by row.
 */
#include "HistoryTables.h"

#include "store/Connection.h"

#include <QFileInfo>
#include <QSqlQuery>

#include <sqlite3.h>

namespace HistoryTables {
namespace {

// Tables whose rows are not the collector's: the history itself, the word index and its own
// tables (remade from the books by its triggers), the search's hits and the labels' fill.
bool isRecorded(const QString& name)
{
    // The history's own tables have to stay out, or writing a history row would itself be
    // recorded.
    static const QStringList notRecorded{QStringLiteral("tblCriteriaHits"), QStringLiteral("tblLabelTable")};
    return !name.startsWith(QLatin1String("sqlite_")) && !name.startsWith(QLatin1String("tblHistory")) &&
           !name.startsWith(QLatin1String("tblBookSearch")) &&
           !notRecorded.contains(name, Qt::CaseInsensitive);
}

// The lookups below spell this stem out in their LIKE patterns, so the two must change together.
const QString triggerStem = QStringLiteral("trgHistory_");

// SQLite takes at most 127 arguments to a function: a wide row's image is made in parts.
constexpr int pairsPerCall = 60;

QString valueOf(const Column& column, const QString& prefix, Image image)
{
    const QString read = prefix + column.name;
    if (column.type != QLatin1String("BLOB"))
        return read;
    // SQLite's JSON functions refuse a BLOB, so a picture goes in as hex, two digits a byte.
    if (image == Image::Full)
        return QStringLiteral("hex(%1)").arg(read);
    // Enough to tell whether a picture changed without storing it twice. A NULL picture stays
    // NULL, because joining text to NULL gives NULL. HistoryRows::shortened() makes the same text
    // and must be kept in step.
    return QStringLiteral("length(%1) || ':' || hex(substr(%1, 1, 16))").arg(read);
}

// The column of a table that names the book its row concerns, empty when none does.
QString bookColumnOf(const Connection& catalogue, const QString& table)
{
    if (table.compare(QLatin1String("tblBook"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("BookID");
    QSqlQuery keys = catalogue.select(
        QStringLiteral("SELECT \"from\" FROM pragma_foreign_key_list(?) WHERE \"table\" = 'tblBook'"),
        {table});
    return keys.next() ? keys.value(0).toString() : QString();
}

// Inserts nothing while an action is open, so the first change of a transaction opens one and the
// later ones join it. The column defaults make the new action open and recording. It runs in the
// BEFORE triggers so that the AFTER trigger finds an action to attach its row to.
QString opening()
{
    // The counters are read before the action's own row takes a number, so that an undo can set
    // them back to what they were before the change.
    return QStringLiteral("INSERT INTO tblHistoryAction (ActionCounters)"
                          " SELECT (SELECT json_group_object(name, seq) FROM sqlite_sequence)"
                          " WHERE NOT EXISTS (SELECT 1 FROM tblHistoryAction WHERE ActionOpen = 1);");
}

// `book`, `before` and `after` are SQL expressions, not values. The SELECT yields no row when no
// action is open or the open one has ActionRecords at 0, so clearing that flag stops the recording
// while the triggers stay in place.
QString recording(const Table& table, const QString& book, const QString& before, const QString& after)
{
    return QStringLiteral("INSERT INTO tblHistoryRow (ActionID, RowTable, RowBookID, RowBefore, RowAfter)"
                          " SELECT ActionID, '%1', %2, %3, %4 FROM tblHistoryAction"
                          " WHERE ActionOpen = 1 AND ActionRecords = 1;")
        .arg(table.name, book.isEmpty() ? QStringLiteral("NULL") : book, before, after);
}

QString trigger(const Table& table, const QString& name, const QString& event, const QString& when,
                const QString& body)
{
    // One arg() call fills all the places in a single pass, so a percent sign inside `when` or
    // `body` is not taken for a place. The names come out like trgHistory_tblBook_BeforeInsert.
    return QStringLiteral("CREATE TRIGGER %1%2_%3 %4 ON %2 FOR EACH ROW%5 BEGIN %6 END")
        .arg(triggerStem, table.name, name, event,
             when.isEmpty() ? QString() : QStringLiteral(" WHEN ") + when, body);
}

QString changedColumns(const Table& table)
{
    // IS NOT also sees a change to or from NULL, where <> would give NULL and the trigger would
    // not fire. An update that writes back the same values leaves no history.
    QStringList tests;
    for (const Column& column : table.columns)
        tests << QStringLiteral("OLD.%1 IS NOT NEW.%1").arg(column.name);
    return tests.join(QStringLiteral(" OR "));
}

QStringList triggersOf(const Table& table, const QString& bookColumn)
{
    const auto book = [&](const QString& prefix) {
        return bookColumn.isEmpty() ? QString() : prefix + bookColumn;
    };
    // Both update triggers share this condition; if BeforeUpdate fired alone, it would open an
    // action for a row that Update then does not record.
    const QString changed = changedColumns(table);
    const QString full = QStringLiteral("OLD.");
    // The image before is full because an undo writes it back; the one after is only compared, so
    // short will do. An update is filed under the row's old book, or the new one when it had none:
    // moved from book 3 to 8 it goes under 3, from NULL to 8 under 8.
    return {
        trigger(table, QStringLiteral("BeforeInsert"), QStringLiteral("BEFORE INSERT"), {}, opening()),
        trigger(table, QStringLiteral("Insert"), QStringLiteral("AFTER INSERT"), {},
                recording(table, book(QStringLiteral("NEW.")), QStringLiteral("NULL"),
                          imageOf(table, QStringLiteral("NEW."), Image::Short))),
        trigger(table, QStringLiteral("BeforeUpdate"), QStringLiteral("BEFORE UPDATE"), changed, opening()),
        trigger(table, QStringLiteral("Update"), QStringLiteral("AFTER UPDATE"), changed,
                recording(table,
                          bookColumn.isEmpty() ? QString()
                                               : QStringLiteral("ifnull(OLD.%1, NEW.%1)").arg(bookColumn),
                          imageOf(table, full, Image::Full),
                          imageOf(table, QStringLiteral("NEW."), Image::Short))),
        trigger(table, QStringLiteral("BeforeDelete"), QStringLiteral("BEFORE DELETE"), {}, opening()),
        trigger(table, QStringLiteral("Delete"), QStringLiteral("AFTER DELETE"), {},
                recording(table, book(full), imageOf(table, full, Image::Full), QStringLiteral("NULL"))),
    };
}

QStringList presentTriggers(const Connection& catalogue)
{
    // The underscore is escaped because LIKE takes a bare one for any character. SQLite keeps a
    // trigger's text as it was given, which lets follow() compare it with newly made statements.
    QSqlQuery found =
        catalogue.select(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'trigger'"
                                        " AND name LIKE 'trgHistory!_%' ESCAPE '!' ORDER BY name"));
    QStringList statements;
    while (found.next())
        statements << found.value(0).toString();
    catalogue.throwIfCutShort(found);
    return statements;
}

QStringList triggerNames(const Connection& catalogue)
{
    QSqlQuery found = catalogue.select(QStringLiteral(
        "SELECT name FROM sqlite_master WHERE type = 'trigger' AND name LIKE 'trgHistory!_%' ESCAPE '!'"));
    QStringList names;
    while (found.next())
        names << found.value(0).toString();
    catalogue.throwIfCutShort(found);
    return names;
}

bool inTransaction(const Connection& catalogue)
{
    // SQLite turns autocommit off from BEGIN until the commit or rollback.
    return catalogue.handle() && sqlite3_get_autocommit(catalogue.handle()) == 0;
}

// Runs `work` in the caller's transaction, or in one of its own.
template <typename Work> void atomically(Connection& catalogue, Work&& work)
{
    // SQLite does not nest BEGIN, so work called inside a transaction has to join it. follow()
    // relies on this when it calls dropTriggers() within its own.
    if (inTransaction(catalogue))
        work();
    else
        catalogue.inTransaction(work);
}

Table tableOf(const Connection& catalogue, const QString& name)
{
    Table table{name, {}, {}};
    QSqlQuery info = catalogue.select(
        QStringLiteral("SELECT name, upper(type), pk FROM pragma_table_info(?) ORDER BY cid"), {name});
    QList<std::pair<int, QString>> keys;
    while (info.next()) {
        table.columns.push_back({info.value(0).toString(), info.value(1).toString()});
        // pk is the column's place in the primary key, counted from 1, and 0 outside it. Sorting
        // by it gives the key's own order: PRIMARY KEY (B, A) yields B, A even when A is declared
        // first.
        if (info.value(2).toInt() > 0)
            keys.push_back({info.value(2).toInt(), info.value(0).toString()});
    }
    std::sort(keys.begin(), keys.end());
    for (const auto& [order, column] : keys)
        table.key << column;
    // Without a primary key the row is known by SQLite's rowid, which imageOf() then has to add to
    // the image because it is not a listed column.
    if (table.key.isEmpty())
        table.key << QStringLiteral("rowid");
    return table;
}

} // namespace

// Null when there is no such column, which includes the "rowid" that may stand in `key`. The
// pointer is into this table's own list.
const Column* Table::column(QStringView wanted) const
{
    for (const Column& c : columns) {
        if (c.name.compare(wanted, Qt::CaseInsensitive) == 0)
            return &c;
    }
    return nullptr;
}

// opening() inserts only ActionCounters and leans on the defaults for the rest, so a new NOT NULL
// column needs a default too. AUTOINCREMENT keeps a removed action's number from being given out
// again, so ActionUndoes and ActionUndoneBy cannot come to mean another action. The index on
// ActionOpen holds just the open rows, which keeps the lookup in each trigger short. The cascade
// to tblHistoryRow works only on a connection with foreign keys switched on.
QStringList createStatements()
{
    return {
        QStringLiteral("CREATE TABLE IF NOT EXISTS tblHistoryAction ("
                       " ActionID INTEGER PRIMARY KEY AUTOINCREMENT,"
                       " ActionWhen TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ', 'now')),"
                       " ActionKind TEXT NOT NULL DEFAULT 'change',"
                       " ActionName TEXT NOT NULL DEFAULT '',"
                       " ActionDescription TEXT NOT NULL DEFAULT '',"
                       " ActionBookID INTEGER,"
                       " ActionOpen INTEGER NOT NULL DEFAULT 1,"
                       " ActionRecords INTEGER NOT NULL DEFAULT 1,"
                       " ActionUndoes INTEGER,"
                       " ActionUndoneBy INTEGER,"
                       " ActionCounters TEXT) STRICT"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS idxHistoryActionOpen ON tblHistoryAction (ActionOpen)"
                       " WHERE ActionOpen = 1"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS idxHistoryActionBook ON tblHistoryAction (ActionBookID)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS idxHistoryActionWhen ON tblHistoryAction (ActionWhen)"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS tblHistoryRow ("
                       " RowID INTEGER PRIMARY KEY,"
                       " ActionID INTEGER NOT NULL REFERENCES tblHistoryAction (ActionID) ON DELETE CASCADE,"
                       " RowTable TEXT NOT NULL,"
                       " RowBookID INTEGER,"
                       " RowBefore TEXT,"
                       " RowAfter TEXT,"
                       " RowCompact INTEGER NOT NULL DEFAULT 0) STRICT"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS idxHistoryRowAction ON tblHistoryRow (ActionID)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS idxHistoryRowBook ON tblHistoryRow (RowBookID)"
                       " WHERE RowBookID IS NOT NULL"),
    };
}

// The primary key allows one price a book in each action, and WITHOUT ROWID stores the rows in
// that key's order, so an action's prices lie together.
QStringList priceStatements()
{
    return {
        QStringLiteral("CREATE TABLE IF NOT EXISTS tblHistoryPrice ("
                       " ActionID INTEGER NOT NULL REFERENCES tblHistoryAction (ActionID) ON DELETE CASCADE,"
                       " BookID INTEGER NOT NULL,"
                       " Price REAL,"
                       " PRIMARY KEY (ActionID, BookID)) WITHOUT ROWID, STRICT")};
}

bool isPresent(const Connection& catalogue)
{
    QSqlQuery found = catalogue.select(
        QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table'"
                       " AND name IN ('tblHistoryAction', 'tblHistoryRow', 'tblHistoryPrice')"));
    // All three tables must be there: with only two, follow() and dropTriggers() do nothing.
    return found.next() && found.value(0).toInt() == 3;
}

QList<Table> recorded(const Connection& catalogue)
{
    QStringList names;
    {
        // Virtual tables are left out because SQLite allows no triggers on them. The inner block
        // ends this query before tableOf() starts its own.
        QSqlQuery found =
            catalogue.select(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND sql NOT "
                                            "LIKE 'CREATE VIRTUAL%' ORDER BY name"));
        while (found.next()) {
            if (isRecorded(found.value(0).toString()))
                names << found.value(0).toString();
        }
        catalogue.throwIfCutShort(found);
    }
    QList<Table> tables;
    for (const QString& name : std::as_const(names))
        tables << tableOf(catalogue, name);
    return tables;
}

std::optional<Table> recordedTable(const Connection& catalogue, const QString& name)
{
    // Each call describes all the recorded tables to find one, so a loop does better to keep the
    // list from recorded().
    for (const Table& table : recorded(catalogue)) {
        if (table.name.compare(name, Qt::CaseInsensitive) == 0)
            return table;
    }
    return std::nullopt;
}

QString imageOf(const Table& table, const QString& prefix, Image image)
{
    QStringList pairs;
    if (table.keyIsRowid())
        pairs << QStringLiteral("'rowid', %1rowid").arg(prefix);
    for (const Column& column : table.columns)
        pairs << QStringLiteral("'%1', %2").arg(column.name, valueOf(column, prefix, image));
    // 60 pairs make 120 arguments, and json_insert() below takes the JSON so far as well, 121. A
    // table of 70 columns gets json_object() with 60 pairs inside one json_insert() with the other
    // 10.
    QString json =
        QStringLiteral("json_object(%1)").arg(pairs.mid(0, pairsPerCall).join(QStringLiteral(", ")));
    for (qsizetype from = pairsPerCall; from < pairs.size(); from += pairsPerCall) {
        QStringList paths;
        // json_insert() wants a path where json_object() wants a name: dropping the pair's opening
        // quote turns 'Price', NEW.Price into '$.Price', NEW.Price.
        for (const QString& pair : pairs.mid(from, pairsPerCall))
            paths << QStringLiteral("'$.") + pair.mid(1);
        json = QStringLiteral("json_insert(%1, %2)").arg(json, paths.join(QStringLiteral(", ")));
    }
    return json;
}

// The list returned is the only copy of the dropped triggers and has to reach restore(). Keep both
// calls in one transaction, so that a rollback brings the triggers back if the work between them
// fails. Inserts and deletes are still recorded meanwhile, but an update opens no action.
QStringList setAsideUpdates(Connection& catalogue, const QString& table)
{
    QStringList statements;
    QStringList names;
    {
        // The names are compared exactly, so `table` must be spelled as in the schema; another
        // case finds nothing and drops nothing.
        QSqlQuery found = catalogue.select(
            QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'trigger' AND name IN (?, ?)"),
            {triggerStem + table + QStringLiteral("_BeforeUpdate"),
             triggerStem + table + QStringLiteral("_Update")});
        while (found.next()) {
            names << found.value(0).toString();
            statements << found.value(1).toString();
        }
        catalogue.throwIfCutShort(found);
    }
    for (const QString& name : std::as_const(names))
        catalogue.execute(QStringLiteral("DROP TRIGGER \"%1\"").arg(name));
    return statements;
}

void restore(Connection& catalogue, const QStringList& triggers)
{
    // Each statement is a plain CREATE TRIGGER, which fails if a trigger of that name is already
    // there.
    for (const QString& statement : triggers)
        catalogue.execute(statement);
}

void dropTriggers(Connection& catalogue)
{
    if (!isPresent(catalogue))
        return;
    atomically(catalogue, [&] {
        // Goes by the triggers' names, not by the recorded tables, so it also removes those of a
        // table that is no longer recorded.
        for (const QString& name : triggerNames(catalogue))
            catalogue.execute(QStringLiteral("DROP TRIGGER \"%1\"").arg(name));
    });
}

void follow(Connection& catalogue)
{
    if (!isPresent(catalogue))
        return;
    QStringList wanted;
    for (const Table& table : recorded(catalogue))
        wanted << triggersOf(table, bookColumnOf(catalogue, table.name));
    QStringList present = presentTriggers(catalogue);
    QStringList sortedWanted = wanted;
    // Sorted on both sides because only the set of statements counts. A column added, renamed or
    // retyped to BLOB changes the text and so brings a rebuild.
    sortedWanted.sort();
    present.sort();
    // A catalogue that cannot be written keeps the triggers it has.
    if (present == sortedWanted || !QFileInfo(catalogue.databasePath()).isWritable())
        return;
    // Dropping and creating in one transaction means a failure halfway leaves the old triggers,
    // never a part of the new ones.
    atomically(catalogue, [&] {
        dropTriggers(catalogue);
        for (const QString& statement : std::as_const(wanted))
            catalogue.execute(statement);
    });
}

} // namespace HistoryTables
