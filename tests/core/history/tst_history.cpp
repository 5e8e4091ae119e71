/*
 * Runs writes against temporary catalogues and checks that the history kept in the same database
 * file describes them, takes them back and repeats them, comparing dumps of the catalogue from
 * before and after. A table of named write paths drives the broadest test; the others set up small
 * cases for descriptions, refusals, filters, pruning, restoring and triggers. The tests do not ask
 * for a write to be recorded: they go through SQL or the program's own functions and then read the
 * newest action back with History::nextUndo. The order of writes within a test therefore matters,
 * preparation included. Where another program is needed, TempCatalogue writes to the file beside
 * the test's own connection.
 */
#include "CatalogueDump.h"
#include "TestSupport.h"

#include "backup/Backups.h"
#include "catalogue/CollectionFigures.h"
#include "exchange/CatalogueCsv.h"
#include "exchange/CsvExchange.h"
#include "history/History.h"
#include "history/HistoryTables.h"
#include "loans/Loans.h"
#include "loans/WishList.h"
#include "lookup/LookupMatch.h"
#include "lookup/MissingDetails.h"
#include "pictures/BookPictures.h"
#include "store/Connection.h"
#include "store/OwnFields.h"
#include "store/Recordset.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

#include <functional>

using TestSupport::TempCatalogue;
using Dump = QMap<QString, QStringList>;

