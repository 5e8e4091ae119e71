#include "ShellTestSupport.h"
#include "TestSupport.h"

#include "CatalogueFile.h"
#include "MDIForm1.h"
#include "PrintScreen.h"
#include "ScreenTable.h"
#include "backup/Backups.h"
#include "store/CurrentCatalogue.h"
#include "store/DataEnvironment.h"
#include "window/BasRoutines.h"
#include "window/Help.h"
#include "window/HelpContext.h"
#include "window/HelpWindow.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// These texts are mostly compared whole, so spelling, quotes, line breaks and even the blank
// before the line break in incorrectName belong to what is tested.
const QString pleaseOpen = QStringLiteral("Please open Tomekeep database first!");
const QString pleaseClose = QStringLiteral("Please close current Tomekeep database first!");
const QString incorrectName = QStringLiteral("Incorrect database name. \r\nPlease try again or 'Exit'");
const QString doesNotExist = QStringLiteral("Database does not exist!\r\nPlease try again or 'Exit'");
const QString opened = QStringLiteral("Tomekeep Sucessfully opened");

// Every screen of the command table, played by stand-ins.
const QStringList tableScreens{"frmBookMaintenance", "frmAuthor",      "frmPublisher",
                               "frmTopic",           "frmPrices",      "frmCatalogueControl",
                               "frmBookStats",       "frmBookListing", "frmTopicBook",
                               "frmAuthorBook",      "frmSearch",      "frmCollectionCharts"};

} // namespace

// QtTest runs the private slots in the order they are declared, with init() and cleanup() around
// each data row. A slot whose name ends in _data supplies the rows for the test of the same name.
class tst_shell final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void menuEntries_data();
    void menuEntries();
    void fileMenuOrder();
    void viewMenuOrder();
    void toolbarButtons();
    void everyDescribedWindowIsComplete();
    void commandsNeedCatalogue_data();
    void commandsNeedCatalogue();

    void openScreenProposesProgramFolder();
    void pathBoxBlocksTyping();
    void openRefused_data();
    void openRefused();
    void openAccepted_data();
    void openAccepted();
    void browseSetsPathEvenWhenNameIsWrong();
    void browseCancelledChangesNothing();
    void openWhileOpenAsksToCloseFirst_data();
    void openWhileOpenAsksToCloseFirst();
    void exitButtonClosesOpenScreen();

    void closeCatalogue();
    void firstOpenOfTheDayMakesACopy();
    void exchangeEntriesHaveHelpTopics_data();
    void exchangeEntriesHaveHelpTopics();
    void closeCatalogueWithoutCatalogue();
    void closeCatalogueStopsWhenWindowRefuses();
    void setReportConnections();

    void menuEntryDisabledWhileScreenOpen();
    void toolbarBringsOpenScreenToFront();
    void searchCommandStaysEnabled();
    void listBooksEntriesFollowTheirScreens_data();
    void listBooksEntriesFollowTheirScreens();
    void reportEntriesRunTheirCommand();
    void toolbarErrorMessage();
    void activateHookRunsOnEachActivation();

    void exitCancelledWhenChildRefuses();
    void exitClosesEveryChild();
    void windowCommands();

    void digitKeyFilter_data();
    void digitKeyFilter();
    void keyFilterOnTextBox_data();
    void keyFilterOnTextBox();

private:
    QAction* entry(const QString& name) const { return m_main->menuEntry(name); }
    // Null while the open screen is not loaded. pathBox() and button() go through it without a
    // check, so they may be used only after mnuOpen or the Open button has brought the screen up.
    QWidget* openScreen() const { return m_main->screen(QStringLiteral("frmOpen")); }
    QLineEdit* pathBox() const { return openScreen()->findChild<QLineEdit*>(QStringLiteral("txtDataBase")); }
    QPushButton* button(const QString& name) const { return openScreen()->findChild<QPushButton*>(name); }
    void openThroughScreen(const QString& path);
    QString openTestCatalogue();
    TestScreen* testScreen(const QString& name) const
    {
        return qobject_cast<TestScreen*>(m_main->screen(name));
    }

    // Declared in the order they are made, so they are destroyed in reverse: the answerer, the
    // window, and last the folder that holds the catalogue files.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<MDIForm1> m_main;
    std::unique_ptr<DialogAnswerer> m_answerer;
};

void tst_shell::initTestCase()
{
    TestSupport::initEnvironment();
}

void tst_shell::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_main = std::make_unique<MDIForm1>();
    // This must come before the first command that loads a screen. The name is captured by copy
    // because the factory runs long after the loop has ended. frmOpen is not among the names, so
    // the open screen stays the real one.
    for (const QString& name : tableScreens)
        m_main->setScreenFactory(name, [name] { return std::make_unique<TestScreen>(name); });
    m_main->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_main.get()));
    m_answerer = std::make_unique<DialogAnswerer>();
}

// What a new window needs besides its description: a class that makes it, a help topic, and
// (when it has a menu entry) that entry on the menu its description names.
void tst_shell::everyDescribedWindowIsComplete()
{
    // Walks the table the program builds its screens from, so a newly added window is covered
    // without a change to this test.
    const std::vector<ScreenTable::Screen> table = ScreenTable::screens();
    // Equal sizes show that no description was left without a row in the table, which the loop
    // below could not notice.
    QCOMPARE(table.size(), ScreenDescriptions::all().size());
    for (const ScreenTable::Screen& screen : table) {
        const ScreenDescription& d = screen.description;
        QVERIFY2(screen.factory, qPrintable(d.windowName));
        QVERIFY2(!Help::topicFile(d.helpContext).isEmpty(), qPrintable(d.windowName));
        // Whether a window can be printed is asked in two places, the description and PrintScreen,
        // and both must give the same answer.
        QCOMPARE(PrintScreen::isPrintable(d.windowName), d.printable);
        // A window may have no menu entry. Its class, help topic and printing are checked above,
        // and only the menu part is passed over.
        if (d.menuEntry.isEmpty())
            continue;
        QAction* entry = m_main->menuEntry(d.menuEntry);
        QVERIFY2(entry, qPrintable(d.menuEntry));
        QCOMPARE(entry->text(), d.menuCaption);
        // A description may name the menu bar itself in place of a menu, as for an entry that has
        // no menu above it; such an entry is looked for on the bar.
        if (d.menu == QLatin1String(ScreenDescription::menuBar))
            QVERIFY(m_main->menuBar()->actions().contains(entry));
        else
            QVERIFY2(m_main->menu(d.menu)->actions().contains(entry), qPrintable(d.menuEntry));
    }
}

void tst_shell::cleanup()
{
    // The window goes while the folder still exists, and the catalogue is closed before m_dir
    // removes the files. Closing it here also keeps the next test from starting with a catalogue
    // already open.
    m_answerer.reset();
    m_main.reset();
    CatalogueFile::close();
    m_dir.reset();
}

// Leaves the outcome to the caller, so it serves both accepted and refused opens. The click
// returns only when the open has finished and its message has been answered.
void tst_shell::openThroughScreen(const QString& path)
{
    entry(QStringLiteral("mnuOpen"))->trigger();
    QVERIFY(openScreen());
    // The browse button is the way a path gets into the box.
    pathBox()->setText(path);
    button(QStringLiteral("cmdOpen"))->click();
}

QString tst_shell::openTestCatalogue()
{
    // The file carries the name that the open accepts. Clearing the success message afterwards
    // means that a test finding m_answerer->texts() empty has proved that its own steps showed
    // nothing.
    const QString path = makeTestCatalogue(*m_dir, QStringLiteral("Tomekeep2000.mdb"));
    openThroughScreen(path);
    m_answerer->clear();
    return path;
}

