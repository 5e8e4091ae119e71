/*
 * Checks that a catalogue which is damaged, reshaped, locked, cut short or moved away is met with
 * an error that says so, and that no read or export passes off a part as the whole. These tests
 * spoil a temporary catalogue's file either before it is opened or under an open connection, and
 * that order decides whether the check at opening or the later call has to notice. They then
 * compare the number and words of the DbError, or the exit code and messages of an export. Two
 * further tests give odd but valid input, in folder names and in an author's name, and expect it
 * to work.
 */
#include "TestSupport.h"

#include "catalogue/CatalogueData.h"
#include "catalogue/ReportExport.h"
#include "catalogue/SearchStatement.h"
#include "exchange/BookCsv.h"
#include "exchange/CatalogueCsv.h"
#include "store/CatalogueShape.h"
#include "store/CurrentCatalogue.h"
#include "store/DataEnvironment.h"
#include "store/DbError.h"
#include "store/Recordset.h"
#include "store/RowStream.h"
#include "store/Schema.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>
#include <QtTest>

#include <functional>

using TestSupport::damageMiddle;
using TestSupport::fillBooks;
using TestSupport::TempCatalogue;

namespace {

// Statements run on the file without the program's own checks.
void changeOutsideTheProgram(const QString& path, const QStringList& statements)
{
    {
        // The connection has a name of its own, so Qt's default connection is left alone. The
        // block around it matters: removeDatabase() warns that a connection is still in use if any
        // QSqlDatabase or QSqlQuery made from it is alive, so they must all be gone first.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("outside"));
        db.setDatabaseName(path);
        QVERIFY(db.open());
        // A column the history's triggers read cannot be dropped while they are there: another
        // program drops them first (the program makes them again at its next open).
        QStringList triggers;
        {
            // The names are collected and this query destroyed before the first drop, so no read
            // of sqlite_master is open while its rows are being removed.
            QSqlQuery found(db);
            QVERIFY(
                found.exec(QStringLiteral("select name from sqlite_master where name like 'trgHistory%'")));
            while (found.next())
                triggers << found.value(0).toString();
        }
        // as_const keeps the loop from detaching, and so copying, the list.
        for (const QString& trigger : std::as_const(triggers))
            QSqlQuery(db).exec(QStringLiteral("drop trigger ") + trigger);
        for (const QString& statement : statements) {
            QSqlQuery query(db);
            // The statements run in the order given, and a failure names the one that did not
            // work; a change that silently failed would leave the catalogue whole and the test
            // proving nothing.
            QVERIFY2(query.exec(statement), qPrintable(statement));
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("outside"));
}

// Gives back the export's exit code and collects in messages what it wrote. The arguments are the
// report's name, the catalogue's path and the path of the PDF; the tests here expect 1 for an
// export that was refused.
int runExport(const QStringList& arguments, QString* messages)
{
    QTextStream stream(messages);
    const int code = ReportExport::exportPdf(arguments, stream);
    stream.flush();
    return code;
}

// Points every connection name the environment knows at the test's catalogue, so no command can
// reach for another file whichever connection it uses. The caller owns the result.
std::unique_ptr<deTomekeep> environmentOn(const TempCatalogue& catalogue)
{
    auto environment = std::make_unique<deTomekeep>();
    for (const QString& name : deTomekeep::connectionNames())
        environment->setConnectionString(name, catalogue.connectionString());
    return environment;
}

} // namespace

// A test with a _data function runs once for each row, with a new file each time, so no change
// carries over from one row to the next.
class tst_integrity final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::initEnvironment(); }

    void damagedCatalogueIsRefusedAtOpen();
    void damagedCatalogueExportsNothing();
    void readsAfterOpenAreWholeOrDamage_data();
    void readsAfterOpenAreWholeOrDamage();
    void missingColumnIsRefusedAtOpen_data();
    void missingColumnIsRefusedAtOpen();
    void shapeChangedSinceAnEarlierOpenIsRefused_data();
    void shapeChangedSinceAnEarlierOpenIsRefused();
    void lockedCatalogueIsInUse();
    void pathsAreTakenAsGiven_data();
    void pathsAreTakenAsGiven();
    void storedNulSearchesAsText();
    void movedOrDeletedWhileOpenIsSaidSo_data();
    void movedOrDeletedWhileOpenIsSaidSo();
    void truncatedWhileOpenIsDamage_data();
    void truncatedWhileOpenIsDamage();
};

