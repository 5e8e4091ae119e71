/*
 * Callers push book numbers onto a queue guarded by one mutex; the worker thread pops them, reads
 * and decodes outside the lock, and answers by signal. A database error ends the worker, so later
 * requests go unanswered.
 */
#include "ThumbnailLoader.h"

#include "BookPictures.h"
#include "store/Connection.h"

#include <algorithm>

// The thread starts here and uses the other members at once, so m_thread must stay declared last.
ThumbnailLoader::ThumbnailLoader(const QString& connectionString, QSize fitInto, QObject* parent)
    : QObject(parent), m_connectionString(connectionString), m_fitInto(fitInto), m_thread([this] { serve(); })
{}

ThumbnailLoader::~ThumbnailLoader()
{
    {
        const std::lock_guard lock(m_mutex);
        // Set under the mutex, so the worker cannot miss it between testing its condition and
        // sleeping.
        m_stopping = true;
        m_pending.clear();
    }
    m_wake.notify_one();
    m_thread.join();
}

void ThumbnailLoader::request(qint64 bookId)
{
    {
        const std::lock_guard lock(m_mutex);
        // Asked again: it moves to the front of the queue.
        const auto found = std::find(m_pending.begin(), m_pending.end(), bookId);
        if (found != m_pending.end())
            m_pending.erase(found);
        m_pending.push_back(bookId);
        // A 601st waiting book pushes out the oldest, which gets no loaded() unless asked for
        // again.
        if (m_pending.size() > maxPending)
            m_pending.pop_front();
    }
    m_wake.notify_one();
}

void ThumbnailLoader::forgetPending()
{
    const std::lock_guard lock(m_mutex);
    m_pending.clear();
}

void ThumbnailLoader::serve()
{
    try {
        Connection connection(m_connectionString);
        connection.open(Connection::Older::LeaveAsIs);
        for (;;) {
            qint64 bookId = 0;
            {
                std::unique_lock lock(m_mutex);
                m_wake.wait(lock, [this] { return m_stopping || !m_pending.empty(); });
                if (m_stopping)
                    return;
                // Requests 1, 2, 3, 1 are served as 1, 3, 2.
                bookId = m_pending.back();
                m_pending.pop_back();
            }
            const QImage image =
                BookPictures::decode(BookPictures::firstThumbnail(connection, bookId), m_fitInto);
            emit loaded(bookId, image);
        }
    } catch (const DbError& error) {
        emit failed(error.description);
    }
}
