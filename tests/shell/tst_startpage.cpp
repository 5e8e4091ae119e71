/*
 * Drives the main window through its menus, start page buttons and dialogs, and checks which
 * catalogue ends up open and what is kept in the recent list and the settings. A test gets a fresh
 * temporary folder, main window and dialog answerer from init(), and cleanup() takes them down in
 * a fixed order. Folder choices are queued on the answerer before the command that asks for them,
 * because the dialog runs inside that command. The recent list, the reopen setting and the current
 * catalogue belong to the process and not to a test, so they have to be reset between tests.
 */
#include "ShellTestSupport.h"
#include "TestSupport.h"

#include "CatalogueFile.h"
#include "MDIForm1.h"
#include "RecentCatalogues.h"
#include "StartPage.h"
#include "store/CurrentCatalogue.h"

#include <QCheckBox>
#include <QCommandLinkButton>
#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

// The start page of the empty frame, New Catalogue, Open Recent and what is remembered
// between starts.
class tst_startpage final : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls initTestCase() once, and init() and cleanup() around every test slot below.
    void initTestCase();
    void init();
    void cleanup();

    void startPageShownOnlyWithoutCatalogue();
    void recentListKeepsTheNewestEight();
    void openRecentGreysMissingCatalogues();
    void openRecentSwitchesCatalogue();
    void openRecentKeepsCatalogueWhenWindowRefuses();
    void newCatalogueInChosenFolder();
    void newCatalogueRefusesFolderWithCatalogue();
    void newCatalogueCancelledMakesNothing();
    void startPageButtonsRunTheirCommands();
    void reopenAtStart();
    void screenPlaceRememberedPerCatalogue();
    void frameGeometryKeptBetweenStarts();

private:
    // `folder` is relative to the temporary folder and is created when needed; "a" gives
    // a/Tomekeep2000.mdb. The file name is fixed, so two catalogues in one test need two folders.
    // `name` is what the window title shows once the catalogue is open.
    QString makeCatalogue(const QString& folder,
                          const QString& name = QStringLiteral("Test Collection")) const;
    QMenu* recentMenu() const;
    StartPage* startPage() const { return m_main->startPage(); }

    // Members are destroyed from the last to the first, which is the order cleanup() uses too:
    // answerer, window, folder.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<MDIForm1> m_main;
    std::unique_ptr<DialogAnswerer> m_answerer;
};

void tst_startpage::initTestCase()
{
    TestSupport::initEnvironment();
}

void tst_startpage::init()
{
    // Both outlive a window. Entries left by the test before would shift the numbers of the recent
    // buttons and menu entries, and reopenAtStart() expects to find the setting off.
    RecentCatalogues::clear();
    RecentCatalogues::setReopenAtStart(false);
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_main = std::make_unique<MDIForm1>();
    m_main->setScreenFactory(QStringLiteral("frmAuthor"),
                             [] { return std::make_unique<TestScreen>(QStringLiteral("frmAuthor")); });
    m_main->setScreenFactory(QStringLiteral("frmBookMaintenance"), [] {
        return std::make_unique<TestScreen>(QStringLiteral("frmBookMaintenance"));
    });
    m_main->show();
    // Sizes and sub window places are compared later, so the window has to be on screen before a
    // test begins.
    QVERIFY(QTest::qWaitForWindowExposed(m_main.get()));
    m_answerer = std::make_unique<DialogAnswerer>();
}

void tst_startpage::cleanup()
{
    m_answerer.reset();
    // The window is null when init() returned at its check of the folder. The screens are not
    // closed with close(), since a test that failed halfway may leave one behind that still
    // refuses.
    if (m_main) {
        for (ChildWindow* screen : m_main->screens())
            screen->closeWithoutAsking();
    }
    m_main.reset();
    CatalogueFile::close();
    // The folder goes last: QTemporaryDir deletes its files with it, and the catalogue inside must
    // be closed by then.
    m_dir.reset();
}

QString tst_startpage::makeCatalogue(const QString& folder, const QString& name) const
{
    QDir(m_dir->path()).mkpath(folder);
    QTemporaryDir* dir = m_dir.get();
    return makeTestCatalogue(*dir, folder + QStringLiteral("/Tomekeep2000.mdb"), name);
}

