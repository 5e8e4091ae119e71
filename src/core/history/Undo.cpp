// Undo and Redo: an action's rows before put back, after a check that every row it left is
// still as it left it.
#include "ActionText.h"
#include "History.h"
#include "HistoryRows.h"
#include "HistoryTables.h"
#include "PriceHistory.h"
#include "Recording.h"

#include "store/BookSearchIndex.h"
#include "store/Connection.h"
#include "store/OwnFields.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <QSqlQuery>

namespace History {
namespace {

using HistoryRows::NetChange;
using HistoryRows::Row;
using HistoryTables::Table;

// How many of the rows changed since an undo names.
constexpr int conflictsNamed = 10;

// Whether the action kept what an undo puts back: its rows' images, or a revaluation's prices.
bool keptRows(const Connection& catalogue, qint64 actionId)
{
    QSqlQuery found = catalogue.select(
        QStringLiteral("SELECT ActionRecords = 1 OR EXISTS (SELECT 1 FROM tblHistoryRow r"
                       " WHERE r.ActionID = a.ActionID AND r.RowCompact = 1) FROM tblHistoryAction a"
                       " WHERE a.ActionID = ?"),
        {actionId});
    return found.next() && found.value(0).toBool();
}

// The action an undo or redo chain starts from, and how many undos deep `action` is in it (an
// odd depth takes the first action back, an even one puts it in effect again).
std::pair<Action, int> rootOf(const Connection& catalogue, const Action& action)
{
    Action at = action;
    int depth = 0;
    while (at.undoes > 0) {
        const std::optional<Action> earlier = History::action(catalogue, at.undoes);
        if (!earlier)
            break;
        at = *earlier;
        ++depth;
    }
    return {at, depth};
}

QString conflictText(const Connection& catalogue, const NetChange& change,
                     const std::optional<QJsonObject>& now, const Table& table)
{
    const QJsonObject& image = change.existsAfter ? change.after : change.before;
    const QString row = ActionText::rowName(catalogue, change.table, now ? *now : image);
    if (!now)
        return QStringLiteral("%1 was deleted since").arg(row);
    if (!change.existsAfter)
        return QStringLiteral("%1 was added again since").arg(row);
    QStringList fields;
    for (const QString& column : HistoryRows::differingFields(table, change.after, *now)) {
        if (change.after.contains(column))
            fields << QStringLiteral("%1 is now %2")
                          .arg(ActionText::fieldCaption(catalogue, change.table, column).toLower(),
                               ActionText::shownValue(catalogue, change.table, column, now->value(column)));
    }
    return QStringLiteral("%1 was changed since: %2").arg(row, fields.join(QStringLiteral(", ")));
}

QString quotedColumn(const QString& column)
{
    return column == QLatin1String("rowid") ? column : u'"' + column + u'"';
}

// A field of the images of the history rows chosen, read in SQL as the trigger stored it.
QString imageField(const QString& image, const QString& column)
{
    return QStringLiteral("json_extract(%1, '$.\"%2\"')").arg(image, column);
}

// The history rows of `table` that the action left and the table still holds as it left them,
// or, for rows it deleted, still lacks, found by one query: the current row's image, made as
// its trigger made it, is the very text the history holds. Rows not among them are looked at
// one by one (a column added since makes the texts differ though the values are the same).
QSet<qint64> rowsAsLeft(const Connection& catalogue, const Table& table, qint64 actionId)
{
    const auto sameKey = [&](const QString& image) {
        QStringList tests;
        for (const QString& column : table.key)
            tests << QStringLiteral("t.%1 = %2").arg(quotedColumn(column), imageField(image, column));
        return tests.join(QStringLiteral(" AND "));
    };
    QSqlQuery found = catalogue.select(
        QStringLiteral("SELECT r.RowID FROM tblHistoryRow r WHERE r.ActionID = ? AND r.RowTable = ?"
                       " AND r.RowCompact = 0 AND CASE WHEN r.RowAfter IS NULL"
                       " THEN NOT EXISTS (SELECT 1 FROM \"%1\" t WHERE %2)"
                       " ELSE EXISTS (SELECT 1 FROM \"%1\" t WHERE %3 AND %4 = r.RowAfter) END")
            .arg(table.name, sameKey(QStringLiteral("r.RowBefore")), sameKey(QStringLiteral("r.RowAfter")),
                 HistoryTables::imageOf(table, QStringLiteral("t."), HistoryTables::Image::Short)),
        {actionId, table.name});
    QSet<qint64> rows;
    while (found.next())
        rows.insert(found.value(0).toLongLong());
    catalogue.throwIfCutShort(found);
    return rows;
}

// The rows changed since the action. A revaluation's prices are checked by the undo's own
// statement (PriceHistory::turn) when `withPrices` is false.
QStringList conflictsOf(const Connection& catalogue, qint64 actionId, const QList<Row>& rows,
                        const QList<Table>& tables, bool withPrices)
{
    HistoryRows::Statements statements(catalogue);
    QHash<QString, QSet<qint64>> asLeft;
    QStringList conflicts;
    for (const Row& row : rows) {
        if (row.compact && withPrices)
            conflicts << PriceHistory::conflicts(catalogue, row.id, conflictsNamed);
    }
    for (const NetChange& change : HistoryRows::netChanges(rows, tables)) {
        if (conflicts.size() >= conflictsNamed)
            break;
        const Table* table = HistoryRows::find(tables, change.table);
        if (!table) {
            conflicts << QStringLiteral("the table %1 is no longer in the catalogue").arg(change.table);
            continue;
        }
        auto left = asLeft.find(table->name);
        if (left == asLeft.end())
            left = asLeft.insert(table->name, rowsAsLeft(catalogue, *table, actionId));
        if (left->contains(change.lastRow))
            continue;
        const QJsonObject& image = change.existsAfter ? change.after : change.before;
        const std::optional<QJsonObject> now = HistoryRows::currentImage(statements, *table, image);
        const bool same = change.existsAfter ? now && HistoryRows::matches(change.after, *now) : !now;
        if (!same)
            conflicts << conflictText(catalogue, change, now, *table);
    }
    return conflicts;
}

// The image's fields the table still has, as the store takes them; a rowid key too.
std::pair<QStringList, QVariantList> fieldsOf(const Table& table, const QJsonObject& image)
{
    QStringList columns;
    QVariantList values;
    if (table.keyIsRowid() && image.contains(QLatin1String("rowid"))) {
        columns << QStringLiteral("rowid");
        values << image.value(QLatin1String("rowid")).toInteger();
    }
    for (const HistoryTables::Column& column : table.columns) {
        if (!image.contains(column.name))
            continue;
        columns << u'"' + column.name + u'"';
        values << HistoryRows::storeValue(column, image.value(column.name));
    }
    return {columns, values};
}

OwnFields::Definition fieldDefinition(const QJsonObject& image)
{
    OwnFields::Definition definition;
    definition.id = image.value(QLatin1String("FieldID")).toInteger();
    definition.column = image.value(QLatin1String("FieldColumn")).toString();
    definition.caption = image.value(QLatin1String("FieldCaption")).toString();
    definition.kind = OwnFields::kindFromStored(image.value(QLatin1String("FieldKind")).toString());
    return definition;
}

bool bookHasColumn(const Connection& catalogue, const QString& column)
{
    QSqlQuery found = catalogue.select(
        QStringLiteral("SELECT 1 FROM pragma_table_info('tblBook') WHERE name = ? COLLATE NOCASE"), {column});
    return found.next();
}

void putBack(Connection& catalogue, HistoryRows::Statements& statements, const Table& table, const Row& row)
{
    const bool ownField = table.name == QLatin1String("tblBookField");
    if (!row.existedBefore) {
        if (ownField) {
            // A field added: its values go first (recorded, so that a redo brings them back),
            // then its row and column.
            const QString column = fieldDefinition(row.after).column;
            if (bookHasColumn(catalogue, column))
                catalogue.execute(
                    QStringLiteral("UPDATE tblBook SET \"%1\" = NULL WHERE \"%1\" IS NOT NULL").arg(column));
        }
        QVariantList values;
        const QString where = HistoryRows::keyCondition(table, row.after, values);
        statements.run(QStringLiteral("DELETE FROM \"%1\" WHERE %2").arg(table.name, where), values);
        if (ownField) {
            const QString column = fieldDefinition(row.after).column;
            statements.clear();
            if (bookHasColumn(catalogue, column))
                HistoryTables::reshape(catalogue, [&] {
                    catalogue.execute(QStringLiteral("ALTER TABLE tblBook DROP COLUMN \"%1\"").arg(column));
                });
        }
        return;
    }
    const auto [columns, values] = fieldsOf(table, row.before);
    if (!row.existsAfter) {
        QStringList marks(columns.size(), QStringLiteral("?"));
        statements.run(
            QStringLiteral("INSERT INTO \"%1\" (%2) VALUES (%3)")
                .arg(table.name, columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
            values);
        if (ownField) {
            const OwnFields::Definition definition = fieldDefinition(row.before);
            statements.clear();
            if (!bookHasColumn(catalogue, definition.column))
                HistoryTables::reshape(catalogue, [&] {
                    catalogue.execute(QStringLiteral("ALTER TABLE tblBook ADD COLUMN ") +
                                      OwnFields::columnDefinition(definition));
                });
        }
        return;
    }
    QStringList sets;
    for (const QString& column : columns)
        sets << column + QStringLiteral(" = ?");
    QVariantList bound = values;
    const QString where = HistoryRows::keyCondition(table, row.after, bound);
    statements.run(QStringLiteral("UPDATE \"%1\" SET %2 WHERE %3")
                       .arg(table.name, sets.join(QStringLiteral(", ")), where),
                   bound);
}

// How a run of rows of one table is put back by a single statement: the word index's triggers
// and the engine's statement journal then do their work once for the run instead of once a
// row. Rows of other kinds (changed rows, pictures, book fields) are put back one at a time.
enum class Batch
{
    None,
    Deletes, // rows the action added, taken away again
    Inserts  // rows the action deleted, put back from their images
};

// How many rows one statement puts back at most.
constexpr qsizetype batchRows = 20000;

bool holdsPictures(const Table& table)
{
    return std::any_of(table.columns.begin(), table.columns.end(), [](const HistoryTables::Column& column) {
        return column.type == QLatin1String("BLOB");
    });
}

// An image made before a column was added lacks it: such a row takes the column's default, as
// putBack() gives it, so it goes alone.
bool holdsEveryColumn(const Table& table, const QJsonObject& image)
{
    if (table.keyIsRowid() && !image.contains(QLatin1String("rowid")))
        return false;
    return std::all_of(table.columns.begin(), table.columns.end(),
                       [&](const HistoryTables::Column& column) { return image.contains(column.name); });
}

Batch batchOf(const Table& table, const Row& row)
{
    if (row.compact || table.name == QLatin1String("tblBookField") || holdsPictures(table))
        return Batch::None;
    if (!row.existedBefore)
        return Batch::Deletes;
    if (!row.existsAfter && holdsEveryColumn(table, row.before))
        return Batch::Inserts;
    return Batch::None;
}

// Puts back the history rows `rowIds` (in the order given) of `table` by one statement that
// reads their images from the history itself.
void putBackTogether(HistoryRows::Statements& statements, const Table& table, Batch batch,
                     const QList<qint64>& rowIds)
{
    QStringList ids;
    for (const qint64 id : rowIds)
        ids << QString::number(id);
    const QString chosen =
        QStringLiteral("FROM tblHistoryRow WHERE RowID IN (SELECT value FROM json_each(?))");
    QStringList columns;
    QStringList fields;
    if (batch == Batch::Deletes) {
        for (const QString& column : table.key) {
            columns << quotedColumn(column);
            fields << imageField(QStringLiteral("RowAfter"), column);
        }
        statements.run(QStringLiteral("DELETE FROM \"%1\" WHERE (%2) IN (SELECT %3 %4)")
                           .arg(table.name, columns.join(QStringLiteral(", ")),
                                fields.join(QStringLiteral(", ")), chosen),
                       {u'[' + ids.join(u',') + u']'});
        return;
    }
    if (table.keyIsRowid())
        columns << QStringLiteral("rowid");
    for (const HistoryTables::Column& column : table.columns)
        columns << column.name;
    for (const QString& column : columns)
        fields << imageField(QStringLiteral("RowBefore"), column);
    for (QString& column : columns)
        column = quotedColumn(column);
    statements.run(
        QStringLiteral("INSERT INTO \"%1\" (%2) SELECT %3 %4 ORDER BY RowID DESC")
            .arg(table.name, columns.join(QStringLiteral(", ")), fields.join(QStringLiteral(", ")), chosen),
        {u'[' + ids.join(u',') + u']'});
}

// The rows from `from` down that a run of one kind takes, grouped by table in the order the
// tables first come: within such a run every row is a different row of its table (a key added
// twice or deleted twice has a row of the other kind between), and the keys are checked at the
// end of the transaction, so the order between tables does not matter.
QList<std::pair<const Table*, QList<qint64>>> runOf(const QList<Row>& rows, const QList<Table>& tables,
                                                    qsizetype& from)
{
    QList<std::pair<const Table*, QList<qint64>>> groups;
    Batch kind = Batch::None;
    for (; from >= 0; --from) {
        const Row& row = rows.at(from);
        const Table* table = HistoryRows::find(tables, row.table);
        const Batch batch = table ? batchOf(*table, row) : Batch::None;
        if (batch == Batch::None || (kind != Batch::None && batch != kind))
            break;
        kind = batch;
        auto group =
            std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.first == table; });
        if (group == groups.end())
            group = groups.insert(groups.end(), {table, {}});
        group->second << row.id;
    }
    return groups;
}

// Puts back the rows one statement a row, or a run of rows at once where they allow it.
void putBackEach(Connection& catalogue, const QList<Row>& rows, qint64 undoId)
{
    QList<Table> tables = HistoryTables::recorded(catalogue);
    HistoryRows::Statements statements(catalogue);
    for (qsizetype at = rows.size() - 1; at >= 0;) {
        const Row& row = rows.at(at);
        const Table* table = HistoryRows::find(tables, row.table);
        const Batch batch = table ? batchOf(*table, row) : Batch::None;
        if (batch != Batch::None) {
            for (const auto& [grouped, ids] : runOf(rows, tables, at)) {
                for (qsizetype first = 0; first < ids.size(); first += batchRows)
                    putBackTogether(statements, *grouped, batch, ids.mid(first, batchRows));
            }
            continue;
        }
        if (row.compact)
            PriceHistory::turn(catalogue, row.id, undoId, conflictsNamed);
        else if (table)
            putBack(catalogue, statements, *table, row);
        // A book field put back or taken away changes tblBook's columns.
        if (row.table == QLatin1String("tblBookField"))
            tables = HistoryTables::recorded(catalogue);
        --at;
    }
}

// From how many rows on an undo sets the word index's triggers aside and indexes the books it
// touched once at the end: a book's words are gathered again at each of its links otherwise.
constexpr qsizetype wordIndexAsideRows = 1000;

// The books whose words the undo `undoId` may have changed: those of its rows, and those
// linked to the authors, topics and publishers it put back. (The number is the program's own.)
QString booksTouched(qint64 undoId)
{
    const QString keys =
        QStringLiteral("SELECT json_extract(ifnull(RowAfter, RowBefore), '$.%1') FROM tblHistoryRow"
                       " WHERE ActionID = %3 AND RowTable = '%2'");
    return QStringLiteral("SELECT RowBookID FROM tblHistoryRow WHERE ActionID = %1 AND RowBookID IS NOT NULL")
               .arg(undoId) +
           QStringLiteral(" UNION SELECT BookID FROM tblBookAuthor WHERE AuthorID IN (%1)")
               .arg(keys.arg(QStringLiteral("AuthorID"), QStringLiteral("tblAuthor"),
                             QString::number(undoId))) +
           QStringLiteral(" UNION SELECT BookID FROM tblBookTopic WHERE TopicID IN (%1)")
               .arg(
                   keys.arg(QStringLiteral("TopicID"), QStringLiteral("tblTopic"), QString::number(undoId))) +
           QStringLiteral(" UNION SELECT BookID FROM tblBook WHERE BookPublisherId IN (%1)")
               .arg(keys.arg(QStringLiteral("PublisherID"), QStringLiteral("tblPublisher"),
                             QString::number(undoId)));
}

// Puts back every row of the action, in the reverse of the order they changed.
void putBackAll(Connection& catalogue, const QList<Row>& rows, qint64 undoId)
{
    const bool many = rows.size() >= wordIndexAsideRows;
    const QStringList searchTriggers = many ? BookSearchIndex::setAside(catalogue) : QStringList();
    putBackEach(catalogue, rows, undoId);
    BookSearchIndex::restoreFor(catalogue, searchTriggers, booksTouched(undoId), {});
}

// Rows the undo changed beyond the action's own (a later link to the book it added, deleted
// with the book; a later value in the field it added) belong to later changes that depend on
// it: the undo is refused, and its transaction rolled back.
void refuseIfLaterChangesDepend(const Connection& catalogue, const QList<Row>& rows, qint64 undoId,
                                const QList<Table>& tables)
{
    QSet<QString> own;
    for (const NetChange& change : HistoryRows::netChanges(rows, tables))
        own.insert(change.key);
    QSet<QString> others;
    for (const NetChange& change :
         HistoryRows::netChanges(HistoryRows::keysOf(catalogue, undoId, tables), tables)) {
        if (!own.contains(change.key))
            others.insert(change.key);
    }
    if (others.isEmpty())
        return;
    // Their names need the rows' whole images.
    QStringList dependents;
    for (const NetChange& change : HistoryRows::netChanges(HistoryRows::of(catalogue, undoId), tables)) {
        if (others.contains(change.key) && dependents.size() < conflictsNamed)
            dependents << ActionText::rowName(catalogue, change.table,
                                              change.existedBefore ? change.before : change.after);
    }
    if (dependents.isEmpty())
        return;
    throw DbError(DbError::Operation,
                  QStringLiteral("The action cannot be undone: later changes depend on it.\n") +
                      dependents.join(u'\n'));
}

// The AUTOINCREMENT counters of the tables the action wrote go back to what they were before
// it, unless rows numbered higher are in them now.
void putCountersBack(Connection& catalogue, const QString& counters, const QList<Row>& rows)
{
    const QJsonObject before = QJsonDocument::fromJson(counters.toUtf8()).object();
    QStringList touched;
    for (const Row& row : rows) {
        if (!touched.contains(row.table))
            touched << row.table;
    }
    for (const QString& table : std::as_const(touched)) {
        const QString highest = QStringLiteral("(SELECT ifnull(max(rowid), 0) FROM \"%1\")").arg(table);
        if (before.contains(table)) {
            catalogue.execute(
                QStringLiteral("UPDATE sqlite_sequence SET seq = max(?, %1) WHERE name = ?").arg(highest),
                {before.value(table).toInteger(), table});
        } else {
            catalogue.execute(
                QStringLiteral("DELETE FROM sqlite_sequence WHERE name = ? AND %1 = 0").arg(highest),
                {table});
        }
    }
}

QString countersOf(const Connection& catalogue, qint64 actionId)
{
    QSqlQuery found = catalogue.select(
        QStringLiteral("SELECT ActionCounters FROM tblHistoryAction WHERE ActionID = ?"), {actionId});
    return found.next() ? found.value(0).toString() : QString();
}

Check refused(const QString& reason, const QStringList& conflicts = {})
{
    return {false, reason, conflicts};
}

// Whether the action, whose rows are `rows`, can be undone; a revaluation's prices are checked
// only `withPrices`.
Check check(const Connection& catalogue, qint64 actionId, const QList<Row>& rows, bool withPrices)
{
    const std::optional<Action> found = action(catalogue, actionId);
    if (!found)
        return refused(QStringLiteral("The action is no longer in the history."));
    if (found->undoneBy > 0)
        return refused(QStringLiteral("\"%1\" has been undone already.").arg(found->description));
    if (found->kind == Kind::Redo || found->kind == Kind::Undo) {
        const auto [root, depth] = rootOf(catalogue, *found);
        if (found->kind == Kind::Redo && root.undoneBy > 0)
            return refused(QStringLiteral("\"%1\" has been undone already.").arg(root.description));
    }
    if (found->kind == Kind::Restore)
        return refused(QStringLiteral("A restore is taken back by restoring the copy made before it"
                                      " (File > Restore From Backup…)."));
    if (found->kind == Kind::Conversion)
        return refused(QStringLiteral("The catalogue was made from a Jet file, which is kept beside it."));
    if (!keptRows(catalogue, actionId))
        return refused(QStringLiteral("\"%1\" kept no rows to put back.").arg(found->description));
    const QStringList conflicts =
        conflictsOf(catalogue, actionId, rows, HistoryTables::recorded(catalogue), withPrices);
    if (!conflicts.isEmpty())
        return refused(QStringLiteral("\"%1\" cannot be undone: a later change touched the same rows.")
                           .arg(found->description),
                       conflicts);
    return {true, {}, {}};
}

} // namespace

