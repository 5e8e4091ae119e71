/*
 * Lets reads started during a catalogue's open prepare their connections at once, yet hold them
 * back until the file is checked. A read calls openForRead on its own thread and blocks in await;
 * watchWith or giveUp settles the shared promise that releases it. The watcher's data version,
 * noted by watchWith, is what stillCurrent later compares against.
 */
#include "BegunReads.h"

#include <QSqlQuery>

BegunReads::Read::~Read() = default;

ReadGate::ReadGate(const QString& connectionString)
    : m_connectionString(connectionString), m_opened(m_opening.get_future().share())
{}

void ReadGate::open(const Connection& watcher)
{
    m_watched = watcher.openedAs();
    settle(nullptr);
}

void ReadGate::fail(std::exception_ptr failure)
{
    settle(std::move(failure));
}

void ReadGate::settle(std::exception_ptr failure)
{
    const std::lock_guard lock(m_settling);
    // The first outcome wins: a promise set twice would throw, and the destructor calls fail even
    // after a normal open.
    if (std::exchange(m_settled, true))
        return;
    if (failure)
        m_opening.set_exception(std::move(failure));
    else
        m_opening.set_value();
}

void ReadGate::await() const
{
    m_opened.get();
}

std::unique_ptr<Connection> ReadGate::openForRead() const
{
    auto connection = std::make_unique<Connection>(m_connectionString);
    // Opened as the file is: the watcher's open alone brings an older catalogue up to date.
    bool opened = true;
    try {
        connection->open(Connection::Older::LeaveAsIs);
    } catch (const DbError&) {
        // Not reported yet: await throws the open's own failure if there is one, otherwise the
        // open is tried again below.
        opened = false;
    }
    await();
    if (!opened || connection->openedAs().schema < 0 || !(connection->openedAs() == m_watched))
        connection->open();
    return connection;
}

BegunReads::BegunReads(const QString& connectionString, QThread* taker)
    : m_gate(std::make_shared<ReadGate>(connectionString)), m_taker(taker),
      m_readConnections(std::make_shared<ConnectionPool>(connectionString))
{}

BegunReads::~BegunReads()
{
    m_gate->fail(std::make_exception_ptr(DbError(
        DbError::Operation, QStringLiteral("The catalogue's open ended before its file was checked."))));
    drop();
}

void BegunReads::watchWith(std::unique_ptr<Connection> watcher)
{
    m_watcher = std::move(watcher);
    // Noted before the gate opens, so a commit made while the released reads run shows as a
    // changed version.
    m_version = dataVersion();
    m_gate->open(*m_watcher);
}

void BegunReads::giveUp(std::exception_ptr failure)
{
    m_gate->fail(std::move(failure));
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
