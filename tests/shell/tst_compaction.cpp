/*
 * Tests the Compact Database command end to end against a temporary SQLite catalogue that holds
 * three books and many freed pages. Each test gets a fresh catalogue, opens it in a main window,
 * triggers the command or calls its inner steps, and then checks the message boxes, the file's
 * bytes and the reopened connection and screens. Command dialogs block, so an answering object
 * must be alive before the command is triggered. The same executable can also act as a second
 * program that keeps the catalogue open: main chooses between the two roles by the arguments.
 */
#include "TestSupport.h"

#include "CatalogueFile.h"
#include "CompactCatalogue.h"
#include "MDIForm1.h"
#include "backup/Backups.h"
#include "store/CatalogueShape.h"
#include "store/CompactionEngine.h"
#include "store/CurrentCatalogue.h"
#include "store/DataEnvironment.h"
#include "tools/frmBookStats.h"
#include "window/ChildWindow.h"
#include "window/MessageBox.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QProgressDialog>
#include <QSqlQuery>
#include <QtTest>

#include <cstdio>
#include <grp.h>
#include <iostream>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

using TestSupport::ModalAnswerer;
using TestSupport::TempCatalogue;

namespace {

// First argument that turns this executable into a holder of the catalogue instead of a test run.
// Holder passes it and main looks for it, so both must use this one constant.
const char* holdOption = "--hold-catalogue";

// Compared as a whole with the box's text, so the runs of spaces before the line breaks count too.
const QString question = QStringLiteral(
    "Use this option after adding 100 or more entities,\r\neither books, authors, publishers or "
    "topics.\r\n\r\n"
    "It will help improve the Tomekeep response time.     \r\n\r\n"
    "Please ensure all open windows are closed before use!      \r\n\r\nDo you wish to continue?");
const QString windowsOpen = QStringLiteral("One or more windows still open!\r\nPlease close all open windows "
                                           "and try again.\r\n\r\nRe-Organisation Cancelled!");
const QString inUse =
    QStringLiteral("Database in use please exit Tomekeep\r\nre-open Database and try again");

// Stands in for the book screen: it keeps a connection of its own open while loaded, as its
// data controls do, and can hold an unsaved edit.
class BookScreen final : public ChildWindow
{
public:
    // Static, so that a test can change it after init has already built the screen: queryClose
    // reads it at the moment of closing.
    static inline bool keepsEdit = false;
    // Counts constructions. It is 1 after init and 2 once a compaction has closed the screen and
    // loaded it again.
    static inline int loads = 0;

    BookScreen() : ChildWindow(QStringLiteral("frmBookMaintenance"), QStringLiteral("Maintain Books"))
    {
        ++loads;
        m_connection.open();
    }

protected:
    // Returning false refuses the close, which is how the screen stays loaded with its unsaved
    // edit.
    bool queryClose() override { return !keepsEdit; }

private:
    // Takes the path from the current catalogue when the screen is built, so a catalogue must be
    // open before the factory runs.
    Connection m_connection{CurrentCatalogue::instance().connectionString()};
};

// A window with nothing in it but a name, for the cases where just the presence of another open
// window matters.
class PlainWindow final : public ChildWindow
{
public:
    explicit PlainWindow(const QString& name) : ChildWindow(name, name) {}
};

// Answers Yes to the question and OK to every other box; remembers whether a progress window
// was up while the engine worked.
class Answers final
{
public:
    // The argument is the reply to boxes that have a Yes button. With MsgBox::No the question is
    // declined, while boxes without a Yes button still get OK.
    Answers(int toQuestion = MsgBox::Yes)
        : m_answerer([toQuestion](QWidget* modal) {
              auto* box = qobject_cast<QMessageBox*>(modal);
              // The progress window is modal as well but is no message box; it is left alone to be
              // closed by the code that opened it.
              if (!box)
                  return;
              TestSupport::pressMessageBoxButton(box,
                                                 box->button(QMessageBox::Yes) ? toQuestion : MsgBox::OK);
          })
    {}
    QStringList texts() const { return m_answerer.texts(); }
    QStringList titles() const { return m_answerer.titles(); }

private:
    ModalAnswerer m_answerer;
};

// Lets the copy be written as usual and fails at the step that puts it back, without touching the
// catalogue's file.
class FailingRestore final : public CompactionEngine
{
public:
    bool restoreCompacted(const QString&, const QString&) override
    {
        // Leaves 3035 as the sole error, so that the message built from the list has a known
        // beginning.
        clearErrors();
        addError(3035, QStringLiteral("System resource exceeded."));
        return false;
    }
};

// Looks for the progress window at the moment the engine starts its work, then compacts for real.
class ProgressWatcher final : public CompactionEngine
{
public:
    // Not owned. The flag must outlive the engine, which the command takes over.
    bool* sawProgress;
    explicit ProgressWatcher(bool* saw) : sawProgress(saw) {}
    bool compactDatabase(const QString& source, const QString& target) override
    {
        // The cast gives null when no modal window is up or when it is of another kind, and both
        // count as not seen. Once true, the flag stays true.
        auto* dialog = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget());
        *sawProgress = *sawProgress || (dialog && dialog->isVisible());
        return CompactionEngine::compactDatabase(source, target);
    }
};

