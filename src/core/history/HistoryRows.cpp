/*
 * Reads an action's recorded rows back as JSON images, folds them into one net change a row and
 * compares them with the live tables. Images come in two forms: what a row was is kept full, a
 * picture as all its hex, and what it became is kept short, a picture as its length and first 16
 * bytes. Comparisons work on the short form, while storeValue() needs the full one to rebuild a
 * picture. Keys come from the table descriptions the caller passes, so netChanges() leaves out
 * rows of tables that are not among them.
 */
#include "HistoryRows.h"

#include "store/Connection.h"

#include <QHash>
#include <QJsonDocument>
#include <QSqlError>

namespace HistoryRows {
namespace {

QJsonObject parsed(const QVariant& text)
{
    // NULL, the before of an insert or the after of a delete, gives an empty object, as does text
    // that does not parse to one. Only existedBefore and existsAfter tell a missing row for
    // certain.
    if (text.isNull())
        return {};
    return QJsonDocument::fromJson(text.toString().toUtf8()).object();
}

} // namespace

// The pointer leads into the caller's list, so it holds only while that list lives unchanged.
const HistoryTables::Table* find(const QList<HistoryTables::Table>& tables, const QString& name)
{
    for (const HistoryTables::Table& table : tables) {
        if (table.name.compare(name, Qt::CaseInsensitive) == 0)
            return &table;
    }
    return nullptr;
}

QList<Row> of(const Connection& catalogue, qint64 actionId)
{
    // The order matters: netChanges() takes the first row of a key as its start and the last as
    // its end.
    QSqlQuery found =
        catalogue.select(QStringLiteral("SELECT RowID, RowTable, RowBefore, RowAfter, RowCompact"
                                        " FROM tblHistoryRow WHERE ActionID = ? ORDER BY RowID"),
                         {actionId});
    QList<Row> rows;
    while (found.next()) {
        Row row;
        row.id = found.value(0).toLongLong();
        row.table = found.value(1).toString();
        row.existedBefore = !found.value(2).isNull();
        row.existsAfter = !found.value(3).isNull();
        row.before = parsed(found.value(2));
        row.after = parsed(found.value(3));
        row.compact = found.value(4).toBool();
        rows << row;
    }
    // next() is false at the end and on an error alike; without this check a broken read would
    // pass for a shorter action.
    catalogue.throwIfCutShort(found);
    return rows;
}

namespace {

// An image cut down to `table`'s key in SQL, for the history row's `image` column.
QString keyImage(const QList<HistoryTables::Table>& tables, const QString& image)
{
    // One CASE branch a table: with the key BookID it makes json_object('BookID',
    // json_extract(RowBefore, '$."BookID"')). A RowTable with no branch gives NULL, so its image
    // comes back empty.
    QStringList cases;
    for (const HistoryTables::Table& table : tables) {
        QStringList pairs;
        for (const QString& column : table.key)
            pairs << QStringLiteral("'%1', json_extract(%2, '$.\"%1\"')").arg(column, image);
        cases << QStringLiteral("WHEN '%1' THEN json_object(%2)")
                     .arg(table.name, pairs.join(QStringLiteral(", ")));
    }
    return QStringLiteral("CASE WHEN %1 IS NULL THEN NULL ELSE CASE RowTable %2 END END")
        .arg(image, cases.join(u' '));
}

} // namespace

QList<Row> keysOf(const Connection& catalogue, qint64 actionId, const QList<HistoryTables::Table>& tables)
{
    // Existence is asked of the stored columns themselves, since the cut-down image is also NULL
    // for a table that has no branch.
    QSqlQuery found = catalogue.select(
        QStringLiteral(
            "SELECT RowID, RowTable, RowBefore IS NOT NULL, RowAfter IS NOT NULL, %1, %2, RowCompact"
            " FROM tblHistoryRow WHERE ActionID = ? ORDER BY RowID")
            .arg(keyImage(tables, QStringLiteral("RowBefore")), keyImage(tables, QStringLiteral("RowAfter"))),
        {actionId});
    QList<Row> rows;
    while (found.next()) {
        Row row;
        row.id = found.value(0).toLongLong();
        row.table = found.value(1).toString();
        row.existedBefore = found.value(2).toBool();
        row.existsAfter = found.value(3).toBool();
        row.before = parsed(found.value(4));
        row.after = parsed(found.value(5));
        row.compact = found.value(6).toBool();
        rows << row;
    }
    catalogue.throwIfCutShort(found);
    return rows;
}

QString keyOf(const HistoryTables::Table& table, const QJsonObject& image)
{
    // The separator keeps composite keys apart: (1, 23) and (12, 3) would both join to "123"
    // without it.
    QStringList parts;
    for (const QString& column : table.key)
        parts << image.value(column).toVariant().toString();
    return parts.join(u'\x1f');
}

QList<NetChange> netChanges(const QList<Row>& rows, const QList<HistoryTables::Table>& tables)
{
    QList<NetChange> changes;
    // From a row's key to its place in `changes`, which keeps the order in which rows were first
    // touched.
    QHash<QString, qsizetype> at;
    for (const Row& row : rows) {
        const HistoryTables::Table* table = find(tables, row.table);
        if (row.compact || !table)
            continue;
        const QString key = row.table + u'\x1e' + keyOf(*table, row.existsAfter ? row.after : row.before);
        // The key the row had going into this change; an insert has none and uses its new one. So
        // a delete followed by an insert of the same key folds into one change that existed before
        // and exists after, and an insert followed by a delete into one that did neither.
        const QString keyBefore =
            row.table + u'\x1e' + keyOf(*table, row.existedBefore ? row.before : row.after);
        const auto found = at.constFind(keyBefore);
        if (found == at.constEnd()) {
            at.insert(key, changes.size());
            changes.push_back(
                {row.table, key, row.before, row.after, row.existedBefore, row.existsAfter, row.id});
            continue;
        }
        NetChange& change = changes[*found];
        change.after = row.after;
        change.existsAfter = row.existsAfter;
        change.lastRow = row.id;
        if (key != keyBefore) {
            at.remove(keyBefore);
            at.insert(key, *found);
        }
    }
    return changes;
}

QString keyCondition(const HistoryTables::Table& table, const QJsonObject& image, QVariantList& values)
{
    QStringList tests;
    for (const QString& column : table.key) {
        // Null for "rowid", the key of a table without a primary key, which is not among its
        // columns; its value is then bound as the JSON holds it.
        const HistoryTables::Column* described = table.column(column);
        tests << QStringLiteral("\"%1\" = ?").arg(column);
        values << (described ? storeValue(*described, image.value(column)) : image.value(column).toVariant());
    }
    return tests.join(QStringLiteral(" AND "));
}

QVariant storeValue(const HistoryTables::Column& column, const QJsonValue& value)
{
    if (value.isNull() || value.isUndefined())
        return {};
    // Covers INT and INTEGER; tableOf() reads the types in upper case. toInteger() keeps large
    // numbers that a double would round.
    if (column.type.startsWith(QLatin1String("INT")))
        return QVariant::fromValue<qint64>(value.toInteger());
    if (column.type == QLatin1String("REAL"))
        return value.toDouble();
    // Takes the hex of a full image; a short one holds too little to give the picture back.
    if (column.type == QLatin1String("BLOB"))
        return QByteArray::fromHex(value.toString().toLatin1());
    if (value.isDouble())
        return value.toDouble();
    return value.toString();
}

QSqlQuery& Statements::run(const QString& sql, const QVariantList& values)
{
    // The SQL text is the cache key, so values belong in `values`: written into the text, they
    // would compile a new statement for each row. The reference returned is to an entry of the
    // hash, which a later insert may move.
    auto prepared = m_prepared.find(sql);
    if (prepared == m_prepared.end()) {
        QSqlQuery query(m_catalogue.database());
        query.setForwardOnly(true);
        if (!query.prepare(sql))
            throw Connection::errorFrom(query.lastError(), sql, m_catalogue.databasePath());
        prepared = m_prepared.insert(sql, query);
    }
    for (qsizetype i = 0; i < values.size(); ++i)
        prepared->bindValue(int(i), values.at(i));
    if (!prepared->exec())
        throw Connection::errorFrom(prepared->lastError(), sql, m_catalogue.databasePath());
    return *prepared;
}

std::optional<QJsonObject> currentImage(Statements& statements, const HistoryTables::Table& table,
                                        const QJsonObject& image)
{
    QVariantList values;
    const QString where = keyCondition(table, image, values);
    QSqlQuery& found = statements.run(
        QStringLiteral("SELECT %1 FROM \"%2\" WHERE %3")
            .arg(HistoryTables::imageOf(table, QString(), HistoryTables::Image::Short), table.name, where),
        values);
    // Stays without a value when no row has the key, which differs from a row with an empty image.
    std::optional<QJsonObject> now;
    if (found.next())
        now = parsed(found.value(0));
    // Reset, so that no statement is left reading when the undo changes a table's shape.
    found.finish();
    return now;
}

bool matches(const QJsonObject& image, const QJsonObject& current)
{
    // Only the fields in `image` are tested, so a column added since does not count. `image` must
    // be short like `current`, or an unchanged picture would differ.
    for (auto it = image.begin(); it != image.end(); ++it) {
        const QJsonValue now = current.value(it.key());
        const bool bothEmpty = it.value().isNull() && (now.isNull() || now.isUndefined());
        if (!bothEmpty && now != it.value())
            return false;
    }
    return true;
}

QJsonObject shortened(const HistoryTables::Table& table, const QJsonObject& full)
{
    QJsonObject image = full;
    for (const HistoryTables::Column& column : table.columns) {
        const QJsonValue value = full.value(column.name);
        if (column.type != QLatin1String("BLOB") || !value.isString())
            continue;
        // Must give the same text as valueOf() in HistoryTables.cpp: a 5,000-byte picture is
        // 10,000 hex digits, so "5000:" and the first 32 digits. A null picture is skipped above
        // and stays null, as in SQL.
        const QString hex = value.toString();
        image.insert(column.name, QStringLiteral("%1:%2").arg(hex.size() / 2).arg(hex.left(32)));
    }
    return image;
}

QStringList differingFields(const HistoryTables::Table& table, const QJsonObject& fullBefore,
                            const QJsonObject& after)
{
    const QJsonObject before = shortened(table, fullBefore);
    QStringList fields;
    // Goes by the fields of `after`: a deleted row, whose after is empty, gives none, and an
    // inserted row gives its fields that are not null.
    for (auto it = after.begin(); it != after.end(); ++it) {
        const QJsonValue old = before.value(it.key());
        if (old != it.value() && !(old.isUndefined() && it.value().isNull()))
            fields << it.key();
    }
    return fields;
}

} // namespace HistoryRows
