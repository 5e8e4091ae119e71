/*
 * Drives a real main window through opening a temporary catalogue, then compares what the book
 * screen and the book list show with what the database holds at that moment. init() gives each
 * test a new catalogue of three books and a new window; the open goes through the open screen's
 * path box and button, or through openAtStart(). make() then changes the catalogue, and
 * listedTitles() is held against storedTitles(). Messages are answered and recorded by m_answerer,
 * which a test drops first when it needs a ModalAnswerer of its own. cleanup() closes the screens,
 * the window and the catalogue, in that order.
 */
#include "ShellTestSupport.h"
#include "TestSupport.h"

#include "CatalogueFile.h"
#include "MDIForm1.h"
#include "books/frmBookMaintenance.h"
#include "data/DataCombo.h"
#include "data/DataControl.h"
#include "prompts/Prompts.h"
#include "search/BookListModel.h"
#include "store/ConnectionPool.h"
#include "store/CurrentCatalogue.h"
#include "store/Schema.h"
#include "window/ChildWindow.h"
#include "window/MessageBox.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>
#include <QTreeView>

#include <utility>

// The book screen and the book list read their rows while a catalogue is opened; what they
// show must still be the catalogue as it is when they open.
class tst_openreads final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        TestSupport::initEnvironment();
        // QtTest calls initTestCase() once, before the first init(), so the setting is in place
        // before a main window is made.
        Prompts::setAll(false);
    }
    void init();
    void cleanup();

    void listShowsTheCatalogueAsItIsWhenOpened_data();
    void listShowsTheCatalogueAsItIsWhenOpened();
    void bookScreenShowsAChangeMadeBeforeItLoads();
    void bookScreenReadsNothingWhileTheOpensMessageWaits();
    void damagedCatalogueLeavesNoBookScreen_data();
    void damagedCatalogueLeavesNoBookScreen();
    void compactionRightAfterTheOpenFindsTheFileFree();
    void laterReadsBorrowTheConnectionsOfTheOpensReads();
    void olderCatalogueIsUpgradedBeforeItsReads_data();
    void olderCatalogueIsUpgradedBeforeItsReads();

private:
    // The ways make() can alter the catalogue between the open and the listing. The data rows pair
    // each value with the number of books that must be left.
    enum class Change
    {
        None,
        AddedThroughBookScreen,
        AddedByAnotherConnection,
        DeletedByAnotherConnection,
        RenamedByAnotherConnection,
    };

    void openThroughScreen();
    void clickOpen(const QString& path);
    // Null while the main window holds no book screen, which is how a refused open is recognised.
    // A screen that is returned may still be hidden: an open loads it without showing it.
    QWidget* bookScreen() const { return m_main->screen(QStringLiteral("frmBookMaintenance")); }
    void addThroughBookScreen(const QString& title);
    void make(Change change);
    QStringList listedTitles();
    QStringList storedTitles() const;

    std::unique_ptr<TestSupport::TempCatalogue> m_catalogue;
    std::unique_ptr<MDIForm1> m_main;
    std::unique_ptr<DialogAnswerer> m_answerer;
};

void tst_openreads::init()
{
    m_catalogue = std::make_unique<TestSupport::TempCatalogue>();
    // The titles are deliberately not in alphabetical order: the book list is compared in BookID
    // order (Middlemarch, Emma, Persuasion), the lookup box by title (Emma, Middlemarch,
    // Persuasion), so the two orders can be told apart.
    for (const char* title : {"Middlemarch", "Emma", "Persuasion"})
        m_catalogue->addBook(QLatin1String(title), 3);
    m_main = std::make_unique<MDIForm1>();
    m_main->resize(1100, 800);
    m_main->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_main.get()));
    m_answerer = std::make_unique<DialogAnswerer>();
}

void tst_openreads::cleanup()
{
    // cleanup() also runs after a test that failed half way, when a screen may hold unfinished
    // input; closing without asking keeps such a screen from holding up the tests that follow.
    for (ChildWindow* screen : m_main->screens())
        screen->closeWithoutAsking();
    // The order matters: the window goes while the catalogue's file still exists,
    // CatalogueFile::close() then ends the program's hold on the file, and only after that is the
    // temporary catalogue itself given up.
    m_answerer.reset();
    m_main.reset();
    CatalogueFile::close();
    m_catalogue.reset();
}

