#include "MDIForm1.h"
#include "catalogue/ReportExport.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    // Reports for scripts: no main window, no display needed.
    if (ReportExport::isExportCommand(argc, argv))
        return ReportExport::main(argc, argv);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tomekeep"));
    MDIForm1 mainWindow;
    mainWindow.show();
    return app.exec();
}
