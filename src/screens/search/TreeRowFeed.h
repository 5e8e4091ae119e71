#pragma once

#include <QString>

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <future>
#include <memory>
#include <mutex>
#include <thread>

class ConnectionPool;

// The rows of a tree's statement, read on a thread of their own with a connection of their
// own: the window makes its controls while the statement runs, and each row's nodes while the
// rows after it are stepped. The reading thread fills chunks of rows and counts the rows ready;
// the window takes each row once it is counted, and frees each chunk it has emptied.
class TreeRowFeed final
{
public:
    struct Row
    {
        qint64 group = 0;
        qint64 book = 0;
        QString groupText; // given where the group differs from the row before's
        QString title;
    };

    TreeRowFeed(const QString& connectionString, std::shared_ptr<ConnectionPool> pool,
                const QString& statement);
    ~TreeRowFeed();

    TreeRowFeed(const TreeRowFeed&) = delete;
    TreeRowFeed& operator=(const TreeRowFeed&) = delete;

    // Gives each row to `take`, in order, as it comes, and calls `whileWaiting` each time every
    // row read so far is taken. A read that failed throws its error here.
    template <typename Take, typename WhileWaiting> void takeEach(Take&& take, WhileWaiting&& whileWaiting)
    {
        size_t taken = 0;
        size_t place = 0; // in the first chunk
        for (size_t ready = waitBeyond(taken); ready > taken; ready = waitBeyond(taken)) {
            for (; taken < ready; ++taken) {
                if (place == chunkRows) {
                    m_first = std::move(m_first->next);
                    place = 0;
                }
                take(m_first->rows[place++]);
            }
            if (!m_finished.load() && m_ready.load() == taken)
                whileWaiting();
        }
    }

private:
    static constexpr size_t chunkRows = 512;
    // Rows are counted ready a few at a time.
    static constexpr size_t countEvery = 64;
    // The window looks again for rows for this long before it sleeps: waking a sleeping thread
    // takes tens of microseconds, about as long as the rows that come meanwhile take to make,
    // and the rows of a small catalogue come soon after the controls are made.
    static constexpr std::chrono::microseconds lookAgainFor{2000};

    struct Chunk
    {
        std::array<Row, chunkRows> rows;
        std::unique_ptr<Chunk> next; // set by the reading thread before a row in it is counted
    };

    void read(const QString& connectionString, const std::shared_ptr<ConnectionPool>& pool,
              const QString& statement);
    void countReady(size_t count);
    void finish(std::exception_ptr failure);
    void wake();
    // The count of rows ready once it is beyond `taken`, or `taken` when every row is taken.
    size_t waitBeyond(size_t taken);
    void sleepBeyond(size_t taken);

    // The chunk the window takes from, and those after it: set by the reading thread before a
    // row is counted, and the window's from then on.
    std::unique_ptr<Chunk> m_first;
    std::atomic<size_t> m_ready = 0;
    std::atomic<bool> m_finished = false;
    std::exception_ptr m_failure; // set before m_finished
    std::atomic<bool> m_sleeping = false;
    std::mutex m_mutex;
    std::condition_variable m_woken;
    // Waited for before the rest goes.
    std::future<void> m_read;
};
