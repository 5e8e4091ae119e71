#include "Connection.h"

#include "CatalogueShape.h"
#include "FileLock.h"
#include "Schema.h"
#include "SqlDialect.h"
#include "history/History.h"
#include "history/HistoryTables.h"

#include <QFileInfo>
#include <QMutex>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

#include <sqlite3.h>

#include <atomic>
#include <cstdlib>

namespace {

QString nextConnectionName()
{
    // Qt's registry is shared by the process and adding a name twice replaces the first
    // connection, so names must not repeat; the counter is atomic because connections are also
    // made on reader threads.
    static std::atomic<int> counter{0};
    return QStringLiteral("tomekeep-%1").arg(++counter);
}

// Tables every catalogue file holds; a file without them is not a catalogue.
const QStringList& catalogueTables()
{
    static const QStringList tables{"tblBook",         "tblAuthor",           "tblPublisher",
                                    "tblTopic",        "tblBookAuthor",       "tblBookTopic",
                                    "tblCriteriaHits", "tblCatalogueControl", "tblLabelTable"};
    return tables;
}

// A file that cannot be read as a catalogue: another program holding it and a damaged file
// are told as such; anything else is no catalogue at all.
DbError openError(const QSqlError& error, const QString& path)
{
    const DbError mapped = Connection::errorFrom(error, QString(), path);
    if (mapped.number == DbError::InUse || mapped.number == DbError::Damaged)
        return mapped;
    return DbError(DbError::InvalidFormat,
                   QStringLiteral("'%1' is not a Tomekeep catalogue: %2").arg(path, error.databaseText()));
}

// Whether a statement writes rows (rather than settings, the schema or a transaction's bounds,
// some of which cannot run inside a transaction).
bool changesRows(const QString& statement)
{
    const QString verb = statement.trimmed().section(u' ', 0, 0).toLower();
    return verb == QLatin1String("insert") || verb == QLatin1String("update") ||
           verb == QLatin1String("delete") || verb == QLatin1String("replace") ||
           verb == QLatin1String("with");
}

} // namespace

void Connection::configureEngine()
{
    sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
}

QSqlDatabase Connection::addSqliteDatabase(const QString& name)
{
    // One at a time: each new connection looks up Qt's table of drivers, which registers its
    // clean-up at exit whenever an unguarded flag says it has none. Two threads making
    // connections at once (the first ones of the program, or any made while the program ends)
    // could register it twice, and the program then never ended: each run of the clean-up
    // clears the flag, and the second run found it clear and registered itself again, forever.
    static QMutex making;
    const QMutexLocker madeAlone(&making);
    return QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
}

// The name is taken once and kept for the object's life; each open() registers it anew and close()
// removes it.
Connection::Connection() : m_name(nextConnectionName()) {}

Connection::Connection(const QString& connectionString) : Connection()
{
    m_connectionString = connectionString;
}

Connection::~Connection()
{
    close();
}

void Connection::setConnectionString(const QString& connectionString)
{
    // A connection already open stays on its file; the next open() uses the new string.
    m_connectionString = connectionString;
}

namespace {

// Building and parsing share these two constants, so a path comes back unchanged from its own
// string. The provider named here is text alone: open() always loads the QSQLITE driver.
const QString catalogueStringStart = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=");
const QString catalogueStringEnd = QStringLiteral(";Persist Security Info=False");

} // namespace

QString Connection::catalogueConnectionString(const QString& path)
{
    return catalogueStringStart + path + catalogueStringEnd;
}

