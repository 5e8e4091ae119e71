#include "CommandLine.h"
#include "MDIForm1.h"
#include "TestSteps.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    // Exports, imports and backups for scripts: no main window, no display needed.
    if (const CommandLine::HeadlessCommand* command = CommandLine::headlessCommandOf(argc, argv))
        return CommandLine::runHeadless(*command, argc, argv);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tomekeep"));
    MDIForm1 mainWindow;
    mainWindow.show();
    TestSteps::answerIfAsked(mainWindow);
    const QString catalogue = CommandLine::startupCatalogue(QApplication::arguments().mid(1));
    if (!catalogue.isEmpty())
        mainWindow.openAtStart(catalogue);
    TestSteps::runIfAsked(mainWindow);
    return app.exec();
}
