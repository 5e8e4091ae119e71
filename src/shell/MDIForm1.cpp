#include "MDIForm1.h"
#include "ReportCommands.h"

#include "CatalogueFile.h"
#include "FrameIconStyle.h"
#include "NewCatalogue.h"
#include "ProgramFiles.h"
#include "RecentCatalogues.h"
#include "StartPage.h"
#include "UndoMenu.h"
#include "WindowPlaces.h"
#include "books/frmBookMaintenance.h"
#include "catalogue/CatalogueData.h"
#include "frmOpen.h"
#include "history/CatalogueUndo.h"
#include "loans/Loans.h"
#include "loans/Today.h"
#include "search/frmQuickFilter.h"
#include "store/Connection.h"
#include "store/CurrentCatalogue.h"
#include "store/DataEnvironment.h"
#include "window/ChildWindow.h"
#include "window/DialogPlacement.h"
#include "window/Help.h"
#include "window/HelpContext.h"
#include "window/MessageBox.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <utility>

namespace {

// Set at the start of the constructor and cleared at the end of the destructor, so instance() is
// null outside that span.
MDIForm1* g_mainWindow = nullptr;

const QString bookScreenName = QStringLiteral("frmBookMaintenance");

// How long the reads begun at an open wait for the screens to take them.
constexpr int begunReadsKeptMs = 30000;

// ImageList1, in its order: buttons 2 and 9 name their image by its 1-based index.
const QStringList& imageKeys()
{
    // The order counts: image(int) reads this list from 1 and createToolbar reads it from 0, so
    // "ListBooks" is image 13 there and at(12) here. Moving a key changes the icons chosen by
    // number.
    static const QStringList keys{"Book",   "Print",    "Collector", "Publisher", "Author",
                                  "Topicb", "Exit",     "Search",    "OpenBook",  "Topic",
                                  "Report", "OpenFile", "ListBooks", "Help"};
    return keys;
}

QString toolbarName(const QString& key)
{
    return QStringLiteral("Toolbar1_") + key;
}

// Toolbar buttons that have no tool tip: Qt would otherwise show the caption.
class NoToolTip final : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Returning true ends the event here, before the button can show its caption as a tip.
        if (event->type() == QEvent::ToolTip)
            return true;
        return QObject::eventFilter(watched, event);
    }
};

// A fixed screen's frame: the size it asks for and its borders (see addFramed).
constexpr const char* fixedFullSize = "tomekeepFixedFullSize";
constexpr const char* fixedBorder = "tomekeepFixedBorder";

// The report command that an entry of the Reports button's menu runs.
QString reportCommandOf(const QString& buttonMenuKey)
{
    // Matches on the toolbar key and returns the menu entry's name, which is also the command's
    // name. An empty result means that the key belongs to no listing.
    for (const CatalogueReports::Listing listing : CatalogueReports::allListings) {
        const CatalogueReports::ListingInfo entry = CatalogueReports::info(listing);
        if (entry.toolbarKey == buttonMenuKey)
            return entry.menuEntry;
    }
    return {};
}

} // namespace

MDIForm1::MDIForm1(QWidget* parent)
    : QMainWindow(parent), m_screenTable(ScreenTable::screens()), m_commandTable(ScreenTable::commands())
{
    g_mainWindow = this;
    FrameIconStyle::install();
    setObjectName(QStringLiteral("MDIForm1"));
    setWindowTitle(QLatin1String(title));
    setProperty("tag", QStringLiteral("Ignore"));
    Help::setContext(this, Help::mainWindowContext);
    Help::installContextHelp();
    keepWindowsOnTheDesktop();
    setContextMenuPolicy(Qt::NoContextMenu);
    const QString appIcon = QStringLiteral(":/icons/Tomekeep.png");
    setWindowIcon(QFile::exists(appIcon) ? QIcon(appIcon) : image(QStringLiteral("Book")));

    m_mdiArea = new QMdiArea(this);
    m_mdiArea->setObjectName(QStringLiteral("mdiArea"));
    m_mdiArea->setBackground(palette().dark());
    // A screen larger than the visible area is scrolled to, so every control stays in reach.
    m_mdiArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_mdiArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(m_mdiArea);
    connect(m_mdiArea, &QMdiArea::subWindowActivated, this, &MDIForm1::onSubWindowActivated);
    m_mdiArea->viewport()->installEventFilter(this);

    createMenus();
    createToolbar();
    createStartPage();
    // A loan returned or lent: the notice of those overdue, when shown, follows.
    connect(&events(), &ScreenEvents::loansChanged, this, [this] {
        if (m_overdueNotice)
            showOverdueNotice();
    });
    // An undo or a redo: every loaded screen shows the catalogue as it is now.
    connect(&events(), &ScreenEvents::historyApplied, this, [this](qint64 actionId) {
        const qint64 bookId = CatalogueUndo::bookConcerned(actionId);
        for (ChildWindow* window : screens())
            window->notifyCatalogueChanged(bookId);
        m_undoMenu->update();
        if (m_overdueNotice)
            showOverdueNotice();
    });

    // Room for the book screen beside the frame's menus; smaller screens get nine tenths (and
    // start maximised, showAtStart()).
    QSize size = startSize;
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect available = screen->availableGeometry();
        size = size.boundedTo(available.size() * 9 / 10);
        resize(size);
        move(available.center() - rect().center());
    } else {
        resize(size);
    }
    // Where the user left it last time (moved back onto a screen that is there now).
    if (const QByteArray kept = WindowPlaces::frameGeometry(); !kept.isEmpty())
        m_placeKept = restoreGeometry(kept);
}

void MDIForm1::showAtStart()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!m_placeKept && screen &&
        FramePlacement::startsMaximised(screen->availableGeometry().size(), startSize))
        showMaximized();
    else
        show();
}

MDIForm1::~MDIForm1()
{
    // Nothing reaches this window once its destruction has begun: the area and the windows in
    // it are told to stop signalling here, then go while this window is still whole (their
    // unload may still look it up).
    disconnect(m_mdiArea, nullptr, this, nullptr);
    m_preparedBookScreen = {};
    for (const QPointer<ChildWindow>& window : std::as_const(m_loadOrder)) {
        if (window)
            disconnect(window, nullptr, this, nullptr);
    }
    delete m_mdiArea;
    m_mdiArea = nullptr;
    if (g_mainWindow == this)
        g_mainWindow = nullptr;
}

MDIForm1* MDIForm1::instance()
{
    return g_mainWindow;
}

// ---- menus and toolbar --------------------------------------------------------------------

QMenu* MDIForm1::addSubmenu(QWidget* parent, const QString& name, const QString& caption)
{
    // The menu and its action get the same name, so menu() finds the one and menuEntry() the
    // other. A parent that is not a menu bar must be a QMenu, since the cast further down does not
    // check it.
    auto* submenu = new QMenu(caption, parent);
    submenu->setObjectName(name);
    submenu->menuAction()->setObjectName(name);
    if (auto* bar = qobject_cast<QMenuBar*>(parent))
        bar->addMenu(submenu);
    else
        static_cast<QMenu*>(parent)->addMenu(submenu);
    return submenu;
}

QAction* MDIForm1::addEntry(QMenu* parent, const QString& name, const QString& caption)
{
    QAction* entry = parent->addAction(caption);
    // The object name is what menuEntry() searches by, and for entries run through runCommand it
    // equals the command's name.
    entry->setObjectName(name);
    return entry;
}

