#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class Connection;

// "Books as CSV": one row per book under a header row, for spreadsheets and other programs.
// Money is a plain decimal number with a point (no currency sign, no grouping), flags are
// Yes or No, and years and money that were not recorded are empty.
namespace BookCsv {

// The columns, in the order they are written.
enum Column : int
{
    BookId,
    Title,
    Authors,
    Topics,
    Publisher,
    PublisherPlace,
    Cover,
    Condition,
    Price,
    SellPrice,
    Published,
    Purchased,
    Sold,
    Pages,
    IntroductionPages,
    Illustrations,
    Plans,
    Maps,
    Illustrated,
    FirstEdition,
    Bibliography,
    Notes,
    ColumnCount
};

// "BookID", "Title", "Authors", ... in column order.
const QStringList& header();
QString columnName(Column column);

struct Author
{
    QString surname;
    QString firstName;
};

// A book with the names of its authors, topics and publisher, as one row holds it.
struct Book
{
    qlonglong id = 0;
    QString title;
    QList<Author> authors;
    QStringList topics;
    QString publisher;
    QString publisherPlace;
    QString cover;
    QString condition;
    double price = 0;
    double sellPrice = 0;
    int published = 0;
    int purchased = 0;
    int sold = 0;
    int pages = 0;
    QString introductionPages;
    int illustrations = 0;
    int plans = 0;
    int maps = 0;
    bool illustrated = false;
    bool firstEdition = false;
    bool bibliography = false;
    QString notes;
};

// The fields of one row, in column order.
QStringList fieldsOf(const Book& book);

// 12.5 as "12.50", 8.4915 as "8.4915", 0 (not recorded) as empty.
QString plainMoney(double amount);
// A year or 0 (not recorded, empty).
QString yearText(int year);
QString flagText(bool flag);
// "Surname, First Name" joined by "; "; an author without a first name is the surname alone.
QString authorsText(const QList<Author>& authors);
QList<Author> authorsFrom(const QString& text);
QStringList topicsFrom(const QString& text);

// Every book of the catalogue in BookID order, its authors by surname and first name, its
// topics by description. Throws DbError.
QList<Book> readBooks(const Connection& catalogue);

// Writes the catalogue's books to `path` (replaced only once the whole file is written).
// Returns false with the reason in `error`. Throws DbError when the catalogue cannot be read.
bool write(const Connection& catalogue, const QString& path, QString* error);

} // namespace BookCsv
