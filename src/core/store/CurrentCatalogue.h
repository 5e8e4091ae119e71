#pragma once

#include "BegunReads.h"
#include "Connection.h"
#include "ConnectionPool.h"

#include <QLocale>
#include <QString>

#include <memory>

// The process-wide state of the open catalogue: its path (empty while none is open), the
// shared connection kept open with it, the money format of the reports, and the hand-over
// flag by which the search and browse screens ask the book screen for the hit list, and the
// reads begun while it was opened that no screen has taken yet.
// It lives as long as the application object (QCoreApplication), which must exist.
class CurrentCatalogue final
{
public:
    static CurrentCatalogue& instance();
    CurrentCatalogue() = default;
    CurrentCatalogue(const CurrentCatalogue&) = delete;
    CurrentCatalogue& operator=(const CurrentCatalogue&) = delete;

    QString path() const { return m_path; }
    void setPath(const QString& path) { m_path = path; }
    bool isOpen() const { return !m_path.isEmpty(); }

    // "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + path + ";Persist Security Info=False"
    QString connectionString() const { return connectionStringFor(m_path); }
    static QString connectionStringFor(const QString& path);

    // The shared connection, or null while none is open. Opening throws DbError.
    Connection* sharedConnection() const { return m_shared.get(); }
    void openSharedConnection();
    // Makes `opened`, open on this catalogue's connection string, the shared connection.
    void useSharedConnection(std::unique_ptr<Connection> opened);
    // Closing it lets go of the reads begun at the open, too, and closes the read connections.
    void closeSharedConnection();
    // The connections the reads of the open catalogue borrow, while the shared connection is
    // open and `connectionString` is the catalogue's; else null (a read opens its own). Asked
    // on the application's thread; without an application object there is none.
    static std::shared_ptr<ConnectionPool> readConnectionsFor(const QString& connectionString);

    // Keeps the reads begun while the catalogue was opened for the screens that take them;
    // the connections they give back serve the catalogue's later reads.
    void keepBegunReads(std::unique_ptr<BegunReads> reads);
    void dropBegunReads() { m_begunReads.reset(); }
    // The read begun at the open under `key`, while nothing has been committed since; the
    // reads and their watching connection go once none is left.
    template <typename T> std::optional<std::future<T>> takeBegunRead(const QString& key)
    {
        if (!m_begunReads)
            return std::nullopt;
        std::optional<std::future<T>> read = m_begunReads->take<T>(key);
        if (m_begunReads->isEmpty())
            m_begunReads.reset();
        return read;
    }

    QString reportMoneyFormat() const { return m_reportMoneyFormat; }
    void setReportMoneyFormat(const QString& format) { m_reportMoneyFormat = format; }
    // The regional currency symbol, then "###,##0.00".
    static QString reportMoneyFormatFor(const QLocale& locale);

    bool filterPending() const { return m_filterPending; }
    void setFilterPending(bool pending) { m_filterPending = pending; }

    // A catalogue named on the command line: the file itself, or the folder that holds it.
    static QString catalogueFileFor(const QString& argument);

    // The folder the program runs from; the open screen proposes its catalogue file.
    static QString programFolder();
    static constexpr const char* catalogueFileName = "Tomekeep2000.mdb";

private:
    void closeReadConnections();

    QString m_path;
    std::unique_ptr<Connection> m_shared;
    std::shared_ptr<ConnectionPool> m_readConnections;
    std::unique_ptr<BegunReads> m_begunReads;
    QString m_reportMoneyFormat;
    bool m_filterPending = false;
};