namespace {

// Every book screen, in the frame or not (one made for an open that has not loaded yet).
QList<frmBookMaintenance*> bookScreensAnywhere()
{
    // QApplication::allWidgets() also lists hidden and parentless widgets, so a screen is found
    // that m_main->screen() does not return. The order of that list is not fixed, which is
    // harmless here because callers expect one screen at most.
    QList<frmBookMaintenance*> found;
    for (QWidget* widget : QApplication::allWidgets()) {
        if (auto* books = qobject_cast<frmBookMaintenance*>(widget))
            found << books;
    }
    return found;
}

} // namespace

// Leaves the outcome unchecked, so it serves opens that succeed and opens that are refused.
// click() returns only after the open has ended and its message has been answered, so callers can
// check at once. A failed QVERIFY here returns from this helper only, not from the calling test.
void tst_openreads::clickOpen(const QString& path)
{
    m_main->menuEntry(QStringLiteral("mnuOpen"))->trigger();
    ChildWindow* open = m_main->screen(QStringLiteral("frmOpen"));
    QVERIFY(open);
    open->findChild<QLineEdit*>(QStringLiteral("txtDataBase"))->setText(path);
    open->findChild<QPushButton*>(QStringLiteral("cmdOpen"))->click();
}

// For opens that must succeed: exactly one message, compared with the program's own spelling. The
// record is then cleared, so a later look at m_answerer->texts() sees only messages that came
// after the open.
void tst_openreads::openThroughScreen()
{
    clickOpen(m_catalogue->path());
    QCOMPARE(m_answerer->texts(), QStringList{QStringLiteral("Tomekeep Sucessfully opened")});
    m_answerer->clear();
}

void tst_openreads::addThroughBookScreen(const QString& title)
{
    // The open leaves the book screen loaded but hidden. It has to be shown before it can take
    // focus and be clicked like a screen in use.
    m_main->showScreen(QStringLiteral("frmBookMaintenance"));
    QWidget* books = bookScreen();
    auto child = [books](const char* name) { return TestSupport::requiredChild(books, QLatin1String(name)); };
    QTest::mouseClick(qobject_cast<QPushButton*>(child("cmdAdd")), Qt::LeftButton);
    for (const auto& [name, text] :
         {std::pair{"txtDescription", title}, std::pair{"txtPrice", QStringLiteral("12.5")},
          std::pair{"txtPages", QStringLiteral("320")}}) {
        child(name)->setFocus();
        QTest::keyClicks(child(name), text);
    }
    qobject_cast<QComboBox*>(child("cboCover"))->setCurrentText(QStringLiteral("Boxed"));
    qobject_cast<QComboBox*>(child("cboCondition"))->setCurrentText(QStringLiteral("Good"));
    auto* publisher = qobject_cast<DataCombo*>(child("cboPublisher"));
    publisher->setCurrentIndex(0);
    // setCurrentIndex() does not emit activated(), which Qt keeps for a choice made by the user.
    // It is emitted by hand so that whatever reacts to a chosen publisher runs.
    emit publisher->activated(0);
    QTest::mouseClick(qobject_cast<QPushButton*>(child("cmdConfirmAdd")), Qt::LeftButton);
    // The message is the sign that the book was stored. Clearing it lets the calling test still
    // demand that the listing itself brings up no message.
    QCOMPARE(m_answerer->texts(),
             QStringList{QStringLiteral("New Book Sucessfully added, now allocate topic(s) and author(s)")});
    m_answerer->clear();
}

// The first change goes through the program's own screen, the others through m_catalogue and so
// behind the program's back. Starting from three titles, adding Kim gives four, deleting Emma
// gives two, and renaming Persuasion to Sanditon keeps three.
void tst_openreads::make(Change change)
{
    switch (change) {
    case Change::None:
        break;
    case Change::AddedThroughBookScreen:
        addThroughBookScreen(QStringLiteral("Kim"));
        break;
    case Change::AddedByAnotherConnection:
        m_catalogue->addBook(QStringLiteral("Kim"));
        break;
    case Change::DeletedByAnotherConnection:
        m_catalogue->exec(QStringLiteral("delete from tblBook where BookDescription = 'Emma'"));
        break;
    case Change::RenamedByAnotherConnection:
        m_catalogue->exec(QStringLiteral("update tblBook set BookDescription = 'Sanditon' where "
                                         "BookDescription = 'Persuasion'"));
        break;
    }
}

