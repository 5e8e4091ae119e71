#include "CommandLine.h"

#include "catalogue/ReportExport.h"
#include "jet/JetImport.h"

#include <QGuiApplication>
#include <QTextStream>

#include <cstring>

namespace CommandLine {

const QList<HeadlessCommand>& headlessCommands()
{
    static const QList<HeadlessCommand> commands = {
        {ReportExport::option, "REPORT CATALOGUE OUT.pdf", ReportExport::exportPdf},
        {JetImport::option, "JETFILE CATALOGUE", JetImport::importJet},
    };
    return commands;
}

const HeadlessCommand* headlessCommandOf(int argc, char* argv[])
{
    if (argc < 2)
        return nullptr;
    for (const HeadlessCommand& command : headlessCommands()) {
        if (std::strcmp(argv[1], command.option) == 0)
            return &command;
    }
    return nullptr;
}

int runHeadless(const HeadlessCommand& command, int argc, char* argv[])
{
    // Scripts run where no display may be: draw off screen unless told otherwise.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("Tomekeep"));
    QTextStream errors(stderr);
    return command.run(QGuiApplication::arguments().mid(2), errors);
}

} // namespace CommandLine
