// CSV export and import: the RFC 4180 writer and reader, Books as CSV field by field, the
// book import's mapping, report and transaction, and the round trips on the demo catalogue.
#include "TestSupport.h"

#include "exchange/BookCsv.h"
#include "exchange/BookImport.h"
#include "exchange/CatalogueCsv.h"
#include "exchange/Csv.h"
#include "exchange/CsvExchange.h"
#include "store/BookFields.h"
#include "store/Connection.h"
#include "store/DbError.h"
#include "store/Schema.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTextStream>
#include <QtTest>

using TestSupport::fileBytes;
using TestSupport::TempCatalogue;
using TestSupport::writeFile;

namespace {

// The books CSV's columns after those of the collector's fields: the built-in fields a later
// catalogue version added, in their order, each from its description.
QStringList laterBuiltInHeaders()
{
    // BookFields gives the expected names as well as the export, so a newly added field lengthens
    // this list without an edit here. Two kinds of field are left out: those not later than the
    // collector's version, which the test pins by name, and those with an empty csvHeader, which
    // have no column.
    QStringList headers;
    for (const BookFields::Field& field : BookFields::builtIn()) {
        if (field.since > Schema::collectorFieldsVersion && !field.csvHeader.isEmpty())
            headers << field.csvHeader;
    }
    return headers;
}

// A record's first cells, those of the columns the test knows.
QStringList firstCells(const Csv::Record& record, qsizetype count)
{
    // QStringList::mid stops at the end of the list, so a record with too few cells gives a
    // shorter list and the comparison fails instead of reading past its end.
    return record.texts().mid(0, count);
}

// Every row of a query as text, each row's fields joined; nulls shown as <null>.
QStringList rowsOf(const Connection& connection, const QString& query)
{
    // The query has to fix its own order, since the rows are compared as lists. A null and an
    // empty text both turn into an empty QString, so nulls are tested first and written as a
    // marker; the whole-catalogue round trip relies on that to tell the two apart.
    QStringList rows;
    QSqlQuery result = connection.select(query);
    while (result.next()) {
        QStringList fields;
        for (int i = 0; i < result.record().count(); ++i)
            fields << (result.isNull(i) ? QStringLiteral("<null>") : result.value(i).toString());
        rows << fields.join(u'|');
    }
    return rows;
}

// The catalogue's own indexes, each with its statement.
QStringList indexesOf(const TempCatalogue& catalogue)
{
    // SQLite keeps no statement for the indexes it makes itself for unique and primary keys, so
    // theirs read as <null>. Comparing this list before and after an import shows an index that
    // was dropped, renamed or rebuilt with another definition.
    return rowsOf(*catalogue.connect(),
                  QStringLiteral("select name, sql from sqlite_master where type = 'index' order by name"));
}

// A text that cannot be read is only logged here, and the source goes back as readText left it.
// The failure then shows in the caller's comparison of rows or counts, with the warning just above
// it in the test's output.
BookImport::Source sourceOf(const QByteArray& text)
{
    BookImport::Source source;
    QString error;
    if (!BookImport::readText(QString::fromUtf8(text), &source, &error))
        qWarning() << error;
    return source;
}

// The mapping is the one guessed from the header, so the headers in the callers' texts must be
// names the import knows. The plan is made over one connection and may be run over another:
// callers pass it to BookImport::run with a fresh connect().
BookImport::Plan planOf(const TempCatalogue& catalogue, const QByteArray& text)
{
    const BookImport::Source source = sourceOf(text);
    return BookImport::plan(*catalogue.connect(), source, BookImport::guessMapping(source.header));
}

// Takes exportCsv or importCsv as a plain function, so exit codes and messages are checked inside
// the test process, without starting a program. The stream writes into the string by pointer, so
// the string is declared first and outlives it. A caller interested only in the exit code leaves
// errorText null.
int runCommand(int (*command)(const QStringList&, QTextStream&), const QStringList& arguments,
               QString* errorText = nullptr)
{
    QString errors;
    QTextStream stream(&errors);
    const int code = command(arguments, stream);
    stream.flush();
    if (errorText)
        *errorText = errors;
    return code;
}

// The demo catalogue's content without its keys: what a books export carries.
QStringList contentOf(const TempCatalogue& catalogue)
{
    // Two catalogues compare equal here when they hold the same books, names and links, even if
    // each numbered them differently. The sorting therefore uses the content itself and never an
    // ID, and links are shown by the names at both ends.
    const auto connection = catalogue.connect();
    QStringList all;
    // Where ifnull is applied, a missing value and an empty text or zero count as the same, so an
    // import may store either. The order is by title, publisher and column 8, the year published,
    // which are also the three things by which the import recognises a duplicate.
    all << rowsOf(
        *connection,
        QStringLiteral("select b.BookDescription, p.PublisherName, p.PublisherPlace, ifnull(b.BookCover, ''),"
                       " ifnull(b.BookCondition, ''), ifnull(b.BookPrice, 0), ifnull(b.BookSellPrice, 0),"
                       " b.BookWhenPublished, b.BookWhenPurchased, b.BookWhenSold, b.BookPagesText,"
                       " ifnull(b.BookPagesInto, ''), b.BookIllustrations, b.BookPlans, b.BookMaps,"
                       " b.BookIllustrated, b.Book1stEd, b.BookBibliography, ifnull(b.BookNotes, '')"
                       " from tblBook b join tblPublisher p on p.PublisherID = b.BookPublisherId"
                       " order by 1, 2, 8"));
    // The marker lines keep the sections apart. Without them an author too few and a topic too
    // many could be harder to tell from a shifted list when the comparison reports its first
    // difference.
    all << QStringLiteral("-- authors")
        << rowsOf(*connection,
                  QStringLiteral(
                      "select AuthorSurname, ifnull(AuthorFirstName, '') from tblAuthor order by 1, 2"));
    all << QStringLiteral("-- topics")
        << rowsOf(*connection, QStringLiteral("select TopicDescription from tblTopic order by 1"));
    all << QStringLiteral("-- publishers")
        << rowsOf(*connection,
                  QStringLiteral(
                      "select PublisherName, ifnull(PublisherPlace, '') from tblPublisher order by 1, 2"));
    // A book is named by its title and year because titles alone may repeat between editions. The
    // inner joins leave out a link whose book or author does not exist, so such a link shows up as
    // a row too few against the other catalogue.
    all << QStringLiteral("-- author links")
        << rowsOf(*connection, QStringLiteral("select b.BookDescription, b.BookWhenPublished, "
                                              "a.AuthorSurname, ifnull(a.AuthorFirstName, '')"
                                              " from tblBookAuthor ba join tblBook b on b.BookID = ba.BookID "
                                              "join tblAuthor a on a.AuthorID = ba.AuthorID"
                                              " order by 1, 2, 3, 4"));
    all << QStringLiteral("-- topic links")
        << rowsOf(*connection,
                  QStringLiteral("select b.BookDescription, b.BookWhenPublished, t.TopicDescription"
                                 " from tblBookTopic bt join tblBook b on b.BookID = bt.BookID join tblTopic "
                                 "t on t.TopicID = bt.TopicID"
                                 " order by 1, 2, 3"));
    return all;
}

} // namespace

// Qt Test finds the private slots through the meta-object and runs them in the order they are
// declared; a slot named with _data fills the table for the slot of the same name, which then runs
// once for each row. Tests that need a catalogue build their own TempCatalogue, so none depends on
// what another left behind.
class TestExchange final : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this slot once, before the first test, so the environment is set up before a
    // TempCatalogue exists.
    void initTestCase() { TestSupport::initEnvironment(); }

    void writesFieldsAsRfc4180_data();
    void writesFieldsAsRfc4180();
    void readsRecords_data();
    void readsRecords();

    void exportsBooksFieldByField();
    void exportsEachBookWithItsOwnLinks();
    void booksRoundTripOnTheDemoCatalogue();
    void fileReadTwiceImportsAsThePlan();
    void fileChangedAfterItsCheckWritesNothing();
    void wholeCatalogueRoundTripKeepsKeys();
    void wholeCatalogueFolderWithoutLoansImports();
    void wholeCatalogueImportIsAllOrNothing();
    void folderExportedBeforeTheBookFieldsImports();
    void importsTheBookFields();

    void matchesHeaderNames_data();
    void matchesHeaderNames();
    void mappingCanBeCorrected();
    void reportsRowsThatCannotBeStored_data();
    void reportsRowsThatCannotBeStored();
    void findsNamesWithoutRegardToCaseOrCreatesThem();
    void skipsDuplicatesUnlessAsked();
    void cancelledImportWritesNothing();
    void importKeepsTheIndexesWhole_data();
    void importKeepsTheIndexesWhole();

    void commandLineExitCodes();
    void exportOnAFullDiskFails_data();
    void exportOnAFullDiskFails();
    void commandLineImportIsAllOrNothing();
};