namespace {

// One write path of the program, as its window or command runs it.
struct WritePath
{
    // Becomes the name of the test's data row, so a failing path can be told from the others and
    // run alone.
    const char* name;
    // Has to leave exactly one action behind. The test undoes only the newest, so a path that
    // recorded two would not get back to the dump taken before it.
    std::function<void(Connection&)> run;
    // What the catalogue needs before the path runs (a picture, a loan), as actions of their own.
    std::function<void(Connection&)> prepare = {};
};

// min() gives one row even for an empty table, holding NULL, so the result would then be 0. As
// long as the lowest book stays, prepare and run reach the same one by calling this separately.
qint64 firstBook(const Connection& catalogue)
{
    QSqlQuery found = catalogue.select(QStringLiteral("SELECT min(BookID) FROM tblBook"));
    found.next();
    return found.value(0).toLongLong();
}

// The ORDER BY makes the choice repeatable: the deletion path calls this once in prepare and again
// in run, and both must land on the same book. With no such book there is no row to read and the
// result is 0.
qint64 bookWithLinks(const Connection& catalogue)
{
    QSqlQuery found = catalogue.select(QStringLiteral(
        "SELECT b.BookID FROM tblBook b WHERE EXISTS (SELECT 1 FROM tblBookAuthor a WHERE a.BookID = "
        "b.BookID)"
        " AND EXISTS (SELECT 1 FROM tblBookTopic t WHERE t.BookID = b.BookID) ORDER BY b.BookID LIMIT 1"));
    found.next();
    return found.value(0).toLongLong();
}

// A CSV file of two books beside the catalogue, for the command line's import.
QString booksFile(const Connection& catalogue)
{
    const QString path = QFileInfo(catalogue.databasePath()).dir().filePath(QStringLiteral("books.csv"));
    QFile file(path);
    // The path is returned whether or not the file could be opened; callers learn of it from
    // importCsv's result, which they compare with 0.
    if (file.open(QIODevice::WriteOnly))
        file.write("Title,Author,Price\nThe Moonstone,Wilkie Collins,12.50\nArmadale,Wilkie Collins,8\n");
    return path;
}

BookPictures::Prepared samplePicture()
{
    QImage image(40, 60, QImage::Format_RGB32);
    // A new QImage has uninitialised pixels, so the fill is what makes the picture the same on
    // each call.
    image.fill(Qt::darkRed);
    QString reason;
    return *BookPictures::prepareImage(image, &reason);
}

// Built once and kept for the whole run, so the reference stays valid and an index means the same
// path in the data function and in the test. A path added here becomes a test row without further
// work.
const QList<WritePath>& writePaths()
{
    static const QList<WritePath> paths{
        {"book saved on the book screen",
         [](Connection& c) {
             // Goes through a Recordset instead of an SQL update: one row is opened, two fields
             // are set and a single update() writes both, which should make one action.
             Recordset books;
             books.open(QStringLiteral("select * from tblBook where BookID = %1").arg(firstBook(c)), c);
             books.setValue(QStringLiteral("BookPrice"), 475.0);
             books.setValue(QStringLiteral("BookNotes"), QStringLiteral("Rebound"));
             books.update();
         }},
        {"book added with an author",
         [](Connection& c) {
             // The transaction is what joins the two inserts into one action; run separately they
             // would make two, and one undo would leave the book without its author.
             c.inTransaction([&] {
                 c.execute(QStringLiteral(
                     "insert into tblBook (BookDescription, BookPublisherId) values ('New', 1)"));
                 // last_insert_rowid() must be read straight after the book's insert. History
                 // triggers that write rows of their own do not disturb it, as SQLite puts the
                 // value back when a trigger ends.
                 c.execute(
                     QStringLiteral("insert into tblBookAuthor (BookID, AuthorID)"
                                    " values (last_insert_rowid(), (select min(AuthorID) from tblAuthor))"));
             });
         }},
        {"book deleted with its links, pictures and loan",
         [](Connection& c) {
             // The statement names only the book. What goes with it has to be recorded under the
             // same action, or undo would bring the book back bare.
             c.execute(QStringLiteral("delete from tblBook where BookID = ?"), {bookWithLinks(c)});
         },
         [](Connection& c) {
             // Adds the picture and the loan to the book that run will delete. Neither touches
             // author or topic links, so bookWithLinks gives the same answer there.
             const qint64 book = bookWithLinks(c);
             BookPictures::add(c, book, samplePicture());
             Loans::lend(c, book, Loans::addBorrower(c, QStringLiteral("Ann")), QDate(2026, 1, 2), {});
         }},
        {"author linked",
         [](Connection& c) {
             // Takes the highest author not yet linked to the book, so the insert cannot repeat an
             // existing link. The book's id is bound twice, once for each placeholder.
             c.execute(
                 QStringLiteral("insert into tblBookAuthor (BookID, AuthorID) select ?, max(AuthorID) from"
                                " tblAuthor where AuthorID not in (select AuthorID from tblBookAuthor where"
                                " BookID = ?)"),
                 {firstBook(c), firstBook(c)});
         }},
        {"topic unlinked",
         [](Connection& c) {
             // Picks the link by rowid to remove exactly one, where a book or topic id alone could
             // match several.
             c.execute(QStringLiteral(
                 "delete from tblBookTopic where rowid = (select min(rowid) from tblBookTopic)"));
         }},
        {"author renamed",
         [](Connection& c) {
             c.execute(QStringLiteral("update tblAuthor set AuthorSurname = 'Renamed' where AuthorID ="
                                      " (select min(AuthorID) from tblAuthor)"));
         }},
        {"publisher added",
         [](Connection& c) {
             c.execute(QStringLiteral("insert into tblPublisher (PublisherName) values ('Folio')"));
         }},
        {"topic deleted with its links",
         [](Connection& c) {
             // The topic is chosen from tblBookTopic, not tblTopic, so it is certain to have a
             // link that the undo must restore as well.
             c.execute(QStringLiteral(
                 "delete from tblTopic where TopicID = (select min(TopicID) from tblBookTopic)"));
         }},
        {"prices raised", [](Connection& c) { CollectionFigures::applyIncrease(c, 5); }},
        {"picture added", [](Connection& c) { BookPictures::add(c, firstBook(c), samplePicture()); }},
        {"book lent",
         [](Connection& c) {
             // first() needs a list that is not empty, which is why prepare adds a borrower
             // beforehand.
             Loans::lend(c, firstBook(c), Loans::borrowers(c).first().id, QDate(2026, 3, 1),
                         QDate(2026, 4, 1));
         },
         [](Connection& c) { Loans::addBorrower(c, QStringLiteral("Bob")); }},
        {"book returned",
         [](Connection& c) {
             // Dereferences the open loan of the book, which is there because prepare lent the
             // same book.
             Loans::giveBack(c, Loans::currentLoanOf(c, firstBook(c))->id, QDate(2026, 3, 9));
         },
         [](Connection& c) {
             Loans::lend(c, firstBook(c), Loans::addBorrower(c, QStringLiteral("Bob")), QDate(2026, 3, 1),
                         {});
         }},
        {"wish saved",
         [](Connection& c) {
             WishList::Wish wish;
             wish.title = QStringLiteral("Dombey and Son");
             WishList::save(c, wish);
         }},
        {"own field added",
         [](Connection& c) { OwnFields::add(c, QStringLiteral("Shelf"), BookFields::Kind::Text); }},
        {"own field removed with its values",
         [](Connection& c) { OwnFields::remove(c, OwnFields::read(c).first()); },
         [](Connection& c) {
             // The column's name is known only from the definition that add returns. It is put
             // into the statement as text because SQL cannot bind a column name, while the book's
             // id is bound. The value gives the removal something to lose.
             const OwnFields::Definition field =
                 OwnFields::add(c, QStringLiteral("Box"), BookFields::Kind::Text);
             c.execute(QStringLiteral("update tblBook set %1 = 'A1' where BookID = ?").arg(field.column),
                       {firstBook(c)});
         }},
        {"owner's details",
         [](Connection& c) {
             c.execute(QStringLiteral("update tblCatalogueControl set Surname = 'Collector'"));
         }},
        {"lookup accepted",
         [](Connection& c) {
             // The proposal is filled in by hand, so this path tries apply alone; the missing
             // details path below gets its proposal from LookupMatch::propose.
             LookupMatch::Proposal proposal;
             LookupMatch::Author author;
             author.name.forenames = QStringLiteral("Wilkie");
             author.name.surname = QStringLiteral("Collins");
             proposal.authors << author;
             proposal.publisher = {QStringLiteral("Chapman"), QStringLiteral("London"), 0};
             proposal.topics << LookupMatch::Topic{QStringLiteral("Mystery"), 0};
             LookupMatch::apply(c, proposal, firstBook(c));
         }},
        {"books imported by the command line",
         [](Connection& c) {
             QString errors;
             QTextStream stream(&errors);
             // The import is given file paths, as on a command line, and not the connection, so
             // its action has to be found through the file. A failing QCOMPARE returns from this
             // lambda only; the test carries on with the failure recorded.
             QCOMPARE(CsvExchange::importCsv({booksFile(c), c.databasePath()}, stream), 0);
         }},
        {"missing details filled in",
         [](Connection& c) {
             MissingDetails::Book book;
             book.id = firstBook(c);
             BookFacts found;
             // The title is among the facts but not among the fields passed to apply, which asks
             // for year, pages, authors and publisher only.
             found.title = QStringLiteral("Found");
             found.year = 1853;
             found.pages = 989;
             found.authors << QStringLiteral("Charles Dickens");
             found.publisher = QStringLiteral("Bradbury");
             LookupMatch::Proposal proposal = LookupMatch::propose(c, found);
             MissingDetails::apply(c, book, found, proposal,
                                   {MissingDetails::Field::Year, MissingDetails::Field::Pages,
                                    MissingDetails::Field::Authors, MissingDetails::Field::Publisher});
         },
         [](Connection& c) {
             // Clears year and pages in all books, so that the first one has gaps for run to fill.
             // This is part of the starting state and must still hold after the undo.
             c.execute(QStringLiteral("update tblBook set BookWhenPublished = 0, BookPagesText = 0"));
         }},
    };
    return paths;
}

// Gives 0 when there is nothing to undo, so that an action recorded in an empty history still
// compares as newer than the id read before it.
qint64 latestAction(const Connection& catalogue)
{
    const std::optional<History::Action> next = History::nextUndo(catalogue);
    return next ? next->id : 0;
}

// A CSV file of `count` books, each with two authors and two topics of a few shared ones.
QString largeBooksFile(const Connection& catalogue, int count)
{
    const QString path = QFileInfo(catalogue.databasePath()).dir().filePath(QStringLiteral("large.csv"));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        file.write("Title,Authors,Topics,Publisher,Price\n");
        // The remainders spread shared names over the books, and the offsets 50 and 10 keep the
        // two authors, and the two topics, of a book apart. Book 700 reads: Volume 700 of Tales,
        // Writer3;Writer62, Subject0;Subject10, House1, 71. The price runs from 1 to 90 and is
        // never 0.
        for (int i = 0; i < count; ++i)
            file.write(QStringLiteral("Volume %1 of Tales,Writer%2;Writer%3,Subject%4;Subject%5,House%6,%7\n")
                           .arg(i)
                           .arg(i % 41)
                           .arg(i % 43 + 50)
                           .arg(i % 7)
                           .arg(i % 5 + 10)
                           .arg(i % 3)
                           .arg(i % 90 + 1)
                           .toUtf8());
    }
    return path;
}

