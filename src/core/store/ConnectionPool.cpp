/*
 * Lends idle connections to reads, the last one returned first; a read that gets none opens its
 * own, which may join the idle ones afterwards.
 */
#include "ConnectionPool.h"

ConnectionPool::ConnectionPool(QString connectionString) : m_connectionString(std::move(connectionString)) {}

ConnectionPool::~ConnectionPool()
{
    close();
}

void ConnectionPool::close()
{
    std::vector<std::unique_ptr<Connection>> idle;
    {
        const std::lock_guard lock(m_mutex);
        m_closed = true;
        // Swapped out so that the connections close after the mutex is released.
        idle.swap(m_idle);
    }
    // Each closes as it goes, on this thread.
    idle.clear();
}

int ConnectionPool::idleCount() const
{
    const std::lock_guard lock(m_mutex);
    return int(m_idle.size());
}

std::unique_ptr<Connection> ConnectionPool::lend()
{
    for (;;) {
        std::unique_ptr<Connection> connection;
        {
            const std::lock_guard lock(m_mutex);
            if (m_closed || m_idle.empty())
                return nullptr;
            connection = std::move(m_idle.back());
            m_idle.pop_back();
        }
        // One that cannot resume is destroyed at the end of this pass, and the next is tried until
        // none is left.
        if (connection->resume())
            return connection;
    }
}

void ConnectionPool::giveBack(std::unique_ptr<Connection> connection)
{
    if (!connection->isIdle())
        return;
    const std::lock_guard lock(m_mutex);
    if (m_closed || m_idle.size() >= kept)
        return;
    // Must come before the push: resume() refuses a connection whose driver still belongs to a
    // thread.
    connection->suspend();
    m_idle.push_back(std::move(connection));
}

PooledConnection::PooledConnection(std::shared_ptr<ConnectionPool> pool, const QString& connectionString)
{
    if (pool && pool->connectionString() == connectionString) {
        m_pool = std::move(pool);
        m_connection = m_pool->lend();
    }
    if (!m_connection) {
        auto connection = std::make_unique<Connection>(connectionString);
        // If this throws, the destructor does not run, so giveBack() is not handed a null
        // connection.
        connection->open();
        m_connection = std::move(connection);
    }
}

PooledConnection::~PooledConnection()
{
    if (m_pool)
        m_pool->giveBack(std::move(m_connection));
}
