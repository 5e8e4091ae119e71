/*
 * Writes a file by way of a temporary one in the same folder, which is renamed over the target
 * once its bytes are synced. open() creates and locks the temporary file, write() gathers small
 * pieces in a buffer, and commit() flushes, syncs, closes and renames. The first error is kept and
 * stops later writes, so a caller may look for it only at the end. removeLeftovers() tries the
 * same lock to tell an abandoned file from one still being written.
 */
#include "FileWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Enough to make each write call carry a good amount, small enough to stream a large file.
constexpr qsizetype bufferSize = 256 * 1024;

QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// The file a target names: a symbolic link's file, so that the link itself stays.
QString resolvedTarget(const QString& target)
{
    const QFileInfo info(target);
    if (info.isSymLink()) {
        // The canonical path is empty when the link points to a file that does not exist; the path
        // named by the link is then used, so that the file is created there.
        const QString canonical = info.canonicalFilePath();
        return canonical.isEmpty() ? info.symLinkTarget() : canonical;
    }
    return info.absoluteFilePath();
}

QString randomTag()
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QString tag;
    // sizeof counts the closing zero byte too: 63 - 1 leaves 62 characters, and bounded() picks an
    // index from 0 to 61.
    for (int i = 0; i < 6; ++i)
        tag += QLatin1Char(letters[QRandomGenerator::global()->bounded(int(sizeof letters) - 1)]);
    return tag;
}

bool syncFolder(const QString& folder)
{
    const int descriptor = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    const bool synced = ::fsync(descriptor) == 0;
    ::close(descriptor);
    return synced;
}

} // namespace

FileWriter::FileWriter(const QString& target) : m_target(resolvedTarget(target)) {}

FileWriter::~FileWriter()
{
    discard();
}

// Keeps the first reason, so that a later message such as "The file is not open." cannot hide it.
bool FileWriter::fail(const QString& what)
{
    if (m_error.isEmpty())
        m_error = what;
    return false;
}

bool FileWriter::open()
{
    // An error is never cleared, so a writer that failed once cannot be opened again.
    if (isOpen() || failed())
        return fail(QStringLiteral("The file is already being written."));
    const QFileInfo target(m_target);
    std::optional<unsigned> mode = m_mode;
    struct stat existing
    {
    };
    // Permissions set by the caller win; otherwise an existing target hands on its nine permission
    // bits.
    if (!mode && ::stat(QFile::encodeName(m_target).constData(), &existing) == 0)
        mode = unsigned(existing.st_mode & 0777);
    // Made with the file's mode at once, so that a private file is never readable by others.
    const mode_t created = mode ? mode_t(*mode & 0666) : mode_t(0666);
    for (int attempt = 0; attempt < 100 && !isOpen(); ++attempt) {
        m_temporary = target.absoluteDir().filePath(
            QStringLiteral("%1.%2%3").arg(target.fileName(), randomTag(), QLatin1String(temporarySuffix)));
        // O_EXCL refuses a name that is taken, and the loop then tries another tag, up to 100
        // times. Any other error ends it at once.
        m_descriptor = ::open(QFile::encodeName(m_temporary).constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, created);
        if (m_descriptor < 0 && errno != EEXIST)
            break;
    }
    if (!isOpen()) {
        const int error = errno;
        m_temporary.clear();
        return fail(systemReason(error));
    }
    // Held until the file is in place, so that a clean-up of leftovers leaves it alone.
    ::flock(m_descriptor, LOCK_EX | LOCK_NB);
    // The umask may have taken bits the file must have.
    if (mode && ::fchmod(m_descriptor, mode_t(*mode)) != 0) {
        const int error = errno;
        discard();
        return fail(systemReason(error));
    }
    m_buffer.reserve(bufferSize);
    return true;
}

bool FileWriter::writeAll(const char* data, qint64 size)
{
    // write() may take fewer bytes than it was given, so the loop goes on from where it stopped; a
    // call interrupted by a signal is simply repeated.
    while (size > 0) {
        const ssize_t written = ::write(m_descriptor, data, size_t(size));
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return fail(systemReason(errno));
        if (written == 0)
            return fail(systemReason(ENOSPC));
        data += written;
        size -= written;
    }
    return true;
}

