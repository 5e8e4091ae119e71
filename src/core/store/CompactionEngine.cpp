#include "CompactionEngine.h"

#include "Connection.h"
#include "DatabaseCopy.h"
#include "DbError.h"
#include "FileLock.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

#include <sqlite3.h>

#include <atomic>

namespace {

QString nextConnectionName()
{
    static std::atomic<int> counter{0};
    return QStringLiteral("tomekeep-compaction-%1").arg(++counter);
}

// A plain connection to one file, outside the catalogue layer's checks, removed with the object.
class RawConnection final
{
public:
    enum Mode
    {
        ReadWrite,
        ReadOnly
    };
    RawConnection(const QString& path, int busyTimeoutMs, Mode mode) : m_name(nextConnectionName())
    {
        QSqlDatabase db = Connection::addSqliteDatabase(m_name);
        db.setDatabaseName(path);
        QString options = QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(busyTimeoutMs);
        if (mode == ReadOnly)
            options += QStringLiteral(";QSQLITE_OPEN_READONLY");
        db.setConnectOptions(options);
        m_open = db.open();
        if (!m_open)
            m_error = db.lastError();
    }
    ~RawConnection()
    {
        {
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    bool isOpen() const { return m_open; }
    QSqlError openError() const { return m_error; }
    QSqlDatabase database() const { return QSqlDatabase::database(m_name, false); }

    sqlite3* handle() const
    {
        const QVariant handle = database().driver()->handle();
        if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0)
            return *static_cast<sqlite3* const*>(handle.constData());
        return nullptr;
    }

private:
    QString m_name;
    bool m_open = false;
    QSqlError m_error;
};

const QString inUseText =
    QStringLiteral("The catalogue file is in use by another program or another Tomekeep.");

} // namespace

CompactionEngine::CompactionEngine() = default;
CompactionEngine::~CompactionEngine() = default;

bool CompactionEngine::isHeldElsewhere(const QString& path)
{
    bool blocked = false;
    const std::unique_ptr<FileLock> lock = FileLock::tryLock(path, FileLock::Exclusive, &blocked);
    return blocked;
}

bool CompactionEngine::checkNotInUse(const QString& path)
{
    clearErrors();
    // Every Tomekeep connection, in any process of any user, holds a shared lock on the file;
    // the exclusive lock is kept until the compacted file has taken the catalogue's place.
    bool blocked = false;
    m_exclusive = FileLock::tryLock(path, FileLock::Exclusive, &blocked);
    if (!m_exclusive) {
        addError(blocked ? DbError::InUse : DbError::FileNotFound,
                 blocked ? inUseText : QStringLiteral("Could not find file '%1'.").arg(path));
        return false;
    }
    // A connection of this process (or of a process we cannot look into) in a transaction:
    // an exclusive lock cannot be had at once.
    RawConnection probe(path, 100, RawConnection::ReadWrite);
    if (!probe.isOpen()) {
        addError(DbError::InvalidFormat, probe.openError().text());
        return false;
    }
    QSqlQuery lock(probe.database());
    if (!lock.exec(QStringLiteral("BEGIN EXCLUSIVE"))) {
        const DbError error = Connection::errorFrom(lock.lastError(), QStringLiteral("BEGIN EXCLUSIVE"));
        addError(error.number, error.number == DbError::InUse ? inUseText : error.description);
        return false;
    }
    lock.exec(QStringLiteral("ROLLBACK"));
    return true;
}

bool CompactionEngine::compactDatabase(const QString& source, const QString& target)
{
    clearErrors();
    if (!QFileInfo(source).isFile()) {
        addError(DbError::FileNotFound, QStringLiteral("Could not find file '%1'.").arg(source));
        return false;
    }
    if (QFileInfo::exists(target)) {
        addError(DbError::Operation, QStringLiteral("The file '%1' exists already.").arg(target));
        return false;
    }
    RawConnection from(source, 2000, RawConnection::ReadOnly);
    if (!from.isOpen()) {
        addError(DbError::InvalidFormat, from.openError().text());
        return false;
    }
    // The engine calls back every few thousand steps; the display hears from us every 50 ms.
    struct Ticker
    {
        const CompactionEngine* engine;
        QElapsedTimer sinceReport;
    } ticker{this, {}};
    ticker.sinceReport.start();
    sqlite3* handle = from.handle();
    if (handle && m_progress) {
        reportProgress();
        sqlite3_progress_handler(
            handle, 4000,
            [](void* context) -> int {
                auto* tick = static_cast<Ticker*>(context);
                if (tick->sinceReport.elapsed() >= 50) {
                    tick->engine->reportProgress();
                    tick->sinceReport.restart();
                }
                return 0;
            },
            &ticker);
    }
    QSqlQuery vacuum(from.database());
    const bool ok = vacuum.prepare(QStringLiteral("VACUUM INTO ?"));
    vacuum.addBindValue(target);
    const bool done = ok && vacuum.exec();
    if (handle)
        sqlite3_progress_handler(handle, 0, nullptr, nullptr);
    if (!done) {
        const DbError error = Connection::errorFrom(vacuum.lastError(), QStringLiteral("VACUUM INTO"));
        addError(error.number, error.description);
        QFile::remove(target);
        return false;
    }
    return true;
}

bool CompactionEngine::restoreCompacted(const QString& compacted, const QString& target)
{
    clearErrors();
    // The compacted pages are written into the catalogue's own file in one transaction of its
    // journal: the file keeps its owner, group, mode and links, and at every moment it holds
    // the old or the new catalogue. The copy has done its work either way.
    QString error;
    const bool replaced = DatabaseCopy::replaceContents(compacted, target, &error);
    QFile::remove(compacted);
    if (!replaced) {
        addError(DbError::Operation, error);
        return false;
    }
    m_exclusive.reset();
    return true;
}
