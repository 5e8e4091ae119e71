#include "CatalogueFile.h"
#include "CommandLine.h"
#include "MDIForm1.h"
#include "ProgramFiles.h"
#include "RecentCatalogues.h"
#include "TestSteps.h"
#include "store/Connection.h"
#include "store/CurrentCatalogue.h"

#include <QApplication>

namespace {

QStringList argumentsOf(int argc, char* argv[])
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    return arguments;
}

} // namespace

int main(int argc, char* argv[])
{
    Connection::configureEngine();
    // Help, the version, and exports, imports and backups for scripts: no main window, no
    // display needed.
    const CommandLine::Request request = CommandLine::parse(argumentsOf(argc, argv));
    if (const std::optional<int> exitCode = CommandLine::runWithoutWindow(request, argc, argv))
        return *exitCode;
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tomekeep"));
    // An installed program's first start: the user's own copies of the empty and the demo
    // catalogue. Where that fails, Open says the proposed catalogue does not exist.
    ProgramFiles::prepareUserCatalogues();
    int exitCode = 0;
    {
        MDIForm1 mainWindow;
        mainWindow.showAtStart();
        TestSteps::answerIfAsked(mainWindow);
        if (!request.catalogue.isEmpty())
            mainWindow.openAtStart(CurrentCatalogue::catalogueFileFor(request.catalogue));
        else if (const QString last = RecentCatalogues::toReopen(); !last.isEmpty())
            mainWindow.openAtStart(last);
        TestSteps::runIfAsked(mainWindow);
        exitCode = app.exec();
    }
    // The catalogue's connections close, and the reads still running for it end, before the
    // application object goes: Qt's SQL module cleans up every connection then, and a read
    // still opening or using one on another thread would race that clean-up.
    CatalogueFile::close();
    return exitCode;
}
