#include "RowReader.h"

#include "Connection.h"
#include "SqlDialect.h"

#include <QSqlError>

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <functional>

namespace {

// The store's error for SQLite's last failure on `database`, numbered as every statement's
// failure is (a damaged, read-only or locked file named as such).
DbError errorOf(sqlite3* database, const QString& sql, const QString& path)
{
    // Text and code describe the handle's latest failure, so they must be read before another
    // SQLite call on it replaces them.
    const QString text = QString::fromUtf8(sqlite3_errmsg(database));
    const QString code = QString::number(sqlite3_extended_errcode(database));
    return Connection::errorFrom(QSqlError(QString(), text, QSqlError::StatementError, code), sql, path);
}

int bind(sqlite3_stmt* statement, int index, const QVariant& value)
{
    // Tested before the type, because a null QVariant can still carry one: the null value()
    // returns is typed as QString and would otherwise be bound as text.
    if (value.isNull())
        return sqlite3_bind_null(statement, index);
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return sqlite3_bind_int64(statement, index, value.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return sqlite3_bind_double(statement, index, value.toDouble());
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        // SQLITE_TRANSIENT makes SQLite copy the bytes during the call; the local array is gone
        // when this returns.
        return sqlite3_bind_blob(statement, index, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
    }
    default: {
        const QByteArray text = value.toString().toUtf8();
        return sqlite3_bind_text(statement, index, text.constData(), int(text.size()), SQLITE_TRANSIENT);
    }
    }
}

} // namespace

RowReader::RowReader(const Connection& connection, const QString& statement, const QVariantList& boundValues)
    : m_database(connection.handle()), m_sql(SqlDialect::toSqlite(statement)),
      m_path(connection.databasePath())
{
    if (!m_database)
        throw DbError(DbError::Operation, QStringLiteral("The connection to the catalogue is not open."));
    const QByteArray sql = m_sql.toUtf8();
    if (sqlite3_prepare_v2(m_database, sql.constData(), int(sql.size()), &m_statement, nullptr) !=
        SQLITE_OK) {
        // Built before the finalize, which may change the handle's error state.
        const DbError error = errorOf(m_database, m_sql, m_path);
        sqlite3_finalize(m_statement);
        throw error;
    }
    try {
        bindAll(boundValues);
    } catch (...) {
        // A constructor that throws never gets its destructor run, so the statement has to be
        // released here.
        sqlite3_finalize(m_statement);
        throw;
    }
    m_columns = sqlite3_column_count(m_statement);
    m_shared.resize(size_t(m_columns));
}

void RowReader::bindAll(const QVariantList& boundValues)
{
    for (int i = 0; i < boundValues.size(); ++i) {
        // SQLite numbers parameters from 1. A value beyond the last parameter fails and throws;
        // parameters without a value stay NULL.
        if (bind(m_statement, i + 1, boundValues[i]) != SQLITE_OK)
            throw errorOf(m_database, m_sql, m_path);
    }
}

void RowReader::rewind(const QVariantList& boundValues)
{
    // The reset must come first, since SQLite refuses to bind on a statement that is still being
    // stepped. Clearing then keeps old values out of parameters a shorter list doesn't reach.
    sqlite3_reset(m_statement);
    sqlite3_clear_bindings(m_statement);
    bindAll(boundValues);
}

void RowReader::runAgain(const QVariantList& boundValues)
{
    rewind(boundValues);
    while (next()) {
    }
}

qlonglong RowReader::lastInsertId() const
{
    // SQLite keeps this per connection, so a later insert by another statement on the same handle
    // changes it.
    return sqlite3_last_insert_rowid(m_database);
}

RowReader::~RowReader()
{
    sqlite3_finalize(m_statement);
}

QStringList RowReader::columnNames() const
{
    QStringList names;
    names.reserve(m_columns);
    for (int i = 0; i < m_columns; ++i)
        names << QString::fromUtf8(sqlite3_column_name(m_statement, i));
    return names;
}

bool RowReader::next()
{
    const int result = sqlite3_step(m_statement);
    if (result == SQLITE_ROW)
        return true;
    // Stop at the first false: a further step would start the statement over, repeating any write
    // it makes.
    if (result == SQLITE_DONE)
        return false;
    throw errorOf(m_database, m_sql, m_path);
}

// The values of the row are read through the row's own cells: the connection's lock is taken
// once for a cell, not again for its type, its bytes and their length. A reader's connection
// serves one thread at a time, so the cells do not need the lock while they are read.
sqlite3_value* RowReader::cell(int column) const
{
    return sqlite3_column_value(m_statement, column);
}

