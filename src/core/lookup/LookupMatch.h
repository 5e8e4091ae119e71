#pragma once

#include "catalogue/AuthorName.h"
#include "lookup/BookFacts.h"

#include <QList>
#include <QString>

class Connection;

// What an answer of a library catalogue would make of a book in this catalogue: its authors,
// publisher and subjects matched to the catalogue's own authors, publishers and topics, or
// offered as new ones. Nothing is written until apply().
namespace LookupMatch {

struct Author
{
    QString asWritten; // "J.R.R. Tolkien", as the source wrote it
    AuthorName name;   // split as the catalogue keeps names
    qint64 id = 0;     // the catalogue's author, or 0: a new one
};

struct Topic
{
    QString description;
    qint64 id = 0; // 0: a new one
};

struct Publisher
{
    QString name;
    QString place;
    qint64 id = 0; // 0: a new one
};

struct Proposal
{
    QList<Author> authors;
    Publisher publisher; // an empty name: the answer named none
    QList<Topic> topics;
};

Proposal propose(const Connection& catalogue, const BookFacts& facts);

// The proposal's new authors, publisher and topics made (those the user kept), the book
// linked to its authors and topics; returns the publisher's number (0 when none). One
// transaction: all of it or nothing.
qint64 apply(Connection& catalogue, const Proposal& proposal, qint64 bookId);
// The same within the caller's transaction (one that fills in more of the book).
qint64 applyWithin(Connection& catalogue, const Proposal& proposal, qint64 bookId);

} // namespace LookupMatch