// The entries of the screens whose descriptions place them in `parent` (a menu, or the bar).
void MDIForm1::addScreenEntries(QWidget* parent)
{
    auto* menu = qobject_cast<QMenu*>(parent);
    const QString place = menu ? menu->objectName() : QLatin1String(ScreenDescription::menuBar);
    for (const ScreenTable::Screen& screen : m_screenTable) {
        const ScreenDescription& d = screen.description;
        if (d.menu != place || d.menuEntry.isEmpty())
            continue;
        if (menu && d.separatorBefore)
            menu->addSeparator()->setObjectName(QStringLiteral("mnuSep") + d.menuEntry.mid(3));
        QAction* entry =
            menu ? addEntry(menu, d.menuEntry, d.menuCaption) : menuBar()->addAction(d.menuCaption);
        entry->setObjectName(d.menuEntry);
        const QString name = d.menuEntry;
        connect(entry, &QAction::triggered, this, [this, name] { onScreenMenu(name); });
    }
}

// The buttons of the screens whose descriptions place them in the menu `menuName`.
void MDIForm1::addScreenButtons(const QString& menuName)
{
    // Buttons appear in the order of the screen table. A screen with an empty toolbar key has no
    // button.
    for (const ScreenTable::Screen& screen : m_screenTable) {
        const ScreenDescription::ToolbarFace& face = screen.description.toolbar;
        if (screen.description.menu == menuName && !face.key.isEmpty())
            addButton(face.key, face.caption, face.toolTip, face.image);
    }
}

// Import (books from CSV, a catalogue from a Jet file), Export, Back Up Now and Restore From
// Backup, after Print Labels under a separator of their own; each carries its help topic for F1.
void MDIForm1::addExchangeEntries(QMenu* file)
{
    file->addSeparator()->setObjectName(QStringLiteral("mnuSepExchange"));
    const auto command = [this](QMenu* parent, const QString& name, const QString& caption, int helpContext) {
        QAction* entry = addEntry(parent, name, caption);
        Help::setContext(entry, helpContext);
        connect(entry, &QAction::triggered, this, [this, name] { runCommand(name); });
    };
    QMenu* import = addSubmenu(file, QStringLiteral("mnuImport"), QStringLiteral("Import"));
    command(import, QStringLiteral("mnuImportBooksCsv"), QStringLiteral("Books from CSV…"),
            HelpContext::importBooks);
    command(import, QStringLiteral("mnuImportJet"), QStringLiteral("Catalogue from Jet File…"),
            HelpContext::jetConversion);
    QMenu* exportMenu = addSubmenu(file, QStringLiteral("mnuExport"), QStringLiteral("Export"));
    command(exportMenu, QStringLiteral("mnuExportBooksCsv"), QStringLiteral("Books as CSV…"),
            HelpContext::exportCsv);
    command(exportMenu, QStringLiteral("mnuExportCatalogueCsv"),
            QStringLiteral("Whole Catalogue as CSV Files…"), HelpContext::exportCsv);
    command(exportMenu, QStringLiteral("mnuExportLoansCsv"), QStringLiteral("Loans as CSV…"),
            HelpContext::loans);
    command(exportMenu, QStringLiteral("mnuExportWishListCsv"), QStringLiteral("Wish List as CSV…"),
            HelpContext::wishList);
    command(exportMenu, QStringLiteral("mnuExportGoodreadsCsv"),
            QStringLiteral("Books for Goodreads or LibraryThing…"), HelpContext::exportCsv);
    command(exportMenu, QStringLiteral("mnuExportTellico"), QStringLiteral("Books as Tellico File…"),
            HelpContext::exportTellico);
    command(file, QStringLiteral("mnuBackUpNow"), QStringLiteral("Back Up Now"), HelpContext::backups);
    command(file, QStringLiteral("mnuRestoreBackup"), QStringLiteral("Restore From Backup…"),
            HelpContext::backups);
}

// New Catalogue… and Open Recent, under a separator of their own before the one above Exit.
// Like Open they need no catalogue; an open one is closed first.
void MDIForm1::addCatalogueEntries(QMenu* file)
{
    file->addSeparator()->setObjectName(QStringLiteral("mnuSepCatalogues"));
    QAction* create = addEntry(file, QStringLiteral("mnuNewCatalogue"), QStringLiteral("New Catalogue…"));
    Help::setContext(create, HelpContext::startPage);
    connect(create, &QAction::triggered, this, &MDIForm1::newCatalogue);
    m_recentMenu = addSubmenu(file, QStringLiteral("mnuOpenRecent"), QStringLiteral("Open Recent"));
    Help::setContext(m_recentMenu->menuAction(), HelpContext::startPage);
    connect(m_recentMenu, &QMenu::aboutToShow, this, &MDIForm1::rebuildRecentMenu);
    // Kept apart from the list, which is rebuilt (its entries deleted) each time the menu opens;
    // held by the menu bar, where the entries are looked up by name.
    m_reopenLast = new QAction(QStringLiteral("Open the Last Catalogue at Start"), menuBar());
    m_reopenLast->setObjectName(QStringLiteral("mnuReopenLast"));
    m_reopenLast->setCheckable(true);
    m_reopenLast->setChecked(RecentCatalogues::reopenAtStart());
    connect(m_reopenLast, &QAction::toggled, this, [](bool on) { RecentCatalogues::setReopenAtStart(on); });
    m_openDemo = new QAction(QStringLiteral("Open the Demo"), menuBar());
    m_openDemo->setObjectName(QStringLiteral("mnuOpenDemo"));
    connect(m_openDemo, &QAction::triggered, this, [this] { openCatalogueFile(demoCataloguePath()); });
    rebuildRecentMenu();
}

void MDIForm1::rebuildRecentMenu()
{
    m_recentMenu->clear();
    const QStringList paths = RecentCatalogues::list();
    int number = 1;
    for (const QString& path : paths) {
        // A catalogue moved or deleted since stays in sight, greyed, so the user sees where it was.
        const bool present = QFileInfo(path).isFile();
        QString caption = QStringLiteral("&%1 %2").arg(number).arg(QDir::toNativeSeparators(path));
        if (!present)
            caption += QStringLiteral(" (missing)");
        QAction* entry = m_recentMenu->addAction(caption);
        entry->setObjectName(QStringLiteral("mnuRecent%1").arg(number++));
        entry->setEnabled(present);
        connect(entry, &QAction::triggered, this, [this, path] { openCatalogueFile(path); });
    }
    if (paths.isEmpty())
        m_recentMenu->addAction(QStringLiteral("No Recent Catalogues"))->setEnabled(false);
    m_recentMenu->addSeparator();
    m_recentMenu->addAction(m_reopenLast);
    QAction* clear = m_recentMenu->addAction(QStringLiteral("Clear the List"));
    clear->setObjectName(QStringLiteral("mnuClearRecent"));
    clear->setEnabled(!paths.isEmpty());
    connect(clear, &QAction::triggered, this, [this] {
        RecentCatalogues::clear();
        updateStartPage();
    });
}

void MDIForm1::createStartPage()
{
    StartPage::Commands commands;
    commands.open = menuEntry(QStringLiteral("mnuOpen"));
    commands.newCatalogue = menuEntry(QStringLiteral("mnuNewCatalogue"));
    commands.openDemo = m_openDemo;
    // With no catalogue open, books from a CSV file go into a new one.
    auto* import = new QMenu(this);
    import->setObjectName(QStringLiteral("StartPageImport"));
    QAction* books = import->addAction(QStringLiteral("Books from CSV into a New Catalogue…"));
    books->setObjectName(QStringLiteral("mnuStartImportBooksCsv"));
    connect(books, &QAction::triggered, this, [this] {
        if (newCatalogue())
            runCommand(QStringLiteral("mnuImportBooksCsv"));
    });
    import->addAction(menuEntry(QStringLiteral("mnuImportJet")));
    commands.import = import;
    commands.reopenLast = m_reopenLast;
    commands.openRecent = [this](const QString& path) { openCatalogueFile(path); };
    m_startPage = new StartPage(m_mdiArea->viewport(), commands);
    Help::setContext(m_startPage, HelpContext::startPage);
    updateStartPage();
}