QString Connection::dataSourceOf(const QString& connectionString)
{
    // The program's own strings hold the path whole between their fixed start and end: it is
    // taken as given, semicolons, blanks and all, never cut at a separator.
    if (connectionString.size() >= catalogueStringStart.size() + catalogueStringEnd.size() &&
        connectionString.startsWith(catalogueStringStart) && connectionString.endsWith(catalogueStringEnd))
        return connectionString.mid(catalogueStringStart.size(), connectionString.size() -
                                                                     catalogueStringStart.size() -
                                                                     catalogueStringEnd.size());
    // Any other string (a design-time one) names its data source up to the next separator.
    const QString key = QStringLiteral("data source=");
    // The key is found in any letter case. In "Data Source= a.mdb ;Mode=Read" start is 0, from is
    // 12 and end is 19, so seven characters are cut and trimmed to "a.mdb". Without a later
    // semicolon the rest of the string is taken.
    const qsizetype start = connectionString.toLower().indexOf(key);
    if (start < 0)
        return {};
    const qsizetype from = start + key.size();
    const qsizetype end = connectionString.indexOf(u';', from);
    return connectionString.mid(from, end < 0 ? -1 : end - from).trimmed();
}

void Connection::open(Older older)
{
    close();
    const QString path = databasePath();
    if (path.isEmpty() || !QFileInfo(path).isFile())
        throw DbError(DbError::FileNotFound, QStringLiteral("Could not find file '%1'.").arg(path));
    bool blocked = false;
    m_lock = FileLock::tryLock(path, FileLock::Shared, &blocked);
    if (blocked)
        throw DbError(DbError::InUse, inUseText(path));
    {
        QSqlDatabase db = addSqliteDatabase(m_name);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=2000"));
        if (!db.open()) {
            const QString text = db.lastError().text();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(m_name);
            throw DbError(DbError::InvalidFormat, QStringLiteral("Cannot open '%1': %2").arg(path, text));
        }
    }
    try {
        QSqlQuery pragma(database());
        pragma.exec(QStringLiteral("PRAGMA foreign_keys = ON"));
        // Reading the schema proves the file is a database; the tables prove it is a catalogue.
        QSqlQuery tables(database());
        if (!tables.exec(QStringLiteral("select name from sqlite_master where type = 'table'")))
            throw openError(tables.lastError(), path);
        QStringList present;
        while (tables.next())
            present << tables.value(0).toString().toLower();
        if (tables.lastError().isValid())
            throw openError(tables.lastError(), path);
        for (const QString& table : catalogueTables()) {
            if (!present.contains(table.toLower()))
                throw DbError(DbError::InvalidFormat,
                              QStringLiteral("'%1' is not a Tomekeep catalogue: the table %2 is missing.")
                                  .arg(path, table));
        }
        if (older == Older::Upgrade) {
            Schema::upgrade(*this);
            HistoryTables::follow(*this);
        }
        CatalogueShape::checkShape(*this);
        m_keepsHistory = HistoryTables::isPresent(*this);
        m_driver = database().driver();
        m_openedAs = versions();
    } catch (...) {
        close();
        throw;
    }
}

void Connection::close()
{
    m_lock.reset();
    m_keepsHistory = false;
    if (!QSqlDatabase::contains(m_name))
        return;
    // A suspended connection is closed by the thread that closes it.
    if (m_driver && !m_driver->thread())
        m_driver->moveToThread(QThread::currentThread());
    m_driver = nullptr;
    m_usualCacheSize = 0;
    {
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_name);
}

bool Connection::isOpen() const
{
    return QSqlDatabase::contains(m_name) && QSqlDatabase::database(m_name, false).isOpen();
}

QSqlDatabase Connection::database() const
{
    // The false argument stops Qt from reopening a closed connection behind the caller's back.
    return QSqlDatabase::database(m_name, false);
}

sqlite3* Connection::handle() const
{
    if (!isOpen())
        return nullptr;
    const QVariant handle = database().driver()->handle();
    // The type name is checked before the cast, since QVariant carries the driver's pointer
    // untyped. The handle still belongs to the driver: callers must not close it or keep it past
    // close().
    if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0)
        return *static_cast<sqlite3* const*>(handle.constData());
    return nullptr;
}

void Connection::useLargeCache() const
{
    QSqlQuery pragma(database());
    if (m_usualCacheSize == 0 && pragma.exec(QStringLiteral("PRAGMA cache_size")) && pragma.next())
        m_usualCacheSize = pragma.value(0).toInt();
    pragma.exec(QStringLiteral("PRAGMA cache_size = -65536"));
}