// The word index's rows, as the quick filter reads them.
QStringList wordIndex(const Connection& catalogue)
{
    // Ordered by rowid so that two readings can be compared as plain lists; a row that came back
    // under another rowid could then show up as a difference in order.
    QSqlQuery found = catalogue.select(QStringLiteral("SELECT * FROM tblBookSearch ORDER BY rowid"));
    QStringList rows;
    while (found.next()) {
        QStringList values;
        // Counts the columns from the record itself, so the comparison takes in whatever columns
        // the index table has.
        for (int i = 0; i < found.record().count(); ++i)
            values << found.value(i).toString();
        rows << values.join(u'|');
    }
    return rows;
}

} // namespace

// Qt Test calls the private slots in the order declared, initTestCase first, and a slot ending in
// _data supplies the rows for the one it is named after. Each test makes its own TempCatalogue, so
// none depends on what another left behind.
class tst_history final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::initEnvironment(); }
    void everyPathIsUndoneAndRedoneRowForRow_data();
    void everyPathIsUndoneAndRedoneRowForRow();
    void descriptionsSayWhatChanged();
    void everyKindOfRecordIsDescribed_data();
    void everyKindOfRecordIsDescribed();
    void undoRefusedWhenAnotherProgramChangedTheRows_data();
    void undoRefusedWhenAnotherProgramChangedTheRows();
    void undoRefusedWhenALaterChangeDependsOnIt();
    void deletedBookIsRestoredWithItsLinksAndPictures();
    void oldHistoryIsPruned();
    void actionsAreFilteredByBookKindAndDay();
    void wholeCatalogueReadFromAFolderIsUndone();
    void largeImportIsUndoneRowForRowWithItsWords();
    void largeUndoRefusedWhenAnotherProgramChangedOneOfItsRows();
    void restoreIsInTheRestoredHistory();
    void triggersFollowTheTables();
};

// Only the position in writePaths() travels in the row; the test fetches the functions by it.
void tst_history::everyPathIsUndoneAndRedoneRowForRow_data()
{
    QTest::addColumn<int>("path");
    for (int i = 0; i < writePaths().size(); ++i)
        QTest::newRow(writePaths()[i].name) << i;
}

