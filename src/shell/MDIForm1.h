#pragma once

#include "FramePlacement.h"
#include "ScreenTable.h"
#include "window/ScreenHost.h"

#include <QHash>
#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <QSize>

#include <memory>
#include <optional>

class ChildWindow;
class QLabel;
class QLineEdit;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QTimer;
class QToolBar;
class QToolButton;
class StartPage;
class UndoMenu;
class deTomekeep;
class frmBookMaintenance;

// The main window: a multiple-document frame with the menu bar and the toolbar from which every
// screen opens. It guards the screen commands with the open-catalogue check, keeps each screen
// single (its command is disabled while it is loaded and enabled again when it unloads) and
// holds the report data environment.
class MDIForm1 final : public QMainWindow, public ScreenHost
{
    Q_OBJECT

public:
    static constexpr const char* title = "Tomekeep";
    // The frame's size at its first start: room for the book screen beside the menus.
    static constexpr QSize startSize{1200, 880};

    explicit MDIForm1(QWidget* parent = nullptr);
    ~MDIForm1() override;

    // The main window while one exists, else null.
    static MDIForm1* instance();

    // Shows the frame as the program starts: where the user left it, else maximised where the
    // screen is smaller than the frame with the book screen in it needs.
    void showAtStart();

    // True while a catalogue is open; otherwise shows "Please open Tomekeep database first!".
    bool CheckDatabaseOpen();

    // A new report data environment whose four connections point at the open catalogue.
    void SetReportConnections();
    deTomekeep* reportEnvironment() const { return m_reportEnvironment.get(); }
    void releaseReportEnvironment();

    // Menu entries by objectName ("mnuBooks"); a submenu's entry is its menuAction().
    QAction* menuEntry(const QString& name) const override;
    QMenu* menu(const QString& name) const;
    // Toolbar buttons and the entries of their button menus, by key ("Book", "ByTopic").
    QAction* toolbarButton(const QString& key) const;
    QToolButton* toolbarButtonWidget(const QString& key) const;
    QAction* buttonMenuEntry(const QString& key) const;

    QMdiArea* mdiArea() const { return m_mdiArea; }

    // Loaded child windows, in load order, hidden ones included.
    QList<ChildWindow*> screens() const override;
    ChildWindow* screen(const QString& windowName) const override;
    // Loads a screen of the command table without showing it (the book screen after an open);
    // null when the screen is not built yet. A loaded screen is returned as it is.
    ChildWindow* loadScreen(const QString& windowName);
    // Loads the screen if needed, shows it and brings it to the front; null when not built.
    ChildWindow* showScreen(const QString& windowName) override;
    // Puts a window into the frame (screens outside the command table: dialogs, report
    // windows). The frame owns it from here on.
    ChildWindow* addChild(std::unique_ptr<ChildWindow> window, bool visible = true) override;
    void bringToFront(ChildWindow* window) override;
    void printBookLabel(const QString& bookIdText) override;

    // Asks every child window whether it may close; when none refuses, closes them all and
    // returns true. One refusal closes nothing and returns false.
    bool closeAllChildren();

    // Open and Close Catalogue: the caption and what the main window keeps with the catalogue.
    // Called once the current catalogue is open: loads the book screen hidden and shows the
    // catalogue's name in the caption.
    void catalogueOpened();
    // The book screen's controls, made while a catalogue is opened and checked, for the
    // catalogueOpened() that follows to load; dropped when the open fails.
    void prepareBookScreen();
    void dropPreparedBookScreen();
    // The catalogue named on the command line: Open's checks and messages, without its
    // success message.
    void openAtStart(const QString& path);
    void showCatalogueName(const QString& name) override;
    void closeCatalogue();
    // Opens the catalogue at `path` (Open Recent, New Catalogue, the demo): a catalogue open
    // now is closed first, its windows asked as Close Catalogue asks them, without its
    // message. False when a window refused or the file would not open (told).
    bool openCatalogueFile(const QString& path);
    // File > New Catalogue…: makes an empty catalogue in a folder the user picks and opens it;
    // false when none was opened.
    bool newCatalogue();
    // The demo catalogue beside the program (or in the user's data folder).
    static QString demoCataloguePath();

    StartPage* startPage() const { return m_startPage; }
    // The quiet notice at the foot of the window of how many loans are overdue (none: no
    // notice), as told once a catalogue has opened and again whenever a loan changes; empty
    // while there is none.
    QString overdueNotice() const;
    // The toolbar's filter box, after Exit: typing lists the books the words find.
    QLineEdit* quickFilterBox() const { return m_quickFilter; }
    // Edit > Undo and Redo.
    UndoMenu* undoMenu() const { return m_undoMenu; }

    // The damaged catalogue the last open refused, while no catalogue is open: Restore From
    // Backup works on it.
    void setRefusedCatalogue(const QString& path) { m_refusedCatalogue = path; }
    QString refusedCatalogue() const { return m_refusedCatalogue; }

