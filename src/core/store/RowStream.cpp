#include "RowStream.h"

#include "Connection.h"
#include "ConnectionPool.h"
#include "RowReader.h"

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <iterator>
#include <mutex>
#include <optional>
#include <thread>

// What the reading thread and the taking thread share: the rows waiting, how the read ended,
// and the reading connection, so that a stop can interrupt a statement that is still sorting.
class RowStream::Shared final : public RowStream::Sink
{
public:
    void setColumns(const QStringList& columns) override
    {
        std::lock_guard lock(m_mutex);
        m_columns = columns;
    }

    // Rows are handed over in batches: the taking thread is not woken, nor the lock shared,
    // for every row.
    bool add(QVector<QVariant> row, ChildSets children) override
    {
        if (m_stopping)
            return false;
        m_batchRows.push_back(std::move(row));
        m_batchChildren.push_back(std::move(children));
        const auto now = std::chrono::steady_clock::now();
        if (m_batchRows.size() == 1 && !m_handedOver)
            handOver(now); // the first row at once: the first page waits for it
        else if (m_batchRows.size() >= batchRows || now - m_lastHandOver >= batchTime)
            handOver(now);
        return true;
    }

    void run(const QString& connectionString, const std::shared_ptr<ConnectionPool>& pool, const Read& read)
    {
        std::optional<DbError> failure;
        try {
            // At the usual cache size: a stream reads its rows once, in order, so a large cache
            // would only hold pages it does not read again (64 MB of a long report's memory).
            const PooledConnection connection(pool, connectionString);
            const Interruptible interruptible(*this, connection->handle());
            read(*connection, *this);
            handOver(std::chrono::steady_clock::now());
        } catch (const DbError& error) {
            failure = error;
        } catch (const std::exception& error) {
            failure = DbError(DbError::Operation, QString::fromLocal8Bit(error.what()));
        }
        finish(std::move(failure));
    }

    bool isStopping() const override { return m_stopping; }

    void stop()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
            if (m_database)
                sqlite3_interrupt(m_database);
        }
        m_taken.notify_all();
    }

    void setBacklogLimit(size_t rows) { m_backlogLimit = rows; }

    void setArrived(std::function<void()> arrived)
    {
        bool tellNow = false;
        {
            std::lock_guard lock(m_mutex);
            m_arrived = std::move(arrived);
            tellNow = !m_rows.empty() || m_finished;
        }
        // Called outside the lock as in add(), but on the thread that sets the callback.
        if (tellNow && m_arrived)
            m_arrived();
    }

    bool isFinished() const
    {
        std::lock_guard lock(m_mutex);
        return m_finished;
    }

    void takeInto(RowSet& rows)
    {
        std::vector<QVector<QVariant>> arrived;
        std::vector<ChildSets> children;
        std::optional<DbError> failure;
        {
            std::lock_guard lock(m_mutex);
            arrived.swap(m_rows);
            children.swap(m_children);
            if (rows.columns.isEmpty())
                rows.columns = m_columns;
            if (m_finished)
                failure.swap(m_failure);
        }
        m_taken.notify_all();
        if (failure)
            throw *failure;
        const bool withChildren =
            std::any_of(children.begin(), children.end(), [](const ChildSets& c) { return !c.isEmpty(); });
        if (withChildren || !rows.children.empty()) {
            rows.children.resize(rows.rows.size());
            std::move(children.begin(), children.end(), std::back_inserter(rows.children));
        }
        if (rows.rows.empty()) {
            rows.rows = std::move(arrived);
            return;
        }
        // No reserve for the few rows of each take: the vector's own growth keeps appending cheap.
        std::move(arrived.begin(), arrived.end(), std::back_inserter(rows.rows));
    }

    void wait() const
    {
        std::unique_lock lock(m_mutex);
        // The condition is tested before sleeping, so rows or an end that came earlier are not
        // missed.
        m_changed.wait(lock, [this] { return m_finished || !m_rows.empty(); });
    }

    void waitFor(std::chrono::milliseconds limit) const
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait_for(lock, limit, [this] { return m_finished || !m_rows.empty(); });
    }

