// The report commands in the main window: listings, Print Labels, the single label.
#include "CatalogueFile.h"
#include "MDIForm1.h"
#include "ReportCommands.h"
#include "TestSupport.h"
#include "store/CurrentCatalogue.h"
#include "window/MessageBox.h"
#include "window/ReportWindow.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>

using TestSupport::ModalAnswerer;
using TestSupport::TempCatalogue;

// Each test starts with a temporary catalogue of one book and a shown main window that has no
// catalogue open yet; tests that need one call openCatalogue() themselves.
class tst_ReportCommands final : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { TestSupport::initEnvironment(); }
    void init();
    void cleanup();

    void withoutCatalogueOnlyTheCheckSpeaks();
    void listingOpensAndItsEntriesWaitForItToClose_data();
    void listingOpensAndItsEntriesWaitForItToClose();
    void failedListingSaysSoAndLeavesEntriesEnabled();
    void printLabelsAsksFillsAndShows();
    void failedLabelFillKeepsTheTableAndTellsTheUser();
    void singleLabel();

private:
    // Null when no such report is open. Tests ask again after a report is closed or restarted
    // instead of keeping the old pointer.
    ReportWindow* report(const QString& name) { return ReportCommands::reportWindow(*m_main, name); }
    QAction* menu(const QString& name) { return m_main->menuEntry(name); }
    QAction* toolbar(const QString& key) { return m_main->buttonMenuEntry(key); }
    // Opens the file and then tells the window, which stands in for the user going through the
    // open screen.
    void openCatalogue()
    {
        CatalogueFile::open(m_catalogue->path());
        m_main->catalogueOpened();
    }
    // Counts in the table itself, so a test sees what was stored and not just what a report shows.
    int labelRows() { return m_catalogue->scalar("select count(*) from tblLabelTable").toInt(); }

    std::unique_ptr<TempCatalogue> m_catalogue;
    std::unique_ptr<MDIForm1> m_main;
};

// The reports are checked against these values: the owner appears as "Ann Owner" and the price
// 1234.5 as "£1,234.50".
void tst_ReportCommands::init()
{
    m_catalogue = std::make_unique<TempCatalogue>();
    m_catalogue->exec("update tblCatalogueControl set Firstname = 'Ann', Surname = 'Owner'");
    m_catalogue->addBook("Emma", 1234.5, 1816);
    m_main = std::make_unique<MDIForm1>();
    m_main->show();
}

// Reports are closed while their catalogue is still open, and the temporary catalogue goes last.
// The check is needed because one test never opens a catalogue.
void tst_ReportCommands::cleanup()
{
    m_main->closeAllChildren();
    if (CurrentCatalogue::instance().isOpen())
        CatalogueFile::close();
    m_main.reset();
    m_catalogue.reset();
}

// Four menu entries and one toolbar entry give five equal messages and no window. The toolbar
// entry must be enabled afterwards, as a refused start may not leave it waiting for a report that
// never opened.
void tst_ReportCommands::withoutCatalogueOnlyTheCheckSpeaks()
{
    ModalAnswerer answer(MsgBox::OK);
    for (const char* entry : {"mnuRepTitleOrder", "mnuRepAuthorOrder", "mnuRepTopicOrder", "mnuPrintLabels"})
        menu(entry)->trigger();
    toolbar("TopicRep")->trigger();
    QCOMPARE(answer.texts(), QStringList(5, "Please open Tomekeep database first!"));
    QVERIFY(m_main->mdiArea()->subWindowList().isEmpty());
    QVERIFY(toolbar("TopicRep")->isEnabled());
}

// The author listing starts from the toolbar and the other two from the menu, so both ways in are
// covered; whichever is used, both entries must be disabled.
void tst_ReportCommands::listingOpensAndItsEntriesWaitForItToClose_data()
{
    QTest::addColumn<bool>("fromToolbar");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("reportName");
    QTest::addColumn<QString>("caption");
    QTest::newRow("title") << false << "mnuRepTitleOrder"
                           << "TitleRep"
                           << "DataReport1"
                           << "Listing by Title";
    QTest::newRow("author") << true << "mnuRepAuthorOrder"
                            << "AuthorRep"
                            << "DataReport2"
                            << "Listing by Author";
    QTest::newRow("topic") << false << "mnuRepTopicOrder"
                           << "TopicRep"
                           << "DataReport3"
                           << "Listing by Topic";
}