void TestExchange::writesFieldsAsRfc4180_data()
{
    // Each row gives a value and the exact characters expected for it in the file. A separator, a
    // quote or a line break forces quotes, and so does a leading blank, which a reader might
    // otherwise trim away.
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("written");
    QTest::newRow("plain") << "Emma"
                           << "Emma";
    QTest::newRow("comma") << "Smith, Elder & Co."
                           << "\"Smith, Elder & Co.\"";
    QTest::newRow("quote") << "The \"Peacock\" edition"
                           << "\"The \"\"Peacock\"\" edition\"";
    QTest::newRow("line break") << "two\r\nlines"
                                << "\"two\r\nlines\"";
    QTest::newRow("lone LF") << "a\nb"
                             << "\"a\nb\"";
    QTest::newRow("leading blank") << " xii"
                                   << "\" xii\"";
    // An empty text is written as a pair of quotes and a null as nothing at all. This is how the
    // file keeps the two apart, and the whole-catalogue import depends on it to bring back a null
    // as a null.
    QTest::newRow("empty text") << ""
                                << "\"\"";
    QTest::newRow("no value") << QString() << "";
    QTest::newRow("non-Latin") << "Война и мир"
                               << "Война и мир";
}

void TestExchange::writesFieldsAsRfc4180()
{
    QFETCH(QString, value);
    QFETCH(QString, written);
    QCOMPARE(Csv::field(value), written);
    // What is written reads back as it was.
    const Csv::Table table = Csv::parse(Csv::record({value, QStringLiteral("next")}));
    // The second cell is there to show that the first one ends where it should: a quote left open
    // would swallow the separator and the word after it. The single record shows that a line break
    // within quotes does not end the row.
    QCOMPARE(table.records.size(), 1);
    // QString's comparison takes a null and an empty string as equal, so this line alone cannot
    // tell them apart. The quoted flag checked next does: it is true for the empty text, written
    // as two quotes, and false for the null, written as nothing.
    QCOMPARE(table.records[0].fields[0].text, value.isNull() ? QString() : value);
    QCOMPARE(table.records[0].fields[0].quoted, !written.isEmpty() && written.startsWith(u'"'));
    QCOMPARE(table.records[0].fields[1].text, QStringLiteral("next"));
}

void TestExchange::readsRecords_data()
{
    // The expected lines are the lines of the file on which the records begin, not the numbers of
    // the records. The import reports its problems by them, so a user can find the row in an
    // editor.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("records"); // fields joined by '|'
    QTest::addColumn<QList<int>>("lines");
    QTest::newRow("CR LF") << "a,b\r\nc,d\r\n" << QStringList{"a|b", "c|d"} << QList<int>{1, 2};
    QTest::newRow("no final line break") << "a,b\nc,d" << QStringList{"a|b", "c|d"} << QList<int>{1, 2};
    QTest::newRow("line break in quotes") << "t,n\r\n\"x\",\"one\r\ntwo\"\r\ny,z\r\n"
                                          << QStringList{"t|n", "x|one\r\ntwo", "y|z"} << QList<int>{1, 2, 4};
    // Inside a quoted field two quotes stand for one. Of the three at the end of the first field,
    // the first two give the quote after hi and the last one closes the field.
    QTest::newRow("doubled quotes") << "\"say \"\"hi\"\"\",b\n"
                                    << QStringList{"say \"hi\"|b"} << QList<int>{1};
    // Two separators make three cells, all empty, which join to two bars. The line is still a
    // record, since it holds separators and is not blank.
    QTest::newRow("empty fields") << ",,\n" << QStringList{"||"} << QList<int>{1};
    QTest::newRow("semicolons") << "a;b\n\"1;2\";3\n" << QStringList{"a|b", "1;2|3"} << QList<int>{1, 2};
    QTest::newRow("tabs") << "a\tb\n1\t2\n" << QStringList{"a|b", "1|2"} << QList<int>{1, 2};
    // A quote is text except at the start of a field, where it opens a quoted one.
    QTest::newRow("quote inside a field") << "5\" disk,b\n" << QStringList{"5\" disk|b"} << QList<int>{1};
    // Text that follows a closing quote is added to the field instead of being refused or dropped:
    // the quoted Vol. 1 and the unquoted (2nd) come back as one cell.
    QTest::newRow("text after a closing quote") << "\"Vol. 1\" (2nd),b\n"
                                                << QStringList{"Vol. 1 (2nd)|b"} << QList<int>{1};
    QTest::newRow("CR alone ends a line") << "a,b\rc,d\r" << QStringList{"a|b", "c|d"} << QList<int>{1, 2};
    // Semicolon, tab and comma all occur in the quoted notes, yet the commas between the fields
    // must be taken as the separator. A wrong choice would give the header one cell instead of
    // two.
    QTest::newRow("separators of another kind in a field")
        << "title,notes\nLong Walk,\"one; two\tthree, four\"\n"
        << QStringList{"title|notes", "Long Walk|one; two\tthree, four"} << QList<int>{1, 2};
}

void TestExchange::readsRecords()
{
    QFETCH(QString, text);
    QFETCH(QStringList, records);
    QFETCH(QList<int>, lines);
    // The null QChar leaves the separator open, so the reader has to find it from the text. That
    // is what lets the rows with commas, semicolons and tabs run through the same call.
    const Csv::Table table = Csv::parse(text, QChar());
    QVERIFY2(table.error.isEmpty(), qPrintable(table.error));
    QStringList read;
    QList<int> readLines;
    for (const Csv::Record& record : table.records) {
        read << record.texts().join(u'|');
        readLines << record.line;
    }
    QCOMPARE(read, records);
    QCOMPARE(readLines, lines);

    // The same records from the text given a character at a time, as a file is read in pieces:
    // a CR LF, a doubled quote or a quoted line break cut between two pieces reads the same.
    qsizetype at = 0;
    // The lambda gives out one character for each call and an empty string once the text is used
    // up, which is how the reader learns of the end. It holds the position and the text by
    // reference, so both must stay alive as long as the reader is used.
    Csv::Reader reader([&]() -> QString { return at < text.size() ? text.mid(at++, 1) : QString(); },
                       QChar());
    QStringList readInPieces;
    QList<int> linesInPieces;
    Csv::Record record;
    // The same record object is filled anew on each turn, so its cells are copied out before the
    // next call. The loop also ends when reading fails, which is why the error is checked after it
    // and before the comparison.
    while (reader.next(record)) {
        readInPieces << record.texts().join(u'|');
        linesInPieces << record.line;
    }
    QVERIFY2(reader.error().isEmpty(), qPrintable(reader.error()));
    QCOMPARE(readInPieces, records);
    QCOMPARE(linesInPieces, lines);
}

