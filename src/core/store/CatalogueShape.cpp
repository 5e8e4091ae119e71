#include "CatalogueShape.h"

#include "Connection.h"
#include "DbError.h"
#include "RowReader.h"

#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <deque>
#include <mutex>

namespace CatalogueShape {
namespace {

// Each of the 13 names is repeated with the suffixes 1 to 4, giving 52 columns from BookId1 to
// BookWhenPublished4.
QStringList labelColumns()
{
    static const QStringList group{
        "BookId",           "BookDescription", "BookNotes",        "BookPrice",       "BookPagesText",
        "BookBibliography", "Book1stEd",       "TopicDescription", "AuthorFirstName", "AuthorSurname",
        "PublisherName",    "PublisherPlace",  "BookWhenPublished"};
    QStringList columns;
    for (int label = 1; label <= 4; ++label) {
        for (const QString& column : group)
            columns << column + QString::number(label);
    }
    return columns;
}

// The columns of a table or stored query, lower-cased; empty when there is none of that name.
QStringList columnsOf(const Connection& connection, const QString& name)
{
    QSqlQuery info(connection.database());
    if (!info.exec(QStringLiteral("PRAGMA table_info(\"%1\")").arg(name)))
        throw Connection::errorFrom(info.lastError(), info.lastQuery(), connection.databasePath());
    QStringList columns;
    // Field 1 of a table_info row is the column's name. Lower case on both sides lets BookID match
    // bookid, as SQLite ignores case in names.
    while (info.next())
        columns << info.value(1).toString().toLower();
    // next() also returns false on an error, so a failed read has to be told from the end of the
    // list before the columns are trusted to be complete.
    connection.throwIfCutShort(info);
    return columns;
}

DbError notACatalogue(const Connection& connection, const QString& what)
{
    return DbError(DbError::InvalidFormat, QStringLiteral("'%1' is not a Tomekeep catalogue: %2 is missing.")
                                               .arg(connection.databasePath(), what));
}

// The schema as the file stores it: every row of sqlite_master, each value with its length (a
// null apart from an empty text), so two schemas give the same text exactly when they are
// the same.
QString storedSchema(const Connection& connection)
{
    RowReader rows(connection, QStringLiteral("select type, name, tbl_name, sql from sqlite_master"));
    QString schema;
    while (rows.next()) {
        for (int column = 0; column < 4; ++column) {
            if (rows.isNull(column)) {
                schema += u'-';
                continue;
            }
            const QString value = rows.text(column);
            schema += QString::number(value.size()) + u':' + value;
        }
    }
    return schema;
}

// Schemas whose shape this process has found whole. The shape follows from the schema text
// alone (table_info reads nothing but the schema, and a stored query's columns come from the
// tables it names there), so a file whose text has passed needs no second check. Keyed on
// the text, never the path: a file replaced under the same path (a restore, a compaction,
// another program's change) is checked afresh. Process-wide, as every connection checks the
// same few catalogues; guarded, as worker threads open connections of their own.
class CheckedSchemas final
{
public:
    bool contains(const QString& schema)
    {
        const std::lock_guard lock(m_mutex);
        return holds(schema);
    }

    void add(const QString& schema)
    {
        const std::lock_guard lock(m_mutex);
        if (holds(schema))
            return;
        if (m_schemas.size() == kept)
            m_schemas.pop_front();
        m_schemas.push_back(schema);
    }

private:
    bool holds(const QString& schema) const
    {
        return std::find(m_schemas.cbegin(), m_schemas.cend(), schema) != m_schemas.cend();
    }

