/*
 * Wraps the POSIX calls for syncing, copying the owner and mode, renaming and checking access. The
 * operations that report an error build its text from errno in one helper, so errno must still be
 * that of the failed call when the helper runs.
 */
#include "FileSystem.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace FileSystem {
namespace {

// Returns false in every case, so a caller can report and fail in one statement; `error` may be
// null.
bool failed(QString* error, const QString& what)
{
    if (error)
        *error = what + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
    return false;
}

bool syncPath(const QString& path, int flags, QString* error)
{
    const int descriptor = ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC);
    if (descriptor < 0)
        return failed(error, QStringLiteral("cannot open '%1'").arg(path));
    const bool synced = ::fsync(descriptor) == 0;
    // close() may change errno, so the code from fsync() is carried over it for the message.
    const int syncError = errno;
    ::close(descriptor);
    errno = syncError;
    return synced || failed(error, QStringLiteral("cannot write '%1' to the disk").arg(path));
}

} // namespace

bool syncFile(const QString& path, QString* error)
{
    return syncPath(path, O_RDWR, error);
}

bool syncFolderOf(const QString& path, QString* error)
{
    return syncPath(QFileInfo(path).absolutePath(), O_RDONLY | O_DIRECTORY, error);
}

bool copyOwnerAndMode(const QString& model, const QString& target, QString* error)
{
    struct stat status
    {
    };
    if (::stat(QFile::encodeName(model).constData(), &status) != 0)
        return failed(error, QStringLiteral("cannot read '%1'").arg(model));
    const QByteArray name = QFile::encodeName(target);
    // The owner comes before the mode because chown() can clear the set-ID bits, which chmod()
    // then puts back.
    if (::chown(name.constData(), status.st_uid, status.st_gid) != 0)
        return failed(error, QStringLiteral("cannot give '%1' the catalogue's owner").arg(target));
    // The mask drops the file type and keeps the permission, set-ID and sticky bits: 0100640
    // becomes 0640.
    if (::chmod(name.constData(), status.st_mode & 07777) != 0)
        return failed(error, QStringLiteral("cannot give '%1' the catalogue's permissions").arg(target));
    return true;
}

bool replaceAtomically(const QString& from, const QString& to, QString* error)
{
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        return failed(error, QStringLiteral("cannot put '%1' in place of '%2'").arg(from, to));
    return true;
}

bool canWrite(const QString& path)
{
    // access() checks for the real user and group, not the effective ones.
    return ::access(QFile::encodeName(path).constData(), W_OK) == 0 &&
           ::access(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), W_OK) == 0;
}

} // namespace FileSystem