// ---- the main window's menus and toolbar -------------------------------------------------

void tst_shell::menuEntries_data()
{
    // An empty parent means that the entry sits on the menu bar itself. The entry's name also
    // serves as the row's name in the test output.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("parent");
    const auto row = [](const char* name, const char* caption, const char* parent) {
        QTest::newRow(name) << QString(name) << QString(caption) << QString(parent);
    };
    row("mnuFile", "File", "");
    row("mnuOpen", "Open Catalogue", "mnuFile");
    row("mnuFileCompactDatabase", "Compact Catalogue", "mnuFile");
    row("mnuClose", "Close Catalogue", "mnuFile");
    row("mnuPrint", "Print Screen", "mnuFile");
    row("mnuPrintLabels", "Print Labels", "mnuFile");
    row("mnuImport", "Import", "mnuFile");
    row("mnuImportBooksCsv", "Books from CSV…", "mnuImport");
    row("mnuExport", "Export", "mnuFile");
    row("mnuExportBooksCsv", "Books as CSV…", "mnuExport");
    row("mnuExportCatalogueCsv", "Whole Catalogue as CSV Files…", "mnuExport");
    row("mnuBackUpNow", "Back Up Now", "mnuFile");
    row("mnuRestoreBackup", "Restore From Backup…", "mnuFile");
    row("mnuExit", "Exit", "mnuFile");
    row("mnuMaintain", "Edit", "");
    row("mnuBooks", "Books", "mnuMaintain");
    row("mnuAuthorS", "Authors", "mnuMaintain");
    row("mnuPublishers", "Publishers", "mnuMaintain");
    row("mnuTopicS", "Topics", "mnuMaintain");
    row("mnuCollectionValue", "Collection Value", "mnuMaintain");
    row("mnuCatalogueControl", "Catalogue Control", "mnuMaintain");
    row("mnuView", "View", "");
    row("mnuStats", "Catalogue Statistics", "mnuView");
    row("mnuBookList", "Complete Catalogue", "mnuView");
    row("mnuTopicSrch", "By Topic", "mnuView");
    row("mnuAuthorSrch", "By Author", "mnuView");
    row("mnuCollectionCharts", "Collection Charts", "mnuView");
    row("mnuReports", "Reports", "");
    row("mnuRepTitleOrder", "by Title", "mnuReports");
    row("mnuRepAuthorOrder", "by Author", "mnuReports");
    row("mnuRepTopicOrder", "by Topic", "mnuReports");
    row("mnuSearch", "Search", "");
    row("mnuWindow", "Window", "");
    row("mnuTileHorizontally", "Tile &Horizontally", "mnuWindow");
    row("mnuTileVertically", "Tile &Vertically", "mnuWindow");
    row("mnuCascade", "&Cascade", "mnuWindow");
    row("mnuArrangeIcons", "Arrange &Icons", "mnuWindow");
    // Captions are compared exactly, so the blank at the end belongs to the expected text, as do
    // the ampersands in the rows above.
    row("mnuMinimise", "Minimise All ", "mnuWindow");
    row("mnuListWindows", "List", "mnuWindow");
    row("mnuHelp", "Help", "");
    row("mnuSetHelpPrompts", "Set All Help Prompts", "mnuHelp");
    row("mnuOn", "On", "mnuSetHelpPrompts");
    row("mnuOff", "Off", "mnuSetHelpPrompts");
    row("mnuContents", "Contents", "mnuHelp");
    row("mnuAbout", "About", "mnuHelp");
}

void tst_shell::menuEntries()
{
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QString, parent);
    QAction* item = entry(name);
    QVERIFY(item);
    QCOMPARE(item->text(), caption);
    QVERIFY(item->shortcut().isEmpty());
    // No catalogue is open at this point, yet each listed entry is enabled. Commands that need a
    // catalogue are not greyed out; they answer with a message, as commandsNeedCatalogue() checks.
    QVERIFY(item->isEnabled());
    if (parent.isEmpty())
        QVERIFY(m_main->menuBar()->actions().contains(item));
    else
        QVERIFY(m_main->menu(parent)->actions().contains(item));
}

void tst_shell::fileMenuOrder()
{
    // The exchange and backup entries sit after Print Labels, under a separator of their own,
    // then New Catalogue and Open Recent under theirs, before the separator above Exit.
    QStringList names;
    // actions() returns separators along with the entries, so each separator needs an object name
    // to take its place in the comparison.
    for (const QAction* item : m_main->menu(QStringLiteral("mnuFile"))->actions())
        names << item->objectName();
    QCOMPARE(names,
             (QStringList{"mnuOpen", "mnuFileCompactDatabase", "mnuClose", "mnuPrint", "mnuPrintLabels",
                          "mnuSepExchange", "mnuImport", "mnuExport", "mnuBackUpNow", "mnuRestoreBackup",
                          "mnuSepCatalogues", "mnuNewCatalogue", "mnuOpenRecent", "mnuSep2", "mnuExit"}));
    QVERIFY(m_main->menuEntry(QStringLiteral("mnuSepExchange"))->isSeparator());
    QVERIFY(m_main->menuEntry(QStringLiteral("mnuSep2"))->isSeparator());
}

// The View menu gains Collection Charts, right after By Author, then the Cover Wall under a
// separator.
void tst_shell::viewMenuOrder()
{
    // The order is compared as a whole, so a new entry fails this test until it is entered here at
    // its place.
    QStringList names;
    for (QAction* item : m_main->menu(QStringLiteral("mnuView"))->actions())
        names << item->objectName();
    QCOMPARE(names, (QStringList{"mnuStats", "mnuBookList", "mnuTopicSrch", "mnuAuthorSrch",
                                 "mnuCollectionCharts", "mnuSepCoverWall", "mnuCoverWall"}));
    QVERIFY(m_main->menuEntry(QStringLiteral("mnuSepCoverWall"))->isSeparator());
}