// Gives an empty array when the file cannot be opened, so a vanished file compares unequal to
// earlier content that was not empty.
QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Another program with the catalogue open: this test program started again in hold mode.
class Holder final
{
public:
    // Returns once the other process has the catalogue open, or with isReady() false; the caller
    // must check that before relying on the lock.
    Holder(const QString& path, bool inTransaction)
    {
        m_process.setProgram(QCoreApplication::applicationFilePath());
        // With the program's name these make four arguments, the number main requires for hold
        // mode.
        m_process.setArguments({QLatin1String(holdOption), path,
                                inTransaction ? QStringLiteral("transaction") : QStringLiteral("idle")});
        m_process.start();
        // The child prints its line after it has opened the file, so reading "ready" proves that
        // the file is held. The trim drops the line end.
        m_ready = m_process.waitForStarted() && m_process.waitForReadyRead(10000) &&
                  m_process.readLine().trimmed() == "ready";
    }
    ~Holder()
    {
        // Closing the pipe gives the child end of file on its input, which ends its waiting loop
        // and lets it close the catalogue in the ordinary way.
        m_process.closeWriteChannel();
        // A child that does not finish within five seconds is killed, so that it cannot hold the
        // file into the next test.
        if (!m_process.waitForFinished(5000))
            m_process.kill();
    }
    bool isReady() const { return m_ready; }

private:
    QProcess m_process;
    bool m_ready = false;
};

// The child's side of Holder: opens the catalogue named in argv[2], reports it and waits. argv[3]
// chooses between an idle connection and one in the middle of a read.
int holdCatalogue(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    Connection connection(CurrentCatalogue::connectionStringFor(QString::fromLocal8Bit(argv[2])));
    connection.open();
    QSqlQuery reading(connection.database());
    // The rows are not read to the end, so SQLite keeps its shared lock on the file. In the idle
    // case the connection is open but no statement is running.
    if (qstrcmp(argv[3], "transaction") == 0) {
        connection.database().transaction();
        reading.exec(QStringLiteral("select * from tblBook"));
        reading.next();
    }
    // std::endl matters here: output to a pipe is buffered, and without the flush the parent would
    // wait for the line until its time ran out.
    std::cout << "ready" << std::endl;
    // Holds on until the test closes our input.
    while (std::getchar() != EOF) {
    }
    return 0;
}

} // namespace

// Qt Test runs each private slot as a test, with init before it and cleanup after it, so no test
// sees the catalogue or window of another.
class TestCompaction final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::initEnvironment(); }
    void init();
    void cleanup();

    void answeringNoChangesNothing();
    void compactsAndReopens();
    void prunesTheOldHistoryAndSaysSo();
    void anyOtherWindowStops_data();
    void anyOtherWindowStops();
    void staleBackupIsReplaced();
    void fileHeldElsewhereIsLeftAlone_data();
    void fileHeldElsewhereIsLeftAlone();
    void failedWriteBackLeavesTheCatalogueWhole();
    void killAtEveryStepLeavesTheCatalogueWhole_data();
    void killAtEveryStepLeavesTheCatalogueWhole();
    void keepsOwnerGroupAndMode();
    void keepsASymbolicLink();
    void anotherUserInAGroupNotTheirs();
    void fullDiskLeavesTheCatalogueAsItWas();
    void readOnlyCatalogueIsRefused();
    void anotherTomekeepHoldsTheCatalogue();
    void statisticsWorkAfterCompaction();
    void largeFileShowsProgress();
    void backsUpBeforeCompacting();
    void withoutBackupAsksFirst();

