#pragma once

#include "ScreenEvents.h"

#include <QList>
#include <QString>

#include <memory>

class BookLookup;
class ChildWindow;
class QAction;

// What a screen may ask of the frame that holds it, without knowing the frame: find, show and
// bring forward other screens, put a window of its own into the frame, the few services of the
// main window that screens start (the caption, a book's label), and the events screens announce
// to each other. The main window registers itself as the host while it exists.
class ScreenHost
{
public:
    // The frame while one exists, else null (a screen on its own in a test).
    static ScreenHost* instance();

    virtual ChildWindow* screen(const QString& windowName) const = 0;
    // Every loaded screen, hidden ones included.
    virtual QList<ChildWindow*> screens() const = 0;
    virtual ChildWindow* showScreen(const QString& windowName) = 0;
    virtual ChildWindow* addChild(std::unique_ptr<ChildWindow> window, bool visible = true) = 0;
    virtual void bringToFront(ChildWindow* window) = 0;
    virtual QAction* menuEntry(const QString& name) const = 0;
    virtual void showCatalogueName(const QString& name) = 0;
    // The label of the book whose number is in `bookIdText`.
    virtual void printBookLabel(const QString& bookIdText) = 0;

    ScreenEvents& events() { return m_events; }
    // The asker of public library catalogues, made at the first look-up: its answers are kept
    // while the program runs.
    BookLookup& bookLookup();

protected:
    ScreenHost();
    virtual ~ScreenHost();
    ScreenHost(const ScreenHost&) = delete;
    ScreenHost& operator=(const ScreenHost&) = delete;

private:
    ScreenEvents m_events;
    std::unique_ptr<BookLookup> m_bookLookup;
};