void tst_shell::toolbarButtons()
{
    auto* toolbar = m_main->findChild<QToolBar*>(QStringLiteral("Toolbar1"));
    QVERIFY(toolbar);
    QCOMPARE(toolbar->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    QCOMPARE(toolbar->iconSize(), QSize(32, 32));

    // Key, caption, tool tip; an empty key is a separator.
    const QList<QStringList> expected{{"Open", "Open File", "Maintain Books"},
                                      {"Book", "Books", ""},
                                      {"Author", "Authors", "Maintain Authors"},
                                      {"Publisher", "Publishers", "Maintain Publishers"},
                                      {"Topic", "Topics", "Maintain Topics"},
                                      {"", "", ""},
                                      {"Reports", "Reports", ""},
                                      {"", "", ""},
                                      {"ListBooks", "List Books", ""},
                                      {"", "", ""},
                                      {"Search", "Search", ""},
                                      {"Exit", "Exit", "Exit"}};
    // The twelve above, then the quick filter's separator and box after Exit.
    const QList<QAction*> actions = toolbar->actions();
    // Twelve expected actions and two more make fourteen. Index 12 is the separator before the
    // quick filter and index 13 the action that carries its box.
    QCOMPARE(actions.size(), expected.size() + 2);
    QVERIFY(actions[expected.size()]->isSeparator());
    QCOMPARE(toolbar->widgetForAction(actions[expected.size() + 1]), m_main->quickFilterBox());
    for (int i = 0; i < expected.size(); ++i) {
        // Separators have no key, so only their kind is checked; the other positions must hold the
        // very action that toolbarButton() returns for the key.
        const QString key = expected[i][0];
        if (key.isEmpty()) {
            QVERIFY(actions[i]->isSeparator());
            continue;
        }
        QCOMPARE(actions[i], m_main->toolbarButton(key));
        QCOMPARE(actions[i]->text(), expected[i][1]);
        // An empty tool tip in the table means that none is expected. It cannot be compared,
        // because a QAction without a tool tip of its own returns its text instead.
        if (!expected[i][2].isEmpty())
            QCOMPARE(actions[i]->toolTip(), expected[i][2]);
        QVERIFY(actions[i]->isEnabled() && actions[i]->isVisible());
    }

    // Puts key and caption of each drop-down entry into one string, such as "TitleRep=by Title",
    // so that a single comparison covers keys, captions and order.
    const auto menuKeys = [this](const QString& key) {
        QStringList texts;
        for (QAction* item : m_main->toolbarButtonWidget(key)->menu()->actions())
            texts << item->data().toString() + QLatin1Char('=') + item->text();
        return texts;
    };
    QCOMPARE(menuKeys(QStringLiteral("Reports")),
             QStringList({"TitleRep=by Title", "AuthorRep=by Author", "TopicRep=by Topic"}));
    QCOMPARE(menuKeys(QStringLiteral("ListBooks")),
             QStringList({"ByAuthor=By Author", "ByTopic=By Topic", "CompleteCat=Complete Catalogue"}));
    // With this mode the button's face and its arrow are separate: a click on the face triggers
    // the button's own action and only the arrow opens the menu.
    QCOMPARE(m_main->toolbarButtonWidget(QStringLiteral("ListBooks"))->popupMode(),
             QToolButton::MenuButtonPopup);

    // The Print Screen list starts as its hidden element 0 and the visible separator.
    QMenu* print = m_main->menu(QStringLiteral("mnuPrint"));
    QCOMPARE(print->actions().size(), 2);
    QCOMPARE(print->actions()[0]->objectName(), QStringLiteral("mnuPrintForm"));
    QVERIFY(print->actions()[0]->isSeparator() && !print->actions()[0]->isVisible());
    QCOMPARE(print->actions()[1]->objectName(), QStringLiteral("mnuSep"));
    QVERIFY(print->actions()[1]->isSeparator() && print->actions()[1]->isVisible());
    QVERIFY(entry(QStringLiteral("mnuOn"))->isChecked());
    QVERIFY(!entry(QStringLiteral("mnuOff"))->isChecked());
    QCOMPARE(m_main->windowTitle(), QStringLiteral("Tomekeep"));
}

void tst_shell::commandsNeedCatalogue_data()
{
    // The kind tells commandsNeedCatalogue() how to look the name up: as a menu entry, as a
    // toolbar button or as an entry of a button's drop-down menu.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("name");
    // Commands that must work without a catalogue, such as mnuOpen and mnuExit, have no row here.
    for (const char* name : {"mnuBooks",
                             "mnuAuthorS",
                             "mnuPublishers",
                             "mnuTopicS",
                             "mnuCollectionValue",
                             "mnuCatalogueControl",
                             "mnuStats",
                             "mnuBookList",
                             "mnuTopicSrch",
                             "mnuAuthorSrch",
                             "mnuCollectionCharts",
                             "mnuCoverWall",
                             "mnuSearch",
                             "mnuRepTitleOrder",
                             "mnuRepAuthorOrder",
                             "mnuRepTopicOrder",
                             "mnuPrintLabels",
                             "mnuRepInventory",
                             "mnuFileCompactDatabase",
                             "mnuClose",
                             "mnuImportBooksCsv",
                             "mnuExportBooksCsv",
                             "mnuExportCatalogueCsv",
                             "mnuBackUpNow",
                             "mnuRestoreBackup"})
        QTest::addRow("menu %s", name) << "menu" << name;
    for (const char* key : {"Book", "Author", "Publisher", "Topic", "Reports", "ListBooks", "Search"})
        QTest::addRow("toolbar %s", key) << "toolbar" << key;
    for (const char* key : {"ByAuthor", "ByTopic", "CompleteCat", "TitleRep", "AuthorRep", "TopicRep"})
        QTest::addRow("drop-down %s", key) << "dropdown" << key;
}

void tst_shell::commandsNeedCatalogue()
{
    QFETCH(QString, kind);
    QFETCH(QString, name);
    int handled = 0;
    // Replaces these commands by a counter, so the check below can tell that the refusal came
    // before the handler was reached. The handlers refer to a local variable, so they must not run
    // once the test has returned.
    for (const char* command : {"mnuRepTitleOrder", "mnuRepAuthorOrder", "mnuRepTopicOrder", "mnuPrintLabels",
                                "mnuFileCompactDatabase"})
        m_main->setCommandHandler(command, [&handled](MDIForm1&) { ++handled; });

    if (kind == QLatin1String("menu"))
        entry(name)->trigger();
    else if (kind == QLatin1String("toolbar"))
        m_main->toolbarButtonWidget(name)->click();
    else
        m_main->buttonMenuEntry(name)->trigger();

    // One message and no more: a command that warned and then carried on would show itself by a
    // second message, a window or a counted handler.
    QCOMPARE(m_answerer->texts(), QStringList{pleaseOpen});
    QCOMPARE(m_answerer->shown().constFirst().title, QStringLiteral("Tomekeep"));
    QCOMPARE(m_answerer->shown().constFirst().icon, QMessageBox::Warning);
    QVERIFY(m_main->mdiArea()->subWindowList().isEmpty());
    QCOMPARE(handled, 0);
    // A refused command must stay usable, because it is expected to work once a catalogue has been
    // opened. The entries are therefore checked again after the refusal.
    if (kind == QLatin1String("dropdown"))
        QVERIFY(m_main->buttonMenuEntry(name)->isEnabled());
    else if (kind == QLatin1String("menu"))
        QVERIFY(entry(name)->isEnabled());
}

// ---- opening a catalogue -----------------------------------------------------------------

void tst_shell::openScreenProposesProgramFolder()
{
    m_main->toolbarButtonWidget(QStringLiteral("Open"))->click();
    QVERIFY(openScreen());
    QVERIFY(openScreen()->isVisible());
    QCOMPARE(openScreen()->windowTitle(), QStringLiteral("Open Book Catalogue"));
    QCOMPARE(openScreen()->property("tag").toString(), QStringLiteral("Ignore"));
    // The proposal is made whether or not such a file exists; the existence check further down
    // only decides whether the rest of the test can run.
    const QString proposed = QCoreApplication::applicationDirPath() + QStringLiteral("/Tomekeep2000.mdb");
    QCOMPARE(pathBox()->text(), proposed);
    QCOMPARE(pathBox()->toolTip(),
             QStringLiteral("Type location ofcatalogue here or click the elipse button on the right"));
    QCOMPARE(openScreen()->findChild<QWidget*>(QStringLiteral("Label1"))->property("text").toString(),
             QStringLiteral("Database Location:"));
    QCOMPARE(button(QStringLiteral("cmdFind"))->text(), QStringLiteral("..."));
    QCOMPARE(button(QStringLiteral("cmdExit"))->palette().color(QPalette::Button), QColor(0, 192, 0));
    QCOMPARE(button(QStringLiteral("cmdHelp"))->palette().color(QPalette::Button), QColor(192, 192, 255));
    // Focus is settled through the event loop after the screen appears, so the check retries
    // instead of looking once.
    QTRY_COMPARE(QApplication::focusWidget(), button(QStringLiteral("cmdExit")));
    button(QStringLiteral("cmdHelp"))->click();
    QVERIFY(Help::window());
    Help::closeWindow();
    QVERIFY(openScreen());

    // The catalogue the build places next to the program opens without a dialog.
    if (!QFile::exists(proposed))
        QSKIP("no catalogue next to the test program");
    // The day's first open copies the catalogue; the copy must not stay beside the build's own.
    QDir backups(QCoreApplication::applicationDirPath() + QStringLiteral("/Backups"));
    // The capture records, before the open, whether the folder was there. If it was, it is left
    // alone with all its contents; if not, it is removed, also when a check below fails and
    // returns early.
    const auto removeNewBackups = qScopeGuard([&, existed = backups.exists()] {
        if (!existed)
            backups.removeRecursively();
    });
    button(QStringLiteral("cmdOpen"))->click();
    QCOMPARE(m_answerer->texts(), QStringList{opened});
    // The path must be the proposed one unchanged, which shows that the text in the box was used
    // as it stood.
    QCOMPARE(CurrentCatalogue::instance().path(), proposed);
}

void tst_shell::pathBoxBlocksTyping()
{
    entry(QStringLiteral("mnuOpen"))->trigger();
    QLineEdit* box = pathBox();
    const QString before = box->text();
    box->setFocus();
    QTRY_VERIFY(box->hasFocus());
    // In the middle of the text both Delete and Backspace have a character to remove. With the
    // cursor at the end, Delete would change nothing even in an ordinary box.
    box->setCursorPosition(3);
    QTest::keyClicks(box, QStringLiteral("abc1"));
    QTest::keyClick(box, Qt::Key_Delete);
    QTest::keyClick(box, Qt::Key_Backspace);
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(box, Qt::Key_X, Qt::ControlModifier);
    QCOMPARE(box->text(), before);
    // Blocking the keys that edit must not hold the focus in the box: Tab still has to move on to
    // the browse button.
    QTest::keyClick(box, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), button(QStringLiteral("cmdFind")));
}

