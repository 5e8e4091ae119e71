#pragma once

#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

// Reads the books' first thumbnails on a thread of its own, on a connection of its own, so
// a window showing thousands of books asks only for those in view and never waits for the
// file. The latest requests are served first: after a fast scroll the books now in view come
// before those scrolled past.
class ThumbnailLoader final : public QObject
{
    Q_OBJECT

public:
    // Thumbnails larger than `fitInto` (when given) are scaled down to it on the loader's thread.
    explicit ThumbnailLoader(const QString& connectionString, QSize fitInto = {}, QObject* parent = nullptr);
    ~ThumbnailLoader() override;

    // Asks for the book's first thumbnail; loaded() tells it, a null image for a book without
    // pictures.
    void request(qint64 bookId);
    // Drops the requests not yet served (the books have scrolled out of view).
    void forgetPending();

signals:
    void loaded(qint64 bookId, const QImage& thumbnail);
    // The catalogue could not be read; nothing more is loaded.
    void failed(const QString& reason);

private:
    void serve();

    // More than a few screens' worth of waiting requests are dropped, the oldest first.
    static constexpr std::size_t maxPending = 600;

    const QString m_connectionString;
    const QSize m_fitInto;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<qint64> m_pending; // the newest at the back
    bool m_stopping = false;
    std::thread m_thread;
};
