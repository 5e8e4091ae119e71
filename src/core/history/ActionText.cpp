/*
 * Turns the rows an action changed into the short name, longer description, kind and book that the
 * history keeps, and turns single rows, columns and values into words. fromRows() tries the
 * narrowest reading first: one book with its companions, then one link or other record, then plain
 * counts by table. The wording comes from the table of words below, while titles, linked authors
 * or topics, borrowers and book captions are read from the catalogue at the time of the call, so a
 * row that has gone by then gets a fallback wording. Nothing here writes to the catalogue.
 */
#include "ActionText.h"

#include "store/BookFields.h"
#include "store/Connection.h"
#include "store/Money.h"

#include <QJsonDocument>
#include <QLocale>
#include <QSqlQuery>

namespace ActionText {
namespace {

using History::Kind;
using HistoryRows::NetChange;

// The words for a recorded table's rows, and the field that names one.
struct TableWords
{
    // Compared without regard to case in wordsOf(), and the key to everything else in the entry.
    QString table;
    // The kind the action is filed under when its rows are all of this table.
    Kind kind;
    QString singular; // "author"
    QString plural;
    QString namedBy; // the column naming a row, empty: the row's key
};

const QList<TableWords>& tableWords()
{
    // Built once and never changed, which is why wordsOf() can hand out pointers into it.
    static const QList<TableWords> words{
        {"tblBook", Kind::Book, "book", "books", "BookDescription"},
        {"tblAuthor", Kind::Author, "author", "authors", "AuthorSurname"},
        {"tblPublisher", Kind::Publisher, "publisher", "publishers", "PublisherName"},
        {"tblTopic", Kind::Topic, "topic", "topics", "TopicDescription"},
        {"tblBookAuthor", Kind::Link, "author link", "author links", {}},
        {"tblBookTopic", Kind::Link, "topic link", "topic links", {}},
        {"tblBookPicture", Kind::Picture, "picture", "pictures", "PictureKind"},
        {"tblLoan", Kind::Loan, "loan", "loans", "LoanBookTitle"},
        {"tblBorrower", Kind::Loan, "borrower", "borrowers", "BorrowerName"},
        {"tblWish", Kind::Wish, "wish", "wishes", "WishTitle"},
        {"tblBookField", Kind::Field, "book field", "book fields", "FieldCaption"},
        {"tblCatalogueControl", Kind::Owner, "owner's details", "owner's details", {}},
        {"tblDismissedDuplicate", Kind::Book, "pair of books told apart", "pairs of books told apart", {}},
    };
    return words;
}

// Returns null for a table with no entry, so callers need a fallback: Kind::Change, "a row of ..."
// or the bare table name.
const TableWords* wordsOf(const QString& table)
{
    for (const TableWords& words : tableWords()) {
        if (words.table.compare(table, Qt::CaseInsensitive) == 0)
            return &words;
    }
    return nullptr;
}

// The number is grouped as the user's locale does it, so 1200 can read "1,200 books". Only exactly
// 1 takes the singular; 0 takes the plural.
QString counted(qsizetype n, const QString& singular, const QString& plural)
{
    return QStringLiteral("%1 %2").arg(QLocale().toString(qint64(n)), n == 1 ? singular : plural);
}

// An empty list gives an empty string, one part is returned as it is, and three give "a, b and c".
QString joinedAnd(const QStringList& parts)
{
    if (parts.size() <= 1)
        return parts.join(QString());
    return parts.mid(0, parts.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" and ") + parts.last();
}

// Trimming drops the space left over when either name is missing, so an author with only a surname
// reads "Dickens".
QString authorName(const QJsonObject& image)
{
    return (image.value(QLatin1String("AuthorFirstName")).toString() + u' ' +
            image.value(QLatin1String("AuthorSurname")).toString())
        .trimmed();
}

// The row as it is now, or as it last was if it has been deleted. The reference points into
// `change`, which has to outlive it.
const QJsonObject& imageIn(const NetChange& change)
{
    return change.existsAfter ? change.after : change.before;
}

qint64 bookOf(const NetChange& change)
{
    // The book a row concerned before the change: a loan of a deleted book loses its link.
    const QJsonObject& image = change.existedBefore ? change.before : change.after;
    // Rows of a table without a BookID, such as an author, give 0 here, which stands for "no book"
    // in Named.
    return image
        .value(change.table == QLatin1String("tblLoan") ? QLatin1String("LoanBookID")
                                                        : QLatin1String("BookID"))
        .toInteger();
}

// A value in a description: its first line, and at most a few words of it.
QString shortened(const QString& value)
{
    // The ellipsis counts towards the limit: a line of 41 characters becomes 39 and the ellipsis.
    // A short first line gets one too when more lines follow it, so "Good" above "Bad" is shown as
    // "Good" with an ellipsis.
    constexpr int longest = 40;
    const QString line = value.section(u'\n', 0, 0);
    return line.size() > longest || line.size() < value.size() ? line.left(longest - 1) + QChar(0x2026)
                                                               : line;
}

// "Changed the price of 'Bleak House' from £450.00 to £475.00"; several fields are named
// without their values.
Named bookSaved(const Connection& catalogue, const NetChange& change, const QString& title)
{
    // oneBook() calls this only when the book's row is the sole change and exists on both sides,
    // so both images are there to compare.
    QStringList fields = HistoryRows::differingFields(
        HistoryTables::recordedTable(catalogue, change.table).value_or(HistoryTables::Table{}), change.before,
        change.after);
    const qint64 book = qint64(change.after.value(QLatin1String("BookID")).toDouble());
    if (fields.size() == 1) {
        const QString& column = fields.first();
        const QString caption = fieldCaption(catalogue, change.table, column).toLower();
        const QString before =
            shortened(shownValue(catalogue, change.table, column, change.before.value(column)));
        const QString after =
            shortened(shownValue(catalogue, change.table, column, change.after.value(column)));
        // An empty text stands for a null or blank value, and the verb follows from it: no price
        // before gives "Set the price of 'Bleak House' to £475.00", no price after gives "Cleared
        // the price of 'Bleak House' (it was £450.00)". The texts go into one arg() call because
        // chained calls would replace a "%1" that happens to stand in a title or a value.
        const QString described =
            before.isEmpty() ? QStringLiteral("Set the %1 of %2 to %3").arg(caption, title, after)
            : after.isEmpty()
                ? QStringLiteral("Cleared the %1 of %2 (it was %3)").arg(caption, title, before)
                : QStringLiteral("Changed the %1 of %2 from %3 to %4").arg(caption, title, before, after);
        return {Kind::Book, QStringLiteral("Change the %1 of %2").arg(caption, title), described, book};
    }
    // With several fields the captions are joined into one phrase, as in "Changed the price,
    // binding and notes of 'Bleak House'".
    QStringList captions;
    for (const QString& column : fields)
        captions << fieldCaption(catalogue, change.table, column).toLower();
    return {Kind::Book, QStringLiteral("Change %1").arg(title),
            QStringLiteral("Changed the %1 of %2").arg(joinedAnd(captions), title), book};
}

// The links and pictures that went or came with a book: "2 author and 1 topic links".
QString companions(const QList<NetChange>& changes)
{
    // Rows of other tables, the book's own included, are passed over. Two author links, a topic
    // link and a picture give " with 2 author and 1 topic links and 1 picture".
    qsizetype authors = 0;
    qsizetype topics = 0;
    qsizetype pictures = 0;
    for (const NetChange& change : changes) {
        // A comparison counts as 1 when true and 0 when false.
        authors += change.table == QLatin1String("tblBookAuthor");
        topics += change.table == QLatin1String("tblBookTopic");
        pictures += change.table == QLatin1String("tblBookPicture");
    }
    QStringList links;
    if (authors > 0)
        links << QStringLiteral("%1 author").arg(authors);
    if (topics > 0)
        links << QStringLiteral("%1 topic").arg(topics);
    QStringList parts;
    // The word "link" is shared by both counts, so its plural depends on their sum: one author and
    // one topic make "links".
    if (!links.isEmpty())
        parts << links.join(QStringLiteral(" and ")) +
                     (authors + topics == 1 ? QStringLiteral(" link") : QStringLiteral(" links"));
    if (pictures > 0)
        parts << counted(pictures, QStringLiteral("picture"), QStringLiteral("pictures"));
    // The leading space lets the caller append the result directly to "Added ..." or "Deleted
    // ..."; without companions nothing is added.
    return parts.isEmpty() ? QString() : QStringLiteral(" with ") + parts.join(QStringLiteral(" and "));
}

// Succeeds only when the rows hold exactly one book and every other row belongs to that same book.
// Otherwise it returns nullopt and fromRows() goes on to its other readings.
std::optional<Named> oneBook(const Connection& catalogue, const QList<NetChange>& changes)
{
    const NetChange* book = nullptr;
    for (const NetChange& change : changes) {
        if (change.table != QLatin1String("tblBook"))
            continue;
        // A second book makes this an action on several books, which counts() describes.
        if (book)
            return std::nullopt;
        // Points into `changes`, which stays untouched for the rest of the method.
        book = &change;
    }
    if (!book)
        return std::nullopt;
    const qint64 id = bookOf(*book);
    // One foreign row is enough to refuse. For book 7, a link of book 9 does it, and so does a new
    // author saved in the same action, since bookOf() gives 0 for an author; such an action is
    // described by counts so that the other row is not left out of the text.
    for (const NetChange& change : changes) {
        if (bookOf(change) != id && change.table != QLatin1String("tblBook"))
            return std::nullopt;
    }
    const QString title = quoted(imageIn(*book).value(QLatin1String("BookDescription")).toString());
    if (!book->existedBefore)
        return Named{Kind::Book, QStringLiteral("Add %1").arg(title),
                     QStringLiteral("Added %1").arg(title) + companions(changes), id};
    if (!book->existsAfter)
        return Named{Kind::Book, QStringLiteral("Delete %1").arg(title),
                     QStringLiteral("Deleted %1").arg(title) + companions(changes), id};
    // Only a lone book row is described field by field. If links or pictures changed with it,
    // naming the fields alone would hide the rest, so the text below stays general.
    if (changes.size() == 1)
        return bookSaved(catalogue, *book, title);
    return Named{Kind::Book, QStringLiteral("Change %1").arg(title), QStringLiteral("Changed %1").arg(title),
                 id};
}

// A link's row holds keys and no names, so both ends are looked up in the catalogue as it is now.
// A typical result is "Linked the author 'Charles Dickens' to 'Bleak House'".
Named oneLink(const Connection& catalogue, const NetChange& change)
{
    const bool author = change.table == QLatin1String("tblBookAuthor");
    const QJsonObject& image = imageIn(change);
    const qint64 book = bookOf(change);
    const QString otherTable = author ? QStringLiteral("tblAuthor") : QStringLiteral("tblTopic");
    const QString otherKey = author ? QStringLiteral("AuthorID") : QStringLiteral("TopicID");
    // Table and column names cannot be bound in SQL, so they are put into the text, all taken from
    // the fixed strings above or from the recorded table's description; the key is bound. The
    // recorded table is dereferenced unchecked, so tblAuthor and tblTopic have to remain recorded
    // tables.
    QSqlQuery other =
        catalogue.select(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                             .arg(HistoryTables::imageOf(*HistoryTables::recordedTable(catalogue, otherTable),
                                                         QString(), HistoryTables::Image::Short),
                                  otherTable, otherKey),
                         {qint64(image.value(otherKey).toDouble())});
    // The author or topic may have been deleted since the link changed; then the sentence says
    // just "the author" or "the topic".
    const QString otherName =
        other.next()
            ? rowName(catalogue, otherTable,
                      QJsonDocument::fromJson(other.value(0).toString().toUtf8()).object())
            : QStringLiteral("the %1").arg(author ? QStringLiteral("author") : QStringLiteral("topic"));
    const QString title = History::quotedTitle(catalogue, book);
    if (change.existsAfter)
        return {Kind::Link, QStringLiteral("Link %1 to %2").arg(otherName, title),
                QStringLiteral("Linked %1 to %2").arg(otherName, title), book};
    return {Kind::Link, QStringLiteral("Unlink %1 from %2").arg(otherName, title),
            QStringLiteral("Unlinked %1 from %2").arg(otherName, title), book};
}

// Prefers the borrower's present name, so a borrower renamed since the loan appears under the new
// name. The name kept in the loan's own row serves when the borrower is no longer found.
QString borrowerName(const Connection& catalogue, const QJsonObject& loan)
{
    QSqlQuery found =
        catalogue.select(QStringLiteral("SELECT BorrowerName FROM tblBorrower WHERE BorrowerID = ?"),
                         {loan.value(QLatin1String("LoanBorrowerID")).toInteger()});
    return found.next() ? found.value(0).toString()
                        : loan.value(QLatin1String("LoanBorrowerName")).toString();
}

// "Lent 'Bleak House' to Ann Smith", "Returned 'Bleak House'".
Named oneLoan(const Connection& catalogue, const NetChange& change)
{
    const QJsonObject& loan = imageIn(change);
    const qint64 book = bookOf(change);
    // A loan without a book key still carries the title it was lent under, so that title is used
    // in place of a lookup.
    const QString title = book > 0 ? History::quotedTitle(catalogue, book)
                                   : quoted(loan.value(QLatin1String("LoanBookTitle")).toString());
    const QString borrower = borrowerName(catalogue, loan);
    if (!change.existedBefore)
        return {Kind::Loan, QStringLiteral("Lend %1").arg(title),
                QStringLiteral("Lent %1 to %2").arg(title, borrower), book};
    if (!change.existsAfter)
        return {Kind::Loan, QStringLiteral("Delete the Loan of %1").arg(title),
                QStringLiteral("Deleted the loan of %1 to %2").arg(title, borrower), book};
    // Tested only once the row is known to exist on both sides. A return is the step from no
    // LoanReturned to some value; clearing it or changing it from one value to another falls
    // through to "Change the Loan".
    const QLatin1String returned("LoanReturned");
    if (change.before.value(returned).isNull() && !change.after.value(returned).isNull())
        return {Kind::Loan, QStringLiteral("Return %1").arg(title),
                QStringLiteral("%1 was returned by %2").arg(title, borrower), book};
    return {Kind::Loan, QStringLiteral("Change the Loan of %1").arg(title),
            QStringLiteral("Changed the loan of %1 to %2").arg(title, borrower), book};
}

// Names a single row of a table other than tblBook and the two link tables, which fromRows() deals
// with earlier. Tables that have no words still get a text, through Kind::Change and the fallback
// in rowName().
Named oneRecord(const Connection& catalogue, const NetChange& change)
{
    const TableWords* words = wordsOf(change.table);
    const Kind kind = words ? words->kind : Kind::Change;
    const QString named = rowName(catalogue, change.table, imageIn(change));
    const qint64 book = bookOf(change);
    // Pictures are named by their book, as "a picture of 'Bleak House'", and so are answered
    // before the general wording further down.
    if (change.table == QLatin1String("tblBookPicture")) {
        const QString title = History::quotedTitle(catalogue, book);
        if (!change.existedBefore)
            return {kind, QStringLiteral("Add a picture to %1").arg(title),
                    QStringLiteral("Added a picture to %1").arg(title), book};
        if (!change.existsAfter)
            return {kind, QStringLiteral("Remove a picture from %1").arg(title),
                    QStringLiteral("Removed a picture from %1").arg(title), book};
        return {kind, QStringLiteral("Change a picture of %1").arg(title),
                QStringLiteral("Changed a picture of %1").arg(title), book};
    }
    if (change.table == QLatin1String("tblLoan"))
        return oneLoan(catalogue, change);
    if (!change.existedBefore)
        return {kind, QStringLiteral("Add %1").arg(named), QStringLiteral("Added %1").arg(named), book};
    if (!change.existsAfter)
        return {kind, QStringLiteral("Delete %1").arg(named), QStringLiteral("Deleted %1").arg(named), book};
    QStringList captions;
    const auto table = HistoryTables::recordedTable(catalogue, change.table);
    for (const QString& column :
         HistoryRows::differingFields(table.value_or(HistoryTables::Table{}), change.before, change.after))
        captions << fieldCaption(catalogue, change.table, column).toLower();
    // With no differing field there is no caption to list, and the text shrinks to "Changed" and
    // the row's name.
    return {kind, QStringLiteral("Change %1").arg(named),
            captions.isEmpty() ? QStringLiteral("Changed %1").arg(named)
                               : QStringLiteral("Changed the %1 of %2").arg(joinedAnd(captions), named),
            book};
}

// "Added 3 books, changed 2 authors and deleted 1 topic link".
Named counts(const QList<NetChange>& changes)
{
    struct Tally
    {
        QString table;
        qsizetype added = 0, changed = 0, deleted = 0;
    };
    // A list rather than a map, so tables appear in the sentence in the order in which the changes
    // first mention them.
    QList<Tally> tallies;
    for (const NetChange& change : changes) {
        auto it = std::find_if(tallies.begin(), tallies.end(),
                               [&](const Tally& t) { return t.table == change.table; });
        if (it == tallies.end()) {
            tallies.push_back({change.table});
            // push_back may move the elements, so the iterator is taken afresh and not reused.
            it = tallies.end() - 1;
        }
        (!change.existedBefore ? it->added : !change.existsAfter ? it->deleted : it->changed) += 1;
    }
    QStringList parts;
    Kind kind = Kind::Change;
    // The outer loop goes by verb and the inner one by table, so three new books, two new authors
    // and a changed topic read "Added 3 books and 2 authors and changed 1 topic". The pointer to
    // member picks the count that belongs to the verb.
    for (const auto& [verb, member] : {std::pair{QStringLiteral("added"), &Tally::added},
                                       std::pair{QStringLiteral("changed"), &Tally::changed},
                                       std::pair{QStringLiteral("deleted"), &Tally::deleted}}) {
        QStringList counts;
        for (const Tally& tally : std::as_const(tallies)) {
            if (tally.*member == 0)
                continue;
            const TableWords* words = wordsOf(tally.table);
            // A table without words is counted under its own name, as "2 tblX rows" for a table
            // called tblX.
            counts << (words ? counted(tally.*member, words->singular, words->plural)
                             : counted(tally.*member, tally.table + QStringLiteral(" row"),
                                       tally.table + QStringLiteral(" rows")));
        }
        if (!counts.isEmpty())
            parts << verb + u' ' + joinedAnd(counts);
    }
    // Rows of one table keep that table's kind, so the history's filter finds the action there.
    // Mixed tables stay under Kind::Change, as no single kind would be true of them.
    if (tallies.size() == 1 && wordsOf(tallies.first().table))
        kind = wordsOf(tallies.first().table)->kind;
    QString text = joinedAnd(parts);
    // The verbs are kept in lower case for use in mid-sentence, so the first letter is raised at
    // the end. Indexing an empty string is not allowed, hence the test.
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    return {kind,
            text.isEmpty() ? QStringLiteral("Change the catalogue") : QStringLiteral("Change the catalogue"),
            text.isEmpty() ? QStringLiteral("Changed the catalogue") : text, 0};
}

} // namespace

// The limit applies to the text between the quotes: 61 characters become 59 and the ellipsis. A
// quote inside the text is left as it is.
QString quoted(const QString& text)
{
    constexpr int longest = 60;
    const QString shown = text.size() > longest ? text.left(longest - 1) + QChar(0x2026) : text;
    return u'\'' + shown + u'\'';
}

// Special wordings come first, then the general rule by the table's naming column. The tests run
// from the particular to the general, so a new special case belongs above the namedBy tests.
QString rowName(const Connection& catalogue, const QString& table, const QJsonObject& image)
{
    const TableWords* words = wordsOf(table);
    if (!words)
        return QStringLiteral("a row of %1").arg(table);
    if (table == QLatin1String("tblBook"))
        return quoted(image.value(QLatin1String("BookDescription")).toString());
    if (table == QLatin1String("tblAuthor"))
        return QStringLiteral("the author ") + quoted(authorName(image));
    if (table == QLatin1String("tblCatalogueControl"))
        return QStringLiteral("the owner's details");
    if (table == QLatin1String("tblWish"))
        return quoted(image.value(QLatin1String("WishTitle")).toString()) +
               QStringLiteral(" on the wish list");
    if (table == QLatin1String("tblLoan"))
        return QStringLiteral("the loan of ") +
               quoted(image.value(QLatin1String("LoanBookTitle")).toString());
    // A row without a naming column is told by the book it belongs to, as in "the topic link of
    // 'Bleak House'".
    if (words->namedBy.isEmpty() && image.contains(QLatin1String("BookID")))
        return QStringLiteral("the %1 of %2")
            .arg(words->singular,
                 History::quotedTitle(catalogue, image.value(QLatin1String("BookID")).toInteger()));
    if (words->namedBy.isEmpty())
        return QStringLiteral("the ") + words->singular;
    // Going through a QVariant turns a number into text as well; QJsonValue::toString() alone
    // would give an empty string for one.
    return QStringLiteral("the %1 %2")
        .arg(words->singular, quoted(image.value(words->namedBy).toVariant().toString()));
}

// Captions come back in their own case; the sentences above lower them, while the history's list
// of details shows them as returned.
QString fieldCaption(const Connection& catalogue, const QString& table, const QString& column)
{
    if (table == QLatin1String("tblBook")) {
        // A book's captions come from the catalogue's field definitions. If these cannot be read,
        // or the field is not found or has no caption, the column's name is used, so a failed read
        // costs only a nicer word and not the whole action.
        try {
            const BookFields::Table fields = BookFields::ofCatalogue(catalogue);
            if (const BookFields::Field* field = BookFields::find(fields, column);
                field && !field->caption.isEmpty())
                return field->caption;
        } catch (const DbError&) {
        }
        return column;
    }
    // The column without its table's stem, its words apart: AuthorFirstName is "first name".
    const TableWords* words = wordsOf(table);
    // Drops the "tbl" in front: tblAuthor gives "Author", which turns AuthorFirstName into
    // FirstName.
    QString stem = table.mid(3);
    QString name = column.startsWith(stem) ? column.mid(stem.size()) : column;
    // Some columns begin with the singular word and not with the table's name. In tblBookPicture
    // the stem is "BookPicture", which PictureKind does not start with, but "Picture" fits and
    // leaves "Kind".
    if (words && name == column) {
        const QString singular = words->singular;
        const QString first = singular.left(1).toUpper() + singular.mid(1);
        if (column.startsWith(first))
            name = column.mid(first.size());
    }
    QString spaced;
    for (qsizetype i = 0; i < name.size(); ++i) {
        // A space goes only before a capital that follows something other than a capital, so
        // FirstName becomes "First Name" and BookID becomes "Book ID", not "Book I D".
        if (i > 0 && name[i].isUpper() && !name[i - 1].isUpper())
            spaced += u' ';
        spaced += name[i];
    }
    // A column named exactly like its stem leaves nothing over, so its full name is shown.
    return spaced.isEmpty() ? column : spaced;
}

// Money and yes/no fields are recognised by the book's field definitions, because the JSON holds
// them as bare numbers. Whatever is not such a field, or cannot be looked up, is shown by its JSON
// type.
QString shownValue(const Connection& catalogue, const QString& table, const QString& column,
                   const QJsonValue& value)
{
    // A column absent from the image counts as null, so the missing side of an added or deleted
    // row shows blank.
    if (value.isNull() || value.isUndefined())
        return QString();
    if (table == QLatin1String("tblBook")) {
        try {
            const BookFields::Table fields = BookFields::ofCatalogue(catalogue);
            if (const BookFields::Field* field = BookFields::find(fields, column)) {
                if (field->kind == BookFields::Kind::Money)
                    return Money::toCurrency(value.toDouble());
                if (field->kind == BookFields::Kind::Flag)
                    return value.toDouble() != 0 ? QStringLiteral("Yes") : QStringLiteral("No");
            }
        } catch (const DbError&) {
        }
    }
    if (value.isDouble()) {
        const double number = value.toDouble();
        // Whole numbers appear without decimals and others with two: 12 gives "12" and 3.5 gives
        // "3.50".
        return number == qint64(number) ? QString::number(qint64(number)) : QString::number(number, 'f', 2);
    }
    return value.toString();
}

// Works for any list of net changes. An empty one passes both tests below and comes out of
// counts() as "Changed the catalogue".
Named fromRows(const Connection& catalogue, const QList<NetChange>& changes)
{
    // This comes before the test for a single change, because a lone book row would otherwise
    // reach oneRecord() and lose the before and after values.
    if (std::optional<Named> book = oneBook(catalogue, changes))
        return *book;
    if (changes.size() == 1) {
        const NetChange& change = changes.first();
        // Link rows are sent elsewhere because oneRecord() could name only the book's end of the
        // link.
        if (change.table == QLatin1String("tblBookAuthor") || change.table == QLatin1String("tblBookTopic"))
            return oneLink(catalogue, change);
        return oneRecord(catalogue, change);
    }
    return counts(changes);
}

} // namespace ActionText