void tst_shell::openRefused_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("content"); // "catalogue", "damaged", "text" or "" (no file)
    QTest::addColumn<QString>("message");
    // A sound catalogue under the wrong name, so the name alone can be the reason for the refusal.
    QTest::newRow("other name") << "other.mdb"
                                << "catalogue" << incorrectName;
    // The comparison of names respects case, in the name here and in the extension in the next
    // row.
    QTest::newRow("letter case") << "tomekeep2000.mdb"
                                 << "catalogue" << incorrectName;
    QTest::newRow("extension case") << "Tomekeep2000.MDB"
                                    << "catalogue" << incorrectName;
    // With no content given, openRefused() creates no file at all.
    QTest::newRow("missing") << "Tomekeep2000.mdb"
                             << "" << doesNotExist;
    // The path exists but is a folder, and it must be reported just like a missing file.
    QTest::newRow("a folder") << "Tomekeep2000.mdb"
                              << "folder" << doesNotExist;
    // Only the start of the message is given here, because openRefused() compares with
    // startsWith(); what follows the colon is left open.
    QTest::newRow("not a database") << "Tomekeep2000.mdb"
                                    << "text"
                                    << "The file is not a Tomekeep catalogue:";
    // SQLite accepts a file of zero bytes as a valid database without tables, so opening it does
    // not fail by itself. The refusal has to come from the check of the catalogue's shape.
    QTest::newRow("empty database") << "Tomekeep2000.mdb"
                                    << "empty"
                                    << "The file is not a Tomekeep catalogue:";
    // Its shape is sound, so the screens' reads begin before the whole-file check fails.
    QTest::newRow("damaged") << "Tomekeep2000.mdb"
                             << "damaged"
                             << "The catalogue could not be opened:";
}

void tst_shell::openRefused()
{
    QFETCH(QString, fileName);
    QFETCH(QString, content);
    QFETCH(QString, message);
    const QString path = m_dir->filePath(fileName);
    if (content == QLatin1String("catalogue")) {
        makeTestCatalogue(*m_dir, fileName);
    } else if (content == QLatin1String("damaged")) {
        // The damaged catalogue is built in a temporary place of its own and then copied under the
        // accepted name, so that the name check lets it through to the checks of the contents.
        const TestSupport::TempCatalogue damaged;
        TestSupport::fillBooks(damaged, 3000);
        TestSupport::damageMiddle(damaged.path());
        QVERIFY(QFile::copy(damaged.path(), path));
    } else if (content == QLatin1String("folder")) {
        QVERIFY(QDir().mkpath(path));
    } else if (content == QLatin1String("text") || content == QLatin1String("empty")) {
        // Opening for writing already creates the file, which is all that the "empty" case needs.
        // The QFile closes at the end of this block, so the text is on disk before the program
        // reads it.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        if (content == QLatin1String("text"))
            file.write("Shopping list\nbread\nmilk\n");
    }

    openThroughScreen(path);

    // A single message shows that the open stopped at the first reason it found and did not go on
    // to report success.
    QCOMPARE(m_answerer->shown().size(), 1);
    QVERIFY2(m_answerer->texts().constFirst().startsWith(message),
             qPrintable(m_answerer->texts().constFirst()));
    QCOMPARE(m_answerer->shown().constFirst().title, QStringLiteral("Database Open Error"));
    // After a refusal the open screen stays, with the rejected path still in its box, so the user
    // can correct it or leave.
    QVERIFY(openScreen());
    QCOMPARE(pathBox()->text(), path);
    // The path and the shared connection are separate pieces of state; a refusal must leave
    // neither of them set.
    QVERIFY(!CurrentCatalogue::instance().isOpen());
    QVERIFY(!CurrentCatalogue::instance().sharedConnection());
    QCOMPARE(m_main->windowTitle(), QStringLiteral("Tomekeep"));
    QVERIFY(!m_main->screen(QStringLiteral("frmBookMaintenance")));
    // Still no catalogue: the screen commands keep refusing.
    m_answerer->clear();
    entry(QStringLiteral("mnuAuthorS"))->trigger();
    QCOMPARE(m_answerer->texts(), QStringList{pleaseOpen});
}

void tst_shell::openAccepted_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("catalogueName");
    QTest::newRow("catalogue") << "Tomekeep2000.mdb"
                               << "Smith Library";
    // The check looks at the end of the path only, so letters in front of the expected name do no
    // harm.
    QTest::newRow("only the tail counts") << "MyTomekeep2000.mdb"
                                          << "Old Books";
    // A catalogue whose control row is missing opens with the caption's prefix alone.
    QTest::newRow("no control row") << "Tomekeep2000.mdb"
                                    << "";
}

void tst_shell::openAccepted()
{
    QFETCH(QString, fileName);
    QFETCH(QString, catalogueName);
    // The file has to be made with some name in its control row, so "x" stands in when the row is
    // about to be deleted.
    const QString path = makeTestCatalogue(*m_dir, fileName, catalogueName.isEmpty() ? "x" : catalogueName);
    if (catalogueName.isEmpty()) {
        // The connection lives in this block only and is gone before the program opens the file,
        // with the deletion already carried out.
        Connection connection(CurrentCatalogue::connectionStringFor(path));
        connection.open();
        connection.execute(QStringLiteral("delete from tblCatalogueControl"));
    }
    // The format is kept in the process-wide object and could be left from an earlier test.
    // Emptying it first means that the value found later was set by this open.
    CurrentCatalogue::instance().setReportMoneyFormat(QString());

    openThroughScreen(path);

    QCOMPARE(m_answerer->texts(), QStringList{opened});
    QCOMPARE(m_answerer->shown().constFirst().title, QStringLiteral("Tomekeep"));
    QCOMPARE(m_answerer->shown().constFirst().icon, QMessageBox::NoIcon);
    QCOMPARE(CurrentCatalogue::instance().path(), path);
    QVERIFY(CurrentCatalogue::instance().sharedConnection());
    QVERIFY(CurrentCatalogue::instance().sharedConnection()->isOpen());
    QCOMPARE(CurrentCatalogue::instance().reportMoneyFormat(), QStringLiteral("£###,##0.00"));
    // Without a control row the name is empty and the title ends right after the prefix, with the
    // blank behind the colon kept.
    QCOMPARE(m_main->windowTitle(), QStringLiteral("Tomekeep - Open Catalogue: ") + catalogueName);
    QVERIFY(!openScreen());
    // The book screen is loaded but stays hidden, and its command is disabled.
    ChildWindow* books = m_main->screen(QStringLiteral("frmBookMaintenance"));
    QVERIFY(books);
    QVERIFY(!books->isVisible());
    QVERIFY(!entry(QStringLiteral("mnuBooks"))->isEnabled());
    // The button must show the screen loaded by the open and not make a second one, hence the
    // comparison with the pointer taken above.
    m_main->toolbarButtonWidget(QStringLiteral("Book"))->click();
    QCOMPARE(m_main->screen(QStringLiteral("frmBookMaintenance")), books);
    QVERIFY(books->isVisible());
}

