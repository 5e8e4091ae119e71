/*
 * Syncs files and folders to the disk and gives files new names without replacing others, with the
 * reason for a failure taken from errno. The hard link and the non-replacing rename go through the
 * replaceable table of systemCalls(); the other calls go straight to the system. A move tries up
 * to three ways in turn, and goes on to the next only when the file system cannot do the one
 * before.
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

// Reads errno, so nothing that may change it should come between the failed call and this one. The
// result is always false, so that a caller can return it directly.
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
    const int syncError = errno;
    ::close(descriptor);
    // close() may change errno, so the reason fsync() gave is put back for failed().
    errno = syncError;
    return synced || failed(error, QStringLiteral("cannot write '%1' to the disk").arg(path));
}

int systemLink(const char* from, const char* to)
{
    return ::link(from, to);
}

int systemRenameNoReplace(const char* from, const char* to)
{
    return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE);
}

// What a file system answers when it cannot do an operation at all (rather than refusing it for
// this file).
bool unsupported(int error)
{
    // EPERM belongs here because link() answers it on a file system without hard links.
    return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP || error == ENOTSUP || error == EPERM ||
           error == EXDEV;
}

} // namespace

SystemCalls& systemCalls()
{
    // One table for the whole process: a pointer replaced through the reference stays replaced for
    // later calls.
    static SystemCalls calls{systemLink, systemRenameNoReplace};
    return calls;
}

bool syncFile(const QString& path, QString* error)
{
    return syncPath(path, O_RDWR, error);
}

bool syncFolderOf(const QString& path, QString* error)
{
    return syncPath(QFileInfo(path).absolutePath(), O_RDONLY | O_DIRECTORY, error);
}

bool linkFile(const QString& from, const QString& to, QString* error)
{
    if (systemCalls().link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        return failed(error, QStringLiteral("cannot give '%1' the second name '%2'").arg(from, to));
    return true;
}

bool moveWithoutReplacing(const QString& from, const QString& to, QString* error)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    const QString what = QStringLiteral("cannot rename '%1' to '%2'").arg(from, to);
    if (systemCalls().renameNoReplace(source.constData(), target.constData()) == 0)
        return true;
    if (errno == EEXIST || !unsupported(errno))
        return failed(error, what);
    // link() refuses an existing name too, so nothing is replaced here either; for a moment the
    // file has both names.
    if (systemCalls().link(source.constData(), target.constData()) == 0) {
        ::unlink(source.constData());
        return true;
    }
    if (errno == EEXIST || !unsupported(errno))
        return failed(error, what);
    // Neither: the name is taken only if another program makes it between the look and the
    // rename.
    struct stat status
    {
    };
    // lstat() does not follow links, so a symbolic link whose file is gone still counts as a taken
    // name.
    if (::lstat(target.constData(), &status) == 0) {
        errno = EEXIST;
        return failed(error, what);
    }
    if (std::rename(source.constData(), target.constData()) != 0)
        return failed(error, what);
    return true;
}

bool canWrite(const QString& path)
{
    return ::access(QFile::encodeName(path).constData(), W_OK) == 0 &&
           ::access(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), W_OK) == 0;
}

} // namespace FileSystem