private:
    static constexpr size_t batchRows = 512;
    static constexpr std::chrono::milliseconds batchTime{10};

    void handOver(std::chrono::steady_clock::time_point now)
    {
        m_lastHandOver = now;
        if (m_batchRows.empty())
            return;
        m_handedOver = true;
        std::function<void()> tell;
        bool first = false;
        {
            std::lock_guard lock(m_mutex);
            first = m_rows.empty();
            if (first) {
                m_rows.swap(m_batchRows);
                m_children.swap(m_batchChildren);
                tell = m_arrived;
            } else {
                std::move(m_batchRows.begin(), m_batchRows.end(), std::back_inserter(m_rows));
                std::move(m_batchChildren.begin(), m_batchChildren.end(), std::back_inserter(m_children));
            }
        }
        m_batchRows.clear();
        m_batchChildren.clear();
        if (first)
            m_changed.notify_all();
        if (tell)
            tell();
        waitWhileBacklogFull();
    }

    // A reader far ahead of its taker waits for it, so the rows held stay a few batches.
    void waitWhileBacklogFull()
    {
        const size_t limit = m_backlogLimit;
        if (limit == 0)
            return;
        std::unique_lock lock(m_mutex);
        m_taken.wait(lock, [&] { return m_stopping || m_rows.size() < limit; });
    }

    // The reading connection, open to a stop's interrupt while it lives.
    struct Interruptible
    {
        Interruptible(Shared& shared, sqlite3* database) : shared(shared) { shared.setDatabase(database); }
        ~Interruptible() { shared.setDatabase(nullptr); }
        Interruptible(const Interruptible&) = delete;
        Interruptible& operator=(const Interruptible&) = delete;
        Shared& shared;
    };

    void setDatabase(sqlite3* database)
    {
        std::lock_guard lock(m_mutex);
        m_database = database;
        if (m_database && m_stopping)
            sqlite3_interrupt(m_database);
    }

    void finish(std::optional<DbError> failure)
    {
        std::function<void()> tell;
        {
            std::lock_guard lock(m_mutex);
            // Set under the same lock as the failure, so a take that sees the end sees its error
            // too.
            m_finished = true;
            // A read stopped on purpose is no failure: nobody takes its rows.
            if (!m_stopping)
                m_failure = std::move(failure);
            tell = m_arrived;
        }
        m_changed.notify_all();
        if (tell)
            tell();
    }

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    std::condition_variable m_taken; // rows were taken, or the read is stopping
    std::atomic<size_t> m_backlogLimit = 0;
    QStringList m_columns;
    std::vector<QVector<QVariant>> m_rows;
    std::vector<ChildSets> m_children;
    std::function<void()> m_arrived;
    std::optional<DbError> m_failure;
    sqlite3* m_database = nullptr;
    std::atomic<bool> m_stopping = false;
    // The reading thread's own: the batch not yet handed over.
    std::vector<QVector<QVariant>> m_batchRows;
    std::vector<ChildSets> m_batchChildren;
    std::chrono::steady_clock::time_point m_lastHandOver;
    bool m_handedOver = false;
    bool m_finished = false;

    friend class RowStream;
    std::thread m_thread;
};

RowStream::RowStream(const QString& connectionString, Read read, std::shared_ptr<ConnectionPool> pool)
    : m_shared(std::make_unique<Shared>())
{
    m_shared->m_thread = std::thread([shared = m_shared.get(), connectionString, read = std::move(read),
                                      pool = std::move(pool)] { shared->run(connectionString, pool, read); });
}

RowStream::~RowStream()
{
    // Must precede the join, which would otherwise last until the whole read is done.
    m_shared->stop();
    m_shared->m_thread.join();
}

void RowStream::setBacklogLimit(size_t rows)
{
    m_shared->setBacklogLimit(rows);
}

void RowStream::setArrived(std::function<void()> arrived)
{
    m_shared->setArrived(std::move(arrived));
}

bool RowStream::isFinished() const
{
    return m_shared->isFinished();
}

void RowStream::takeInto(RowSet& rows)
{
    m_shared->takeInto(rows);
}

void RowStream::wait() const
{
    m_shared->wait();
}

bool RowStream::takeAllInto(RowSet& rows, const std::function<bool()>& giveUp)
{
    // How often a wait that may be given up asks.
    constexpr std::chrono::milliseconds askEvery{20};
    for (;;) {
        // Asked before the take: if the read ended between a take and a later check, the rows
        // added in that gap would be left behind.
        const bool finished = isFinished();
        takeInto(rows);
        if (finished)
            return true;
        if (!giveUp) {
            m_shared->wait();
            continue;
        }
        if (giveUp())
            return false;
        // Wakes early when rows come, so the limit only bounds how long `giveUp` goes unasked.
        m_shared->waitFor(askEvery);
    }
}

RowStream::Read RowStream::statement(const QString& statement)
{
    // Holds its own copy of the text, since it runs later on the reading thread.
    return [statement](const Connection& connection, Sink& sink) {
        RowReader reader(connection, statement);
        // Given before the first step, so even a result without rows has its column names.
        sink.setColumns(reader.columnNames());
        const int n = reader.columnCount();
        for (;;) {
            if (!reader.next())
                return;
            QVector<QVariant> row(n);
            for (int i = 0; i < n; ++i)
                row[i] = reader.sharedValue(i);
            if (!sink.add(std::move(row)))
                return;
        }
    };
}
