/*
 * Checks that searching a book catalogue by typed words gives the right books, whatever has been
 * written to it and however it was made. The tests write through SQL or through the bulk paths,
 * then search through the helper `found` and compare book numbers; many also ask whether the index
 * is complete and whether its triggers are all there. Older catalogues are imitated by taking the
 * index out of a new one and lowering its version number. Each test works on temporary catalogues
 * of its own, and the expected number of triggers is read from a fresh one.
 */
#include "TestSupport.h"

#include "catalogue/CatalogueGenerator.h"
#include "catalogue/QuickFilter.h"
#include "exchange/CatalogueCsv.h"
#include "jet/JetCatalogueFixture.h"
#include "jet/JetConversion.h"
#include "store/BookSearchIndex.h"
#include "store/Connection.h"
#include "store/CurrentCatalogue.h"
#include "store/Schema.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

using TestSupport::TempCatalogue;

namespace {

// The numbers of the books the index finds for `typed`, in number order.
QList<qint64> found(const Connection& connection, const QString& typed)
{
    // The ids are sorted here so that tests can compare whole lists without depending on the order
    // in which the search returns them.
    QList<qint64> ids;
    for (const qint64 id : QuickFilter::bookIds(connection, typed))
        ids << id;
    std::sort(ids.begin(), ids.end());
    return ids;
}

// Declared ahead because allSearchTriggers, which stands first, counts through it.
int searchTriggers(const Connection& connection);

// As many as a new catalogue has.
int allSearchTriggers()
{
    // Counted once and kept. The temporary catalogue and its connection live until the end of this
    // statement, long enough for the count to be read.
    static const int count = searchTriggers(*TempCatalogue().connect());
    return count;
}

int searchTriggers(const Connection& connection)
{
    // Triggers are recognised by the beginning of their name, so one named differently would not
    // be counted. Temporary triggers are not listed in sqlite_master and do not count either.
    QSqlQuery count = connection.select(
        "select count(*) from sqlite_master where type = 'trigger' and name like 'trgBookSearch%'");
    // A count(*) without grouping gives exactly one row, so there is no empty result to handle.
    count.next();
    return count.value(0).toInt();
}

// The schema step that brings the index.
int indexStep()
{
    // The step is found by what its SQL does, not by a fixed number, so steps added later do not
    // disturb the tests. The first one that creates an FTS5 table is taken; -1 means there is
    // none.
    for (const Schema::Migration& step : Schema::migrations()) {
        if (step.statements.join(u' ').contains(QLatin1String("USING fts5")))
            return step.version;
    }
    return -1;
}

// The oldest version a catalogue that cannot be written still opens at, as it is: the steps
// after it only make reads faster. (Before a later step changed the shape, that was the
// version before the index's step.)
int oldestReadOnlyVersion()
{
    int version = Schema::currentVersion;
    const std::vector<Schema::Migration>& steps = Schema::migrations();
    // Walks back from the newest step while steps are marked speedOnly. With a current version of
    // 12, steps 12 and 11 speedOnly and step 10 not, the version goes to 11, then 10, and stays
    // there. If the newest step is not speedOnly, the current version is returned.
    for (auto step = steps.rbegin(); step != steps.rend() && step->speedOnly; ++step)
        version = step->version - 1;
    return version;
}

// A catalogue as it was before the index came: its books there, the index not; numbered as
// the version before the index's step, or `version`.
void removeIndex(const TempCatalogue& catalogue, int version = indexStep() - 1)
{
    auto connection = catalogue.connect();
    // Set aside before the view and the table are dropped, so that no trigger is left that writes
    // to something gone.
    BookSearchIndex::setAside(*connection);
    connection->execute("drop view qryBookSearchText");
    connection->execute("drop table tblBookSearch");
    connection->execute(QStringLiteral("pragma user_version = %1").arg(version));
    // Zero is what SQLite gives a file that was never marked; olderCatalogueGetsTheIndexOnOpen
    // relies on it to see the upgrade set the mark.
    connection->execute("pragma application_id = 0");
}

} // namespace

