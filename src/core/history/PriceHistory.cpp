/*
 * Stores a revaluation as one price per book plus a single history row, and works out the raised
 * prices again in SQL whenever they are needed. insertRow() writes that row and stateOf() reads it
 * back; priceIn() turns its state into an SQL expression, so that conflicts() and turn() compare
 * prices by the same rounding. recordBefore() has to run while tblBook still holds the old prices,
 * since they are copied from there. Everything that writes relies on the caller's transaction.
 */
#include "PriceHistory.h"

#include "ActionText.h"
#include "HistoryTables.h"

#include "store/Connection.h"
#include "store/DbError.h"

#include <QSqlQuery>

#include <functional>

namespace PriceHistory {
namespace {

// The row's prices, factor and the state it left the prices in.
struct State
{
    // Stays the first revaluation's number through undo and redo: action 12 undone as 13 and
    // redone as 14 leaves three rows, all naming 12.
    qint64 prices = 0; // the action whose prices before they are
    double factor = 1;
    bool reverted = false;
};

State stateOf(const Connection& catalogue, qint64 rowId)
{
    QSqlQuery found = catalogue.select(
        QStringLiteral("SELECT RowBefore ->> '$.prices', RowAfter ->> '$.factor', RowAfter ->> '$.reverted'"
                       " FROM tblHistoryRow WHERE RowID = ?"),
        {rowId});
    if (!found.next())
        throw DbError(DbError::Operation,
                      QStringLiteral("The revaluation's prices are no longer in the history."));
    return {found.value(0).toLongLong(), found.value(1).toDouble(), found.value(2).toBool()};
}

// A book's price in either state, from its price before (p.Price); raised, the factor is bound.
QString priceIn(bool reverted)
{
    // The raised form carries one placeholder and the other none, so a caller binds the factor
    // only for the raised state, at the place where the expression stands in its statement.
    return reverted ? QStringLiteral("p.Price") : QStringLiteral("round(p.Price * ?, 4)");
}

void insertRow(Connection& catalogue, qint64 actionId, const State& state)
{
    // json(?) stores a JSON true or false, not a quoted word. RowCompact = 1 is what makes an undo
    // hand the row to turn() instead of putting back an image.
    catalogue.execute(
        QStringLiteral("INSERT INTO tblHistoryRow (ActionID, RowTable, RowBefore, RowAfter, RowCompact)"
                       " VALUES (?, 'tblBook', json_object('prices', ?),"
                       " json_object('factor', ?, 'reverted', json(?)), 1)"),
        {actionId, state.prices, state.factor,
         state.reverted ? QStringLiteral("true") : QStringLiteral("false")});
}

} // namespace

// If the work throws, restore() is not reached; the triggers then come back with the rollback of
// the caller's transaction.
void withoutBookImages(Connection& catalogue, const std::function<void()>& work)
{
    const QStringList set = HistoryTables::setAsideUpdates(catalogue, QStringLiteral("tblBook"));
    work();
    HistoryTables::restore(catalogue, set);
}

void recordBefore(Connection& catalogue, qint64 actionId, double factor)
{
    catalogue.execute(
        QStringLiteral(
            "INSERT INTO tblHistoryPrice (ActionID, BookID, Price) SELECT ?, BookID, BookPrice FROM tblBook"),
        {actionId});
    insertRow(catalogue, actionId, {actionId, factor, false});
}

// The LEFT JOIN keeps books deleted since, which an inner join would drop. IS NOT also compares
// NULL: a book without a price before and now is unchanged, while one whose price was cleared
// since is found.
QStringList conflicts(const Connection& catalogue, qint64 rowId, int limit)
{
    const State state = stateOf(catalogue, rowId);
    QVariantList values{state.prices};
    if (!state.reverted)
        values << state.factor;
    values << limit;
    QSqlQuery found = catalogue.select(
        QStringLiteral("SELECT p.BookID, b.BookDescription, b.BookPrice FROM tblHistoryPrice p"
                       " LEFT JOIN tblBook b ON b.BookID = p.BookID WHERE p.ActionID = ?"
                       " AND (b.BookID IS NULL OR round(b.BookPrice, 4) IS NOT %1) ORDER BY p.BookID LIMIT ?")
            .arg(priceIn(state.reverted)),
        values);
    QStringList named;
    while (found.next()) {
        named << (found.value(1).isNull()
                      ? QStringLiteral("book %1 was deleted since").arg(found.value(0).toLongLong())
                      : QStringLiteral("%1 was changed since: price is now %2")
                            .arg(ActionText::quoted(found.value(1).toString()),
                                 ActionText::shownValue(catalogue, QStringLiteral("tblBook"),
                                                        QStringLiteral("BookPrice"),
                                                        found.value(2).toDouble())));
    }
    catalogue.throwIfCutShort(found);
    return named;
}

void turn(Connection& catalogue, qint64 rowId, qint64 undoActionId, int conflictsNamed)
{
    const State state = stateOf(catalogue, rowId);
    // One statement checks and changes: a book is changed only while its price is the one the
    // row left, and every one must be.
    QVariantList values;
    // The values follow the placeholders: SET, then ActionID, then the check. Just one of the two
    // prices is the raised one, so the factor is bound once, first or last. With 10.00 before and
    // a factor of 1.05, an undo sets 10.00 where 10.50 stands, a redo the reverse.
    if (state.reverted)
        values << state.factor; // the new price
    values << state.prices;
    if (!state.reverted)
        values << state.factor; // the price expected now
    int changed = 0;
    withoutBookImages(catalogue, [&] {
        changed = catalogue.execute(QStringLiteral("UPDATE tblBook SET BookPrice = %1 FROM tblHistoryPrice p"
                                                   " WHERE p.ActionID = ? AND tblBook.BookID = p.BookID"
                                                   " AND round(tblBook.BookPrice, 4) IS %2")
                                        .arg(priceIn(!state.reverted), priceIn(state.reverted)),
                                    values);
    });
    // The update passes over a book that was deleted or repriced, so fewer rows changed than
    // prices recorded means that a later change is in the way.
    QSqlQuery count = catalogue.select(
        QStringLiteral("SELECT count(*) FROM tblHistoryPrice WHERE ActionID = ?"), {state.prices});
    count.next();
    if (changed != count.value(0).toInt()) {
        // Those left are the books whose prices are neither the row's nor the new ones.
        throw DbError(
            DbError::Operation,
            QStringLiteral("The revaluation cannot be undone: a later change touched its prices.\n") +
                conflicts(catalogue, rowId, conflictsNamed).join(u'\n'));
    }
    insertRow(catalogue, undoActionId, {state.prices, state.factor, !state.reverted});
}

// A limit of 0 or less leaves the LIMIT out. For a reverted row the two prices swap: 10.00 to
// 10.50 in the revaluation reads 10.50 to 10.00 in its undo.
QList<Line> lines(const Connection& catalogue, qint64 rowId, int limit)
{
    const State state = stateOf(catalogue, rowId);
    QVariantList values{state.factor, state.prices};
    QString sql = QStringLiteral("SELECT p.BookID, p.Price, round(p.Price * ?, 4) FROM tblHistoryPrice p "
                                 "WHERE p.ActionID = ? ORDER BY p.BookID");
    if (limit > 0) {
        sql += QStringLiteral(" LIMIT ?");
        values << limit;
    }
    QSqlQuery found = catalogue.select(sql, values);
    QList<Line> list;
    while (found.next()) {
        const double old = found.value(1).toDouble();
        const double raised = found.value(2).toDouble();
        list.push_back(
            {found.value(0).toLongLong(), state.reverted ? raised : old, state.reverted ? old : raised});
    }
    // next() returns false at an error as well as at the end, so without this a broken read would
    // pass for a complete list.
    catalogue.throwIfCutShort(found);
    return list;
}

} // namespace PriceHistory
