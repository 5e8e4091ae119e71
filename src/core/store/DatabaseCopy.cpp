#include "DatabaseCopy.h"

#include <QFile>

#include <csignal>
#include <functional>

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

// Copies the pages `pagesPerStep` at a time (-1: all in one step, the source read in one
// transaction); `betweenSteps` runs after each step but the last.
bool copyInSteps(sqlite3* source, const QString& target, int pagesPerStep,
                 const std::function<void()>& betweenSteps, QString* error)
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
            for (int attempt = 0; attempt < 50;) {
                rc = sqlite3_backup_step(backup, pagesPerStep);
                if (rc == SQLITE_OK) {
                    if (betweenSteps)
                        betweenSteps();
                    continue;
                }
                if (rc != SQLITE_BUSY && rc != SQLITE_LOCKED)
                    break;
                ++attempt;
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

} // namespace

bool copyInto(sqlite3* source, const QString& target, QString* error)
{
    return copyInSteps(source, target, -1, {}, error);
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
    // In steps, so that the tests can stop the program dead between two of them, as a power
    // cut would: the target's journal must then give the catalogue back as it was.
    // TOMEKEEP_TEST_REPLACE_STOP=N stops after the Nth step.
    const int stopAfter = qEnvironmentVariableIntValue("TOMEKEEP_TEST_REPLACE_STOP");
    int steps = 0;
    const auto stopIfAsked = [&steps, stopAfter] {
        if (++steps == stopAfter)
            std::raise(SIGKILL);
    };
    return copyInSteps(from.db, target, 256, stopIfAsked, error);
}

} // namespace DatabaseCopy