void MDIForm1::updateStartPage()
{
    const bool show = !CurrentCatalogue::instance().isOpen();
    // Undo and Redo name the open catalogue's actions, or none.
    m_undoMenu->update();
    if (m_quickFilter) {
        if (show)
            m_quickFilter->clear();
        m_quickFilter->setEnabled(!show);
    }
    if (show) {
        m_startPage->showRecent(RecentCatalogues::list());
        // Behind every window of the area.
        m_startPage->lower();
    }
    m_startPage->setVisible(show);
}

void MDIForm1::createMenus()
{
    QMenuBar* bar = menuBar();

    QMenu* file = addSubmenu(bar, QStringLiteral("mnuFile"), QStringLiteral("File"));
    connect(file, &QMenu::aboutToShow, this, [this] { runCommand(QStringLiteral("mnuFile")); });
    connect(addEntry(file, QStringLiteral("mnuOpen"), QStringLiteral("Open Catalogue")), &QAction::triggered,
            this, &MDIForm1::onOpenCatalogue);
    connect(addEntry(file, QStringLiteral("mnuFileCompactDatabase"), QStringLiteral("Compact Catalogue")),
            &QAction::triggered, this, [this] { runCommand(QStringLiteral("mnuFileCompactDatabase")); });
    connect(addEntry(file, QStringLiteral("mnuClose"), QStringLiteral("Close Catalogue")),
            &QAction::triggered, this, &MDIForm1::closeCatalogue);
    QMenu* print = addSubmenu(file, QStringLiteral("mnuPrint"), QStringLiteral("Print Screen"));
    // The separator closing the list is drawn even as the list's last entry.
    print->setSeparatorsCollapsible(false);
    // Element 0 of the Print Screen list: hidden; open screens are listed after it.
    QAction* printForm = print->addSeparator();
    printForm->setObjectName(QStringLiteral("mnuPrintForm"));
    printForm->setProperty("index", 0);
    printForm->setVisible(false);
    print->addSeparator()->setObjectName(QStringLiteral("mnuSep"));
    connect(addEntry(file, QStringLiteral("mnuPrintLabels"), QStringLiteral("Print Labels")),
            &QAction::triggered, this, [this] { runCommand(QStringLiteral("mnuPrintLabels")); });
    addExchangeEntries(file);
    addCatalogueEntries(file);
    file->addSeparator()->setObjectName(QStringLiteral("mnuSep2"));
    connect(addEntry(file, QStringLiteral("mnuExit"), QStringLiteral("Exit")), &QAction::triggered, this,
            &MDIForm1::close);

    QMenu* edit = addSubmenu(bar, QStringLiteral("mnuMaintain"), QStringLiteral("Edit"));
    addScreenEntries(edit);
    // Undo and Redo under their separator, above the history they come from.
    m_undoMenu = new UndoMenu(this, edit, menuEntry(QStringLiteral("mnuHistory")));
    QMenu* view = addSubmenu(bar, QStringLiteral("mnuView"), QStringLiteral("View"));
    addScreenEntries(view);

    QMenu* reports = addSubmenu(bar, QStringLiteral("mnuReports"), QStringLiteral("Reports"));
    for (const CatalogueReports::Listing listing : CatalogueReports::allListings) {
        const CatalogueReports::ListingInfo entry = CatalogueReports::info(listing);
        const QString command = entry.menuEntry;
        connect(addEntry(reports, command, entry.caption), &QAction::triggered, this,
                [this, command] { runCommand(command); });
    }
    // The lists of the loans and of the books wanted, in a group of their own.
    reports->addSeparator()->setObjectName(QStringLiteral("mnuSepRepLoans"));
    for (const auto& [command, caption] :
         {std::pair{QStringLiteral("mnuRepLoans"), QStringLiteral("Loans")},
          std::pair{QStringLiteral("mnuRepWishList"), QStringLiteral("Wish List")}}) {
        QAction* entry = addEntry(reports, command, caption);
        Help::setContext(entry, command == u"mnuRepLoans" ? HelpContext::loans : HelpContext::wishList);
        connect(entry, &QAction::triggered, this, [this, name = command] { runCommand(name); });
    }
    reports->addSeparator()->setObjectName(QStringLiteral("mnuSepRepInventory"));
    QAction* inventory =
        addEntry(reports, QStringLiteral("mnuRepInventory"), QStringLiteral("Insurance Inventory"));
    Help::setContext(inventory, HelpContext::insuranceInventory);
    connect(inventory, &QAction::triggered, this, [this] { runCommand(QStringLiteral("mnuRepInventory")); });

    // The search: a command on the menu bar itself, without a submenu.
    addScreenEntries(bar);

    QMenu* window = addSubmenu(bar, QStringLiteral("mnuWindow"), QStringLiteral("Window"));
    connect(addEntry(window, QStringLiteral("mnuTileHorizontally"), QStringLiteral("Tile &Horizontally")),
            &QAction::triggered, this, [this] { tile(Qt::Horizontal); });
    connect(addEntry(window, QStringLiteral("mnuTileVertically"), QStringLiteral("Tile &Vertically")),
            &QAction::triggered, this, [this] { tile(Qt::Vertical); });
    connect(addEntry(window, QStringLiteral("mnuCascade"), QStringLiteral("&Cascade")), &QAction::triggered,
            m_mdiArea, &QMdiArea::cascadeSubWindows);
    connect(addEntry(window, QStringLiteral("mnuArrangeIcons"), QStringLiteral("Arrange &Icons")),
            &QAction::triggered, this, &MDIForm1::arrangeIcons);
    connect(addEntry(window, QStringLiteral("mnuMinimise"), QStringLiteral("Minimise All ")),
            &QAction::triggered, this, &MDIForm1::minimiseAll);
    m_windowList = addSubmenu(window, QStringLiteral("mnuListWindows"), QStringLiteral("List"));
    connect(m_windowList, &QMenu::aboutToShow, this, &MDIForm1::rebuildWindowList);

    QMenu* help = addSubmenu(bar, QStringLiteral("mnuHelp"), QStringLiteral("Help"));
    QMenu* prompts =
        addSubmenu(help, QStringLiteral("mnuSetHelpPrompts"), QStringLiteral("Set All Help Prompts"));
    QAction* on = addEntry(prompts, QStringLiteral("mnuOn"), QStringLiteral("On"));
    on->setCheckable(true);
    on->setChecked(true);
    connect(on, &QAction::triggered, this, [this] { onHelpPrompts(true); });
    QAction* off = addEntry(prompts, QStringLiteral("mnuOff"), QStringLiteral("Off"));
    off->setCheckable(true);
    connect(off, &QAction::triggered, this, [this] { onHelpPrompts(false); });
    connect(addEntry(help, QStringLiteral("mnuContents"), QStringLiteral("Contents")), &QAction::triggered,
            this, [this] { runCommand(QStringLiteral("mnuContents")); });
    connect(addEntry(help, QStringLiteral("mnuAbout"), QStringLiteral("About")), &QAction::triggered, this,
            [this] { runCommand(QStringLiteral("mnuAbout")); });
}