bool Connection::isIdle() const
{
    sqlite3* db = handle();
    return db && sqlite3_get_autocommit(db) != 0 && !sqlite3_next_stmt(db, nullptr);
}

void Connection::suspend()
{
    if (m_usualCacheSize != 0) {
        QSqlQuery pragma(database());
        pragma.exec(QStringLiteral("PRAGMA cache_size = %1").arg(m_usualCacheSize));
        m_usualCacheSize = 0;
    }
    // SQLite checks at the start of each read whether the file changed since, and then drops
    // what it holds, so pages kept for the next read can never be stale.
    releaseCacheAbove(keptCacheBytes);
    moveDriverTo(nullptr);
}

void Connection::handTo(QThread* thread)
{
    releaseCacheAbove(0);
    moveDriverTo(thread);
}

void Connection::releaseCacheAbove(int bytes) const
{
    sqlite3* db = handle();
    if (!db)
        return;
    int used = 0;
    int highest = 0;
    if (sqlite3_db_status(db, SQLITE_DBSTATUS_CACHE_USED, &used, &highest, 0) != SQLITE_OK || used > bytes)
        sqlite3_db_release_memory(db);
}

void Connection::moveDriverTo(QThread* thread)
{
    if (m_driver)
        m_driver->moveToThread(thread);
}

bool Connection::resume()
{
    if (!m_driver || m_driver->thread())
        return false;
    m_driver->moveToThread(QThread::currentThread());
    sqlite3* db = handle();
    int moved = 1;
    if (!db || sqlite3_file_control(db, "main", SQLITE_FCNTL_HAS_MOVED, &moved) != SQLITE_OK || moved)
        return false;
    return m_openedAs.schema >= 0 && versions() == m_openedAs;
}

Connection::Versions Connection::versions() const
{
    Versions found;
    sqlite3* db = handle();
    sqlite3_stmt* statement = nullptr;
    if (!db || sqlite3_prepare_v2(db, "select * from pragma_schema_version, pragma_user_version", -1,
                                  &statement, nullptr) != SQLITE_OK) {
        sqlite3_finalize(statement);
        return found;
    }
    if (sqlite3_step(statement) == SQLITE_ROW) {
        found.schema = sqlite3_column_int64(statement, 0);
        found.user = sqlite3_column_int64(statement, 1);
    }
    sqlite3_finalize(statement);
    return found;
}

void Connection::throwIfClosed() const
{
    if (!isOpen())
        throw DbError(DbError::Operation, QStringLiteral("The connection to the catalogue is not open."));
}

DbError Connection::errorFrom(const QSqlError& error, const QString& statement, const QString& path)
{
    const QString text = error.databaseText().isEmpty() ? error.text() : error.databaseText();
    const QString lower = text.toLower();
    // SQLite's primary result codes SQLITE_CORRUPT and SQLITE_READONLY; a file that is no
    // database at all (SQLITE_NOTADB) is no catalogue rather than a damaged one.
    const int code = error.nativeErrorCode().toInt() & 0xff;
    if (code == 11 || lower.contains(QLatin1String("malformed")))
        return DbError(DbError::Damaged, damagedText(path));
    if (code == 8 || lower.contains(QLatin1String("readonly database"))) {
        // SQLite refuses to write a file that was deleted or moved while it was open as
        // read-only; the user needs to hear what happened instead.
        if (!path.isEmpty() && !QFileInfo::exists(path))
            return DbError(DbError::ReadOnly, movedText(path));
        return DbError(DbError::ReadOnly, readOnlyText(path));
    }
    int number = DbError::Operation;
    if (lower.contains(QLatin1String("unique constraint")) || lower.contains(QLatin1String("primary key")))
        number = DbError::DuplicateKey;
    else if (lower.contains(QLatin1String("foreign key")))
        number = DbError::RelatedRecords;
    else if (lower.contains(QLatin1String("cannot store")) ||
             lower.contains(QLatin1String("datatype mismatch")))
        number = DbError::TypeMismatch;
    else if (lower.contains(QLatin1String("not null")))
        number = DbError::Required;
    else if (lower.contains(QLatin1String("locked")) || lower.contains(QLatin1String("busy")))
        return DbError(DbError::InUse, inUseText(path));
    Q_UNUSED(statement);
    return DbError(number, text);
}