    // Replace a screen's factory or a command's handler (tests, late plug-ins).
    void setScreenFactory(const QString& windowName, ScreenTable::Factory factory);
    void setCommandHandler(const QString& command, ScreenTable::Handler handler);

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A screen in the frame it is to be shown in, made in the area's viewport but not yet one
    // of the area's windows.
    struct FramedScreen
    {
        std::unique_ptr<QMdiSubWindow> frame;
        ChildWindow* screen = nullptr;
        // The screen's size as made: its own if it chose one, else its layout's.
        QSize wanted;
        // The screen's title, given back once the frame is in the area (unless it took another).
        QString title;
    };
    FramedScreen frameFor(std::unique_ptr<ChildWindow> window) const;
    // Puts the framed screen into the area (the area owns it from here on), shown or hidden.
    ChildWindow* addFramed(FramedScreen framed, bool visible);
    // Moves a frame back inside the document area as far as it fits.
    void keepInsideArea(QMdiSubWindow* frame) const;
    // A fixed screen's frame at the size it asks for, or smaller where the area is (never below
    // the least it can be drawn in).
    void fitFixedFrame(QMdiSubWindow* frame) const;
    // A screen shown for the first time: centred on the screen it was opened from, else
    // cascaded from the one placed last; its size fitted to the visible area.
    void placeNewFrame(QMdiSubWindow* frame, const ChildWindow* window);
    void drawNow(QMdiSubWindow* frame);
    FramePlacement::Frame placementFrame(const QMdiSubWindow* frame) const;
    int cascadeStep(const QMdiSubWindow* frame) const;
    // The book screen loaded hidden: the prepared one when there is one, else as any screen.
    void loadBookScreen();
    void createMenus();
    void addExchangeEntries(QMenu* file);
    void addCatalogueEntries(QMenu* file);
    void rebuildRecentMenu();
    void createStartPage();
    // Shown while no catalogue is open, with the recent catalogues as they are now.
    void updateStartPage();
    // The closing screen's place, kept for the next time it opens on this catalogue.
    void keepScreenPlace(const ChildWindow* window) const;
    std::optional<QRect> rememberedPlace(QMdiSubWindow* frame, const ChildWindow* window) const;
    bool closeCatalogueQuietly();
    void addScreenEntries(QWidget* parent);
    void addScreenButtons(const QString& menuName);
    void createToolbar();
    void addQuickFilterBox();
    void onQuickFilterEdited(const QString& text);
    QMenu* addSubmenu(QWidget* parent, const QString& name, const QString& caption);
    QAction* addEntry(QMenu* parent, const QString& name, const QString& caption);
    QAction* addButton(const QString& key, const QString& caption, const QString& toolTip,
                       const QString& image);
    void addButtonMenu(const QString& key, const QList<QPair<QString, QString>>& entries);
    QIcon image(const QString& key) const;
    QIcon image(int index) const;

    const ScreenTable::Screen* screenWith(const QString& value,
                                          const QString& (*name)(const ScreenDescription&)) const;
    const ScreenTable::Screen* screenEntry(const QString& windowName) const;
    const ScreenTable::Screen* screenForMenu(const QString& menuEntry) const;
    const ScreenTable::Screen* screenForToolbar(const QString& key) const;
    const ScreenTable::Screen* screenForButtonMenu(const QString& key) const;
    void setScreenCommandsEnabled(const QString& windowName, bool enabled);

    void onScreenMenu(const QString& menuEntry);
    // Runs a toolbar or button menu handler; a failure in it is shown, not passed on.
    void runClickHandler(void (MDIForm1::*handler)(const QString&), const QString& key);
    void onToolbarButton(const QString& key);
    void onButtonMenu(const QString& key);
    void toolbarButtonClick(const QString& key);
    void buttonMenuClick(const QString& key);
    void onOpenCatalogue();
    bool runCommand(const QString& name);
    void onHelpPrompts(bool on);
    void onSubWindowActivated(QMdiSubWindow* frame);
    void onScreenUnloaded(const QString& windowName);
    void tile(Qt::Orientation orientation);
    void arrangeIcons();
    void minimiseAll();
    void rebuildWindowList();
    void showOverdueNotice();
    void clearOverdueNotice();

    QMdiArea* m_mdiArea = nullptr;
    QToolBar* m_toolbar = nullptr;
    QMenu* m_windowList = nullptr;
    QMenu* m_recentMenu = nullptr;
    QAction* m_reopenLast = nullptr;
    QAction* m_openDemo = nullptr;
    StartPage* m_startPage = nullptr;
    QLineEdit* m_quickFilter = nullptr;
    UndoMenu* m_undoMenu = nullptr;
    QHash<QString, QAction*> m_buttons;
    QHash<QString, QAction*> m_buttonMenuEntries;
    std::vector<ScreenTable::Screen> m_screenTable;
    std::vector<ScreenTable::Command> m_commandTable;
    QString m_refusedCatalogue;
    QList<QPointer<ChildWindow>> m_loadOrder;
    QPointer<ChildWindow> m_lastActivated;
    QPointer<QMdiSubWindow> m_lastPlaced;
    std::unique_ptr<deTomekeep> m_reportEnvironment;
    QTimer* m_begunReadsExpiry = nullptr;
    QLabel* m_overdueNotice = nullptr; // in a status bar made for it only when there is one
    // The book screen made while a catalogue's file is checked, framed, not yet in the area.
    FramedScreen m_preparedBookScreen;
    // The frame's geometry was given back as the user left it.
    bool m_placeKept = false;
    // False once a test or plug-in has replaced the book screen's factory.
    bool m_bookScreenPreparable = true;
};
