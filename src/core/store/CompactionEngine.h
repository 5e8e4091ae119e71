#pragma once

#include <QList>
#include <QString>

#include <functional>

// Compacts a catalogue file into a new file (SQLite's VACUUM INTO), the way the classic
// database engine's compact operation did: the errors of the last operation are kept in a
// list of numbered errors instead of being thrown. One engine serves one compaction command.
class CompactionEngine
{
public:
    struct Error
    {
        int number;
        QString description;
    };

    CompactionEngine() = default;
    virtual ~CompactionEngine() = default;
    CompactionEngine(const CompactionEngine&) = delete;
    CompactionEngine& operator=(const CompactionEngine&) = delete;

    // Called every few hundredths of a second while a compaction runs (a progress display
    // repaints from here).
    void setProgressCallback(std::function<void()> callback) { m_progress = std::move(callback); }

    // Fails with error 3356 when another connection or process holds the file: one with a
    // transaction or lock on it, or another process that merely has it open (replacing the
    // file under an open program would cut that program off from its data).
    bool checkNotInUse(const QString& path);

    // Writes a compacted copy of `source` to `target`, which must not exist yet. Returns true
    // when the error list stays empty; a failed run leaves no file at `target`. Run
    // checkNotInUse() on the source first.
    virtual bool compactDatabase(const QString& source, const QString& target);

    // Puts a file that compactDatabase() has just written at `target` (which must not exist):
    // it is moved there, since compacting it once more would write the same file again; when
    // it cannot be moved it is compacted into place. The compacted file is gone afterwards.
    virtual bool restoreCompacted(const QString& compacted, const QString& target);

    const QList<Error>& errors() const { return m_errors; }

    // Process ids other than this one that have `path` open (Linux: read from /proc).
    static QList<qint64> otherProcessesHolding(const QString& path);

protected:
    void addError(int number, const QString& description) { m_errors.append({number, description}); }
    void clearErrors() { m_errors.clear(); }
    void reportProgress() const
    {
        if (m_progress)
            m_progress();
    }

private:
    QList<Error> m_errors;
    std::function<void()> m_progress;
};