    // A session opens a handful of catalogues; more than this are checked again in turn.
    static constexpr size_t kept = 8;
    std::mutex m_mutex;
    std::deque<QString> m_schemas;
};

CheckedSchemas& checkedSchemas()
{
    static CheckedSchemas schemas;
    return schemas;
}

void checkEachTable(const Connection& connection, const QList<Table>& expected)
{
    for (const Table& table : expected) {
        const QStringList present = columnsOf(connection, table.name);
        if (present.isEmpty())
            throw notACatalogue(connection, QStringLiteral("the table %1").arg(table.name));
        for (const QString& column : table.columns) {
            if (!present.contains(column.toLower()))
                throw notACatalogue(connection, QStringLiteral("the column %1.%2").arg(table.name, column));
        }
    }
}

// One quick check: one row "ok", or one row per fault found.
void checkWith(const Connection& connection, const QString& statement)
{
    QSqlQuery check(connection.database());
    check.setForwardOnly(true);
    if (!check.exec(statement))
        throw Connection::errorFrom(check.lastError(), check.lastQuery(), connection.databasePath());
    QString verdict;
    if (check.next())
        verdict = check.value(0).toString();
    connection.throwIfCutShort(check);
    if (verdict != QLatin1String("ok"))
        throw DbError(DbError::Damaged, Connection::damagedText(connection.databasePath()));
}

bool holdsPictures(const Connection& connection)
{
    QSqlQuery query(connection.database());
    query.setForwardOnly(true);
    if (!query.exec(
            QStringLiteral("select 1 from sqlite_master where type = 'table' and name = 'tblBookPicture'")))
        throw Connection::errorFrom(query.lastError(), query.lastQuery(), connection.databasePath());
    if (!query.next())
        return false;
    query.finish();
    if (!query.exec(QStringLiteral("select exists (select 1 from tblBookPicture)")))
        throw Connection::errorFrom(query.lastError(), query.lastQuery(), connection.databasePath());
    return query.next() && query.value(0).toBool();
}

} // namespace

QList<Table> tables(const BookFields::Table& bookFields)
{
    return {
        {"tblBook", BookFields::columns(bookFields)},
        {"tblAuthor", {"AuthorID", "AuthorFirstName", "AuthorSurname", "AuthorNationality", "AuthorNotes"}},
        {"tblPublisher", {"PublisherID", "PublisherName", "PublisherPlace", "PublisherNotes"}},
        {"tblTopic", {"TopicID", "TopicDescription", "TopicNotes"}},
        {"tblBookAuthor", {"BookID", "AuthorID"}},
        {"tblBookTopic", {"BookID", "TopicID"}},
        {"tblCriteriaHits", {"BookID"}},
        {"tblCatalogueControl",
         {"CatalogueName", "Firstname", "Surname", "Addr1", "Addr2", "Addr3", "Addr4", "Addr5", "PostCode",
          "TelNo1", "TelNo2", "FaxNo", "Email"}},
        {"tblLabelTable", labelColumns()},
        {"tblBookField",
         {"FieldID", "FieldColumn", "FieldCaption", "FieldKind", "FieldChoices", "FieldPosition"}},
        // The stored queries: a query that no longer reads its tables fails here too.
        {"qryBookLabel01", {}},
        {"qryBookLabels", {}},
        {"qryReport01", {}},
        {"qryReport02", {}},
        {"qryReport03", {}},
        {"qryTopicDescForRep3", {}},
    };
}

const QList<Table>& tables()
{
    static const QList<Table> all = tables(BookFields::builtIn());
    return all;
}

void checkShape(Connection& connection)
{
    if (checkedSchemas().contains(storedSchema(connection)))
        return;
    // In one read, so the schema remembered is the one checked, whatever another program does
    // to the file meanwhile.
    QString schema;
    connection.inTransaction([&] {
        schema = storedSchema(connection);
        checkEachTable(connection, tables());
    });
    checkedSchemas().add(schema);
}

void checkShape(const Connection& connection, const QList<Table>& expected)
{
    checkEachTable(connection, expected);
}

void checkWhole(const Connection& connection)
{
    // The pictures' pages (a few hundred kilobytes a book) are left out: reading every one of
    // them at each open would take seconds on a large collection. A fault there shows when
    // that picture is read, and compaction reads them all.
    QStringList checks;
    if (holdsPictures(connection)) {
        RowReader tables(connection, QStringLiteral("select name from sqlite_master where type = 'table' "
                                                    "and name <> 'tblBookPicture' order by name"));
        while (tables.next())
            checks << QStringLiteral("PRAGMA quick_check(\"%1\")").arg(tables.text(0));
    } else {
        checks << QStringLiteral("PRAGMA quick_check");
    }
    for (const QString& statement : checks)
        checkWith(connection, statement);
}

} // namespace CatalogueShape
