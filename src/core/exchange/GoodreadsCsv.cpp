/*
 * Writes a catalogue's books as one CSV file with the columns Goodreads uses. write() puts down a
 * byte-order mark and the header, then turns each book into a record through fieldsOf(), and
 * commits the file only if every write succeeded. The fields carry no names of their own, so
 * header() and fieldsOf() must list the same 24 columns in the same order.
 */
#include "GoodreadsCsv.h"

#include "BookCsv.h"
#include "Csv.h"
#include "FileWriter.h"
#include "catalogue/Isbn.h"
#include "store/BookFields.h"

namespace GoodreadsCsv {
namespace {

QStringList fieldsOf(const BookCsv::Book& book, qsizetype isbnAt)
{
    // isbnAt is -1 in a catalogue without the ISBN column; value() then gives an empty variant,
    // and the text is empty.
    const QString isbn = book.added.value(isbnAt).toString();
    QStringList additional;
    // Starts at 1 because the first author has columns of its own.
    for (qsizetype i = 1; i < book.authors.size(); ++i)
        additional << BookCsv::forenamesFirst(book.authors[i]);
    const BookCsv::Author first = book.authors.value(0);
    // An author with only a surname, such as "Homer", is written without a trailing comma.
    const QString lastFirst =
        first.firstName.isEmpty() ? first.surname : first.surname + QStringLiteral(", ") + first.firstName;
    // The position of each entry decides its column. Columns the catalogue has no value for still
    // need their empty QString(), or all later ones would move to the left.
    return {QString::number(book.id),
            book.title,
            book.authors.isEmpty() ? QString() : BookCsv::forenamesFirst(first),
            book.authors.isEmpty() ? QString() : lastFirst,
            additional.join(QStringLiteral(", ")),
            Isbn::toIsbn10(isbn),
            Isbn::toIsbn13(isbn),
            QStringLiteral("0"),
            QString(),
            BookCsv::recordedPublisher(book),
            book.cover,
            book.pages > 0 ? QString::number(book.pages) : QString(),
            BookCsv::yearText(book.published),
            QString(),
            QString(),
            QString(),
            book.topics.join(QStringLiteral(", ")),
            QString(),
            QString(),
            QString(),
            QString(),
            book.notes,
            QStringLiteral("0"),
            QStringLiteral("1")};
}

} // namespace

const QStringList& header()
{
    static const QStringList names{"Book Id",
                                   "Title",
                                   "Author",
                                   "Author l-f",
                                   "Additional Authors",
                                   "ISBN",
                                   "ISBN13",
                                   "My Rating",
                                   "Average Rating",
                                   "Publisher",
                                   "Binding",
                                   "Number of Pages",
                                   "Year Published",
                                   "Original Publication Year",
                                   "Date Read",
                                   "Date Added",
                                   "Bookshelves",
                                   "Bookshelves with positions",
                                   "Exclusive Shelf",
                                   "My Review",
                                   "Spoiler",
                                   "Private Notes",
                                   "Read Count",
                                   "Owned Copies"};
    return names;
}

bool write(const Connection& catalogue, const QString& path, QString* error)
{
    const BookFields::Table fields = BookFields::ofCatalogue(catalogue);
    // Looked up once for all books, in the list of added columns only, since it indexes
    // book.added.
    const qsizetype isbnAt =
        BookFields::columns(BookFields::added(fields)).indexOf(QStringLiteral("BookISBN"));
    // Fields a spreadsheet would run as formulas are marked as text, as in our own books CSV.
    FileWriter file(path);
    // The && chain stops at the first failure, so no header is written to a file that did not
    // open.
    bool written = file.open() && file.write(Csv::byteOrderMark) && file.write(Csv::record(header()));
    if (written)
        BookCsv::forEachBook(catalogue, fields, [&](const BookCsv::Book& book) {
            // The callback cannot stop the loop, so after a failed write the remaining books are
            // still visited but nothing more is written.
            written = written && file.write(Csv::record(Csv::markedForSpreadsheets(fieldsOf(book, isbnAt))));
        });
    // commit() is not reached after a failed write, and its own failure is reported in the same
    // way.
    if (!written || !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace GoodreadsCsv
