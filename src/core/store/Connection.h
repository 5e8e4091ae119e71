#pragma once

#include "DbError.h"

#include <QSqlDatabase>
#include <QString>
#include <QVariant>

#include <memory>

class FileLock;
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

    void setConnectionString(const QString& connectionString);
    QString connectionString() const { return m_connectionString; }

    // Opens the file named by the connection string's data source; throws DbError
    // (FileNotFound, InvalidFormat) and leaves the connection closed on failure.
    void open();
    void close();
    bool isOpen() const;

    // Runs one statement that returns no rows; the statement may use the classic dialect.
    // Returns the number of rows affected. Throws DbError.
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
    static QString damagedText(const QString& path, const QString& detail);
    static QString readOnlyText(const QString& path);
    static QString inUseText(const QString& path);

private:
    void begin();
    void commit();
    void rollback();
    void throwIfClosed() const;
    // Prepares, binds and runs one statement; a failure is numbered and thrown.
    QSqlQuery run(const QString& statement, const QVariantList& boundValues) const;

    QString m_connectionString;
    QString m_name;
    // Held while open: compaction and restore need the file to themselves.
    std::unique_ptr<FileLock> m_lock;
    mutable int m_lastErrorNumber = 0;
};