// Emits by hand the signal Qt sends before a menu opens, so the window can bring its entries up to
// date without the menu popping up. Call it after the recent list or the files have changed;
// entries fetched earlier may be out of date.
QMenu* tst_startpage::recentMenu() const
{
    QMenu* menu = m_main->menu(QStringLiteral("mnuOpenRecent"));
    emit menu->aboutToShow();
    return menu;
}

// Start-up shows the main window and nothing else: the start page is the area's background,
// not a window, and goes while a catalogue is open.
void tst_startpage::startPageShownOnlyWithoutCatalogue()
{
    QVERIFY(startPage()->isVisible());
    QVERIFY(m_main->mdiArea()->subWindowList().isEmpty());
    // The sub windows of a QMdiArea lie on its viewport, so a page that serves as background has
    // to be a child of the viewport and fill it.
    QCOMPARE(startPage()->parentWidget(), m_main->mdiArea()->viewport());
    QCOMPARE(startPage()->size(), m_main->mdiArea()->viewport()->size());

    const QString path = makeCatalogue(QStringLiteral("a"));
    QVERIFY(m_main->openCatalogueFile(path));
    QVERIFY(!startPage()->isVisible());

    m_main->closeCatalogue();
    QVERIFY(startPage()->isVisible());
    // The catalogue just closed is the first of the recent ones (kept once the open is done).
    QTRY_VERIFY(startPage()->findChild<QPushButton*>(QStringLiteral("cmdRecent1")));
    auto* first = TestSupport::requiredChild<QPushButton>(startPage(), QStringLiteral("cmdRecent1"));
    // Paths are kept with forward slashes and shown with the platform's own separators, hence the
    // conversion.
    QVERIFY(first->text().contains(QDir::toNativeSeparators(path)));
    QVERIFY(first->isEnabled());
}

void tst_startpage::recentListKeepsTheNewestEight()
{
    // Ten paths go in, c1 first. The newest leads and eight stay, so c10 down to c3 are expected
    // and c1 and c2 have dropped out. None of these files exists: the list keeps paths without
    // looking for the files.
    for (int i = 1; i <= 10; ++i)
        RecentCatalogues::add(m_dir->filePath(QStringLiteral("c%1/Tomekeep2000.mdb").arg(i)));
    QStringList expected;
    for (int i = 10; i >= 3; --i)
        expected << m_dir->filePath(QStringLiteral("c%1/Tomekeep2000.mdb").arg(i));
    QCOMPARE(RecentCatalogues::list(), expected);

    // Opened again, a catalogue moves to the top once.
    RecentCatalogues::add(m_dir->filePath(QStringLiteral("c5/Tomekeep2000.mdb")));
    // c5 was already among the eight, so adding it again must neither lengthen the list nor push
    // another path out. The count of 1 shows that its old place was given up.
    const QStringList again = RecentCatalogues::list();
    QCOMPARE(again.size(), RecentCatalogues::kept);
    QCOMPARE(again.constFirst(), m_dir->filePath(QStringLiteral("c5/Tomekeep2000.mdb")));
    QCOMPARE(again.count(m_dir->filePath(QStringLiteral("c5/Tomekeep2000.mdb"))), 1);
}

void tst_startpage::openRecentGreysMissingCatalogues()
{
    const QString kept = makeCatalogue(QStringLiteral("kept"));
    const QString gone = makeCatalogue(QStringLiteral("gone"));
    // The one added last comes first: `gone` becomes entry 1 and `kept` entry 2.
    RecentCatalogues::add(kept);
    RecentCatalogues::add(gone);
    QVERIFY(QFile::remove(gone));

    // Fetched after the file was removed, so that the entries show the state of the disk now.
    QMenu* menu = recentMenu();
    auto* first = menu->findChild<QAction*>(QStringLiteral("mnuRecent1"));
    auto* second = menu->findChild<QAction*>(QStringLiteral("mnuRecent2"));
    QVERIFY(first && second);
    QVERIFY(!first->isEnabled());
    QVERIFY(first->text().contains(QDir::toNativeSeparators(gone)));
    QVERIFY(first->text().contains(QStringLiteral("(missing)")));
    QVERIFY(second->isEnabled());
    QVERIFY(second->text().contains(QDir::toNativeSeparators(kept)));

    m_main->closeCatalogue(); // nothing open: asks for a catalogue
    // Drops the messages so far, so that the check of the texts below sees those of this opening
    // alone.
    m_answerer->clear();
    second->trigger();
    QCOMPARE(CurrentCatalogue::instance().path(), kept);
    QCOMPARE(m_main->windowTitle(), QStringLiteral("Tomekeep - Open Catalogue: Test Collection"));
    // The list is brought up to date some time after the open, so this waits. The start page check
    // below depends on the new order.
    QTRY_COMPARE(RecentCatalogues::list().value(0), kept);
    // Opened from the list without the Open screen's success message.
    QVERIFY(!m_answerer->texts().contains(QStringLiteral("Tomekeep Sucessfully opened")));

    // The start page shows the same list the same way.
    m_main->closeCatalogue();
    // Opening `kept` moved it ahead of `gone`, so the missing catalogue is now the second button,
    // though it was the first menu entry before.
    auto* missing = TestSupport::requiredChild<QPushButton>(startPage(), QStringLiteral("cmdRecent2"));
    QVERIFY(!missing->isEnabled());
    QVERIFY(missing->text().contains(QDir::toNativeSeparators(gone)));
}