// The quick filter's word index: what it finds for typed words, and that every write of the
// store keeps it up to date.
class tst_booksearchindex final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::initEnvironment(); }

    // The functions ending in _data fill the rows, and the test of the same name then runs once
    // for each row, with a new catalogue each time where it needs one.
    void matchExpression_data();
    void matchExpression();
    void wordsFindBooks_data();
    void wordsFindBooks();
    void writesKeepTheIndex_data();
    void writesKeepTheIndex();
    void quickFilterListsInTitleOrderUpToItsLimit();
    void olderCatalogueGetsTheIndexOnOpen();
    void readOnlyOlderCatalogueSearchesATemporaryIndex();
    void incompleteIndexIsRebuilt();
    void bulkWritesSetTheTriggersAside();
    void catalogueReadFromCsvOrJetIsIndexed();
};

void tst_booksearchindex::matchExpression_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expression");
    // No words give an empty expression, not a pair of empty quotes.
    QTest::newRow("nothing") << ""
                             << "";
    QTest::newRow("blanks and signs only") << "  ,; - "
                                           << "";
    // In FTS5 the quotes make the word a plain string and the star after them makes it a prefix,
    // so "tolk" finds Tolkien. Strings side by side must all match, which is why several typed
    // words narrow the search.
    QTest::newRow("one word") << "tolk"
                              << "\"tolk\"*";
    QTest::newRow("words") << "  lord   ring "
                           << "\"lord\"* \"ring\"*";
    // Split where the index splits words: the quotes of the query never come from the user.
    QTest::newRow("apostrophe and quotes") << "O'Brien \"war"
                                           << "\"O\"* \"Brien\"* \"war\"*";
    // Without the quotes FTS5 would read OR and NOT as operators and the brackets as grouping.
    // Quoted, they are words to look for like the others.
    QTest::newRow("query syntax is only words") << "a OR b* NOT (c)"
                                                << "\"a\"* \"OR\"* \"b\"* \"NOT\"* \"c\"*";
    QTest::newRow("accents kept for the index to fold") << "Émile"
                                                        << "\"Émile\"*";
    // Split at its hyphens, the number would become five short prefixes that many books could
    // match. Just the typed form stands in the expression; the search for the other form is tested
    // through QuickFilter::bookIds in wordsFindBooks.
    QTest::newRow("ISBN with its hyphens is one word") << "978-0-14-044913-6"
                                                       << "\"9780140449136\"*";
    // Hyphens are dropped inside an ISBN alone; elsewhere they part words as blanks do.
    QTest::newRow("hyphen between words splits") << "Anglo-Saxon 12- 3"
                                                 << "\"Anglo\"* \"Saxon\"* \"12\"* \"3\"*";
}

void tst_booksearchindex::matchExpression()
{
    QFETCH(QString, typed);
    QFETCH(QString, expression);
    QCOMPARE(BookSearchIndex::matchExpression(typed), expression);
}

