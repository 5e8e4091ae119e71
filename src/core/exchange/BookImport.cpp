/*
 * Brings the books of a CSV file into the catalogue. The text becomes a header and records,
 * guessMapping() pairs the file's columns with book fields, parseRow() turns a record into a Row
 * with its reasons for refusal, Duplicates marks the books already known, and actionOf() decides
 * what becomes of the row. There are two routes: plan() then run() hold the parsed rows in memory,
 * while FileImport reads the file twice, with open(), check() and run() called in that order and
 * little more than one fate per row kept in between. Both end in writeInOneTransaction(), so a
 * failure or a Cancel leaves the catalogue as it was.
 */
#include "BookImport.h"

#include "history/History.h"

#include "CellValues.h"
#include "catalogue/Isbn.h"
#include "loans/WishList.h"
#include "store/BookSearchIndex.h"
#include "store/Connection.h"
#include "store/DbError.h"
#include "store/Money.h"
#include "store/RowReader.h"

#include <QDate>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <cmath>

namespace BookImport {
namespace {

constexpr int maxTitleLength = 250; // what the book screen accepts
// A stored book has a publisher even when none was given: parseRow() and Names::publisher() put in
// this name, and WishWriter::write() turns it back into empty text.
const QString unknownPublisher = QStringLiteral("UnKnown");

// The other names a column goes by, normalised: those of the authors, topics and publisher here,
// those of the book's own fields from their descriptions (BookFields' aliases).
const QHash<QString, Column>& alternativeNames()
{
    // Built at the first call and shared afterwards. insert() replaces, so where a word occurs
    // twice the later entry wins: an alias of a built-in field beats a word listed here.
    static const QHash<QString, Column> names = [] {
        QHash<QString, Column> all;
        // The words go in as they stand, so they must be written the way normalised() would leave
        // them: case-folded, letters and digits only, as in "placeofpublication". A word with a
        // blank or a hyphen would never be found.
        const auto add = [&all](Column column, std::initializer_list<const char*> words) {
            for (const char* word : words)
                all.insert(QString::fromUtf8(word), column);
        };
        // English, then German, French, Spanish, Italian and Dutch, as spreadsheets head them.
        add(BookCsv::Authors,
            {"author", "authors", "writer", "writers", "by", "bookauthor", "authorname", "autor", "autoren",
             "verfasser", "auteur", "auteurs", "autores", "autore", "autori", "schrijver", "schrijvers"});
        add(BookCsv::Topics, {"topic",      "topics",  "subject", "subjects",  "category",   "categories",
                              "genre",      "genres",  "thema",   "themen",    "schlagwort", "schlagwörter",
                              "sachgebiet", "sujet",   "sujets",  "thème",     "thèmes",     "tema",
                              "temas",      "materia", "temi",    "argomento", "onderwerp",  "onderwerpen"});
        add(BookCsv::Publisher,
            {"publisher", "publishername", "publishers", "imprint", "verlag", "éditeur", "editeur", "édition",
             "editorial", "editore", "casaeditrice", "uitgever", "uitgeverij"});
        add(BookCsv::PublisherPlace,
            {"publisherplace", "place", "placeofpublication", "publishedin", "publicationplace", "city",
             "ort", "verlagsort", "erscheinungsort", "lieu", "lieudédition", "lugar", "lugardeedición",
             "luogo", "luogodipubblicazione", "plaats", "plaatsvanuitgave"});
        const QStringList& header = BookCsv::header();
        for (const BookFields::Field& field : BookFields::builtIn()) {
            // The position in the header is the enum's value, as both run in the same order. A
            // field without a CSV header has no column to point to, and the BookID is left out
            // because the catalogue numbers imported books itself.
            const auto column = Column(header.indexOf(field.csvHeader));
            if (field.csvHeader.isEmpty() || column == BookCsv::BookId)
                continue;
            for (const QString& alias : field.aliases)
                all.insert(normalised(alias), column);
        }
        return all;
    }();
    return names;
}

// The form in which names are compared: two names are one when they differ only in case or in
// blanks at the ends. Accents and blanks inside the name still tell them apart.
QString folded(const QString& text)
{
    return text.trimmed().toCaseFolded();
}

// An amount in the file's convention ("12.50", "€3,75", "1.250,00") or the regional format.
std::optional<double> moneyOf(const QString& text, CellValues::Decimal decimal)
{
    // The file's own convention goes first; the regional format is only asked about text that this
    // convention cannot read.
    if (const std::optional<double> amount = CellValues::amountOf(text, decimal))
        return amount;
    return Money::parse(text);
}

std::optional<int> wholeNumberOf(const QString& text)
{
    // Read as 64 bits and checked before it is narrowed, so that 3000000000 is refused instead of
    // wrapping round to a negative number.
    const std::optional<qlonglong> value = CellValues::wholeNumberOf(text);
    if (!value || *value < INT_MIN || *value > INT_MAX)
        return std::nullopt;
    return int(*value);
}

// Text that is not there goes into the store as null rather than as an empty string.
QVariant textOrNull(const QString& text)
{
    return text.isEmpty() ? QVariant() : QVariant(text);
}

// Reads the cells of one record through the mapping. A cell that cannot be read adds a reason to
// the row and yields 0, false or null, so parsing goes on and the user sees the row's problems
// together. It holds references, so the record, mapping, row, fields and conventions must outlive
// it.
class RecordReader final
{
public:
    RecordReader(const Csv::Record& record, const Mapping& mapping, Row& row, const BookFields::Table& fields,
                 const Conventions& conventions)
        : m_record(record), m_mapping(mapping), m_row(row), m_fields(fields), m_conventions(conventions)
    {}

    // The column's text, blanks around it dropped; a field marked as text for spreadsheets
    // (Csv::markedForSpreadsheets) is given back exactly as it was written.
    QString text(Column column) const
    {
        // Bounded by the record as well as by the mapping: a row with fewer fields than the header
        // gives empty text for the columns it lacks, the same as a column that no part of the file
        // is mapped to. The first file column mapped to `column` wins.
        for (int i = 0; i < m_mapping.size() && i < m_record.fields.size(); ++i) {
            if (m_mapping[i] != column)
                continue;
            bool marked = false;
            const QString value = Csv::unmarked(m_record.fields[i].text, &marked);
            // Our own books CSV quotes a field whose blanks are its own: they are kept.
            const bool ownQuoted =
                m_conventions.origin == ImportSources::Origin::Tomekeep && m_record.fields[i].quoted;
            return marked || ownQuoted ? value : value.trimmed();
        }
        return {};
    }

    double money(Column column)
    {
        // An empty cell is 0, which stands for not recorded. An amount below 0 is still returned
        // after the refusal, but it goes no further, as actionOf() keeps refused rows from being
        // written.
        const QString value = text(column);
        if (value.isEmpty())
            return 0;
        const std::optional<double> amount = moneyOf(value, m_conventions.decimal);
        if (!amount)
            refuse(QStringLiteral("the %1 '%2' is not a number").arg(label(column), value));
        else if (*amount < 0)
            refuse(QStringLiteral("the %1 %2 is below 0").arg(label(column), value));
        return amount.value_or(0);
    }

    int year(Column column)
    {
        const QString value = text(column);
        if (value.isEmpty())
            return 0;
        // A 0 typed in the cell passes the range check and means the same as an empty cell. Years
        // from 1 to 9999 are taken as they are.
        const std::optional<int> year = CellValues::yearOf(value);
        if (!year)
            refuse(QStringLiteral("the year %1 '%2' is not a whole number").arg(label(column), value));
        else if (*year < 0 || *year > 9999)
            refuse(QStringLiteral("the year %1 %2 is not a year").arg(label(column), value));
        return year.value_or(0);
    }

    int count(Column column)
    {
        const QString value = text(column);
        if (value.isEmpty())
            return 0;
        // Text that is no number, a number beyond the range of int and one below 0 share one
        // message.
        const std::optional<int> count = wholeNumberOf(value);
        if (!count || *count < 0)
            refuse(QStringLiteral("%1 '%2' is not a whole number").arg(name(column), value));
        return count.value_or(0);
    }

    bool flag(Column column)
    {
        const QString value = text(column);
        // Unlike the numbers, an empty cell is not caught beforehand: flagOf() is asked about it
        // too. It has to answer something for empty text, or the rows of a file without this
        // column would be refused.
        const std::optional<bool> flag = CellValues::flagOf(value);
        if (!flag)
            refuse(QStringLiteral("%1 '%2' is not Yes or No").arg(name(column), value));
        return flag.value_or(false);
    }

