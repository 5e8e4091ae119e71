#pragma once

#include <QString>
#include <QVariant>

#include <stdexcept>

struct sqlite3;
struct sqlite3_stmt;

// A new SQLite file written straight through SQLite's own library, for bulk work where Qt's
// per-value layers would cost more than the writing itself (the Jet conversion). One thread
// uses it at a time.
class SqliteFile final
{
public:
    struct Failure final : std::runtime_error
    {
        explicit Failure(const QString& message) : std::runtime_error(message.toStdString()), message(message)
        {}
        QString message;
    };

    class Statement final
    {
    public:
        Statement(sqlite3* db, const QString& sql);
        ~Statement();
        Statement(const Statement&) = delete;
        Statement& operator=(const Statement&) = delete;
        Statement(Statement&& other) noexcept : m_db(other.m_db), m_statement(other.m_statement)
        {
            other.m_statement = nullptr;
        }

        // Binds every parameter, in order (null, whole numbers, doubles, texts), runs, resets.
        void run(const QVariantList& values);
        // Steps once; true while a row is there.
        bool next();
        QVariant value(int column) const;

    private:
        sqlite3* m_db;
        sqlite3_stmt* m_statement = nullptr;
    };

    // Opens (creating) the file. Throws Failure.
    explicit SqliteFile(const QString& path);
    ~SqliteFile();
    SqliteFile(const SqliteFile&) = delete;
    SqliteFile& operator=(const SqliteFile&) = delete;

    void execute(const QString& sql);
    Statement prepare(const QString& sql) { return Statement(m_db, sql); }
    // The first column of the first row, or null.
    QVariant scalar(const QString& sql);
    void close();

private:
    sqlite3* m_db = nullptr;
};
