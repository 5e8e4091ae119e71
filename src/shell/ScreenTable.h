#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <vector>

class ChildWindow;
class MDIForm1;

// The one place that says which window each command of the main window opens, and which
// handler runs each command that opens no child screen. A subsystem plugs its screen in by
// giving the screen's entry a factory (`create<frmAuthor>`), and its command by giving the
// command's entry a handler.
namespace ScreenTable {

using Factory = std::function<std::unique_ptr<ChildWindow>()>;
using Handler = std::function<void(MDIForm1&)>;

template <typename Screen> std::unique_ptr<ChildWindow> create()
{
    return std::make_unique<Screen>();
}

struct Screen
{
    QString windowName;               // "frmAuthor"
    QString menuEntry;                // disabled while the screen is loaded ("mnuAuthorS"); may be empty
    QString toolbarKey;               // toolbar button that shows the screen ("Author"); may be empty
    QString buttonMenuKey;            // List Books entry disabled while the screen is loaded; may be empty
    bool commandStaysEnabled = false; // the search: its command only brings it to the front
    Factory factory;                  // empty until the screen is built: the command stops
};

struct Command
{
    QString name;        // the menu entry: "mnuRepTitleOrder"
    bool needsCatalogue; // the open-catalogue check runs before the handler
    Handler handler;     // empty until the command is built: the command stops
};

std::vector<Screen> screens();
std::vector<Command> commands();

} // namespace ScreenTable
