/*
 * Finds books that have an ISBN but lack details, compares a look-up answer with such a book, and
 * writes the details chosen. booksToComplete() gives the Book snapshots, changesFor() lists what
 * an answer could add to one, and apply() writes the chosen fields. The row may change between
 * reading and writing, so the number and text updates test for emptiness again in SQL. Author,
 * topic and publisher rows are left to LookupMatch::applyWithin(), run in the same transaction.
 */
#include "MissingDetails.h"

#include "history/History.h"

#include "store/Connection.h"

#include <QSqlQuery>

namespace MissingDetails {
namespace {

const QString unknownPublisher = QStringLiteral("UnKnown");

// A book without a publisher row arrives here with an empty name and counts as missing, as does
// the placeholder in any case, "UNKNOWN" as well as "UnKnown".
bool publisherMissing(const QString& name)
{
    return name.trimmed().isEmpty() || name.compare(unknownPublisher, Qt::CaseInsensitive) == 0;
}

QString namesOf(const QList<LookupMatch::Author>& authors)
{
    QStringList names;
    for (const LookupMatch::Author& author : authors)
        names << author.name.sortForm();
    return names.join(QStringLiteral("; "));
}

QString topicsOf(const QList<LookupMatch::Topic>& topics)
{
    QStringList names;
    for (const LookupMatch::Topic& topic : topics)
        names << topic.description;
    return names.join(QStringLiteral("; "));
}

} // namespace

QList<Book> booksToComplete(const Connection& catalogue)
{
    // The column order must follow the members of Book, since the rows are read by position below.
    // The left join keeps books without a publisher, and the counts are subqueries so that a book
    // with two authors and three topics still gives one row rather than six.
    QSqlQuery rows = catalogue.select(
        QStringLiteral("select b.BookID, b.BookDescription, b.BookISBN, p.PublisherName, "
                       "b.BookWhenPublished, b.BookPagesText,"
                       " b.BookEdition, b.BookSeries,"
                       " (select count(*) from tblBookAuthor ba where ba.BookID = b.BookID),"
                       " (select count(*) from tblBookTopic bt where bt.BookID = b.BookID)"
                       " from tblBook b left join tblPublisher p on p.PublisherID = b.BookPublisherId"
                       " where coalesce(b.BookISBN, '') <> '' order by b.BookDescription, b.BookID"));
    QList<Book> books;
    while (rows.next()) {
        Book book{rows.value(0).toLongLong(), rows.value(1).toString(), rows.value(2).toString(),
                  rows.value(3).toString(),   rows.value(4).toInt(),    rows.value(5).toInt(),
                  rows.value(6).toString(),   rows.value(7).toString(), rows.value(8).toInt(),
                  rows.value(9).toInt()};
        // One gap is enough. A null year or page count reads as 0 and so counts as missing.
        const bool lacks = book.authors == 0 || book.topics == 0 || publisherMissing(book.publisher) ||
                           book.year == 0 || book.pages == 0 || book.edition.trimmed().isEmpty() ||
                           book.series.trimmed().isEmpty();
        if (lacks)
            books << book;
    }
    return books;
}

// A change is listed only when the book's value is empty and the answer has one. Year 0 in the
// book and 1937 in the answer give a "Published" change to "1937"; an answer without a year gives
// none.
QList<Change> changesFor(const Book& book, const BookFacts& found, const LookupMatch::Proposal& proposal)
{
    QList<Change> changes;
    if (book.authors == 0 && !proposal.authors.isEmpty())
        changes << Change{Field::Authors, QStringLiteral("Authors"), {}, namesOf(proposal.authors)};
    if (book.topics == 0 && !proposal.topics.isEmpty())
        changes << Change{Field::Topics, QStringLiteral("Topics"), {}, topicsOf(proposal.topics)};
    if (publisherMissing(book.publisher) && !proposal.publisher.name.isEmpty())
        changes << Change{Field::Publisher, QStringLiteral("Publisher"), book.publisher,
                          proposal.publisher.name};
    if (book.year == 0 && found.year > 0)
        changes << Change{Field::Year, QStringLiteral("Published"), {}, QString::number(found.year)};
    if (book.pages == 0 && found.pages > 0)
        changes << Change{Field::Pages, QStringLiteral("Pages"), {}, QString::number(found.pages)};
    if (book.edition.trimmed().isEmpty() && !found.edition.isEmpty())
        changes << Change{Field::Edition, QStringLiteral("Edition"), {}, found.edition};
    if (book.series.trimmed().isEmpty() && !found.series.isEmpty())
        changes << Change{Field::Series, QStringLiteral("Series"), {}, found.series};
    return changes;
}

void apply(Connection& catalogue, const Book& book, const BookFacts& found,
           const LookupMatch::Proposal& proposal, const QList<Field>& chosen)
{
    // Parts not chosen stay empty, and applyWithin() does nothing for an empty list or for a
    // publisher with neither name nor id.
    LookupMatch::Proposal links;
    if (chosen.contains(Field::Authors))
        links.authors = proposal.authors;
    if (chosen.contains(Field::Topics))
        links.topics = proposal.topics;
    if (chosen.contains(Field::Publisher))
        links.publisher = proposal.publisher;
    catalogue.inTransaction([&] {
        const QString title = History::quotedTitle(catalogue, book.id);
        History::name(catalogue, History::Kind::MissingDetails,
                      QStringLiteral("Fill In the Missing Details of %1").arg(title),
                      QStringLiteral("Filled in the missing details of %1").arg(title), book.id);
        // Each only where it is still empty: another window may have filled it meanwhile.
        const auto fillNumber = [&](const char* column, int value) {
            // A column name cannot be a bound value, so it is put into the text at both places of
            // %1. It comes from the literals below, while the value itself is bound.
            catalogue.execute(
                QStringLiteral("update tblBook set %1 = ? where BookID = ? and coalesce(%1, 0) = 0")
                    .arg(QLatin1String(column)),
                {value, book.id});
        };
        const auto fillText = [&](const char* column, const QString& value) {
            catalogue.execute(
                QStringLiteral("update tblBook set %1 = ? where BookID = ? and coalesce(%1, '') = ''")
                    .arg(QLatin1String(column)),
                {value, book.id});
        };
        if (chosen.contains(Field::Year))
            fillNumber("BookWhenPublished", found.year);
        if (chosen.contains(Field::Pages))
            fillNumber("BookPagesText", found.pages);
        if (chosen.contains(Field::Edition))
            fillText("BookEdition", found.edition);
        if (chosen.contains(Field::Series)) {
            fillText("BookSeries", found.series);
            // The number has no Field of its own and follows the choice of the series.
            if (found.seriesNumber > 0)
                fillNumber("BookSeriesNumber", found.seriesNumber);
        }
        // Not LookupMatch::apply(), which would open a transaction of its own and name a second
        // history entry.
        const qint64 publisher = LookupMatch::applyWithin(catalogue, links, book.id);
        // 0 when the publisher was not chosen, which leaves the book's own publisher as it is.
        if (publisher > 0)
            catalogue.execute(QStringLiteral("update tblBook set BookPublisherId = ? where BookID = ?"),
                              {publisher, book.id});
    });
}

} // namespace MissingDetails