    // An added field's value as stored: null when the column is empty (a flag: 0).
    QVariant value(const BookFields::Field& field, Column column)
    {
        using K = BookFields::Kind;
        const QString typed = text(column);
        // An empty cell gives 0 for a whole number, a year or an amount, and null for an ISBN, a
        // date or text. fillEmptyFields() treats the two alike, so neither overwrites a recorded
        // value.
        switch (field.kind) {
        case K::Flag:
            return int(flag(column));
        case K::WholeNumber:
            return count(column);
        case K::Year:
            return year(column);
        case K::Money:
            return Money::rounded(money(column));
        case K::Isbn:
            return isbn(column);
        case K::Date:
            return dateOf(typed, column);
        default:
            // Kept whole, however long: the limit is that of the book screen's box, not of the store.
            return textOrNull(typed);
        }
    }

    // The pages, and the introduction's pages a count such as "xxxviii; 1136" gives with them.
    CellValues::Pages pages(Column column)
    {
        const QString value = text(column);
        if (value.isEmpty())
            return {};
        // One cell can fill two book fields. parseRow() takes the introduction from here only when
        // the column of its own is empty.
        const std::optional<CellValues::Pages> pages = CellValues::pagesOf(value);
        if (!pages)
            refuse(QStringLiteral("%1 '%2' is not a whole number").arg(name(column), value));
        return pages.value_or(CellValues::Pages());
    }

    // The first valid ISBN of the cell, compacted; the rest of what it holds, when that is no
    // ISBN, goes into the notes, so that nothing typed is lost.
    QVariant isbn(Column column)
    {
        const QString typed = text(column);
        if (typed.isEmpty())
            return {};
        QString stored;
        // An invalid piece does not refuse the row. It is set down here with the column's name in
        // front, and parseRow() adds it to the notes once the added fields have been read.
        for (const QString& isbn : CellValues::isbnsOf(typed)) {
            if (Isbn::isValid(isbn) && stored.isEmpty())
                stored = isbn;
            else if (!Isbn::isValid(isbn))
                m_notesToAdd << QStringLiteral("%1 (not a valid ISBN): %2").arg(name(column), isbn);
        }
        return textOrNull(stored);
    }

    // The text of the file's column at `index`, blanks around it dropped.
    QString textAt(int index) const
    {
        // A negative index, which stands for a column the file does not have, and an index past
        // the end of a short record both give empty text, so callers need no check of their own.
        return index >= 0 && index < m_record.fields.size() ? m_record.fields[index].text.trimmed()
                                                            : QString();
    }
    QString headerAt(int index) const { return m_conventions.header.value(index); }

    // What the notes are given beside the notes column's text.
    const QStringList& notesToAdd() const { return m_notesToAdd; }

    // One reason is enough to keep the row out of the catalogue. Several pile up in the order they
    // were found, and problemOf() joins them with "; ".
    void refuse(const QString& reason) { m_row.reasons << reason; }

private:
    QString name(Column column) const { return BookCsv::columnName(column, m_fields); }
    QString label(Column column) const { return name(column).toLower(); }

    // A day as 2024-03-31 or 31/03/2024.
    QVariant dateOf(const QString& typed, Column column)
    {
        if (typed.isEmpty())
            return {};
        // The formats are tried in turn and the day is stored in ISO form whichever fits:
        // "31/03/2024" fails the first, fits the second and becomes "2024-03-31". With slashes the
        // day comes first, so "04/05/2024" is the 4th of May.
        for (const QString& format : {QStringLiteral("yyyy-MM-dd"), QStringLiteral("dd/MM/yyyy")}) {
            if (const QDate day = QDate::fromString(typed, format); day.isValid())
                return day.toString(Qt::ISODate);
        }
        refuse(QStringLiteral("%1 '%2' is not a date (such as 2024-03-31)").arg(name(column), typed));
        return {};
    }

    const Csv::Record& m_record;
    const Mapping& m_mapping;
    Row& m_row;
    const BookFields::Table& m_fields;
    const Conventions& m_conventions;
    QStringList m_notesToAdd;
};

// The catalogue's authors, topics and publishers by name, and the ones created on the way.
class Names final
{
public:
    explicit Names(Connection& catalogue) : m_catalogue(catalogue)
    {
        // The three tables are read whole at the start, so that finding a name costs no query per
        // row. insert() replaces, so of two authors with the same key the one with the higher ID
        // is used; the order by makes that the same on each run.
        QSqlQuery authors = catalogue.select(QStringLiteral(
            "select AuthorID, AuthorSurname, AuthorFirstName from tblAuthor order by AuthorID"));
        while (authors.next())
            m_authors.insert(authorKey({authors.value(1).toString(), authors.value(2).toString()}),
                             authors.value(0).toLongLong());
        QSqlQuery topics = catalogue.select(
            QStringLiteral("select TopicID, TopicDescription from tblTopic order by TopicID"));
        while (topics.next())
            m_topics.insert(folded(topics.value(1).toString()), topics.value(0).toLongLong());
        // Several publishers may share a name and differ by place, hence a list for each name. It
        // is in ID order, and publisher() takes the first that fits.
        QSqlQuery publishers = catalogue.select(QStringLiteral(
            "select PublisherID, PublisherName, PublisherPlace from tblPublisher order by PublisherID"));
        while (publishers.next())
            m_publishers[folded(publishers.value(1).toString())].append(
                {publishers.value(0).toLongLong(), folded(publishers.value(2).toString())});
    }

    qlonglong author(const BookCsv::Author& author, Result& result)
    {
        // A new author joins the hash as soon as the record is made, so that the next row naming
        // the same person finds it instead of adding a second one.
        const QString key = authorKey(author);
        if (const auto found = m_authors.constFind(key); found != m_authors.constEnd())
            return *found;
        const qlonglong id =
            insert(m_insertAuthor,
                   QStringLiteral("insert into tblAuthor (AuthorSurname, AuthorFirstName) values (?, ?)"),
                   {author.surname, textOrNull(author.firstName)});
        m_authors.insert(key, id);
        ++result.authorsCreated;
        return id;
    }

    qlonglong topic(const QString& description, Result& result)
    {
        // Found or created as in author(). The spelling stored is the one met first: after
        // "History" has been created, "HISTORY" in a later row links to the same topic.
        const QString key = folded(description);
        if (const auto found = m_topics.constFind(key); found != m_topics.constEnd())
            return *found;
        const qlonglong id =
            insert(m_insertTopic, QStringLiteral("insert into tblTopic (TopicDescription) values (?)"),
                   {description});
        m_topics.insert(key, id);
        ++result.topicsCreated;
        return id;
    }

    // A publisher of that name: the one of that place, or one whose place is not recorded when
    // the row names none or a new place; a new place of a known name is another publisher.
    qlonglong publisher(const QString& name, const QString& place, Result& result)
    {
        const QString wanted = name.isEmpty() ? unknownPublisher : name;
        // For a name not met before, operator[] puts an empty list in the hash. Because this is a
        // reference, the append at the end records the new publisher there.
        QList<Publisher>& candidates = m_publishers[folded(wanted)];
        const QString foldedPlace = folded(place);
        // The exact place goes first. With "Penguin" in London and another "Penguin" without a
        // place, a row naming London gets the former and a row naming no place gets the latter.
        for (const Publisher& candidate : std::as_const(candidates)) {
            if (candidate.place == foldedPlace)
                return candidate.id;
        }
        // Then the loose match. A row for Paris takes a "Penguin" without a place if there is one;
        // if London is all there is, neither side is empty and a second "Penguin" is created for
        // Paris. A row without a place takes the first of the name.
        for (const Publisher& candidate : std::as_const(candidates)) {
            if (foldedPlace.isEmpty() || candidate.place.isEmpty())
                return candidate.id;
        }
        const qlonglong id =
            insert(m_insertPublisher,
                   QStringLiteral("insert into tblPublisher (PublisherName, PublisherPlace) values (?, ?)"),
                   {wanted, textOrNull(place)});
        // The list keeps the folded place for comparing, while the table received the place as the
        // row wrote it.
        candidates.append({id, foldedPlace});
        ++result.publishersCreated;
        return id;
    }

private:
    struct Publisher
    {
        qlonglong id;
        // Folded, for comparison only; empty when the place is not recorded.
        QString place;
    };

