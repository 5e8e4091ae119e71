#pragma once

#include "Connection.h"
#include "ConnectionPool.h"

#include <QString>

class QThread;

#include <future>
#include <map>
#include <memory>
#include <optional>

// Reads begun while a catalogue is being opened, before the screens that take them exist, so
// that they run beside the whole-file check and the messages of the open. Each is taken once,
// by its key, and only while nothing has been committed to the file since the reads began: a
// connection of their own that is never written through watches the file (PRAGMA
// data_version changes with every commit of any other connection, in this process or
// another). Once anything was committed, every read is dropped and the screens read afresh.
class BegunReads final
{
public:
    // `watcher` is open on the catalogue; reads begun from now on are measured against it.
    // `taker` is the thread that takes the reads, and the watcher once handed over.
    BegunReads(std::unique_ptr<Connection> watcher, QThread* taker);
    // Waits for the reads still running: they use connections of their own.
    ~BegunReads();
    BegunReads(const BegunReads&) = delete;
    BegunReads& operator=(const BegunReads&) = delete;

    const Connection& watcher() const { return *m_watcher; }
    QThread* taker() const { return m_taker; }
    // Called on the thread that made this, when that is not the taker: from now on the reads
    // are taken, and the watcher asked, on the taker's thread alone.
    void handToTaker();
    // For the reads begun here to give their connections back to: the catalogue's later reads
    // borrow them once it is open (CurrentCatalogue::keepBegunReads).
    const std::shared_ptr<ConnectionPool>& readConnections() const { return m_readConnections; }

    template <typename T> void begin(const QString& key, std::future<T> read)
    {
        auto entry = std::make_unique<ReadOf<T>>();
        entry->read = std::move(read);
        m_reads[key] = std::move(entry);
    }

    // The read begun under `key` for a `T`, while nothing has changed since it began; none
    // (and every read dropped) once anything has.
    template <typename T> std::optional<std::future<T>> take(const QString& key)
    {
        if (!stillCurrent()) {
            drop();
            return std::nullopt;
        }
        const auto found = m_reads.find(key);
        auto* entry = found == m_reads.end() ? nullptr : dynamic_cast<ReadOf<T>*>(found->second.get());
        if (!entry)
            return std::nullopt;
        std::future<T> read = std::move(entry->read);
        m_reads.erase(found);
        return read;
    }

    bool isEmpty() const { return m_reads.empty(); }
    // Lets every read and what it holds go.
    void drop();

private:
    struct Read
    {
        virtual ~Read();
    };
    template <typename T> struct ReadOf final : Read
    {
        std::future<T> read;
    };

    // The file's version as the watcher sees it; -1 when it cannot be read.
    qint64 dataVersion() const;
    bool stillCurrent() const;

    std::unique_ptr<Connection> m_watcher;
    QThread* m_taker = nullptr;
    std::shared_ptr<ConnectionPool> m_readConnections;
    qint64 m_version = -1;
    std::map<QString, std::unique_ptr<Read>> m_reads;
};
