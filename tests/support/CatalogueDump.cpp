/*
 * Turns the tables of a catalogue into lists of text, so that two catalogues can be compared
 * without a database, and words the first place where two such dumps differ. dumpCatalogue() takes
 * the table names from SQLite's own schema table and then reads the columns and rows of each table
 * found. firstDifference() works on the finished maps alone.
 */
#include "CatalogueDump.h"

#include "store/Connection.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace TestSupport {

QMap<QString, QStringList> dumpCatalogue(const Connection& catalogue)
{
    QStringList tables;
    {
        // The block ends this query before the tables themselves are read.
        QSqlQuery found = catalogue.select(QStringLiteral(
            "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'tblHistory%'"
            " AND name NOT LIKE 'tblBookSearch%' AND name <> 'sqlite_sequence' ORDER BY name"));
        while (found.next())
            tables << found.value(0).toString();
    }
    QMap<QString, QStringList> dump;
    for (const QString& table : std::as_const(tables)) {
        QStringList rows;
        QSqlQuery columns = catalogue.select(
            QStringLiteral("SELECT group_concat(name, ',') FROM pragma_table_info(?)"), {table});
        columns.next();
        rows << QStringLiteral("columns: ") + columns.value(0).toString();
        // A table name cannot be bound as a value in a FROM clause, so it goes into the text in
        // quotes; above it is an ordinary argument of a function.
        QSqlQuery all = catalogue.select(QStringLiteral("SELECT * FROM \"%1\"").arg(table));
        QStringList values;
        while (all.next()) {
            QStringList fields;
            const QSqlRecord record = all.record();
            for (int i = 0; i < record.count(); ++i) {
                const QVariant value = all.value(i);
                // A null gets a mark of its own, so it differs from an empty text. Bytes are
                // written as hex: 01 ff becomes "01ff".
                fields << (value.isNull() ? QStringLiteral("<null>")
                           : value.typeId() == QMetaType::QByteArray
                               ? QString::fromLatin1(value.toByteArray().toHex())
                               : value.toString());
            }
            values << fields.join(u'|');
        }
        // Key order is row order for the tables that have one; sorted text stands in for it.
        values.sort();
        // The columns line stays in front of the sorted rows, so it is row 0 in firstDifference()
        // and the rows count from 1.
        dump.insert(table, rows + values);
    }
    QSqlQuery counters = catalogue.select(QStringLiteral(
        "SELECT name || '=' || seq FROM sqlite_sequence WHERE name NOT LIKE 'tblHistory%' ORDER BY name"));
    QStringList seqs;
    while (counters.next())
        seqs << counters.value(0).toString();
    dump.insert(QStringLiteral("sqlite_sequence"), seqs);
    return dump;
}

QString firstDifference(const QMap<QString, QStringList>& expected, const QMap<QString, QStringList>& actual)
{
    for (auto it = expected.begin(); it != expected.end(); ++it) {
        const QStringList other = actual.value(it.key());
        if (other == it.value())
            continue;
        for (qsizetype i = 0; i < std::max(it.value().size(), other.size()); ++i) {
            const QString want = i < it.value().size() ? it.value()[i] : QStringLiteral("<none>");
            const QString got = i < other.size() ? other[i] : QStringLiteral("<none>");
            if (want != got)
                return QStringLiteral("%1 row %2: expected %3, got %4")
                    .arg(it.key())
                    .arg(i)
                    .arg(want.left(300), got.left(300));
        }
    }
    // Tables in both dumps are equal by now; what is left to find is one that `actual` has in
    // addition.
    for (auto it = actual.begin(); it != actual.end(); ++it) {
        if (!expected.contains(it.key()))
            return QStringLiteral("table %1 appeared").arg(it.key());
    }
    return {};
}

} // namespace TestSupport