// Does, undoes, redoes and undoes again over three connections, each closed before the next opens,
// so nothing held in memory by the first can help the later steps.
void tst_history::everyPathIsUndoneAndRedoneRowForRow()
{
    QFETCH(int, path);
    const WritePath& write = writePaths()[path];
    TempCatalogue catalogue(TempCatalogue::Demo);
    Dump before;
    Dump after;
    qint64 done = 0;
    {
        auto connection = catalogue.connect();
        if (write.prepare)
            write.prepare(*connection);
        // Dumped after prepare, whose own actions belong to the starting state: undoing the path
        // must leave the picture, loan or field made there in place.
        before = TestSupport::dumpCatalogue(*connection);
        const qint64 last = latestAction(*connection);
        write.run(*connection);
        done = latestAction(*connection);
        // Without this check a path that recorded nothing would go unnoticed, as the newest action
        // would be an older one and the undo below would take back the wrong change.
        QVERIFY2(done > last, "the path left no action in the history");
        after = TestSupport::dumpCatalogue(*connection);
        // A path that changed nothing would pass the comparisons below without proving anything.
        QVERIFY(after != before);
        QVERIFY(!History::action(*connection, done)->description.isEmpty());
    }
    {
        // Across a restart: the history is in the file.
        auto connection = catalogue.connect();
        const History::Check check = History::canUndo(*connection, done);
        QVERIFY2(check.possible, qPrintable(check.reason + check.conflicts.join(u'\n')));
        History::undo(*connection, done);
        QString difference = TestSupport::firstDifference(before, TestSupport::dumpCatalogue(*connection));
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
        // The action to redo is asked for, not assumed to carry the id in done.
        const std::optional<History::Action> redo = History::nextRedo(*connection);
        QVERIFY(redo);
        History::redo(*connection, redo->id);
        difference = TestSupport::firstDifference(after, TestSupport::dumpCatalogue(*connection));
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }
    {
        auto connection = catalogue.connect();
        // A redone change must be open to undo again. Its id is read afresh here too, so the test
        // holds however redo records itself.
        const std::optional<History::Action> again = History::nextUndo(*connection);
        QVERIFY(again);
        History::undo(*connection, again->id);
        const QString difference =
            TestSupport::firstDifference(before, TestSupport::dumpCatalogue(*connection));
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }
}

// Each check directly follows its write, because nextUndo shows only the newest action. Writes
// without a check, such as adding the second author, still make actions of their own but are
// passed over.
void tst_history::descriptionsSayWhatChanged()
{
    TempCatalogue catalogue;
    const int book = catalogue.addBook("Bleak House", 450);
    const int author = catalogue.addAuthor("Charles", "Dickens");
    const int topic = catalogue.addTopic("Novels");
    auto connection = catalogue.connect();
    connection->execute("update tblBook set BookPrice = 475 where BookID = ?", {book});
    QCOMPARE(History::nextUndo(*connection)->description,
             QStringLiteral("Changed the price of 'Bleak House' from £450.00 to £475.00"));
    QCOMPARE(History::nextUndo(*connection)->name, QStringLiteral("Change the price of 'Bleak House'"));
    QCOMPARE(History::nextUndo(*connection)->bookId, book);
    connection->execute("insert into tblBookAuthor values (?, ?)", {book, author});
    QCOMPARE(History::nextUndo(*connection)->description,
             QStringLiteral("Linked the author 'Charles Dickens' to 'Bleak House'"));
    // This topic link and the second author below are there for the deletion's text, which counts
    // 2 author links and 1 topic link.
    connection->execute("insert into tblBookTopic values (?, ?)", {book, topic});
    const int second = catalogue.addAuthor("Wilkie", "Collins");
    connection->execute("insert into tblBookAuthor values (?, ?)", {book, second});
    connection->execute("delete from tblBook where BookID = ?", {book});
    // Copied out, so that the three checks look at the same action.
    const History::Action deleted = *History::nextUndo(*connection);
    QCOMPARE(deleted.description, QStringLiteral("Deleted 'Bleak House' with 2 author and 1 topic links"));
    QCOMPARE(deleted.name, QStringLiteral("Delete 'Bleak House'"));
    QCOMPARE(deleted.kind, History::Kind::Book);
    // The only book has just been deleted, so another is needed for the increase to work on; it is
    // the 1 book of the expected text.
    catalogue.addBook("Middlemarch", 10);
    CollectionFigures::applyIncrease(*connection, 5);
    const History::Action raised = *History::nextUndo(*connection);
    QCOMPARE(raised.kind, History::Kind::Revaluation);
    QCOMPARE(raised.description, QStringLiteral("Raised all prices by 5%: 1 book"));
    QCOMPARE(raised.name, QStringLiteral("Raise All Prices by 5%"));
    // Compactly: one row for every price, not a copy of each book.
    QCOMPARE(raised.rows, 1);
}

