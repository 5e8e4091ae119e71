#pragma once

#include "window/ScreenDescription.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

class ChildWindow;
class MDIForm1;

// The one place that says which class makes each window of the screen descriptions, and which
// handler runs each command that opens no child screen. A subsystem plugs its screen in by
// giving the screen a factory (`create<frmAuthor>`), and its command by giving the command's
// entry a handler.
namespace ScreenTable {

using Factory = std::function<std::unique_ptr<ChildWindow>()>;
using Handler = std::function<void(MDIForm1&)>;

template <typename Screen> std::unique_ptr<ChildWindow> create()
{
    return std::make_unique<Screen>();
}

struct Screen
{
    ScreenDescription description;
    Factory factory; // empty until the screen is built: the command stops
};

struct Command
{
    QString name;        // the menu entry: "mnuRepTitleOrder"
    bool needsCatalogue; // the open-catalogue check runs before the handler
    Handler handler;     // empty until the command is built: the command stops
};

// Every described window with its factory, in the descriptions' order.
std::vector<Screen> screens();
std::vector<Command> commands();

} // namespace ScreenTable
