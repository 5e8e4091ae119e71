// Reads begun while a catalogue opens: they may open their connections at once, but read
// nothing before the open's first connection has checked the file, and give up when it fails.
#include "TestSupport.h"

#include "store/BegunReads.h"
#include "store/DbError.h"
#include "store/KeptThreads.h"

#include <QSqlQuery>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

using namespace std::chrono_literals;
using TestSupport::TempCatalogue;

namespace {

// A read as the screens begin one: how many books it read; `connected` is set once its
// connection is ready to read.
std::future<int> countBooks(const BegunReads& reads, std::atomic<bool>* connected = nullptr)
{
    return KeptThreads::run([gate = reads.gate(), connected] {
        std::unique_ptr<Connection> connection = gate->openForRead();
        if (connected)
            *connected = true;
        QSqlQuery count = connection->select(QStringLiteral("select count(*) from tblBook"));
        return count.next() ? count.value(0).toInt() : -1;
    });
}

} // namespace

class tst_begunreads final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::initEnvironment(); }
    void readsWaitForTheWatcher();
    void readsGiveUpWithTheOpen();
    void readsStillWaitingAtTheEndAreToldTheOpenFailed();
};

void tst_begunreads::readsWaitForTheWatcher()
{
    const TempCatalogue catalogue;
    catalogue.addBook(QStringLiteral("Emma"));
    BegunReads reads(catalogue.connectionString(), QThread::currentThread());
    std::atomic<bool> connected = false;
    std::future<int> read = countBooks(reads, &connected);
    std::this_thread::sleep_for(100ms);
    QVERIFY(!connected);
    catalogue.addBook(QStringLiteral("Persuasion")); // before the watcher: read as it is then
    reads.watchWith(catalogue.connect());
    QCOMPARE(read.get(), 2);
}

void tst_begunreads::readsGiveUpWithTheOpen()
{
    const TempCatalogue catalogue;
    BegunReads reads(catalogue.connectionString(), QThread::currentThread());
    std::future<int> read = countBooks(reads);
    reads.giveUp(std::make_exception_ptr(DbError(DbError::InvalidFormat, QStringLiteral("not a catalogue"))));
    try {
        read.get();
        QFAIL("a read went on after its open failed");
    } catch (const DbError& error) {
        QCOMPARE(error.description, QStringLiteral("not a catalogue"));
    }
}

void tst_begunreads::readsStillWaitingAtTheEndAreToldTheOpenFailed()
{
    const TempCatalogue catalogue;
    std::atomic<bool> failed = false;
    {
        BegunReads reads(catalogue.connectionString(), QThread::currentThread());
        reads.begin(QStringLiteral("books"), KeptThreads::run([gate = reads.gate(), &failed] {
                        try {
                            gate->await();
                        } catch (const DbError&) {
                            failed = true;
                        }
                        return 0;
                    }));
    }
    QVERIFY(failed);

    // A read a screen took may start only once its reads have gone: it holds the gate.
    failed = false;
    std::promise<void> start;
    std::future<int> taken;
    {
        BegunReads reads(catalogue.connectionString(), QThread::currentThread());
        taken = KeptThreads::run([gate = reads.gate(), begun = start.get_future(), &failed]() mutable {
            begun.wait();
            try {
                gate->openForRead();
            } catch (const DbError&) {
                failed = true;
            }
            return 0;
        });
    }
    start.set_value();
    taken.get();
    QVERIFY(failed);
}

QTEST_GUILESS_MAIN(tst_begunreads)
#include "tst_begunreads.moc"