private:
    QString path() const { return m_catalogue->path(); }
    // Where the compacted copy is put while the command works. Most tests look here afterwards to
    // see that it was removed or not touched.
    QString backup() const { return CompactCatalogue::backupPathFor(path()); }
    // trigger() runs the command before it returns, dialogs included, so the answering object must
    // exist already and its texts are complete afterwards.
    void runFromMenu() { m_main->menuEntry(QStringLiteral("mnuFileCompactDatabase"))->trigger(); }
    // The borrowers, loans and wishes, row by row, and the rule of one open loan a book.
    QString loansAndWishes() const
    {
        // In SQL a null joined with || makes the whole text null, and group_concat over no rows is
        // null. The borrower, loan and wish tables therefore need a row each, or both sides of a
        // comparison would be empty and equal. The last part is 1 while the index idxLoanOpen
        // exists and 0 without it.
        return m_catalogue
            ->scalar(QStringLiteral(
                "select (select group_concat(BorrowerID || BorrowerName, ';') from tblBorrower) || '|' ||"
                " (select group_concat(LoanID || LoanBookID || LoanLent || LoanDue, ';') from tblLoan) || "
                "'|' ||"
                " (select group_concat(WishTitle || WishMaxPrice, ';') from tblWish) || '|' ||"
                " (select count(*) from sqlite_master where name = 'idxLoanOpen')"))
            .toString();
    }
    int bookCount() const
    {
        return m_catalogue->scalar(QStringLiteral("select count(*) from tblBook")).toInt();
    }

    // Declared before the window, so that it is destroyed after it should cleanup not have run.
    std::unique_ptr<TempCatalogue> m_catalogue;
    std::unique_ptr<MDIForm1> m_main;
};

// Builds the state the tests start from: three books, free pages, an empty history, the catalogue
// open and the book screen loaded once.
void TestCompaction::init()
{
    m_catalogue = std::make_unique<TempCatalogue>();
    // Deleted rows leave free pages behind for the compaction to reclaim.
    auto connection = m_catalogue->connect();
    // One transaction means one commit instead of 400.
    connection->inTransaction([&] {
        for (int i = 0; i < 400; ++i)
            connection->execute(
                QStringLiteral("insert into tblBook (BookDescription, BookPublisherId, BookNotes)"
                               " values (?, 1, ?)"),
                {QStringLiteral("Book %1").arg(i), QString(400, QLatin1Char('x'))});
    });
    // Books 1 to 3 remain, the count of 3 that later tests expect. The other 397 rows, each with
    // 400 characters of notes, leave roughly 159,000 characters' worth of space to reclaim.
    connection->execute(QStringLiteral("delete from tblBook where BookID > 3"));
    // The history of the set-up would keep the deleted rows.
    connection->execute(QStringLiteral("delete from tblHistoryAction"));
    // Lets go of the set-up's connection before the command's own handling of connections is
    // tested.
    connection.reset();

    // These are static and would carry over from the test before.
    BookScreen::keepsEdit = false;
    BookScreen::loads = 0;
    CatalogueFile::open(path());
    m_main = std::make_unique<MDIForm1>();
    // Must be set before catalogueOpened() below, which loads the book screen through it.
    m_main->setScreenFactory(QStringLiteral("frmBookMaintenance"),
                             [] { return std::make_unique<BookScreen>(); });
    m_main->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_main.get()));
    m_main->catalogueOpened();
}

void TestCompaction::cleanup()
{
    // The window goes first because its book screen has a connection of its own, then the shared
    // connection, and last the temporary file. Tests that closed the window and catalogue
    // themselves pass through here again.
    m_main.reset();
    CatalogueFile::close();
    m_catalogue.reset();
}

void TestCompaction::answeringNoChangesNothing()
{
    const QByteArray before = contentOf(path());
    // Kept to compare pointers afterwards: the same object means that the command did not close
    // and reopen the catalogue.
    Connection* shared = CurrentCatalogue::instance().sharedConnection();
    Answers answers(MsgBox::No);
    runFromMenu();
    QCOMPARE(answers.texts(), QStringList{question});
    QCOMPARE(answers.titles(), QStringList{QStringLiteral("Compact Database!")});
    QCOMPARE(contentOf(path()), before);
    QCOMPARE(CurrentCatalogue::instance().sharedConnection(), shared);
    QVERIFY(m_main->screen(QStringLiteral("frmBookMaintenance")));
    QCOMPARE(BookScreen::loads, 1);
}

