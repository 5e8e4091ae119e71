// The connections a catalogue's reads borrow and give back: what a read gets from the pool
// must be what a connection of its own would give, one read at a time, and nothing of the pool
// may hold the file once the catalogue is closed.
#include "TestSupport.h"

#include "FileLock.h"
#include "store/ConnectionPool.h"
#include "store/CurrentCatalogue.h"
#include "store/DbError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>

#include <sqlite3.h>

#include <cstdio>
#include <functional>
#include <future>

using TestSupport::TempCatalogue;

namespace {

// A select that yields no row gives -1, which no real count equals, so it cannot pass for the 0 of
// an empty catalogue.
int bookCount(const Connection& connection)
{
    QSqlQuery count = connection.select(QStringLiteral("select count(*) from tblBook"));
    return count.next() ? count.value(0).toInt() : -1;
}

// Gives an empty string when no row has the book's number, so a comparison with an expected title
// fails instead of reading a missing value.
QString titleOf(const Connection& connection, int book)
{
    QSqlQuery title =
        connection.select(QStringLiteral("select BookDescription from tblBook where BookID = ?"), {book});
    return title.next() ? title.value(0).toString() : QString();
}

// The bytes of pages the connection holds cached.
int cacheUsed(const Connection& connection)
{
    int used = 0;
    int highest = 0;
    // SQLite needs somewhere to write the highest value, though it is not used here; the last
    // argument, 0, leaves its counters as they are.
    sqlite3_db_status(connection.handle(), SQLITE_DBSTATUS_CACHE_USED, &used, &highest, 0);
    return used;
}

// Asks for an exclusive lock, which is not given while a connection holds the file: a null answer
// therefore means that somebody still has it.
bool isFree(const QString& path)
{
    return FileLock::tryLock(path, FileLock::Exclusive) != nullptr;
}

// The process's open descriptors of the file: a connection that failed to close keeps one.
int descriptorsOn(const QString& path)
{
    // The links under /proc point to resolved paths. Without resolving this one too, a temporary
    // folder reached through a symbolic link would never match and the count would stay 0.
    const QString file = QFileInfo(path).canonicalFilePath();
    int count = 0;
    // Linux shows each open descriptor of the process here as a link named by its number. Several
    // descriptors may lead to one file, and each of them counts.
    const QDir descriptors(QStringLiteral("/proc/self/fd"));
    for (const QString& descriptor :
         descriptors.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot))
        count += QFile::symLinkTarget(descriptors.filePath(descriptor)) == file ? 1 : 0;
    return count;
}

// The connection a borrower got, for telling whether two borrowers shared one.
const Connection* borrowed(const PooledConnection& connection)
{
    // The address serves for comparing only. Tests keep it after the borrower is gone, so nothing
    // may be read through it.
    return &*connection;
}

} // namespace

// Building a PooledConnection borrows, and leaving its scope gives back, which is why the tests
// are full of inner braces. After a loan idleCount() tells how many connections the pool kept, and
// the address from borrowed() tells which one came out again.
class tst_connectionpool final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::initEnvironment(); }
    // Qt refuses a connection to a thread other than its own with a warning, and the read
    // then fails: every use here must be on the thread that holds the connection.
    void init() { QTest::failOnWarning(QRegularExpression(QStringLiteral(".*"))); }

    void givenBackConnectionIsLentAgainAndSeesLaterCommits();
    void lentConnectionServesOneThreadAtATime();
    void keptPagesShowWhatOthersChangedBetweenReads();
    void pagesKeptBetweenReadsAreFew_data();
    void pagesKeptBetweenReadsAreFew();
    void connectionLeftInTransactionIsNotKept();
    void largeCacheIsNotKept();
    void changedFileIsNotReused_data();
    void changedFileIsNotReused();
    void closedPoolLeavesFileFreeOnceReadsEnd();
    void closingCatalogueClosesItsReadConnections();
};

// One book is counted on a first loan, a second book is added outside the pool, and the next loan
// must be the same connection and count 2. The equal addresses matter: a newly opened connection
// would see both books anyway.
void tst_connectionpool::givenBackConnectionIsLentAgainAndSeesLaterCommits()
{
    const TempCatalogue catalogue;
    catalogue.addBook(QStringLiteral("Emma"));
    auto pool = std::make_shared<ConnectionPool>(catalogue.connectionString());
    const Connection* first = nullptr;
    {
        const PooledConnection connection(pool, catalogue.connectionString());
        first = borrowed(connection);
        QCOMPARE(bookCount(*connection), 1);
    }
    QCOMPARE(pool->idleCount(), 1);
    catalogue.addBook(QStringLiteral("Persuasion"));
    const PooledConnection again(pool, catalogue.connectionString());
    QCOMPARE(borrowed(again), first);
    // Lending takes the connection out of the idle ones, so a second borrower cannot be handed the
    // same one.
    QCOMPARE(pool->idleCount(), 0);
    QCOMPARE(bookCount(*again), 2);
}