void tst_ReportCommands::listingOpensAndItsEntriesWaitForItToClose()
{
    QFETCH(bool, fromToolbar);
    QFETCH(QString, entry);
    QFETCH(QString, key);
    QFETCH(QString, reportName);
    QFETCH(QString, caption);
    const int book = m_catalogue->scalar("select BookID from tblBook").toInt();
    // Links the book to a topic before the catalogue is opened, so that the topic listing has an
    // entry to print as well.
    m_catalogue->exec("insert into tblBookTopic (BookID, TopicID) values (?, ?)",
                      {book, m_catalogue->addTopic("Novels")});
    openCatalogue();
    (fromToolbar ? toolbar(key) : menu(entry))->trigger();
    ReportWindow* window = report(reportName);
    QVERIFY(window);
    QCOMPARE(window->windowTitle(), caption);
    QVERIFY(window->subWindow());
    QVERIFY(!menu(entry)->isEnabled());
    QVERIFY(!toolbar(key)->isEnabled());
    // The other listings stay available.
    QVERIFY(menu(entry == u"mnuRepTitleOrder" ? "mnuRepTopicOrder" : "mnuRepTitleOrder")->isEnabled());
    // The pages may be laid out after the window has opened, so the test waits for them before
    // indexing: the owner's name is on the first, the book on the second.
    QTRY_COMPARE(window->pageCount(), 2);
    const Report::Layout* layout = window->layout();
    QCOMPARE(layout->pages[0].find("lblName")->text, QString("Ann Owner"));
    QCOMPARE(layout->pages[1].find("txtBookPrice")->text, QString("£1,234.50"));

    // Closing the subwindow must enable both entries at once; there is no waiting here.
    window->subWindow()->close();
    QVERIFY(menu(entry)->isEnabled());
    QVERIFY(toolbar(key)->isEnabled());

    // Started again, it shows the data as it is now.
    m_catalogue->exec("update tblCatalogueControl set Firstname = 'Bea'");
    menu(entry)->trigger();
    QVERIFY(report(reportName));
    // Looks the report up again, as the earlier pointer belonged to the window just closed.
    QTRY_COMPARE(report(reportName)->pageCount(), 2);
    QCOMPARE(report(reportName)->layout()->pages[0].find("lblName")->text, QString("Bea Owner"));
}

// Removing the view makes the listing fail after its start was accepted. One message must name the
// listing in its title, no window may remain and both entries must be usable again.
void tst_ReportCommands::failedListingSaysSoAndLeavesEntriesEnabled()
{
    // A catalogue without the query is refused at open; here it goes while the catalogue is open.
    openCatalogue();
    m_catalogue->exec("drop view qryReport02");
    ModalAnswerer answer(MsgBox::OK);
    toolbar("AuthorRep")->trigger();
    QCOMPARE(answer.count(), 1);
    QVERIFY(answer.text().startsWith("The listing could not be prepared."));
    QCOMPARE(answer.titles().value(0), QString("Listing by Author"));
    QVERIFY(!report("DataReport2"));
    // Waits, since the entry may be enabled only once pending events have run.
    QTRY_VERIFY(toolbar("AuthorRep")->isEnabled());
    QVERIFY(menu("mnuRepAuthorOrder")->isEnabled());
}