void tst_booksearchindex::wordsFindBooks_data()
{
    // The books are named by their numbers, which wordsFindBooks checks first. Lists are given in
    // ascending order, as `found` returns them.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QList<int>>("books"); // 1 the Tolkien, 2 the Austen, 3 the untitled one
    QTest::newRow("title word") << "rings" << QList<int>{1};
    QTest::newRow("beginning of a word") << "ring" << QList<int>{1};
    // "lord" is in book 1 and "pride" in book 2, so no book holds both.
    QTest::newRow("every word must be found") << "lord pride" << QList<int>{};
    // The three words come from the author, the topic and the publisher of one book: all of a
    // book's words have to be searched together, not field by field.
    QTest::newRow("words from several fields") << "tolkien fantasy allen" << QList<int>{1};
    QTest::newRow("author first name") << "jane" << QList<int>{2};
    QTest::newRow("second author") << "christopher" << QList<int>{1};
    QTest::newRow("publisher place") << "oxford" << QList<int>{2};
    QTest::newRow("topic") << "novels" << QList<int>{2};
    QTest::newRow("notes") << "bookplate" << QList<int>{3};
    QTest::newRow("ISBN as typed") << "978-0-261-10320-7" << QList<int>{1};
    QTest::newRow("beginning of an ISBN") << "978026" << QList<int>{1};
    // A whole ISBN finds its book in either form, however the book keeps it.
    QTest::newRow("ISBN-10 of a book kept by its ISBN-13") << "0-261-10320-2" << QList<int>{1};
    QTest::newRow("ISBN-10 without hyphens") << "0261103202" << QList<int>{1};
    QTest::newRow("ISBN-13 of a book kept by its ISBN-10") << "9780141439518" << QList<int>{2};
    QTest::newRow("ISBN-10 as kept, with a word") << "0-14-143951-3 pride" << QList<int>{2};
    QTest::newRow("ISBN and a word of another book") << "0261103202 pride" << QList<int>{};
    // With 1 as last digit the weighted sum is 98, no multiple of 11, so the number is no ISBN-10
    // and is not turned into the ISBN-13 that book 1 keeps.
    QTest::newRow("wrong check digit finds no other form") << "0261103201" << QList<int>{};
    QTest::newRow("series") << "aubrey" << QList<int>{2};
    QTest::newRow("location") << "shelf" << QList<int>{2};
    QTest::newRow("letter case") << "PRIDE" << QList<int>{2};
    QTest::newRow("accents folded") << "emile" << QList<int>{3};
    // Book 2 has Pride and Prejudice; book 3 has "previous" in its notes. No word of book 1 begins
    // with p, though Christopher has one inside.
    QTest::newRow("one letter") << "p" << QList<int>{2, 3};
    QTest::newRow("middle of a word is not a beginning") << "olkien" << QList<int>{};
    // Blanks find nothing, not everything.
    QTest::newRow("nothing typed") << " " << QList<int>{};
}

void tst_booksearchindex::wordsFindBooks()
{
    QFETCH(QString, typed);
    QFETCH(QList<int>, books);
    TempCatalogue catalogue;
    const int allen = catalogue.addPublisher("Allen & Unwin", "London");
    const int clarendon = catalogue.addPublisher("Clarendon", "Oxford");
    const int tolkien = catalogue.addBook("The Lord of the Rings");
    const int austen = catalogue.addBook("Pride and Prejudice");
    const int other = catalogue.addBook("Émile, ou De l'éducation");
    // The rows above hold 1, 2 and 3 as literals, so a catalogue that numbered its books otherwise
    // has to fail here and not as a puzzling search result.
    QCOMPARE(QList<int>({tolkien, austen, other}), QList<int>({1, 2, 3}));
    catalogue.exec("update tblBook set BookPublisherId = ? where BookID = ?", {allen, tolkien});
    catalogue.exec("update tblBook set BookPublisherId = ? where BookID = ?", {clarendon, austen});
    catalogue.exec("update tblBook set BookNotes = 'Bookplate of a previous owner' where BookID = ?",
                   {other});
    // One book is kept by its ISBN-13 and the next by its ISBN-10, so that the rows can search for
    // each in the form it does not have.
    catalogue.exec("update tblBook set BookISBN = '9780261103207' where BookID = ?", {tolkien});
    catalogue.exec("update tblBook set BookISBN = '0141439513' where BookID = ?", {austen});
    catalogue.exec(
        "update tblBook set BookSeries = 'Aubrey Library', BookLocation = 'Shelf 3' where BookID = ?",
        {austen});
    const int jrr = catalogue.addAuthor("J. R. R.", "Tolkien");
    const int christopher = catalogue.addAuthor("Christopher", "Tolkien");
    const int jane = catalogue.addAuthor("Jane", "Austen");
    // Two authors with the same surname: "christopher" is found only if the second link is indexed
    // beside the first.
    catalogue.exec("insert into tblBookAuthor values (?, ?)", {tolkien, jrr});
    catalogue.exec("insert into tblBookAuthor values (?, ?)", {tolkien, christopher});
    catalogue.exec("insert into tblBookAuthor values (?, ?)", {austen, jane});
    catalogue.exec("insert into tblBookTopic values (?, ?)", {tolkien, catalogue.addTopic("Fantasy")});
    catalogue.exec("insert into tblBookTopic values (?, ?)", {austen, catalogue.addTopic("Novels")});

    QList<qint64> expected;
    for (const int book : books)
        expected << book;
    QCOMPARE(found(*catalogue.connect(), typed), expected);
}