// The history older than a year goes at the compaction, and its message says how much went.
void TestCompaction::prunesTheOldHistoryAndSaysSo()
{
    // Set-up emptied the history, so these two updates leave exactly two actions in it.
    m_catalogue->exec(QStringLiteral("update tblBook set BookNotes = 'old' where BookID = 1"));
    m_catalogue->exec(QStringLiteral("update tblBook set BookNotes = 'older' where BookID = 2"));
    m_catalogue->exec(QStringLiteral("update tblHistoryAction set ActionWhen = '2020-01-01T00:00:00.000Z'"));
    // Comes after the dating back above, so this action keeps today's date and is the one that
    // must remain.
    m_catalogue->exec(QStringLiteral("update tblBook set BookNotes = 'new' where BookID = 3"));

    Answers answers;
    runFromMenu();
    // value(1) gives an empty string if there was no second box, so the comparison fails instead
    // of reading past the list.
    QCOMPARE(answers.texts().value(1),
             QStringLiteral("Database Successfully re-organised\r\n") + path() +
                 QStringLiteral("\r\n\r\nThe history older than a year was removed: 2 actions."));
    QCOMPARE(m_catalogue->scalar(QStringLiteral("select count(*) from tblHistoryAction")).toInt(), 1);
}

void TestCompaction::compactsAndReopens()
{
    // Gives the report environment an open connection too. The command has to drop it before it
    // can have the file to itself.
    m_main->SetReportConnections();
    m_main->reportEnvironment()->command(QStringLiteral("cmdReport1"));
    QVERIFY(m_main->reportEnvironment()->hasOpenConnection());
    // Measured before the few small inserts; the space reclaimed from the deleted books far
    // outweighs them.
    const qint64 sizeBefore = QFileInfo(path()).size();
    m_catalogue->exec(QStringLiteral("insert into tblBorrower (BorrowerName) values ('Ann')"));
    m_catalogue->exec(QStringLiteral("insert into tblLoan (LoanBookID, LoanBorrowerID, LoanLent, LoanDue) "
                                     "values (1, 1, '2026-03-03', '2026-04-03')"));
    m_catalogue->exec(
        QStringLiteral("insert into tblWish (WishTitle, WishMaxPrice) values ('Sanditon', 40)"));
    const QString loansBefore = loansAndWishes();

    Answers answers;
    runFromMenu();
    // There is no line about history here, since nothing in it is older than a year.
    QCOMPARE(answers.texts(),
             (QStringList{question, QStringLiteral("Database Successfully re-organised\r\n") + path()}));
    QCOMPARE(answers.titles().value(1), QStringLiteral("Re-Organise Database"));

    QVERIFY(QFileInfo(path()).size() < sizeBefore);
    QVERIFY(!QFileInfo::exists(backup()));
    QCOMPARE(bookCount(), 3);
    QCOMPARE(loansAndWishes(), loansBefore);
    QCOMPARE(m_catalogue->scalar(QStringLiteral("pragma integrity_check")).toString(), QStringLiteral("ok"));
    QCOMPARE(CurrentCatalogue::instance().path(), path());
    QVERIFY(CurrentCatalogue::instance().sharedConnection()->isOpen());
    QVERIFY(!m_main->reportEnvironment());
    // The book screen is loaded again, hidden, as after opening.
    ChildWindow* books = m_main->screen(QStringLiteral("frmBookMaintenance"));
    QVERIFY(books);
    QVERIFY(!books->isVisible());
    QCOMPARE(BookScreen::loads, 2);
}

// The first two rows are opened through their menu entries and the third as a PlainWindow. The
// last opens nothing and makes the book screen itself refuse to close.
void TestCompaction::anyOtherWindowStops_data()
{
    QTest::addColumn<QString>("other");
    QTest::addColumn<bool>("bookScreenKeepsEdit");
    QTest::newRow("statistics") << "frmBookStats" << false;
    QTest::newRow("about box") << "frmAbout" << false;
    QTest::newRow("report window") << "DataReport1" << false;
    QTest::newRow("book screen keeps an edit") << "" << true;
}

void TestCompaction::anyOtherWindowStops()
{
    QFETCH(QString, other);
    QFETCH(bool, bookScreenKeepsEdit);
    // The book screen exists already, but it asks this flag when it is told to close.
    BookScreen::keepsEdit = bookScreenKeepsEdit;
    if (other == QLatin1String("frmBookStats"))
        m_main->menuEntry(QStringLiteral("mnuStats"))->trigger();
    else if (other == QLatin1String("frmAbout"))
        m_main->menuEntry(QStringLiteral("mnuAbout"))->trigger();
    else if (!other.isEmpty())
        m_main->addChild(std::make_unique<PlainWindow>(other));
    // Taken after the other window is open, so that whatever opening it may write is not blamed on
    // the command.
    const QByteArray before = contentOf(path());
    Connection* shared = CurrentCatalogue::instance().sharedConnection();

    Answers answers;
    runFromMenu();
    QCOMPARE(answers.texts(), (QStringList{question, windowsOpen}));
    QCOMPARE(answers.titles().value(1), QStringLiteral("Re-Organised Database"));
    QCOMPARE(contentOf(path()), before);
    QVERIFY(!QFileInfo::exists(backup()));
    QCOMPARE(CurrentCatalogue::instance().sharedConnection(), shared);
    // The book screen, loaded first, has been closed already unless it kept an edit.
    QCOMPARE(m_main->screen(QStringLiteral("frmBookMaintenance")) != nullptr, bookScreenKeepsEdit);
    if (!other.isEmpty())
        QVERIFY(m_main->screen(other));
}