void tst_shell::browseSetsPathEvenWhenNameIsWrong()
{
    const QString other = makeTestCatalogue(*m_dir, QStringLiteral("other.mdb"));
    entry(QStringLiteral("mnuOpen"))->trigger();
    // Gives the next file dialog its answer in advance; a dialog with nothing queued is cancelled,
    // as browseCancelledChangesNothing() uses.
    m_answerer->queueFile(other);
    button(QStringLiteral("cmdFind"))->click();
    QCOMPARE(m_answerer->texts(), QStringList{incorrectName});
    // The wrong name is reported as soon as it is chosen, but the path still goes into the box.
    // The Open button therefore checks the name again and gives the second message.
    QCOMPARE(pathBox()->text(), other);
    button(QStringLiteral("cmdOpen"))->click();
    QCOMPARE(m_answerer->texts(), QStringList({incorrectName, incorrectName}));
    QVERIFY(!CurrentCatalogue::instance().isOpen());

    const QString good = makeTestCatalogue(*m_dir, QStringLiteral("Tomekeep2000.mdb"));
    m_answerer->clear();
    m_answerer->queueFile(good);
    button(QStringLiteral("cmdFind"))->click();
    // A good name is accepted silently and replaces the earlier path; the catalogue is not opened
    // until the Open button is pressed.
    QVERIFY(m_answerer->texts().isEmpty());
    QCOMPARE(pathBox()->text(), good);
}

void tst_shell::browseCancelledChangesNothing()
{
    entry(QStringLiteral("mnuOpen"))->trigger();
    const QString before = pathBox()->text();
    button(QStringLiteral("cmdFind"))->click(); // nothing queued: the dialog is cancelled
    QCOMPARE(pathBox()->text(), before);
    QVERIFY(m_answerer->texts().isEmpty());
}

void tst_shell::openWhileOpenAsksToCloseFirst_data()
{
    QTest::addColumn<bool>("fromToolbar");
    QTest::newRow("menu") << false;
    QTest::newRow("toolbar") << true;
}

void tst_shell::openWhileOpenAsksToCloseFirst()
{
    QFETCH(bool, fromToolbar);
    // The open's own message has been cleared here, so the text compared below comes from the
    // second attempt.
    const QString path = openTestCatalogue();
    if (fromToolbar)
        m_main->toolbarButtonWidget(QStringLiteral("Open"))->click();
    else
        entry(QStringLiteral("mnuOpen"))->trigger();
    QCOMPARE(m_answerer->texts(), QStringList{pleaseClose});
    QCOMPARE(m_answerer->shown().constFirst().icon, QMessageBox::Warning);
    // The refusal comes before the open screen is loaded, and the catalogue that is open stays
    // open.
    QVERIFY(!openScreen());
    QCOMPARE(CurrentCatalogue::instance().path(), path);
}

void tst_shell::exitButtonClosesOpenScreen()
{
    entry(QStringLiteral("mnuOpen"))->trigger();
    // A QPointer turns null when its object is deleted, so it can show the end of the frame where
    // a plain pointer would be left dangling.
    QPointer<QMdiSubWindow> frame =
        openScreen()->parentWidget() ? qobject_cast<QMdiSubWindow*>(openScreen()->parentWidget()) : nullptr;
    QVERIFY(frame);
    button(QStringLiteral("cmdExit"))->click();
    QVERIFY(!openScreen());
    // The main window forgets the screen at once, but the frame is deleted only when events are
    // processed, so this check has to wait.
    QTRY_VERIFY(!frame);
    QVERIFY(!CurrentCatalogue::instance().isOpen());
    QVERIFY(m_answerer->texts().isEmpty());
}

// ---- closing a catalogue -----------------------------------------------------------------

void tst_shell::firstOpenOfTheDayMakesACopy()
{
    const QString path = openTestCatalogue();
    QList<Backups::Entry> copies = Backups::list(path);
    // The folder is new for each test, so the one copy listed must have been made by this open.
    QCOMPARE(copies.size(), 1);
    QCOMPARE(copies[0].reason, Backups::Reason::Daily);
    QVERIFY(m_answerer->texts().isEmpty());

    // Opened again the same day: no second copy, and the same messages as any open.
    entry(QStringLiteral("mnuClose"))->trigger();
    m_answerer->clear();
    openThroughScreen(path);
    QCOMPARE(m_answerer->texts(), QStringList{QStringLiteral("Tomekeep Sucessfully opened")});
    // The count stays at one: the second open found the daily copy already made and added none.
    QCOMPARE(Backups::list(path).size(), 1);
}

void tst_shell::exchangeEntriesHaveHelpTopics_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("menu");
    QTest::addColumn<int>("context");
    QTest::newRow("import") << "mnuImportBooksCsv"
                            << "mnuImport" << HelpContext::importBooks;
    // The two export entries lead to the same topic, and so do the two backup entries.
    QTest::newRow("export books") << "mnuExportBooksCsv"
                                  << "mnuExport" << HelpContext::exportCsv;
    QTest::newRow("export all") << "mnuExportCatalogueCsv"
                                << "mnuExport" << HelpContext::exportCsv;
    QTest::newRow("back up") << "mnuBackUpNow"
                             << "mnuFile" << HelpContext::backups;
    QTest::newRow("restore") << "mnuRestoreBackup"
                             << "mnuFile" << HelpContext::backups;
}

void tst_shell::exchangeEntriesHaveHelpTopics()
{
    QFETCH(QString, name);
    QFETCH(QString, menu);
    QFETCH(int, context);
    QVERIFY(!Help::topicFile(context).isEmpty());
    // F1 on the highlighted entry of an open menu opens the entry's topic.
    QMenu* shown = m_main->menu(menu);
    // popup() returns at once, where exec() would wait for a choice. The entry can then be
    // highlighted from code, as moving over it with the mouse would do.
    shown->popup(QPoint(10, 10));
    shown->setActiveAction(entry(name));
    // The open menu must answer with the context of its highlighted entry. With three different
    // contexts among the rows, a fixed answer could not pass them all.
    QCOMPARE(Help::contextOf(shown), context);
    shown->hide();
}