// The idle count goes 1 after the warm-up, 0 while this thread borrows, 1 again when the other
// thread gives back the connection opened for it, and the last loan here takes that one.
void tst_connectionpool::lentConnectionServesOneThreadAtATime()
{
    const TempCatalogue catalogue;
    catalogue.addBook(QStringLiteral("Emma"));
    const QString connectionString = catalogue.connectionString();
    auto pool = std::make_shared<ConnectionPool>(connectionString);
    {
        const PooledConnection warm(pool, connectionString);
    }
    QCOMPARE(pool->idleCount(), 1);

    const auto main = std::make_unique<PooledConnection>(pool, connectionString);
    const Connection* onMain = borrowed(*main);
    // Another thread borrows while this one holds the connection: it gets one of its own.
    const Connection* elsewhere = std::async(std::launch::async, [&] {
                                      // This is destroyed, and so given back, before the result
                                      // reaches get(): the idle count checked afterwards is
                                      // settled.
                                      const PooledConnection aside(pool, connectionString);
                                      // QCOMPARE returns without a value when it fails, which a
                                      // lambda returning a pointer cannot do. A null pointer
                                      // carries the failure to the main thread, and the cast gives
                                      // both returns the same type.
                                      if (bookCount(*aside) != 1)
                                          return static_cast<const Connection*>(nullptr);
                                      return borrowed(aside);
                                  }).get();
    QVERIFY(elsewhere);
    QVERIFY(elsewhere != onMain);
    QCOMPARE(pool->idleCount(), 1);
    // What that thread gave back serves this one.
    const PooledConnection next(pool, connectionString);
    QCOMPARE(borrowed(next), elsewhere);
    // This connection was last used on another thread. If it had not been brought over to this
    // one, Qt's warning would fail the test here.
    QCOMPARE(bookCount(*next), 1);
    // The first loan still works after all the others: nothing done on the second connection
    // disturbed it.
    QCOMPARE(bookCount(**main), 1);
}

void tst_connectionpool::keptPagesShowWhatOthersChangedBetweenReads()
{
    const TempCatalogue catalogue;
    const int book = catalogue.addBook(QStringLiteral("Emma"));
    auto pool = std::make_shared<ConnectionPool>(catalogue.connectionString());
    const Connection* first = nullptr;
    {
        const PooledConnection connection(pool, catalogue.connectionString());
        first = borrowed(connection);
        // Reading the title first brings its page into the connection's cache; otherwise the later
        // read would have no old page to be misled by.
        QCOMPARE(titleOf(*connection, book), QStringLiteral("Emma"));
    }
    // The same page changed in place, the count of rows and the file's versions unchanged.
    catalogue.exec(QStringLiteral("update tblBook set BookDescription = 'Persuasion' where BookID = ?"),
                   {book});
    const PooledConnection again(pool, catalogue.connectionString());
    QCOMPARE(borrowed(again), first);
    QCOMPARE(titleOf(*again, book), QStringLiteral("Persuasion"));
}

void tst_connectionpool::pagesKeptBetweenReadsAreFew_data()
{
    // The number of rows to insert, and whether their pages must still be cached at the next loan.
    QTest::addColumn<int>("books");
    QTest::addColumn<bool>("kept");
    // Each title is 400 characters long, so 3 of them take 1,200 bytes and 6000 take 2,400,000.
    QTest::newRow("small catalogue") << 3 << true;
    // Its titles alone fill more pages than a connection's usual cache holds.
    QTest::newRow("large catalogue") << 6000 << false;
}