void TestCompaction::staleBackupIsReplaced()
{
    {
        // The inner block closes the file, so its bytes are on disk before the command meets it.
        QFile stale(backup());
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.write("left over from a failed run");
    }
    Answers answers;
    runFromMenu();
    QCOMPARE(answers.texts().value(1), QStringLiteral("Database Successfully re-organised\r\n") + path());
    QVERIFY(!QFileInfo::exists(backup()));
    QCOMPARE(bookCount(), 3);
}

void TestCompaction::fileHeldElsewhereIsLeftAlone_data()
{
    QTest::addColumn<QString>("holder");
    QTest::newRow("connection of this program reading") << "connection";
    QTest::newRow("another program, idle") << "idle";
    QTest::newRow("another program reading") << "transaction";
}

void TestCompaction::fileHeldElsewhereIsLeftAlone()
{
    QFETCH(QString, holder);
    // The query is declared after its connection and so is destroyed before it, as Qt's SQL
    // classes need.
    std::unique_ptr<Holder> otherProgram;
    std::unique_ptr<Connection> reader;
    std::unique_ptr<QSqlQuery> reading;
    if (holder == QLatin1String("connection")) {
        reader = m_catalogue->connect();
        reader->database().transaction();
        reading = std::make_unique<QSqlQuery>(reader->database());
        // Standing on the first row keeps the statement unfinished and with it SQLite's read lock.
        QVERIFY(reading->exec(QStringLiteral("select * from tblBook")) && reading->next());
    } else {
        otherProgram = std::make_unique<Holder>(path(), holder == QLatin1String("transaction"));
        QVERIFY(otherProgram->isReady());
    }
    {
        // A leftover at the copy's place shows how early the command stops: it must find the file
        // in use before it clears this away.
        QFile stale(backup());
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.write("stale");
    }
    const QByteArray before = contentOf(path());

    Answers answers;
    runFromMenu();
    QCOMPARE(answers.texts(), (QStringList{question, inUse}));
    QCOMPARE(answers.titles().value(1), QStringLiteral("Compact Database"));
    QCOMPARE(contentOf(path()), before);
    QCOMPARE(contentOf(backup()), QByteArray("stale"));
    // The catalogue stays usable: shared connection and book screen are back.
    QVERIFY(CurrentCatalogue::instance().sharedConnection());
    QVERIFY(CurrentCatalogue::instance().sharedConnection()->isOpen());
    QVERIFY(m_main->screen(QStringLiteral("frmBookMaintenance")));
}

void TestCompaction::failedWriteBackLeavesTheCatalogueWhole()
{
    const QByteArray before = contentOf(path());
    Answers answers;
    // Called directly, not from the menu, so that the failing engine can be handed over.
    CompactCatalogue::run(*m_main, std::make_unique<FailingRestore>());
    QCOMPARE(answers.texts().size(), 2);
    const QString failure = answers.texts().at(1);
    // Built from the number and text that FailingRestore added, after an empty first line.
    QVERIFY2(failure.startsWith(QStringLiteral("\r\n3035 - System resource exceeded.")), qPrintable(failure));
    QCOMPARE(answers.titles().at(1), QStringLiteral("Tomekeep"));
    // The catalogue was never deleted: it is as it was, and open again.
    QCOMPARE(contentOf(path()), before);
    QCOMPARE(bookCount(), 3);
    QVERIFY(CurrentCatalogue::instance().sharedConnection()->isOpen());
    QVERIFY(m_main->screen(QStringLiteral("frmBookMaintenance")));
}

// These words are passed to the program, which stops at the step of that name.
void TestCompaction::killAtEveryStepLeavesTheCatalogueWhole_data()
{
    QTest::addColumn<QString>("step");
    QTest::newRow("after writing the copy") << "copy";
    QTest::newRow("after replacing the catalogue") << "replaced";
}

