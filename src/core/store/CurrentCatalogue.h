#pragma once

#include "Connection.h"

#include <QLocale>
#include <QString>

#include <memory>

// The process-wide state of the open catalogue: its path (empty while none is open), the
// shared connection kept open with it, the money format of the reports, and the hand-over
// flag by which the search and browse screens ask the book screen for the hit list.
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
    void closeSharedConnection();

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
    QString m_path;
    std::unique_ptr<Connection> m_shared;
    QString m_reportMoneyFormat;
    bool m_filterPending = false;
};