void tst_booksearchindex::writesKeepTheIndex_data()
{
    // A write, then a word the book must (or must no longer) be found by.
    using Write = std::function<void(const TempCatalogue&, int book)>;
    QTest::addColumn<Write>("write");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("bookFound");

    // Takes the catalogue and the book as arguments because neither exists yet when the rows are
    // made; writesKeepTheIndex creates them for each row.
    const auto linkAuthor = [](const TempCatalogue& c, int book) {
        c.exec("insert into tblBookAuthor values (?, ?)", {book, c.addAuthor("Mary", "Shelley")});
    };
    const auto linkTopic = [](const TempCatalogue& c, int book) {
        c.exec("insert into tblBookTopic values (?, ?)", {book, c.addTopic("Gothic")});
    };
    // Nothing is written here: adding the book in writesKeepTheIndex is itself the write under
    // test.
    QTest::newRow("new book") << Write([](const TempCatalogue&, int) {}) << "frankenstein" << true;
    QTest::newRow("title changed: new words") << Write([](const TempCatalogue& c, int book) {
        c.exec("update tblBook set BookDescription = 'The Modern Prometheus' where BookID = ?", {book});
    }) << "prometheus" << true;
    // The same write as the row before, seen from the other side. An index that added new words
    // without taking out the old would pass that row and fail this one.
    QTest::newRow("title changed: old words gone") << Write([](const TempCatalogue& c, int book) {
        c.exec("update tblBook set BookDescription = 'The Modern Prometheus' where BookID = ?", {book});
    }) << "frankenstein" << false;
    QTest::newRow("location written") << Write([](const TempCatalogue& c, int book) {
        c.exec("update tblBook set BookLocation = 'Attic box' where BookID = ?", {book});
    }) << "attic" << true;
    QTest::newRow("notes written") << Write([](const TempCatalogue& c, int book) {
        c.exec("update tblBook set BookNotes = 'Signed by the author' where BookID = ?", {book});
    }) << "signed" << true;
    QTest::newRow("author linked") << Write(linkAuthor) << "shelley" << true;
    // The helpers are captured by copy because these functions run after the data function has
    // returned, when references to its locals would no longer hold.
    QTest::newRow("author unlinked") << Write([=](const TempCatalogue& c, int book) {
        linkAuthor(c, book);
        c.exec("delete from tblBookAuthor where BookID = ?", {book});
    }) << "shelley" << false;
    // The write touches neither tblBook nor tblBookAuthor, so the change has to reach the index by
    // way of the author's own table.
    QTest::newRow("author renamed") << Write([=](const TempCatalogue& c, int book) {
        linkAuthor(c, book);
        c.exec("update tblAuthor set AuthorSurname = 'Wollstonecraft'");
    }) << "wollstonecraft" << true;
    QTest::newRow("author renamed: old name gone") << Write([=](const TempCatalogue& c, int book) {
        linkAuthor(c, book);
        c.exec("update tblAuthor set AuthorSurname = 'Wollstonecraft'");
    }) << "shelley" << false;
    // Nothing deletes the link by a statement of its own, yet the book must lose the author's
    // words.
    QTest::newRow("author deleted, links going with it") << Write([=](const TempCatalogue& c, int book) {
        linkAuthor(c, book);
        c.exec("delete from tblAuthor");
    }) << "shelley" << false;
    QTest::newRow("topic linked") << Write(linkTopic) << "gothic" << true;
    QTest::newRow("topic renamed") << Write([=](const TempCatalogue& c, int book) {
        linkTopic(c, book);
        c.exec("update tblTopic set TopicDescription = 'Horror'");
    }) << "horror" << true;
    QTest::newRow("topic deleted") << Write([=](const TempCatalogue& c, int book) {
        linkTopic(c, book);
        c.exec("delete from tblTopic");
    }) << "gothic" << false;
    QTest::newRow("publisher chosen") << Write([](const TempCatalogue& c, int book) {
        c.exec("update tblBook set BookPublisherId = ? where BookID = ?",
               {c.addPublisher("Lackington"), book});
    }) << "lackington" << true;
    // The place is changed after the publisher has been chosen, so the word "bath" can come from
    // nowhere but the later update of tblPublisher.
    QTest::newRow("publisher renamed") << Write([](const TempCatalogue& c, int book) {
        const int publisher = c.addPublisher("Lackington");
        c.exec("update tblBook set BookPublisherId = ? where BookID = ?", {publisher, book});
        c.exec("update tblPublisher set PublisherPlace = 'Bath' where PublisherID = ?", {publisher});
    }) << "bath" << true;
    // Author and topic are linked first, so that the deletion also has to cope with links that
    // hang on the book.
    QTest::newRow("book deleted") << Write([=](const TempCatalogue& c, int book) {
        linkAuthor(c, book);
        linkTopic(c, book);
        c.exec("delete from tblBook where BookID = ?", {book});
    }) << "frankenstein" << false;
}

