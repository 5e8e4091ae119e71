#pragma once

#include <QList>
#include <QString>

#include <functional>

class Connection;

// Books that are likely one book: the same ISBN (either form), else the same title and an
// author's surname, both compared with letter case, accents, a leading article and
// punctuation aside. The import finds a row's book in the catalogue by these keys, and Find
// Duplicates the pairs of the catalogue's own books; a pair the collector has said are two
// books is remembered in the catalogue (tblDismissedDuplicate) and not offered again.
namespace DuplicateBooks {

// What two books were found alike by, strongest first.
enum class Match
{
    Isbn,
    TitleAndAuthor,
    TitlePublisherYear // the title as typed, the publisher and the year: the import's last resort
};

// "same ISBN", "same title and author", "same title, publisher and year".
QString textOf(Match match);

// A title for comparing: letter case, accents, a leading article and punctuation aside ("The
// Lord of the Rings" and "Lord of the rings, The" alike).
QString comparableTitle(const QString& title);
// A surname compared the same way.
QString comparableName(const QString& surname);

// A key held as a number: a large catalogue's keys cost eight bytes each, not a string. Two
// keys that differ meet on the same number about once in 10^19.
using Key = quint64;
// 0 when `isbn` is no valid ISBN.
Key isbnKey(const QString& isbn);
// Of a title and a surname already made comparable.
Key titleAndAuthorKey(const QString& comparableTitle, const QString& comparableSurname);
// A book stored without a publisher has the one that stands for none ("UnKnown").
Key titlePublisherYearKey(const QString& title, const QString& publisher, int year);

// Every key of every book in the catalogue, each title normalised once: `take(book, key,
// match)` for each. Two reads of the catalogue, whatever its size. Throws DbError.
void readKeys(const Connection& catalogue, const std::function<void(qlonglong, Key, Match)>& take);

struct Pair
{
    qlonglong first = 0; // the lower book number
    qlonglong second = 0;
    Match matchedBy = Match::Isbn;

    bool operator==(const Pair& other) const { return first == other.first && second == other.second; }
};

// The catalogue's likely duplicates, by ISBN and by title and author, each pair once (by its
// strongest match) and in the order of the first book's title; the pairs dismissed are left
// out. Throws DbError.
QList<Pair> likelyPairs(const Connection& catalogue);

// Remembers that the two books of `pair` are not one book. Throws DbError (a catalogue that
// cannot be written, or one opened read-only before the table came).
void dismiss(Connection& catalogue, const Pair& pair);
// How many pairs have been dismissed; 0 in a catalogue that has no such table.
int dismissedCount(const Connection& catalogue);

} // namespace DuplicateBooks