void tst_startpage::openRecentSwitchesCatalogue()
{
    const QString first = makeCatalogue(QStringLiteral("first"), QStringLiteral("First"));
    const QString second = makeCatalogue(QStringLiteral("second"), QStringLiteral("Second"));
    // Opened in this order, `first` is the current catalogue and `second` is entry 2 of the menu.
    QVERIFY(m_main->openCatalogueFile(second));
    QVERIFY(m_main->openCatalogueFile(first));
    m_main->showScreen(QStringLiteral("frmAuthor"));
    // Waits until both opens have reached the list; a menu fetched earlier could lack the entry
    // triggered next.
    QTRY_COMPARE(RecentCatalogues::list(), QStringList({first, second}));

    recentMenu()->findChild<QAction*>(QStringLiteral("mnuRecent2"))->trigger();
    QCOMPARE(CurrentCatalogue::instance().path(), second);
    QCOMPARE(m_main->windowTitle(), QStringLiteral("Tomekeep - Open Catalogue: Second"));
    // The author screen was opened on the first catalogue and must not stay on with the data of
    // another.
    QVERIFY(!m_main->screen(QStringLiteral("frmAuthor")));
}

void tst_startpage::openRecentKeepsCatalogueWhenWindowRefuses()
{
    const QString first = makeCatalogue(QStringLiteral("first"));
    const QString second = makeCatalogue(QStringLiteral("second"));
    RecentCatalogues::add(second);
    QVERIFY(m_main->openCatalogueFile(first));
    auto* author = qobject_cast<TestScreen*>(m_main->showScreen(QStringLiteral("frmAuthor")));
    QVERIFY(author);
    // From here the screen refuses to close. Switching catalogues needs it closed, so the open
    // below has to fail as a whole: the path stays that of the first catalogue and the screen
    // stays up.
    author->allowClose = false;

    QVERIFY(!m_main->openCatalogueFile(second));
    QCOMPARE(CurrentCatalogue::instance().path(), first);
    QVERIFY(m_main->screen(QStringLiteral("frmAuthor")));
    // Lets the screen go again before cleanup() takes the window down.
    author->allowClose = true;
}

void tst_startpage::newCatalogueInChosenFolder()
{
    // The folder's name matters: the new catalogue is named after it, as the window title below
    // shows.
    const QString folder = m_dir->filePath(QStringLiteral("Poetry"));
    QVERIFY(QDir().mkpath(folder));
    // Queued before the trigger, because trigger() returns only when the command and its folder
    // dialog are done.
    m_answerer->queueFile(folder);
    m_main->menuEntry(QStringLiteral("mnuNewCatalogue"))->trigger();

    const QString made = QDir(folder).filePath(QStringLiteral("Tomekeep2000.mdb"));
    QVERIFY(QFile::exists(made));
    QCOMPARE(CurrentCatalogue::instance().path(), made);
    QCOMPARE(m_main->windowTitle(), QStringLiteral("Tomekeep - Open Catalogue: Poetry"));
    QTRY_COMPARE(RecentCatalogues::list().value(0), made);
    // An empty catalogue, as the one installed beside the program: no books, the one publisher.
    const std::unique_ptr<Connection> connection =
        std::make_unique<Connection>(CurrentCatalogue::connectionStringFor(made));
    // Reads the file through a connection of the test's own. The queries are declared after it and
    // are therefore destroyed before it, as Qt's SQL classes want.
    connection->open();
    QSqlQuery books = connection->select(QStringLiteral("select count(*) from tblBook"));
    QVERIFY(books.next());
    QCOMPARE(books.value(0).toInt(), 0);
    QSqlQuery publishers = connection->select(QStringLiteral("select PublisherName from tblPublisher"));
    QVERIFY(publishers.next());
    QCOMPARE(publishers.value(0).toString(), QStringLiteral("UnKnown"));
}