// An idle connection keeps a small catalogue's pages for the next read, and gives a large
// one's back.
void tst_connectionpool::pagesKeptBetweenReadsAreFew()
{
    QFETCH(int, books);
    QFETCH(bool, kept);
    const TempCatalogue catalogue;
    // The recursive part counts from 1 up to the number bound, so 3 gives the rows 1, 2 and 3, and
    // printf pads each number with zeros to 400 digits to make a long title.
    catalogue.exec(
        QStringLiteral("insert into tblBook (BookDescription, BookPublisherId, BookCover, BookCondition,"
                       " BookPrice, BookWhenPublished, BookPagesText)"
                       " with recursive n(i) as (select 1 union all select i + 1 from n where i < ?)"
                       " select printf('%0400d', i), 1, 'Soft Back', 'Good', 1, 2000, 100 from n"),
        {books});
    auto pool = std::make_shared<ConnectionPool>(catalogue.connectionString());
    int usedByRead = 0;
    {
        const PooledConnection connection(pool, catalogue.connectionString());
        // Declared after the connection, so destroyed before it: the query is over by the time the
        // connection goes back to the pool.
        QSqlQuery titles = connection->select(QStringLiteral("select BookDescription from tblBook"));
        int read = 0;
        while (titles.next())
            ++read;
        QCOMPARE(read, books);
        // Measured while the loan lasts, since giving the connection back is what may let the
        // pages go.
        usedByRead = cacheUsed(*connection);
    }
    const PooledConnection again(pool, catalogue.connectionString());
    QCOMPARE(pool->idleCount(), 0);
    // A connection may hold a few pages even after giving up the rest, so the large catalogue is
    // asked for less than a quarter of what the read used, not for nothing at all.
    if (kept)
        QVERIFY2(cacheUsed(*again) >= usedByRead, "a small catalogue's pages were let go");
    else
        QVERIFY2(cacheUsed(*again) < usedByRead / 4, "a large catalogue's pages were kept");
}

// A kept connection would hand its open transaction to the next borrower and go on locking the
// file. Here the loan ends without a commit, so the pool must hold nothing, the topic must be gone
// and the file free.
void tst_connectionpool::connectionLeftInTransactionIsNotKept()
{
    const TempCatalogue catalogue;
    auto pool = std::make_shared<ConnectionPool>(catalogue.connectionString());
    {
        const PooledConnection connection(pool, catalogue.connectionString());
        QVERIFY(connection->database().transaction());
        connection->execute(QStringLiteral("insert into tblTopic (TopicDescription) values ('Fiction')"));
    }
    QCOMPARE(pool->idleCount(), 0);
    QCOMPARE(catalogue.scalar(QStringLiteral("select count(*) from tblTopic")).toInt(), 0);
    QVERIFY(isFree(catalogue.path()));
}

void tst_connectionpool::largeCacheIsNotKept()
{
    const TempCatalogue catalogue;
    auto pool = std::make_shared<ConnectionPool>(catalogue.connectionString());
    // SQLite gives this setting as a positive number of pages or a negative number of KiB, so the
    // test compares values for being equal and not for which is larger.
    const auto cacheSize = [](const Connection& connection) {
        QSqlQuery size = connection.select(QStringLiteral("PRAGMA cache_size"));
        return size.next() ? size.value(0).toInt() : 0;
    };
    int usual = 0;
    {
        const PooledConnection connection(pool, catalogue.connectionString());
        usual = cacheSize(*connection);
        connection->useLargeCache();
        // Makes sure the setting really changed; if it had not, finding the usual size on the next
        // loan would prove nothing.
        QVERIFY(cacheSize(*connection) != usual);
    }
    const PooledConnection again(pool, catalogue.connectionString());
    QCOMPARE(cacheSize(*again), usual);
}

void tst_connectionpool::changedFileIsNotReused_data()
{
    using Change = std::function<void(const TempCatalogue&)>;
    QTest::addColumn<Change>("change");
    // The part of the message that follows the quoted path, or empty where the changed file must
    // be accepted; only then is the count of books compared.
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<int>("books");
    // Another program takes a stored query away: refused as a fresh open refuses it.
    QTest::newRow("shape") << Change([](const TempCatalogue& catalogue) {
        catalogue.exec(QStringLiteral("drop view qryReport01"));
    }) << QStringLiteral("is not a Tomekeep catalogue: the table qryReport01 is missing.")
                           << 0;
    // Another file put in its place: the new file is read, not the one opened before.
    QTest::newRow("replaced") << Change([](const TempCatalogue& catalogue) {
        const TempCatalogue other;
        other.addBook(QStringLiteral("Emma"));
        other.addBook(QStringLiteral("Persuasion"));
        // The copy is put beside the catalogue first, because a rename cannot cross file systems.
        const QString moved = catalogue.folder() + QStringLiteral("/other.mdb");
        QVERIFY(QFile::copy(other.path(), moved));
        // std::rename replaces a file that is there, which QFile::rename refuses to do. A
        // connection opened before still has the old file, with its 0 books, so a count of 2 can
        // only come from the new one.
        QVERIFY(std::rename(QFile::encodeName(moved).constData(),
                            QFile::encodeName(catalogue.path()).constData()) == 0);
    }) << QString() << 2;
}

