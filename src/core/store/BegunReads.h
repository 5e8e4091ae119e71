#pragma once

#include "Connection.h"
#include "ConnectionPool.h"

#include <QString>

#include <exception>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

class QThread;

// Reads begun while a catalogue is being opened, before the screens that take them exist, so
// that they run beside the whole-file check and the messages of the open. Each is taken once,
// by its key, and only while nothing has been committed to the file since the reads began: a
// connection of their own that is never written through watches the file (PRAGMA
// data_version changes with every commit of any other connection, in this process or
// another). Once anything was committed, every read is dropped and the screens read afresh.
//
// The reads may begin before the file is known to be a catalogue: each opens its connection
// at once, beside the catalogue's own first connection, and reads once that connection has
// checked the file and become the watcher (ReadGate::openForRead). Until then nothing is read.

// What the reads begun at an open wait for before they read: the open's first connection,
// once it has checked the file. Shared by the reads: one taken by a screen may start after
// the BegunReads that began it has gone.
class ReadGate final
{
public:
    explicit ReadGate(const QString& connectionString);
    ReadGate(const ReadGate&) = delete;
    ReadGate& operator=(const ReadGate&) = delete;

    // On a read's own thread: the connection it reads on, opened at once and ready once the
    // gate opens. A file the watcher's open upgraded meanwhile is opened again, as it is now.
    // Throws what failed the open.
    std::unique_ptr<Connection> openForRead() const;
    // On a read's own thread: returns once the gate opens; throws what failed the open.
    void await() const;

    // Once: the reads go on, as the file was when `watcher` opened it (its checks passed).
    void open(const Connection& watcher);
    // Once: the reads waiting fail with `failure`. Nothing once the gate is open.
    void fail(std::exception_ptr failure);

private:
    void settle(std::exception_ptr failure);

    const QString m_connectionString;
    // Written before the gate opens, read only after.
    Connection::Versions m_watched;
    std::mutex m_settling;
    bool m_settled = false;
    std::promise<void> m_opening;
    const std::shared_future<void> m_opened;
};

class BegunReads final
{
public:
    // For reads of the catalogue `connectionString` names, taken by the screens of `taker`.
    BegunReads(const QString& connectionString, QThread* taker);
    // Waits for the reads still running: they use connections of their own. Reads still
    // waiting for a watcher are told the open failed.
    ~BegunReads();
    BegunReads(const BegunReads&) = delete;
    BegunReads& operator=(const BegunReads&) = delete;

    // Once, on the thread that opened `watcher` (its checks of the file passed): the reads are
    // measured against it from now on, and those waiting go on.
    void watchWith(std::unique_ptr<Connection> watcher);
    // Once, when the file could not be opened: the reads waiting fail with `failure`.
    void giveUp(std::exception_ptr failure);
    // Called on the thread that gave the watcher, when that is not the taker: from now on the
    // reads are taken, and the watcher asked, on the taker's thread alone.
    void handToTaker();
    QThread* taker() const { return m_taker; }

    // For the reads begun here to wait on, and open their connections through.
    const std::shared_ptr<ReadGate>& gate() const { return m_gate; }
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

    std::shared_ptr<ReadGate> m_gate;
    std::unique_ptr<Connection> m_watcher;
    QThread* m_taker = nullptr;
    std::shared_ptr<ConnectionPool> m_readConnections;
    qint64 m_version = -1;
    std::map<QString, std::unique_ptr<Read>> m_reads;
};
