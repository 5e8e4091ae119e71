#pragma once

#include "HelpContext.h"

#include <QList>
#include <QString>
#include <QUrl>

class HelpWindow;
class QAbstractButton;
class QAction;
class QWidget;

// The help system: HTML topics compiled into the program under ":/help/", addressed by the
// help context numbers the screens use, and shown in one help window with a contents pane.
//
// Context numbers: a widget carries its number in the int property "helpContextId" (the
// child-window base declares it; any other widget can carry it as a dynamic property, see
// setContext()). 0 or no property means "none": the widget then takes the number of its
// nearest parent that has one, up to its window. Screens set their window's number to their
// Help button's number, so F1 anywhere on a screen opens that screen's topic; the main window
// carries 1. F1 needs installContextHelp() once (the main window does it).
namespace Help {

inline constexpr const char* contextProperty = "helpContextId";
inline constexpr int mainWindowContext = HelpContext::mainWindow;
inline constexpr int contentsContext = HelpContext::contents;

// Opens (or brings forward) the help window at the topic of `contextNumber`; a number that
// has no topic opens the contents.
void showContext(int contextNumber);
void showContents();

// Context help for a widget: its own number, or its nearest parent's; the contents when
// neither it nor any parent has one.
void showContextOf(const QWidget* widget);
int contextOf(const QWidget* widget);

void setContext(QWidget* widget, int contextNumber);
// A menu entry's number: F1 while it is highlighted opens its topic.
void setContext(QAction* menuEntry, int contextNumber);
// A screen's Help button: carries `contextNumber` and opens that topic when clicked.
void connectHelpButton(QAbstractButton* button, int contextNumber);

// Installs the application-wide F1 handler; calling it again does nothing.
void installContextHelp();

// The help window while it is open, otherwise null; closeWindow() closes it.
HelpWindow* window();
void closeWindow();

// One entry of the contents, in the order the contents pane lists them.
struct Topic
{
    QString section;
    QString file; // file name under ":/help/"
    QString title;
};
QList<Topic> topics();

// The topic file of a context number, empty when the number has none.
QString topicFile(int contextNumber);
QList<int> contextNumbers();
QUrl topicUrl(const QString& file);

} // namespace Help