bool RowReader::isNull(int column) const
{
    return sqlite3_value_type(cell(column)) == SQLITE_NULL;
}

qlonglong RowReader::integer(int column) const
{
    return sqlite3_value_int64(cell(column));
}

QString RowReader::text(int column) const
{
    return textOf(cell(column));
}

QString RowReader::textOf(sqlite3_value* cell)
{
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_value_text(cell));
    return QString::fromUtf8(bytes, sqlite3_value_bytes(cell));
}

QVariant RowReader::value(int column) const
{
    sqlite3_value* const value = cell(column);
    return valueOf(value, sqlite3_value_type(value));
}

QVariant RowReader::valueOf(sqlite3_value* cell, int type)
{
    switch (type) {
    case SQLITE_INTEGER:
        return qlonglong(sqlite3_value_int64(cell));
    case SQLITE_FLOAT:
        return sqlite3_value_double(cell);
    case SQLITE_NULL:
        return QVariant(QMetaType::fromType<QString>());
    case SQLITE_BLOB:
        return QByteArray(static_cast<const char*>(sqlite3_value_blob(cell)), sqlite3_value_bytes(cell));
    default:
        return textOf(cell);
    }
}

QVariant RowReader::sharedValue(int column)
{
    sqlite3_value* const value = cell(column);
    const int type = sqlite3_value_type(value);
    if (type != SQLITE_TEXT || !m_shared[size_t(column)].active)
        return valueOf(value, type);
    return sharedText(m_shared[size_t(column)], value);
}

const QString* RowReader::SharedTexts::find(std::string_view text, size_t hash) const
{
    if (places.empty())
        return nullptr;
    // The slot count is a power of two, so the mask replaces a modulo. A slot holds an entry's
    // index plus one and 0 means free, which ends the probe.
    const size_t mask = places.size() - 1;
    for (size_t i = hash & mask; places[i] != 0; i = (i + 1) & mask) {
        const Entry& entry = entries[places[i] - 1];
        if (entry.hash == hash && size_t(entry.size) == text.size() &&
            std::memcmp(bytes.constData() + entry.offset, text.data(), text.size()) == 0)
            return &entry.text;
    }
    return nullptr;
}

void RowReader::SharedTexts::insert(std::string_view text, size_t hash, const QString& shared)
{
    // Kept at most half full, so a look-up seldom passes more than a slot or two.
    if ((entries.size() + 1) * 2 > places.size()) {
        // The first insert makes 64 slots; the 33rd gives 33 * 2 = 66 > 64 and doubles them to
        // 128. Entries are placed again from their stored hashes, without reading the texts.
        places.assign(std::max<size_t>(64, places.size() * 2), 0);
        const size_t mask = places.size() - 1;
        for (size_t e = 0; e < entries.size(); ++e) {
            size_t i = entries[e].hash & mask;
            while (places[i] != 0)
                i = (i + 1) & mask;
            places[i] = quint32(e + 1);
        }
    }
    // Must precede the append: the size before it is this text's offset. Offsets stay right when
    // the buffer moves as it grows.
    entries.push_back(Entry{hash, bytes.size(), int(text.size()), shared});
    bytes.append(text.data(), qsizetype(text.size()));
    const size_t mask = places.size() - 1;
    size_t i = hash & mask;
    while (places[i] != 0)
        i = (i + 1) & mask;
    places[i] = quint32(entries.size());
}

namespace {

// The distinct texts a column's table holds at most before it starts again.
constexpr size_t textsSharedAtMost = 65536;

} // namespace

QVariant RowReader::sharedText(SharedTexts& shared, sqlite3_value* cell)
{
    // Checked from this many rows on: by then a column that repeats has shown it.
    constexpr int rowsBeforeJudging = 4096;
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_value_text(cell));
    const int size = sqlite3_value_bytes(cell);
    const std::string_view key(bytes, size_t(size));
    const size_t hash = std::hash<std::string_view>{}(key);
    ++shared.rows;
    if (const QString* found = shared.find(key, hash))
        return *found;
    QString text = QString::fromUtf8(bytes, size);
    if (shared.rows >= rowsBeforeJudging && shared.entries.size() * 10 > size_t(shared.rows) * 9) {
        // Nearly every row differs (titles): sharing would only cost time.
        shared = SharedTexts{};
        shared.active = false;
        return text;
    }
    if (shared.entries.size() >= textsSharedAtMost) {
        // Many different texts that repeat (a title on each of its book's labels): shared a
        // stretch of rows at a time, so what a long read holds stays bounded.
        const int rows = shared.rows;
        shared = SharedTexts{};
        shared.rows = rows;
    }
    shared.insert(key, hash, text);
    return text;
}