void tst_shell::closeCatalogue()
{
    const QString path = openTestCatalogue();
    // Besides the hidden book screen loaded by the open there is now a visible one, so closing has
    // to deal with both kinds.
    entry(QStringLiteral("mnuAuthorS"))->trigger();
    QVERIFY(testScreen(QStringLiteral("frmAuthor")));

    entry(QStringLiteral("mnuClose"))->trigger();

    QCOMPARE(m_answerer->texts(),
             QStringList{QStringLiteral("Catalogue ") + path + QStringLiteral(" closed!")});
    QCOMPARE(m_answerer->shown().constFirst().title, QStringLiteral("Close Catalogue"));
    QCOMPARE(m_answerer->shown().constFirst().icon, QMessageBox::Information);
    QCOMPARE(m_main->windowTitle(), QStringLiteral("Tomekeep"));
    QVERIFY(!CurrentCatalogue::instance().isOpen());
    QVERIFY(!CurrentCatalogue::instance().sharedConnection());
    // The list of screens is empty as soon as the command returns, while their frames are deleted
    // by the event loop, hence the retry in the next check.
    QVERIFY(m_main->screens().isEmpty());
    QTRY_VERIFY(m_main->mdiArea()->subWindowList().isEmpty());
    // Both entries were disabled while their screens were loaded, mnuBooks because of the hidden
    // book screen. Unloading must enable them again, or the screens could not be reached after the
    // next open.
    QVERIFY(entry(QStringLiteral("mnuBooks"))->isEnabled());
    QVERIFY(entry(QStringLiteral("mnuAuthorS"))->isEnabled());

    m_answerer->clear();
    // Enabled again but refused: the command now meets a window without a catalogue, just as at
    // the start.
    entry(QStringLiteral("mnuBooks"))->trigger();
    QCOMPARE(m_answerer->texts(), QStringList{pleaseOpen});
    // A catalogue can be opened again.
    m_answerer->clear();
    openThroughScreen(path);
    QCOMPARE(m_answerer->texts(), QStringList{opened});
}

void tst_shell::closeCatalogueWithoutCatalogue()
{
    entry(QStringLiteral("mnuClose"))->trigger();
    QCOMPARE(m_answerer->texts(), QStringList{pleaseOpen});
}

void tst_shell::closeCatalogueStopsWhenWindowRefuses()
{
    const QString path = openTestCatalogue();
    entry(QStringLiteral("mnuAuthorS"))->trigger();
    testScreen(QStringLiteral("frmAuthor"))->allowClose = false;

    entry(QStringLiteral("mnuClose"))->trigger();

    // No message, because the report of a closed catalogue may appear only after it has really
    // been closed.
    QVERIFY(m_answerer->texts().isEmpty());
    QCOMPARE(CurrentCatalogue::instance().path(), path);
    QVERIFY(CurrentCatalogue::instance().sharedConnection());
    QVERIFY(m_main->windowTitle().startsWith(QStringLiteral("Tomekeep - Open Catalogue: ")));
    QVERIFY(testScreen(QStringLiteral("frmAuthor")));
    QVERIFY(testScreen(QStringLiteral("frmBookMaintenance")));
    // The refusal by one screen must leave the others loaded too, so closing may not unload
    // screens one by one until it meets the one that refuses.
    QCOMPARE(testScreen(QStringLiteral("frmBookMaintenance"))->unloads, 0);
}

void tst_shell::setReportConnections()
{
    openTestCatalogue();
    // Opening a catalogue does not create the report environment. It exists from
    // SetReportConnections() until releaseReportEnvironment().
    QVERIFY(!m_main->reportEnvironment());
    m_main->SetReportConnections();
    deTomekeep* first = m_main->reportEnvironment();
    QVERIFY(first);
    // Each of the four named connections must point at the catalogue that is open now; one left
    // out would make its report read from somewhere else.
    for (const char* connection : {"Tomekeep", "Report1Conn", "LabelConn", "LablesConn"})
        QCOMPARE(first->connectionString(connection), CurrentCatalogue::instance().connectionString());
    m_main->releaseReportEnvironment();
    QVERIFY(!m_main->reportEnvironment());
}

// ---- single instance ----------------------------------------------------------------------

void tst_shell::menuEntryDisabledWhileScreenOpen()
{
    openTestCatalogue();
    entry(QStringLiteral("mnuAuthorS"))->trigger();
    TestScreen* authors = testScreen(QStringLiteral("frmAuthor"));
    QVERIFY(authors);
    QVERIFY(authors->isVisible());
    // The disabled entry is what keeps the menu from loading the same screen twice.
    QVERIFY(!entry(QStringLiteral("mnuAuthorS"))->isEnabled());
    QCOMPARE(m_main->mdiArea()->activeSubWindow(), authors->subWindow());

    // Closed from its frame's close button.
    QPointer<QMdiSubWindow> frame = authors->subWindow();
    // Closing by the frame must end the same way as closing from inside the screen: the entry is
    // enabled at once, the frame is deleted a little later.
    frame->close();
    QVERIFY(entry(QStringLiteral("mnuAuthorS"))->isEnabled());
    QVERIFY(!m_main->screen(QStringLiteral("frmAuthor")));
    QTRY_VERIFY(!frame);

    // Opened again and closed from inside (its own Exit button).
    entry(QStringLiteral("mnuAuthorS"))->trigger();
    // Fetched again because reopening makes a new screen; the earlier pointer belongs to the one
    // just closed.
    authors = testScreen(QStringLiteral("frmAuthor"));
    QVERIFY(!entry(QStringLiteral("mnuAuthorS"))->isEnabled());
    frame = authors->subWindow();
    authors->close();
    // Read directly after close(), before events are processed: the screen's deletion waits for
    // the event loop, so its counter can still be looked at.
    QCOMPARE(authors->unloads, 1);
    QVERIFY(entry(QStringLiteral("mnuAuthorS"))->isEnabled());
    QTRY_VERIFY(!frame);

    // A refused close keeps the screen and its disabled entry.
    entry(QStringLiteral("mnuAuthorS"))->trigger();
    authors = testScreen(QStringLiteral("frmAuthor"));
    // The entry follows the screen and not the attempt to close it. After a refusal the screen is
    // still loaded, so the entry must stay disabled.
    authors->allowClose = false;
    authors->subWindow()->close();
    QVERIFY(authors->isVisible());
    QCOMPARE(authors->unloads, 0);
    QVERIFY(!entry(QStringLiteral("mnuAuthorS"))->isEnabled());
}

void tst_shell::toolbarBringsOpenScreenToFront()
{
    openTestCatalogue();
    entry(QStringLiteral("mnuAuthorS"))->trigger();
    TestScreen* authors = testScreen(QStringLiteral("frmAuthor"));
    // Puts the topics in front, so that bringing the authors forward is a change that can be seen.
    entry(QStringLiteral("mnuTopicS"))->trigger();
    QCOMPARE(m_main->mdiArea()->activeSubWindow(), testScreen(QStringLiteral("frmTopic"))->subWindow());

    m_main->toolbarButtonWidget(QStringLiteral("Author"))->click();

    // The same object as before: the button raised the loaded screen and did not replace it.
    QCOMPARE(testScreen(QStringLiteral("frmAuthor")), authors);
    QCOMPARE(m_main->mdiArea()->activeSubWindow(), authors->subWindow());
    QCOMPARE(m_main->mdiArea()->subWindowList().size(), 3); // books (hidden), authors, topics
    QVERIFY(!entry(QStringLiteral("mnuAuthorS"))->isEnabled());
    QVERIFY(m_answerer->texts().isEmpty());
}

void tst_shell::searchCommandStaysEnabled()
{
    openTestCatalogue();
    entry(QStringLiteral("mnuSearch"))->trigger();
    TestScreen* search = testScreen(QStringLiteral("frmSearch"));
    QVERIFY(search);
    // Unlike mnuAuthorS, this entry stays enabled while its screen is open. The command itself
    // therefore has to find the loaded screen and raise it, from the menu as well as from the
    // toolbar.
    QVERIFY(entry(QStringLiteral("mnuSearch"))->isEnabled());
    entry(QStringLiteral("mnuTopicS"))->trigger();
    entry(QStringLiteral("mnuSearch"))->trigger();
    QCOMPARE(testScreen(QStringLiteral("frmSearch")), search);
    QCOMPARE(m_main->mdiArea()->activeSubWindow(), search->subWindow());
    m_main->toolbarButtonWidget(QStringLiteral("Search"))->click();
    QCOMPARE(testScreen(QStringLiteral("frmSearch")), search);
}

