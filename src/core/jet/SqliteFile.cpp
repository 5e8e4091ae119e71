/*
 * Opens an SQLite database file, runs SQL on it and turns SQLite's error codes into Failure
 * exceptions. SqliteFile owns the connection; a Statement only borrows it but owns its prepared
 * statement. A Statement is used either through run(), again and again with new values, or through
 * next() followed by value() to read rows.
 */
#include "SqliteFile.h"

#include <QFile>

#include <sqlite3.h>

namespace {

QString errorOf(sqlite3* db)
{
    return QString::fromUtf8(sqlite3_errmsg(db));
}

} // namespace

SqliteFile::SqliteFile(const QString& path)
{
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        // A failed open normally still hands back a handle, which holds the message; it is null
        // only when SQLite could not allocate one.
        const QString message = m_db ? errorOf(m_db) : QStringLiteral("out of memory");
        // The destructor does not run when the constructor throws, so the handle is released here,
        // after its message was copied.
        close();
        throw Failure(QStringLiteral("cannot create %1: %2").arg(path, message));
    }
}

SqliteFile::~SqliteFile()
{
    close();
}

void SqliteFile::close()
{
    // With statements still open, the connection lingers until the last one is finalized.
    if (m_db)
        sqlite3_close_v2(m_db);
    m_db = nullptr;
}

void SqliteFile::execute(const QString& sql)
{
    char* message = nullptr;
    if (sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &message) != SQLITE_OK) {
        const QString text = QString::fromUtf8(message ? message : "");
        sqlite3_free(message);
        throw Failure(text + QStringLiteral(" in: ") + sql);
    }
}

QVariant SqliteFile::scalar(const QString& sql)
{
    Statement statement(m_db, sql);
    return statement.next() ? statement.value(0) : QVariant();
}

SqliteFile::Statement::Statement(sqlite3* db, const QString& sql) : m_db(db)
{
    const QByteArray text = sql.toUtf8();
    // A failed prepare leaves m_statement null, so throwing here leaks nothing.
    if (sqlite3_prepare_v2(db, text.constData(), int(text.size()), &m_statement, nullptr) != SQLITE_OK)
        throw Failure(errorOf(db) + QStringLiteral(" in: ") + sql);
}

SqliteFile::Statement::~Statement()
{
    if (m_statement)
        sqlite3_finalize(m_statement);
}

void SqliteFile::Statement::run(const QVariantList& values)
{
    for (int i = 0; i < values.size(); ++i) {
        const QVariant& value = values[i];
        // SQLite numbers parameters from 1.
        const int at = i + 1;
        switch (value.isNull() ? QMetaType::UnknownType : value.metaType().id()) {
        case QMetaType::UnknownType:
            sqlite3_bind_null(m_statement, at);
            break;
        case QMetaType::Double:
            sqlite3_bind_double(m_statement, at, value.toDouble());
            break;
        case QMetaType::QString: {
            // The file keeps UTF-8: converting here spares SQLite a slower conversion of its own.
            const QByteArray text = value.toString().toUtf8();
            // SQLITE_TRANSIENT makes SQLite copy the bytes, since `text` is gone before the step
            // below.
            sqlite3_bind_text(m_statement, at, text.constData(), int(text.size()), SQLITE_TRANSIENT);
            break;
        }
        default:
            // Bools and integers of each width are stored as 64-bit integers, true as 1.
            sqlite3_bind_int64(m_statement, at, value.toLongLong());
            break;
        }
    }
    const int result = sqlite3_step(m_statement);
    // Reset even after a failure, so that the statement can be bound again; the connection still
    // reports the step's error afterwards.
    sqlite3_reset(m_statement);
    if (result != SQLITE_DONE && result != SQLITE_ROW)
        throw Failure(errorOf(m_db));
}

bool SqliteFile::Statement::next()
{
    const int result = sqlite3_step(m_statement);
    if (result == SQLITE_ROW)
        return true;
    if (result != SQLITE_DONE)
        throw Failure(errorOf(m_db));
    return false;
}

QVariant SqliteFile::Statement::value(int column) const
{
    switch (sqlite3_column_type(m_statement, column)) {
    case SQLITE_NULL:
        return {};
    case SQLITE_INTEGER:
        return qlonglong(sqlite3_column_int64(m_statement, column));
    case SQLITE_FLOAT:
        return sqlite3_column_double(m_statement, column);
    default:
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column)),
                                 sqlite3_column_bytes(m_statement, column));
    }
}