void tst_booksearchindex::writesKeepTheIndex()
{
    using Write = std::function<void(const TempCatalogue&, int book)>;
    // Other tests compare trigger counts with this number. Were it zero, say after a change of the
    // triggers' names, those comparisons would hold without checking anything.
    QVERIFY(allSearchTriggers() > 0);
    // The type has to be the one the column was declared with, or QFETCH stops the test.
    QFETCH(Write, write);
    QFETCH(QString, typed);
    QFETCH(bool, bookFound);
    TempCatalogue catalogue;
    const int other = catalogue.addBook("Northanger Abbey");
    const int book = catalogue.addBook("Frankenstein");
    // The write comes before the connection that searches is opened, so what is found was kept in
    // the file.
    write(catalogue, book);
    const auto connection = catalogue.connect();
    QCOMPARE(found(*connection, typed), bookFound ? QList<qint64>{book} : QList<qint64>{});
    // The second book shows that a write to one book leaves the entry of another alone; an index
    // emptied or rebuilt wrongly would lose it.
    QCOMPARE(found(*connection, "northanger"), QList<qint64>{other});
    QVERIFY(BookSearchIndex::isComplete(*connection));
}

void tst_booksearchindex::quickFilterListsInTitleOrderUpToItsLimit()
{
    TempCatalogue catalogue;
    // Added first though it sorts last, and with a capital against the small "apple", which by
    // character code would come after it. The order asked for below is thus neither that of entry
    // nor one that heeds letter case.
    const int zebra = catalogue.addBook("Zebra Stories", 0, 1901);
    const int apple = catalogue.addBook("apple stories");
    catalogue.addBook("Middle Stories");
    catalogue.addBook("Unrelated");
    catalogue.exec("insert into tblBookAuthor values (?, ?)", {zebra, catalogue.addAuthor("Ann", "Brown")});
    // An author without a first name, to show that the surname then stands without a comma:
    // "Brown, Ann; Gray".
    catalogue.exec("insert into tblBookAuthor values (?, ?)", {zebra, catalogue.addAuthor("", "Gray")});
    const auto connection = catalogue.connect();

    const QuickFilter::Found all = QuickFilter::find(*connection, "stor");
    QCOMPARE(all.total, 3);
    QCOMPARE(int(all.books.size()), 3);
    QCOMPARE(all.books[0].bookId, apple);
    QCOMPARE(all.books[2].bookId, zebra);
    QCOMPARE(all.books[2].authors, QStringLiteral("Brown, Ann; Gray"));
    QCOMPARE(all.books[2].publisher, QStringLiteral("UnKnown"));
    QCOMPARE(all.books[2].published, 1901);

    const QuickFilter::Found first = QuickFilter::find(*connection, "stor", 2);
    QCOMPARE(int(first.books.size()), 2);
    // The total counts all matches, not the two listed, so a caller can tell that the list was cut
    // short.
    QCOMPARE(first.total, 3);
    QCOMPARE(first.books[1].title, QStringLiteral("Middle Stories"));

    QCOMPARE(QuickFilter::find(*connection, "").total, 0);
}