QIcon MDIForm1::image(const QString& key) const
{
    const QString file = QStringLiteral(":/icons/%1.png").arg(key);
    // A missing picture gives an empty icon, so the button still appears with its caption.
    return QFile::exists(file) ? QIcon(file) : QIcon();
}

QIcon MDIForm1::image(int index) const
{
    // The index counts from 1: image(2) is "Print". An index outside the list gives an empty key,
    // for which value() does not fail, and so an empty icon.
    return image(imageKeys().value(index - 1));
}

QAction* MDIForm1::addButton(const QString& key, const QString& caption, const QString& toolTip,
                             const QString& imageKey)
{
    QAction* button = m_toolbar->addAction(image(imageKey), caption);
    button->setObjectName(toolbarName(key));
    button->setData(key);
    m_buttons.insert(key, button);
    // The toolbar makes the button's widget when the action is added, so it can only be fetched
    // after that.
    QWidget* widget = m_toolbar->widgetForAction(button);
    widget->setObjectName(toolbarName(key) + QStringLiteral("_button"));
    // Without a tip of its own the button would show its caption, so a filter swallows the event.
    // The filter is a child of the button's widget and goes with it.
    if (toolTip.isEmpty())
        widget->installEventFilter(new NoToolTip(widget));
    else
        button->setToolTip(toolTip);
    connect(button, &QAction::triggered, this, [this, key] { onToolbarButton(key); });
    return button;
}

// The button for `key` must have been added with addButton before, as its widget is looked up and
// used here. Each pair holds the caption and then the key that onButtonMenu receives.
void MDIForm1::addButtonMenu(const QString& key, const QList<QPair<QString, QString>>& entries)
{
    auto* buttonMenu = new QMenu(m_toolbar);
    buttonMenu->setObjectName(toolbarName(key) + QStringLiteral("_menu"));
    for (const auto& [caption, boundKey] : entries) {
        const QString entryKey = boundKey; // a copy the lambda can capture (clang before 16)
        QAction* entry = buttonMenu->addAction(caption);
        entry->setObjectName(toolbarName(entryKey));
        entry->setData(entryKey);
        // Kept apart from m_buttons, so a menu entry and a button are looked up separately even
        // under the same key.
        m_buttonMenuEntries.insert(entryKey, entry);
        connect(entry, &QAction::triggered, this, [this, entryKey] { onButtonMenu(entryKey); });
    }
    QToolButton* button = toolbarButtonWidget(key);
    button->setMenu(buttonMenu);
    // Splits the button: the arrow opens the menu, while the face still triggers the button's own
    // action and reaches onToolbarButton.
    button->setPopupMode(QToolButton::MenuButtonPopup);
}

void MDIForm1::createToolbar()
{
    m_toolbar = addToolBar(QStringLiteral("Toolbar1"));
    m_toolbar->setObjectName(QStringLiteral("Toolbar1"));
    m_toolbar->setMovable(false);
    m_toolbar->setFloatable(false);
    m_toolbar->setIconSize(QSize(32, 32));
    m_toolbar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    m_toolbar->toggleViewAction()->setVisible(false);

    addButton(QStringLiteral("Open"), QStringLiteral("Open File"), QStringLiteral("Maintain Books"),
              QStringLiteral("OpenFile"));
    addScreenButtons(QStringLiteral("mnuMaintain"));
    m_toolbar->addSeparator();
    addButton(QStringLiteral("Reports"), QStringLiteral("Reports"), {}, QStringLiteral("Report"));
    QList<QPair<QString, QString>> reportEntries;
    for (const CatalogueReports::Listing listing : CatalogueReports::allListings) {
        const CatalogueReports::ListingInfo entry = CatalogueReports::info(listing);
        reportEntries.append({entry.caption, entry.toolbarKey});
    }
    addButtonMenu(QStringLiteral("Reports"), reportEntries);
    m_toolbar->addSeparator();
    addButton(QStringLiteral("ListBooks"), QStringLiteral("List Books"), {}, imageKeys().at(12));
    addButtonMenu(QStringLiteral("ListBooks"),
                  {{QStringLiteral("By Author"), QStringLiteral("ByAuthor")},
                   {QStringLiteral("By Topic"), QStringLiteral("ByTopic")},
                   {QStringLiteral("Complete Catalogue"), QStringLiteral("CompleteCat")}});
    m_toolbar->addSeparator();
    addScreenButtons(QLatin1String(ScreenDescription::menuBar));
    addButton(QStringLiteral("Exit"), QStringLiteral("Exit"), QStringLiteral("Exit"), QStringLiteral("Exit"));
    addQuickFilterBox();
}

void MDIForm1::addQuickFilterBox()
{
    m_toolbar->addSeparator()->setObjectName(QStringLiteral("Toolbar1_SepQuickFilter"));
    m_quickFilter = new QLineEdit(m_toolbar);
    m_quickFilter->setObjectName(QStringLiteral("txtQuickFilter"));
    m_quickFilter->setAccessibleName(QStringLiteral("Quick filter"));
    m_quickFilter->setPlaceholderText(QStringLiteral("Quick filter"));
    m_quickFilter->setToolTip(QStringLiteral("Type words to list the books that have them (Ctrl+F)"));
    m_quickFilter->setClearButtonEnabled(true);
    m_quickFilter->setFixedWidth(m_quickFilter->fontMetrics().averageCharWidth() * 28);
    Help::setContext(m_quickFilter, HelpContext::quickFilter);
    // Usable while a catalogue is open.
    m_quickFilter->setEnabled(false);
    m_toolbar->addWidget(m_quickFilter)->setObjectName(QStringLiteral("Toolbar1_QuickFilter"));
    m_quickFilter->installEventFilter(this);
    connect(m_quickFilter, &QLineEdit::textChanged, this, &MDIForm1::onQuickFilterEdited);
    // The keyboard's way to the box from any screen: the toolbar takes no Tab.
    auto* toBox = new QAction(this);
    toBox->setObjectName(QStringLiteral("actQuickFilter"));
    toBox->setShortcut(QKeySequence::Find);
    toBox->setShortcutContext(Qt::WindowShortcut);
    addAction(toBox);
    connect(toBox, &QAction::triggered, this, [this] {
        if (!m_quickFilter->isEnabled())
            return;
        m_quickFilter->setFocus(Qt::ShortcutFocusReason);
        m_quickFilter->selectAll();
    });
}

void MDIForm1::onQuickFilterEdited(const QString& text)
{
    if (!CurrentCatalogue::instance().isOpen())
        return;
    auto* window = qobject_cast<frmQuickFilter*>(screen(QStringLiteral("frmQuickFilter")));
    if (!window) {
        // Nothing to list yet: the window opens with the first word.
        if (text.trimmed().isEmpty())
            return;
        window = qobject_cast<frmQuickFilter*>(showScreen(QStringLiteral("frmQuickFilter")));
        if (!window)
            return;
        // The user goes on typing in the box.
        m_quickFilter->setFocus(Qt::OtherFocusReason);
    } else if (!window->subWindow() || !window->subWindow()->isVisible()) {
        bringToFront(window);
        m_quickFilter->setFocus(Qt::OtherFocusReason);
    }
    window->showBooksFor(text);
}

QAction* MDIForm1::menuEntry(const QString& name) const
{
    // The search goes down through the submenus, since each entry is a child of its menu and each
    // menu a child of the one above it.
    return menuBar()->findChild<QAction*>(name);
}

