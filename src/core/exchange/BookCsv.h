#pragma once

#include "store/BookFields.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

class Connection;

// "Books as CSV": one row per book under a header row, for spreadsheets and other programs.
// Money is a plain decimal number with a point (no currency sign, no grouping), flags are
// Yes or No, and years and money that were not recorded are empty.
namespace BookCsv {

// The columns, in the order they are written: these, then one for each book field a later
// catalogue version brought (BookFields::added), from ColumnCount on.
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
// The header of the books of `fields`: their CSV headers in order, the authors, topics and
// publisher after the title.
QStringList header(const BookFields::Table& fields);
QString columnName(Column column, const BookFields::Table& fields = BookFields::builtIn());

struct Author
{
    QString surname;
    QString firstName;

    bool operator==(const Author&) const = default;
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
    // The values of the fields added since (BookFields::added), in their order, as stored.
    QVariantList added;
};

// The fields of one row, in column order.
QStringList fieldsOf(const Book& book, const BookFields::Table& fields = BookFields::builtIn());
// An added field's value as its column holds it: a flag Yes or No, a number not recorded
// (0 or null) empty.
QString textOf(const BookFields::Field& field, const QVariant& value);

// 12.5 as "12.50", 8.4915 as "8.4915", 0 (not recorded) as empty.
QString plainMoney(double amount);
// A year or 0 (not recorded, empty).
QString yearText(int year);
QString flagText(bool flag);
// "Surname, First Name" joined by "; "; an author without a first name is the surname alone.
QString authorsText(const QList<Author>& authors);
// "Gabriel García Márquez": the first name before the surname, as other programs write names.
QString forenamesFirst(const Author& author);
// The book's publisher, or empty for the one that stands for none ("UnKnown").
QString recordedPublisher(const Book& book);
QList<Author> authorsFrom(const QString& text);
QStringList topicsFrom(const QString& text);

// Every book of the catalogue in BookID order, its authors by surname and first name, its
// topics by description, handed to `take` one at a time as it is read. Throws DbError.
// Only the books `only` when it names any.
void forEachBook(const Connection& catalogue, const BookFields::Table& fields,
                 const std::function<void(const Book&)>& take, const QList<qlonglong>& only = {});
// The same books read into a list.
QList<Book> readBooks(const Connection& catalogue, const BookFields::Table& fields = BookFields::builtIn(),
                      const QList<qlonglong>& only = {});

// Writes the catalogue's books to `path` (replaced only once the whole file is written).
// Returns false with the reason in `error`. Throws DbError when the catalogue cannot be read.
// The columns are those of the catalogue's fields (BookFields::ofCatalogue), or `fields`.
bool write(const Connection& catalogue, const QString& path, QString* error);
bool write(const Connection& catalogue, const QString& path, QString* error, const BookFields::Table& fields);

} // namespace BookCsv