void tst_startpage::newCatalogueRefusesFolderWithCatalogue()
{
    const QString taken = makeCatalogue(QStringLiteral("taken"));
    // Compared again at the end, to show that the refused folder's catalogue was not written to.
    const QByteArray before = TestSupport::fileChecksum(taken);
    const QString free = m_dir->filePath(QStringLiteral("free"));
    QVERIFY(QDir().mkpath(free));
    // Two answers for one command: the taken folder is refused with a message, the question comes
    // again, and the free folder is accepted.
    m_answerer->queueFile(QFileInfo(taken).absolutePath());
    m_answerer->queueFile(free);
    m_main->newCatalogue();

    QVERIFY(m_answerer->texts().constFirst().startsWith(
        QStringLiteral("The folder %1 holds a catalogue already.")
            .arg(QDir::toNativeSeparators(QFileInfo(taken).absolutePath()))));
    QCOMPARE(TestSupport::fileChecksum(taken), before);
    QCOMPARE(CurrentCatalogue::instance().path(), QDir(free).filePath(QStringLiteral("Tomekeep2000.mdb")));
}

void tst_startpage::newCatalogueCancelledMakesNothing()
{
    m_main->newCatalogue(); // no folder queued: the dialog is cancelled
    QVERIFY(!CurrentCatalogue::instance().isOpen());
    QVERIFY(m_answerer->texts().isEmpty());
    // init() emptied the list, so an entry here could come only from the cancelled command.
    QVERIFY(RecentCatalogues::list().isEmpty());
}

void tst_startpage::startPageButtonsRunTheirCommands()
{
    auto* open = TestSupport::requiredChild<QCommandLinkButton>(startPage(), QStringLiteral("cmdStartOpen"));
    open->click();
    QVERIFY(m_main->screen(QStringLiteral("frmOpen")));
    // Closed before the next command, which opens a catalogue of its own.
    m_main->screen(QStringLiteral("frmOpen"))->close();

    const QString folder = m_dir->filePath(QStringLiteral("fresh"));
    QVERIFY(QDir().mkpath(folder));
    m_answerer->queueFile(folder);
    TestSupport::requiredChild<QCommandLinkButton>(startPage(), QStringLiteral("cmdStartNew"))->click();
    QCOMPARE(CurrentCatalogue::instance().path(), QDir(folder).filePath(QStringLiteral("Tomekeep2000.mdb")));

    // Import: a Jet file as File > Import does it; books from a CSV file into a new catalogue.
    auto* import =
        TestSupport::requiredChild<QCommandLinkButton>(startPage(), QStringLiteral("cmdStartImport"));
    // Compares the action itself and not its text: the button's menu must hold the very entry of
    // the File menu, so both run the same command.
    QVERIFY(import->menu()->actions().contains(m_main->menuEntry(QStringLiteral("mnuImportJet"))));
    bool imported = false;
    // Replaces the real import by one that just notes the call, so no CSV file is needed. The
    // handler refers to a local variable and must not run after this test has returned.
    m_main->setCommandHandler(QStringLiteral("mnuImportBooksCsv"),
                              [&imported](MDIForm1&) { imported = true; });
    const QString forBooks = m_dir->filePath(QStringLiteral("for-books"));
    QVERIFY(QDir().mkpath(forBooks));
    // The start page is hidden by now, as the catalogue made above is open, but its menu's action
    // still runs when triggered.
    m_answerer->queueFile(forBooks);
    import->menu()->findChild<QAction*>(QStringLiteral("mnuStartImportBooksCsv"))->trigger();
    // Both must hold: the new catalogue is the current one, and the import command was run after
    // the folder was chosen.
    QCOMPARE(CurrentCatalogue::instance().path(),
             QDir(forBooks).filePath(QStringLiteral("Tomekeep2000.mdb")));
    QVERIFY(imported);
    // Looked up but not clicked: this checks that the button is there, not what it does.
    TestSupport::requiredChild<QCommandLinkButton>(startPage(), QStringLiteral("cmdStartDemo"));
}