Check canUndo(const Connection& catalogue, qint64 actionId)
{
    return check(catalogue, actionId, HistoryRows::of(catalogue, actionId), true);
}

qint64 undo(Connection& catalogue, qint64 actionId)
{
    qint64 undoId = 0;
    catalogue.inTransaction([&] {
        // Checked inside the transaction: another program cannot change the rows between the
        // check and the undo.
        const QList<Row> rows = HistoryRows::of(catalogue, actionId);
        const Check possible = check(catalogue, actionId, rows, false);
        if (!possible.possible) {
            QString text = possible.reason;
            if (!possible.conflicts.isEmpty())
                text += u'\n' + possible.conflicts.join(u'\n');
            throw DbError(DbError::Operation, text);
        }
        const Action undone = *action(catalogue, actionId);
        const auto [root, depth] = rootOf(catalogue, undone);
        const bool takesBack = (depth + 1) % 2 == 1;
        const Kind kind = takesBack ? Kind::Undo : Kind::Redo;
        const QString verb = takesBack ? QStringLiteral("Undid") : QStringLiteral("Redid");
        const bool compact =
            std::any_of(rows.begin(), rows.end(), [](const Row& row) { return row.compact; });
        Recording::open(catalogue, kind, root.name, QStringLiteral("%1: %2").arg(verb, root.description),
                        root.bookId, !compact, actionId);
        undoId = Recording::openAction(catalogue);
        // Rows come back in the reverse of the order they changed; a book's links may come back
        // before the book, so the keys are checked when the transaction ends.
        catalogue.execute(QStringLiteral("PRAGMA defer_foreign_keys = ON"));
        putBackAll(catalogue, rows, undoId);
        refuseIfLaterChangesDepend(catalogue, rows, undoId, HistoryTables::recorded(catalogue));
        putCountersBack(catalogue, countersOf(catalogue, actionId), rows);
        catalogue.execute(QStringLiteral("UPDATE tblHistoryAction SET ActionUndoneBy = ? WHERE ActionID = ?"),
                          {undoId, actionId});
        if (root.id != actionId)
            catalogue.execute(
                QStringLiteral("UPDATE tblHistoryAction SET ActionUndoneBy = ? WHERE ActionID = ?"),
                {takesBack ? QVariant(undoId) : QVariant(QMetaType(QMetaType::LongLong)), root.id});
    });
    return undoId;
}

