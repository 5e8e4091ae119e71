#pragma once

#include <QObject>
#include <QProcess>
#include <QString>

// A Jet conversion run for a window in a child process, the program's own
// `tomekeep --import-jet --progress`: the Jet library reads a file without checking all of it,
// and a crash on a damaged file then ends the child, never the window, and comes back here as a
// damaged file. The child's unfinished file is removed whatever ended it.
//
//     JetConversionProcess conversion(source, target);
//     connect(&conversion, &JetConversionProcess::progressed, ...);
//     connect(&conversion, &JetConversionProcess::finished, ...);
//     conversion.start();
class JetConversionProcess final : public QObject
{
    Q_OBJECT

public:
    struct Outcome
    {
        enum Kind
        {
            Running,
            Converted, // `summary` says what came across
            Failed,    // `reason` says why; nothing changed
            Cancelled  // nothing changed
        };
        Kind kind = Running;
        QString summary;
        QString reason;
    };

    // `target` is the new catalogue's file (the source itself to convert it in place).
    JetConversionProcess(const QString& source, const QString& target, QObject* parent = nullptr);
    ~JetConversionProcess() override;

    void start();
    // Asks the child to stop: it ends with nothing changed, unless it was past its last read.
    void cancel();
    const Outcome& outcome() const { return m_outcome; }

    // The program's executable: this one, or the one the environment variable TOMEKEEP_PROGRAM
    // names (the tests', whose executables are not the program).
    static QString program();

signals:
    void progressed(qint64 done, qint64 total);
    void finished();

private:
    void readOutput();
    void end(int exitCode, QProcess::ExitStatus status);
    void endWith(Outcome::Kind kind, const QString& reason = {});

    QString m_source;
    QString m_target;
    QProcess m_child;
    bool m_inSummary = false;
    QStringList m_summary;
    bool m_cancelled = false;
    Outcome m_outcome;
};