void tst_integrity::damagedCatalogueIsRefusedAtOpen()
{
    const TempCatalogue catalogue;
    // Enough books to make the file many pages long, so that its middle lies far from the header
    // at the start.
    fillBooks(catalogue, 3000);
    damageMiddle(catalogue.path());
    Connection connection(catalogue.connectionString());
    // Opening stands outside the try: it has to accept this file, since finding the damage is the
    // work of checkWhole().
    connection.open();
    try {
        CatalogueShape::checkWhole(connection);
        QFAIL("a damaged catalogue passed the check");
    } catch (const DbError& error) {
        QCOMPARE(error.number, int(DbError::Damaged));
        // The message must begin with these words and the full path, so the user learns at once
        // which file is meant.
        QVERIFY2(error.description.startsWith(
                     QStringLiteral("The catalogue %1 is damaged. ").arg(catalogue.path())),
                 qPrintable(error.description));
        // Without the engine's page numbers and codes.
        QVERIFY2(!error.description.contains(QStringLiteral("btree")), qPrintable(error.description));
        QVERIFY(error.description.contains(QStringLiteral("TomekeepBackUp.mdb")));
    }
}

void tst_integrity::damagedCatalogueExportsNothing()
{
    const TempCatalogue catalogue;
    fillBooks(catalogue, 3000);
    damageMiddle(catalogue.path());
    const QString out = catalogue.folder() + QStringLiteral("/title.pdf");
    QString messages;
    QCOMPARE(runExport({QStringLiteral("title"), catalogue.path(), out}, &messages), 1);
    QVERIFY2(messages.contains(QStringLiteral("is damaged")), qPrintable(messages));
    // A refused export leaves no PDF behind, since one holding only part of the books could be
    // taken for the whole list.
    QVERIFY(!QFile::exists(out));
}

void tst_integrity::readsAfterOpenAreWholeOrDamage_data()
{
    using Read = std::function<void(Connection&, const TempCatalogue&)>;
    // Each row is a function given a connection already open and the catalogue it belongs to. Rows
    // that ignore the connection go through an environment, which reaches the file by its
    // connection string.
    QTest::addColumn<Read>("read");
    QTest::newRow("recordset") << Read([](Connection& connection, const TempCatalogue&) {
        Recordset books;
        books.open(QStringLiteral("select * from tblBook order by BookID"), connection);
    });
    QTest::newRow("listing") << Read([](Connection&, const TempCatalogue& catalogue) {
        auto environment = environmentOn(catalogue);
        CatalogueReports::prepareListing(CatalogueReports::Listing::ByTitle, *environment,
                                         catalogue.connectionString());
    });
    // Their child rows are read on connections of their own, in other threads.
    QTest::newRow("book details") << Read(
        [](Connection&, const TempCatalogue& catalogue) { environmentOn(catalogue)->bookDetails(); });
    QTest::newRow("topic listing") << Read([](Connection&, const TempCatalogue& catalogue) {
        auto environment = environmentOn(catalogue);
        CatalogueReports::prepareListing(CatalogueReports::Listing::ByTopic, *environment,
                                         catalogue.connectionString());
    });
    // Read on threads of their own and handed over as they come: the failure comes across.
    QTest::newRow("listing as it is read") << Read([](Connection&, const TempCatalogue& catalogue) {
        RowSet rows;
        // The environment is a temporary that lives until the end of this statement, so the stream
        // has to be emptied within it. takeAllInto() is also where a failure on the reading thread
        // must come out.
        environmentOn(catalogue)->streamCommand(QStringLiteral("cmdReport1"))->takeAllInto(rows);
    });
    QTest::newRow("topic listing as it is read") << Read([](Connection&, const TempCatalogue& catalogue) {
        RowSet rows;
        environmentOn(catalogue)->streamByTopicDescription()->takeAllInto(rows);
    });
    QTest::newRow("label table") << Read(
        [](Connection& connection, const TempCatalogue&) { CatalogueReports::fillLabelTable(connection); });
    QTest::newRow("books as CSV") << Read([](Connection& connection, const TempCatalogue& catalogue) {
        // The text is not looked at: the test accepts only a thrown DbError, so damage that was
        // merely described here would count as a read passed as whole. The same holds for the
        // whole catalogue's export.
        QString error;
        BookCsv::write(connection, QDir(catalogue.folder()).filePath(QStringLiteral("books.csv")), &error);
    });
    QTest::newRow("whole catalogue as CSV") << Read([](Connection& connection,
                                                       const TempCatalogue& catalogue) {
        QString error;
        CatalogueCsv::exportTo(connection, QDir(catalogue.folder()).filePath(QStringLiteral("csv")), &error);
    });
}

