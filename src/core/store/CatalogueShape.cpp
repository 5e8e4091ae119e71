/*
 * Checks that an open database has the tables, columns and stored queries the program relies on,
 * and that its file is sound. The expected shape is one fixed list, compared name by name with
 * what SQLite reports. Both checks return nothing on success and throw a DbError at the first
 * problem, keeping a failed query apart from a wrong shape or a damaged file.
 */
#include "CatalogueShape.h"

#include "Connection.h"
#include "DbError.h"

#include <QSqlError>
#include <QSqlQuery>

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

} // namespace

// An empty column list asks only that the name exists and has columns. Columns beyond those listed
// are accepted.
const QList<Table>& tables()
{
    static const QList<Table> all{
        {"tblBook",
         {"BookID", "BookDescription", "BookPublisherId", "BookCover", "BookCondition", "BookPrice",
          "BookSellPrice", "BookWhenPublished", "BookWhenPurchased", "BookWhenSold", "BookPagesText",
          "BookPagesInto", "BookIllustrations", "BookPlans", "BookMaps", "BookIllustrated", "Book1stEd",
          "BookBibliography", "BookNotes"}},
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
        // The stored queries: a query that no longer reads its tables fails here too.
        {"qryBookLabel01", {}},
        {"qryBookLabels", {}},
        {"qryReport01", {}},
        {"qryReport02", {}},
        {"qryReport03", {}},
        {"qryTopicDescForRep3", {}},
    };
    return all;
}

void checkShape(const Connection& connection)
{
    for (const Table& table : tables()) {
        const QStringList present = columnsOf(connection, table.name);
        // SQLite answers table_info for an unknown name with no rows and no error, so an empty
        // list is how a missing table shows.
        if (present.isEmpty())
            throw notACatalogue(connection, QStringLiteral("the table %1").arg(table.name));
        for (const QString& column : table.columns) {
            if (!present.contains(column.toLower()))
                throw notACatalogue(connection, QStringLiteral("the column %1.%2").arg(table.name, column));
        }
    }
}

void checkWhole(const Connection& connection)
{
    QSqlQuery check(connection.database());
    check.setForwardOnly(true);
    if (!check.exec(QStringLiteral("PRAGMA quick_check")))
        throw Connection::errorFrom(check.lastError(), check.lastQuery(), connection.databasePath());
    // One row "ok", or one row per fault found.
    QString verdict;
    if (check.next())
        verdict = check.value(0).toString();
    // Must come before the verdict is judged: a failed read leaves it empty, which would be
    // reported as damage. With several faults, only the first row's text reaches the message.
    connection.throwIfCutShort(check);
    if (verdict != QLatin1String("ok"))
        throw DbError(DbError::Damaged, Connection::damagedText(connection.databasePath(), verdict));
}

} // namespace CatalogueShape