// Opens the list from the menu and reads the titles from its model in row order. A missing listing
// is reported as a text in the result, because QVERIFY returns without a value and cannot be used
// in a function that returns one; the comparison in the test then fails and shows that text.
QStringList tst_openreads::listedTitles()
{
    m_main->menuEntry(QStringLiteral("mnuBookList"))->trigger();
    ChildWindow* listing = m_main->screen(QStringLiteral("frmBookListing"));
    if (!listing)
        return {QStringLiteral("no listing")};
    auto* model = qobject_cast<BookListModel*>(
        TestSupport::requiredChild<QTreeView>(listing, QStringLiteral("lstBookList"))->model());
    QStringList titles;
    for (int row = 0; row < model->rowCount(); ++row)
        titles << model->rowText(row, BookListModel::Title);
    return titles;
}

QStringList tst_openreads::storedTitles() const
{
    // A connection of its own sees what has been committed to the file, not what the program has
    // kept in memory. The BookID order is the one the list is expected to show.
    auto connection = m_catalogue->connect();
    QSqlQuery rows =
        connection->select(QStringLiteral("select BookDescription from tblBook order by BookID"));
    QStringList titles;
    while (rows.next())
        titles << rows.value(0).toString();
    return titles;
}

void tst_openreads::listShowsTheCatalogueAsItIsWhenOpened_data()
{
    QTest::addColumn<Change>("change");
    QTest::addColumn<int>("books");
    QTest::newRow("nothing changed") << Change::None << 3;
    QTest::newRow("added through the book screen") << Change::AddedThroughBookScreen << 4;
    QTest::newRow("added by another connection") << Change::AddedByAnotherConnection << 4;
    QTest::newRow("deleted by another connection") << Change::DeletedByAnotherConnection << 2;
    // The count stays at three, so only the comparison of the titles themselves can reveal a list
    // that still shows the old name.
    QTest::newRow("renamed by another connection") << Change::RenamedByAnotherConnection << 3;
}

void tst_openreads::listShowsTheCatalogueAsItIsWhenOpened()
{
    QFETCH(Change, change);
    QFETCH(int, books);
    openThroughScreen();
    QVERIFY(bookScreen());
    make(change);
    const QStringList stored = storedTitles();
    // Checked before the list is read, so a change that had no effect fails here. Without it, two
    // equal but unchanged lists would pass.
    QCOMPARE(stored.size(), books);
    QCOMPARE(listedTitles(), stored);
    QVERIFY(m_answerer->texts().isEmpty());
}

// A commit made after the reads began and before the book screen takes them (here while
// the open's message waits for OK) is shown by the book screen.
void tst_openreads::bookScreenShowsAChangeMadeBeforeItLoads()
{
    // The standing answerer is dropped so that the lambda below alone decides when the open's
    // message is answered.
    m_answerer.reset();
    bool added = false;
    TestSupport::ModalAnswerer answerer([&](QWidget* modal) {
        // std::exchange returns the old value, so the book is added at the first message only. The
        // commit is finished before OK is pressed, while click() below is still waiting inside the
        // open.
        if (!std::exchange(added, true))
            m_catalogue->addBook(QStringLiteral("Kim"));
        TestSupport::pressMessageBoxButton(qobject_cast<QMessageBox*>(modal), MsgBox::OK);
    });
    m_main->menuEntry(QStringLiteral("mnuOpen"))->trigger();
    ChildWindow* open = m_main->screen(QStringLiteral("frmOpen"));
    open->findChild<QLineEdit*>(QStringLiteral("txtDataBase"))->setText(m_catalogue->path());
    open->findChild<QPushButton*>(QStringLiteral("cmdOpen"))->click();
    auto* books = qobject_cast<frmBookMaintenance*>(bookScreen());
    QVERIFY(books);
    QVERIFY(added);
    QVERIFY(TestSupport::requiredChild<DataCombo>(books, QStringLiteral("dboBookLkup"))
                ->findText(QStringLiteral("Kim")) >= 0);
}

