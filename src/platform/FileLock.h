#pragma once

#include <QString>

#include <memory>

// An advisory lock on a whole file (flock), held while the object lives. It works across
// processes and users and does not disturb SQLite's own locks: every Tomekeep connection
// holds a shared lock on its catalogue, and rewriting the catalogue needs the exclusive one.
class FileLock final
{
public:
    enum Kind
    {
        Shared,
        Exclusive
    };

    // The lock, or null when another holder's lock is in the way (`blocked` is then set) or
    // the file cannot be opened. Never waits.
    static std::unique_ptr<FileLock> tryLock(const QString& path, Kind kind, bool* blocked = nullptr);

    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

private:
    explicit FileLock(int descriptor) : m_descriptor(descriptor) {}
    int m_descriptor;
};