void TestExchange::exportsBooksFieldByField()
{
    TempCatalogue catalogue;
    // A book refers to its publisher by ID, so the publisher is added first. The comma in the name
    // makes the writer quote that cell.
    const int publisher =
        catalogue.addPublisher(QStringLiteral("Smith, Elder & Co."), QStringLiteral("London"));
    const auto connection = catalogue.connect();
    // The values are picked for their form in the file: 8.4915 keeps its four decimals while 12.5
    // is filled up to 12.50, a year sold of 0 gives an empty cell, and the flags 1 and 0 become
    // Yes and No. The title has both quotes and a comma, and the notes have a line break and a
    // semicolon too.
    connection->execute(
        QStringLiteral(
            "insert into tblBook (BookDescription, BookPublisherId, BookCover, BookCondition, BookPrice,"
            " BookSellPrice, BookWhenPublished, BookWhenPurchased, BookWhenSold, BookPagesText,"
            " BookPagesInto, BookIllustrations, BookPlans, BookMaps, BookIllustrated, Book1stEd,"
            " BookBibliography, BookNotes) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {QStringLiteral("The \"Peacock\" Edition, volume 1"), publisher, QStringLiteral("Full Calf"),
         QStringLiteral("Excl"), 8.4915, 12.5, 1894, 2001, 0, 476, QStringLiteral("xii"), 40, 2, 1, 1, 0, 1,
         QStringLiteral("Bought in Bath.\nRebacked; \"fine\".")});
    // The catalogue is new, so the book inserted just before has the ID 1. The ISBN begins with a
    // zero, which would be lost if the value were handled as a number anywhere on the way to the
    // file.
    connection->execute(
        QStringLiteral("update tblBook set BookISBN = '0306406152', BookSeries = 'Peacock Classics',"
                       " BookSeriesNumber = 3, BookEdition = 'First edition, second printing',"
                       " BookLocation = 'Study, shelf 2', BookSigned = 1,"
                       " BookAcquiredFrom = 'Blackwell''s, Oxford' where BookID = 1"));
    // This book names nothing but its title and publisher 1, so its other cells show what the
    // catalogue's defaults look like when exported. Publisher 1 is in a new catalogue from the
    // start and comes out as UnKnown.
    connection->execute(
        QStringLiteral("insert into tblBook (BookDescription, BookPublisherId) values (?, 1)"),
        {QStringLiteral("Война и мир")});
    const int tolstoy = catalogue.addAuthor(QStringLiteral("Лев"), QStringLiteral("Толстой"));
    const int austen = catalogue.addAuthor(QStringLiteral("Jane"), QStringLiteral("Austen"));
    const int homer = catalogue.addAuthor(QString(), QStringLiteral("Homer"));
    const int fiction = catalogue.addTopic(QStringLiteral("Fiction"));
    const int greek = catalogue.addTopic(QStringLiteral("Ελληνικά"));
    // Both links of book 1 are exported into one cell, joined by a semicolon and a blank. An
    // author is written surname first with a comma, and Homer, who has no first name, gets no
    // comma.
    connection->execute(QStringLiteral("insert into tblBookAuthor values (1, ?), (1, ?), (2, ?)"),
                        {austen, homer, tolstoy});
    connection->execute(QStringLiteral("insert into tblBookTopic values (1, ?), (1, ?)"), {fiction, greek});

    const QString path = QDir(catalogue.folder()).filePath(QStringLiteral("books.csv"));
    QString error;
    QVERIFY2(BookCsv::write(*connection, path, &error), qPrintable(error));
    const QByteArray bytes = fileBytes(path);
    QVERIFY(bytes.startsWith(Csv::byteOrderMark));

    // The bytes are decoded before they are parsed, as a reader of the file has to do. One header
    // and two books make three records.
    const Csv::Table table = Csv::parse(Csv::decode(bytes));
    QVERIFY(table.error.isEmpty());
    QCOMPARE(table.records.size(), 3);
    // The columns of every release so far are pinned; a later field's column follows them.
    const QStringList released{
        "BookID",          "Title",     "Authors",   "Topics",       "Publisher",
        "Publisher Place", "Cover",     "Condition", "Price",        "Sell Price",
        "Published",       "Purchased", "Sold",      "Pages",        "Introduction Pages",
        "Illustrations",   "Plans",     "Maps",      "Illustrated",  "First Edition",
        "Bibliography",    "Notes",     "ISBN",      "Series",       "Number in Series",
        "Edition",         "Location",  "Signed",    "Acquired From"};
    QCOMPARE(table.records[0].texts(), released + laterBuiltInHeaders());
    // A cell is matched to its field by position alone, so a row shorter or longer than the header
    // would shift or lose values for whoever reads it. The header is checked against itself as
    // well, which does no harm.
    for (const Csv::Record& record : table.records)
        QCOMPARE(record.texts().size(), table.records[0].texts().size());
    // Only the pinned columns are compared, so a field added later does not break this list. Its
    // width is checked by the loop above, and its name by the header.
    QCOMPARE(firstCells(table.records[1], released.size()),
             (QStringList{"1",
                          "The \"Peacock\" Edition, volume 1",
                          "Austen, Jane; Homer",
                          "Fiction; Ελληνικά",
                          "Smith, Elder & Co.",
                          "London",
                          "Full Calf",
                          "Excl",
                          "8.4915",
                          "12.50",
                          "1894",
                          "2001",
                          "",
                          "476",
                          "xii",
                          "40",
                          "2",
                          "1",
                          "Yes",
                          "No",
                          "Yes",
                          "Bought in Bath.\nRebacked; \"fine\".",
                          "0306406152",
                          "Peacock Classics",
                          "3",
                          "First edition, second printing",
                          "Study, shelf 2",
                          "Yes",
                          "Blackwell's, Oxford"}));
    // A price or a year without a value is left empty, while pages, illustrations, plans and maps
    // show their 0 and the flags show No. An importer must therefore take both an empty cell and a
    // 0 as ordinary values.
    QCOMPARE(firstCells(table.records[2], released.size()), (QStringList{"2",
                                                                         "Война и мир",
                                                                         "Толстой, Лев",
                                                                         "",
                                                                         "UnKnown",
                                                                         "",
                                                                         "",
                                                                         "",
                                                                         "",
                                                                         "",
                                                                         "",
                                                                         "",
                                                                         "",
                                                                         "0",
                                                                         "",
                                                                         "0",
                                                                         "0",
                                                                         "0",
                                                                         "No",
                                                                         "No",
                                                                         "No",
                                                                         "",
                                                                         "",
                                                                         "",
                                                                         "",
                                                                         "",
                                                                         "",
                                                                         "No",
                                                                         ""}));
    // Each record starts on its own line of the file; the notes' line break stays in its field.
    QCOMPARE(table.records[2].line, 4);
}

// The books, their authors and their topics are read side by side in book order: books without
// links, between and after books with them, and numbers left by a deleted book keep each
// book's own names.
void TestExchange::exportsEachBookWithItsOwnLinks()
{
    TempCatalogue catalogue;
    QList<int> books;
    // The list is counted from 0 and the titles from 1, so books[3] below is Book 4.
    for (int i = 1; i <= 6; ++i)
        books << catalogue.addBook(QStringLiteral("Book %1").arg(i));
    const int austen = catalogue.addAuthor(QStringLiteral("Jane"), QStringLiteral("Austen"));
    const int homer = catalogue.addAuthor(QString(), QStringLiteral("Homer"));
    const int fiction = catalogue.addTopic(QStringLiteral("Fiction"));
    const int poetry = catalogue.addTopic(QStringLiteral("Poetry"));
    const auto connection = catalogue.connect();
    // Book 4 gets its link to Homer before the one to Austen, yet Austen is expected first in the
    // file: the export puts the authors of a book in an order of its own and does not follow the
    // order of the inserts.
    connection->execute(QStringLiteral("insert into tblBookAuthor values (?, ?), (?, ?), (?, ?)"),
                        {books[1], austen, books[3], homer, books[3], austen});
    connection->execute(QStringLiteral("insert into tblBookTopic values (?, ?), (?, ?), (?, ?)"),
                        {books[0], poetry, books[3], fiction, books[5], poetry});
    // Book 3 goes after the links are made, which leaves a gap in the numbers between a book with
    // an author and a book with two. A reader that stepped through the links by counting books
    // instead of comparing IDs would give Book 4's names to the wrong row.
    connection->execute(QStringLiteral("delete from tblBook where BookID = ?"), {books[2]});

    const QString path = QDir(catalogue.folder()).filePath(QStringLiteral("books.csv"));
    QString error;
    QVERIFY2(BookCsv::write(*connection, path, &error), qPrintable(error));
    const Csv::Table table = Csv::parse(Csv::decode(fileBytes(path)));
    QStringList rows;
    // Record 0 is the header, so the books begin at 1. Title, Authors and Topics stand next to
    // each other, so three cells from Title on give just what is compared; Book 5, which has no
    // links, becomes its title and two bars.
    for (qsizetype r = 1; r < table.records.size(); ++r) {
        const QStringList fields = table.records[r].texts();
        rows << fields.mid(BookCsv::Title, 3).join(u'|');
    }
    QCOMPARE(rows, (QStringList{"Book 1||Poetry", "Book 2|Austen, Jane|",
                                "Book 4|Austen, Jane; Homer|Fiction", "Book 5||", "Book 6||Poetry"}));
}

