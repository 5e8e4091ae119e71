#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <optional>

// The one way the program writes a file that must not be lost or left half written: the bytes
// go into a new file beside the target ("NAME.XXXXXX.part"), every write, the sync to the disk
// and the close are checked, and only a whole file takes the target's place, by one rename
// (the folder synced after). Until commit() succeeds the target stays as it was, or absent; a
// writer that fails, is discarded or is destroyed uncommitted removes its file.
//
//     FileWriter file(path);
//     if (!file.open()) ... file.errorString()
//     for (...) file.write(chunk);        // buffered; a failure sticks
//     if (!file.commit()) ... file.errorString()   // "No space left on device"
//
// A file another engine writes (SQLite's backup) goes to temporaryPath() between open() and
// commit(). A target that is a symbolic link is followed: the file it names is replaced and
// the link stays.
class FileWriter final
{
public:
    explicit FileWriter(const QString& target);
    ~FileWriter();
    FileWriter(const FileWriter&) = delete;
    FileWriter& operator=(const FileWriter&) = delete;

    // The permission bits the new file takes (e.g. 0600). Without them a replaced file's are
    // kept, and a new file gets the usual ones (0666 less the umask). Set before open().
    void setPermissions(unsigned mode) { m_mode = mode; }

    bool open();
    // Appends bytes (or text as UTF-8). Returns false once anything failed.
    bool write(QByteArrayView bytes);
    bool write(QStringView text);
    // Writes what is buffered and syncs it to the disk, so that commit() has no more to write
    // (several files made whole before any takes its place).
    bool sync();
    // Writes what is buffered, syncs, and renames the file into place.
    bool commit();
    // Drops the file; the target stays as it was.
    void discard();

    bool isOpen() const { return m_descriptor >= 0; }
    bool failed() const { return !m_error.isEmpty(); }
    // Why the file could not be written, in the system's words ("No space left on device").
    QString errorString() const { return m_error; }
    QString target() const { return m_target; }
    QString temporaryPath() const { return m_temporary; }

    // Writes `bytes` as the whole file `target`. Returns false with the reason.
    static bool writeFile(const QString& target, QByteArrayView bytes, QString* error);

    // The name ending of a writer's file before it is renamed into place.
    static constexpr const char* temporarySuffix = ".part";
    // Removes the files writers left in `folder` when their process was killed: "*.part" and
    // SQLite's "*.part-journal" beside them. A writer still at work keeps its file (it holds a
    // lock on it). Returns how many files were removed.
    static int removeLeftovers(const QString& folder);

private:
    bool fail(const QString& what);
    bool flushBuffer();
    bool writeAll(const char* data, qint64 size);

    QString m_target;
    QString m_temporary;
    std::optional<unsigned> m_mode;
    QByteArray m_buffer;
    QString m_error;
    int m_descriptor = -1;
};