// No must leave the label table empty and open nothing; Yes fills one row for the one book and
// shows the report.
void tst_ReportCommands::printLabelsAsksFillsAndShows()
{
    openCatalogue();
    {
        // Each answerer lives in its own block, so its answer and its recorded texts do not carry
        // over to the next step.
        ModalAnswerer no(MsgBox::No);
        menu("mnuPrintLabels")->trigger();
        QCOMPARE(no.texts(), QStringList{"This will print labels for the whole of your collection!\r\n\r\n"
                                         "Are you sure you wish to continue?"});
        QCOMPARE(no.titles(), QStringList{"Print Labels!"});
    }
    QCOMPARE(labelRows(), 0);
    QVERIFY(!report("DataReport4"));

    {
        ModalAnswerer yes(MsgBox::Yes);
        menu("mnuPrintLabels")->trigger();
        QCOMPARE(yes.count(), 1);
    }
    QCOMPARE(labelRows(), 1);
    ReportWindow* window = report("DataReport4");
    QVERIFY(window);
    QCOMPARE(window->windowTitle(), QString("Catalogue Labels"));
    // Unlike a listing, labels can be started again while their window is open.
    QVERIFY(menu("mnuPrintLabels")->isEnabled());
    QTRY_COMPARE(window->pageCount(), 1);
    QCOMPARE(window->layout()->pages[0].find("txtBookPrice1")->text, QString("£1,234.50"));
    QCOMPARE(window->layout()->pages[0].find("Text12")->text, QString()); // an empty block's price

    // Again: the labels show the new data in one window.
    m_catalogue->addBook("Persuasion", 2);
    {
        ModalAnswerer yes(MsgBox::Yes);
        menu("mnuPrintLabels")->trigger();
    }
    // The report is looked up on each try and tested for null first, as it may be missing for a
    // moment while the labels are redone.
    QTRY_VERIFY(report("DataReport4") && report("DataReport4")->pageCount() == 1);
    QCOMPARE(report("DataReport4")->layout()->pages[0].find("Text2")->text, QString("Persuasion"));
    // Hidden subwindows and those without a widget are left out, so a closed window that still
    // awaits deletion does not count as a second one.
    int labelWindows = 0;
    for (QMdiSubWindow* sub : m_main->mdiArea()->subWindowList())
        labelWindows += sub->widget() && sub->widget()->objectName() == u"DataReport4" && sub->isVisible();
    QCOMPARE(labelWindows, 1);
}

// The table holds one old row when the fill is refused. Since that row must still be there with
// its text, a fill that clears the table first has to undo the clearing as well.
void tst_ReportCommands::failedLabelFillKeepsTheTableAndTellsTheUser()
{
    openCatalogue();
    m_catalogue->exec("insert into tblLabelTable (BookId1, BookDescription1) values (99, 'Previous')");
    // Created after the old row is in; it refuses rows for book numbers other than 99. SQLite's
    // abort takes back only the failing statement, so restoring anything done before it is up to
    // the program.
    m_catalogue->exec("create trigger trgRefuse before insert on tblLabelTable when NEW.BookId1 <> 99 "
                      "begin select raise(abort, 'disk full'); end");
    ModalAnswerer answers(MsgBox::Yes);
    menu("mnuPrintLabels")->trigger();
    // The question comes first and the failure message second.
    QCOMPARE(answers.count(), 2);
    QVERIFY(answers.texts()[1].contains("the label table has been left as it was"));
    QVERIFY(answers.texts()[1].contains("disk full"));
    QCOMPARE(labelRows(), 1);
    QCOMPARE(m_catalogue->scalar("select BookDescription1 from tblLabelTable").toString(),
             QString("Previous"));
    QVERIFY(!report("DataReport4"));
}

// An empty book number gives a message and no report. A book with two authors gives two labels on
// one page, one for each author.
void tst_ReportCommands::singleLabel()
{
    openCatalogue();
    {
        ModalAnswerer ok(MsgBox::OK);
        ReportCommands::printSingleLabel("");
        QCOMPARE(ok.texts(), QStringList{"Please select a book before trying to print label"});
        QCOMPARE(ok.titles(), QStringList{"Print Label"});
    }
    QVERIFY(!report("DataReport5"));

    const int book = m_catalogue->scalar("select BookID from tblBook").toInt();
    for (const auto& [first, surname] : {std::pair{"Jane", "Austen"}, std::pair{"Anon", "Other"}}) {
        m_catalogue->exec("insert into tblBookAuthor (BookID, AuthorID) values (?, ?)",
                          {book, m_catalogue->addAuthor(first, surname)});
    }
    // Called directly with the number as text, as no menu entry is involved in this test.
    ReportCommands::printSingleLabel(QString::number(book));
    ReportWindow* window = report("DataReport5");
    QVERIFY(window);
    QTRY_COMPARE(window->pageCount(), 1);
    const Report::Page& page = window->layout()->pages[0];
    QCOMPARE(page.all("txtBookId1").size(), size_t(2));
    // The second argument picks the occurrence on the page, counted from 0.
    QCOMPARE(page.find("txtAuthorSurname1", 0)->text, QString("Austen"));
    QCOMPARE(page.find("txtAuthorSurname1", 1)->text, QString("Other"));
    QCOMPARE(page.find("txtBookPrice1")->text, QString("£1,234.50"));
    QCOMPARE(page.find("Label1")->text, QString("Book Number : "));
}

// Creates the full application object that the windows in these tests need.
QTEST_MAIN(tst_ReportCommands)
#include "tst_reportcommands.moc"
