/*
 * Runs a conversion in a child process and turns its output and exit into a single outcome.
 * Standard output carries progress lines, then a marker line, then the summary text; standard
 * error is read only on failure, for the reason. Both the end of the process and a failed start
 * lead to endWith, which settles the outcome and emits finished. An object serves one conversion,
 * since the outcome never returns to Running.
 */
#include "JetConversionProcess.h"

#include "JetConversion.h"
#include "JetImport.h"

#include <QCoreApplication>
#include <QFile>

JetConversionProcess::JetConversionProcess(const QString& source, const QString& target, QObject* parent)
    : QObject(parent), m_source(source), m_target(target)
{
    m_child.setProcessChannelMode(QProcess::SeparateChannels);
    // The command needs no display; the window's may go away while it works.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    m_child.setProcessEnvironment(environment);
    connect(&m_child, &QProcess::readyReadStandardOutput, this, &JetConversionProcess::readOutput);
    connect(&m_child, &QProcess::finished, this, &JetConversionProcess::end);
    connect(&m_child, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        // QProcess emits no finished signal when the start fails, so this is the only path to an
        // outcome then. Other errors, such as a crash, are left to end.
        if (error == QProcess::FailedToStart)
            endWith(
                Outcome::Failed,
                QStringLiteral("the program %1 cannot be started: %2").arg(program(), m_child.errorString()));
    });
}

JetConversionProcess::~JetConversionProcess()
{
    if (m_child.state() == QProcess::NotRunning)
        return;
    // Nobody waits for the outcome any more: the child stops at once, and its file goes.
    m_child.disconnect(this);
    // The wait comes before the removal so that the child no longer holds or writes the working
    // file when it is deleted.
    m_child.kill();
    m_child.waitForFinished();
    QFile::remove(JetConversion::workingPathFor(m_target));
}

QString JetConversionProcess::program()
{
    const QString named = qEnvironmentVariable("TOMEKEEP_PROGRAM");
    return named.isEmpty() ? QCoreApplication::applicationFilePath() : named;
}

void JetConversionProcess::start()
{
    m_child.start(program(), {QLatin1String(JetImport::option), QLatin1String(JetImport::progressOption),
                              m_source, m_target});
}

void JetConversionProcess::cancel()
{
    if (m_outcome.kind != Outcome::Running || m_cancelled)
        return;
    // This only records the request; the outcome is set when the child ends. A child that still
    // completes with exit code 0 counts as converted.
    m_cancelled = true;
    m_child.terminate();
}

// The command writes UTF-8 (QTextStream's), whatever the locale.
void JetConversionProcess::readOutput()
{
    while (m_child.canReadLine()) {
        const QString line = QString::fromUtf8(m_child.readLine()).chopped(1);
        if (m_inSummary) {
            m_summary << line;
        } else if (line == QLatin1String(JetImport::summaryLine)) {
            m_inSummary = true;
        } else if (line.startsWith(QLatin1String("progress "))) {
            // "progress 120 4000" splits into three parts and emits progressed(120, 4000); a line
            // with any other number of parts is dropped.
            const QStringList figures = line.split(u' ');
            if (figures.size() == 3)
                emit progressed(figures[1].toLongLong(), figures[2].toLongLong());
        }
    }
}

void JetConversionProcess::end(int exitCode, QProcess::ExitStatus status)
{
    // Output may still be buffered when the process ends, so it is drained before m_inSummary and
    // m_summary are used.
    readOutput();
    if (!m_child.atEnd()) // a last line without its end
        m_summary << QString::fromUtf8(m_child.readAll());
    // Exit code 0 alone is not enough: the summary marker must have been seen too. This test
    // precedes the one for cancellation, so a finished conversion is reported as such.
    if (status == QProcess::NormalExit && exitCode == 0 && m_inSummary) {
        m_outcome.summary = m_summary.join(u'\n').trimmed();
        endWith(Outcome::Converted);
        return;
    }
    // Whatever ended it, its unfinished file goes; an original or a finished catalogue stays.
    QFile::remove(JetConversion::workingPathFor(m_target));
    if (m_cancelled) {
        endWith(Outcome::Cancelled);
        return;
    }
    QString reason = JetImport::reasonIn(QString::fromUtf8(m_child.readAllStandardError()), m_source);
    if (reason.isEmpty())
        reason = status == QProcess::CrashExit
                     ? JetImport::crashReason()
                     : QStringLiteral("the conversion stopped with exit code %1").arg(exitCode);
    endWith(Outcome::Failed, reason);
}

void JetConversionProcess::endWith(Outcome::Kind kind, const QString& reason)
{
    // The first outcome stands, so finished is emitted at most once.
    if (m_outcome.kind != Outcome::Running)
        return;
    m_outcome.kind = kind;
    m_outcome.reason = reason;
    emit finished();
}