void TestExchange::booksRoundTripOnTheDemoCatalogue()
{
    TempCatalogue demo(TempCatalogue::Demo);
    const QString path = QDir(demo.folder()).filePath(QStringLiteral("books.csv"));
    QString error;
    QVERIFY2(BookCsv::write(*demo.connect(), path, &error), qPrintable(error));

    // The second catalogue is new, so each author, topic and publisher the books need, apart from
    // the starting publisher, has to be created by the import from the names in the file.
    TempCatalogue empty;
    BookImport::Source source;
    QVERIFY2(BookImport::readFile(path, &source, &error), qPrintable(error));
    const BookImport::Mapping mapping = BookImport::guessMapping(source.header);
    QVERIFY(BookImport::mappingProblem(mapping).isEmpty());
    QVERIFY(!mapping.first().has_value()); // BookID: the catalogue numbers its books itself
    const auto connection = empty.connect();
    const BookImport::Plan plan = BookImport::plan(*connection, source, mapping);
    QVERIFY2(plan.problems().isEmpty(), qPrintable(BookImport::problemLines(plan).join(u'\n')));
    const BookImport::Result result = BookImport::run(*connection, plan);
    // Duplicates are skipped by default, so this equality also requires that no two demo books
    // share title, publisher and year. A demo book added with the same three would make the count
    // fall short.
    QCOMPARE(result.imported, demo.scalar(QStringLiteral("select count(*) from tblBook")).toInt());

    QCOMPARE(contentOf(empty), contentOf(demo));
}

// A folder of the release before ISBN, series and the rest has no such columns: its books come
// in whole, those fields empty (a flag No).
// The command line's import reads the file twice, holding neither its rows nor its books: it
// reports the rows, problems and duplicates the plan reports, and writes what run() writes.
void TestExchange::fileReadTwiceImportsAsThePlan()
{
    TempCatalogue demo(TempCatalogue::Demo);
    const QString path = QDir(demo.folder()).filePath(QStringLiteral("books.csv"));
    QString error;
    QVERIFY2(BookCsv::write(*demo.connect(), path, &error), qPrintable(error));
    // A refused row and a duplicate of the file's first book, at its end.
    QByteArray bytes = fileBytes(path);
    // Splitting at the line feed leaves the carriage return on each piece, so adding a line feed
    // gives back a whole line. Piece 0 is the header and piece 1 the first book. The refused row
    // has no title and the text abc in the ninth cell, the price; it counts as one refused row
    // even with two things wrong.
    const QList<QByteArray> lines = bytes.split('\n');
    bytes += ",,Nobody,,,,,,abc\r\n" + lines.value(1) + "\n";
    writeFile(path, bytes);

    // One catalogue takes the plan's import and the other the file's, both starting out empty, so
    // a difference in their content can only come from the two ways of importing.
    TempCatalogue byPlan;
    BookImport::Source source;
    QVERIFY2(BookImport::readFile(path, &source, &error), qPrintable(error));
    const BookImport::Mapping mapping = BookImport::guessMapping(source.header);
    const BookImport::Plan plan = BookImport::plan(*byPlan.connect(), source, mapping);
    QVERIFY(plan.refused() == 1 && plan.duplicates() == 1);

    TempCatalogue byFile;
    BookImport::FileImport import;
    // The steps have an order: open gives the header, from which a mapping is made, check reads
    // the rows against the catalogue with that mapping, and run then writes them without being
    // given either again.
    QVERIFY2(import.open(path, &error), qPrintable(error));
    QCOMPARE(import.header(), source.header);
    BookImport::Checked checked;
    const auto connection = byFile.connect();
    QVERIFY2(import.check(*connection, mapping, &checked, &error), qPrintable(error));
    // The plan keeps a row for what it refuses and for what it finds twice, so the number of rows
    // read includes the two lines added to the file.
    QCOMPARE(checked.rows, int(plan.rows.size()));
    QCOMPARE(checked.refused, plan.refused());
    QCOMPARE(checked.duplicates, plan.duplicates());
    QCOMPARE(BookImport::problemLines(checked.problems), BookImport::problemLines(plan));

    const BookImport::Result planned = BookImport::run(*byPlan.connect(), plan);
    const BookImport::Result read = import.run(*connection);
    QCOMPARE(BookImport::summary(read), BookImport::summary(planned));
    QCOMPARE(contentOf(byFile), contentOf(byPlan));
    // Equality with the demo catalogue shows that the two added lines left no trace: not even the
    // author Nobody of the refused row was created.
    QCOMPARE(contentOf(byFile), contentOf(demo));
}

void TestExchange::fileChangedAfterItsCheckWritesNothing()
{
    TempCatalogue catalogue;
    const QString path = QDir(catalogue.folder()).filePath(QStringLiteral("books.csv"));
    writeFile(path, "Title,Year\nFirst,1901\nSecond,1902\n");
    BookImport::FileImport import;
    QString error;
    QVERIFY(import.open(path, &error));
    BookImport::Checked checked;
    const auto connection = catalogue.connect();
    QVERIFY(import.check(*connection, BookImport::guessMapping(import.header()), &checked, &error));
    QCOMPARE(checked.rows, 2);
    // The year of the second book is spoilt between check and run, so the count of rows stays 2
    // and only reading the values again can find the change. The first row is still good, but it
    // must not stay behind either: the import throws a DbError and the catalogue holds no book.
    writeFile(path, "Title,Year\nFirst,1901\nSecond,not a year\n");
    QVERIFY_THROWS_EXCEPTION(DbError, import.run(*connection));
    QCOMPARE(catalogue.scalar(QStringLiteral("select count(*) from tblBook")).toInt(), 0);
}

void TestExchange::folderExportedBeforeTheBookFieldsImports()
{
    TempCatalogue empty;
    QString error;
    {
        // The block ends the life of this connection before the catalogue is queried and updated
        // further down. The folder's path is a macro set by the build.
        const auto connection = empty.connect();
        QVERIFY2(CatalogueCsv::importFrom(*connection, QStringLiteral(TK_FOLDER_BEFORE_BOOK_FIELDS), &error),
                 qPrintable(error));
    }
    QFile books(QDir(QStringLiteral(TK_FOLDER_BEFORE_BOOK_FIELDS)).filePath(QStringLiteral("tblBook.csv")));
    QVERIFY(books.open(QIODevice::ReadOnly));
    const Csv::Table rows = Csv::parse(Csv::decode(books.readAll()));
    // This checks the test's own data: if the folder were ever exported again by a newer release,
    // it would have the column and the test would no longer show anything about old folders. The
    // check for more than 10 records guards in the same way against a folder with hardly any
    // books.
    QVERIFY(!rows.records.first().texts().contains(QStringLiteral("BookISBN")));
    QCOMPARE(empty.scalar(QStringLiteral("select count(*) from tblBook")).toInt(), rows.records.size() - 1);
    QVERIFY(rows.records.size() > 10);
    QCOMPARE(
        empty
            .scalar(QStringLiteral("select count(*) from tblBook where BookISBN is not null or"
                                   " BookSeries is not null or BookLocation is not null or BookSigned <> 0"
                                   " or BookAcquiredFrom is not null or BookEdition is not null"))
            .toInt(),
        0);
    // Cell 1 of the first row after the header is compared with book 1, which holds as long as the
    // table's file starts with that book and has the description as its second column.
    QCOMPARE(empty.scalar(QStringLiteral("select BookDescription from tblBook where BookID = 1")).toString(),
             rows.records[1].fields[1].text);
    // The catalogue goes on as any other: a book takes the new fields.
    empty.exec(
        QStringLiteral("update tblBook set BookSigned = 1, BookISBN = '9780306406157' where BookID = 1"));
    QCOMPARE(empty.scalar(QStringLiteral("select count(*) from tblBook where BookSigned = 1")).toInt(), 1);
}