void tst_connectionpool::changedFileIsNotReused()
{
    using Change = std::function<void(const TempCatalogue&)>;
    // QFETCH checks the type of the column, so the alias here must name the same std::function as
    // the one in the data function.
    QFETCH(Change, change);
    QFETCH(QString, refusal);
    QFETCH(int, books);
    const TempCatalogue catalogue;
    auto pool = std::make_shared<ConnectionPool>(catalogue.connectionString());
    {
        const PooledConnection warm(pool, catalogue.connectionString());
    }
    // There must be an idle connection before the change, or the next loan would be a plain open
    // with nothing stale to reuse.
    QCOMPARE(pool->idleCount(), 1);
    change(catalogue);
    // The refusal comes from borrowing itself, in the constructor. Getting past it is right only
    // for a row whose refusal is empty.
    try {
        const PooledConnection connection(pool, catalogue.connectionString());
        QVERIFY2(refusal.isEmpty(), "a catalogue changed under the pool was taken as it was");
        QCOMPARE(bookCount(*connection), books);
    } catch (const DbError& error) {
        QVERIFY2(!refusal.isEmpty(), qPrintable(error.description));
        QCOMPARE(error.number, int(DbError::InvalidFormat));
        // Passing both strings to one arg() call fills both places in a single pass, so a path
        // that happened to hold %2 would be left as it is.
        QCOMPARE(error.description, QStringLiteral("'%1' %2").arg(catalogue.path(), refusal));
    }
}

// The second loan takes the idle connection, so a third has to open another, and the pool is
// closed with one connection lent and one idle. Closing ends the idle one at once and the lent one
// when its read is over.
void tst_connectionpool::closedPoolLeavesFileFreeOnceReadsEnd()
{
    const TempCatalogue catalogue;
    auto pool = std::make_shared<ConnectionPool>(catalogue.connectionString());
    {
        const PooledConnection idle(pool, catalogue.connectionString());
    }
    auto lent = std::make_unique<PooledConnection>(pool, catalogue.connectionString());
    QCOMPARE(pool->idleCount(), 0);
    // Shows that the descriptor count does find the file while it is open, so that the zeros
    // checked later mean something.
    QVERIFY(descriptorsOn(catalogue.path()) > 0);
    {
        const PooledConnection idle(pool, catalogue.connectionString());
    }
    QCOMPARE(pool->idleCount(), 1);
    pool->close();
    QCOMPARE(pool->idleCount(), 0);
    // The borrower keeps its connection through the close, and the file stays held until it is
    // done.
    QVERIFY(!isFree(catalogue.path()));
    // Given back to a closed pool, the connection is closed and not kept.
    lent.reset();
    QVERIFY(isFree(catalogue.path()));
    QCOMPARE(descriptorsOn(catalogue.path()), 0);
    // A closed pool lends nothing: a read then has a connection of its own.
    {
        const PooledConnection own(pool, catalogue.connectionString());
    }
    QCOMPARE(pool->idleCount(), 0);
    QVERIFY(isFree(catalogue.path()));
    QCOMPARE(descriptorsOn(catalogue.path()), 0);
}

void tst_connectionpool::closingCatalogueClosesItsReadConnections()
{
    const TempCatalogue catalogue;
    // One object serves the whole process, so the test must leave it with no shared connection and
    // no path, as it does at its end.
    CurrentCatalogue& current = CurrentCatalogue::instance();
    QVERIFY(!CurrentCatalogue::readConnectionsFor(catalogue.connectionString()));
    current.setPath(catalogue.path());
    current.openSharedConnection();
    // The test holds a share of the pool, so it can still ask for the idle count after the
    // catalogue has let go of it.
    const std::shared_ptr<ConnectionPool> pool =
        CurrentCatalogue::readConnectionsFor(catalogue.connectionString());
    QVERIFY(pool);
    const TempCatalogue other;
    QVERIFY(!CurrentCatalogue::readConnectionsFor(other.connectionString()));
    // The read runs on another thread, so the connection left idle was last used there, yet it has
    // to close from this one. get() waits until it has been given back.
    std::async(std::launch::async, [&] {
        const PooledConnection read(pool, catalogue.connectionString());
    }).get();
    QCOMPARE(pool->idleCount(), 1);
    current.closeSharedConnection();
    current.setPath({});
    QVERIFY(!CurrentCatalogue::readConnectionsFor(catalogue.connectionString()));
    QCOMPARE(pool->idleCount(), 0);
    QVERIFY(isFree(catalogue.path()));
}

// Runs the tests under a QCoreApplication, without a GUI. The .moc file is included after it
// because a Q_OBJECT class defined in a .cpp file needs its generated code in the same file.
QTEST_GUILESS_MAIN(tst_connectionpool)
#include "tst_connectionpool.moc"
