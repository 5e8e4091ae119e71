#pragma once

#include "lookup/BookFacts.h"
#include "lookup/LookupMatch.h"

#include <QList>
#include <QString>

class Connection;

// The books of the catalogue that have an ISBN and lack details a library catalogue may know
// (authors, topics, the publisher, the year, the pages, the edition, the series), and what an
// answer would fill in: only what is empty, never what the collector wrote.
namespace MissingDetails {

struct Book
{
    qint64 id = 0;
    QString title;
    QString isbn;
    QString publisher; // "UnKnown" counts as none
    int year = 0;
    int pages = 0;
    QString edition;
    QString series;
    int authors = 0;
    int topics = 0;
};

enum class Field
{
    Authors,
    Topics,
    Publisher,
    Year,
    Pages,
    Edition,
    Series
};

struct Change
{
    Field field;
    QString caption; // "Pages"
    QString before;  // as the book has it: empty, "0" or "UnKnown"
    QString after;
};

// The books with an ISBN and at least one empty detail, in title order.
QList<Book> booksToComplete(const Connection& catalogue);

// What `found` would fill in of `book`, with its authors, publisher and topics matched in
// `proposal`.
QList<Change> changesFor(const Book& book, const BookFacts& found, const LookupMatch::Proposal& proposal);

// Writes the chosen changes of one book: its empty fields filled, its publisher and links
// made. One transaction.
void apply(Connection& catalogue, const Book& book, const BookFacts& found,
           const LookupMatch::Proposal& proposal, const QList<Field>& chosen);

} // namespace MissingDetails