// The number is a position in the list of writes inside the test, so the rows here and the
// functions there must keep the same order. The kind is carried and compared as an int.
void tst_history::everyKindOfRecordIsDescribed_data()
{
    QTest::addColumn<int>("write");
    QTest::addColumn<QString>("description");
    QTest::addColumn<int>("kind");
    QTest::newRow("author added") << 0 << "Added the author 'Charles Dickens'" << int(History::Kind::Author);
    QTest::newRow("publisher renamed")
        << 1 << "Changed the name of the publisher 'Folio'" << int(History::Kind::Publisher);
    QTest::newRow("book lent") << 2 << "Lent 'Bleak House' to Ann" << int(History::Kind::Loan);
    QTest::newRow("book returned") << 3 << "'Bleak House' was returned by Ann" << int(History::Kind::Loan);
    QTest::newRow("picture added") << 4 << "Added a picture to 'Bleak House'" << int(History::Kind::Picture);
    QTest::newRow("wish added") << 5 << "Added 'Sanditon' on the wish list" << int(History::Kind::Wish);
    QTest::newRow("own field added") << 6 << "Added the book field 'Shelf'" << int(History::Kind::Field);
    QTest::newRow("own field removed")
        << 7 << "Removed the book field 'Shelf' with its values" << int(History::Kind::Field);
    QTest::newRow("books imported") << 8 << "Imported 2 books" << int(History::Kind::Import);
    // The expected text counts the picture and does not mention the loan, though the book is out
    // when it is deleted.
    QTest::newRow("book deleted while lent")
        << 9 << "Deleted 'Bleak House' with 1 picture" << int(History::Kind::Book);
    QTest::newRow("many rows of a path without a name")
        << 10 << "Added 2 topics" << int(History::Kind::Topic);
}

void tst_history::everyKindOfRecordIsDescribed()
{
    QFETCH(int, write);
    QFETCH(QString, description);
    QFETCH(int, kind);
    TempCatalogue catalogue;
    const int book = catalogue.addBook("Bleak House", 450);
    // The name that the publisher write corrects to 'Folio'; its update finds the row by this
    // spelling.
    catalogue.addPublisher("Folo");
    auto connection = catalogue.connect();
    const qint64 ann = Loans::addBorrower(*connection, "Ann");
    // The functions capture the local variables by reference and just one of them runs for each
    // row, so the setup above has to serve them all.
    const QList<std::function<void()>> writes{
        [&] { catalogue.addAuthor("Charles", "Dickens"); },
        [&] {
            connection->execute(
                "update tblPublisher set PublisherName = 'Folio' where PublisherName = 'Folo'");
        },
        [&] { Loans::lend(*connection, book, ann, QDate(2026, 1, 2), {}); },
        [&] {
            // Makes two actions, the loan and the return; only the return is the newest and gets
            // checked.
            Loans::lend(*connection, book, ann, QDate(2026, 1, 2), {});
            Loans::giveBack(*connection, Loans::currentLoanOf(*connection, book)->id, QDate(2026, 1, 9));
        },
        [&] { BookPictures::add(*connection, book, samplePicture()); },
        [&] {
            WishList::Wish wish;
            wish.title = "Sanditon";
            WishList::save(*connection, wish);
        },
        [&] { OwnFields::add(*connection, "Shelf", BookFields::Kind::Text); },
        [&] { OwnFields::remove(*connection, OwnFields::add(*connection, "Shelf", BookFields::Kind::Text)); },
        [&] {
            QString errors;
            QTextStream stream(&errors);
            QCOMPARE(CsvExchange::importCsv({booksFile(*connection), catalogue.path()}, stream), 0);
        },
        [&] {
            BookPictures::add(*connection, book, samplePicture());
            Loans::lend(*connection, book, ann, QDate(2026, 1, 2), {});
            connection->execute("delete from tblBook where BookID = ?", {book});
        },
        [&] {
            // In one transaction the two inserts are one action, described by a count. Apart, the
            // newest action would cover 'London' alone.
            connection->inTransaction([&] {
                connection->execute("insert into tblTopic (TopicDescription) values ('Law')");
                connection->execute("insert into tblTopic (TopicDescription) values ('London')");
            });
        },
    };
    writes[write]();
    const History::Action action = *History::nextUndo(*connection);
    QCOMPARE(action.description, description);
    QCOMPARE(int(action.kind), kind);
}

void tst_history::undoRefusedWhenAnotherProgramChangedTheRows_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("a save") << "update tblBook set BookPrice = 475 where BookDescription = 'Bleak House'";
    QTest::newRow("a revaluation, recorded compactly") << QString();
}

// Covers both ways a price change is recorded, row by row and as a single row for a whole
// revaluation. Either must notice that one book no longer has the price the action gave it.
void tst_history::undoRefusedWhenAnotherProgramChangedTheRows()
{
    QFETCH(QString, change);
    TempCatalogue catalogue;
    const int book = catalogue.addBook("Bleak House", 450);
    catalogue.addBook("Emma", 10);
    auto connection = catalogue.connect();
    // The row without a statement raises all prices by 5%, so 'Bleak House' stands at 472.50 when
    // the other program sets it to 480.
    if (change.isEmpty())
        CollectionFigures::applyIncrease(*connection, 5);
    else
        connection->execute(change);
    const qint64 done = History::nextUndo(*connection)->id;
    // Another program (a connection of its own) changes the book meanwhile.
    catalogue.exec("update tblBook set BookPrice = 480 where BookID = ?", {book});
    // Taken after the foreign change, so the refused undo has to leave the 480 in place along with
    // everything else.
    const Dump before = TestSupport::dumpCatalogue(*connection);
    const History::Check check = History::canUndo(*connection, done);
    QVERIFY(!check.possible);
    // The whole list is compared: in the revaluation 'Emma' was raised too but not touched since,
    // so it must not be named.
    QCOMPARE(check.conflicts, QStringList{"'Bleak House' was changed since: price is now £480.00"});
    try {
        History::undo(*connection, done);
        // Reached only if undo did not throw. QFAIL records the failure and returns, so the
        // handler below cannot swallow it.
        QFAIL("the undo was not refused");
    } catch (const DbError& error) {
        QVERIFY2(error.description.contains(check.conflicts.first()), qPrintable(error.description));
    }
    QCOMPARE(TestSupport::dumpCatalogue(*connection), before);
    // A refused undo must not mark the action as taken back, or it could no longer be offered once
    // the conflict is gone.
    QCOMPARE(History::action(*connection, done)->undoneBy, 0);
}