void tst_shell::listBooksEntriesFollowTheirScreens_data()
{
    // Each row names one screen three ways: its key in the List Books drop-down, its menu entry
    // and its window. The last column chooses which of the two commands opens it.
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("menuEntry");
    QTest::addColumn<QString>("windowName");
    QTest::addColumn<bool>("fromMenu");
    QTest::newRow("ByTopic from toolbar") << "ByTopic"
                                          << "mnuTopicSrch"
                                          << "frmTopicBook" << false;
    QTest::newRow("ByAuthor from toolbar") << "ByAuthor"
                                           << "mnuAuthorSrch"
                                           << "frmAuthorBook" << false;
    QTest::newRow("CompleteCat from toolbar") << "CompleteCat"
                                              << "mnuBookList"
                                              << "frmBookListing" << false;
    QTest::newRow("ByTopic from menu") << "ByTopic"
                                       << "mnuTopicSrch"
                                       << "frmTopicBook" << true;
    QTest::newRow("CompleteCat from menu") << "CompleteCat"
                                           << "mnuBookList"
                                           << "frmBookListing" << true;
}

void tst_shell::listBooksEntriesFollowTheirScreens()
{
    QFETCH(QString, key);
    QFETCH(QString, menuEntry);
    QFETCH(QString, windowName);
    QFETCH(bool, fromMenu);
    openTestCatalogue();
    if (fromMenu)
        entry(menuEntry)->trigger();
    else
        m_main->buttonMenuEntry(key)->trigger();
    QVERIFY(testScreen(windowName));
    // Both ways to the screen are disabled together, whichever of them was used to open it.
    QVERIFY(!m_main->buttonMenuEntry(key)->isEnabled());
    QVERIFY(!entry(menuEntry)->isEnabled());
    // The other entries are untouched.
    int enabled = 0;
    // Each bool counts as 0 or 1. Of the three drop-down entries one is disabled by its open
    // screen, so the sum must be 2.
    for (const char* other : {"ByAuthor", "ByTopic", "CompleteCat"})
        enabled += m_main->buttonMenuEntry(other)->isEnabled();
    QCOMPARE(enabled, 2);

    // Closing the screen must release both entries again, not only the one that was used.
    testScreen(windowName)->close();
    QVERIFY(m_main->buttonMenuEntry(key)->isEnabled());
    QVERIFY(entry(menuEntry)->isEnabled());
}

void tst_shell::reportEntriesRunTheirCommand()
{
    openTestCatalogue();
    QStringList ran;
    // Each handler only notes its own name and opens nothing. The pointer to the name is captured
    // by value, since the loop variable changes with each pass; the list is captured by reference.
    for (const char* command : {"mnuRepTitleOrder", "mnuRepAuthorOrder", "mnuRepTopicOrder"})
        m_main->setCommandHandler(command, [&ran, command](MDIForm1&) { ran << command; });

    m_main->buttonMenuEntry(QStringLiteral("AuthorRep"))->trigger();
    entry(QStringLiteral("mnuRepTopicOrder"))->trigger();
    // The drop-down entry AuthorRep and the menu entry mnuRepAuthorOrder lead to one command,
    // which is why the menu's name appears here for a click in the drop-down.
    QCOMPARE(ran, QStringList({"mnuRepAuthorOrder", "mnuRepTopicOrder"}));
    // A listing disables its own entries once its window is open: a command that opened
    // nothing leaves them enabled.
    QVERIFY(m_main->buttonMenuEntry(QStringLiteral("AuthorRep"))->isEnabled());
    QVERIFY(m_main->buttonMenuEntry(QStringLiteral("TopicRep"))->isEnabled());
    QVERIFY(entry(QStringLiteral("mnuRepAuthorOrder"))->isEnabled());
    // The button's face does nothing while a catalogue is open.
    m_main->toolbarButtonWidget(QStringLiteral("Reports"))->click();
    QCOMPARE(ran.size(), 2);
    QVERIFY(m_answerer->texts().isEmpty());
}

void tst_shell::toolbarErrorMessage()
{
    openTestCatalogue();
    m_main->setScreenFactory(QStringLiteral("frmAuthor"), []() -> std::unique_ptr<ChildWindow> {
        throw std::runtime_error("screen failed to load");
    });
    m_main->toolbarButtonWidget(QStringLiteral("Author"))->click();
    // The user sees this fixed text and not the text of the exception. The exception must end in
    // the toolbar command and not travel on into Qt's event handling.
    QCOMPARE(m_answerer->texts(), QStringList{QStringLiteral("The code failed at line 0")});
    QCOMPARE(m_answerer->shown().constFirst().icon, QMessageBox::Critical);
    QCOMPARE(m_answerer->shown().constFirst().title, QStringLiteral("Tomekeep"));
    // The failed load leaves no half-made screen behind, and the menu entry stays enabled so that
    // the command can be tried again.
    QVERIFY(!m_main->screen(QStringLiteral("frmAuthor")));
    QVERIFY(entry(QStringLiteral("mnuAuthorS"))->isEnabled());
}

void tst_shell::activateHookRunsOnEachActivation()
{
    openTestCatalogue();
    entry(QStringLiteral("mnuAuthorS"))->trigger();
    TestScreen* authors = testScreen(QStringLiteral("frmAuthor"));
    QCOMPARE(authors->activations, 1);
    entry(QStringLiteral("mnuTopicS"))->trigger();
    TestScreen* topics = testScreen(QStringLiteral("frmTopic"));
    QCOMPARE(topics->activations, 1);
    // Coming back to the authors counts as a new activation. Repeating the call while they are
    // already in front, as done next, must not count.
    m_main->mdiArea()->setActiveSubWindow(authors->subWindow());
    QCOMPARE(authors->activations, 2);
    m_main->mdiArea()->setActiveSubWindow(authors->subWindow());
    QCOMPARE(authors->activations, 2);
    QCOMPARE(topics->activations, 1);
    // Loaded hidden: no activation until it is shown.
    TestScreen* books = testScreen(QStringLiteral("frmBookMaintenance"));
    // The open loads this screen without showing it, so its hook must not have run yet; the
    // toolbar button then shows it and the count goes to 1.
    QCOMPARE(books->activations, 0);
    m_main->toolbarButtonWidget(QStringLiteral("Book"))->click();
    QCOMPARE(books->activations, 1);
}

// ---- exit ---------------------------------------------------------------------------------

void tst_shell::exitCancelledWhenChildRefuses()
{
    openTestCatalogue();
    entry(QStringLiteral("mnuAuthorS"))->trigger();
    entry(QStringLiteral("mnuTopicS"))->trigger();
    // Only the last screen opened refuses, so the two others, which would agree, show whether they
    // were unloaded too early.
    testScreen(QStringLiteral("frmTopic"))->allowClose = false;

    entry(QStringLiteral("mnuExit"))->trigger();
    QVERIFY(m_main->isVisible());
    for (const char* name : {"frmBookMaintenance", "frmAuthor", "frmTopic"}) {
        QVERIFY2(testScreen(name), name);
        // Exit has to learn that each screen agrees before it unloads one; otherwise the window
        // would stay open with part of its screens gone.
        QCOMPARE(testScreen(name)->unloads, 0);
    }

    // The toolbar's Exit button must respect the same refusal as the menu entry.
    m_main->toolbarButtonWidget(QStringLiteral("Exit"))->click();
    QVERIFY(m_main->isVisible());
    QVERIFY(testScreen(QStringLiteral("frmAuthor")));
}

