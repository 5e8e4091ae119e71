/*
 * Runs one Jet conversion from command-line arguments and turns its outcome into printed lines and
 * an exit code. importJet settles the two paths, sets up the signal guard, then passes the
 * conversion a callback that reports progress and carries back a stop request. failureLine and
 * reasonIn are two ends of one text protocol: what the first writes is what the second looks for,
 * so both need the same source string.
 */
#include "JetImport.h"

#include "JetConversion.h"
#include "SignalGuard.h"
#include "store/CurrentCatalogue.h"

#include <QDir>
#include <QFileInfo>
#include <QTextStream>

namespace JetImport {

int importJet(const QStringList& arguments, QTextStream& errors)
{
    QStringList rest = arguments;
    // The option counts only in first place; anywhere else it is taken for one of the two paths.
    const bool progressLines = !rest.isEmpty() && rest.constFirst() == QLatin1String(progressOption);
    if (progressLines)
        rest.removeFirst();
    if (rest.size() != 2) {
        errors << "usage: tomekeep --import-jet [--progress] JETFILE CATALOGUE" << Qt::endl;
        return 2;
    }
    const QString source = rest[0];
    QString target = rest[1];
    if (QFileInfo(target).isDir())
        target = QDir(target).filePath(QLatin1String(CurrentCatalogue::catalogueFileName));
    QTextStream out(stdout);
    // The guard gets its message ready-made, in the shape reasonIn can find.
    const SignalGuard guard(JetConversion::workingPathFor(target),
                            (failureLine(source, crashReason()) + u'\n').toLocal8Bit());
    const auto progress = [&out, progressLines](qint64 done, qint64 total) {
        if (progressLines)
            out << "progress " << done << ' ' << total << Qt::endl;
        return !SignalGuard::stopRequested();
    };
    try {
        const JetConversion::Summary summary = JetConversion::convert(source, target, progress);
        if (progressLines)
            out << summaryLine << '\n';
        out << summary.text() << Qt::endl;
        return 0;
    } catch (const JetConversion::Failure& failure) {
        errors << failureLine(source, failure.message) << Qt::endl;
        const bool badInput = failure.kind == JetConversion::Failure::NotCatalogue ||
                              failure.kind == JetConversion::Failure::Refused;
        return badInput ? 2 : 1;
    }
}

QString failureLine(const QString& source, const QString& reason)
{
    // Both values are filled in at once, so a "%2" within a path stays as it is.
    return QStringLiteral("tomekeep: cannot convert %1: %2").arg(source, reason);
}

QString reasonIn(const QString& errorOutput, const QString& source)
{
    const QString start = failureLine(source, QString());
    const QStringList lines = errorOutput.split(u'\n');
    // Searching from the end makes the last matching line win.
    for (auto line = lines.crbegin(); line != lines.crend(); ++line) {
        if (line->startsWith(start))
            return line->mid(start.size()).trimmed();
    }
    return {};
}

QString crashReason()
{
    return QStringLiteral("the file is damaged: the Jet library failed on it");
}

} // namespace JetImport