// The author added, then linked to a book by a later action: taking the author back would take
// the link with it.
void tst_history::undoRefusedWhenALaterChangeDependsOnIt()
{
    TempCatalogue catalogue;
    const int book = catalogue.addBook("Bleak House");
    auto connection = catalogue.connect();
    connection->execute(
        "insert into tblAuthor (AuthorFirstName, AuthorSurname) values ('Charles', 'Dickens')");
    const qint64 added = History::nextUndo(*connection)->id;
    connection->execute("insert into tblBookAuthor select ?, max(AuthorID) from tblAuthor", {book});
    // Holds both the author and the later link, and both must survive the refusal.
    const Dump before = TestSupport::dumpCatalogue(*connection);
    try {
        History::undo(*connection, added);
        QFAIL("the undo was not refused");
    } catch (const DbError& error) {
        QVERIFY2(error.description.contains("later changes depend on it"), qPrintable(error.description));
        QVERIFY2(error.description.contains("the author link of 'Bleak House'"),
                 qPrintable(error.description));
    }
    QCOMPARE(TestSupport::dumpCatalogue(*connection), before);
    QCOMPARE(History::action(*connection, added)->undoneBy, 0);
}

void tst_history::deletedBookIsRestoredWithItsLinksAndPictures()
{
    TempCatalogue catalogue(TempCatalogue::Demo);
    auto connection = catalogue.connect();
    // A book with both sorts of links, so that the comparisons below are not between empty lists.
    const qint64 book = bookWithLinks(*connection);
    BookPictures::add(*connection, book, samplePicture());
    const Dump before = TestSupport::dumpCatalogue(*connection);
    connection->execute("delete from tblBook where BookID = ?", {book});
    // Later changes elsewhere do not stand in the way.
    catalogue.addBook("Later");
    // The deletion is found while it stands, and no longer once the book is back, as the last
    // check shows.
    QVERIFY(History::deletionOf(*connection, book));
    History::restoreDeletedBook(*connection, book);
    Dump now = TestSupport::dumpCatalogue(*connection);
    // Compares the three tables one by one, because the book added after the deletion makes the
    // complete dumps differ.
    QCOMPARE(now.value("tblBookPicture"), before.value("tblBookPicture"));
    QCOMPARE(now.value("tblBookAuthor"), before.value("tblBookAuthor"));
    QCOMPARE(now.value("tblBookTopic"), before.value("tblBookTopic"));
    QVERIFY(!History::deletionOf(*connection, book));
}

void tst_history::oldHistoryIsPruned()
{
    TempCatalogue catalogue;
    catalogue.addBook("Old");
    catalogue.addBook("New");
    auto connection = catalogue.connect();
    // Backdates the first of the two actions, one for each book added, so that it falls before the
    // cutoff while the other stays within the kept days.
    catalogue.exec("update tblHistoryAction set ActionWhen = '2020-01-01T00:00:00.000Z'"
                   " where ActionID = (select min(ActionID) from tblHistoryAction)");
    QCOMPARE(History::sizeOf(*connection).actions, 2);
    // The cutoff lies keptDays() before now, and the result is the number of actions removed: 1 of
    // the 2.
    QCOMPARE(History::prune(*connection, QDateTime::currentDateTime().addDays(-History::keptDays())), 1);
    QCOMPARE(History::sizeOf(*connection).actions, 1);
    // Recorded rows must go together with their action; any left over would belong to no action
    // and could never be undone.
    QCOMPARE(catalogue
                 .scalar("select count(*) from tblHistoryRow where ActionID not in"
                         " (select ActionID from tblHistoryAction)")
                 .toInt(),
             0);
}