void tst_shell::exitClosesEveryChild()
{
    openTestCatalogue();
    entry(QStringLiteral("mnuAuthorS"))->trigger();
    // The screens are destroyed by the exit, so they are held by QPointer, which turns null at
    // that moment.
    QList<QPointer<TestScreen>> loaded{testScreen(QStringLiteral("frmBookMaintenance")),
                                       testScreen(QStringLiteral("frmAuthor"))};
    QList<int> checks;
    // Notes, at the moment a screen unloads, how often it has been asked whether it may close. A
    // value of 2 would mean that the user was asked a second time while the screens were being
    // closed.
    for (const auto& screen : loaded)
        connect(screen, &ChildWindow::unloaded, this, [&checks, screen] { checks << screen->closeChecks; });

    entry(QStringLiteral("mnuExit"))->trigger();

    QVERIFY(!m_main->isVisible());
    QCOMPARE(checks, QList<int>({1, 1})); // each asked once, then closed
    QVERIFY(m_main->screens().isEmpty());
    for (const auto& screen : loaded)
        QTRY_VERIFY(!screen);
}

void tst_shell::windowCommands()
{
    openTestCatalogue();
    entry(QStringLiteral("mnuAuthorS"))->trigger();
    entry(QStringLiteral("mnuTopicS"))->trigger();
    QMdiSubWindow* authors = testScreen(QStringLiteral("frmAuthor"))->subWindow();
    QMdiSubWindow* topics = testScreen(QStringLiteral("frmTopic"))->subWindow();

    entry(QStringLiteral("mnuTileVertically"))->trigger();
    // Tiled vertically, the windows stand side by side: equal tops and no overlap from left to
    // right. Either may be the left one, so both orders are accepted.
    QCOMPARE(authors->geometry().top(), topics->geometry().top());
    QVERIFY(authors->geometry().right() < topics->geometry().left() ||
            topics->geometry().right() < authors->geometry().left());
    entry(QStringLiteral("mnuTileHorizontally"))->trigger();
    // Tiled horizontally, they lie one above the other: equal left edges and no overlap from top
    // to bottom, again in either order.
    QCOMPARE(authors->geometry().left(), topics->geometry().left());
    QVERIFY(authors->geometry().bottom() < topics->geometry().top() ||
            topics->geometry().bottom() < authors->geometry().top());

    // A screen whose layout needs more room than its share keeps that room.
    const int needed = m_main->findChild<QMdiArea*>()->viewport()->height() * 3 / 4;
    // Two visible windows would each get about half the height. The child asks for three quarters:
    // in an area 600 high the share would be 300 but the need is 450, so equal tiling alone would
    // cut the screen short.
    auto* tall = new QWidget(testScreen(QStringLiteral("frmTopic")));
    tall->setMinimumHeight(needed);
    (new QVBoxLayout(testScreen(QStringLiteral("frmTopic"))))->addWidget(tall);
    // Lets the new layout pass its minimum size on before the windows are tiled again.
    QApplication::processEvents();
    entry(QStringLiteral("mnuTileHorizontally"))->trigger();
    QApplication::processEvents();
    QVERIFY(testScreen(QStringLiteral("frmTopic"))->height() >= needed);
    // Takes the extra height away again, so that the steps below work with ordinary screens.
    delete tall;

    // The window list names the visible windows, the hidden book screen not.
    QMenu* list = m_main->menu(QStringLiteral("mnuListWindows"));
    // The list is filled when the menu is about to show. The test does not open the menu, so it
    // sends the signal itself.
    emit list->aboutToShow();
    QStringList titles;
    for (QAction* item : list->actions())
        titles << item->text();
    // Numbers are given to visible windows only, so the hidden book screen leaves no gap before 1
    // and 2. The ampersand makes the digit the entry's access key.
    QCOMPARE(titles, QStringList({"&1 frmAuthor caption", "&2 frmTopic caption"}));

    entry(QStringLiteral("mnuMinimise"))->trigger();
    QVERIFY(authors->isMinimized());
    QVERIFY(topics->isMinimized());
    // Minimising a hidden window would make it appear as an icon, so the command has to pass over
    // the book screen.
    QVERIFY(!testScreen(QStringLiteral("frmBookMaintenance"))->isVisible());
    entry(QStringLiteral("mnuArrangeIcons"))->trigger();
    // Arranged icons stand in one row: the same bottom edge and no overlap.
    QCOMPARE(authors->geometry().bottom(), topics->geometry().bottom());
    QVERIFY(!authors->geometry().intersects(topics->geometry()));
    entry(QStringLiteral("mnuCascade"))->trigger();
    QVERIFY(m_answerer->texts().isEmpty());
}

// ---- key filters --------------------------------------------------------------------------

void tst_shell::digitKeyFilter_data()
{
    // The filter takes the code of a typed character and returns the code to use; 0 means that the
    // key is dropped.
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("result");
    // The codes 8, 9 and 13 are not digits but must pass unchanged, or a numeric box could not be
    // corrected, left or confirmed.
    QTest::newRow("Backspace") << 8 << 8;
    QTest::newRow("Tab") << 9 << 9;
    QTest::newRow("Enter") << 13 << 13;
    QTest::newRow("NUL") << 0 << 0;
    QTest::newRow("0") << int('0') << int('0');
    QTest::newRow("7") << int('7') << int('7');
    QTest::newRow("9") << int('9') << int('9');
    // In ASCII the digits run from 48 to 57. The slash is 47 and the colon 58, so these two rows
    // catch a range that is one too wide at either end.
    QTest::newRow("/") << int('/') << 0;
    QTest::newRow(":") << int(':') << 0;
    QTest::newRow(".") << int('.') << 0;
    QTest::newRow("-") << int('-') << 0;
    QTest::newRow("space") << int(' ') << 0;
    QTest::newRow("a") << int('a') << 0;
    // A character beyond ASCII, to show that codes above 127 are dropped as well.
    QTest::newRow("pound") << 0xA3 << 0;
}

void tst_shell::digitKeyFilter()
{
    QFETCH(int, key);
    QFETCH(int, result);
    QCOMPARE(DigitKeyFilter(key), result);
}

void tst_shell::keyFilterOnTextBox_data()
{
    QTest::addColumn<bool>("price");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected");
    // The digit filter drops the letter, the point, the minus sign and the colon and keeps the
    // rest in order: "1a2.-3:" becomes "123".
    QTest::newRow("digits") << false << "1a2.-3:"
                            << "123";
    // The price filter lets the decimal point through and drops only the x, so "12.5x0" becomes
    // "12.50".
    QTest::newRow("price") << true << "12.5x0"
                           << "12.50";
}

void tst_shell::keyFilterOnTextBox()
{
    QFETCH(bool, price);
    QFETCH(QString, typed);
    QFETCH(QString, expected);
    QLineEdit box;
    // Both filters are wrapped in KeyFilter so that the two branches of the conditional have the
    // same type.
    installKeyFilter(&box, price ? KeyFilter(priceKeyFilter) : KeyFilter(DigitKeyFilter));
    QTest::keyClicks(&box, typed);
    QCOMPARE(box.text(), expected);
    // Editing keys must pass either filter. For "123", Backspace at the end leaves "12"; then Home
    // and Delete remove the first character and leave "2". For "12.50" the steps give "12.5" and
    // "2.5".
    QTest::keyClick(&box, Qt::Key_Backspace);
    QCOMPARE(box.text(), expected.chopped(1));
    QTest::keyClick(&box, Qt::Key_Home);
    QTest::keyClick(&box, Qt::Key_Delete);
    QCOMPARE(box.text(), expected.chopped(1).mid(1));
}

QTEST_MAIN(tst_shell)
#include "tst_shell.moc"
