/*
 * Runs a read on a background thread and passes its rows to the owning thread in batches. The
 * constructor starts the thread, which opens its own connection and lets the Read function push
 * rows through a Sink; the owner swaps out what has gathered with takeInto(), after the arrival
 * callback or a wait. One mutex guards the queue, the end state and the database handle. An error
 * on the reading thread is kept and thrown to the taker, and the destructor stops the read before
 * it joins.
 */
#include "RowStream.h"

#include "Connection.h"
#include "RowReader.h"

#include <sqlite3.h>

#include <algorithm>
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

    // Rows and child sets are pushed in step, so one index in both belongs to one row. Only a row
    // that lands in an empty queue wakes the taker: if 500 come between two takes, the first tells
    // and the other 499 are silent.
    bool add(QVector<QVariant> row, ChildSets children) override
    {
        // Copied under the lock but called after it: the mutex is not recursive, so a callback
        // that asked isFinished() would otherwise deadlock.
        std::function<void()> tell;
        bool first = false;
        {
            std::lock_guard lock(m_mutex);
            if (m_stopping)
                return false;
            first = m_rows.empty();
            if (first)
                tell = m_arrived;
            m_rows.push_back(std::move(row));
            m_children.push_back(std::move(children));
        }
        if (first)
            m_changed.notify_all();
        if (tell)
            tell();
        return true;
    }

    void run(const QString& connectionString, const Read& read)
    {
        std::optional<DbError> failure;
        try {
            Connection connection(connectionString);
            connection.open();
            connection.useLargeCache(); // closed when the read ends
            // Declared after the connection and so destroyed before it: the handle is withdrawn
            // before the connection closes, and stop() cannot reach a closed one. Both are gone
            // before finish() tells of the end.
            const Interruptible interruptible(*this, connection.handle());
            read(connection, *this);
        } catch (const DbError& error) {
            failure = error;
        } catch (const std::exception& error) {
            failure = DbError(DbError::Operation, QString::fromLocal8Bit(error.what()));
        }
        finish(std::move(failure));
    }

    bool isStopping() const override
    {
        std::lock_guard lock(m_mutex);
        return m_stopping;
    }

    // The interrupt reaches only a statement already running; between statements the flag ends the
    // read, through add() returning false. The lock is held across the interrupt so that the
    // handle cannot be withdrawn meanwhile.
    void stop()
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        if (m_database)
            sqlite3_interrupt(m_database);
    }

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
            // The swap leaves both queues empty, so the next add() tells again, and it holds the
            // lock only briefly however many rows wait.
            arrived.swap(m_rows);
            children.swap(m_children);
            if (rows.columns.isEmpty())
                rows.columns = m_columns;
            // The swap also empties m_failure, so one take throws it and later ones do not.
            if (m_finished)
                failure.swap(m_failure);
        }
        if (failure)
            throw *failure;
        const bool withChildren =
            std::any_of(children.begin(), children.end(), [](const ChildSets& c) { return !c.isEmpty(); });
        // Flat rows leave `children` empty. Once a child set comes, the earlier rows are padded
        // with empty sets: with 3 rows held and 2 arriving, it grows to 3, then to 5. This must
        // come before the new rows are appended, while the size is still the old count.
        if (withChildren || !rows.children.empty()) {
            rows.children.resize(rows.rows.size());
            std::move(children.begin(), children.end(), std::back_inserter(rows.children));
        }
        if (rows.rows.empty()) {
            rows.rows = std::move(arrived);
            return;
        }
        rows.rows.reserve(rows.rows.size() + arrived.size());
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
    QStringList m_columns;
    std::vector<QVector<QVariant>> m_rows;
    std::vector<ChildSets> m_children;
    std::function<void()> m_arrived;
    std::optional<DbError> m_failure;
    sqlite3* m_database = nullptr;
    bool m_stopping = false;
    bool m_finished = false;

    friend class RowStream;
    std::thread m_thread;
};

RowStream::RowStream(const QString& connectionString, Read read) : m_shared(std::make_unique<Shared>())
{
    // The thread borrows a plain pointer; it stays valid because the destructor joins before
    // m_shared is released.
    m_shared->m_thread = std::thread([shared = m_shared.get(), connectionString, read = std::move(read)] {
        shared->run(connectionString, read);
    });
}

RowStream::~RowStream()
{
    // Must precede the join, which would otherwise last until the whole read is done.
    m_shared->stop();
    m_shared->m_thread.join();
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