QMenu* MDIForm1::menu(const QString& name) const
{
    return menuBar()->findChild<QMenu*>(name);
}

QAction* MDIForm1::toolbarButton(const QString& key) const
{
    return m_buttons.value(key);
}

QToolButton* MDIForm1::toolbarButtonWidget(const QString& key) const
{
    QAction* button = toolbarButton(key);
    return button ? qobject_cast<QToolButton*>(m_toolbar->widgetForAction(button)) : nullptr;
}

QAction* MDIForm1::buttonMenuEntry(const QString& key) const
{
    return m_buttonMenuEntries.value(key);
}

// ---- the command table --------------------------------------------------------------------

// The screen whose description holds `value` in `name` (its window name, menu entry, toolbar
// key or List Books entry); an empty value names no screen.
const ScreenTable::Screen* MDIForm1::screenWith(const QString& value,
                                                const QString& (*name)(const ScreenDescription&)) const
{
    // Screens that have no menu entry or toolbar key hold an empty string there, so without this
    // test an empty value would match the first of them.
    if (value.isEmpty())
        return nullptr;
    for (const ScreenTable::Screen& entry : m_screenTable) {
        // The result points into m_screenTable, so it must not be kept across setScreenFactory,
        // which may grow the table.
        if (name(entry.description) == value)
            return &entry;
    }
    return nullptr;
}

const ScreenTable::Screen* MDIForm1::screenEntry(const QString& windowName) const
{
    return screenWith(windowName, [](const ScreenDescription& d) -> const QString& { return d.windowName; });
}

const ScreenTable::Screen* MDIForm1::screenForMenu(const QString& menuEntry) const
{
    return screenWith(menuEntry, [](const ScreenDescription& d) -> const QString& { return d.menuEntry; });
}

const ScreenTable::Screen* MDIForm1::screenForToolbar(const QString& key) const
{
    return screenWith(key, [](const ScreenDescription& d) -> const QString& { return d.toolbar.key; });
}

const ScreenTable::Screen* MDIForm1::screenForButtonMenu(const QString& key) const
{
    return screenWith(key, [](const ScreenDescription& d) -> const QString& { return d.buttonMenuKey; });
}

void MDIForm1::setScreenFactory(const QString& windowName, ScreenTable::Factory factory)
{
    if (windowName == bookScreenName)
        m_bookScreenPreparable = false;
    for (ScreenTable::Screen& entry : m_screenTable) {
        if (entry.description.windowName == windowName) {
            entry.factory = std::move(factory);
            return;
        }
    }
    m_screenTable.push_back({{.windowName = windowName, .commandStaysEnabled = true}, std::move(factory)});
}

void MDIForm1::setCommandHandler(const QString& command, ScreenTable::Handler handler)
{
    // A command already in the table keeps its needsCatalogue flag and gets only the new handler.
    for (ScreenTable::Command& entry : m_commandTable) {
        if (entry.name == command) {
            entry.handler = std::move(handler);
            return;
        }
    }
    m_commandTable.push_back({command, false, std::move(handler)});
}

// The screen's commands are disabled for as long as it is loaded, whichever way it came.
void MDIForm1::setScreenCommandsEnabled(const QString& windowName, bool enabled)
{
    const ScreenTable::Screen* entry = screenEntry(windowName);
    if (!entry || entry->description.commandStaysEnabled)
        return;
    // Just the menu entry and the button-menu entry are switched. The toolbar button stays usable,
    // and a click on it brings the loaded screen to the front.
    if (QAction* item = menuEntry(entry->description.menuEntry))
        item->setEnabled(enabled);
    if (QAction* item = buttonMenuEntry(entry->description.buttonMenuKey))
        item->setEnabled(enabled);
}

// Runs a command that opens no screen of its own; false when it is not built yet or the
// open-catalogue check stopped it.
bool MDIForm1::runCommand(const QString& name)
{
    for (const ScreenTable::Command& entry : m_commandTable) {
        if (entry.name != name)
            continue;
        // Comes before the test for a handler, so without an open catalogue the user is told so
        // even for a command that has no handler.
        if (entry.needsCatalogue && !CheckDatabaseOpen())
            return false;
        if (!entry.handler)
            return false;
        entry.handler(*this);
        return true;
    }
    return false;
}

// ---- command handlers ---------------------------------------------------------------------

bool MDIForm1::CheckDatabaseOpen()
{
    // Shows the message itself, so a caller only has to return when the answer is false.
    if (CurrentCatalogue::instance().isOpen())
        return true;
    MsgBox::show(this, QStringLiteral("Please open Tomekeep database first!"), MsgBox::Ok,
                 MsgBox::Exclamation, QLatin1String(title));
    return false;
}

void MDIForm1::onOpenCatalogue()
{
    if (CurrentCatalogue::instance().isOpen()) {
        MsgBox::show(this, QStringLiteral("Please close current Tomekeep database first!"), MsgBox::Ok,
                     MsgBox::Exclamation, QLatin1String(title));
        return;
    }
    showScreen(QStringLiteral("frmOpen"));
}

void MDIForm1::onScreenMenu(const QString& menuEntry)
{
    // Screens reached from the menus work on the open catalogue, so the check comes before the
    // lookup.
    if (!CheckDatabaseOpen())
        return;
    if (const ScreenTable::Screen* entry = screenForMenu(menuEntry))
        showScreen(entry->description.windowName);
}

void MDIForm1::runClickHandler(void (MDIForm1::*handler)(const QString&), const QString& key)
{
    // Both toolbar routes pass through here, since Qt does not support an exception leaving a
    // slot. The message carries no details of the failure.
    try {
        (this->*handler)(key);
    } catch (...) {
        // The handlers have no line numbers: every failure reads "line 0".
        MsgBox::show(this, QStringLiteral("The code failed at line ") + QString::number(0), MsgBox::Ok,
                     MsgBox::Critical, QLatin1String(title));
    }
}

void MDIForm1::onToolbarButton(const QString& key)
{
    runClickHandler(&MDIForm1::toolbarButtonClick, key);
}

void MDIForm1::toolbarButtonClick(const QString& key)
{
    // Open and Exit must work while no catalogue is open, so they are dealt with before the check
    // below.
    if (key == QLatin1String("Open")) {
        onOpenCatalogue();
        return;
    }
    if (key == QLatin1String("Exit")) {
        close();
        return;
    }
    if (!CheckDatabaseOpen())
        return;
    // The faces of the Reports and List Books buttons do nothing while a catalogue is open.
    if (const ScreenTable::Screen* entry = screenForToolbar(key))
        showScreen(entry->description.windowName);
}

void MDIForm1::onButtonMenu(const QString& key)
{
    runClickHandler(&MDIForm1::buttonMenuClick, key);
}

void MDIForm1::buttonMenuClick(const QString& key)
{
    if (!CheckDatabaseOpen())
        return;
    // Screens are tried before report listings; a key found in neither does nothing.
    if (const ScreenTable::Screen* entry = screenForButtonMenu(key)) {
        // The list screens enable their entry again when they close; a screen not built yet
        // leaves it enabled.
        if (showScreen(entry->description.windowName)) {
            if (QAction* action = buttonMenuEntry(key))
                action->setEnabled(false);
        }
    } else if (const QString command = reportCommandOf(key); !command.isEmpty()) {
        // A listing disables its menu and button-menu entries itself once its window is open,
        // so a listing that failed leaves them enabled.
        runCommand(command);
    }
}

