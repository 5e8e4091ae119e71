#include "CompactionEngine.h"

#include "Connection.h"
#include "DbError.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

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
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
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

QList<qint64> CompactionEngine::otherProcessesHolding(const QString& path)
{
    QList<qint64> holders;
    struct stat file
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &file) != 0)
        return holders;
    const qint64 self = ::getpid();
    const QDir proc(QStringLiteral("/proc"));
    const QStringList processes = proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& process : processes) {
        bool isPid = false;
        const qint64 pid = process.toLongLong(&isPid);
        if (!isPid || pid == self)
            continue;
        // Processes of other users cannot be looked into; their fd folders read as empty.
        const QDir fds(proc.filePath(process + QStringLiteral("/fd")));
        for (const QString& fd : fds.entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot)) {
            struct stat opened
            {
            };
            if (::stat(QFile::encodeName(fds.filePath(fd)).constData(), &opened) == 0 &&
                opened.st_dev == file.st_dev && opened.st_ino == file.st_ino) {
                holders << pid;
                break;
            }
        }
    }
    return holders;
}

bool CompactionEngine::checkNotInUse(const QString& path)
{
    clearErrors();
    if (!otherProcessesHolding(path).isEmpty()) {
        addError(DbError::InUse, inUseText);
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
    if (QFile::rename(compacted, target))
        return true;
    if (!compactDatabase(compacted, target))
        return false;
    QFile::remove(compacted);
    return true;
}
