/*
 * Turns the facts of a looked-up book into rows of the catalogue in two phases. propose() only
 * reads: it matches authors, publisher and subjects to existing rows and marks a miss with id 0.
 * applyWithin() takes that proposal, searches again for what still has id 0, inserts what is still
 * missing and links the book to its authors and topics; apply() wraps it in a transaction with a
 * history entry. The publisher is not linked here: its id is returned for the caller to store.
 */
#include "LookupMatch.h"

#include "history/History.h"

#include "store/Connection.h"

#include <QSqlQuery>

namespace LookupMatch {
namespace {

// Returns 0 when no author with this surname passes mayBe(). Rows come in AuthorID order and an
// exact forename match returns at once, so a weaker match is held only until the rows run out. If
// row 4 merely may be the name and row 9 has the same forenames, 9 is returned.
qint64 matchingAuthor(const Connection& catalogue, const AuthorName& name)
{
    QSqlQuery found = catalogue.select(
        QStringLiteral(
            "select AuthorID, AuthorSurname, AuthorFirstName from tblAuthor where AuthorSurname = ?"
            " order by AuthorID"),
        {name.surname});
    qint64 match = 0;
    while (found.next()) {
        const AuthorName known{found.value(1).toString(), found.value(2).toString()};
        if (!known.mayBe(name))
            continue;
        // The same forenames win over a mere agreement of initials.
        if (known.forenames.compare(name.forenames, Qt::CaseInsensitive) == 0)
            return found.value(0).toLongLong();
        // Keeps the first, and so the lowest, id among the weaker matches.
        if (match == 0)
            match = found.value(0).toLongLong();
    }
    return match;
}

qint64 idOf(const Connection& catalogue, const QString& query, const QString& value)
{
    // Whitespace is collapsed before comparing, the form in which applyWithin() stores a publisher
    // and propose() keeps a topic, so a row made from a proposal is found again.
    QSqlQuery found = catalogue.select(query, {value.simplified()});
    return found.next() ? found.value(0).toLongLong() : 0;
}

qint64 publisherNamed(const Connection& catalogue, const QString& name)
{
    return idOf(
        catalogue,
        QStringLiteral("select PublisherID from tblPublisher where PublisherName = ? order by PublisherID"),
        name);
}

qint64 topicNamed(const Connection& catalogue, const QString& description)
{
    return idOf(catalogue,
                QStringLiteral("select TopicID from tblTopic where TopicDescription = ? order by TopicID"),
                description);
}

} // namespace

Proposal propose(const Connection& catalogue, const BookFacts& facts)
{
    Proposal proposal;
    for (const QString& written : facts.authors) {
        Author author{written, AuthorName::split(written), 0};
        if (author.name.surname.isEmpty())
            continue;
        author.id = matchingAuthor(catalogue, author.name);
        proposal.authors << author;
    }
    if (!facts.publisher.isEmpty()) {
        proposal.publisher = {facts.publisher, facts.place, publisherNamed(catalogue, facts.publisher)};
    }
    for (const QString& subject : facts.subjects) {
        const QString description = subject.simplified();
        if (description.isEmpty())
            continue;
        proposal.topics << Topic{description, topicNamed(catalogue, description)};
    }
    return proposal;
}

qint64 applyWithin(Connection& catalogue, const Proposal& proposal, qint64 bookId)
{
    qint64 publisherId = proposal.publisher.id;
    {
        // Must run straight after its insert on the same connection: a later insert, even into a
        // link table, can change what last_insert_rowid() returns.
        const auto lastId = [&catalogue] {
            QSqlQuery last = catalogue.select(QStringLiteral("select last_insert_rowid()"));
            return last.next() ? last.value(0).toLongLong() : 0;
        };
        // What was new when proposed may have been made since (by an earlier book of the same
        // look-up): the catalogue's row is used rather than made twice.
        if (publisherId == 0 && !proposal.publisher.name.isEmpty())
            publisherId = publisherNamed(catalogue, proposal.publisher.name);
        if (publisherId == 0 && !proposal.publisher.name.isEmpty()) {
            catalogue.execute(
                QStringLiteral("insert into tblPublisher (PublisherName, PublisherPlace) values (?, ?)"),
                {proposal.publisher.name.simplified(),
                 proposal.publisher.place.isEmpty() ? QVariant() : proposal.publisher.place});
            publisherId = lastId();
        }
        for (const Author& author : proposal.authors) {
            // An author proposed as new is searched for again at its turn, so of two new entries
            // that match each other the second finds the row the first one made.
            qint64 id = author.id > 0 ? author.id : matchingAuthor(catalogue, author.name);
            if (id == 0) {
                catalogue.execute(
                    QStringLiteral("insert into tblAuthor (AuthorSurname, AuthorFirstName) values (?, ?)"),
                    {author.name.surname,
                     author.name.forenames.isEmpty() ? QVariant() : author.name.forenames});
                id = lastId();
            }
            // A bookId of 0 or less makes the rows but links nothing. With "or ignore", a pair
            // barred by a uniqueness constraint is skipped instead of failing the transaction.
            if (bookId > 0)
                catalogue.execute(
                    QStringLiteral("insert or ignore into tblBookAuthor (BookID, AuthorID) values (?, ?)"),
                    {bookId, id});
        }
        for (const Topic& topic : proposal.topics) {
            qint64 id = topic.id > 0 ? topic.id : topicNamed(catalogue, topic.description);
            if (id == 0) {
                catalogue.execute(QStringLiteral("insert into tblTopic (TopicDescription) values (?)"),
                                  {topic.description});
                id = lastId();
            }
            if (bookId > 0)
                catalogue.execute(
                    QStringLiteral("insert or ignore into tblBookTopic (BookID, TopicID) values (?, ?)"),
                    {bookId, id});
        }
    }
    return publisherId;
}

qint64 apply(Connection& catalogue, const Proposal& proposal, qint64 bookId)
{
    qint64 publisherId = 0;
    catalogue.inTransaction([&] {
        const QString title = History::quotedTitle(catalogue, bookId);
        History::name(catalogue, History::Kind::Lookup, QStringLiteral("Accept the Look-up of %1").arg(title),
                      QStringLiteral("Linked the looked-up authors, publisher and topics to %1").arg(title),
                      bookId);
        publisherId = applyWithin(catalogue, proposal, bookId);
    });
    return publisherId;
}

} // namespace LookupMatch