// The real program, stopped dead between the steps, as kill -9 or a power cut stops it.
void TestCompaction::killAtEveryStepLeavesTheCatalogueWhole()
{
    QFETCH(QString, step);
    const int books = bookCount();
    // Closes everything here first, or the started program would find the catalogue in use.
    m_main.reset();
    CatalogueFile::close();

    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Runs the two menu commands unattended. Had the program got as far as mnuExit it would end
    // normally and fail the check for a crash, so the test cannot pass without the stop having
    // happened.
    environment.insert(QStringLiteral("TOMEKEEP_TEST_STEPS"),
                       QStringLiteral("mnuFileCompactDatabase,mnuExit"));
    environment.insert(QStringLiteral("TOMEKEEP_TEST_COMPACTION_STOP"), step);
    program.setProcessEnvironment(environment);
    program.start(QCoreApplication::applicationDirPath() + QStringLiteral("/tomekeep"), {path()});
    QVERIFY(program.waitForFinished(60000));
    QCOMPARE(program.exitStatus(), QProcess::CrashExit);

    // A new connection reads the file as the next user would; SQLite rolls back any journal that
    // an interrupted write left.
    Connection catalogue(CurrentCatalogue::connectionStringFor(path()));
    catalogue.open();
    // Done before counting, because a right number of books alone would not show damage elsewhere.
    CatalogueShape::checkWhole(catalogue);
    QSqlQuery count = catalogue.select(QStringLiteral("select count(*) from tblBook"));
    QVERIFY(count.next());
    QCOMPARE(count.value(0).toInt(), books);
}

void TestCompaction::keepsOwnerGroupAndMode()
{
    const QByteArray file = QFile::encodeName(path());
    // The word struct is needed, since the function stat hides the type of the same name.
    struct stat before
    {
    };
    // Another user's catalogue, shared with a group (one this user need not be in), with a
    // second name: the same file must stay, not a new one that only looks like it.
    if (::geteuid() == 0)
        QCOMPARE(::chown(file.constData(), 65534, 65534), 0);
    QCOMPARE(::chmod(file.constData(), 0640), 0);
    const QString hardLink = QDir(m_catalogue->folder()).filePath(QStringLiteral("second name.mdb"));
    QCOMPARE(::link(file.constData(), QFile::encodeName(hardLink).constData()), 0);
    // Read after the owner, mode and second name are set, so that all of them are part of what is
    // compared.
    QCOMPARE(::stat(file.constData(), &before), 0);

    Answers answers;
    runFromMenu();
    QCOMPARE(answers.texts().value(1), QStringLiteral("Database Successfully re-organised\r\n") + path());
    struct stat after
    {
    };
    QCOMPARE(::stat(file.constData(), &after), 0);
    // The same inode means that the content was written into the existing file. A new file renamed
    // into place would have another number and would leave the second name pointing at the old
    // content.
    QCOMPARE(after.st_ino, before.st_ino);
    QCOMPARE(after.st_nlink, nlink_t(2));
    QCOMPARE(after.st_uid, before.st_uid);
    QCOMPARE(after.st_gid, before.st_gid);
    // The mask keeps the permission bits and drops the file type.
    QCOMPARE(after.st_mode & 07777, before.st_mode & 07777);
    QVERIFY(after.st_size < before.st_size);
    QVERIFY(!QFile::exists(backup()));
    QCOMPARE(bookCount(), 3);
}

// A catalogue named through a symbolic link is compacted in the file the link names.
void TestCompaction::keepsASymbolicLink()
{
    m_main.reset();
    CatalogueFile::close();
    const QString real = QDir(m_catalogue->folder()).filePath(QStringLiteral("real/Tomekeep2000.mdb"));
    QVERIFY(QDir().mkpath(QFileInfo(real).absolutePath()));
    // Moves the file away so that its old path is free to become the link.
    QVERIFY(QFile::rename(path(), real));
    QVERIFY(QFile::link(real, path()));
    const qint64 size = QFileInfo(real).size();

    CompactionEngine engine;
    // An empty list of errors is success. This calls the inner step without the window, whose
    // closing above released the catalogue.
    QCOMPARE(CompactCatalogue::compactThroughBackup(engine, path(), backup()).size(), 0);
    QVERIFY(QFileInfo(path()).isSymLink());
    QVERIFY(QFileInfo(real).size() < size);
    QVERIFY(!QFile::exists(backup()));
    QCOMPARE(bookCount(), 3);
}

