/*
 * Builds the inventory in two steps: read turns one sorted query into location rows with their
 * books as child sets, and prepare fills the report's captions from those rows and the catalogue's
 * control values. The grouping is done while reading, by watching for a change of location, so it
 * depends on the statement's ORDER BY. The collection's totals are added up from the finished
 * location rows, not queried again, so they agree with the totals printed for each location.
 */
#include "InsuranceInventory.h"

#include "CatalogueData.h"
#include "ReportDefinitions.h"
#include "report/DisplayFormat.h"
#include "store/Connection.h"
#include "store/RowReader.h"

namespace InsuranceInventory {
namespace {

// The key under which closeLocation files a location's books and totalsOf finds them again.
const QString booksMember = QStringLiteral("InventoryBooks");
const QString noLocation = QStringLiteral("(no location recorded)");

// One line a book, by location (those without one last), then title. The cover is read with
// the book: the thumbnail only, never the original.
const QString booksStatement = QStringLiteral(
    "SELECT b.BookID, b.BookDescription, r.BookDets2, b.BookCondition, b.BookCover, b.BookPrice,"
    " CASE WHEN ifnull(b.BookSellPrice, 0) > 0 THEN b.BookSellPrice ELSE ifnull(b.BookPrice, 0) END,"
    " nullif(trim(b.BookLocation), ''),"
    " (SELECT p.PictureThumbnail FROM tblBookPicture p WHERE p.BookID = b.BookID"
    "  ORDER BY p.PictureKind <> 'front cover', p.PictureOrder LIMIT 1)"
    " FROM tblBook b JOIN qryReport01 r ON r.Expr1 = b.BookID"
    " ORDER BY nullif(trim(b.BookLocation), '') IS NULL, nullif(trim(b.BookLocation), ''),"
    " b.BookDescription, b.BookID");

struct Totals
{
    qint64 books = 0;
    double paid = 0;
    double value = 0;

    void add(double bookPaid, double bookValue)
    {
        ++books;
        paid += bookPaid;
        value += bookValue;
    }
};

QString booksText(qint64 books)
{
    return books == 1 ? QStringLiteral("1 book") : QStringLiteral("%1 books").arg(books);
}

// The order of these columns is the order in which read fills each book's row; change both
// together.
RowSet emptyBooks()
{
    RowSet books;
    books.columns = {QStringLiteral("BookID"),  QStringLiteral("BookNumber"), QStringLiteral("Title"),
                     QStringLiteral("Details"), QStringLiteral("Condition"),  QStringLiteral("Binding"),
                     QStringLiteral("Paid"),    QStringLiteral("Value"),      QStringLiteral("Cover")};
    return books;
}

// The location's row and its child set are appended in the same call, so that entry i of
// `children` belongs to row i; totalsOf looks the books up by that index. Takes over `books`,
// which the caller replaces or no longer needs.
void closeLocation(RowSet& locations, const QString& name, RowSet books, const Totals& totals)
{
    locations.rows.push_back(
        {name, QStringLiteral("%1: %2").arg(name, booksText(totals.books)), totals.paid, totals.value});
    ChildSets children;
    children.add(booksMember, std::make_shared<const RowSet>(std::move(books)));
    locations.children.push_back(std::move(children));
}

Totals totalsOf(const RowSet& locations)
{
    Totals all;
    for (const QVector<QVariant>& row : locations.rows) {
        // Positions 2 and 3 are LocationPaid and LocationValue, as closeLocation writes them.
        all.paid += row[2].toDouble();
        all.value += row[3].toDouble();
    }
    for (std::size_t i = 0; i < locations.rows.size(); ++i) {
        if (const RowSet* books = locations.child(int(i), booksMember))
            all.books += qint64(books->rows.size());
    }
    return all;
}

} // namespace

RowSet read(const Connection& connection)
{
    RowSet locations;
    locations.columns = {QStringLiteral("Location"), QStringLiteral("LocationSummary"),
                         QStringLiteral("LocationPaid"), QStringLiteral("LocationValue")};
    // The numbers given to `rows` below are positions in the SELECT list: 5 is the buy price, 6
    // the worth chosen by the CASE, 7 the trimmed location (null when blank) and 8 the thumbnail.
    RowReader rows(connection, booksStatement);
    std::optional<QString> current;
    RowSet books = emptyBooks();
    Totals totals;
    while (rows.next()) {
        const QString location = rows.isNull(7) ? noLocation : rows.text(7);
        // A new location closes the one before it, and std::exchange leaves a fresh set and zero
        // totals for the next. Unsorted rows would give the same location several entries.
        if (current && *current != location) {
            closeLocation(locations, *current, std::exchange(books, emptyBooks()), std::exchange(totals, {}));
        }
        current = location;
        const double paid = rows.isNull(5) ? 0.0 : rows.value(5).toDouble();
        const double value = rows.value(6).toDouble();
        // Two books in one location, bought for 10 and 5, the first with a sell price of 25 and
        // the second with none, give paid 15 and value 25 + 5 = 30.
        totals.add(paid, value);
        const qint64 id = rows.integer(0);
        books.rows.push_back({id, QStringLiteral("Book %1").arg(id), rows.text(1), rows.value(2),
                              rows.value(3), rows.value(4), paid, value, rows.value(8)});
    }
    // The last location has no following row to close it. Without any books `current` is still
    // unset, and the result has columns but no rows.
    if (current)
        closeLocation(locations, *current, std::move(books), totals);
    return locations;
}

std::unique_ptr<Report::ReportDocument> prepare(const Connection& connection, const QString& moneyFormat)
{
    Report::Definition definition = CatalogueReports::insuranceInventory();
    RowSet rows = read(connection);
    const QVector<QVariant> control = CatalogueReports::readCatalogueControl(connection);
    // QVector::value gives an empty QVariant past the end, so an absent control value reads as
    // empty text.
    const auto at = [&control](int position) { return control.value(position).toString().trimmed(); };
    Report::Section& heading = definition.section(QStringLiteral("InventoryHeading"));
    heading.control(QStringLiteral("lblCatalogueName")).caption = at(0);
    // Values 1 and 2 share one entry, parted by a blank; the outer trim removes that blank when
    // either is empty. Values 3 to 8 follow as entries of their own, and the empty ones are
    // dropped before joining so that no stray commas appear.
    QStringList owner{(at(1) + u' ' + at(2)).trimmed()};
    for (int i = 3; i <= 8; ++i)
        owner << at(i);
    owner.removeAll(QString());
    heading.control(QStringLiteral("lblOwner")).caption = owner.join(QStringLiteral(", "));

    // Must be reckoned before `rows` is moved into the document at the end.
    const Totals all = totalsOf(rows);
    const QString paid = Report::DisplayFormat::apply(all.paid, moneyFormat);
    const QString value = Report::DisplayFormat::apply(all.value, moneyFormat);
    heading.control(QStringLiteral("lblSummary")).caption =
        QStringLiteral("%1, paid %2, valued at %3").arg(booksText(all.books), paid, value);
    Report::Section& totals = definition.section(QStringLiteral("InventoryTotals"));
    totals.control(QStringLiteral("lblTotalSummary")).caption =
        QStringLiteral("Whole collection: %1").arg(booksText(all.books));
    totals.control(QStringLiteral("lblTotalPaid")).caption = paid;
    totals.control(QStringLiteral("lblTotalValue")).caption = value;
    CatalogueReports::applyMoneyFormat(definition, moneyFormat);
    return std::make_unique<Report::ReportDocument>(std::move(definition), std::move(rows));
}

} // namespace InsuranceInventory