bool FileWriter::flushBuffer()
{
    const bool written = writeAll(m_buffer.constData(), m_buffer.size());
    m_buffer.resize(0); // keeps its room for the next chunks
    return written;
}

bool FileWriter::write(QByteArrayView bytes)
{
    if (!isOpen())
        return fail(QStringLiteral("The file is not open."));
    if (failed())
        return false;
    // The buffer goes out before a piece that would overfill it, which keeps the bytes in order.
    // With 200 KB waiting, a piece of 100 KB first causes a flush and is then buffered, while one
    // of 300 KB is written directly after the flush.
    if (m_buffer.size() + bytes.size() > bufferSize && !flushBuffer())
        return false;
    if (bytes.size() > bufferSize)
        return writeAll(bytes.data(), bytes.size());
    m_buffer.append(bytes);
    return true;
}

bool FileWriter::write(QStringView text)
{
    return write(QByteArrayView(text.toUtf8()));
}

bool FileWriter::sync()
{
    if (!isOpen())
        return fail(QStringLiteral("The file is not open."));
    if (failed() || !flushBuffer())
        return false;
    return ::fsync(m_descriptor) == 0 || fail(systemReason(errno));
}

bool FileWriter::commit()
{
    if (!sync()) {
        discard();
        return false;
    }
    const int descriptor = m_descriptor;
    // The descriptor is forgotten before the close, so that a later discard() cannot close the
    // same number twice.
    m_descriptor = -1;
    // A delayed write error (a network file system, a full disk) shows at the close.
    if (::close(descriptor) != 0 || std::rename(QFile::encodeName(m_temporary).constData(),
                                                QFile::encodeName(m_target).constData()) != 0) {
        fail(systemReason(errno));
        ::unlink(QFile::encodeName(m_temporary).constData());
        m_temporary.clear();
        return false;
    }
    m_temporary.clear();
    // The target is already replaced here, so a failed sync of the folder does not turn the result
    // into a failure.
    syncFolder(QFileInfo(m_target).absolutePath());
    return true;
}

void FileWriter::discard()
{
    if (isOpen()) {
        ::close(m_descriptor);
        m_descriptor = -1;
    }
    if (!m_temporary.isEmpty()) {
        ::unlink(QFile::encodeName(m_temporary).constData());
        ::unlink(QFile::encodeName(m_temporary + QStringLiteral("-journal")).constData());
        m_temporary.clear();
    }
    // The error stays, so errorString() still gives the reason after a discard.
    m_buffer.clear();
}

bool FileWriter::writeFile(const QString& target, QByteArrayView bytes, QString* error)
{
    FileWriter file(target);
    if (file.open() && file.write(bytes) && file.commit())
        return true;
    if (error)
        *error = file.errorString();
    return false;
}

int FileWriter::removeLeftovers(const QString& folder)
{
    const QDir dir(folder);
    const QString suffix = QLatin1String(temporarySuffix);
    int removed = 0;
    for (const QString& name : dir.entryList({QLatin1Char('*') + suffix}, QDir::Files | QDir::Hidden)) {
        const QByteArray path = QFile::encodeName(dir.filePath(name));
        const int descriptor = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
        if (descriptor < 0)
            continue;
        // A writer at work holds this lock, so the attempt fails at once and its file stays.
        if (::flock(descriptor, LOCK_EX | LOCK_NB) == 0 && ::unlink(path.constData()) == 0)
            ++removed;
        ::close(descriptor);
    }
    // A journal whose file is gone belongs to no one.
    for (const QString& name : dir.entryList({QLatin1Char('*') + suffix + QStringLiteral("-journal")},
                                             QDir::Files | QDir::Hidden)) {
        const QString owner = name.chopped(int(std::strlen("-journal")));
        // "NAME.part-journal" without its last 8 characters is "NAME.part". Running after the
        // first loop, this also takes the journals of files just removed there.
        if (!dir.exists(owner) && QFile::remove(dir.filePath(name)))
            ++removed;
    }
    return removed;
}
