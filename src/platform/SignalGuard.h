#pragma once

#include <QByteArray>
#include <QString>

// For work on files that a library reads without checking them all (libmdb on a damaged Jet
// file): while a guard lives, a crash of the process (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT)
// removes the unfinished file `leftover`, writes `message` to standard error and ends the
// process with exit code 1, instead of a core dump and a half-written file; and a request to
// stop (SIGINT from Ctrl+C, SIGTERM from a window that runs the program) only marks the stop,
// which the work asks for with stopRequested() and ends cleanly. One guard at a time; the
// handlers before it come back when it ends.
class SignalGuard final
{
public:
    SignalGuard(const QString& leftover, const QByteArray& message);
    ~SignalGuard();
    SignalGuard(const SignalGuard&) = delete;
    SignalGuard& operator=(const SignalGuard&) = delete;

    static bool stopRequested();
};
