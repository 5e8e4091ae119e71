#pragma once

#include "HistoryTables.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

class Connection;

// The rows an action recorded, read back from tblHistoryRow, and what the undo and the
// descriptions need of them. For the history's own files only.
namespace HistoryRows {

struct Row
{
    qint64 id = 0;
    QString table;
    QJsonObject before; // empty where the row did not exist before
    QJsonObject after;  // empty where the row was deleted
    bool existedBefore = false;
    bool existsAfter = false;
    bool compact = false; // a revaluation's prices: before/after hold "prices" arrays
};

// The statements an undo runs once a row, each prepared once for all its rows: preparing a
// statement on a recorded table compiles its triggers too, which costs far more than the row.
class Statements
{
public:
    explicit Statements(const Connection& catalogue) : m_catalogue(catalogue) {}
    // Runs `sql` with `values` bound in order; a query's rows are read before the next run of
    // the same statement. Throws DbError.
    QSqlQuery& run(const QString& sql, const QVariantList& values);
    // Lets go of every statement (before the tables' shape changes).
    void clear() { m_prepared.clear(); }

private:
    const Connection& m_catalogue;
    QHash<QString, QSqlQuery> m_prepared;
};

// The action's rows in the order they were written. Throws DbError.
QList<Row> of(const Connection& catalogue, qint64 actionId);

// The same rows with only their key columns in the images: enough to tell which rows an action
// changed, for a fraction of the reading.
QList<Row> keysOf(const Connection& catalogue, qint64 actionId, const QList<HistoryTables::Table>& tables);

// A row's net change within the action: its image before the first change and after the last.
struct NetChange
{
    QString table;
    QString key; // the key columns' values, joined
    QJsonObject before;
    QJsonObject after;
    bool existedBefore = false;
    bool existsAfter = false;
    qint64 lastRow = 0; // the history row of its last change
};
QList<NetChange> netChanges(const QList<Row>& rows, const QList<HistoryTables::Table>& tables);

// The key of a row image, as netChanges() joins it.
QString keyOf(const HistoryTables::Table& table, const QJsonObject& image);
// The value of an image's field as the store takes it for `column` (a picture from its hex).
QVariant storeValue(const HistoryTables::Column& column, const QJsonValue& value);
// The SQL condition finding the row `image` names by `table`'s key, its values appended to `values`.
QString keyCondition(const HistoryTables::Table& table, const QJsonObject& image, QVariantList& values);
// The row of `table` that `image` names, as it is now (short image); none when it is gone.
std::optional<QJsonObject> currentImage(Statements& statements, const HistoryTables::Table& table,
                                        const QJsonObject& image);
// Whether the current row is still as the image left it: every field the image holds has the
// same value now (a column removed since counts as empty).
bool matches(const QJsonObject& image, const QJsonObject& current);
// The fields whose values differ, by column name (a picture told by its short image).
QStringList differingFields(const HistoryTables::Table& table, const QJsonObject& before,
                            const QJsonObject& after);
// A full image as its short image would hold it.
QJsonObject shortened(const HistoryTables::Table& table, const QJsonObject& full);

const HistoryTables::Table* find(const QList<HistoryTables::Table>& tables, const QString& name);

} // namespace HistoryRows