void tst_booksearchindex::olderCatalogueGetsTheIndexOnOpen()
{
    TempCatalogue catalogue;
    const int book = catalogue.addBook("Vanity Fair");
    // The book is already there when the index goes, so the upgrade has to index existing rows and
    // not just prepare for new ones.
    removeIndex(catalogue);
    const auto connection = catalogue.connect(); // upgrades
    QVERIFY(BookSearchIndex::isPresent(*connection));
    QCOMPARE(Schema::versionOf(*connection), Schema::currentVersion);
    QCOMPARE(found(*connection, "vanity"), QList<qint64>{book});
    // Finding the book shows that the index was filled; the triggers show that later writes will
    // reach it too.
    QCOMPARE(searchTriggers(*connection), allSearchTriggers());
    // The step marks the file as a catalogue for the desktop, as a new one is marked.
    QCOMPARE(catalogue.scalar("pragma application_id").toInt(), Schema::applicationId);
    QCOMPARE(TempCatalogue().scalar("pragma application_id").toInt(), Schema::applicationId);
}

void tst_booksearchindex::readOnlyOlderCatalogueSearchesATemporaryIndex()
{
    TempCatalogue catalogue;
    const int book = catalogue.addBook("Bleak House");
    // As old as a catalogue that cannot be written may be and still open, and without its index.
    removeIndex(catalogue, std::max(indexStep() - 1, oldestReadOnlyVersion()));
    // Taken after the index is removed and before the file is opened for reading, so that the
    // comparison at the end covers nothing but the search.
    const QByteArray before = TestSupport::fileChecksum(catalogue.path());
    {
        // Declared before the connection and so destroyed after it: the file stays read-only until
        // the connection is gone.
        const TestSupport::ReadOnlyFile readOnly(catalogue.path());
        if (!readOnly.isReadOnly())
            QSKIP("Files cannot be made read-only here.");
        // Opened directly and not through the catalogue's connect(), which would upgrade the file
        // first.
        Connection connection(catalogue.connectionString());
        connection.open();
        QVERIFY(!BookSearchIndex::isPresent(connection));
        // Has to come before the search: the file has no index, and this call provides one for the
        // connection.
        BookSearchIndex::prepareForSearch(connection);
        QCOMPARE(found(connection, "bleak"), QList<qint64>{book});
        QCOMPARE(QuickFilter::find(connection, "house").total, 1);
    }
    // The same checksum means that the index was built outside the catalogue file.
    QCOMPARE(TestSupport::fileChecksum(catalogue.path()), before);
}

void tst_booksearchindex::incompleteIndexIsRebuilt()
{
    TempCatalogue catalogue;
    const int book = catalogue.addBook("Middlemarch");
    auto connection = catalogue.connect();
    // Empties the index but leaves its table and triggers, so being present is not enough:
    // isComplete has to notice that the books are missing from it.
    connection->execute("delete from tblBookSearch");
    QVERIFY(!BookSearchIndex::isComplete(*connection));
    BookSearchIndex::prepareForSearch(*connection);
    QVERIFY(BookSearchIndex::isComplete(*connection));
    QCOMPARE(found(*connection, "middlemarch"), QList<qint64>{book});
}

