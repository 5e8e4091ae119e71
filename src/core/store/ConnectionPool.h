#pragma once

#include "Connection.h"

#include <QString>

#include <memory>
#include <mutex>
#include <vector>

// Connections to one catalogue kept open between the reads that use them, so a read of a small
// catalogue does not spend most of its time opening, checking and closing a connection of its
// own. A read borrows one (PooledConnection) on whatever thread it runs, and gives it back when
// it ends; one connection serves one read at a time. Closing the pool closes the connections
// it holds, and those still lent as they come back, so the file is free once the reads end.
class ConnectionPool final
{
public:
    explicit ConnectionPool(QString connectionString);
    ~ConnectionPool();
    ConnectionPool(const ConnectionPool&) = delete;
    ConnectionPool& operator=(const ConnectionPool&) = delete;

    const QString& connectionString() const { return m_connectionString; }
    void close();
    // The connections held between reads.
    int idleCount() const;

private:
    friend class PooledConnection;

    // An idle connection made ready for the calling thread, or null when there is none fit.
    std::unique_ptr<Connection> lend();
    void giveBack(std::unique_ptr<Connection> connection);

    // The reads of one window go side by side (the listing's four); more are not kept.
    static constexpr size_t kept = 4;
    const QString m_connectionString;
    mutable std::mutex m_mutex;
    std::vector<std::unique_ptr<Connection>> m_idle;
    bool m_closed = false;
};

// An open connection for one read: one of the pool's when the pool serves this connection
// string, else one of the read's own that is closed when it ends.
class PooledConnection final
{
public:
    // Throws DbError as Connection::open() does.
    PooledConnection(std::shared_ptr<ConnectionPool> pool, const QString& connectionString);
    ~PooledConnection();
    PooledConnection(const PooledConnection&) = delete;
    PooledConnection& operator=(const PooledConnection&) = delete;

    Connection& operator*() const { return *m_connection; }
    Connection* operator->() const { return m_connection.get(); }

private:
    std::shared_ptr<ConnectionPool> m_pool;
    std::unique_ptr<Connection> m_connection;
};