    static QString authorKey(const BookCsv::Author& author)
    {
        // The separator keeps the two parts apart. Without it, surname "Ann" with first name
        // "Elise" and surname "Anne" with first name "Lise" would both become "annelise".
        return folded(author.surname) + u'\x1f' + folded(author.firstName);
    }

    qlonglong insert(std::optional<RowReader>& query, const QString& statement, const QVariantList& values)
    {
        // Prepared at the first use, so an import that creates no topics prepares no topic
        // statement. `statement` counts only on that first call, so a given `query` must be passed
        // the same text each time.
        if (!query)
            query.emplace(m_catalogue, statement);
        query->runAgain(values);
        return query->lastInsertId();
    }

    Connection& m_catalogue;
    QHash<QString, qlonglong> m_authors;
    QHash<QString, qlonglong> m_topics;
    // Folded name -> its publishers: those read from the catalogue in ID order, then the ones
    // created during the import.
    QHash<QString, QList<Publisher>> m_publishers;
    std::optional<RowReader> m_insertAuthor;
    std::optional<RowReader> m_insertTopic;
    std::optional<RowReader> m_insertPublisher;
};

// Thrown rather than returned, so that it leaves the transaction the way an error does and the
// work is rolled back. writeInOneTransaction() catches it and turns it into a cancelled Result.
struct Cancelled
{
};

// Rows arrive in file order, so each one lands at a random place in the title, name and link
// indexes. When the import brings in more books than the catalogue holds, building those
// indexes once after the rows are in is several times faster than keeping them up to date row
// by row. Their statements are read from the file itself, so each comes back exactly as it was;
// it all happens inside the import's transaction, so a failure or a Cancel undoes it with
// the rest. Unique indexes stay: they refuse rows as they come.
QStringList setIndexesAside(Connection& catalogue, int booksToWrite)
{
    {
        QSqlQuery count = catalogue.select(QStringLiteral("select count(*) from tblBook"));
        // With 200 books in the catalogue, an import of 201 sets the indexes aside and one of 200
        // does not. The braces around the query end it before the schema is changed further down.
        if (!count.next() || count.value(0).toLongLong() >= booksToWrite)
            return {};
    }
    QStringList statements;
    QStringList names;
    // The indexes SQLite makes itself for a primary key or a unique constraint have no sql in
    // sqlite_master and cannot be dropped, hence the "is not null".
    QSqlQuery indexes = catalogue.select(QStringLiteral(
        "select name, sql from sqlite_master where type = 'index' and sql is not null"
        " and sql not like 'CREATE UNIQUE%'"
        " and tbl_name in ('tblBook', 'tblAuthor', 'tblTopic', 'tblPublisher', 'tblBookAuthor',"
        " 'tblBookTopic')"));
    while (indexes.next()) {
        names << indexes.value(0).toString();
        statements << indexes.value(1).toString();
    }
    // next() returns false at the end and also on an error, so leaving the loop does not prove
    // that the list is complete.
    catalogue.throwIfCutShort(indexes);
    indexes.finish(); // a statement still reading would lock the schema against the drops
    // A quote within a name is doubled to keep the name one identifier: a"b becomes "a""b".
    for (const QString& name : std::as_const(names))
        catalogue.execute(
            QStringLiteral("DROP INDEX \"%1\"").arg(QString(name).replace(u'"', QStringLiteral("\"\""))));
    return statements;
}

void restoreIndexes(Connection& catalogue, const QStringList& statements)
{
    // Must run in the transaction that dropped the indexes. With an empty list, as after a small
    // import, it does nothing.
    for (const QString& statement : statements)
        catalogue.execute(statement);
}

QString plural(int count, const QString& one, const QString& many)
{
    // 0, 1 and 2 give "no books", "1 book" and "2 books".
    if (count == 0)
        return QStringLiteral("no ") + many;
    return QStringLiteral("%1 %2").arg(count).arg(count == 1 ? one : many);
}

// The reason a row is reported, if any: why it is refused, or what it duplicates.
std::optional<Problem> problemOf(const Row& row)
{
    // Refusal comes first: Duplicates::classify() passes over refused rows, so their duplicate
    // fields say nothing.
    if (row.isRefused())
        return Problem{row.line, row.reasons.join(QStringLiteral("; "))};
    if (row.duplicate == Duplicate::InCatalogue)
        return Problem{row.line, QStringLiteral("'%1' is in the catalogue already (%2)")
                                     .arg(row.book.title, DuplicateBooks::textOf(row.matchedBy))};
    if (row.duplicate == Duplicate::InFile)
        return Problem{row.line, QStringLiteral("'%1' is the same book as line %2 (%3)")
                                     .arg(row.book.title)
                                     .arg(row.sameAsLine)
                                     .arg(DuplicateBooks::textOf(row.matchedBy))};
    return std::nullopt;
}

// Tells the books already in the catalogue, and those an earlier row of the file brings: by
// ISBN (either form), by title and any author, and by title, publisher and year
// (DuplicateBooks), each normalised once.
class Duplicates final
{
public:
    // `ownFile`: our own books CSV, whose rows are the books of a catalogue, each its own even
    // when two share a title and an author (two editions); only the catalogue is searched so.
    Duplicates(const Connection& catalogue, bool ownFile) : m_ownFile(ownFile)
    {
        const QStringList added = BookFields::columns(BookFields::added(BookFields::ofCatalogue(catalogue)));
        // The position of the ISBN among a book's added values. It is -1 when the catalogue has no
        // such column, and QList::value() then gives a null value instead of reading out of range.
        m_isbnAt = added.indexOf(QStringLiteral("BookISBN"));
        // The first book of a key is the one a row is found to be.
        DuplicateBooks::readKeys(catalogue, [this](qlonglong book, DuplicateBooks::Key key, DuplicateMatch) {
            // insert() alone would let a later book take over the key of an earlier one.
            if (!m_catalogueKeys.contains(key))
                m_catalogueKeys.insert(key, book);
        });
    }

