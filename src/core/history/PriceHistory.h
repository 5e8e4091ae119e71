#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class Connection;

// A revaluation's compact record: every book's number and price before it in tblHistoryPrice,
// and one row of tblHistoryRow naming the action those prices belong to ({"prices": 12}) and
// the factor and state the prices were left in ({"factor": 1.05, "reverted": false}): raised,
// every price is round(price before * factor, 4); reverted, the price before. An undo moves
// them to the other state and records a row naming the same prices with the state turned, so
// that neither an Apply nor its undo copies 100,000 rows. For the history's own files only.
namespace PriceHistory {

// Runs `work` on tblBook's prices without the row images of its books: the revaluation's rows
// are recorded compactly instead. In the caller's transaction.
void withoutBookImages(Connection& catalogue, const std::function<void()>& work);

// Records the prices before a revaluation by `factor` in the open action (before its update).
void recordBefore(Connection& catalogue, qint64 actionId, double factor);

// The books whose prices are no longer as the row left them, named ("'Emma' was changed
// since: price is now £12.00"), at most `limit`.
QStringList conflicts(const Connection& catalogue, qint64 rowId, int limit);
// Moves the prices to the row's other state and records that in `undoActionId`. Throws DbError
// (Operation) naming the books changed since when not every price was as the row left it.
void turn(Connection& catalogue, qint64 rowId, qint64 undoActionId, int conflictsNamed);

struct Line
{
    qint64 bookId = 0;
    double before = 0;
    double after = 0;
};
// The row's prices before and after its action, at most `limit` (0: all).
QList<Line> lines(const Connection& catalogue, qint64 rowId, int limit);

} // namespace PriceHistory