// The file goes bad while the catalogue is open: no read passes off what it got as all.
void tst_integrity::readsAfterOpenAreWholeOrDamage()
{
    using Read = std::function<void(Connection&, const TempCatalogue&)>;
    QFETCH(Read, read);
    const TempCatalogue catalogue;
    fillBooks(catalogue, 3000);
    Connection connection(catalogue.connectionString());
    // Opened while the file is still whole, so the checks made at opening find nothing wrong and
    // only the read itself can notice the damage done next.
    connection.open();
    damageMiddle(catalogue.path());
    try {
        read(connection, catalogue);
        QFAIL("a read of a damaged file passed as whole");
    } catch (const DbError& error) {
        QCOMPARE(error.number, int(DbError::Damaged));
        QVERIFY2(error.description.contains(QStringLiteral("is damaged")), qPrintable(error.description));
    }
}

namespace {

// Changes that take from a catalogue what the program reads, with the refusal each gives.
void addShapeChanges()
{
    // The change is one or more SQL statements, split at each semicolon by the tests, so no
    // statement here may contain one. The second column is the part of the refusal that names what
    // is missing; a stored query is called a table there too.
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("missing");
    // The stored queries that read the price go first: SQLite renames nothing they read.
    QTest::newRow("book price") << "drop view qryReport01;drop view qryReport02;drop view qryReport03;"
                                   "drop view qryBookLabel01;"
                                   "alter table tblBook rename column BookPrice to Price"
                                << "the column tblBook.BookPrice";
    QTest::newRow("author notes") << "alter table tblAuthor drop column AuthorNotes"
                                  << "the column tblAuthor.AuthorNotes";
    QTest::newRow("stored query") << "drop view qryReport01"
                                  << "the table qryReport01";
}

} // namespace

void tst_integrity::missingColumnIsRefusedAtOpen_data()
{
    addShapeChanges();
}

void tst_integrity::missingColumnIsRefusedAtOpen()
{
    QFETCH(QString, change);
    QFETCH(QString, missing);
    const TempCatalogue catalogue;
    // The book price row, for example, splits into five statements: four drops and then the rename
    // that they make possible.
    changeOutsideTheProgram(catalogue.path(), change.split(u';'));
    Connection connection(catalogue.connectionString());
    try {
        connection.open();
        QFAIL("a catalogue without what the program reads was opened");
    } catch (const DbError& error) {
        QCOMPARE(error.number, int(DbError::InvalidFormat));
        QCOMPARE(error.description, QStringLiteral("'%1' is not a Tomekeep catalogue: %2 is missing.")
                                        .arg(catalogue.path(), missing));
    }
    // Declared outside the try, the connection can still be asked after the error: a refused
    // opening must leave it closed and not half open.
    QVERIFY(!connection.isOpen());
}

void tst_integrity::shapeChangedSinceAnEarlierOpenIsRefused_data()
{
    // This call adds the columns as well as the shared rows, so it has to come before the row
    // added below. That row's empty second value tells the test to expect SQLite's own error and
    // not a missing part.
    addShapeChanges();
    // A stored query reading a table the file lacks fails as SQLite reads its columns.
    QTest::newRow("stored query of no table")
        << "drop view qryReport01;create view qryReport01 as select * from tblNowhere" << QString();
}

