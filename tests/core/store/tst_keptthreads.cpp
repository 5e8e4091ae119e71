// Work on kept threads: its future must hold what std::async's holders rely on, above all
// that a future let go waits for the work, and that a result no one took is destroyed by the
// thread that let it go (a read's connection belongs to that thread).
#include <QtTest>

#include "store/KeptThreads.h"

#include <QThread>

#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <thread>

using namespace std::chrono_literals;

namespace {

// Tells which thread destroyed it, when it is not a moved-from husk.
struct Witness
{
    explicit Witness(std::atomic<QThread*>* destroyedOn) : m_destroyedOn(destroyedOn) {}
    Witness(Witness&& other) noexcept : m_destroyedOn(std::exchange(other.m_destroyedOn, nullptr)) {}
    Witness& operator=(Witness&&) = delete;
    ~Witness()
    {
        if (m_destroyedOn)
            m_destroyedOn->store(QThread::currentThread());
    }

    std::atomic<QThread*>* m_destroyedOn;
};

} // namespace

class tst_keptthreads : public QObject
{
    Q_OBJECT

private slots:
    void givesTheResultFromAnotherThread();
    void rethrowsWhatTheWorkThrew();
    void lettingTheFutureGoWaitsForTheWork();
    void aResultNotTakenIsDestroyedWhereTheFutureWent();
    void aSharedFutureWaitsWhenItsLastCopyGoes();
};

void tst_keptthreads::givesTheResultFromAnotherThread()
{
    std::future<QThread*> ranOn = KeptThreads::run([] { return QThread::currentThread(); });
    QThread* const worker = ranOn.get();
    QVERIFY(worker);
    QVERIFY(worker != QThread::currentThread());

    std::atomic<bool> done = false;
    std::future<void> nothing = KeptThreads::run([&done] { done = true; });
    nothing.wait();
    QVERIFY(done);
}

void tst_keptthreads::rethrowsWhatTheWorkThrew()
{
    std::future<int> failing =
        KeptThreads::run([]() -> int { throw std::runtime_error("the file is damaged"); });
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, failing.get());
    // Let go untaken, a failure is thrown to no one.
    {
        std::future<int> untaken =
            KeptThreads::run([]() -> int { throw std::runtime_error("the file is damaged"); });
    }
}

void tst_keptthreads::lettingTheFutureGoWaitsForTheWork()
{
    std::atomic<bool> finished = false;
    {
        std::future<void> slow = KeptThreads::run([&finished] {
            std::this_thread::sleep_for(100ms);
            finished = true;
        });
    }
    QVERIFY(finished);
}

void tst_keptthreads::aResultNotTakenIsDestroyedWhereTheFutureWent()
{
    std::atomic<QThread*> destroyedOn = nullptr;
    {
        std::future<Witness> result = KeptThreads::run([&destroyedOn] {
            std::this_thread::sleep_for(50ms);
            return Witness(&destroyedOn);
        });
    }
    QCOMPARE(destroyedOn.load(), QThread::currentThread());

    // Also when the work ended long before the future went.
    destroyedOn = nullptr;
    {
        std::future<Witness> result = KeptThreads::run([&destroyedOn] { return Witness(&destroyedOn); });
        std::this_thread::sleep_for(50ms);
    }
    QCOMPARE(destroyedOn.load(), QThread::currentThread());
}

void tst_keptthreads::aSharedFutureWaitsWhenItsLastCopyGoes()
{
    std::atomic<bool> finished = false;
    {
        std::shared_future<int> first = KeptThreads::run([&finished] {
                                            std::this_thread::sleep_for(50ms);
                                            finished = true;
                                            return 7;
                                        }).share();
        std::shared_future<int> second = first;
        QCOMPARE(second.get(), 7);
        QCOMPARE(first.get(), 7);
    }
    QVERIFY(finished);

    finished = false;
    {
        std::shared_future<int> untaken = KeptThreads::run([&finished] {
                                              std::this_thread::sleep_for(50ms);
                                              finished = true;
                                              return 7;
                                          }).share();
        const std::shared_future<int> copy = untaken;
    }
    QVERIFY(finished);
}

QTEST_GUILESS_MAIN(tst_keptthreads)
#include "tst_keptthreads.moc"
