#pragma once

#include "DbError.h"

#include <QSqlDatabase>
#include <QString>
#include <QVariant>

#include <memory>

class FileLock;
class QSqlDriver;
class QThread;
class QSqlError;
class QSqlQuery;
struct sqlite3;

// A connection to one catalogue file, opened from a catalogue connection string
// ("...;Data Source=<path>;..."). Each instance owns its own SQLite connection, with
// foreign keys enforced, and closes it when destroyed.
class Connection final
{
public:
    Connection();
    explicit Connection(const QString& connectionString);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Settings of the SQLite library for the whole process, made at start before any file is
    // opened or any thread started (later they cannot be made, and nothing changes). SQLite's
    // count of the memory it uses is left off: nothing here reads it, and keeping it took a
    // lock on every allocation that connections opening side by side fought over.
    static void configureEngine();
    // A new SQLite connection of Qt's, named `name`: every connection of the program is made
    // here.
    static QSqlDatabase addSqliteDatabase(const QString& name);

    void setConnectionString(const QString& connectionString);
    QString connectionString() const { return m_connectionString; }

    // What an open does with a catalogue of an older version.
    enum class Older
    {
        Upgrade,  // brings it up to the current version (Schema::upgrade)
        LeaveAsIs // reads it as it is: for a read opened beside the open that upgrades it
    };
    // Opens the file named by the connection string's data source; throws DbError
    // (FileNotFound, InvalidFormat) and leaves the connection closed on failure.
    void open(Older older = Older::Upgrade);
    // The file's schema and user versions, as the checks of the open left them (-1 while
    // never opened).
    struct Versions
    {
        qint64 schema = -1;
        qint64 user = -1;
        bool operator==(const Versions&) const = default;
    };
    Versions openedAs() const { return m_openedAs; }
    void close();
    bool isOpen() const;

    // Runs one statement that returns no rows; the statement may use the classic dialect.
    // Returns the number of rows affected. Throws DbError. Outside a transaction, a statement
    // that changes rows is its own transaction, with its action of the history.
    int execute(const QString& statement, const QVariantList& boundValues = {});

    // Prepares and runs a statement returning rows; throws DbError.
    QSqlQuery select(const QString& statement, const QVariantList& boundValues = {}) const;

    // After a query's last row: a step that failed ends the rows as the last one does, and
    // throws DbError here, so a read cut short is never taken for all of it.
    void throwIfCutShort(const QSqlQuery& query) const;

    // The number of the last failed statement's error (as ADO's Errors(0).SQLState), 0 if none.
    int lastErrorNumber() const { return m_lastErrorNumber; }

    QSqlDatabase database() const;
    // The SQLite connection underneath, for the large reads (RowReader); null while closed.
    sqlite3* handle() const;
    QString databasePath() const { return dataSourceOf(m_connectionString); }
    // For a connection that reads whole listings, some in index order (visiting the books'
    // pages out of order): a page cache large enough to keep them while it is open.
    void useLargeCache() const;

    // For a pool that lends the connection to one read after another, each perhaps on another
    // thread. Idle: open, with no statement unfinished and no transaction begun.
    bool isIdle() const;
    // Called on the thread that used it last: `thread` alone uses the connection from now on
    // (Qt lets a connection serve only the thread its driver belongs to), and the pages it
    // cached are let go, so a connection kept long holds little.
    void handTo(QThread* thread);
    // Called on the thread that used it last, once idle: that thread lets go of it (no thread
    // may use it until resume()) and a large cache is made the default again. The pages it
    // read are kept when they are few (a small catalogue's next read then need not fetch them
    // again), else dropped, so an idle connection holds little.
    void suspend();
    // Takes a suspended connection into the calling thread. False when it is no longer fit for
    // reuse: the file it has open was moved or replaced, its shape or version changed since the
    // checks of its open, or these cannot be told; it is then to be closed, and a new
    // connection's open tells why.
    bool resume();

    // Runs work inside one transaction: committed when it returns, rolled back if it throws.
    template <typename Work> void inTransaction(Work&& work)
    {
        begin();
        try {
            work();
        } catch (...) {
            rollback();
            throw;
        }
        commit();
    }

    // "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + path + ";Persist Security Info=False"
    static QString catalogueConnectionString(const QString& path);
    // The file a connection string names; for catalogueConnectionString() exactly its path.
    static QString dataSourceOf(const QString& connectionString);
    // The store's error for an engine error; `path` names the catalogue in the texts of a
    // damaged, read-only or locked file.
    static DbError errorFrom(const QSqlError& error, const QString& statement, const QString& path = {});
    static QString damagedText(const QString& path);
    static QString readOnlyText(const QString& path);
    static QString movedText(const QString& path);
    static QString inUseText(const QString& path);

private:
    void begin();
    void commit();
    void rollback();
    // Whether the catalogue keeps a history of its changes (HistoryTables), and the engine's count
    // of rows changed when the transaction under way began: a transaction that changed rows
    // closes its action of the history before it commits.
    bool m_keepsHistory = false;
    qint64 m_changesAtBegin = 0;
    bool changedRowsSinceBegin() const;
    void throwIfClosed() const;
    // Prepares, binds and runs one statement; a failure is numbered and thrown.
    QSqlQuery run(const QString& statement, const QVariantList& boundValues) const;

    Versions versions() const;
    // Lets go of the pages cached when they take more than `bytes`.
    void releaseCacheAbove(int bytes) const;
    void moveDriverTo(QThread* thread);

    // The most an idle connection keeps cached: the pages of a catalogue of a few thousand
    // books, a small part of what a large catalogue's reads touch.
    static constexpr int keptCacheBytes = 1024 * 1024;

    QString m_connectionString;
    QString m_name;
    // Qt's driver of the open connection; its thread is the one that may use the connection.
    QSqlDriver* m_driver = nullptr;
    Versions m_openedAs;
    // The cache size before useLargeCache(), 0 while it has not been made large.
    mutable int m_usualCacheSize = 0;
    // Held while open: compaction and restore need the file to themselves.
    std::unique_ptr<FileLock> m_lock;
    mutable int m_lastErrorNumber = 0;
};