std::optional<Action> nextUndo(const Connection& catalogue)
{
    // Read a page at a time: the newest action in effect is nearly always among the first.
    Filter page;
    page.limit = 50;
    while (true) {
        const QList<Action> newest = actions(catalogue, page);
        for (const Action& candidate : newest) {
            if (candidate.undoneBy > 0 || candidate.kind == Kind::Undo)
                continue;
            if (candidate.kind == Kind::Redo && rootOf(catalogue, candidate).first.undoneBy > 0)
                continue;
            return candidate;
        }
        if (newest.size() < page.limit)
            return std::nullopt;
        page.olderThan = newest.last().id;
    }
}

std::optional<Action> nextRedo(const Connection& catalogue)
{
    Filter page;
    page.limit = 50;
    while (true) {
        const QList<Action> newest = actions(catalogue, page);
        for (const Action& candidate : newest) {
            if (candidate.kind != Kind::Undo && candidate.kind != Kind::Redo)
                return std::nullopt;
            if (candidate.kind == Kind::Undo && candidate.undoneBy == 0)
                return candidate;
        }
        if (newest.size() < page.limit)
            return std::nullopt;
        page.olderThan = newest.last().id;
    }
}

qint64 redo(Connection& catalogue, qint64 undoActionId)
{
    const std::optional<Action> found = action(catalogue, undoActionId);
    if (!found || found->kind != Kind::Undo)
        throw DbError(DbError::Operation, QStringLiteral("There is nothing to redo."));
    return undo(catalogue, undoActionId);
}

std::optional<Action> deletionOf(const Connection& catalogue, qint64 bookId)
{
    if (!HistoryTables::isPresent(catalogue))
        return std::nullopt;
    QSqlQuery found = catalogue.select(
        QStringLiteral(
            "SELECT r.ActionID FROM tblHistoryRow r JOIN tblHistoryAction a ON a.ActionID = r.ActionID"
            " WHERE r.RowBookID = ? AND r.RowTable = 'tblBook' AND r.RowAfter IS NULL"
            " AND a.ActionUndoneBy IS NULL ORDER BY r.ActionID DESC LIMIT 1"),
        {bookId});
    if (!found.next())
        return std::nullopt;
    return action(catalogue, found.value(0).toLongLong());
}

qint64 restoreDeletedBook(Connection& catalogue, qint64 bookId)
{
    const std::optional<Action> deletion = deletionOf(catalogue, bookId);
    if (!deletion)
        throw DbError(DbError::Operation,
                      QStringLiteral("The history holds no deletion of book %1.").arg(bookId));
    return undo(catalogue, deletion->id);
}

} // namespace History
