/*
 * Takes a flock lock without waiting and ties it to an open descriptor, which the object owns
 * until it is destroyed.
 */
#include "FileLock.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

std::unique_ptr<FileLock> FileLock::tryLock(const QString& path, Kind kind, bool* blocked)
{
    if (blocked)
        *blocked = false;
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return nullptr;
    if (::flock(descriptor, (kind == Shared ? LOCK_SH : LOCK_EX) | LOCK_NB) != 0) {
        // errno must be read before close(), which may change it; EWOULDBLOCK means another
        // holder.
        if (blocked)
            *blocked = errno == EWOULDBLOCK;
        ::close(descriptor);
        return nullptr;
    }
    return std::unique_ptr<FileLock>(new FileLock(descriptor));
}

FileLock::~FileLock()
{
    // Closing the descriptor releases the lock.
    ::close(m_descriptor);
}