// ISBN, series, number, edition, location, signed and acquired-from come in by their own names
// or the usual others; an ISBN is checked and kept as its digits.
void TestExchange::importsTheBookFields()
{
    TempCatalogue catalogue;
    BookImport::Source source;
    QString error;
    QVERIFY(BookImport::readText(
        QStringLiteral(
            "Title,ISBN13,Series,Volume,Printing,Shelf,Autographed,Bought From\n"
            "Kim,978-0-306-40615-7,Macmillan Pocket,4,\"First edition, third printing\",Study 2,Yes,"
            "Blackwell's\n"
            "Nostromo,=\"0141441631\",,,,,No,\n"
            "Lord Jim,0-306-40615-3,,,,,,\n"),
        &source, &error));
    // Not one of these headers after Title and Series is the export's own name for its column;
    // they are other names the import has to know, such as Shelf for Location. A header it did not
    // know would leave its entry without a column, and the message then names it.
    const BookImport::Mapping mapping = BookImport::guessMapping(source.header);
    for (int i = 0; i < mapping.size(); ++i)
        QVERIFY2(mapping[i].has_value(), qPrintable(source.header[i]));
    const auto connection = catalogue.connect();
    // The first row's ISBN has hyphens and is stored as its 13 digits. The second is in the form
    // of a spreadsheet formula, an equals sign before quoted text, which keeps the leading zero;
    // it comes in as the bare ten digits.
    const BookImport::Plan plan = BookImport::plan(*connection, source, mapping);
    // An ISBN that is not valid cannot be the book's ISBN; it is kept in the notes, not refused.
    QCOMPARE(plan.refused(), 0);
    // The rows are counted from 0, so this is Lord Jim. An ISBN-10 is valid when its digits,
    // weighted 10 down to 1, add up to a multiple of 11: 0306406152 gives 132, which is 12 times
    // 11, while the last digit 3 used here gives 133. The note keeps the digits without the
    // hyphens.
    QCOMPARE(plan.rows[2].book.notes, QStringLiteral("ISBN (not a valid ISBN): 0306406153"));
    QCOMPARE(BookImport::run(*connection, plan).imported, 3);
    QSqlQuery kim = connection->select(
        QStringLiteral("select BookISBN, BookSeries, BookSeriesNumber, BookEdition, BookLocation, BookSigned,"
                       " BookAcquiredFrom from tblBook where BookDescription = 'Kim'"));
    QVERIFY(kim.next());
    QCOMPARE(kim.value(0).toString(), QStringLiteral("9780306406157"));
    QCOMPARE(kim.value(1).toString(), QStringLiteral("Macmillan Pocket"));
    QCOMPARE(kim.value(2).toInt(), 4);
    QCOMPARE(kim.value(3).toString(), QStringLiteral("First edition, third printing"));
    QCOMPARE(kim.value(4).toString(), QStringLiteral("Study 2"));
    QCOMPARE(kim.value(5).toInt(), 1);
    QCOMPARE(kim.value(6).toString(), QStringLiteral("Blackwell's"));
    QCOMPARE(
        catalogue.scalar(QStringLiteral("select BookISBN from tblBook where BookDescription = 'Nostromo'"))
            .toString(),
        QStringLiteral("0141441631"));
    // An empty cell in the file is stored as a null and not as an empty text, so queries can ask
    // for books without a series in one way.
    QVERIFY(
        catalogue.scalar(QStringLiteral("select BookSeries from tblBook where BookDescription = 'Nostromo'"))
            .isNull());
}

void TestExchange::wholeCatalogueRoundTripKeepsKeys()
{
    TempCatalogue demo(TempCatalogue::Demo);
    // Rows come back in their order, with every column (the keys too): gaps in the keys, a null beside empty
    // text, a line break and the work tables.
    demo.exec(QStringLiteral("delete from tblBook where BookID = 3"));
    // Book 4 gets an empty text where other books may have a null, and book 5 gets a carriage
    // return, a line feed, a comma and quotes in one value, so that the writer's quoting and the
    // reader's unquoting are both needed to bring it back.
    demo.exec(QStringLiteral("update tblBook set BookNotes = '' where BookID = 4"));
    demo.exec(QStringLiteral(
        "update tblBook set BookNotes = 'one' || char(13, 10) || 'two, \"three\"' where BookID = 5"));
    demo.exec(QStringLiteral("update tblBook set BookPrice = 8.4915 where BookID = 6"));
    demo.exec(QStringLiteral("insert into tblCriteriaHits values (5), (9)"));
    demo.exec(QStringLiteral("insert into tblDismissedDuplicate values (5, 9)"));
    // An author is added and then removed as the one with the highest ID. SQLite's counter in
    // sqlite_sequence does not go back on a delete, so it now stands above the highest author
    // there is, and an import that set the counter from the rows alone would hand out that ID
    // again.
    demo.exec(
        QStringLiteral("insert into tblAuthor (AuthorSurname, AuthorFirstName) values ('Толстой', 'Лев')"));
    demo.exec(QStringLiteral("delete from tblAuthor where AuthorID = (select max(AuthorID) from tblAuthor)"));
    // Loans, past and open, one of a book since deleted, and wishes, linked and typed.
    demo.exec(QStringLiteral("insert into tblBorrower (BorrowerName, BorrowerContact) values ('Ann', "
                             "'ann@example.org'), ('Bob', null)"));
    demo.exec(QStringLiteral("insert into tblLoan (LoanBookID, LoanBorrowerID, LoanLent, LoanDue, "
                             "LoanReturned, LoanNotes) values (7, 1, '2026-01-02', '2026-02-01', "
                             "'2026-01-20', 'first'), (7, 2, '2026-03-01', null, null, null), "
                             "(8, 1, '2026-03-05', '2026-04-05', null, '')"));
    demo.exec(QStringLiteral("delete from tblBook where BookID = 8"));
    demo.exec(QStringLiteral("insert into tblWish (WishTitle, WishAuthors, WishAuthorID, WishMaxPrice, "
                             "WishPriority) values ('Sanditon', null, 1, 250.5, 1), ('The Watsons', "
                             "'J. Austen', null, null, 3)"));

    const QString folder = QDir(demo.folder()).filePath(QStringLiteral("csv"));
    QString error;
    QVERIFY2(CatalogueCsv::exportTo(*demo.connect(), folder, &error), qPrintable(error));
    // A table without rows still needs its file, so the check goes through the full list of tables
    // and names the one whose file is not there.
    for (const QString& table : CatalogueCsv::tables())
        QVERIFY2(QFile::exists(QDir(folder).filePath(CatalogueCsv::fileNameOf(table))), qPrintable(table));

    TempCatalogue empty;
    QVERIFY2(CatalogueCsv::importFrom(*empty.connect(), folder, &error), qPrintable(error));
    for (const QString& table : CatalogueCsv::tables()) {
        // The other tables are compared in rowid order, which also checks that the rows came back
        // in their places. The rows of sqlite_sequence are made whenever a table first needs a
        // counter, an order that may differ between the catalogues, so they are sorted by name.
        const QString query = table == u"sqlite_sequence"
                                  ? QStringLiteral("select * from sqlite_sequence order by name")
                                  : QStringLiteral("select * from %1 order by rowid").arg(table);
        QCOMPARE(rowsOf(*empty.connect(), query), rowsOf(*demo.connect(), query));
    }
    // The empty text and the null stay apart; the counter goes on where the original's was.
    QCOMPARE(empty.scalar(QStringLiteral("select BookNotes is null from tblBook where BookID = 4")).toInt(),
             0);
    // Both catalogues get the same new author, and both must give it the same ID. The comparison
    // comes after the table checks above because it adds a row to each of them.
    const int next = demo.addAuthor(QStringLiteral("A"), QStringLiteral("B"));
    QCOMPARE(empty.addAuthor(QStringLiteral("A"), QStringLiteral("B")), next);
}

// A folder exported before the loans and the wish list were kept still imports, without them.
void TestExchange::wholeCatalogueFolderWithoutLoansImports()
{
    TempCatalogue demo(TempCatalogue::Demo);
    const QString folder = QDir(demo.folder()).filePath(QStringLiteral("csv"));
    QString error;
    QVERIFY(CatalogueCsv::exportTo(*demo.connect(), folder, &error));
    // The export writes these files even for tables without rows, so each removal has to succeed;
    // a failure here would mean that the folder still held them and the test proved nothing.
    for (const char* table : {"tblBorrower", "tblLoan", "tblWish"})
        QVERIFY(QFile::remove(QDir(folder).filePath(CatalogueCsv::fileNameOf(QLatin1String(table)))));
    TempCatalogue empty;
    QVERIFY2(CatalogueCsv::importFrom(*empty.connect(), folder, &error), qPrintable(error));
    QCOMPARE(empty.scalar(QStringLiteral("select count(*) from tblBook")),
             demo.scalar(QStringLiteral("select count(*) from tblBook")));
    QCOMPARE(empty.scalar(QStringLiteral("select count(*) from tblLoan")).toInt(), 0);
}

