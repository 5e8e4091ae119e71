/*
 * Runs a conversion from the command line: it checks the two arguments, settles the target path,
 * calls JetConversion::convert and turns the outcome into an exit code. The summary goes to
 * standard output, failures to the caller's stream.
 */
#include "JetImport.h"

#include "JetConversion.h"
#include "store/CurrentCatalogue.h"

#include <QDir>
#include <QFileInfo>
#include <QTextStream>

namespace JetImport {

int importJet(const QStringList& arguments, QTextStream& errors)
{
    if (arguments.size() != 2) {
        errors << "usage: tomekeep --import-jet JETFILE CATALOGUE" << Qt::endl;
        return 2;
    }
    const QString source = arguments[0];
    QString target = arguments[1];
    if (QFileInfo(target).isDir())
        target = QDir(target).filePath(QLatin1String(CurrentCatalogue::catalogueFileName));
    try {
        const JetConversion::Summary summary = JetConversion::convert(source, target);
        QTextStream out(stdout);
        out << summary.text() << Qt::endl;
        return 0;
    } catch (const JetConversion::Failure& failure) {
        errors << "tomekeep: cannot convert " << source << ": " << failure.message << Qt::endl;
        // Exit code 2 means the arguments need changing, as with the usage error; Unreadable,
        // Cancelled and Failed give 1.
        const bool badInput = failure.kind == JetConversion::Failure::NotCatalogue ||
                              failure.kind == JetConversion::Failure::Refused;
        return badInput ? 2 : 1;
    }
}

} // namespace JetImport
