#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// What the program knows about each of its windows, in one table (ScreenDescriptions.cpp):
// the main window builds its screen menus and toolbar buttons from it and enables them, the
// prompts take their texts and settings sections from it, Print Screen its list of printable
// windows, and each screen its help topic. Adding a window is its class, one entry here, its
// factory in the shell's screen table and its help page.
struct ScreenDescription
{
    // The caption and lines of an add or delete prompt; the settings section is the window name.
    struct Prompt
    {
        QString caption;
        QStringList lines;
    };

    // A toolbar button that shows the window.
    struct ToolbarFace
    {
        QString key; // "Author": the button's key, Toolbar1_Author
        QString caption;
        QString toolTip; // empty: the button has none
        QString image;   // key of its image
    };

    // Where a menu entry sits when it is on the menu bar itself.
    static constexpr const char* menuBar = "MenuBar";

    QString windowName;            // "frmAuthor": the window's objectName
    QString menu = {};             // the menu that holds its entry ("mnuMaintain"), or menuBar
    QString menuEntry = {};        // disabled while the window is loaded ("mnuAuthorS"); may be empty
    QString menuCaption = {};      // "Authors"
    bool separatorBefore = false;  // a separator above the entry (the first of an issue's entries)
    ToolbarFace toolbar = {};      // key empty: no button
    QString buttonMenuKey = {};    // the List Books entry disabled while the window is loaded
    bool commandStaysEnabled = {}; // its command only brings it to the front (the search)
    bool printable = false;        // listed by Print Screen
    int helpContext = 0;           // a HelpContext number
    std::optional<Prompt> addPrompt = {};
    std::optional<Prompt> deletePrompt = {};
};

namespace ScreenDescriptions {

// Every window, in menu order.
const std::vector<ScreenDescription>& all();
// The window's description, or null when it has none (report windows).
const ScreenDescription* find(const QString& windowName);
// The window's help context, 0 when it has no description.
int helpContextOf(const QString& windowName);

} // namespace ScreenDescriptions