// The book screen's controls may be made while the file is checked, but nothing of the
// catalogue reaches them before the open's message has been answered.
void tst_openreads::bookScreenReadsNothingWhileTheOpensMessageWaits()
{
    m_answerer.reset();
    // Findings are collected and compared after the open. A failed QVERIFY inside the lambda would
    // return from the lambda before the button is pressed and leave the message unanswered.
    QStringList seen;
    TestSupport::ModalAnswerer answerer([&](QWidget* modal) {
        if (bookScreen())
            seen << QStringLiteral("a loaded book screen");
        // Covers a screen whose controls exist already but which the main window does not hold
        // yet; bookScreen() cannot see that one.
        for (frmBookMaintenance* books : bookScreensAnywhere()) {
            if (books->isVisible())
                seen << QStringLiteral("a book screen shown");
            if (books->findChild<DataControl*>(QStringLiteral("adoBook"))->isOpen())
                seen << QStringLiteral("the books read");
            if (TestSupport::requiredChild<DataCombo>(books, QStringLiteral("dboBookLkup"))->count() > 0)
                seen << QStringLiteral("the titles listed");
        }
        TestSupport::pressMessageBoxButton(qobject_cast<QMessageBox*>(modal), MsgBox::OK);
    });
    clickOpen(m_catalogue->path());
    QCOMPARE(answerer.texts(), QStringList{QStringLiteral("Tomekeep Sucessfully opened")});
    QCOMPARE(seen, QStringList());
    auto* books = qobject_cast<frmBookMaintenance*>(bookScreen());
    QVERIFY(books);
    QVERIFY(!books->isVisible());
    // With the message answered the three titles must be there, which shows that the empty lookup
    // during the message was a matter of timing and not of a failed read.
    QCOMPARE(TestSupport::requiredChild<DataCombo>(books, QStringLiteral("dboBookLkup"))->count(), 3);
    // The screen the main window holds is the only one left: no second one, made early and then
    // not used, may remain.
    QCOMPARE(bookScreensAnywhere(), QList<frmBookMaintenance*>{books});
}

void tst_openreads::damagedCatalogueLeavesNoBookScreen_data()
{
    QTest::addColumn<bool>("atStart");
    QTest::newRow("through the open screen") << false;
    QTest::newRow("named at start") << true;
}

// The whole-file check fails after the shape check has passed, while the book screen's
// controls are being made: the open is refused as before and leaves no book screen at all;
// the next open loads its own.
void tst_openreads::damagedCatalogueLeavesNoBookScreen()
{
    QFETCH(bool, atStart);
    // The catalogue needs many rows so that the damage in the middle of the file is met by the
    // whole-file check and not already by the shape check.
    TestSupport::fillBooks(*m_catalogue, 3000);
    TestSupport::damageMiddle(m_catalogue->path());
    if (atStart)
        m_main->openAtStart(m_catalogue->path());
    else
        clickOpen(m_catalogue->path());
    QCOMPARE(m_answerer->shown().size(), 1);
    QVERIFY2(
        m_answerer->texts().constFirst().startsWith(QStringLiteral("The catalogue could not be opened:")),
        qPrintable(m_answerer->texts().constFirst()));
    QCOMPARE(m_answerer->shown().constFirst().title, QStringLiteral("Database Open Error"));
    QVERIFY(!CurrentCatalogue::instance().isOpen());
    QVERIFY(!bookScreen());
    // Looked up without waiting for events, so a screen merely marked for later deletion could
    // still be counted and fail the test.
    QCOMPARE(bookScreensAnywhere(), QList<frmBookMaintenance*>());

    m_answerer->clear();
    const TestSupport::TempCatalogue sound;
    sound.addBook(QStringLiteral("Emma"));
    m_main->openAtStart(sound.path());
    // An open named at start reports success with no message, unlike one through the open screen.
    QCOMPARE(m_answerer->texts(), QStringList());
    auto* books = qobject_cast<frmBookMaintenance*>(bookScreen());
    QVERIFY(books);
    QCOMPARE(TestSupport::requiredChild<DataCombo>(books, QStringLiteral("dboBookLkup"))->itemText(0),
             QStringLiteral("Emma"));
    QCOMPARE(bookScreensAnywhere(), QList<frmBookMaintenance*>{books});
    // The catalogue named sound is local and goes at the end of this function, before cleanup()
    // runs. The screens and the program's hold on its file therefore have to go here.
    for (ChildWindow* screen : m_main->screens())
        screen->closeWithoutAsking();
    CatalogueFile::close();
}