void tst_history::actionsAreFilteredByBookKindAndDay()
{
    TempCatalogue catalogue;
    const int bleak = catalogue.addBook("Bleak House", 450);
    const int emma = catalogue.addBook("Emma", 10);
    const int dickens = catalogue.addAuthor("Charles", "Dickens");
    auto connection = catalogue.connect();
    connection->execute("insert into tblBookAuthor values (?, ?)", {bleak, dickens});
    BookPictures::add(*connection, bleak, samplePicture());
    connection->execute("update tblBook set BookNotes = 'Fine' where BookID = ?", {emma});
    CollectionFigures::applyIncrease(*connection, 5);
    // Reads the list through the filter and keeps the texts only, in the order given, so the
    // checks also fix that order as newest first.
    const auto descriptions = [&](const History::Filter& filter) {
        QStringList list;
        for (const History::Action& action : History::actions(*connection, filter))
            list << action.description;
        return list;
    };
    History::Filter ofBleakHouse;
    ofBleakHouse.bookId = bleak;
    // The increase changed the price of 'Bleak House' too but is not listed: an action over all
    // prices is not tied to one book.
    QCOMPARE(descriptions(ofBleakHouse),
             (QStringList{"Added a picture to 'Bleak House'",
                          "Linked the author 'Charles Dickens' to 'Bleak House'", "Added 'Bleak House'"}));
    History::Filter books;
    books.kind = History::Kind::Book;
    QCOMPARE(descriptions(books),
             (QStringList{"Set the notes of 'Emma' to Fine", "Added 'Emma'", "Added 'Bleak House'"}));
    History::Filter today;
    today.day = QDate::currentDate();
    // Seven actions: two books, one author, the link, the picture, the notes and the increase.
    QCOMPARE(History::actions(*connection, today).size(), 7);
    today.day = QDate::currentDate().addDays(-1);
    QVERIFY(History::actions(*connection, today).isEmpty());
    // Page by page, newest first.
    History::Filter page;
    page.limit = 4;
    const QList<History::Action> first = History::actions(*connection, page);
    // olderThan leaves out the id it is given, so the second page starts after the last action of
    // the first: 4 actions, then the remaining 3.
    page.olderThan = first.last().id;
    const QList<History::Action> second = History::actions(*connection, page);
    QCOMPARE(first.size() + second.size(), 7);
    QVERIFY(second.first().id < first.last().id);
    // A revaluation's details: one line per book, its price before and after.
    const QList<History::FieldChange> prices = History::details(*connection, first.first().id);
    QCOMPARE(prices.size(), 2);
    QCOMPARE(prices.first().row, QStringLiteral("'Bleak House'"));
    QCOMPARE(prices.first().before, QStringLiteral("£450.00"));
    QCOMPARE(prices.first().after, QStringLiteral("£472.50"));
}