void tst_startpage::reopenAtStart()
{
    const QString path = makeCatalogue(QStringLiteral("last"));
    RecentCatalogues::add(path);
    // Off until the user turns it on.
    QVERIFY(!RecentCatalogues::reopenAtStart());
    QVERIFY(RecentCatalogues::toReopen().isEmpty());

    auto* box = TestSupport::requiredChild<QCheckBox>(startPage(), QStringLiteral("chkReopenLast"));
    QVERIFY(!box->isChecked());
    // One setting has three faces: the check box, the menu entry and RecentCatalogues. It is
    // switched on by the box here and off by the menu entry below, and the others must follow both
    // times.
    box->click();
    QVERIFY(RecentCatalogues::reopenAtStart());
    QVERIFY(m_main->menuEntry(QStringLiteral("mnuReopenLast"))->isChecked());
    QCOMPARE(RecentCatalogues::toReopen(), path);

    // The newest catalogue gone: nothing is opened rather than an error at start.
    QVERIFY(QFile::remove(path));
    // The setting is still on here; the empty path comes from the missing file alone.
    QVERIFY(RecentCatalogues::toReopen().isEmpty());

    // The entry is checked at this point, so triggering it switches the setting off.
    m_main->menuEntry(QStringLiteral("mnuReopenLast"))->trigger();
    QVERIFY(!RecentCatalogues::reopenAtStart());
    QVERIFY(!box->isChecked());
}

void tst_startpage::screenPlaceRememberedPerCatalogue()
{
    const QString first = makeCatalogue(QStringLiteral("first"));
    const QString second = makeCatalogue(QStringLiteral("second"));
    const QRect place(140, 90, 360, 240);

    QVERIFY(m_main->openCatalogueFile(first));
    ChildWindow* author = m_main->showScreen(QStringLiteral("frmAuthor"));
    QVERIFY(author && author->subWindow());
    author->subWindow()->setGeometry(place);
    author->close();
    // A closed screen may take a turn of the event loop to disappear. Without the wait, the next
    // showScreen() could hand back the old window, whose place would match without having been
    // stored.
    QTRY_VERIFY(!m_main->screen(QStringLiteral("frmAuthor")));

    author = m_main->showScreen(QStringLiteral("frmAuthor"));
    QCOMPARE(author->subWindow()->geometry(), place);
    author->close();

    // Another catalogue has places of its own.
    QVERIFY(m_main->openCatalogueFile(second));
    author = m_main->showScreen(QStringLiteral("frmAuthor"));
    // Just different from the stored place, as where a screen without one is put is up to the
    // window.
    QVERIFY(author->subWindow()->geometry() != place);
    author->close();

    // A place beyond the area (kept on a larger screen) comes back inside it.
    QVERIFY(m_main->openCatalogueFile(first));
    author = m_main->showScreen(QStringLiteral("frmAuthor"));
    // Keeps the size of `place` and moves the corner far outside the area, as if it had been
    // stored on a larger screen.
    author->subWindow()->setGeometry(QRect(QPoint(4000, 3000), place.size()));
    author->close();
    author = m_main->showScreen(QStringLiteral("frmAuthor"));
    // Sub window geometry is relative to the viewport, so the two can be compared directly. The
    // corner alone has to be inside; the rest of the window may reach beyond.
    const QRect area = m_main->mdiArea()->viewport()->rect();
    QVERIFY(area.contains(author->subWindow()->geometry().topLeft()));
}

void tst_startpage::frameGeometryKeptBetweenStarts()
{
    const QRect wanted(60, 50, 900, 640);
    m_main->setGeometry(wanted);
    // The window system may apply a geometry late; closing before it has arrived would store the
    // old one.
    QTRY_COMPARE(m_main->geometry(), wanted);
    QVERIFY(m_main->close());
    // The new window is built before the assignment destroys the old one, so the geometry must
    // have been stored by the time close() returned. It is read back without show(), so
    // construction has to restore it.
    m_main = std::make_unique<MDIForm1>();
    QCOMPARE(m_main->size(), wanted.size());
    QCOMPARE(m_main->geometry().topLeft(), wanted.topLeft());
}

QTEST_MAIN(tst_startpage)
#include "tst_startpage.moc"