// A shape that passed is not checked again, but the same file changed afterwards (by another
// program, or replaced by another file) is checked afresh, and a refusal is given every time.
void tst_integrity::shapeChangedSinceAnEarlierOpenIsRefused()
{
    QFETCH(QString, change);
    QFETCH(QString, missing);
    const TempCatalogue catalogue;
    const TempCatalogue twin;
    // The catalogue is opened twice, so the second opening can rely on the first one's check, and
    // its twin once. All three must succeed before anything is changed.
    for (const TempCatalogue* whole : {&catalogue, &catalogue, &twin}) {
        Connection connection(whole->connectionString());
        connection.open();
        QVERIFY(connection.isOpen());
    }
    changeOutsideTheProgram(catalogue.path(), change.split(u';'));
    // The second attempt shows that the first refusal was not remembered as a check that had been
    // passed.
    for (int attempt = 0; attempt < 2; ++attempt) {
        Connection connection(catalogue.connectionString());
        try {
            connection.open();
            QFAIL("a catalogue changed since it was last opened was taken as it was");
        } catch (const DbError& error) {
            // With nothing named as missing, the failure is SQLite's, met when it reads the
            // columns of a view whose table does not exist. It comes as an Operation error in
            // SQLite's words, and not as a refusal of the file's format.
            if (missing.isEmpty()) {
                QCOMPARE(error.number, int(DbError::Operation));
                QVERIFY2(error.description.contains(QStringLiteral("no such table: main.tblNowhere")),
                         qPrintable(error.description));
            } else {
                QCOMPARE(error.number, int(DbError::InvalidFormat));
                QCOMPARE(error.description, QStringLiteral("'%1' is not a Tomekeep catalogue: %2 is missing.")
                                                .arg(catalogue.path(), missing));
            }
        }
        QVERIFY(!connection.isOpen());
    }
    // The twin was not touched, so the refusals of one file must not spill over to another with
    // the same shape.
    Connection unchanged(twin.connectionString());
    unchanged.open();
    QVERIFY(unchanged.isOpen());
}

void tst_integrity::lockedCatalogueIsInUse()
{
    const TempCatalogue catalogue;
    catalogue.addBook(QStringLiteral("Emma"));
    auto holder = catalogue.connect();
    // Declared after the connection it runs on, so it is destroyed first.
    QSqlQuery lock(holder->database());
    // In SQLite's rollback-journal mode an exclusive transaction keeps out readers as well as
    // writers, so the export cannot even read the tables.
    QVERIFY(lock.exec(QStringLiteral("BEGIN EXCLUSIVE")));
    const QString out = catalogue.folder() + QStringLiteral("/title.pdf");
    QString messages;
    QCOMPARE(runExport({QStringLiteral("title"), catalogue.path(), out}, &messages), 1);
    QVERIFY2(messages.contains(QStringLiteral("is in use by another program")), qPrintable(messages));
    // A file that cannot be read for the moment must not be mistaken for one of the wrong kind:
    // the user only has to close the other program.
    QVERIFY(!messages.contains(QStringLiteral("not a Tomekeep catalogue")));
    lock.exec(QStringLiteral("ROLLBACK"));
}

void tst_integrity::pathsAreTakenAsGiven_data()
{
    QTest::addColumn<QString>("folder");
    // These names hold characters that could be taken for part of a connection string: a semicolon
    // between settings, a blank that might be trimmed, and a whole second setting that would lead
    // to another file.
    QTest::newRow("semicolon") << "bad/semi;colon";
    QTest::newRow("leading blank") << " blank";
    QTest::newRow("looks like a setting") << "x;Data Source=elsewhere";
}

void tst_integrity::pathsAreTakenAsGiven()
{
    QFETCH(QString, folder);
    QTemporaryDir dir;
    // mkpath makes every level that is missing, which the first row needs with its folder inside a
    // folder.
    QVERIFY(QDir(dir.path()).mkpath(folder));
    const QString path = dir.filePath(folder + QStringLiteral("/Tomekeep2000.mdb"));
    Schema::createCatalogue(path, QStringLiteral("Odd Folder"));
    Connection connection(CurrentCatalogue::connectionStringFor(path));
    // The path must come back from the connection string exactly as it went in, before anything is
    // opened.
    QCOMPARE(connection.databasePath(), path);
    connection.open();
    // Reading back the name given at creation proves that the file opened is the one just made,
    // and not another at a path cut short.
    QSqlQuery name = connection.select(QStringLiteral("select CatalogueName from tblCatalogueControl"));
    QVERIFY(name.next());
    QCOMPARE(name.value(0).toString(), QStringLiteral("Odd Folder"));
}

