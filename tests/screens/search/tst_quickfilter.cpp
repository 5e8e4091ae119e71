/*
 * Types into the toolbar's quick filter of a live main window and checks the list window that
 * appears, the book that gets shown and the filter box inside the book listing. Qt Test runs init
 * and cleanup around each test, so each one gets its own small catalogue and a desk built on that
 * catalogue's path. What is listed is read from the widgets or the listing's model. Which book was
 * shown is read back from the hit list in the catalogue file, which must then hold just that
 * book's id.
 */
#include "SearchTestSupport.h"

#include "CatalogueFile.h"
#include "MDIForm1.h"
#include "search/BookListModel.h"
#include "search/frmBookListing.h"
#include "search/frmQuickFilter.h"
#include "store/CurrentCatalogue.h"
#include "window/MessageBox.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>

// The toolbar's quick filter and its list window, and the listing's filter box.
class tst_quickfilter final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void typingListsBooksAtOnce();
    void returnOrDoubleClickShowsTheBook();
    void boxFollowsTheCatalogue();
    void typingAgainReopensTheWindow();
    void listingFilterBox();
    void listingDoubleClickAndReturnShowTheBook();

private:
    QLineEdit* box() { return m_desk->main().quickFilterBox(); }
    // Gives null while the list window is not open, so the tests also use it to ask whether the
    // window exists.
    frmQuickFilter* window()
    {
        return qobject_cast<frmQuickFilter*>(m_desk->main().screen(QStringLiteral("frmQuickFilter")));
    }
    QStringList listedTitles();
    int id(const QString& title) const { return m_catalogue->book.value(title); }

    // Declared before the desk, so that the desk, destroyed in reverse order, goes first even
    // without cleanup.
    std::unique_ptr<SmallCatalogue> m_catalogue;
    std::unique_ptr<SearchDesk> m_desk;
};

void tst_quickfilter::initTestCase()
{
    TestSupport::initEnvironment();
}

void tst_quickfilter::init()
{
    m_catalogue = std::make_unique<SmallCatalogue>();
    m_desk = std::make_unique<SearchDesk>(m_catalogue->file.path());
    m_desk->main().catalogueOpened();
    // QApplication::focusWidget() reports a widget only in an active window, so the focus checks
    // below depend on this activation and the wait for it.
    m_desk->main().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&m_desk->main()));
}

void tst_quickfilter::cleanup()
{
    m_desk.reset();
    m_catalogue.reset();
}

// Reads column 0 from top to bottom, so comparing the result checks the order of the rows as well
// as which books are there.
QStringList tst_quickfilter::listedTitles()
{
    QStringList titles;
    auto* list = TestSupport::requiredChild<QTreeWidget>(window(), QStringLiteral("lstFound"));
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        titles << list->topLevelItem(i)->text(0);
    return titles;
}

void tst_quickfilter::typingListsBooksAtOnce()
{
    QVERIFY(box()->isEnabled());
    box()->setFocus();
    QTest::keyClicks(box(), QStringLiteral("aus"));
    // No wait comes between the typing and this check: the window must be there as soon as the
    // keys are handled.
    QVERIFY(window());
    QVERIFY(window()->subWindow()->isVisible());
    // Title order; the user goes on typing in the box.
    QCOMPARE(listedTitles(), QStringList({"Alpha History", "Emma"}));
    QCOMPARE(TestSupport::requiredChild<QLabel>(window(), QStringLiteral("lblFound"))->text(),
             QStringLiteral("2 books found."));
    QCOMPARE(QApplication::focusWidget(), box());
    auto* list = TestSupport::requiredChild<QTreeWidget>(window(), QStringLiteral("lstFound"));
    QCOMPARE(list->topLevelItem(1)->text(1), QStringLiteral("Austen, Jane"));

    // The box now holds "aus fic". Both words must be found in a book, so Alpha History drops out
    // and Emma stays.
    QTest::keyClicks(box(), QStringLiteral(" fic"));
    QCOMPARE(listedTitles(), QStringList({"Emma"}));
    QTest::keyClicks(box(), QStringLiteral("z"));
    QCOMPARE(listedTitles(), QStringList());
    QCOMPARE(TestSupport::requiredChild<QLabel>(window(), QStringLiteral("lblFound"))->text(),
             QStringLiteral("No book has all these words."));
    // An empty box lists no book, rather than all of them.
    box()->clear();
    QCOMPARE(listedTitles(), QStringList());
    // Publisher and its place, topics: every word of the book counts.
    box()->setText(QStringLiteral("london sea"));
    QCOMPARE(listedTitles(), QStringList({"Master and Commander"}));
}