void MDIForm1::onHelpPrompts(bool on)
{
    // Clicking a checkable entry toggles its tick, so choosing On twice would clear it. Setting
    // both ticks again leaves exactly the chosen one. setChecked does not emit triggered, so this
    // slot is not entered again.
    menuEntry(QStringLiteral("mnuOn"))->setChecked(on);
    menuEntry(QStringLiteral("mnuOff"))->setChecked(!on);
    runCommand(on ? QStringLiteral("mnuOn") : QStringLiteral("mnuOff"));
}

// ---- child windows ------------------------------------------------------------------------

QList<ChildWindow*> MDIForm1::screens() const
{
    QList<ChildWindow*> loaded;
    for (const QPointer<ChildWindow>& window : m_loadOrder) {
        // A screen that has unloaded may exist a while longer before it is destroyed, so both
        // tests are needed. The result is in the order of loading.
        if (window && !window->isUnloaded())
            loaded.append(window);
    }
    return loaded;
}

ChildWindow* MDIForm1::screen(const QString& windowName) const
{
    for (ChildWindow* window : screens()) {
        if (window->windowName() == windowName)
            return window;
    }
    return nullptr;
}

ChildWindow* MDIForm1::loadScreen(const QString& windowName)
{
    // One window per name: a screen already loaded, hidden or not, is returned instead of a second
    // one.
    if (ChildWindow* loaded = screen(windowName))
        return loaded;
    const ScreenTable::Screen* entry = screenEntry(windowName);
    // Null here, or from the factory, means that the screen cannot be opened; showScreen passes
    // the null on, and callers test for it.
    if (!entry || !entry->factory)
        return nullptr;
    std::unique_ptr<ChildWindow> window = entry->factory();
    if (!window)
        return nullptr;
    // Loaded but hidden. The frame gets its place when bringToFront first shows it.
    return addChild(std::move(window), false);
}

ChildWindow* MDIForm1::showScreen(const QString& windowName)
{
    ChildWindow* window = loadScreen(windowName);
    if (window)
        bringToFront(window);
    return window;
}

ChildWindow* MDIForm1::addChild(std::unique_ptr<ChildWindow> window, bool visible)
{
    return addFramed(frameFor(std::move(window)), visible);
}

MDIForm1::FramedScreen MDIForm1::frameFor(std::unique_ptr<ChildWindow> window) const
{
    FramedScreen framed;
    framed.screen = window.get();
    // A screen that chose its size keeps it; others get their layout's size.
    framed.wanted = window->testAttribute(Qt::WA_Resized) ? window->size() : window->sizeHint();
    // The frame takes the screen's title once it is in the area: until then each measure of
    // its title bar (as it is made, styled, put into the area) would lay the title out anew.
    framed.title = window->windowTitle();
    window->setWindowTitle(QString());
    // As the area makes a frame for a widget it is given; a child of a shown widget stays
    // hidden until shown.
    framed.frame = std::make_unique<QMdiSubWindow>(m_mdiArea->viewport());
    framed.frame->setAttribute(Qt::WA_DeleteOnClose);
    framed.frame->setWidget(window.release());
    return framed;
}