    // Marks a row that can be stored as a duplicate when it is one; the first row of a book
    // in the file is kept for the rows after it.
    void classify(Row& row)
    {
        // A refused row leaves no keys behind either, so a good row further down that holds the
        // same book is not reported as a repeat of one that was never stored.
        if (row.isRefused())
            return;
        // The order of the keys is the order of preference: a row that matches one book by ISBN
        // and another by title and author is reported as the first, matched by ISBN.
        QList<std::pair<DuplicateBooks::Key, DuplicateMatch>> keys;
        // A key of 0 stands for no usable ISBN. Adding it would make one book of the rows that
        // have none.
        if (const DuplicateBooks::Key isbn =
                DuplicateBooks::isbnKey(row.book.added.value(m_isbnAt).toString()))
            keys.append({isbn, DuplicateMatch::Isbn});
        const QString title = comparableTitle(row.book.title);
        // One key for each author, so sharing the title and a single author is enough. A row
        // without authors gets none of these and rests on its other keys.
        for (const BookCsv::Author& author : std::as_const(row.book.authors))
            keys.append(
                {DuplicateBooks::titleAndAuthorKey(title, DuplicateBooks::comparableName(author.surname)),
                 DuplicateMatch::TitleAndAuthor});
        const DuplicateBooks::Key key =
            DuplicateBooks::titlePublisherYearKey(row.book.title, row.book.publisher, row.book.published);
        // The title, publisher and year key is added to a copy and not to `keys`, since `keys` may
        // be cleared below while this one is still compared within the file, through m_lineOfBook.
        QList<std::pair<DuplicateBooks::Key, DuplicateMatch>> inCatalogue = keys;
        inCatalogue.append({key, DuplicateMatch::TitlePublisherYear});
        for (const auto& [number, match] : std::as_const(inCatalogue)) {
            // A row found in the catalogue returns without noting its line. A later row with the
            // same key is then matched to the catalogue's book too, not to this row.
            if (const auto book = m_catalogueKeys.constFind(number); book != m_catalogueKeys.constEnd()) {
                row.duplicate = Duplicate::InCatalogue;
                row.sameAsBook = *book;
                row.matchedBy = match;
                return;
            }
        }
        // In our own CSV, "Emma" of 1996 and "Emma" of 2003 are two books although title and
        // author agree. Rows that also agree in publisher and year are still taken for one.
        if (m_ownFile)
            keys.clear();
        for (const auto& [number, match] : std::as_const(keys)) {
            if (const auto earlier = m_lineOfKey.constFind(number); earlier != m_lineOfKey.constEnd()) {
                row.duplicate = Duplicate::InFile;
                row.sameAsLine = *earlier;
                row.matchedBy = match;
                return;
            }
        }
        // This path does not set matchedBy, so problemOf() names the match that a new Row starts
        // out with.
        if (const auto earlier = m_lineOfBook.constFind(key); earlier != m_lineOfBook.constEnd()) {
            row.duplicate = Duplicate::InFile;
            row.sameAsLine = *earlier;
            return;
        }
        m_lineOfBook.insert(key, row.line);
        for (const auto& [number, match] : std::as_const(keys))
            m_lineOfKey.insert(number, row.line);
    }

private:
    const bool m_ownFile;
    qsizetype m_isbnAt = -1; // among the book's added values
    // Held as numbers: a million books' keys are a few megabytes.
    QHash<DuplicateBooks::Key, qlonglong> m_catalogueKeys; // any key of a catalogue's book -> the book
    QHash<DuplicateBooks::Key, int> m_lineOfBook;          // title, publisher and year of a row -> its line
    QHash<DuplicateBooks::Key, int> m_lineOfKey;           // ISBN or title and author of a row -> its line
};

// Writes books with their links, inside the caller's transaction: the names found or made as
// they come, the statements prepared once, the indexes set aside for a large import and
// built again by finish().
class BookWriter final
{
public:
    // The indexes are dropped as part of constructing the writer, and no destructor brings them
    // back. It must therefore be made inside a transaction, with finish() called before the
    // commit; after an exception the rollback restores them.
    BookWriter(Connection& catalogue, int booksToWrite, Result& result)
        : m_indexes(setIndexesAside(catalogue, booksToWrite)),
          // The word index likewise, under the same rule.
          m_searchTriggers(m_indexes.isEmpty() ? QStringList() : BookSearchIndex::setAside(catalogue)),
          m_catalogue(catalogue), m_names(catalogue), m_result(result),
          m_added(BookFields::columns(BookFields::added(BookFields::ofCatalogue(catalogue)))),
          // Prepared once and run for every row straight on SQLite's handle: Qt's driver
          // spends more per row on binding than SQLite spends on the insert.
          m_insertBook(catalogue,
                       QStringLiteral(
                           "insert into tblBook (BookDescription, BookPublisherId, BookCover, BookCondition,"
                           " BookPrice, BookSellPrice, BookWhenPublished, BookWhenPurchased, BookWhenSold,"
                           " BookPagesText, BookPagesInto, BookIllustrations, BookPlans, BookMaps,"
                           " BookIllustrated, Book1stEd, BookBibliography, BookNotes%1)"
                           " values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?%2)")
                           .arg(m_added.isEmpty() ? QString() : u',' + m_added.join(u','),
                                QString(QStringLiteral(", ?")).repeated(m_added.size()))),
          // The same author or topic named twice in one row links once.
          m_linkAuthor(
              catalogue,
              QStringLiteral("insert or ignore into tblBookAuthor (BookID, AuthorID) values (?, ?)")),
          m_linkTopic(catalogue,
                      QStringLiteral("insert or ignore into tblBookTopic (BookID, TopicID) values (?, ?)"))
    {}

    void write(const BookCsv::Book& book)
    {
        // The publisher comes first because the book's row holds its ID. Authors and topics follow
        // the book, since their links need the book's ID.
        const qlonglong publisher = m_names.publisher(book.publisher, book.publisherPlace, m_result);
        // The values are bound by position, so their order must be that of the columns in
        // m_insertBook's statement. A field added to one has to be added at the same place in the
        // other.
        QVariantList values{book.title,
                            publisher,
                            textOrNull(book.cover),
                            textOrNull(book.condition),
                            book.price,
                            book.sellPrice,
                            book.published,
                            book.purchased,
                            book.sold,
                            book.pages,
                            textOrNull(book.introductionPages),
                            book.illustrations,
                            book.plans,
                            book.maps,
                            int(book.illustrated),
                            int(book.firstEdition),
                            int(book.bibliography),
                            textOrNull(book.notes)};
        // Runs over the columns and not over the book's values: value(i) gives null for a missing
        // one, so the number of values still equals the number of question marks.
        for (qsizetype i = 0; i < m_added.size(); ++i)
            values << book.added.value(i);
        m_insertBook.runAgain(values);
        // Read at once: SQLite keeps the last insert ID for the connection, and the loops below
        // insert links and perhaps new authors and topics on it.
        const qlonglong bookId = m_insertBook.lastInsertId();
        for (const BookCsv::Author& author : book.authors)
            m_linkAuthor.runAgain({bookId, m_names.author(author, m_result)});
        for (const QString& topic : book.topics)
            m_linkTopic.runAgain({bookId, m_names.topic(topic, m_result)});
    }

