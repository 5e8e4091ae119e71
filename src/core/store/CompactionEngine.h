#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <memory>

class FileLock;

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

    CompactionEngine();
    virtual ~CompactionEngine();
    CompactionEngine(const CompactionEngine&) = delete;
    CompactionEngine& operator=(const CompactionEngine&) = delete;

    // Called every few hundredths of a second while a compaction runs (a progress display
    // repaints from here).
    void setProgressCallback(std::function<void()> callback) { m_progress = std::move(callback); }

    // Fails with error 3356 when another connection or process holds the file: a Tomekeep
    // that has it open (any process, any user: they hold its shared lock), or another program
    // with a transaction or lock on it. Otherwise the file stays locked for this engine until
    // restoreCompacted() has replaced it or the engine goes.
    bool checkNotInUse(const QString& path);

    // Writes a compacted copy of `source` to `target`, which must not exist yet. Returns true
    // when the error list stays empty; a failed run leaves no file at `target`. Run
    // checkNotInUse() on the source first.
    virtual bool compactDatabase(const QString& source, const QString& target);

    // Puts the contents of a file that compactDatabase() has just written into `target`, in
    // `target`'s own file (its owner, group, mode and links stay), as one transaction: the
    // target holds the old or the new catalogue whatever stops the program. The compacted
    // file is removed either way.
    virtual bool restoreCompacted(const QString& compacted, const QString& target);

    const QList<Error>& errors() const { return m_errors; }

    // Whether another connection or process holds the file (its shared or exclusive lock).
    static bool isHeldElsewhere(const QString& path);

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
    std::unique_ptr<FileLock> m_exclusive;
    std::function<void()> m_progress;
};
