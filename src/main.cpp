/*
 * Creates the Qt application before the main window, then runs the event loop.
 */
#include "app/MDIForm1.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tomekeep"));
    MDIForm1 mainWindow;
    mainWindow.show();
    return app.exec();
}