void TestExchange::wholeCatalogueImportIsAllOrNothing()
{
    TempCatalogue demo(TempCatalogue::Demo);
    const QString folder = QDir(demo.folder()).filePath(QStringLiteral("csv"));
    QString error;
    QVERIFY(CatalogueCsv::exportTo(*demo.connect(), folder, &error));

    // A catalogue with books of its own is not overwritten.
    QVERIFY(!CatalogueCsv::importFrom(*demo.connect(), folder, &error));
    QVERIFY2(error.contains(QStringLiteral("empty catalogue")), qPrintable(error));

    // A damaged file stops the whole import with its file and line; nothing is kept.
    const QString books = QDir(folder).filePath(QStringLiteral("tblBookTopic.csv"));
    // The line break before the 2 ties the match to the start of a record, so a first cell of 12
    // is left alone. Each record beginning with 2 gets a word where a number belongs, and the
    // import must name the file, the line and the word it stopped at.
    writeFile(books, fileBytes(books).replace("\r\n2,", "\r\nzwei,"));
    TempCatalogue empty;
    // A new catalogue is not quite empty: it has a publisher and a row in tblCatalogueControl from
    // the start. An import that cleared these before reading the files has to bring them back on
    // failure, so they are compared with what stood there before instead of with nothing.
    const QStringList before = rowsOf(*empty.connect(), QStringLiteral("select * from tblPublisher"));
    QVERIFY(!CatalogueCsv::importFrom(*empty.connect(), folder, &error));
    QVERIFY2(error.contains(QStringLiteral("tblBookTopic.csv, line")), qPrintable(error));
    QVERIFY2(error.contains(QStringLiteral("zwei")), qPrintable(error));
    QCOMPARE(empty.scalar(QStringLiteral("select count(*) from tblBook")).toInt(), 0);
    QCOMPARE(rowsOf(*empty.connect(), QStringLiteral("select * from tblPublisher")), before);
    QCOMPARE(empty.scalar(QStringLiteral("select count(*) from tblCatalogueControl")).toInt(), 1);
}

void TestExchange::matchesHeaderNames_data()
{
    // The enumerators are turned into plain numbers so that -1 can stand for a header that matches
    // no column. Letter case, outer blanks and punctuation do not count when names are compared,
    // and the names of the database's fields are accepted too.
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("column"); // -1: not read
    QTest::newRow("own name") << "Publisher Place" << int(BookCsv::PublisherPlace);
    QTest::newRow("letter case and blanks") << "  TITLE " << int(BookCsv::Title);
    QTest::newRow("punctuation") << "sell-price" << int(BookCsv::SellPrice);
    QTest::newRow("Author") << "Author" << int(BookCsv::Authors);
    QTest::newRow("Year") << "Year" << int(BookCsv::Published);
    QTest::newRow("Purchase Price") << "Purchase Price" << int(BookCsv::Price);
    QTest::newRow("1st Ed.") << "1st Ed." << int(BookCsv::FirstEdition);
    QTest::newRow("Subject") << "Subject" << int(BookCsv::Topics);
    QTest::newRow("field name") << "BookWhenPurchased" << int(BookCsv::Purchased);
    // An exported file has this column, yet it must not be read: the numbers in it belong to the
    // catalogue it came from, and the receiving one gives its books its own.
    QTest::newRow("BookID is the catalogue's own") << "BookID" << -1;
    // The places of Location and ISBN are looked up in the header list, so the two rows stay right
    // if a column is put in before them.
    QTest::newRow("Shelf") << "Shelf" << int(BookCsv::header().indexOf("Location"));
    QTest::newRow("ISBN13") << "ISBN13" << int(BookCsv::header().indexOf("ISBN"));
    QTest::newRow("unknown") << "Colour" << -1;
}

void TestExchange::matchesHeaderNames()
{
    QFETCH(QString, name);
    QFETCH(int, column);
    const std::optional<BookCsv::Column> found = BookImport::columnForName(name);
    QCOMPARE(found ? int(*found) : -1, column);
}

void TestExchange::mappingCanBeCorrected()
{
    // The guess goes from left to right and gives each column of the export to one header at most.
    // Name takes Title first, so the header that is really called Title gets nothing until the
    // user corrects it.
    BookImport::Mapping mapping = BookImport::guessMapping({"Name", "Title", "Colour", "Year"});
    // "Name" is a title as well; the second title column is not taken twice.
    QCOMPARE(mapping[0], std::optional(BookCsv::Title));
    QCOMPARE(mapping[1], std::nullopt);
    QCOMPARE(mapping[2], std::nullopt);
    // Giving a column to one header takes it from the header that had it, so no book field is ever
    // filled from two cells. Here Title moves from header 0 to header 1.
    BookImport::assign(mapping, 1, BookCsv::Title);
    QCOMPARE(mapping[0], std::nullopt);
    QCOMPARE(mapping[1], std::optional(BookCsv::Title));
    BookImport::assign(mapping, 2, BookCsv::Notes);
    QCOMPARE(mapping[2], std::optional(BookCsv::Notes));
    // Assigning nothing frees the header. Title was the last assignment that made the mapping
    // usable, so without it there is a problem to report even though Notes and Year are still
    // assigned.
    BookImport::assign(mapping, 1, std::nullopt);
    QVERIFY(!BookImport::mappingProblem(mapping).isEmpty());
}

void TestExchange::reportsRowsThatCannotBeStored_data()
{
    // Each row is placed under the header Title, Author, Price, Year, Pages, First Edition, and
    // the cells it leaves off at the end count as empty. The reasons are compared word for word,
    // since they are what the user sees.
    QTest::addColumn<QByteArray>("row");
    QTest::addColumn<QString>("reason");
    QTest::newRow("no title") << QByteArray(",Dickens,12") << "no title";
    QTest::newRow("price not a number") << QByteArray("Emma,,abc") << "the price 'abc' is not a number";
    QTest::newRow("negative price") << QByteArray("Emma,,-3") << "the price -3 is below 0";
    QTest::newRow("year not whole") << QByteArray("Emma,,,1923.5")
                                    << "the year published '1923.5' is not a whole number";
    QTest::newRow("year text") << QByteArray("Emma,,,nineteen hundred")
                               << "the year published 'nineteen hundred' is not a whole number";
    QTest::newRow("pages") << QByteArray("Emma,,,,many") << "Pages 'many' is not a whole number";
    QTest::newRow("flag") << QByteArray("Emma,,,,,perhaps") << "First Edition 'perhaps' is not Yes or No";
    // The cell is quoted so that its comma belongs to the author's name. Everything before that
    // comma is the surname, which is empty here, and Jane is the first name.
    QTest::newRow("author without surname")
        << QByteArray("Emma,\", Jane\"") << "the author 'Jane' has no surname";
    // Six commas make seven cells. A row shorter than the header is accepted, but a longer one is
    // refused, as its last value belongs to no column and is often a sign of an unquoted comma.
    QTest::newRow("fields past the header")
        << QByteArray("Emma,,,,,,x") << "the row has 7 fields where the header names 6";
}

void TestExchange::reportsRowsThatCannotBeStored()
{
    QFETCH(QByteArray, row);
    QFETCH(QString, reason);
    TempCatalogue catalogue;
    // A good row with a line break before the bad one: the reported line is the file's.
    const QByteArray text =
        "Title,Author,Price,Year,Pages,First Edition\r\n\"Good\nBook\",\"Austen, Jane\",1.50\r\n" + row +
        "\r\nLast,,2\r\n";
    const BookImport::Plan plan = planOf(catalogue, text);
    QCOMPARE(plan.rows.size(), 3);
    QCOMPARE(plan.refused(), 1);
    const QList<BookImport::Problem> problems = plan.problems();
    QCOMPARE(problems.size(), 1);
    QCOMPARE(problems[0].line, 4);
    QCOMPARE(problems[0].reason, reason);

    // The good rows can be imported without the refused one.
    const BookImport::Result result = BookImport::run(*catalogue.connect(), plan);
    // The count of refused rows is carried from the plan into the result, so a summary can be made
    // from the result alone. The row after the bad one is imported too, which shows that the
    // import goes on past it.
    QCOMPARE(result.imported, 2);
    QCOMPARE(result.refused, 1);
    QCOMPARE(
        catalogue.scalar(QStringLiteral("select group_concat(BookDescription, '/') from tblBook")).toString(),
        QStringLiteral("Good\nBook/Last"));
}

