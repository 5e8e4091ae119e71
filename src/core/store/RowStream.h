#pragma once

#include "DataEnvironment.h"
#include "DbError.h"

#include <functional>
#include <memory>

class Connection;
class ConnectionPool;

// The rows of one row set read on a thread of their own, on a connection of their own, and
// handed over as they come: a report can show its first pages while the rest are read.
// Only the thread that made the stream takes its rows. Destroying the stream stops the read
// (its statement is interrupted), waits for its thread and closes its connection.
class RowStream final
{
public:
    // Where the reading thread puts what it reads.
    class Sink
    {
    public:
        virtual void setColumns(const QStringList& columns) = 0;
        // False once the stream is being stopped: the read ends there.
        virtual bool add(QVector<QVariant> row, ChildSets children = {}) = 0;
        virtual bool isStopping() const = 0;

    protected:
        ~Sink() = default;
    };
    // Reads on the stream's connection into the sink; may throw DbError.
    using Read = std::function<void(const Connection& connection, Sink& sink)>;

    // The connection is borrowed from `pool` when it serves `connectionString`.
    RowStream(const QString& connectionString, Read read, std::shared_ptr<ConnectionPool> pool = nullptr);
    ~RowStream();
    RowStream(const RowStream&) = delete;
    RowStream& operator=(const RowStream&) = delete;

    // Called on the reading thread whenever rows wait to be taken where none did, and once
    // when the read ends; it must only pass the news on (post an event). Rows or an end
    // already waiting are told at once.
    void setArrived(std::function<void()> arrived);
    // With a limit, the read waits while that many rows wait to be taken: a taker slower than
    // the read then holds a few batches of rows, not the whole read (0: no limit, the default).
    void setBacklogLimit(size_t rows);

    // True once the read has ended: a takeInto() after this gets every row that is left.
    bool isFinished() const;
    // Appends the rows read since the last take to `rows` (setting its columns the first
    // time). Throws DbError, once the rows before it are taken, when the read failed: the
    // rows are then not all there.
    void takeInto(RowSet& rows);
    // Blocks until rows wait to be taken or the read has ended.
    void wait() const;
    // Takes every row to the end of the read, waiting for them; false when `giveUp`, asked
    // now and then while it waits, says so first. Throws DbError as takeInto().
    bool takeAllInto(RowSet& rows, const std::function<bool()>& giveUp = {});

    // Reads `statement` whole, row by row: a flat row set.
    static Read statement(const QString& statement);

private:
    class Shared;
    std::unique_ptr<Shared> m_shared;
};