    // Builds the indexes set aside again, once the rows are in.
    void finish()
    {
        // Has to come after the last insert and before the commit. After a small import m_indexes
        // is empty and the first call does nothing.
        restoreIndexes(m_catalogue, m_indexes);
        BookSearchIndex::restore(m_catalogue, m_searchTriggers);
    }

private:
    // Members are initialised in the order they are declared, whatever the constructor's list
    // says. These two stand first so that the indexes and triggers are gone before the names are
    // read and the statements prepared.
    const QStringList m_indexes;
    const QStringList m_searchTriggers;
    Connection& m_catalogue;
    Names m_names;
    Result& m_result;
    // Declared before m_insertBook, whose statement is built from it: two columns here add two
    // names and two question marks. write() binds the added values in the same order.
    const QStringList m_added;
    RowReader m_insertBook;
    RowReader m_linkAuthor;
    RowReader m_linkTopic;
};

// Told before each book is written: tells the progress now and then, and throws Cancelled
// when it answers so.
using Step = std::function<void()>;

// Writes `total` books in one transaction through `writeAll`, which hands each to the writer
// after a step, and may fill in books and add wishes, counting them; the indexes come back
// once they are in. A Cancel undoes it all.
// "Imported 1,000 books, filled in 3 books and added 2 wishes".
QString importDescription(int books, const Result& counts)
{
    const QLocale locale;
    // The singular is given whole, number included; other counts are written the way the user's
    // locale groups digits.
    const auto counted = [&](int n, const char* one, const char* many) {
        return n == 1 ? QLatin1String(one)
                      : QStringLiteral("%1 %2").arg(locale.toString(n), QLatin1String(many));
    };
    // This part stays even at 0, while the others appear only when there is something to tell:
    // "Imported 0 books, filled in 3 books and added 2 wishes".
    QStringList parts{QStringLiteral("Imported ") + counted(books, "1 book", "books")};
    if (counts.booksFilledIn > 0)
        parts << QStringLiteral("filled in ") + counted(counts.booksFilledIn, "1 book", "books");
    if (counts.wishesAdded > 0)
        parts << QStringLiteral("added ") + counted(counts.wishesAdded, "1 wish", "wishes");
    return parts.size() == 1 ? parts.first()
                             : parts.mid(0, parts.size() - 1).join(QStringLiteral(", ")) +
                                   QStringLiteral(" and ") + parts.last();
}

Result writeInOneTransaction(Connection& catalogue, Result counts, int total, const Options& options,
                             const std::function<void(BookWriter&, const Step&, Result&)>& writeAll)
{
    // `counts` arrives with the refused and skipped rows already counted, and the writer and
    // writeAll go on counting in the same object. `total` covers new books only; it decides about
    // the indexes and is the goal of the progress.
    try {
        catalogue.inTransaction([&] {
            BookWriter writer(catalogue, total, counts);
            int done = 0;
            const Step step = [&] {
                // Asked before the book is written, at 0, 500, 1000 and so on. For 1200 books that
                // makes three calls here, and the one with 1200 of 1200 comes after the indexes
                // are built.
                if (options.progress && done % 500 == 0 && !options.progress(done, total))
                    throw Cancelled();
                ++done;
            };
            writeAll(writer, step, counts);
            writer.finish();
            History::name(catalogue, History::Kind::Import, QStringLiteral("Import Books"),
                          importDescription(total, counts));
            // Still inside the transaction, so that a Cancel answered at the very end undoes
            // everything as well.
            if (options.progress && !options.progress(total, total))
                throw Cancelled();
        });
    } catch (const Cancelled&) {
        // A fresh Result, because `counts` already includes authors, topics and books that the
        // rollback has removed.
        Result cancelled;
        cancelled.cancelled = true;
        return cancelled;
    }
    // Set once the transaction has gone through, so a Result never reports books that were not
    // kept.
    counts.imported = total;
    return counts;
}

} // namespace

Conventions conventionsOf(QChar separator, const QStringList& header,
                          std::optional<ImportSources::Origin> origin)
{
    Conventions conventions;
    // Spreadsheets write semicolons where the comma is the decimal sign.
    if (separator == u';')
        conventions.decimal = CellValues::Decimal::Comma;
    // A caller that knows which program wrote the file says so; otherwise the header is what
    // tells.
    conventions.origin = origin.value_or(ImportSources::originOf(header));
    conventions.header = header;
    for (int i = 0; i < header.size(); ++i) {
        if (ImportSources::isWantedShelfColumn(conventions.origin, normalised(header[i])))
            conventions.wantedShelf = i;
        const std::optional<ImportSources::Known> known =
            ImportSources::knownColumn(conventions.origin, normalised(header[i]));
        // Some columns carry book data without being mapped to a field. Authors, topics and notes
        // may be spread over several such columns and all of them are collected; of publication
        // lines the first one counts.
        const ImportSources::Extra extra = known ? known->extra : ImportSources::Extra::None;
        if (extra == ImportSources::Extra::Authors)
            conventions.moreAuthors << i;
        else if (extra == ImportSources::Extra::Topics)
            conventions.moreTopics << i;
        else if (extra == ImportSources::Extra::Notes)
            conventions.moreNotes << i;
        else if (extra == ImportSources::Extra::Publication && conventions.publication < 0)
            conventions.publication = i;
    }
    return conventions;
}

bool readText(const QString& text, Source* source, QString* error)
{
    // The null separator leaves it to Csv to find the one in use. table.separator then tells which
    // it was, and with it the decimal sign.
    const Csv::Table table = Csv::parse(text, QChar());
    if (!table.error.isEmpty()) {
        if (error)
            *error = table.error;
        return false;
    }
    // Filled apart and moved over at the end, so that *source is untouched when reading fails.
    Source read;
    for (const Csv::Record& record : table.records) {
        // Blank lines are passed over wherever they stand, so the header is the first record that
        // holds something and need not be on the first line.
        if (record.isBlank())
            continue;
        if (read.header.isEmpty())
            read.header = record.texts();
        else
            read.rows << record;
    }
    if (read.header.isEmpty()) {
        if (error)
            *error = QStringLiteral("The file is empty: it has no header row naming its columns.");
        return false;
    }
    read.conventions = conventionsOf(table.separator, read.header);
    *source = std::move(read);
    return true;
}

bool readFile(const QString& path, Source* source, QString* error)
{
    Csv::FileText file;
    QString reason;
    if (!file.open(path, &reason)) {
        if (error)
            *error = QStringLiteral("The file cannot be read: ") + reason;
        return false;
    }
    QString text;
    // An empty piece marks the end of the file.
    for (QString piece = file.next(); !piece.isEmpty(); piece = file.next())
        text += piece;
    if (!readText(text, source, error))
        return false;
    // Set after readText(), which replaces the whole Source and would wipe the warnings.
    source->warnings = file.warnings();
    return true;
}

QList<Column> importableColumns(const BookFields::Table& fields)
{
    QList<Column> columns;
    // Starts after the BookID, as imported books get new numbers. The enum is based on int, so the
    // values from ColumnCount on, which have no names, are valid and stand for the added fields.
    for (int c = BookCsv::Title; c < BookCsv::header(fields).size(); ++c)
        columns << Column(c);
    return columns;
}

QString normalised(const QString& name)
{
    QString result;
    // "Sell Price", "sell_price" and "SellPrice" all become "sellprice". The header names, the
    // aliases and the names in the file go through here, and a change has to suit all three.
    for (const QChar c : name.toCaseFolded()) {
        if (c.isLetterOrNumber())
            result += c;
    }
    return result;
}

std::optional<Column> columnForName(const QString& name, const BookFields::Table& fields)
{
    const QString key = normalised(name);
    const QStringList header = BookCsv::header(fields);
    // The catalogue's own column names go first and win over the alternative names. Those cover
    // the built-in fields only, so an added field is found here or not at all.
    for (const Column column : importableColumns(fields)) {
        if (normalised(header.value(column)) == key)
            return column;
    }
    if (const auto found = alternativeNames().constFind(key); found != alternativeNames().constEnd())
        return *found;
    return std::nullopt;
}

Mapping guessMapping(const QStringList& header, const BookFields::Table& fields)
{
    return guessMapping(header, fields, ImportSources::originOf(header));
}

Mapping guessMapping(const QStringList& header, const BookFields::Table& fields, ImportSources::Origin origin)
{
    // The program's own names first, so that its preferred column claims a field ("Author l-f"
    // before "Author"), then the usual names for the rest.
    Mapping mapping(header.size());
    // Set for a column the program is known to write, even if it maps to no field. The second pass
    // then leaves that column alone instead of guessing a field from its name.
    QList<bool> known(header.size(), false);
    for (int i = 0; i < header.size(); ++i) {
        if (const auto column = ImportSources::knownColumn(origin, normalised(header[i]))) {
            known[i] = true;
            if (column->column && !mapping.contains(column->column))
                mapping[i] = column->column;
        }
    }
    for (int i = 0; i < header.size(); ++i) {
        if (known[i])
            continue;
        // A field is given to one file column only. When "Author" and "Writer" both stand in the
        // header, the first gets the authors and the other stays unmapped.
        std::optional<Column> column = columnForName(header[i], fields);
        if (column && !mapping.contains(column))
            mapping[i] = column;
    }
    return mapping;
}

void assign(Mapping& mapping, int index, std::optional<Column> column)
{
    if (index < 0 || index >= mapping.size())
        return;
    // Keeps the mapping free of repeats: a field moved to another file column is taken from the
    // one that had it. Without a column there is nothing to take away, and `index` is just
    // cleared.
    if (column) {
        for (std::optional<Column>& other : mapping) {
            if (other == column)
                other.reset();
        }
    }
    mapping[index] = column;
}

QString mappingProblem(const Mapping& mapping)
{
    // The title is the one field a book cannot do without: parseRow() would refuse the rows one by
    // one for the lack of it. An empty answer means the mapping can be used.
    if (!mapping.contains(std::optional<Column>(BookCsv::Title)))
        return QStringLiteral("No column holds the title: choose the column that holds it.");
    return {};
}

Row parseRow(const Csv::Record& record, const Mapping& mapping, qsizetype headerSize,
             const BookFields::Table& fields, const Conventions& conventions)
{
    // Does not stop at a bad cell; what is wrong ends up in row.reasons. The same record, mapping,
    // fields and conventions must give the same row, because FileImport parses the file once to
    // check it and again to write it.
    Row row;
    row.line = record.line;
    RecordReader read(record, mapping, row, fields, conventions);
    // Fields past the header's columns are a row that lost its quotes; empty ones are harmless.
    for (qsizetype i = headerSize; i < record.fields.size(); ++i) {
        // Under a header of three columns, Emma,"Austen, Jane",1996 fits, but without its quotes
        // it splits into four fields and the year slips out of its column. One reason is enough,
        // so the loop ends there.
        if (!record.fields[i].text.trimmed().isEmpty()) {
            read.refuse(QStringLiteral("the row has %1 fields where the header names %2")
                            .arg(record.fields.size())
                            .arg(headerSize));
            break;
        }
    }
    BookCsv::Book& book = row.book;
    book.title = read.text(BookCsv::Title);
    if (book.title.isEmpty())
        read.refuse(QStringLiteral("no title"));
    else if (book.title.size() > maxTitleLength)
        read.refuse(QStringLiteral("the title is longer than %1 characters").arg(maxTitleLength));
    const ImportSources::Origin origin = conventions.origin;
    row.authorsAsWritten = read.text(BookCsv::Authors);
    book.authors = ImportSources::authorsOf(origin, row.authorsAsWritten);
    for (const int column : conventions.moreAuthors) {
        const QString more = read.textAt(column);
        if (more.isEmpty())
            continue;
        // The text as the file has it is kept beside the parsed names: "Jane Austen" with "Tony
        // Tanner" in a further column becomes "Jane Austen; Tony Tanner".
        row.authorsAsWritten += (row.authorsAsWritten.isEmpty() ? QString() : QStringLiteral("; ")) + more;
        // contains() compares exactly, so a name repeated in another case stays in the list.
        // Names::author() then finds the same author for both, and the link is made once.
        for (const BookCsv::Author& author : ImportSources::authorsOf(origin, more)) {
            if (!book.authors.contains(author))
                book.authors << author;
        }
    }
    // Checked after the further columns have been added, so that their authors are covered too.
    for (const BookCsv::Author& author : std::as_const(book.authors)) {
        if (author.surname.isEmpty())
            read.refuse(QStringLiteral("the author '%1' has no surname").arg(author.firstName));
    }
    book.topics = ImportSources::topicsOf(origin, read.text(BookCsv::Topics));
    for (const int column : conventions.moreTopics) {
        // Compared without regard to case, as Names::topic() would find one topic for both
        // spellings.
        for (const QString& topic : ImportSources::topicsOf(origin, read.textAt(column), true)) {
            if (!book.topics.contains(topic, Qt::CaseInsensitive))
                book.topics << topic;
        }
    }
    // A book without a publisher is stored with the one that stands for "not recorded".
    book.publisher = read.text(BookCsv::Publisher);
    if (book.publisher.isEmpty())
        book.publisher = unknownPublisher;
    book.publisherPlace = read.text(BookCsv::PublisherPlace);
    book.cover = read.text(BookCsv::Cover);
    book.condition = read.text(BookCsv::Condition);
    book.price = Money::rounded(read.money(BookCsv::Price));
    book.sellPrice = Money::rounded(read.money(BookCsv::SellPrice));
    book.published = read.year(BookCsv::Published);
    // A publication line gives what the columns of their own leave empty.
    if (const QString line = read.textAt(conventions.publication); !line.isEmpty()) {
        const CellValues::Publication publication = CellValues::publicationOf(line);
        if (book.publisher == unknownPublisher && !publication.publisher.isEmpty())
            book.publisher = publication.publisher;
        if (book.publisherPlace.isEmpty())
            book.publisherPlace = publication.place;
        if (book.published == 0)
            book.published = publication.year;
    }
    book.purchased = read.year(BookCsv::Purchased);
    book.sold = read.year(BookCsv::Sold);
    const CellValues::Pages pages = read.pages(BookCsv::Pages);
    book.pages = pages.pages;
    book.introductionPages = read.text(BookCsv::IntroductionPages);
    // For pages given as "xxxviii; 1136", the "xxxviii" is used only if the file has no
    // introduction pages of its own for this book.
    if (book.introductionPages.isEmpty())
        book.introductionPages = pages.introduction;
    book.illustrations = read.count(BookCsv::Illustrations);
    book.plans = read.count(BookCsv::Plans);
    book.maps = read.count(BookCsv::Maps);
    book.illustrated = read.flag(BookCsv::Illustrated);
    book.firstEdition = read.flag(BookCsv::FirstEdition);
    book.bibliography = read.flag(BookCsv::Bibliography);
    // Notes are kept whole, however long (the book screen's box is the one with a limit).
    book.notes = read.text(BookCsv::Notes);
    QStringList moreNotes;
    // Each of these is introduced by the heading of its column, so that a text from "My Review"
    // reads "My Review: ..." among the notes.
    for (const int column : conventions.moreNotes) {
        if (const QString more = read.textAt(column); !more.isEmpty())
            moreNotes << read.headerAt(column) + QStringLiteral(": ") + more;
    }
    // The parts are set apart by a blank line; trimmed() removes the one that an empty notes
    // column would leave at the front.
    if (!moreNotes.isEmpty())
        book.notes = (QStringList{book.notes} + moreNotes).join(QStringLiteral("\n\n")).trimmed();
    // Done after the further notes are joined in, so that they are converted too, and before the
    // ISBN remarks below, which are plain text already.
    if (ImportSources::writesHtmlNotes(origin))
        book.notes = CellValues::plainTextOf(book.notes);
    // The added fields in their order, read from the table itself: a copy of them for each
    // row costs more than the reading.
    qsizetype addedAt = 0;
    // The first added field is column ColumnCount, the third ColumnCount + 2. A value is appended
    // even when it is null, since positions in book.added must match those of BookFields::added(),
    // which the writer and Duplicates rely on.
    for (const BookFields::Field& field : fields) {
        if (BookFields::isAdded(field))
            book.added << read.value(field, Column(BookCsv::ColumnCount + addedAt++));
    }
    // Only now, because reading an ISBN field in the loop above is what fills this list.
    if (!read.notesToAdd().isEmpty())
        book.notes = (QStringList{book.notes} + read.notesToAdd()).join(u'\n').trimmed();
    row.wanted = ImportSources::isWantedShelf(read.textAt(conventions.wantedShelf));
    return row;
}

int Plan::refused() const
{
    return int(std::count_if(rows.cbegin(), rows.cend(), [](const Row& row) { return row.isRefused(); }));
}

int Plan::duplicates() const
{
    // Refused rows are left out, so that no row counts in both numbers.
    return int(std::count_if(rows.cbegin(), rows.cend(), [](const Row& row) {
        return !row.isRefused() && row.duplicate != Duplicate::None;
    }));
}

QList<Problem> Plan::problems() const
{
    QList<Problem> all;
    for (const Row& row : rows) {
        if (const std::optional<Problem> problem = problemOf(row))
            all.append(*problem);
    }
    return all;
}

Plan plan(const Connection& catalogue, const Source& source, const Mapping& mapping)
{
    const BookFields::Table fields = BookFields::ofCatalogue(catalogue);
    // Remembers the rows it has seen, so one object serves the whole file and the rows must go
    // through it in file order: a row can only repeat one that came before it.
    Duplicates duplicates(catalogue, source.conventions.origin == ImportSources::Origin::Tomekeep);
    Plan result;
    result.rows.reserve(source.rows.size());
    for (const Csv::Record& record : source.rows) {
        Row row = parseRow(record, mapping, source.header.size(), fields, source.conventions);
        duplicates.classify(row);
        result.rows.append(std::move(row));
    }
    return result;
}

namespace {

// Gives the catalogue's book `bookId` the values of `book` for its fields that are empty (text
// empty, a number 0); flags and the fields it has are kept. True when the book is there.
bool fillEmptyFields(Connection& catalogue, qlonglong bookId, const BookCsv::Book& book)
{
    // Builds one UPDATE with an entry for each value the row has to give; title, publisher,
    // authors and topics are not touched. `sets` and `values` grow together, as the values are
    // bound by position.
    QStringList sets;
    QVariantList values;
    const auto text = [&](const char* column, const QString& value) {
        if (value.isEmpty())
            return;
        // The database decides, so the book need not be read first. If it has the cover "Hardback"
        // and no condition, a row with "Paperback" and "Good" changes the condition and leaves the
        // cover.
        sets << QStringLiteral("%1 = case when ifnull(%1, '') = '' then ? else %1 end")
                    .arg(QLatin1String(column));
        values << value;
    };
    const auto number = [&](const char* column, const QVariant& value) {
        // 0 stands for not recorded in the row as well, so it has nothing to give.
        if (value.isNull() || value.toDouble() == 0)
            return;
        sets << QStringLiteral("%1 = case when ifnull(%1, 0) = 0 then ? else %1 end")
                    .arg(QLatin1String(column));
        values << value;
    };
    text("BookCover", book.cover);
    text("BookCondition", book.condition);
    number("BookPrice", book.price);
    number("BookSellPrice", book.sellPrice);
    number("BookWhenPublished", book.published);
    number("BookWhenPurchased", book.purchased);
    number("BookWhenSold", book.sold);
    number("BookPagesText", book.pages);
    text("BookPagesInto", book.introductionPages);
    number("BookIllustrations", book.illustrations);
    number("BookPlans", book.plans);
    number("BookMaps", book.maps);
    text("BookNotes", book.notes);
    const BookFields::Table added = BookFields::added(BookFields::ofCatalogue(catalogue));
    for (qsizetype i = 0; i < added.size(); ++i) {
        using K = BookFields::Kind;
        // Kept in a variable because constData() points into it; the pointer must stay valid
        // through the call below.
        const QByteArray column = added[i].column.toLatin1();
        // A stored 0 may be a real No, and nothing tells it from a flag that was not recorded.
        if (added[i].kind == K::Flag)
            continue;
        if (added[i].kind == K::WholeNumber || added[i].kind == K::Money || added[i].kind == K::Year)
            number(column.constData(), book.added.value(i));
        else
            text(column.constData(), book.added.value(i).toString());
    }
    // Nothing to give, but the caller counts books found, so the answer still depends on whether
    // the book exists.
    if (sets.isEmpty())
        return catalogue.select(QStringLiteral("select 1 from tblBook where BookID = ?"), {bookId}).next();
    values << bookId;
    // SQLite counts a matched row as updated even when its values stay the same. The result tells
    // that the book is there, not that a field was filled; it is false when the book has gone
    // since the check.
    return catalogue.execute(
               QStringLiteral("update tblBook set %1 where BookID = ?").arg(sets.join(QStringLiteral(", "))),
               values) > 0;
}

} // namespace

DuplicateChoice Options::choiceFor(const Row& row) const
{
    DuplicateChoice choice = DuplicateChoice::Skip;
    // The choice made for this very line goes before the general options. With both options on,
    // duplicates that can be filled are filled and the rest are imported as new books.
    if (const auto own = choices.constFind(row.line); own != choices.constEnd())
        choice = *own;
    else if (fillEmptyFields && row.canFill())
        choice = DuplicateChoice::FillEmptyFields;
    else if (importDuplicates)
        choice = DuplicateChoice::ImportAnyway;
    // A choice made for the line may ask for a filling the row does not allow. It is skipped then,
    // not imported as a new book.
    if (choice == DuplicateChoice::FillEmptyFields && !row.canFill())
        return DuplicateChoice::Skip;
    return choice;
}

RowAction actionOf(const Row& row, const Options& options)
{
    // The order of the tests is the order of precedence. A wanted row goes to the wish list even
    // if it duplicates a book; with that option off it is treated like any other row. Both ways of
    // importing decide here, so they treat a row alike.
    if (row.isRefused())
        return RowAction::Refuse;
    if (row.wanted && options.wantedIntoWishList)
        return RowAction::Wish;
    if (!row.isDuplicate())
        return RowAction::Write;
    switch (options.choiceFor(row)) {
    case DuplicateChoice::ImportAnyway:
        return RowAction::Write;
    case DuplicateChoice::FillEmptyFields:
        return RowAction::Fill;
    case DuplicateChoice::Skip:
        break;
    }
    return RowAction::Skip;
}

namespace {

// Puts the rows on a "to-read" shelf into the wish list: their title, authors as the file
// names them, publisher, edition and notes. A wish already listed by that title and author is
// not listed twice.
class WishWriter final
{
public:
    explicit WishWriter(Connection& catalogue, const BookFields::Table& fields) : m_catalogue(catalogue)
    {
        const QStringList added = BookFields::columns(BookFields::added(fields));
        // The edition is one of the added fields; -1 when the catalogue lacks it, in which case
        // the wish's edition stays empty.
        m_editionAt = added.indexOf(QStringLiteral("BookEdition"));
        // The wishes are read once. write() adds its own keys to the set, so a book standing twice
        // on the file's shelf is listed once and the second row counts as listed already.
        for (const WishList::Wish& wish : WishList::all(catalogue))
            m_listed.insert(keyOf(wish.title, wish.authors));
    }

