#include "DatabaseCopy.h"

#include <QFile>

#include <sqlite3.h>

namespace DatabaseCopy {
namespace {

QString reasonOf(sqlite3* handle, int code)
{
    const QString message = handle ? QString::fromUtf8(sqlite3_errmsg(handle)) : QString();
    return message.isEmpty() || message == QLatin1String("not an error")
               ? QString::fromUtf8(sqlite3_errstr(code))
               : message;
}

// Closes a handle whatever happens after it was opened.
struct Handle
{
    sqlite3* db = nullptr;
    ~Handle() { sqlite3_close(db); }
};

} // namespace

bool copyInto(sqlite3* source, const QString& target, QString* error)
{
    Handle destination;
    int rc = sqlite3_open_v2(QFile::encodeName(target).constData(), &destination.db,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc == SQLITE_OK) {
        // The copy is the target's last transaction only once it is on the disk.
        sqlite3_exec(destination.db, "PRAGMA synchronous = FULL", nullptr, nullptr, nullptr);
        sqlite3_backup* backup = sqlite3_backup_init(destination.db, "main", source, "main");
        if (!backup) {
            rc = sqlite3_errcode(destination.db);
        } else {
            // Another connection writing meanwhile makes the copy start over; a lock waits a little.
            for (int attempt = 0; attempt < 50; ++attempt) {
                rc = sqlite3_backup_step(backup, -1);
                if (rc != SQLITE_BUSY && rc != SQLITE_LOCKED)
                    break;
                sqlite3_sleep(100);
            }
            const int finished = sqlite3_backup_finish(backup);
            if (rc == SQLITE_DONE && finished != SQLITE_OK)
                rc = finished;
        }
    }
    if (rc != SQLITE_DONE) {
        if (error)
            *error = reasonOf(destination.db, rc);
        return false;
    }
    return true;
}

bool replaceContents(const QString& source, const QString& target, QString* error)
{
    Handle from;
    const int rc =
        sqlite3_open_v2(QFile::encodeName(source).constData(), &from.db, SQLITE_OPEN_READONLY, nullptr);
    if (rc != SQLITE_OK) {
        if (error)
            *error = reasonOf(from.db, rc);
        return false;
    }
    if (!QFile::exists(target)) {
        if (error)
            *error = QStringLiteral("The file %1 does not exist.").arg(target);
        return false;
    }
    return copyInto(from.db, target, error);
}

} // namespace DatabaseCopy