// The real program run by a user who owns the catalogue but is not in its group: the file keeps
// that group (it was "cannot give ... the catalogue's owner", with TomekeepBackUp.mdb left).
void TestCompaction::anotherUserInAGroupNotTheirs()
{
    if (::geteuid() != 0)
        QSKIP("Only the superuser can run the program as another user here.");
    m_main.reset();
    CatalogueFile::close();
    const uid_t nobody = 65534;
    const QByteArray folder = QFile::encodeName(m_catalogue->folder());
    const QByteArray file = QFile::encodeName(path());
    // The user needs the folder as well, because the copy is created beside the catalogue.
    QCOMPARE(::chown(folder.constData(), nobody, nobody), 0);
    QCOMPARE(::chown(file.constData(), nobody, 0), 0); // group root, which nobody is not in
    QCOMPARE(::chmod(file.constData(), 0660), 0);
    const QString home = m_catalogue->folder() + QStringLiteral("/home");
    QVERIFY(QDir().mkpath(home));
    QCOMPARE(::chown(QFile::encodeName(home).constData(), nobody, nobody), 0);

    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TOMEKEEP_TEST_STEPS"),
                       QStringLiteral("mnuFileCompactDatabase,mnuExit"));
    // Both are set because the inherited environment is the superuser's, whose settings folder the
    // other user could not write.
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    program.setProcessEnvironment(environment);
    // Runs in the child between fork and exec. The groups must change before the user, because
    // after setuid the process may no longer change them. _exit leaves without running the
    // parent's exit handlers; the text check below then fails, as the program printed nothing.
    program.setChildProcessModifier([nobody] {
        if (::setgroups(0, nullptr) != 0 || ::setgid(nobody) != 0 || ::setuid(nobody) != 0)
            ::_exit(99);
    });
    program.start(QCoreApplication::applicationDirPath() + QStringLiteral("/tomekeep"), {path()});
    QVERIFY(program.waitForFinished(60000));
    const QString out = QString::fromLocal8Bit(program.readAllStandardOutput());
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QVERIFY2(out.contains(QStringLiteral("Database Successfully re-organised")), qPrintable(out));
    struct stat after
    {
    };
    QCOMPARE(::stat(file.constData(), &after), 0);
    QCOMPARE(after.st_uid, nobody);
    QCOMPARE(after.st_gid, gid_t(0));
    QCOMPARE(after.st_mode & 07777, mode_t(0660));
    QVERIFY(!QFile::exists(backup()));
    QCOMPARE(bookCount(), 3);
}

// No room for the compacted copy: the failure is told, the catalogue is as it was and no part of
// the copy is left beside it.
void TestCompaction::fullDiskLeavesTheCatalogueAsItWas()
{
    TestSupport::SmallDisk disk(4 * 1024 * 1024);
    if (!disk.isMounted())
        QSKIP("a small file system cannot be mounted here (needs the superuser)");
    const QString catalogue = disk.filePath(QStringLiteral("Tomekeep2000.mdb"));
    // Copied before the filler goes in, while there is still room for it.
    QVERIFY(QFile::copy(path(), catalogue));
    disk.fill(16 * 1024);
    const QByteArray before = contentOf(catalogue);
    CompactionEngine engine;
    const QString copy = CompactCatalogue::backupPathFor(catalogue);
    const QList<CompactionEngine::Error> failure =
        CompactCatalogue::compactThroughBackup(engine, catalogue, copy);
    QCOMPARE(failure.size(), 1);
    QVERIFY2(failure.first().description.contains(QStringLiteral("full")),
             qPrintable(failure.first().description));
    QCOMPARE(contentOf(catalogue), before);
    // Hidden files are listed too, so a partial copy or a temporary file would show up. "filler"
    // sorts before "Tomekeep2000.mdb" because QDir ignores case by default.
    QCOMPARE(QDir(disk.path()).entryList(QDir::Files | QDir::Hidden),
             (QStringList{"filler", "Tomekeep2000.mdb"}));
}

void TestCompaction::readOnlyCatalogueIsRefused()
{
    // Named, not a temporary, so that it lasts until the test ends.
    const TestSupport::ReadOnlyFile readOnly(path());
    // Permission bits do not stop the superuser, so the test means nothing there.
    if (!readOnly.isReadOnly())
        QSKIP("This system cannot make a file read-only for this user.");
    const QByteArray before = contentOf(path());
    Answers answers;
    runFromMenu();
    QCOMPARE(answers.texts().size(), 2);
    QVERIFY2(answers.texts().at(1).contains(QStringLiteral("is read-only")),
             qPrintable(answers.texts().at(1)));
    QCOMPARE(contentOf(path()), before);
    QVERIFY(!QFileInfo::exists(backup()));
}