ChildWindow* MDIForm1::addFramed(FramedScreen framed, bool visible)
{
    ChildWindow* const child = framed.screen;
    const QSize wanted = framed.wanted;
    QMdiSubWindow* frame = m_mdiArea->addSubWindow(framed.frame.release());
    if (child->windowTitle().isEmpty())
        child->setWindowTitle(framed.title);
    frame->resize(wanted + (frame->sizeHint() - child->sizeHint()));
    frame->setObjectName(child->windowName() + QStringLiteral("_frame"));
    if (child->windowIcon().cacheKey() == QApplication::windowIcon().cacheKey())
        frame->setWindowIcon(windowIcon());
    if (child->hasFixedBorder()) {
        frame->setWindowFlags(Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                              Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
        // The size the screen chose (never below what its layout needs), plus the frame's borders,
        // as far as the area holds it; the least its layout can be drawn in (a screen whose fields
        // scroll needs far less than it asks for) where the area is smaller.
        const QSize border = frame->sizeHint() - child->sizeHint();
        frame->setProperty(fixedFullSize, wanted.expandedTo(child->minimumSizeHint()) + border);
        frame->setProperty(fixedBorder, border);
        fitFixedFrame(frame);
    }
    m_loadOrder.append(child);
    connect(child, &ChildWindow::unloaded, this, &MDIForm1::onScreenUnloaded);
    setScreenCommandsEnabled(child->windowName(), false);
    if (visible)
        bringToFront(child);
    else
        frame->hide();
    return child;
}

void MDIForm1::fitFixedFrame(QMdiSubWindow* frame) const
{
    const QSize full = frame->property(fixedFullSize).toSize();
    if (!full.isValid())
        return;
    // The least the screen can be drawn in, as it is now (polished, in its present layout).
    const QWidget* screen = frame->widget();
    const QSize least =
        (screen ? screen->minimumSizeHint() : QSize()) + frame->property(fixedBorder).toSize();
    const FramePlacement::Frame sizes{full, least};
    const QSize size = FramePlacement::fittedSize(sizes, m_mdiArea->viewport()->size());
    if (size != frame->size())
        frame->setFixedSize(size);
}

bool MDIForm1::eventFilter(QObject* watched, QEvent* event)
{
    // The frame resized (or its scroll bars came or went): fixed screens fit the area again.
    // The event's type first: the area is asked for its viewport only then, never while it is
    // being destroyed (its viewport's last events come through here).
    if (event->type() == QEvent::Resize && watched == m_mdiArea->viewport()) {
        for (QMdiSubWindow* frame : m_mdiArea->subWindowList()) {
            fitFixedFrame(frame);
            if (frame->isVisible() && !frame->isMinimized() && !frame->isMaximized())
                keepInsideArea(frame);
        }
    }
    // The quick filter box's keys: Down moves into the list, Return shows the chosen book.
    if (watched == m_quickFilter && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        auto* window = qobject_cast<frmQuickFilter*>(screen(QStringLiteral("frmQuickFilter")));
        if (window && key == Qt::Key_Down) {
            window->focusList();
            return true;
        }
        if (window && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            window->openChosenBook();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void MDIForm1::bringToFront(ChildWindow* window)
{
    QMdiSubWindow* frame = window->subWindow();
    if (!frame)
        return;
    // Also true for a frame hidden since it was last shown, or while the main window itself is not
    // visible; such a frame is placed afresh.
    const bool firstShown = !frame->isVisible();
    if (firstShown)
        placeNewFrame(frame, window);
    window->show();
    frame->show();
    if (firstShown)
        drawNow(frame);
    else
        keepInsideArea(frame);
    frame->raise();
    // Activation may open the screen's prompt (an empty book list starts adding): by now the
    // screen stands laid out and drawn behind it.
    m_mdiArea->setActiveSubWindow(frame);
}

int MDIForm1::cascadeStep(const QMdiSubWindow* frame) const
{
    // One title bar's height, so that each screen in a cascade leaves the title bar of the one
    // behind it in sight.
    return frame->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, frame);
}

FramePlacement::Frame MDIForm1::placementFrame(const QMdiSubWindow* frame) const
{
    const auto* window = qobject_cast<const ChildWindow*>(frame->widget());
    // Content that is not a ChildWindow counts as resizable.
    return {frame->size(), frame->minimumSizeHint(), window && window->hasFixedBorder(), frame->geometry()};
}

void MDIForm1::placeNewFrame(QMdiSubWindow* frame, const ChildWindow* window)
{
    const QSize area = m_mdiArea->viewport()->size();
    const FramePlacement::Frame sizes = placementFrame(frame);
    const ChildWindow* opener = window->openedFrom();
    if (opener && opener->subWindow() && opener->subWindow()->isVisible()) {
        const QSize size = FramePlacement::fittedSize(sizes, area);
        frame->setGeometry(
            QRect(FramePlacement::centredPosition(area, size, opener->subWindow()->geometry()), size));
        return;
    }
    if (const std::optional<QRect> kept = rememberedPlace(frame, window)) {
        frame->setGeometry(*kept);
        m_lastPlaced = frame;
        return;
    }
    std::optional<QPoint> last;
    if (m_lastPlaced && m_lastPlaced->isVisible() && !m_lastPlaced->isMinimized())
        last = m_lastPlaced->pos();
    frame->setGeometry(FramePlacement::cascadedPlace(area, sizes, last, cascadeStep(frame)));
    m_lastPlaced = frame;
}

// Where the screen stood when it last closed on this catalogue: its size fitted to the area as
// a new screen's is, moved inside the area as far as it fits.
std::optional<QRect> MDIForm1::rememberedPlace(QMdiSubWindow* frame, const ChildWindow* window) const
{
    const QString catalogue = CurrentCatalogue::instance().path();
    if (catalogue.isEmpty())
        return std::nullopt;
    const std::optional<QRect> kept = WindowPlaces::screenPlace(catalogue, window->windowName());
    if (!kept)
        return std::nullopt;
    const QSize area = m_mdiArea->viewport()->size();
    FramePlacement::Frame sizes = placementFrame(frame);
    if (!sizes.fixed)
        sizes.size = kept->size();
    const QSize size = FramePlacement::fittedSize(sizes, area);
    QPoint place = kept->topLeft();
    place.setX(std::max(0, std::min(place.x(), area.width() - size.width())));
    place.setY(std::max(0, std::min(place.y(), area.height() - size.height())));
    return QRect(place, size);
}

void MDIForm1::keepScreenPlace(const ChildWindow* window) const
{
    const QString catalogue = CurrentCatalogue::instance().path();
    const QMdiSubWindow* frame = window ? window->subWindow() : nullptr;
    // A screen never shown (the book screen loaded hidden), minimised or filling the area
    // has no place of its own to keep.
    if (catalogue.isEmpty() || !frame || !frame->isVisible() || frame->isMinimized() || frame->isMaximized())
        return;
    WindowPlaces::saveScreenPlace(catalogue, window->windowName(), frame->geometry());
}

void MDIForm1::drawNow(QMdiSubWindow* frame)
{
    // Layouts run from posted events; run them now and paint, rather than leave the screen
    // half drawn behind a prompt's own event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    // repaint draws at once, where update would only queue the drawing for later.
    frame->repaint();
}

void MDIForm1::keepInsideArea(QMdiSubWindow* frame) const
{
    // A screen placed while others were open (the hidden book screen beside the open screen)
    // may lie partly outside the area; bring it back as far as it fits.
    const QRect area = m_mdiArea->viewport()->rect();
    QPoint place = frame->pos();
    // In an area 1000 wide, a frame 300 wide at x = 800 moves to 700. One 1200 wide would get
    // -200, and the outer limit makes that 0, so its top-left corner stays in reach.
    place.setX(std::max(0, std::min(place.x(), area.width() - frame->width())));
    place.setY(std::max(0, std::min(place.y(), area.height() - frame->height())));
    if (place != frame->pos())
        frame->move(place);
}

void MDIForm1::onSubWindowActivated(QMdiSubWindow* frame)
{
    // Focus leaving the program and coming back is not a new activation.
    auto* window = frame ? qobject_cast<ChildWindow*>(frame->widget()) : nullptr;
    // A null frame leaves m_lastActivated as it is, which is how the same screen is recognised
    // when the focus comes back.
    if (!window || window == m_lastActivated)
        return;
    m_lastActivated = window;
    window->notifyActivated();
}

void MDIForm1::onScreenUnloaded(const QString& windowName)
{
    keepScreenPlace(qobject_cast<const ChildWindow*>(sender()));
    if (m_lastActivated == sender())
        m_lastActivated = nullptr;
    setScreenCommandsEnabled(windowName, true);
}

bool MDIForm1::closeAllChildren()
{
    // Every window is asked before any closes, so one refusal leaves everything as it was.
    const QList<ChildWindow*> loaded = screens();
    // Works on a list taken beforehand, so screens that unload during the second loop do not
    // disturb it.
    for (ChildWindow* window : loaded) {
        if (!window->mayClose())
            return false;
    }
    // These screens have already agreed in the loop above, so they are not asked a second time.
    for (ChildWindow* window : loaded)
        window->closeWithoutAsking();
    // Windows of other kinds in the frame (none of ours) close as they close.
    bool allClosed = true;
    for (QMdiSubWindow* frame : m_mdiArea->subWindowList()) {
        // close() stands first in the expression, so the remaining frames are still closed after
        // one of them has refused.
        if (!qobject_cast<ChildWindow*>(frame->widget()))
            allClosed = frame->close() && allClosed;
    }
    return allClosed;
}

// Horizontally: full-width windows one above the other; vertically: full-height side by side;
// never below what a screen needs to draw itself (FramePlacement::tiled).
void MDIForm1::tile(Qt::Orientation orientation)
{
    QList<QMdiSubWindow*> frames;
    for (QMdiSubWindow* frame : m_mdiArea->subWindowList()) {
        // Hidden screens, such as a book screen loaded but not shown, and minimised ones take no
        // part.
        if (frame->isVisible() && !frame->isMinimized())
            frames.append(frame);
    }
    if (frames.isEmpty())
        return;
    QList<FramePlacement::Frame> sizes;
    for (QMdiSubWindow* frame : std::as_const(frames)) {
        // A maximised frame goes back to its normal state before its size is read, and can then
        // take the new geometry.
        frame->showNormal();
        sizes.append(placementFrame(frame));
    }
    // Returns one rectangle per frame in the same order, so the loop below can use one index for
    // both. Three resizable screens needing at least 200 each in an area 900 high leave 300 over,
    // so each gets 300.
    const QList<QRect> places = FramePlacement::tiled(m_mdiArea->viewport()->size(), sizes, orientation,
                                                      cascadeStep(frames.constFirst()));
    // In order, so that the screens cascaded over the tiled ones stand in front.
    for (qsizetype i = 0; i < frames.size(); ++i) {
        frames.at(i)->setGeometry(places.at(i));
        frames.at(i)->raise();
    }
}

// Minimised windows in a row along the bottom of the frame.
void MDIForm1::arrangeIcons()
{
    const QRect area = m_mdiArea->viewport()->rect();
    int x = 0;
    for (QMdiSubWindow* frame : m_mdiArea->subWindowList()) {
        if (!frame->isVisible() || !frame->isMinimized())
            continue;
        // The height is taken off for each frame by itself, so their lower edges line up with the
        // bottom of the area.
        frame->move(x, area.height() - frame->height());
        x += frame->width();
    }
}

void MDIForm1::minimiseAll()
{
    for (QMdiSubWindow* frame : m_mdiArea->subWindowList()) {
        // showMinimized would bring a hidden screen into sight, so hidden ones are skipped.
        if (frame->isVisible())
            frame->showMinimized();
    }
}

void MDIForm1::rebuildWindowList()
{
    // Deletes the entries of the last opening along with their connections.
    m_windowList->clear();
    // Counts only the frames listed, so the numbers run on without gaps past hidden screens. The
    // ampersand makes the number the entry's access key.
    int number = 1;
    for (QMdiSubWindow* frame : m_mdiArea->subWindowList()) {
        if (!frame->isVisible())
            continue;
        QAction* entry =
            m_windowList->addAction(QStringLiteral("&%1 %2").arg(number++).arg(frame->windowTitle()));
        entry->setCheckable(true);
        entry->setChecked(frame == m_mdiArea->activeSubWindow());
        // The frame may be destroyed before the entry is clicked; the guarded pointer is then null
        // and the click does nothing.
        connect(entry, &QAction::triggered, this, [this, frame = QPointer<QMdiSubWindow>(frame)] {
            if (frame)
                m_mdiArea->setActiveSubWindow(frame);
        });
    }
}

void MDIForm1::closeEvent(QCloseEvent* event)
{
    if (!closeAllChildren()) {
        event->ignore();
        return;
    }
    WindowPlaces::saveFrameGeometry(saveGeometry());
    event->accept();
}

// ---- the catalogue ------------------------------------------------------------------------

void MDIForm1::catalogueOpened()
{
    m_refusedCatalogue.clear();
    // Kept once the open is done and the frame drawn: the settings file's write is no part of
    // what the user waits for.
    QTimer::singleShot(0, this, [this, path = CurrentCatalogue::instance().path()] {
        RecentCatalogues::add(path);
        updateStartPage(); // closed again already: the start page lists it
    });
    updateStartPage();
    loadBookScreen();
    showCatalogueName(CatalogueFile::catalogueName());
    // Told once the open's own work is done, so the open is not held up by it.
    QTimer::singleShot(0, this, &MDIForm1::showOverdueNotice);
    // What no screen took of the reads begun at the open goes after a while: the list's rows
    // alone hold tens of megabytes of a large catalogue.
    if (!m_begunReadsExpiry) {
        m_begunReadsExpiry = new QTimer(this);
        m_begunReadsExpiry->setSingleShot(true);
        m_begunReadsExpiry->setInterval(begunReadsKeptMs);
        connect(m_begunReadsExpiry, &QTimer::timeout, this,
                [] { CurrentCatalogue::instance().dropBegunReads(); });
    }
    m_begunReadsExpiry->start();
}

void MDIForm1::showOverdueNotice()
{
    Connection* shared = CurrentCatalogue::instance().sharedConnection();
    if (!shared || !shared->isOpen())
        return;
    QString notice;
    try {
        notice = Loans::overdueNotice(Loans::overdueCount(*shared, Today::date()));
    } catch (const DbError&) {
        // The loans window tells what is wrong when it is opened; the notice stays quiet.
    }
    if (notice.isEmpty()) {
        clearOverdueNotice();
        return;
    }
    if (!m_overdueNotice) {
        // A label of its own, not a passing message: pointing at a menu entry does not clear it.
        m_overdueNotice = new QLabel(this);
        m_overdueNotice->setObjectName(QStringLiteral("lblOverdueNotice"));
        statusBar()->setObjectName(QStringLiteral("stbMain"));
        statusBar()->addWidget(m_overdueNotice, 1);
    }
    m_overdueNotice->setText(notice);
    statusBar()->show();
}

void MDIForm1::clearOverdueNotice()
{
    if (!m_overdueNotice)
        return;
    m_overdueNotice->clear();
    statusBar()->hide();
}

QString MDIForm1::overdueNotice() const
{
    return m_overdueNotice && m_overdueNotice->isVisibleTo(this) ? m_overdueNotice->text() : QString();
}

void MDIForm1::prepareBookScreen()
{
    if (!m_bookScreenPreparable || screen(bookScreenName))
        return;
    m_preparedBookScreen = frameFor(frmBookMaintenance::controlsOnly());
    // Styled and measured now too, while the check runs; adding it to the area later then
    // costs little.
    m_preparedBookScreen.frame->ensurePolished();
    m_preparedBookScreen.frame->sizeHint();
}

void MDIForm1::dropPreparedBookScreen()
{
    m_preparedBookScreen = {};
}

void MDIForm1::loadBookScreen()
{
    FramedScreen prepared = std::exchange(m_preparedBookScreen, {});
    auto* books = qobject_cast<frmBookMaintenance*>(prepared.screen);
    if (!books || screen(bookScreenName)) {
        loadScreen(bookScreenName);
        return;
    }
    books->loadRows();
    addFramed(std::move(prepared), false);
}

void MDIForm1::openAtStart(const QString& path)
{
    QString opening = path;
    // If the opening fails, no screen is loaded and the title stays as it was.
    if (frmOpen::openCatalogue(this, opening))
        catalogueOpened();
}

void MDIForm1::printBookLabel(const QString& bookIdText)
{
    ReportCommands::printSingleLabel(bookIdText);
}

void MDIForm1::showCatalogueName(const QString& name)
{
    setWindowTitle(QStringLiteral("Tomekeep - Open Catalogue: ") + name);
}

void MDIForm1::closeCatalogue()
{
    if (!CheckDatabaseOpen())
        return;
    // The windows close first: a screen that refuses (an unsaved edit kept) leaves the
    // catalogue open with everything as it was.
    if (!closeAllChildren())
        return;
    const QString path = CurrentCatalogue::instance().path();
    CurrentCatalogue::instance().closeSharedConnection();
    MsgBox::show(this, QStringLiteral("Catalogue ") + path + QStringLiteral(" closed!"), MsgBox::Ok,
                 MsgBox::Information, QStringLiteral("Close Catalogue"));
    CatalogueFile::close();
    clearOverdueNotice();
    setWindowTitle(QLatin1String(title));
    updateStartPage();
}

bool MDIForm1::closeCatalogueQuietly()
{
    if (!CurrentCatalogue::instance().isOpen())
        return true;
    if (!closeAllChildren())
        return false;
    CatalogueFile::close();
    setWindowTitle(QLatin1String(title));
    updateStartPage();
    return true;
}

bool MDIForm1::openCatalogueFile(const QString& path)
{
    if (!closeCatalogueQuietly())
        return false;
    // frmOpen's own checks and messages; the caption says it opened.
    QString opening = path;
    if (!frmOpen::openCatalogue(this, opening))
        return false;
    catalogueOpened();
    return true;
}

bool MDIForm1::newCatalogue()
{
    const QString created = NewCatalogue::create(this);
    if (created.isEmpty())
        return false;
    if (openCatalogueFile(created))
        return true;
    MsgBox::show(
        this,
        MsgBox::lines({QStringLiteral("The new catalogue is %1.").arg(QDir::toNativeSeparators(created)),
                       QStringLiteral("Open it with File > Open Catalogue.")}),
        MsgBox::Ok, MsgBox::Information, QStringLiteral("New Catalogue"));
    return false;
}

QString MDIForm1::demoCataloguePath()
{
    return QDir(ProgramFiles::catalogueFolder())
        .filePath(QStringLiteral("demo/") + QLatin1String(CurrentCatalogue::catalogueFileName));
}

void MDIForm1::SetReportConnections()
{
    // A new environment replaces the one from an earlier call, and each of its named connections
    // is pointed at the catalogue open now. After another catalogue is opened this must run again.
    m_reportEnvironment = std::make_unique<deTomekeep>();
    const QString connectionString = CurrentCatalogue::instance().connectionString();
    for (const QString& connection : deTomekeep::connectionNames())
        m_reportEnvironment->setConnectionString(connection, connectionString);
}

void MDIForm1::releaseReportEnvironment()
{
    // Destroys the environment and what it holds; with none set it does nothing.
    m_reportEnvironment.reset();
}