// The list's read, not taken yet, holds the file open; compaction lets it go with the
// shared connection, so the file is free for it.
void tst_openreads::compactionRightAfterTheOpenFindsTheFileFree()
{
    openThroughScreen();
    m_answerer.reset();
    TestSupport::ModalAnswerer answerer([](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        // button() returns null when the box has no Yes button. The question before compaction is
        // thus answered with Yes and the report after it with OK.
        TestSupport::pressMessageBoxButton(box, box->button(QMessageBox::Yes) ? MsgBox::Yes : MsgBox::OK);
    });
    m_main->menuEntry(QStringLiteral("mnuFileCompactDatabase"))->trigger();
    // Message 0 is the question, message 1 the report. value() gives an empty string if there was
    // no second message, so the comparison fails cleanly instead of reading past the end.
    QCOMPARE(answerer.texts().value(1),
             QStringLiteral("Database Successfully re-organised\r\n") + m_catalogue->path());
    QCOMPARE(listedTitles(), storedTitles());
}

// The list's read begun at the open gives its connections to the open catalogue; the reads
// after it borrow them and still see what was committed since.
void tst_openreads::laterReadsBorrowTheConnectionsOfTheOpensReads()
{
    openThroughScreen();
    // Holding a share of the pool keeps the object alive after the catalogue lets go of it, so its
    // idle count can still be read at the end of the test.
    const std::shared_ptr<ConnectionPool> pool =
        CurrentCatalogue::readConnectionsFor(m_catalogue->connectionString());
    QVERIFY(pool);
    // The list reads four statements side by side, on up to four connections: fewer when one
    // statement is done and its connection back before another begins (on a busy machine).
    QTRY_VERIFY(pool->idleCount() >= 1);
    const int given = pool->idleCount();
    make(Change::AddedByAnotherConnection);
    QCOMPARE(listedTitles(), storedTitles());
    // The listing has returned what it borrowed: the count may have grown since the open, up to
    // four, but must not have dropped.
    QVERIFY(pool->idleCount() >= given);
    QVERIFY(pool->idleCount() <= 4);
    // Closing the shared connection must also empty the pool, since an idle connection left in it
    // would keep the file open, and the catalogue must no longer hand the pool out.
    CurrentCatalogue::instance().closeSharedConnection();
    QCOMPARE(pool->idleCount(), 0);
    QVERIFY(!CurrentCatalogue::readConnectionsFor(m_catalogue->connectionString()));
}

void tst_openreads::olderCatalogueIsUpgradedBeforeItsReads_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<bool>("atStart");
    // Two rows for each version below the current one. If currentVersion were 3, versions 0, 1 and
    // 2 would each be opened in both ways, six rows in all.
    for (int version = 0; version < Schema::currentVersion; ++version) {
        QTest::addRow("version %d, through the open screen", version) << version << false;
        QTest::addRow("version %d, named at start", version) << version << true;
    }
}

// The screens' reads open their connections beside the open that upgrades an older
// catalogue: they read it once upgraded, as a screen opened later would, and nothing fails.
void tst_openreads::olderCatalogueIsUpgradedBeforeItsReads()
{
    QFETCH(int, version);
    QFETCH(bool, atStart);
    // Only the version number is set back; the tables stay as the test catalogue made them. It has
    // to happen before the open, which reads the number to decide on the upgrade.
    m_catalogue->exec(QStringLiteral("PRAGMA user_version = %1").arg(version));
    if (atStart) {
        m_main->openAtStart(m_catalogue->path());
        QCOMPARE(m_answerer->texts(), QStringList());
    } else {
        openThroughScreen();
    }
    QVERIFY(CurrentCatalogue::instance().isOpen());
    QCOMPARE(m_catalogue->scalar(QStringLiteral("PRAGMA user_version")).toInt(), Schema::currentVersion);
    auto* books = qobject_cast<frmBookMaintenance*>(bookScreen());
    QVERIFY(books);
    auto* lookup = TestSupport::requiredChild<DataCombo>(books, QStringLiteral("dboBookLkup"));
    QStringList looked;
    for (int i = 0; i < lookup->count(); ++i)
        looked << lookup->itemText(i);
    // The lookup box sorts by title, while the list compared below follows BookID.
    QCOMPARE(looked, (QStringList{QStringLiteral("Emma"), QStringLiteral("Middlemarch"),
                                  QStringLiteral("Persuasion")}));
    QCOMPARE(listedTitles(), storedTitles());
}

QTEST_MAIN(tst_openreads)
#include "tst_openreads.moc"