void tst_quickfilter::returnOrDoubleClickShowsTheBook()
{
    // Ctrl+F from anywhere in the window reaches the box.
    m_desk->show(QStringLiteral("frmBookListing"));
    // The key goes to whatever has the focus inside the listing, not to the box, so the shortcut
    // has to work from a child window.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F, Qt::ControlModifier);
    QCOMPARE(QApplication::focusWidget(), box());
    QTest::keyClicks(box(), QStringLiteral("aus"));
    // Return in the box: the first book found.
    QTest::keyClick(box(), Qt::Key_Return);
    QCOMPARE(hitList(m_catalogue->file), QList<int>{id("Alpha History")});
    QVERIFY(m_desk->bookScreen() && m_desk->bookScreen()->loadedFiltered);

    // Down into the list, Down again, Return: the book on that row.
    box()->setFocus();
    // This Down only moves the focus into the list, with Alpha History as the current row. The
    // next one reaches Emma, the second row.
    QTest::keyClick(box(), Qt::Key_Down);
    auto* list = TestSupport::requiredChild<QTreeWidget>(window(), QStringLiteral("lstFound"));
    QCOMPARE(QApplication::focusWidget(), list);
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Return);
    QCOMPARE(hitList(m_catalogue->file), QList<int>{id("Emma")});

    m_desk->main().bringToFront(window());
    // A trailing space changes the text but adds no word, so Alpha History must still be row 0
    // when its rectangle is taken.
    QTest::keyClicks(box(), QStringLiteral(" "));
    const QRect first = list->visualItemRect(list->topLevelItem(0));
    // An item view counts a double-click only on an item it has already seen pressed, hence the
    // single click first.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, first.center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, first.center());
    QCOMPARE(hitList(m_catalogue->file), QList<int>{id("Alpha History")});
}

void tst_quickfilter::boxFollowsTheCatalogue()
{
    box()->setText(QStringLiteral("emma"));
    QVERIFY(window());
    // Has to exist before closeCatalogue, because a modal box would otherwise hold up the test.
    TestSupport::ModalAnswerer closed(MsgBox::OK);
    m_desk->main().closeCatalogue();
    QVERIFY(!box()->isEnabled());
    QVERIFY(box()->text().isEmpty());
    // The window may go only once the event loop runs, so this retries.
    QTRY_VERIFY(!window());
    // A new main window has no catalogue open: the box waits for one.
    CurrentCatalogue::instance().setPath({});
    MDIForm1 fresh;
    QVERIFY(!fresh.quickFilterBox()->isEnabled());
    // Puts back the path the desk was built on before cleanup takes the desk down.
    CurrentCatalogue::instance().setPath(m_catalogue->file.path());
}

void tst_quickfilter::typingAgainReopensTheWindow()
{
    box()->setText(QStringLiteral("smith"));
    QCOMPARE(listedTitles(), QStringList({"Smith Family Album"}));
    window()->close();
    // Waits until the old window is gone, so that the window found after typing again must be a
    // new one.
    QTRY_VERIFY(!window());
    box()->setText(QStringLiteral("smith fam"));
    QVERIFY(window());
    QCOMPARE(listedTitles(), QStringList({"Smith Family Album"}));
}

void tst_quickfilter::listingFilterBox()
{
    auto* listing = qobject_cast<frmBookListing*>(m_desk->show(QStringLiteral("frmBookListing")));
    QVERIFY(listing);
    auto* filter = TestSupport::requiredChild<QLineEdit>(listing, QStringLiteral("txtFilter"));
    auto* list = TestSupport::requiredChild<QTreeView>(listing, QStringLiteral("lstBookList"));
    auto* model = qobject_cast<BookListModel*>(list->model());
    QCOMPARE(model->rowCount(), 5);

    filter->setText(QStringLiteral("history"));
    QStringList titles;
    for (int row = 0; row < model->rowCount(); ++row)
        titles << model->text(row, BookListModel::Title);
    // The list's own order (book number), every word of the book counting (topics too).
    QCOMPARE(titles, QStringList({"Master and Commander", "Smith Family Album", "Alpha History"}));

    // Sorted while filtered: the same books, in the new order.
    list->header()->sectionClicked(BookListModel::Title);
    // The header's signal is emitted directly instead of clicking on it. After the second one the
    // titles run from A to Z.
    list->header()->sectionClicked(BookListModel::Title);
    titles.clear();
    for (int row = 0; row < model->rowCount(); ++row)
        titles << model->text(row, BookListModel::Title);
    QCOMPARE(titles, QStringList({"Alpha History", "Master and Commander", "Smith Family Album"}));

    filter->clear();
    QCOMPARE(model->rowCount(), 5);
    QCOMPARE(model->bookCount(), 5);
}

void tst_quickfilter::listingDoubleClickAndReturnShowTheBook()
{
    auto* listing = qobject_cast<frmBookListing*>(m_desk->show(QStringLiteral("frmBookListing")));
    auto* filter = TestSupport::requiredChild<QLineEdit>(listing, QStringLiteral("txtFilter"));
    auto* list = TestSupport::requiredChild<QTreeView>(listing, QStringLiteral("lstBookList"));
    auto* model = qobject_cast<BookListModel*>(list->model());
    filter->setText(QStringLiteral("orphan"));
    // One row left means that row 0 below is Orphan Annals.
    QCOMPARE(model->rowCount(), 1);
    const QRect title = list->visualRect(model->index(0, BookListModel::Title));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, title.center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, title.center());
    QCOMPARE(hitList(m_catalogue->file), QList<int>{id("Orphan Annals")});

    // Showing the book brought another window up, so the listing is fetched back before it gets
    // the focus.
    m_desk->main().bringToFront(listing);
    filter->clear();
    list->setFocus();
    // Row 1 of the unfiltered list. The expected id comes from the model, so the check holds
    // whichever book stands there.
    list->setCurrentIndex(model->index(1, BookListModel::Title));
    QTest::keyClick(list, Qt::Key_Return);
    QCOMPARE(hitList(m_catalogue->file), QList<int>{int(model->bookId(1))});
}

QTEST_MAIN(tst_quickfilter)
#include "tst_quickfilter.moc"
