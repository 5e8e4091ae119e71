#include "BegunReads.h"

#include <QSqlQuery>

BegunReads::Read::~Read() = default;

BegunReads::BegunReads(std::unique_ptr<Connection> watcher, QThread* taker)
    : m_watcher(std::move(watcher)), m_taker(taker)
{
    if (m_watcher)
        m_readConnections = std::make_shared<ConnectionPool>(m_watcher->connectionString());
    m_version = dataVersion();
}

BegunReads::~BegunReads()
{
    drop();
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
