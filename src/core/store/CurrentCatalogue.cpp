#include "CurrentCatalogue.h"

#include "Money.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>

namespace {

// The application object owns the current catalogue, so its shared connection is closed while
// Qt's SQL layer is still there; a static would close it from the exit handlers, after the
// driver has gone.
class CatalogueHolder final : public QObject
{
public:
    using QObject::QObject;
    CurrentCatalogue catalogue;
};

} // namespace

CurrentCatalogue& CurrentCatalogue::instance()
{
    static QPointer<CatalogueHolder> holder;
    if (!holder) {
        QCoreApplication* application = QCoreApplication::instance();
        if (!application)
            qFatal("The current catalogue needs the application object.");
        holder = new CatalogueHolder(application);
    }
    return holder->catalogue;
}

QString CurrentCatalogue::connectionStringFor(const QString& path)
{
    return Connection::catalogueConnectionString(path);
}

QString CurrentCatalogue::catalogueFileFor(const QString& argument)
{
    const QFileInfo info(argument);
    if (info.isDir())
        return QFileInfo(info.filePath() + u'/' + QLatin1String(catalogueFileName)).filePath();
    return info.filePath();
}

void CurrentCatalogue::openSharedConnection()
{
    auto connection = std::make_unique<Connection>(connectionString());
    connection->open();
    useSharedConnection(std::move(connection));
}

void CurrentCatalogue::useSharedConnection(std::unique_ptr<Connection> opened)
{
    closeReadConnections();
    m_shared = std::move(opened);
    m_readConnections = std::make_shared<ConnectionPool>(m_shared->connectionString());
}

void CurrentCatalogue::closeSharedConnection()
{
    m_begunReads.reset();
    closeReadConnections();
    m_shared.reset();
}

void CurrentCatalogue::keepBegunReads(std::unique_ptr<BegunReads> reads)
{
    const std::shared_ptr<ConnectionPool> given = reads ? reads->readConnections() : nullptr;
    if (m_shared && given && given->connectionString() == m_shared->connectionString()) {
        closeReadConnections();
        m_readConnections = given;
    }
    m_begunReads = std::move(reads);
}

void CurrentCatalogue::closeReadConnections()
{
    if (m_readConnections)
        m_readConnections->close();
    m_readConnections.reset();
}

std::shared_ptr<ConnectionPool> CurrentCatalogue::readConnectionsFor(const QString& connectionString)
{
    if (!QCoreApplication::instance())
        return nullptr;
    const std::shared_ptr<ConnectionPool>& pool = instance().m_readConnections;
    if (!pool || pool->connectionString() != connectionString)
        return nullptr;
    return pool;
}

QString CurrentCatalogue::reportMoneyFormatFor(const QLocale& locale)
{
    // The symbol itself: the first character of a formatted amount is a digit wherever the
    // symbol follows the amount or there is none (the C locale), and would print as part of
    // every price.
    return Money::currencySymbol(locale) + QStringLiteral("###,##0.00");
}

QString CurrentCatalogue::programFolder()
{
    return QCoreApplication::applicationDirPath();
}