void TestExchange::findsNamesWithoutRegardToCaseOrCreatesThem()
{
    // The catalogue starts with one author, one topic and one publisher, each written in other
    // letter case in the file, so a name that is found can be told from one that is created.
    TempCatalogue catalogue;
    catalogue.addAuthor(QStringLiteral("Charles"), QStringLiteral("Dickens"));
    catalogue.addTopic(QStringLiteral("Fiction"));
    catalogue.addPublisher(QStringLiteral("Macmillan"), QStringLiteral("London"));
    const QByteArray text = "Title,Authors,Topics,Publisher,Year\r\n"
                            "Bleak House,\"DICKENS, charles\",fiction,MACMILLAN,1853\r\n"
                            "Emma,\"Austen, Jane\",Fiction; Romance,Penguin,1816\r\n"
                            "Persuasion,\"austen, jane\",ROMANCE,penguin,1818\r\n";
    const BookImport::Plan plan = planOf(catalogue, text);
    const BookImport::Result result = BookImport::run(*catalogue.connect(), plan);
    QCOMPARE(result.imported, 3);
    // Dickens is found in the catalogue. Austen is created for Emma and must then be found again
    // for Persuasion, although neither the plan nor the catalogue had her before; the same goes
    // for Romance and Penguin. Creating a name per row would give 2 in each of these counts.
    QCOMPARE(result.authorsCreated, 1);
    QCOMPARE(result.topicsCreated, 1);
    QCOMPARE(result.publishersCreated, 1);
    const auto connection = catalogue.connect();
    // The author created by the import keeps the spelling of the first row that named her, and the
    // one already there keeps the catalogue's spelling.
    QCOMPARE(rowsOf(*connection,
                    QStringLiteral("select AuthorSurname, AuthorFirstName from tblAuthor order by AuthorID")),
             (QStringList{"Dickens|Charles", "Austen|Jane"}));
    QCOMPARE(rowsOf(*connection, QStringLiteral("select TopicDescription from tblTopic order by TopicID")),
             (QStringList{"Fiction", "Romance"}));
    QCOMPARE(
        rowsOf(*connection,
               QStringLiteral(
                   "select b.BookDescription, p.PublisherName, group_concat(t.TopicDescription)"
                   " from tblBook b join tblPublisher p on p.PublisherID = b.BookPublisherId"
                   " join tblBookTopic bt on bt.BookID = b.BookID join tblTopic t on t.TopicID = bt.TopicID"
                   " group by b.BookID order by b.BookID")),
        (QStringList{"Bleak House|Macmillan|Fiction", "Emma|Penguin|Fiction,Romance",
                     "Persuasion|Penguin|Romance"}));
}

void TestExchange::skipsDuplicatesUnlessAsked()
{
    TempCatalogue catalogue;
    catalogue.addBook(QStringLiteral("Emma"), 0, 1816);
    const QByteArray text = "Title,Year\r\nEMMA,1816\r\nEmma,1909\r\nEmma,1909\r\n";
    const BookImport::Plan plan = planOf(catalogue, text);
    QCOMPARE(plan.duplicates(), 2);
    const QStringList problems = BookImport::problemLines(plan);
    QCOMPARE(problems,
             (QStringList{"line 2: 'EMMA' is in the catalogue already (same title, publisher and year)",
                          "line 4: 'Emma' is the same book as line 3 (same title, publisher and year)"}));

    // The second catalogue starts out the same, because the first import changes the first one: a
    // plan made there afterwards would find all three rows in it already.
    TempCatalogue other;
    other.addBook(QStringLiteral("Emma"), 0, 1816);
    QCOMPARE(BookImport::run(*catalogue.connect(), plan).imported, 1);
    QCOMPARE(catalogue.scalar(QStringLiteral("select count(*) from tblBook")).toInt(), 2);
    BookImport::Options options;
    options.importDuplicates = true;
    QCOMPARE(BookImport::run(*other.connect(), planOf(other, text), options).imported, 3);
    QCOMPARE(other.scalar(QStringLiteral("select count(*) from tblBook")).toInt(), 4);
}

void TestExchange::cancelledImportWritesNothing()
{
    TempCatalogue catalogue;
    QByteArray text = "Title,Author,Topic\r\n";
    // The rows use seven authors and one topic, none of them in the catalogue, so the import has
    // names to create and links to write before it is stopped.
    for (int i = 0; i < 1200; ++i)
        text += "Book " + QByteArray::number(i) + ",Author " + QByteArray::number(i % 7) + ",New Topic\r\n";
    const BookImport::Plan plan = planOf(catalogue, text);
    BookImport::Options options;
    int calls = 0;
    // The return value decides whether the import goes on. Rows are reported in steps, and the
    // first report of 1000 rows or more stops it, when most of the work is done and there is much
    // to take back.
    options.progress = [&calls](int done, int total) {
        Q_ASSERT(total == 1200);
        ++calls;
        return done < 1000; // the user cancels near the end
    };
    const QStringList indexes = indexesOf(catalogue);
    const BookImport::Result result = BookImport::run(*catalogue.connect(), plan, options);
    QVERIFY(result.cancelled);
    // At least three reports must have come, so a single one at the end, which would leave the
    // user no chance to cancel in time, does not pass.
    QVERIFY(calls >= 3);
    QCOMPARE(indexesOf(catalogue), indexes);
    // The authors and topics made along the way must be gone as well as the books. The one
    // publisher left is the one a new catalogue has from the start.
    for (const char* table : {"tblBook", "tblAuthor", "tblTopic", "tblBookAuthor", "tblBookTopic"})
        QCOMPARE(
            catalogue.scalar(QStringLiteral("select count(*) from %1").arg(QLatin1String(table))).toInt(), 0);
    QCOMPARE(catalogue.scalar(QStringLiteral("select count(*) from tblPublisher")).toInt(), 1);
}

// A large import into a small catalogue builds the indexes after the rows; a small one into a
// large catalogue keeps them up to date. Either way they come back as they were, holding every row.
void TestExchange::importKeepsTheIndexesWhole_data()
{
    // The rows differ in how many books the catalogue holds against how many come in, since that
    // decides when the indexes are built: 300 into 0 or 40 is a large import, and 25 into 40 is a
    // small one.
    QTest::addColumn<int>("booksHeld");
    QTest::addColumn<int>("booksImported");
    QTest::newRow("into an empty catalogue") << 0 << 300;
    QTest::newRow("more than it holds") << 40 << 300;
    QTest::newRow("fewer than it holds") << 40 << 25;
}