void TestCompaction::anotherTomekeepHoldsTheCatalogue()
{
    QProcess other;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    other.setProcessEnvironment(environment);
    other.start(QCoreApplication::applicationDirPath() + QStringLiteral("/tomekeep"), {path()});
    QVERIFY(other.waitForStarted());
    // Our own catalogue is closed: only the other program's lock is left.
    m_main.reset();
    CatalogueFile::close();
    // The other program needs time to start and open the file, so this polls for up to 20 seconds.
    QTRY_VERIFY_WITH_TIMEOUT(CompactionEngine::isHeldElsewhere(path()), 20000);

    CompactionEngine engine;
    const QList<CompactionEngine::Error> errors =
        CompactCatalogue::compactThroughBackup(engine, path(), backup());
    QCOMPARE(errors.size(), 1);
    QCOMPARE(errors.first().number, int(DbError::InUse));
    QVERIFY(!QFileInfo::exists(backup()));
    other.kill();
    other.waitForFinished();
    // The system drops a process's locks when it ends, even when it is killed, hence the wait
    // before this check.
    QVERIFY(!CompactionEngine::isHeldElsewhere(path()));
}

void TestCompaction::statisticsWorkAfterCompaction()
{
    // Three books at 2.5 make the £7.50 expected below, and all share 1901 as the oldest year.
    m_catalogue->exec(QStringLiteral("update tblBook set BookPrice = 2.5, BookWhenPublished = 1901"));
    Answers answers;
    runFromMenu();
    QCOMPARE(answers.texts().size(), 2);
    m_main->menuEntry(QStringLiteral("mnuStats"))->trigger();
    ChildWindow* stats = m_main->screen(QStringLiteral("frmBookStats"));
    QVERIFY(stats);
    QCOMPARE(stats->findChild<QLineEdit*>(QStringLiteral("txtTotalNoBooks"))->text(), QStringLiteral("3"));
    QCOMPARE(stats->findChild<QLineEdit*>(QStringLiteral("txtTotalValue"))->text(), QStringLiteral("£7.50"));
    QCOMPARE(stats->findChild<QLineEdit*>(QStringLiteral("txtOldest"))->text(), QStringLiteral("1901"));
    // Still the question and the success box: opening the statistics raised no message of its own.
    QCOMPARE(answers.texts().size(), 2);
}

void TestCompaction::largeFileShowsProgress()
{
    bool sawProgress = false;
    Answers answers;
    // With 0 as the last argument the progress window is expected even for this small catalogue.
    CompactCatalogue::run(*m_main, std::make_unique<ProgressWatcher>(&sawProgress), 0);
    QVERIFY(sawProgress);
    // The progress window shows up among the answered windows too.
    QCOMPARE(answers.texts().last(), QStringLiteral("Database Successfully re-organised\r\n") + path());
    QVERIFY(!QApplication::activeModalWidget());
}

void TestCompaction::backsUpBeforeCompacting()
{
    Answers answers;
    runFromMenu();
    QCOMPARE(answers.texts().last(), QStringLiteral("Database Successfully re-organised\r\n") + path());
    // This lasting backup is separate from the working copy at backup(), which must be gone by the
    // end.
    const QList<Backups::Entry> copies = Backups::list(path());
    QCOMPARE(copies.size(), 1);
    QCOMPARE(copies[0].reason, Backups::Reason::Compaction);
    QCOMPARE(Backups::bookCountOf(copies[0].path), std::optional<qlonglong>(3));
    QVERIFY(!QFileInfo::exists(backup()));
}

void TestCompaction::withoutBackupAsksFirst()
{
    // Puts an empty file where the backup folder would go, so the folder cannot be made and the
    // backup fails.
    QFile(Backups::folderFor(path())).open(QIODevice::WriteOnly);
    const QByteArray before = contentOf(path());
    {
        // Yes to the compaction's question, No to going on without a backup.
        ModalAnswerer answers([](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            if (box)
                TestSupport::pressMessageBoxButton(
                    box, box->text().contains(QStringLiteral("without a backup")) ? MsgBox::No : MsgBox::Yes);
        });
        runFromMenu();
        QCOMPARE(answers.count(), 2);
        QCOMPARE(answers.titles().value(1), QStringLiteral("Compact Database"));
    }
    QCOMPARE(contentOf(path()), before);
    QVERIFY(CurrentCatalogue::instance().sharedConnection()->isOpen());
    QVERIFY(m_main->screen(QStringLiteral("frmBookMaintenance")));

    // Created after the block above has ended its answerer, so that two do not answer the same
    // box. This one says Yes to both questions while the backup is still blocked.
    Answers goOn;
    runFromMenu();
    QCOMPARE(goOn.texts().last(), QStringLiteral("Database Successfully re-organised\r\n") + path());
}

int main(int argc, char** argv)
{
    // Decided before the QApplication is made, because holdCatalogue creates its own application
    // object and Qt allows one per process.
    if (argc == 4 && qstrcmp(argv[1], holdOption) == 0)
        return holdCatalogue(argc, argv);
    QApplication app(argc, argv);
    TestCompaction test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_compaction.moc"
