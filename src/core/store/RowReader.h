#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <string_view>
#include <vector>

class Connection;
struct sqlite3;
struct sqlite3_stmt;
struct sqlite3_value;

// Reads the rows of one statement straight from the catalogue's SQLite connection: the large
// reads (listings, trees, labels, static recordsets) make each value once, with no row cache
// in between. Values come as the Qt driver gives them: whole numbers as qlonglong, reals as
// double, text as QString, blobs as QByteArray and a null as a null text.
class RowReader final
{
public:
    // Prepares and runs `statement` (the classic dialect is accepted); throws DbError.
    RowReader(const Connection& connection, const QString& statement, const QVariantList& boundValues = {});
    ~RowReader();
    RowReader(const RowReader&) = delete;
    RowReader& operator=(const RowReader&) = delete;

    int columnCount() const { return m_columns; }
    QStringList columnNames() const;

    // Steps to the next row; false after the last one. A step that fails (a damaged file, a
    // lock) throws DbError, so a read cut short is never taken for the end of the rows.
    bool next();

    // Runs the statement again from its start with other bound values and steps it to its
    // end: one prepared write repeated for many rows. Throws DbError.
    void runAgain(const QVariantList& boundValues);
    // Makes the statement ready to run again from its start with other bound values; next()
    // then steps through its rows. Throws DbError.
    void rewind(const QVariantList& boundValues);
    // The key of the row the last insert on this connection wrote.
    qlonglong lastInsertId() const;

    QVariant value(int column) const;
    // Like value(), but a column that keeps repeating its texts (conditions, covers, names)
    // holds each of them once, shared by the rows (of very many, the last few tens of thousands).
    QVariant sharedValue(int column);
    bool isNull(int column) const;
    qlonglong integer(int column) const;
    QString text(int column) const;
    // The row's cell itself, for a reader that keeps values in a form of its own (PackedRows).
    sqlite3_value* cell(int column) const;

private:
    // The distinct texts of one column, while they repeat: a column where most rows differ
    // (titles) stops sharing. An open-addressed table over one buffer of their bytes: a
    // look-up touches a slot and the bytes, not a chain of nodes.
    struct SharedTexts
    {
        struct Entry
        {
            size_t hash;
            qsizetype offset; // in `bytes`
            int size;
            QString text;
        };
        bool active = true;
        int rows = 0;
        QByteArray bytes;
        std::vector<Entry> entries;
        std::vector<quint32> places; // an entry's index + 1; 0: empty. A power of two long.

        const QString* find(std::string_view text, size_t hash) const;
        void insert(std::string_view text, size_t hash, const QString& shared);
    };

    void bindAll(const QVariantList& boundValues);
    // value() for a cell whose SQLite type is known.
    static QVariant valueOf(sqlite3_value* cell, int type);
    static QString textOf(sqlite3_value* cell);
    static QVariant sharedText(SharedTexts& shared, sqlite3_value* cell);

    sqlite3* m_database = nullptr;
    sqlite3_stmt* m_statement = nullptr;
    QString m_sql;
    QString m_path;
    int m_columns = 0;
    std::vector<SharedTexts> m_shared;
};