    void write(const BookCsv::Book& book, Result& result)
    {
        WishList::Wish wish;
        wish.title = book.title;
        wish.authors = BookCsv::authorsText(book.authors);
        // A wish can do without a publisher, so the name that stands for none is not carried over.
        wish.publisher = book.publisher == unknownPublisher ? QString() : book.publisher;
        wish.edition = book.added.value(m_editionAt).toString();
        wish.notes = book.notes;
        const QString key = keyOf(wish.title, wish.authors);
        if (m_listed.contains(key)) {
            ++result.wishesListed;
            return;
        }
        WishList::save(m_catalogue, wish);
        m_listed.insert(key);
        ++result.wishesAdded;
    }

private:
    // The authors' words in any order: a wish linked to its author names them "Jane Austen",
    // the file "Austen, Jane".
    static QString keyOf(const QString& title, const QString& authors)
    {
        QStringList words = DuplicateBooks::comparableName(authors).split(u' ');
        // The sorting is what gives both orders of a name the same key. It also makes the order of
        // several authors irrelevant.
        words.sort();
        return comparableTitle(title) + u'\x1f' + words.join(u' ');
    }

    Connection& m_catalogue;
    qsizetype m_editionAt = -1; // among the book's added values
    QSet<QString> m_listed;
};

} // namespace

Result run(Connection& catalogue, const Plan& plan, const Options& options)
{
    Result result;
    // Sorted out before the transaction, because the number of new books must be known when the
    // writer is made. The pointers lead into plan.rows, which is constant and outlives the call.
    QList<const Row*> toWrite;
    QList<const Row*> toFill;
    QList<const Row*> toWish;
    for (const Row& row : plan.rows) {
        switch (actionOf(row, options)) {
        case RowAction::Refuse:
            ++result.refused;
            break;
        case RowAction::Skip:
            ++result.duplicatesSkipped;
            break;
        case RowAction::Write:
            toWrite << &row;
            break;
        case RowAction::Fill:
            toFill << &row;
            break;
        case RowAction::Wish:
            toWish << &row;
            break;
        }
    }
    return writeInOneTransaction(catalogue, result, int(toWrite.size()), options,
                                 [&](BookWriter& writer, const Step& step, Result& counts) {
                                     // New books first, then fillings, then wishes, each in file
                                     // order. Only new books take a step, so progress is not told,
                                     // nor a Cancel asked for, during the other two until the last
                                     // call.
                                     for (const Row* row : std::as_const(toWrite)) {
                                         step();
                                         writer.write(row->book);
                                     }
                                     for (const Row* row : std::as_const(toFill))
                                         counts.booksFilledIn +=
                                             int(fillEmptyFields(catalogue, row->sameAsBook, row->book));
                                     // Made only when needed, as its constructor reads the whole
                                     // wish list.
                                     if (!toWish.isEmpty()) {
                                         WishWriter wishes(catalogue, BookFields::ofCatalogue(catalogue));
                                         for (const Row* row : std::as_const(toWish))
                                             wishes.write(row->book, counts);
                                     }
                                 });
}

// ---- a file read twice ----

bool FileImport::Rows::open(const QString& path, QString* error)
{
    if (!m_text.open(path, error)) {
        if (error)
            *error = QStringLiteral("The file cannot be read: ") + *error;
        return false;
    }
    // The separator as readText() finds it: from the first line.
    m_reader.emplace(m_text.source(), QChar());
    Csv::Record record;
    // The first record that is not blank is the header; the reader then stands before the first
    // row, where next() goes on.
    while (m_reader->next(record)) {
        if (!record.isBlank()) {
            header = record.texts();
            return true;
        }
    }
    // The loop ends the same way for a broken file and an empty one, and the reader's error tells
    // them apart.
    if (error)
        *error = !m_reader->error().isEmpty()
                     ? m_reader->error()
                     : QStringLiteral("The file is empty: it has no header row naming its columns.");
    return false;
}

bool FileImport::Rows::next(Csv::Record& record)
{
    // Skips blank records just as readText() does. Row numbers in check() and run() count what
    // comes out of here, so both passes must skip alike.
    while (m_reader->next(record)) {
        if (!record.isBlank())
            return true;
    }
    return false;
}

bool FileImport::open(const QString& path, QString* error)
{
    m_path = path;
    // Used for the header alone and then dropped; check() and run() each open the file anew from
    // m_path.
    Rows rows;
    if (!rows.open(path, error))
        return false;
    m_header = rows.header;
    m_conventions = conventionsOf(rows.separator(), m_header);
    return true;
}

bool FileImport::check(const Connection& catalogue, const Mapping& mapping, Checked* checked, QString* error)
{
    Rows rows;
    if (!rows.open(m_path, error))
        return false;
    // Kept together with the fields because run() has to parse the rows exactly as they were
    // checked here.
    m_mapping = mapping;
    m_fields = BookFields::ofCatalogue(catalogue);
    m_fates.clear();
    m_duplicates.clear();
    m_wanted.clear();
    *checked = Checked();
    {
        // The keys that find duplicates are held for this pass only.
        Duplicates duplicates(catalogue, m_conventions.origin == ImportSources::Origin::Tomekeep);
        Csv::Record record;
        while (rows.next(record)) {
            Row row = parseRow(record, mapping, m_header.size(), m_fields, m_conventions);
            duplicates.classify(row);
            if (const std::optional<Problem> problem = problemOf(row))
                checked->problems.append(*problem);
            const Fate fate = row.isRefused()     ? Fate::Refused
                              : row.isDuplicate() ? Fate::Duplicate
                                                  : Fate::Written;
            // A true comparison counts as 1, so each row raises at most one of the two counters.
            checked->refused += fate == Fate::Refused;
            checked->duplicates += fate == Fate::Duplicate;
            // The row's place among the records that are not blank, from 0 after the header and
            // with refused rows included. It is the key of m_duplicates and m_wanted as well, and
            // run() counts the same way.
            const auto index = qsizetype(m_fates.size());
            // Only duplicates need more than their fate: the line finds the user's choice for
            // them, and the book is the one to fill.
            if (fate == Fate::Duplicate)
                m_duplicates.insert(index, {row.line, row.duplicate, row.sameAsBook});
            if (row.wanted && fate != Fate::Refused)
                m_wanted.insert(index);
            m_fates.push_back(fate);
        }
    }
    // next() also ends on an error. The fates gathered so far cover part of the file and are
    // dropped, so that they cannot serve an import.
    if (!rows.error().isEmpty()) {
        if (error)
            *error = rows.error();
        m_fates.clear();
        return false;
    }
    checked->rows = int(m_fates.size());
    checked->warnings = rows.warnings();
    return true;
}

Row FileImport::checkedRow(qsizetype index) const
{
    Row row;
    // actionOf() asks only whether there is a reason, so an empty one will do; the texts were
    // handed out by check().
    if (m_fates[size_t(index)] == Fate::Refused)
        row.reasons << QString();
    // The rebuilt row has no book, and its line is set for duplicates only. That is enough for
    // actionOf(), which looks up a choice by line only for duplicates.
    if (const auto duplicate = m_duplicates.constFind(index); duplicate != m_duplicates.constEnd()) {
        row.line = duplicate->line;
        row.duplicate = duplicate->duplicate;
        row.sameAsBook = duplicate->book;
    }
    row.wanted = m_wanted.contains(index);
    return row;
}

Result FileImport::run(Connection& catalogue, const Options& options)
{
    Result result;
    int total = 0;
    // Decided from the remembered fates before the file is opened again, since the transaction
    // needs the number of new books at its start.
    std::vector<RowAction> actions;
    actions.reserve(m_fates.size());
    for (qsizetype i = 0; i < qsizetype(m_fates.size()); ++i) {
        const RowAction action = actionOf(checkedRow(i), options);
        result.refused += action == RowAction::Refuse;
        result.duplicatesSkipped += action == RowAction::Skip;
        total += action == RowAction::Write;
        actions.push_back(action);
    }
    // Thrown inside the transaction, so nothing of a changed file is kept. What gives it away is
    // another header, fewer or more rows, a reading error, or a row to be used that is now
    // refused.
    const auto changed = [] {
        return DbError(DbError::Operation, QStringLiteral("The file has changed since it was checked."));
    };
    return writeInOneTransaction(
        catalogue, result, total, options, [&](BookWriter& writer, const Step& step, Result& counts) {
            Rows rows;
            QString error;
            if (!rows.open(m_path, &error) || rows.header != m_header)
                throw changed();
            std::optional<WishWriter> wishes;
            Csv::Record record;
            // Refused and skipped rows are read as well, though not parsed: passing over a record
            // would pair those after it with the wrong actions.
            for (qsizetype i = 0; i < qsizetype(actions.size()); ++i) {
                if (!rows.next(record))
                    throw changed();
                const RowAction action = actions[size_t(i)];
                if (action == RowAction::Refuse || action == RowAction::Skip)
                    continue;
                if (action == RowAction::Write)
                    step();
                const Row row = parseRow(record, m_mapping, m_header.size(), m_fields, m_conventions);
                // Rows refused at the check have been passed over above, so a refusal here means
                // that the row is no longer the one checked.
                if (row.isRefused())
                    throw changed();
                if (action == RowAction::Write) {
                    writer.write(row.book);
                } else if (action == RowAction::Fill) {
                    // The book to fill is the one found at the check; duplicates are not searched
                    // for a second time.
                    counts.booksFilledIn +=
                        int(fillEmptyFields(catalogue, checkedRow(i).sameAsBook, row.book));
                } else {
                    // Made at the first wish and kept for the rest, so that wishes added from this
                    // file are recognised when they come again.
                    if (!wishes)
                        wishes.emplace(catalogue, m_fields);
                    wishes->write(row.book, counts);
                }
            }
            // Records left over after the last action have no fate, so the file must end here and
            // without an error.
            if (rows.next(record) || !rows.error().isEmpty())
                throw changed();
        });
}

QHash<qlonglong, QString> catalogueBooks(const Connection& catalogue, const QList<qlonglong>& ids)
{
    QHash<qlonglong, QString> books;
    // A few hundred at a time: SQLite takes that many bound values in one statement.
    for (qsizetype from = 0; from < ids.size(); from += 500) {
        // mid() stops at the end of the list: 1200 ids go in parts of 500, 500 and 200. An empty
        // list runs no statement.
        const QList<qlonglong> part = ids.mid(from, 500);
        QVariantList values;
        for (const qlonglong id : part)
            values << id;
        // Three ids give "?,?,?," and the last comma is cut off.
        QString marks = QStringLiteral("?,").repeated(part.size());
        marks.chop(1);
        QSqlQuery rows = catalogue.select(
            QStringLiteral("select BookID, BookDescription from tblBook where BookID in (%1)").arg(marks),
            values);
        // An id that the catalogue does not have is simply absent from the result.
        while (rows.next())
            books.insert(
                rows.value(0).toLongLong(),
                QStringLiteral("%1 (book %2)").arg(rows.value(1).toString()).arg(rows.value(0).toLongLong()));
    }
    return books;
}

QStringList problemLines(const QList<Problem>& problems)
{
    QStringList lines;
    for (const Problem& problem : problems)
        lines << QStringLiteral("line %1: %2").arg(problem.line).arg(problem.reason);
    return lines;
}

QStringList problemLines(const Plan& plan)
{
    return problemLines(plan.problems());
}

QString summary(const Result& result)
{
    if (result.cancelled)
        return QStringLiteral("The import was cancelled: nothing was written.");
    // Counts of 0 are passed over, except for the books at the start and the names at the end:
    // "Imported 1 book; 2 duplicates skipped; created no authors, no topics and no publishers."
    QString text = QStringLiteral("Imported %1")
                       .arg(plural(result.imported, QStringLiteral("book"), QStringLiteral("books")));
    if (result.duplicatesSkipped > 0)
        text += QStringLiteral("; %1 skipped")
                    .arg(plural(result.duplicatesSkipped, QStringLiteral("duplicate"),
                                QStringLiteral("duplicates")));
    if (result.booksFilledIn > 0)
        text += QStringLiteral("; filled in the empty fields of %1")
                    .arg(plural(result.booksFilledIn, QStringLiteral("book"), QStringLiteral("books")));
    if (result.wishesAdded > 0)
        text += QStringLiteral("; %1 put into the wish list")
                    .arg(plural(result.wishesAdded, QStringLiteral("book"), QStringLiteral("books")));
    if (result.wishesListed > 0)
        text += QStringLiteral("; %1 in the wish list already")
                    .arg(plural(result.wishesListed, QStringLiteral("book"), QStringLiteral("books")));
    if (result.refused > 0)
        text += QStringLiteral("; %1 refused")
                    .arg(plural(result.refused, QStringLiteral("row"), QStringLiteral("rows")));
    return text + QStringLiteral("; created %1, %2 and %3.")
                      .arg(plural(result.authorsCreated, QStringLiteral("author"), QStringLiteral("authors")),
                           plural(result.topicsCreated, QStringLiteral("topic"), QStringLiteral("topics")),
                           plural(result.publishersCreated, QStringLiteral("publisher"),
                                  QStringLiteral("publishers")));
}

} // namespace BookImport
