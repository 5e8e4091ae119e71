#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

// What a library catalogue knows of one book, in its own words: names as it writes them
// ("Tolkien, J. R. R." or "J. R. R. Tolkien"), subjects as its headings. Empty texts and zero
// numbers are what it did not say.
struct BookFacts
{
    QString source; // the catalogue that answered: "Open Library"
    QString isbn;
    QString title;
    QStringList authors;
    QString publisher;
    QString place;
    int year = 0;
    int pages = 0;
    QString illustrations; // "ill., maps"
    QStringList subjects;
    QString edition;
    QString series;
    int seriesNumber = 0; // the book's number in its series, 0 when not said
    QUrl cover;           // a picture of the front cover, fetched only when asked for

    bool isEmpty() const { return title.isEmpty(); }
};

// The books in one answer of a catalogue, or why the answer could not be read.
struct FoundBooks
{
    QList<BookFacts> books;
    QString problem; // empty when the answer was read, even if it holds no book
};

namespace BookFactsText {

// The first year of four digits in a date as catalogues write it ("c1954.", "[2001?]",
// "2005-03-01", "March 1999"); 0 when there is none.
int yearIn(const QString& date);

// The page count of an extent as catalogues write it: "xii, 345 p." -> 345, "1136 pages" ->
// 1136, "345" -> 345; 0 when it names none.
int pagesIn(const QString& extent);

// One field of a record as a catalogue punctuates it, without the punctuation that only
// separates it from the next field: "London :" -> "London", "[New York]" -> "New York",
// "Allen & Unwin," -> "Allen & Unwin", "Tolkien, J. R. R.," -> "Tolkien, J. R. R.". A closing
// full stop goes too unless it may end an abbreviation ("4th ed.", "Dt. Taschenbuch-Verl."):
// titles, names and subjects lose it, editions and publishers keep it.
enum class FullStop
{
    Remove,
    Keep
};
QString withoutTrailingPunctuation(const QString& field, FullStop fullStop = FullStop::Remove);

// The facts one per line, for the command line: "title: The Hobbit", "authors: A; B".
QString linesOf(const BookFacts& facts);

} // namespace BookFactsText