void TestExchange::importKeepsTheIndexesWhole()
{
    QFETCH(int, booksHeld);
    QFETCH(int, booksImported);
    TempCatalogue catalogue;
    for (int i = 0; i < booksHeld; ++i)
        catalogue.addBook(QStringLiteral("Held %1").arg(i), 0, 1900 + i);
    QByteArray text = "Title,Authors,Topics,Publisher\r\n";
    // Since 7919 has no factor in common with 1000, the titles do not repeat within 1000 rows, and
    // they come in mixed order: Book 0, Book 919, Book 838. That keeps duplicates from being
    // skipped and gives the title index entries out of order. Where i % 5 equals i % 3, as for i =
    // 0, the row names the same topic twice.
    for (int i = 0; i < booksImported; ++i)
        text += "Book " + QByteArray::number(i * 7919 % 1000) + ",\"Author" + QByteArray::number(i % 13) +
                ", Ann\",Topic " + QByteArray::number(i % 5) + "; Topic " + QByteArray::number(i % 3) +
                ",Press " + QByteArray::number(i % 4) + "\r\n";
    const QStringList indexes = indexesOf(catalogue);
    // Without some indexes to begin with, two empty lists would compare equal and the test would
    // show nothing.
    QVERIFY(indexes.size() >= 5);
    QCOMPARE(BookImport::run(*catalogue.connect(), planOf(catalogue, text)).imported, booksImported);
    QCOMPARE(indexesOf(catalogue), indexes);
    // SQLite's integrity_check also compares each index with its table, so an entry left out while
    // the rows were written would be reported here in place of ok.
    QCOMPARE(catalogue.scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    // The words indexed by make SQLite use that index or refuse the query, so the count cannot
    // quietly come from the table itself. The pattern leaves out the books held before, whose
    // titles begin with Held.
    QCOMPARE(catalogue
                 .scalar(QStringLiteral("select count(*) from tblBook indexed by idxBookDescription"
                                        " where BookDescription like 'Book %'"))
                 .toInt(),
             booksImported);
}

void TestExchange::commandLineExitCodes()
{
    TempCatalogue demo(TempCatalogue::Demo);
    const QString out = QDir(demo.folder()).filePath(QStringLiteral("out.csv"));
    const QString notCatalogue = QDir(demo.folder()).filePath(QStringLiteral("notes.txt"));
    writeFile(notCatalogue, "not a catalogue");
    QString errors;
    // The codes fall into three groups: 2 when the command cannot begin, for want of an argument
    // or because a word or a path is wrong, 1 when it began and failed, and 0 when it is done.
    // Here the output path is left off.
    QCOMPARE(runCommand(CsvExchange::exportCsv, {"books", demo.path()}, &errors), 2);
    QVERIFY(errors.contains(QStringLiteral("usage")));
    QCOMPARE(runCommand(CsvExchange::exportCsv, {"everything", demo.path(), out}), 2);
    QCOMPARE(runCommand(CsvExchange::exportCsv, {"books", notCatalogue, out}, &errors), 2);
    QVERIFY(errors.contains(QStringLiteral("cannot open the catalogue")));
    // The arguments and the catalogue are in order and only the place to write to does not exist,
    // so this is a failure of the export itself. The folder is not created for a books file.
    QCOMPARE(runCommand(CsvExchange::exportCsv, {"books", demo.path(), demo.folder() + "/missing/out.csv"}),
             1);
    // The catalogue may also be named by its folder.
    QCOMPARE(runCommand(CsvExchange::exportCsv, {"books", demo.folder(), out}), 0);
    QVERIFY(fileBytes(out).contains("Great Expectations"));
    QCOMPARE(runCommand(CsvExchange::exportCsv, {"all", demo.path(), demo.folder() + "/all"}), 0);
    QVERIFY(CatalogueCsv::isExportFolder(demo.folder() + "/all"));

    TempCatalogue empty;
    QCOMPARE(runCommand(CsvExchange::importCsv, {out}), 2);
    QCOMPARE(runCommand(CsvExchange::importCsv, {demo.folder() + "/nothing.csv", empty.path()}), 2);
    QCOMPARE(runCommand(CsvExchange::importCsv, {out, notCatalogue}), 2);
    // The import tells by itself whether it is given a books file or a folder of the whole
    // catalogue. It has to be into a catalogue without books, and the earlier calls that ended in
    // 2 have left this one so.
    QCOMPARE(runCommand(CsvExchange::importCsv, {demo.folder() + "/all", empty.path()}), 0);
    QCOMPARE(empty.scalar(QStringLiteral("select count(*) from tblBook")),
             demo.scalar(QStringLiteral("select count(*) from tblBook")));
}

void TestExchange::exportOnAFullDiskFails_data()
{
    // The columns are what to export, how many bytes are left free, and whether the target already
    // has an export. With nothing free the first write fails; with 8 KB some of it fits, so the
    // failure comes with part of the data already written.
    QTest::addColumn<QString>("what");
    QTest::addColumn<qint64>("free");
    QTest::addColumn<bool>("earlierExport");
    QTest::newRow("books, disk full") << "books" << qint64(0) << false;
    QTest::newRow("books, 8 KB free") << "books" << qint64(8192) << false;
    QTest::newRow("books over an earlier export") << "books" << qint64(8192) << true;
    QTest::newRow("all, disk full") << "all" << qint64(0) << false;
    QTest::newRow("all, 8 KB free") << "all" << qint64(8192) << false;
    QTest::newRow("all over an earlier export") << "all" << qint64(8192) << true;
}

// A write that fails is told (exit 1, the system's reason), and leaves the earlier export as
// it was, or nothing: never a cut file that looks whole.
void TestExchange::exportOnAFullDiskFails()
{
    QFETCH(QString, what);
    QFETCH(qint64, free);
    QFETCH(bool, earlierExport);
    // The file system is small so that it can be filled quickly, and separate so that filling it
    // touches nothing else. Mounting needs rights that many machines do not give, and the test is
    // then skipped instead of failing.
    TestSupport::SmallDisk disk(256 * 1024);
    if (!disk.isMounted())
        QSKIP("a small file system cannot be mounted here (needs the superuser)");
    TempCatalogue demo(TempCatalogue::Demo);
    // The added books make the export too large for 8 KB, without which the rows with that much
    // space would succeed. It must still fit into the emptied disk at the end.
    TestSupport::fillBooks(demo, 200);
    // For a whole catalogue the target is a folder, so the books table's file inside it is the one
    // examined; for a books export the target is itself the file.
    const QString out = disk.filePath(what == u"books" ? QStringLiteral("out.csv") : QStringLiteral("all"));
    const QString checked = what == u"books" ? out : out + QStringLiteral("/tblBook.csv");
    QByteArray before;
    if (earlierExport) {
        // The earlier export comes from another catalogue with one book of a telling title. Its
        // bytes thus differ from what the failing export would write, and finding them unchanged
        // means that the file was never replaced.
        TempCatalogue small;
        small.addBook(QStringLiteral("The one book of an earlier export"));
        QCOMPARE(runCommand(CsvExchange::exportCsv, {what, small.path(), out}), 0);
        before = fileBytes(checked);
        QVERIFY(before.contains("The one book of an earlier export"));
    }
    // The disk is filled only after the earlier export is in place, so that one succeeds and the
    // next does not.
    disk.fill(free);
    QString errors;
    QCOMPARE(runCommand(CsvExchange::exportCsv, {what, demo.path(), out}, &errors), 1);
    QVERIFY2(errors.contains(QStringLiteral("No space left on device")), qPrintable(errors));
    if (earlierExport)
        QCOMPARE(fileBytes(checked), before);
    else
        QVERIFY2(!QFileInfo::exists(checked), qPrintable(checked));
    // Nothing half written is left beside it.
    const QStringList left =
        QDir(QFileInfo(checked).absolutePath()).entryList({"*.part"}, QDir::Files | QDir::Hidden);
    // A hidden file would not be listed by default, so the listing asks for hidden ones too. A
    // partial file left behind would also go on using up a disk that is already full.
    QVERIFY2(left.isEmpty(), qPrintable(left.join(u' ')));

    // The same command now succeeds, so it was the space alone that stopped it and the failed
    // attempt left nothing in the way of a new one.
    disk.empty();
    QCOMPARE(runCommand(CsvExchange::exportCsv, {what, demo.path(), out}), 0);
    QVERIFY(fileBytes(checked).contains("Great Expectations"));
}

void TestExchange::commandLineImportIsAllOrNothing()
{
    TempCatalogue catalogue;
    const QString file = QDir(catalogue.folder()).filePath(QStringLiteral("list.csv"));
    // The second book's price is a word. BookImport::run would import the other two rows of such a
    // file, but the command line has nobody to ask, so one refused row stops it all with exit code
    // 1.
    writeFile(file, "Title,Price\r\nEmma,12.50\r\nPersuasion,twelve\r\nBleak House,3\r\n");
    QString errors;
    QCOMPARE(runCommand(CsvExchange::importCsv, {file, catalogue.path()}, &errors), 1);
    QVERIFY2(errors.contains(QStringLiteral("nothing was imported")), qPrintable(errors));
    QCOMPARE(catalogue.scalar(QStringLiteral("select count(*) from tblBook")).toInt(), 0);

    // With the bad row gone both books come in. The folder of backups is looked at after both
    // commands and holds one file, so the refused import made no copy and the successful one did.
    writeFile(file, "Title,Price\r\nEmma,12.50\r\nBleak House,3\r\n");
    QCOMPARE(runCommand(CsvExchange::importCsv, {file, catalogue.path()}), 0);
    // The prices 12.5 and 3 add up to 15.5, which a double holds exactly.
    QCOMPARE(catalogue.scalar(QStringLiteral("select sum(BookPrice) from tblBook")).toDouble(), 15.5);
    // A copy of the catalogue as it was came first.
    QCOMPARE(QDir(catalogue.folder() + "/Backups").entryList(QDir::Files).size(), 1);
}

// The macro makes a main with a QCoreApplication and no windowing, so the tests run without a
// display. The class is declared in this source file with Q_OBJECT, so the moc output has to be
// included after it.
QTEST_GUILESS_MAIN(TestExchange)
#include "tst_exchange.moc"