// An author's name holding a NUL character, chosen from the search's lookup list.
void tst_integrity::storedNulSearchesAsText()
{
    const TempCatalogue catalogue;
    const int book = catalogue.addBook(QStringLiteral("Emma"));
    // Nine characters, of which the fourth is a NUL and the eighth a quote. The statement built
    // from it must neither stop at the first nor have its text closed early by the second.
    const QString name = QStringLiteral("Aus") + QChar(0) + QStringLiteral("ten's");
    const int author = catalogue.addAuthor(QStringLiteral("Jane"), name);
    catalogue.exec(QStringLiteral("insert into tblBookAuthor (BookID, AuthorID) values (?, ?)"),
                   {book, author});
    SearchStatement::Criteria criteria;
    // Author is the only criterion set, so a hit can come only from matching this name.
    criteria.author.ticked = true;
    criteria.author.lookupText = name;
    auto connection = catalogue.connect();
    QSqlQuery hits = connection->select(SearchStatement::build(criteria));
    // Exactly one row is expected, with the book's number in its first column. A name cut off at
    // the NUL would not equal the stored one.
    QVERIFY(hits.next());
    QCOMPARE(hits.value(0).toInt(), book);
    QVERIFY(!hits.next());
}

// A file cut short under an open screen: the next change says the catalogue is damaged, not
// that its rows cannot be changed.
void tst_integrity::truncatedWhileOpenIsDamage_data()
{
    QTest::addColumn<qint64>("size");
    QTest::newRow("emptied") << qint64(0);
    // At SQLite's usual page size of 4096 bytes this leaves the first two pages: the header can
    // still be read, but the rows it leads to are gone. The other row leaves no header either.
    QTest::newRow("cut to two pages") << qint64(8192);
}

void tst_integrity::truncatedWhileOpenIsDamage()
{
    QFETCH(qint64, size);
    const TempCatalogue catalogue;
    fillBooks(catalogue, 3000);
    Connection connection(catalogue.connectionString());
    connection.open();
    Recordset books;
    books.open(QStringLiteral("select * from tblBook order by BookID"), connection);
    // The recordset must be standing on a row before the file is cut, or there would be nothing to
    // change.
    QVERIFY(!books.isEOF());
    QVERIFY(QFile::resize(catalogue.path(), size));
    // Both calls are inside the try, since the test does not mind which of them finds the damage,
    // only that the change is not taken as saved.
    try {
        books.setValue(QStringLiteral("BookNotes"), QStringLiteral("changed"));
        books.update();
        QFAIL("a change went into a file cut short");
    } catch (const DbError& error) {
        QCOMPARE(error.number, int(DbError::Damaged));
        QVERIFY2(error.description.contains(QStringLiteral("is damaged")), qPrintable(error.description));
    }
}

void tst_integrity::movedOrDeletedWhileOpenIsSaidSo_data()
{
    QTest::addColumn<bool>("deleted");
    QTest::newRow("moved") << false;
    QTest::newRow("deleted") << true;
}

// Not "read-only": the file is no longer where it was opened.
void tst_integrity::movedOrDeletedWhileOpenIsSaidSo()
{
    QFETCH(bool, deleted);
    TempCatalogue catalogue;
    Connection connection(catalogue.connectionString());
    connection.open();
    // On Unix an open file can be removed or renamed, and the connection keeps the file it had.
    // Without a check, a change could go into a file that nobody finds at its old path.
    if (deleted)
        QVERIFY(QFile::remove(catalogue.path()));
    else
        QVERIFY(QFile::rename(catalogue.path(), catalogue.path() + QStringLiteral(".moved")));
    try {
        connection.execute(QStringLiteral("insert into tblTopic (TopicDescription) values ('Poetry')"));
        QFAIL("a change was saved into a file that is gone");
    } catch (const DbError& error) {
        // One wording serves both rows, so the test expects the same message whether the file was
        // renamed or removed.
        QVERIFY2(error.description.contains(QStringLiteral("was moved or deleted while it was open")),
                 qPrintable(error.description));
        // SQLite reports a write to a database file that has moved with a code from its read-only
        // family, SQLITE_READONLY_DBMOVED. Passing on that general meaning would send the user
        // looking for a permission problem.
        QVERIFY2(!error.description.contains(QStringLiteral("read-only")), qPrintable(error.description));
    }
}

// Unlike the guiless form, this makes a GUI application object when the GUI modules are linked in,
// which Qt's fonts and painting rely on.
QTEST_MAIN(tst_integrity)
#include "tst_integrity.moc"