// Source and target start with different own fields, a text 'Shelf' and a flag 'Box', so undo and
// redo must cope with a change of columns in tblBook and not only of rows.
void tst_history::wholeCatalogueReadFromAFolderIsUndone()
{
    const TempCatalogue demo(TempCatalogue::Demo);
    QTemporaryDir folder;
    {
        auto source = demo.connect();
        OwnFields::add(*source, "Shelf", BookFields::Kind::Text);
        QString error;
        QVERIFY2(CatalogueCsv::exportTo(*source, folder.path(), &error), qPrintable(error));
    }
    TempCatalogue catalogue;
    auto connection = catalogue.connect();
    OwnFields::add(*connection, "Box", BookFields::Kind::Flag);
    const Dump before = TestSupport::dumpCatalogue(*connection);
    QString error;
    QVERIFY2(CatalogueCsv::importFrom(*connection, folder.path(), &error), qPrintable(error));
    const History::Action read = *History::nextUndo(*connection);
    // Reading the whole folder has to be one action of kind Import, since a single undo must
    // return to the dump from before.
    QCOMPARE(read.kind, History::Kind::Import);
    const Dump after = TestSupport::dumpCatalogue(*connection);
    History::undo(*connection, read.id);
    QString difference = TestSupport::firstDifference(before, TestSupport::dumpCatalogue(*connection));
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
    History::redo(*connection, History::nextRedo(*connection)->id);
    difference = TestSupport::firstDifference(after, TestSupport::dumpCatalogue(*connection));
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

// An import large enough to be put back by runs of rows, with the word index made once.
void tst_history::largeImportIsUndoneRowForRowWithItsWords()
{
    TempCatalogue catalogue(TempCatalogue::Demo);
    auto connection = catalogue.connect();
    const Dump before = TestSupport::dumpCatalogue(*connection);
    const QStringList wordsBefore = wordIndex(*connection);
    QString errors;
    QTextStream stream(&errors);
    QCOMPARE(CsvExchange::importCsv({largeBooksFile(*connection, 1500), catalogue.path()}, stream), 0);
    const qint64 done = History::nextUndo(*connection)->id;
    // Each book brings at least five rows: itself, two author links and two topic links, which is
    // 7500. New authors, topics and publishers push the count above that.
    QVERIFY(History::action(*connection, done)->rows > 1500 * 5);
    const Dump after = TestSupport::dumpCatalogue(*connection);
    const QStringList wordsAfter = wordIndex(*connection);
    // The index holds one row for each book.
    QCOMPARE(wordsAfter.size(), wordsBefore.size() + 1500);

    History::undo(*connection, done);
    QString difference = TestSupport::firstDifference(before, TestSupport::dumpCatalogue(*connection));
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
    // The words are compared apart from the dump, so an undo that restored the tables but left the
    // index stale would fail here.
    QCOMPARE(wordIndex(*connection), wordsBefore);

    History::redo(*connection, History::nextRedo(*connection)->id);
    difference = TestSupport::firstDifference(after, TestSupport::dumpCatalogue(*connection));
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
    QCOMPARE(wordIndex(*connection), wordsAfter);

    // Undoes the redone import, to show that the rows put back by redo are recorded well enough to
    // be removed again.
    History::undo(*connection, History::nextUndo(*connection)->id);
    difference = TestSupport::firstDifference(before, TestSupport::dumpCatalogue(*connection));
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
    QCOMPARE(wordIndex(*connection), wordsBefore);
}

void tst_history::largeUndoRefusedWhenAnotherProgramChangedOneOfItsRows()
{
    TempCatalogue catalogue;
    auto connection = catalogue.connect();
    QString errors;
    QTextStream stream(&errors);
    QCOMPARE(CsvExchange::importCsv({largeBooksFile(*connection, 1500), catalogue.path()}, stream), 0);
    const qint64 done = History::nextUndo(*connection)->id;
    // Another program (a connection of its own) changes one imported book and unlinks another.
    catalogue.exec("update tblBook set BookPrice = 480 where BookDescription = 'Volume 700 of Tales'");
    catalogue.exec("delete from tblBookTopic where BookID = (select BookID from tblBook"
                   " where BookDescription = 'Volume 900 of Tales')");
    const Dump before = TestSupport::dumpCatalogue(*connection);
    const QStringList words = wordIndex(*connection);
    // Three of the more than 7500 recorded rows no longer match: the price of book 700 and the two
    // topic links of book 900.
    const History::Check check = History::canUndo(*connection, done);
    QVERIFY(!check.possible);
    QVERIFY2(check.conflicts.contains("'Volume 700 of Tales' was changed since: price is now £480.00"),
             qPrintable(check.conflicts.join(u'\n')));
    // Book 900 was given two topics, Subject4 and Subject10, so its missing links count as two
    // conflicts.
    QVERIFY2(check.conflicts.filter("was deleted since").size() == 2,
             qPrintable(check.conflicts.join(u'\n')));
    try {
        History::undo(*connection, done);
        QFAIL("the undo was not refused");
    } catch (const DbError& error) {
        QVERIFY2(error.description.contains(check.conflicts.first()), qPrintable(error.description));
    }
    // All or nothing: the thousands of rows without a conflict must stay as they are too, and so
    // must the word index.
    QCOMPARE(TestSupport::dumpCatalogue(*connection), before);
    QCOMPARE(wordIndex(*connection), words);
    QCOMPARE(History::action(*connection, done)->undoneBy, 0);
}

void tst_history::restoreIsInTheRestoredHistory()
{
    TempCatalogue catalogue;
    catalogue.addBook("Emma");
    // This copy holds 'Emma' alone. 'Persuasion' is added afterwards, so its absence from the
    // history later shows that the file really was replaced.
    const Backups::Outcome copy = Backups::backUpFile(catalogue.path(), Backups::Reason::Manual);
    QVERIFY(copy.ok);
    catalogue.addBook("Persuasion");
    QVERIFY(Backups::backUpFile(catalogue.path(), Backups::Reason::Restore).ok);
    QString error;
    QVERIFY2(Backups::replaceCatalogue(copy.path, catalogue.path(), &error), qPrintable(error));
    // Opened only now, after the file has been exchanged, so the history read is that of the
    // restored catalogue.
    auto connection = catalogue.connect();
    const QList<History::Action> actions = History::actions(*connection);
    QCOMPARE(actions.size(), 2); // the copy's own history ("Emma"), then the restore
    QCOMPARE(actions.first().kind, History::Kind::Restore);
    QVERIFY(actions.first().description.contains(QFileInfo(copy.path).fileName()));
    QVERIFY(actions.first().description.contains("restore"));
    // A restore is listed as an action but cannot be undone like one, so the reason has to point
    // to the command that does it.
    const History::Check check = History::canUndo(*connection, actions.first().id);
    QVERIFY(!check.possible);
    QVERIFY(check.reason.contains("Restore From Backup"));
    // Edit > Undo names the restore, and its refusal says how it is taken back.
    QCOMPARE(History::nextUndo(*connection)->id, actions.first().id);
}

// The text of the triggers must depend on the tables alone, so equal tables have to give equal
// text, even after a field was added and removed.
void tst_history::triggersFollowTheTables()
{
    TempCatalogue catalogue;
    auto connection = catalogue.connect();
    // Joins the SQL of all history triggers into one string, so that a change in any of them shows
    // in a single comparison.
    const QString triggers = "select group_concat(sql) from sqlite_master where name like 'trgHistory%'";
    const QString first = catalogue.scalar(triggers).toString();
    QVERIFY(first.contains("tblWish"));
    // The word index gets no triggers: its rows are not recorded as changes, so undo has to bring
    // them into line by other means.
    QVERIFY(!first.contains("tblBookSearch"));
    // Opening again changes nothing: the triggers are made only when the tables changed.
    catalogue.connect();
    QCOMPARE(catalogue.scalar(triggers).toString(), first);
    const OwnFields::Definition field = OwnFields::add(*connection, "Shelf", BookFields::Kind::Text);
    // The triggers must name the new column at once, or values written to the field would escape
    // the history.
    QVERIFY(catalogue.scalar(triggers).toString().contains(field.column));
    OwnFields::remove(*connection, field);
    QCOMPARE(catalogue.scalar(triggers).toString(), first);
}

// The class is declared in a source file, so the moc output has to be included below for Q_OBJECT
// to link.
QTEST_MAIN(tst_history)
#include "tst_history.moc"
