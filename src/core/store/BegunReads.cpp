#include "BegunReads.h"

#include <QSqlQuery>

BegunReads::Read::~Read() = default;

BegunReads::BegunReads(const QString& connectionString, QThread* taker)
    : m_connectionString(connectionString), m_taker(taker), m_watched(m_watching.get_future().share()),
      m_readConnections(std::make_shared<ConnectionPool>(connectionString))
{}

BegunReads::~BegunReads()
{
    settle(std::make_exception_ptr(DbError(
        DbError::Operation, QStringLiteral("The catalogue's open ended before its file was checked."))));
    drop();
}

void BegunReads::watchWith(std::unique_ptr<Connection> watcher)
{
    m_watcher = std::move(watcher);
    m_version = dataVersion();
    settle(nullptr);
}

void BegunReads::giveUp(std::exception_ptr failure)
{
    settle(std::move(failure));
}

void BegunReads::settle(std::exception_ptr failure)
{
    const std::lock_guard lock(m_settling);
    if (std::exchange(m_settled, true))
        return;
    if (failure)
        m_watching.set_exception(std::move(failure));
    else
        m_watching.set_value();
}

void BegunReads::awaitWatcher() const
{
    m_watched.get();
}

std::unique_ptr<Connection> BegunReads::openForRead() const
{
    auto connection = std::make_unique<Connection>(m_connectionString);
    // Opened as the file is: the watcher's open alone brings an older catalogue up to date.
    bool opened = true;
    try {
        connection->open(Connection::Older::LeaveAsIs);
    } catch (const DbError&) {
        opened = false;
    }
    awaitWatcher();
    if (!opened || !connection->openedAsSameVersion(*m_watcher))
        connection->open();
    return connection;
}

void BegunReads::handToTaker()
{
    if (m_watcher)
        m_watcher->handTo(m_taker);
}

void BegunReads::drop()
{
    // A std::async read's future waits for its thread when it goes.
    m_reads.clear();
}

qint64 BegunReads::dataVersion() const
{
    if (!m_watcher || !m_watcher->isOpen())
        return -1;
    QSqlQuery version(m_watcher->database());
    version.setForwardOnly(true);
    if (!version.exec(QStringLiteral("PRAGMA data_version")) || !version.next())
        return -1;
    return version.value(0).toLongLong();
}

bool BegunReads::stillCurrent() const
{
    return m_version >= 0 && dataVersion() == m_version;
}