void Connection::throwIfCutShort(const QSqlQuery& query) const
{
    if (query.lastError().isValid())
        throw errorFrom(query.lastError(), query.lastQuery(), databasePath());
}

QString Connection::damagedText(const QString& path)
{
    // The engine's own account of the fault (pages and b-tree codes) tells a user nothing.
    return QStringLiteral("The catalogue %1 is damaged. Nothing more can be read from it safely: "
                          "restore it from a backup (the Backups folder beside it) or from the "
                          "compaction copy TomekeepBackUp.mdb, if there is one.")
        .arg(path.isEmpty() ? QStringLiteral("file") : path);
}

QString Connection::movedText(const QString& path)
{
    return QStringLiteral("The catalogue %1 was moved or deleted while it was open: the change cannot be "
                          "saved. Close the catalogue and open it where it is now.")
        .arg(path);
}

QString Connection::readOnlyText(const QString& path)
{
    return QStringLiteral("The catalogue %1 is read-only: changes cannot be saved.")
        .arg(path.isEmpty() ? QStringLiteral("file") : path);
}

QString Connection::inUseText(const QString& path)
{
    return QStringLiteral("The catalogue %1 is in use by another program; try again when it has finished.")
        .arg(path.isEmpty() ? QStringLiteral("file") : path);
}

QSqlQuery Connection::run(const QString& statement, const QVariantList& boundValues) const
{
    throwIfClosed();
    QSqlQuery query(database());
    // Rows can be read once, from first to last, which spares Qt from caching them; it must be set
    // before the query runs.
    query.setForwardOnly(true);
    const QString sql = SqlDialect::toSqlite(statement);
    bool ok = query.prepare(sql);
    for (const QVariant& value : boundValues)
        query.addBindValue(value);
    // After a failed prepare the query is not executed, so lastError() still tells why the prepare
    // failed.
    ok = ok && query.exec();
    if (!ok) {
        const DbError error = errorFrom(query.lastError(), sql, databasePath());
        m_lastErrorNumber = error.number;
        throw error;
    }
    m_lastErrorNumber = 0;
    return query;
}

int Connection::execute(const QString& statement, const QVariantList& boundValues)
{
    if (!m_keepsHistory || !changesRows(statement) || !handle() || sqlite3_get_autocommit(handle()) == 0)
        return run(statement, boundValues).numRowsAffected();
    int affected = 0;
    inTransaction([&] { affected = run(statement, boundValues).numRowsAffected(); });
    return affected;
}

bool Connection::changedRowsSinceBegin() const
{
    return handle() && sqlite3_total_changes64(handle()) != m_changesAtBegin;
}

QSqlQuery Connection::select(const QString& statement, const QVariantList& boundValues) const
{
    return run(statement, boundValues);
}

void Connection::begin()
{
    throwIfClosed();
    if (!database().transaction())
        throw errorFrom(database().lastError(), QStringLiteral("begin"), databasePath());
    m_changesAtBegin = handle() ? sqlite3_total_changes64(handle()) : 0;
}

void Connection::commit()
{
    if (m_keepsHistory && changedRowsSinceBegin()) {
        try {
            History::closeAction(*this);
        } catch (...) {
            database().rollback();
            throw;
        }
        // The test hook: a kill once the change and its history are written, before the commit.
        if (qEnvironmentVariableIsSet("TOMEKEEP_TEST_KILL_BEFORE_COMMIT"))
            std::_Exit(86);
    }
    if (!database().commit()) {
        const DbError error = errorFrom(database().lastError(), QStringLiteral("commit"), databasePath());
        database().rollback();
        throw error;
    }
}

void Connection::rollback()
{
    // The result is ignored, so that inTransaction() can pass on the exception that caused the
    // rollback.
    database().rollback();
}
