#include "TreeRowFeed.h"

#include "store/Connection.h"
#include "store/ConnectionPool.h"
#include "store/RowReader.h"

#include <QThreadPool>

TreeRowFeed::TreeRowFeed(const QString& connectionString, std::shared_ptr<ConnectionPool> pool,
                         const QString& statement)
{
    // On a thread of Qt's pool: one kept from an earlier read wakes at once, where a new thread
    // may wait until this one is idle, and this one goes on to make the window's controls.
    // The catalogue's connections are let go of within the read, before the window is told
    // the read is done.
    auto read = std::make_shared<std::packaged_task<void()>>(
        [this, connectionString, pool = std::move(pool), statement]() mutable {
            const std::shared_ptr<ConnectionPool> lent = std::move(pool);
            this->read(connectionString, lent, statement);
        });
    m_read = read->get_future();
    QThreadPool::globalInstance()->start([read] { (*read)(); });
}

TreeRowFeed::~TreeRowFeed()
{
    m_read.wait();
    // One by one: a long chain of chunks left by a failed read is not freed by recursion.
    while (m_first)
        m_first = std::move(m_first->next);
}

void TreeRowFeed::read(const QString& connectionString, const std::shared_ptr<ConnectionPool>& pool,
                       const QString& statement)
{
    try {
        // Made here rather than before the thread starts, which it would hold up.
        m_first = std::make_unique<Chunk>();
        Chunk* chunk = m_first.get();
        const PooledConnection connection(pool, connectionString);
        RowReader rows(*connection, statement);
        size_t count = 0;
        size_t place = 0;
        qint64 lastGroup = 0;
        while (rows.next()) {
            if (place == chunkRows) {
                chunk->next = std::make_unique<Chunk>();
                chunk = chunk->next.get();
                place = 0;
            }
            Row& row = chunk->rows[place++];
            row.group = rows.integer(0);
            row.book = rows.integer(2);
            if (count == 0 || row.group != lastGroup)
                row.groupText = rows.value(1).toString();
            row.title = rows.text(3); // a null title reads as a null text
            lastGroup = row.group;
            if (++count % countEvery == 0)
                countReady(count);
        }
        countReady(count);
        finish({});
    } catch (...) {
        finish(std::current_exception());
    }
}

void TreeRowFeed::countReady(size_t count)
{
    m_ready.store(count);
    if (m_sleeping.load())
        wake();
}

void TreeRowFeed::finish(std::exception_ptr failure)
{
    m_failure = std::move(failure);
    m_finished.store(true);
    wake();
}

void TreeRowFeed::wake()
{
    // Taken and let go: the window is either not yet waiting, or waiting and woken.
    {
        const std::lock_guard lock(m_mutex);
    }
    m_woken.notify_one();
}

size_t TreeRowFeed::waitBeyond(size_t taken)
{
    const auto lookUntil = std::chrono::steady_clock::now() + lookAgainFor;
    for (;;) {
        if (m_finished.load()) {
            if (m_failure)
                std::rethrow_exception(m_failure);
            return m_ready.load();
        }
        if (const size_t ready = m_ready.load(); ready > taken)
            return ready;
        if (std::chrono::steady_clock::now() >= lookUntil)
            sleepBeyond(taken);
        else
            std::this_thread::yield();
    }
}

void TreeRowFeed::sleepBeyond(size_t taken)
{
    std::unique_lock lock(m_mutex);
    m_sleeping.store(true);
    m_woken.wait(lock, [&] { return m_finished.load() || m_ready.load() > taken; });
    m_sleeping.store(false);
}