void tst_booksearchindex::bulkWritesSetTheTriggersAside()
{
    TempCatalogue catalogue;
    const int before = catalogue.addBook("Persuasion");
    auto connection = catalogue.connect();
    // One book is there before the bulk write, so the test sees whether old entries survive along
    // with the 300 new ones.
    CatalogueGenerator::generate(*connection, {.books = 300, .topicsPerBook = 2});
    // The triggers are back, and the index holds every book, old and new, with their links.
    QCOMPARE(searchTriggers(*connection), allSearchTriggers());
    QVERIFY(BookSearchIndex::isComplete(*connection));
    QCOMPARE(found(*connection, "persuasion"), QList<qint64>{before});
    // Takes the highest-numbered book that has an author, as one from the end of the bulk write,
    // where an entry left out would show.
    QSqlQuery linked = connection->select(
        "select b.BookID, a.AuthorSurname from tblBook b join tblBookAuthor ba on ba.BookID = b.BookID"
        " join tblAuthor a on a.AuthorID = ba.AuthorID order by b.BookID desc limit 1");
    QVERIFY(linked.next());
    // Other books may share the surname, so the result has to contain this book, not consist of
    // it.
    QVERIFY(found(*connection, linked.value(1).toString()).contains(linked.value(0).toLongLong()));
    // A rollback of such a write leaves the triggers as they were.
    try {
        // SQLite undoes changes to the schema along with the data, so the error thrown inside must
        // bring the triggers back. Outside a transaction they would stay away, and later writes
        // would miss the index.
        connection->inTransaction([&] {
            BookSearchIndex::setAside(*connection);
            throw DbError(DbError::Operation, QStringLiteral("stopped"));
        });
    } catch (const DbError&) {
    }
    QCOMPARE(searchTriggers(*connection), allSearchTriggers());
}

// The writes that make a whole catalogue at once leave every book indexed, links included
// (a converted Jet file once its first search has filled the index).
void tst_booksearchindex::catalogueReadFromCsvOrJetIsIndexed()
{
    TempCatalogue demo(TempCatalogue::Demo);
    QTemporaryDir folder;
    QString error;
    QVERIFY2(CatalogueCsv::exportTo(*demo.connect(), folder.filePath("csv"), &error), qPrintable(error));
    TempCatalogue fromCsv;
    {
        auto connection = fromCsv.connect();
        QVERIFY2(CatalogueCsv::importFrom(*connection, folder.filePath("csv"), &error), qPrintable(error));
        QVERIFY(BookSearchIndex::isComplete(*connection));
        QCOMPARE(searchTriggers(*connection), allSearchTriggers());
        // The same numbers in both catalogues: the import has to keep each BookID, not just the
        // words.
        QCOMPARE(found(*connection, "orwell"), found(*demo.connect(), "orwell"));
        // Without this, two empty results would count as equal above.
        QVERIFY(!found(*connection, "orwell").isEmpty());
    }

    const QString jet = folder.filePath("old.mdb");
    JetCatalogueFixture::create(jet, {40, false});
    const QString converted = folder.filePath("Tomekeep2000.mdb");
    JetConversion::convert(jet, converted);
    // Opened directly, and prepared for searching in a step of its own, so that the test controls
    // when the index is filled.
    Connection connection(CurrentCatalogue::connectionStringFor(converted));
    connection.open();
    // Filled at the first search rather than by the conversion.
    BookSearchIndex::prepareForSearch(connection);
    QVERIFY(BookSearchIndex::isComplete(connection));
    QCOMPARE(searchTriggers(connection), allSearchTriggers());
    QSqlQuery title =
        connection.select("select BookID, BookDescription from tblBook order by BookID desc limit 1");
    QVERIFY(title.next());
    // The whole title is typed, so each of its words has to be found in the last book; other books
    // may match as well.
    QVERIFY(found(connection, title.value(1).toString()).contains(title.value(0).toLongLong()));
}

// No window is opened, so a QCoreApplication is enough. The .moc file below is needed because the
// test class is defined in this source file.
QTEST_GUILESS_MAIN(tst_booksearchindex)
#include "tst_booksearchindex.moc"
