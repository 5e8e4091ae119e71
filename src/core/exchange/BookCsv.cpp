/*
 * Turns the catalogue's books into CSV records, and splits author and topic cells back into their
 * parts. write puts out the header, then has forEachBook read one book at a time, fieldsOf lay it
 * out as cells and the file writer take the record. Header and cells are matched by position
 * alone: the built-in columns first, then the catalogue's added fields. The added values have no
 * names in a Book, so forEachBook and fieldsOf have to be given the same field table.
 */
#include "BookCsv.h"

#include "Csv.h"
#include "FileWriter.h"
#include "store/Connection.h"
#include "store/RowReader.h"

#include <QHash>
#include <QSqlQuery>

namespace BookCsv {

QStringList header(const BookFields::Table& fields)
{
    QStringList names;
    for (const BookFields::Field& field : fields) {
        if (field.csvHeader.isEmpty())
            continue;
        names << field.csvHeader;
        // These four come from other tables and have no field description of their own, so they
        // are put in by hand right after the title. Moving them would set headings over the wrong
        // cells, as fieldsOf places its values by Column.
        if (field.column == u"BookDescription")
            names << QStringLiteral("Authors") << QStringLiteral("Topics") << QStringLiteral("Publisher")
                  << QStringLiteral("Publisher Place");
    }
    return names;
}

const QStringList& header()
{
    // Built on the first call and kept, so the reference returned stays valid.
    static const QStringList names = header(BookFields::builtIn());
    return names;
}

QString columnName(Column column, const BookFields::Table& fields)
{
    // A built-in column is looked up in the kept header; an added one needs the header of this
    // catalogue's table. A position past the end gives an empty string.
    if (column < ColumnCount)
        return header().value(column);
    return header(fields).value(column);
}

QString plainMoney(double amount)
{
    // Zero and an unset amount both become an empty cell. Otherwise 12.5 goes from 12.5000 to
    // 12.50, and 3.125 from 3.1250 to 3.125, since the loop stops at two decimals or at a digit
    // other than 0.
    if (amount == 0)
        return {};
    QString text = QString::number(amount, 'f', 4);
    // Four decimals as stored, trailing zeros dropped down to pence.
    while (text.endsWith(u'0') && text.indexOf(u'.') < text.size() - 3)
        text.chop(1);
    return text;
}

QString yearText(int year)
{
    return year == 0 ? QString() : QString::number(year);
}

QString flagText(bool flag)
{
    return flag ? QStringLiteral("Yes") : QStringLiteral("No");
}

// Writes the form authorsFrom reads: "Austen, Jane; Homer". A first name of spaces alone counts as
// none, so no comma is left dangling.
QString authorsText(const QList<Author>& authors)
{
    QStringList names;
    for (const Author& author : authors) {
        names << (author.firstName.trimmed().isEmpty()
                      ? author.surname
                      : author.surname + QStringLiteral(", ") + author.firstName);
    }
    return names.join(QStringLiteral("; "));
}

QString forenamesFirst(const Author& author)
{
    return author.firstName.isEmpty() ? author.surname : author.firstName + u' ' + author.surname;
}

QString recordedPublisher(const Book& book)
{
    // The comparison is exact, including the capital K. fieldsOf does not go through here, so the
    // CSV keeps the placeholder name.
    return book.publisher == u"UnKnown" ? QString() : book.publisher;
}

QList<Author> authorsFrom(const QString& text)
{
    QList<Author> authors;
    for (const QString& part : text.split(u';', Qt::SkipEmptyParts)) {
        const QString name = part.trimmed();
        if (name.isEmpty())
            continue;
        // "Surname, First Name"; a name without a comma is a surname alone.
        const qsizetype comma = name.indexOf(u',');
        // Only the first comma divides the name: "Smith, John, Jr" gives the surname Smith and the
        // first name "John, Jr".
        if (comma < 0)
            authors.append({name, {}});
        else
            authors.append({name.left(comma).trimmed(), name.mid(comma + 1).trimmed()});
    }
    return authors;
}

// Keeps the topics in the order written, repeats included; blank parts, as in "Maps; ; Ships", are
// dropped.
QStringList topicsFrom(const QString& text)
{
    QStringList topics;
    for (const QString& part : text.split(u';', Qt::SkipEmptyParts)) {
        if (const QString topic = part.trimmed(); !topic.isEmpty())
            topics << topic;
    }
    return topics;
}

QString textOf(const BookFields::Field& field, const QVariant& value)
{
    using K = BookFields::Kind;
    // A null flag reads as No, while a null or zero amount, number or year gives an empty cell.
    switch (field.kind) {
    case K::Flag:
        return flagText(value.toInt() != 0);
    case K::Money:
        return plainMoney(value.toDouble());
    case K::WholeNumber:
    case K::Year:
        return value.isNull() || value.toLongLong() == 0 ? QString() : QString::number(value.toLongLong());
    default:
        return value.toString();
    }
}

QStringList fieldsOf(const Book& book, const BookFields::Table& table)
{
    const BookFields::Table added = BookFields::added(table);
    // Sized up front so cells can be set by position in any order. A book with fewer added values
    // than the table has fields gets a null for the rest, not a read past the end.
    QStringList fields(ColumnCount + added.size());
    for (qsizetype i = 0; i < added.size(); ++i)
        fields[ColumnCount + i] = textOf(added[i], book.added.value(i));
    fields[BookId] = book.id ? QString::number(book.id) : QString();
    fields[Title] = book.title;
    fields[Authors] = authorsText(book.authors);
    fields[Topics] = book.topics.join(QStringLiteral("; "));
    fields[Publisher] = book.publisher;
    fields[PublisherPlace] = book.publisherPlace;
    fields[Cover] = book.cover;
    fields[Condition] = book.condition;
    fields[Price] = plainMoney(book.price);
    fields[SellPrice] = plainMoney(book.sellPrice);
    fields[Published] = yearText(book.published);
    fields[Purchased] = yearText(book.purchased);
    fields[Sold] = yearText(book.sold);
    // Counts are written even when 0, unlike the years and prices above, which go out empty.
    fields[Pages] = QString::number(book.pages);
    fields[IntroductionPages] = book.introductionPages;
    fields[Illustrations] = QString::number(book.illustrations);
    fields[Plans] = QString::number(book.plans);
    fields[Maps] = QString::number(book.maps);
    fields[Illustrated] = flagText(book.illustrated);
    fields[FirstEdition] = flagText(book.firstEdition);
    fields[Bibliography] = flagText(book.bibliography);
    fields[Notes] = book.notes;
    return fields;
}

// An empty `only` means every book. A number asked for twice still gives one call, and one not in
// the catalogue gives none. `take` runs during the read, in BookID order.
void forEachBook(const Connection& catalogue, const BookFields::Table& fields,
                 const std::function<void(const Book&)>& take, const QList<qlonglong>& only)
{
    // The books asked for, by bound values: " where b.BookID in (?, ?)".
    QString marks = QStringLiteral("?,").repeated(only.size());
    // Three books give "?,?,?"; the last comma would be a syntax error. The same ids are bound to
    // each of the three statements below, so their marks have to agree in number.
    marks.chop(1);
    const auto onlyThose = [&](const char* column) {
        return only.isEmpty() ? QString()
                              : QStringLiteral(" where %1 in (%2)").arg(QLatin1String(column), marks);
    };
    QVariantList ids;
    for (const qlonglong id : only)
        ids << id;
    // Column names cannot be bound as values, so they go into the text. They follow the twenty
    // fixed columns, where the row loop picks them up in the same order.
    const QStringList added = BookFields::columns(BookFields::added(fields));
    QString addedColumns;
    for (const QString& column : added)
        addedColumns += QStringLiteral(", b.") + column;
    // Every read goes straight to SQLite's handle: a step that fails throws, so a damaged file
    // never passes for fewer books. The books, their authors and their topics are read side by
    // side in BookID order, each book whole before the next, so one book is held at a time.
    RowReader rows(
        catalogue,
        QStringLiteral(
            "select b.BookID, b.BookDescription, p.PublisherName, p.PublisherPlace, b.BookCover,"
            " b.BookCondition, b.BookPrice, b.BookSellPrice, b.BookWhenPublished, b.BookWhenPurchased,"
            " b.BookWhenSold, b.BookPagesText, b.BookPagesInto, b.BookIllustrations, b.BookPlans,"
            " b.BookMaps, b.BookIllustrated, b.Book1stEd, b.BookBibliography, b.BookNotes%1"
            " from tblBook b left join tblPublisher p on p.PublisherID = b.BookPublisherId%2"
            " order by b.BookID")
            .arg(addedColumns, onlyThose("b.BookID")),
        ids);
    // The order by BookID is what lets the authors be matched in one pass; the names after it
    // settle their order within a book's cell.
    RowReader authors(
        catalogue,
        QStringLiteral("select ba.BookID, a.AuthorSurname, a.AuthorFirstName from tblBookAuthor ba"
                       " join tblAuthor a on a.AuthorID = ba.AuthorID%1"
                       " order by ba.BookID, a.AuthorSurname, a.AuthorFirstName, a.AuthorID")
            .arg(onlyThose("ba.BookID")),
        ids);
    RowReader topics(catalogue,
                     QStringLiteral("select bt.BookID, t.TopicDescription from tblBookTopic bt"
                                    " join tblTopic t on t.TopicID = bt.TopicID%1"
                                    " order by bt.BookID, t.TopicDescription, t.TopicID")
                         .arg(onlyThose("bt.BookID")),
                     ids);
    // Both readers have to stand on their first row before the loop, which looks at the current
    // row's book number before it moves on.
    bool moreAuthors = authors.next();
    bool moreTopics = topics.next();
    Book book;
    while (rows.next()) {
        // Starts each book afresh; otherwise the authors, topics and added values of the one
        // before would pile up.
        book = Book();
        // The reads below go by position, so they have to keep the order of the select list: a
        // column put in there needs its read at the same place here.
        int c = 0;
        book.id = rows.integer(c++);
        book.title = rows.text(c++);
        book.publisher = rows.text(c++);
        book.publisherPlace = rows.text(c++);
        book.cover = rows.text(c++);
        book.condition = rows.text(c++);
        book.price = rows.value(c++).toDouble();
        book.sellPrice = rows.value(c++).toDouble();
        book.published = int(rows.integer(c++));
        book.purchased = int(rows.integer(c++));
        book.sold = int(rows.integer(c++));
        book.pages = int(rows.integer(c++));
        book.introductionPages = rows.text(c++);
        book.illustrations = int(rows.integer(c++));
        book.plans = int(rows.integer(c++));
        book.maps = int(rows.integer(c++));
        book.illustrated = rows.integer(c++) != 0;
        book.firstEdition = rows.integer(c++) != 0;
        book.bibliography = rows.integer(c++) != 0;
        book.notes = rows.text(c++);
        for (qsizetype i = 0; i < added.size(); ++i)
            book.added << rows.value(c++);
        // Links of a book that is not there (an earlier book number) are passed over.
        for (; moreAuthors && authors.integer(0) <= book.id; moreAuthors = authors.next()) {
            // With books 3 and 7 and links for 3, 5 and 7, book 3 takes its own row and stops at
            // 5; book 7 then skips 5 and takes 7. A row with a higher number stays current for a
            // later book.
            if (authors.integer(0) == book.id)
                book.authors.append({authors.text(1), authors.text(2)});
        }
        for (; moreTopics && topics.integer(0) <= book.id; moreTopics = topics.next()) {
            if (topics.integer(0) == book.id)
                book.topics.append(topics.text(1));
        }
        // The same object is refilled for the next book, so a receiver that wants to keep it has
        // to copy it, as readBooks does.
        take(book);
    }
}

QList<Book> readBooks(const Connection& catalogue, const BookFields::Table& fields,
                      const QList<qlonglong>& only)
{
    QList<Book> books;
    forEachBook(
        catalogue, fields, [&books](const Book& book) { books.append(book); }, only);
    return books;
}

bool write(const Connection& catalogue, const QString& path, QString* error)
{
    return write(catalogue, path, error, BookFields::ofCatalogue(catalogue));
}

bool write(const Connection& catalogue, const QString& path, QString* error, const BookFields::Table& fields)
{
    // Row by row through the writer, which writes a piece at a time: the file is never held.
    // Fields a spreadsheet would run as formulas are marked as text; the import unmarks them.
    FileWriter file(path);
    // Each step runs only if the one before succeeded, so the byte order mark comes first and the
    // header second.
    bool written = file.open() && file.write(Csv::byteOrderMark) &&
                   file.write(Csv::record(Csv::markedForSpreadsheets(header(fields))));
    if (written)
        forEachBook(catalogue, fields, [&](const Book& book) {
            // Once a write fails, `written` stays false and the remaining books are read but not
            // written.
            written = written && file.write(Csv::record(Csv::markedForSpreadsheets(fieldsOf(book, fields))));
        });
    // The commit comes last and only after every record was written. A read that throws leaves
    // before it. `error` may be null when the caller wants no message.
    if (!written || !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace BookCsv
