/*
 * Reduces each book to numeric keys, so that finding books alike is a matter of finding equal
 * numbers. readKeys() reads the books, then their authors, and hands each key to a callback;
 * likelyPairs() collects those keys, sorts them so that equal ones stand together, and makes pairs
 * from each group. Pairs recorded by dismiss() are then taken out, which works because both sides
 * put the lower book number first. The table of dismissed pairs may be absent, so reads of it are
 * preceded by a test for it.
 */
#include "DuplicateBooks.h"

#include "catalogue/Isbn.h"
#include "catalogue/ScreenStatements.h"
#include "history/History.h"
#include "store/BookFields.h"
#include "store/Connection.h"
#include "store/RowReader.h"

#include <QHash>
#include <QSet>
#include <QSqlQuery>

#include <algorithm>
#include <vector>

namespace DuplicateBooks {
namespace {

// The seed is fixed because keys made in separate calls are compared with each other: the same
// text must give the same number each time.
Key keyNumber(const QString& key)
{
    return Key(qHash(key, 0x5bd1e995u));
}

// Lighter than comparableTitle(): accents, punctuation and articles still count, only case and
// outer blanks do not.
QString folded(const QString& text)
{
    return text.trimmed().toCaseFolded();
}

bool hasDismissedTable(const Connection& catalogue)
{
    return catalogue.select(QString(ScreenStatements::dismissedDuplicateTableExists)).next();
}

} // namespace

QString textOf(Match match)
{
    // There is no default case, so a compiler can warn when a Match value is added and not
    // handled; the last value leaves the switch for the return below.
    switch (match) {
    case Match::Isbn:
        return QStringLiteral("same ISBN");
    case Match::TitleAndAuthor:
        return QStringLiteral("same title and author");
    case Match::TitlePublisherYear:
        break;
    }
    return QStringLiteral("same title, publisher and year");
}

QString comparableTitle(const QString& title)
{
    // Accents apart from their letters, then dropped; plain ASCII has none (the usual case, and
    // the decomposition is the costly step).
    const bool ascii = std::all_of(title.cbegin(), title.cend(), [](QChar c) { return c.unicode() < 0x80; });
    // Form D splits "é" into "e" and a combining accent, a non-spacing mark that the next step
    // removes.
    QString decomposed = ascii ? title : title.normalized(QString::NormalizationForm_D);
    if (!ascii)
        decomposed.removeIf([](QChar c) { return c.category() == QChar::Mark_NonSpacing; });
    // The words, one blank between each two, made in one pass: this runs for every row of an
    // import and every book of the catalogue.
    const QString lettersOf = decomposed.toCaseFolded();
    QString words;
    words.reserve(lettersOf.size());
    // A run of other characters becomes one blank, and none is put at the start: "Lord of the
    // Rings, The" gives "lord of the rings the", the comma and the blank after it counting once.
    for (const QChar c : lettersOf) {
        if (c.isLetterOrNumber())
            words += c;
        else if (!words.isEmpty() && !words.endsWith(u' '))
            words += u' ';
    }
    if (words.endsWith(u' '))
        words.chop(1);
    // An article before the title or put after it ("Lord of the Rings, The").
    static const QStringList articles{"the", "a",  "an",  "der", "die", "das", "ein", "eine",
                                      "le",  "la", "les", "l",   "un",  "une", "el",  "los",
                                      "las", "il", "lo",  "gli", "i",   "de",  "het", "een"};
    // A title of one word is returned as it is, so a book called "The" keeps "the" rather than
    // comparing as empty text.
    const qsizetype firstBlank = words.indexOf(u' ');
    if (firstBlank < 0)
        return words;
    if (articles.contains(QStringView(words).left(firstBlank))) {
        words.remove(0, firstBlank + 1);
    } else if (title.contains(u',')) {
        // A last word is taken for an article only if the title as typed has a comma: "Lord of the
        // Rings, The" becomes "lord of the rings", but "Plan A" stays "plan a".
        const qsizetype lastBlank = words.lastIndexOf(u' ');
        if (articles.contains(QStringView(words).mid(lastBlank + 1)))
            words.truncate(lastBlank);
    }
    return words;
}

QString comparableName(const QString& surname)
{
    return comparableTitle(surname);
}

Key isbnKey(const QString& isbn)
{
    // Both forms of an ISBN are brought to 13 digits first, so a book entered with one matches a
    // book entered with the other. The '#' cannot occur in a comparable title, which keeps the
    // hashed texts of the two kinds apart.
    const QString isbn13 = Isbn::toIsbn13(isbn);
    return isbn13.isEmpty() ? 0 : keyNumber(u'#' + isbn13);
}

Key titleAndAuthorKey(const QString& comparableTitle, const QString& comparableSurname)
{
    // The separator is a control character, which comparable text never holds, so words cannot
    // move between title and surname and still give the same text.
    return keyNumber(comparableTitle + u'\x1f' + comparableSurname);
}

Key titlePublisherYearKey(const QString& title, const QString& publisher, int year)
{
    // A row without a publisher has to meet the book stored for it: "Dune", no publisher and 1965
    // are hashed as "dune", "unknown" and "1965".
    const QString stored = publisher.trimmed().isEmpty() ? QStringLiteral("UnKnown") : publisher;
    return keyNumber(folded(title) + u'\x1f' + folded(stored) + u'\x1f' + QString::number(year));
}

void readKeys(const Connection& catalogue, const std::function<void(qlonglong, Key, Match)>& take)
{
    const QStringList added = BookFields::columns(BookFields::added(BookFields::ofCatalogue(catalogue)));
    const bool hasIsbn = added.contains(QStringLiteral("BookISBN"));
    QHash<qlonglong, QString> titles;
    {
        // BookISBN is an added column that a catalogue may not have; null takes its place, so the
        // query keeps its five columns and the indexes below stay right.
        RowReader books(catalogue, QString(ScreenStatements::duplicateKeysOfBooks)
                                       .arg(hasIsbn ? QStringLiteral("b.BookISBN") : QStringLiteral("null")));
        while (books.next()) {
            const qlonglong book = books.integer(0);
            const QString title = books.text(1);
            if (const Key isbn = isbnKey(books.text(4)))
                take(book, isbn, Match::Isbn);
            take(book, titlePublisherYearKey(title, books.text(2), int(books.integer(3))),
                 Match::TitlePublisherYear);
            // Kept for the second read, where a book with several authors needs its comparable
            // title once for each.
            titles.insert(book, comparableTitle(title));
        }
    }
    RowReader authors(catalogue, QString(ScreenStatements::duplicateKeysOfAuthors));
    // Authors come book by book: the same surname named twice for one book gives one key.
    QSet<Key> ofBook;
    qlonglong current = 0;
    while (authors.next()) {
        const qlonglong book = authors.integer(0);
        // Clearing the set at each new book relies on the rows being grouped by book; if they were
        // mixed, a key could be handed out twice for one book.
        if (book != current) {
            ofBook.clear();
            current = book;
        }
        const Key key = titleAndAuthorKey(titles.value(book), comparableName(authors.text(1)));
        if (!ofBook.contains(key)) {
            ofBook.insert(key);
            take(book, key, Match::TitleAndAuthor);
        }
    }
}

QList<Pair> likelyPairs(const Connection& catalogue)
{
    struct Keyed
    {
        Key key;
        qlonglong book;
        Match match;
    };
    std::vector<Keyed> keys;
    readKeys(catalogue, [&keys](qlonglong book, Key key, Match match) {
        if (match != Match::TitlePublisherYear)
            keys.push_back({key, book, match});
    });
    // Ordering by book within a key makes the first number of each pair below the lower one, so
    // the same two books give the same entry in `found` whichever key they meet on.
    std::sort(keys.begin(), keys.end(), [](const Keyed& a, const Keyed& b) {
        return a.key != b.key ? a.key < b.key : a.book < b.book;
    });
    // Every two books of a key are a pair; a pair found by both keys keeps its ISBN.
    QHash<std::pair<qlonglong, qlonglong>, Match> found;
    for (size_t from = 0; from < keys.size();) {
        size_t to = from + 1;
        while (to < keys.size() && keys[to].key == keys[from].key)
            ++to;
        // Books 3, 7 and 9 sharing a key give (3, 7), (3, 9) and (7, 9).
        for (size_t a = from; a < to; ++a) {
            for (size_t b = a + 1; b < to; ++b) {
                if (keys[a].book == keys[b].book)
                    continue;
                const auto pair = std::pair(keys[a].book, keys[b].book);
                const auto known = found.constFind(pair);
                // Match values run from strongest to weakest, so the smaller one wins whichever
                // key comes first in the sort.
                if (known == found.constEnd() || keys[a].match < *known)
                    found.insert(pair, keys[a].match);
            }
        }
        from = to;
    }
    if (!found.isEmpty() && hasDismissedTable(catalogue)) {
        RowReader dismissed(catalogue, QString(ScreenStatements::dismissedDuplicates));
        while (dismissed.next())
            found.remove(std::pair(dismissed.integer(0), dismissed.integer(1)));
    }
    QList<Pair> pairs;
    pairs.reserve(found.size());
    for (auto it = found.cbegin(); it != found.cend(); ++it)
        pairs.append({it.key().first, it.key().second, it.value()});
    // A QHash has no fixed order; sorting by the two book numbers makes the result the same each
    // time.
    std::sort(pairs.begin(), pairs.end(), [](const Pair& a, const Pair& b) {
        return a.first != b.first ? a.first < b.first : a.second < b.second;
    });
    return pairs;
}

void dismiss(Connection& catalogue, const Pair& pair)
{
    // likelyPairs() looks dismissed pairs up with the lower number first, so they are stored that
    // way however the caller ordered them.
    const qlonglong first = std::min(pair.first, pair.second);
    const qlonglong second = std::max(pair.first, pair.second);
    catalogue.inTransaction([&] {
        catalogue.execute(QString(ScreenStatements::dismissDuplicate), {first, second});
        // One action of the history, named for the menu's Undo.
        QSqlQuery titles = catalogue.select(QString(ScreenStatements::titlesOfTwoBooks), {first, second});
        const QString one = titles.next() ? titles.value(0).toString() : QString();
        const QString other = titles.next() ? titles.value(0).toString() : QString();
        // Ends the read before History::name() works on the same connection.
        titles.finish();
        History::name(
            catalogue, History::Kind::Book, QStringLiteral("Not Duplicates '%1' and '%2'").arg(one, other),
            QStringLiteral("Said '%1' (book %2) and '%3' (book %4) are two books, not one entered twice")
                .arg(one)
                .arg(first)
                .arg(other)
                .arg(second),
            first);
    });
}

int dismissedCount(const Connection& catalogue)
{
    if (!hasDismissedTable(catalogue))
        return 0;
    QSqlQuery count = catalogue.select(QString(ScreenStatements::dismissedDuplicateCount));
    return count.next() ? count.value(0).toInt() : 0;
}

} // namespace DuplicateBooks
