/*
 * Drives the book listing and the topic and author trees over a temporary catalogue file, and
 * checks what they show, how they sort and what they hand to the book screen. Before each test a
 * new catalogue is made and then a desk over its path; the test changes rows by SQL, opens a
 * window by name and finds its widgets by object name. Books are followed by keys and not by
 * position: "B" and the book number in the listing, "T", the group number, "B" and the book number
 * in a tree. A book picked in either goes through the hit list table to a book screen opened
 * filtered.
 */
#include "SearchTestSupport.h"

#include "MDIForm1.h"
#include "record/RecordStatusBar.h"
#include "search/BookListModel.h"
#include "search/BookListRead.h"
#include "search/BookTreeWindow.h"
#include "search/frmBookListing.h"
#include "store/Connection.h"
#include "store/CurrentCatalogue.h"
#include "store/ListingStatements.h"
#include "window/Settings.h"

#include <QAction>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>

using TestSupport::ModalAnswerer;

// Qt Test runs the private slots in the order declared, except the ones it knows by name:
// initTestCase once at the start, init and cleanup around each test. A slot ending in _data fills
// the table for the test of the same name, which then runs once for each row.
class tst_browse final : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the tests, so the environment is set up before a catalogue or a window
    // exists.
    void initTestCase();
    void init();
    void cleanup();

    void listingRows();
    void listingSortsByHeaderClicks();
    void listingSortsPriceByWholeUnits();
    void listingColumnWidths();
    void listingColumnsAsWideAsTheirWidestText();
    void tickingRowShowsThatBook();
    void emptyListing();
    void damagedListingShowsTheDamage();
    void realBookScreenShowsTheTickedBook();
    void commandsDisabledWhileOpen_data();
    void commandsDisabledWhileOpen();
    void columnChooserShowsFurtherColumnsAndRemembersThem();
    void onLoanToShowsWhoHasTheBook();
    void furtherColumnsSort();
    void isbnColumnShowsTheNumberGrouped();
    void listingReadsAFieldOfATableMadeHere();
    void listingShowsEachBooksFirstLinkedAuthorAndTopic();

    void trees_data();
    void trees();
    void groupsSharingTextStaySeparate();
    void authorNamesSortWithoutCase();
    void nodeClickShowsDetails();
    void missingPublisherShowsEmpty();
    void editBook_data();
    void editBook();
    void expandAndCollapse();
    void emptyTrees_data();
    void emptyTrees();

private:
    // The two open helpers go through the desk, as the program's own commands would, and give null
    // if the window shown is of another class.
    frmBookListing* openListing();
    BookTreeWindow* openTree(const QString& windowName);
    static QTreeWidget* treeOf(BookTreeWindow* window) { return window->tree(); }
    static QString fieldText(QWidget* window, const QString& name);
    // The key is the whole node key, such as "T3B7" for book 7 under group 3. A book linked to two
    // groups has two nodes, so its own number would not name one of them.
    static QTreeWidgetItem* bookNode(QTreeWidget* tree, const QString& key);
    void tickRow(QTreeView* list, int row);
    int id(const QString& title) const { return m_catalogue->book.value(title); }

    // Declared before the desk, so that the desk is also destroyed first if the test object goes
    // while both still stand.
    std::unique_ptr<SmallCatalogue> m_catalogue;
    std::unique_ptr<SearchDesk> m_desk;
};

void tst_browse::initTestCase()
{
    TestSupport::initEnvironment();
}

void tst_browse::init()
{
    // The catalogue comes first because the desk is opened on its path.
    m_catalogue = std::make_unique<SmallCatalogue>();
    m_desk = std::make_unique<SearchDesk>(m_catalogue->file.path());
}

void tst_browse::cleanup()
{
    // The listing's chosen columns are the user's: each test starts from the seven.
    Settings::saveList(QStringLiteral("frmBookListing"), QStringLiteral("Columns"), {});
    // The desk goes before the catalogue, the reverse of init, so the windows working on the file
    // are gone when the catalogue is released.
    m_desk.reset();
    m_catalogue.reset();
}

frmBookListing* tst_browse::openListing()
{
    return qobject_cast<frmBookListing*>(m_desk->show(QStringLiteral("frmBookListing")));
}

BookTreeWindow* tst_browse::openTree(const QString& windowName)
{
    return qobject_cast<BookTreeWindow*>(m_desk->show(windowName));
}

QString tst_browse::fieldText(QWidget* window, const QString& name)
{
    // Tries a single-line field first, then a multi-line one, so callers need not know which kind
    // a window uses. A name found as neither ends the whole run through qFatal, which does not
    // return; an empty string would look like an empty field.
    if (auto* line = window->findChild<QLineEdit*>(name))
        return line->text();
    if (auto* lines = window->findChild<QPlainTextEdit*>(name))
        return lines->toPlainText();
    qFatal("no field %s", qPrintable(name));
}

QTreeWidgetItem* tst_browse::bookNode(QTreeWidget* tree, const QString& key)
{
    // Looks two levels deep, groups and then their books, which is the whole depth of these trees.
    // Gives null if no book node has the key.
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* group = tree->topLevelItem(i);
        for (int j = 0; j < group->childCount(); ++j) {
            if (group->child(j)->data(0, Qt::UserRole).toString() == key)
                return group->child(j);
        }
    }
    return nullptr;
}

void tst_browse::tickRow(QTreeView* list, int row)
{
    // The row is scrolled into view first: visualRect is in viewport coordinates, and a click on a
    // row outside the viewport would reach nothing.
    list->scrollTo(list->model()->index(row, 0));
    const QRect rect = list->visualRect(list->model()->index(row, 0));
    // The check box sits at the left of the first cell.
    const QPoint box(rect.left() + list->style()->pixelMetric(QStyle::PM_IndicatorWidth) / 2 + 4,
                     rect.center().y());
    // The click goes to the viewport, which is the widget that receives an item view's mouse
    // events. With an indicator 16 pixels wide in a cell starting at 0, it lands at x = 12.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, box);
}

// ---- the listing ------------------------------------------------------------------------------

// A field described in a table made here: the listing reads its column, shows its text and
// sorts by it as its kind says.
// The listing's author and topic are each book's first link, as the joins of the links give
// them: links made out of number order, numbers far apart, a link to an author not there.
void tst_browse::listingShowsEachBooksFirstLinkedAuthorAndTopic()
{
    // A catalogue of its own and not the shared one, so that each book, author, topic and link
    // number is chosen here.
    const TestSupport::TempCatalogue catalogue;
    // Too large for 32 bits, so a number cut to an int on its way through the listing would miss
    // its book, author or topic. The largest author number, three times this, is 15000000000.
    const qint64 far = 5000000000LL;
    for (const qint64 book : {qint64(1), qint64(2), qint64(3), far, far + 7})
        catalogue.exec(QStringLiteral("insert into tblBook (BookID, BookDescription, BookPublisherId) "
                                      "values (?, ?, 1)"),
                       {book, QStringLiteral("Book %1").arg(book)});
    for (const qint64 author : {qint64(1), qint64(2), qint64(70000), far * 3})
        catalogue.exec(QStringLiteral("insert into tblAuthor (AuthorID, AuthorFirstName, AuthorSurname) "
                                      "values (?, ?, ?)"),
                       {author, QStringLiteral("First%1").arg(author), QStringLiteral("Last%1").arg(author)});
    for (const qint64 topic : {qint64(4), qint64(9), far})
        catalogue.exec(QStringLiteral("insert into tblTopic (TopicID, TopicDescription) values (?, ?)"),
                       {topic, QStringLiteral("Topic %1").arg(topic)});
    // The order of insertion matters. Book 1 is linked to author 15000000000 before author 1, and
    // book 2 to 70000 before 1, so taking the lowest author number would give another answer than
    // taking the first link.
    const QList<std::pair<qint64, qint64>> authorLinks{{2, 70000}, {1, far * 3},     {2, 1},      {far, 2},
                                                       {1, 1},     {far + 7, 70000}, {far + 7, 1}};
    for (const auto& [book, author] : authorLinks)
        catalogue.exec(QStringLiteral("insert into tblBookAuthor (BookID, AuthorID) values (?, ?)"),
                       {book, author});
    // Book 3 gets topic 9 before topic 4. Book 2 and the last book get no topic link, for the text
    // shown when there is none.
    const QList<std::pair<qint64, qint64>> topicLinks{{3, 9}, {3, 4}, {far, far}, {far, 4}, {1, 4}};
    for (const auto& [book, topic] : topicLinks)
        catalogue.exec(QStringLiteral("insert into tblBookTopic (BookID, TopicID) values (?, ?)"),
                       {book, topic});
    // A link whose author has gone, made as an older file may hold one.
    const std::unique_ptr<Connection> connection = catalogue.connect();
    // SQLite keeps this setting for each connection, so the insert below must use the same one.
    // With enforcement on, a link to author 12345, who does not exist, would be refused.
    connection->execute(QStringLiteral("pragma foreign_keys = off"));
    connection->execute(QStringLiteral("insert into tblBookAuthor (BookID, AuthorID) values (3, 12345)"));

    // What the joins give first for each book.
    const auto firstOfJoin = [&](const QString& statement, int bookColumn, const auto& textOf) {
        // Runs the statement and keeps the first row met for each book; the check before the
        // insert matters, since QHash::insert would otherwise replace it with a later link.
        // bookColumn is the place of the book number in that statement's rows, and textOf makes
        // the text from the rest.
        QHash<qint64, QString> first;
        QSqlQuery rows = connection->select(statement);
        while (rows.next()) {
            if (!first.contains(rows.value(bookColumn).toLongLong()))
                first.insert(rows.value(bookColumn).toLongLong(), textOf(rows));
        }
        return first;
    };
    // The rows carry first name, surname and book number in that order, and the listing shows the
    // surname first: "Last1, First1".
    const QHash<qint64, QString> authors =
        firstOfJoin(ListingStatements::authors, 2, [](const QSqlQuery& row) {
            return row.value(1).toString() + QStringLiteral(", ") + row.value(0).toString();
        });
    const QHash<qint64, QString> topics = firstOfJoin(
        ListingStatements::topics, 1, [](const QSqlQuery& row) { return row.value(0).toString(); });
    // Two answers are pinned by hand before the joins are used as the measure for the model, so
    // the comparison below does not rest on the statements alone.
    QCOMPARE(authors.value(1), QStringLiteral("Last%1, First%1").arg(far * 3));
    QCOMPARE(topics.value(3), QStringLiteral("Topic 9"));

    BookListModel model;
    // Read and loaded without a window, so only the reading and the model are under test here.
    model.load(BookListRead::read(catalogue.connectionString(), nullptr));
    QCOMPARE(model.rowCount(), 5);
    for (int row = 0; row < model.rowCount(); ++row) {
        const qint64 book = model.bookId(row);
        // A book the join gave nothing for falls back to the text that the listing shows for it,
        // so the same comparison covers books with and without links.
        QCOMPARE(model.text(row, BookListModel::Author),
                 authors.value(book, QStringLiteral("Book has no author assigned")));
        QCOMPARE(model.text(row, BookListModel::Topic),
                 topics.value(book, QStringLiteral("Book has no topic assigned")));
    }
}

void tst_browse::listingReadsAFieldOfATableMadeHere()
{
    // The description alone has to be enough: the same object gives the column its definition in
    // the file and tells the reader what to fetch, how to sort it and what to call it.
    BookFields::Field mark;
    mark.column = QStringLiteral("BookMadeInTest");
    mark.kind = BookFields::Kind::WholeNumber;
    mark.caption = QStringLiteral("Made in Test");
    m_catalogue->file.exec(QStringLiteral("ALTER TABLE tblBook ADD COLUMN ") + BookFields::definition(mark));
    m_catalogue->file.exec(QStringLiteral("update tblBook set BookMadeInTest = 12 where BookID = ?"),
                           {id("Emma")});
    m_catalogue->file.exec(QStringLiteral("update tblBook set BookMadeInTest = 3 where BookID = ?"),
                           {id("Orphan Annals")});
    BookListModel model;
    // Further fields are passed to the reader and come after the fixed columns, so the first one
    // has the index BookListModel::columns.
    model.load(BookListRead::read(m_catalogue->file.connectionString(), nullptr, {mark}));
    QCOMPARE(model.columnCount(), BookListModel::columns + 1);
    QCOMPARE(model.headerData(BookListModel::columns, Qt::Horizontal).toString(), mark.caption);
    // 12 before 3 shows that the kind is obeyed: compared as text in descending order, "3" would
    // come before "12". Books with no value come after both and show an empty text, not 0.
    model.sortByExtra(BookListModel::columns, Qt::DescendingOrder);
    QCOMPARE(model.text(0, BookListModel::Title), QStringLiteral("Emma"));
    QCOMPARE(model.text(0, BookListModel::columns), QStringLiteral("12"));
    QCOMPARE(model.text(1, BookListModel::columns), QStringLiteral("3"));
    QCOMPARE(model.text(2, BookListModel::columns), QString()); // not recorded
}

namespace {

// Chooses `text` in the menu the header opens where it is clicked with the right button.
void chooseInHeaderMenu(QTreeView* list, const QString& text, QStringList* offered)
{
    // Queued before the menu is asked for, because a menu that runs its own event loop holds the
    // caller until it closes; the timer then fires inside that loop, with the menu as the active
    // popup. The list behind `offered` must live until then.
    QTimer::singleShot(0, [text, offered] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QVERIFY(menu);
        QAction* wanted = nullptr;
        // Notes the entries in menu order, a ticked one with " +" after it: "Author +" is shown
        // now, "Series" is only offered. The choice itself is matched on the bare text, so callers
        // name an entry the same way whether it is ticked or not.
        for (QAction* action : menu->actions()) {
            if (action->isSeparator())
                continue;
            *offered << action->text() + (action->isChecked() ? QStringLiteral(" +") : QString());
            if (action->text() == text)
                wanted = action;
        }
        QVERIFY(wanted);
        // Return triggers the active entry and closes the menu, as a user's key would.
        menu->setActiveAction(wanted);
        QTest::keyClick(menu, Qt::Key_Return);
    });
    QHeaderView* header = list->header();
    // The signal is sent directly instead of a right click being made, so the test does not depend
    // on how the platform turns a click into a context menu request.
    emit header->customContextMenuRequested(QPoint(10, header->height() / 2));
}

// Goes by the model's column order and leaves out hidden columns. A column taken away by the user
// may still be in the model, so the model's headers alone would not tell what is seen.
QStringList shownHeaders(QTreeView* list)
{
    QStringList headers;
    for (int column = 0; column < list->model()->columnCount(); ++column) {
        if (!list->isColumnHidden(column))
            headers << list->model()->headerData(column, Qt::Horizontal).toString();
    }
    return headers;
}

} // namespace

// The seven columns at first; the header's menu offers the book's other fields, reads a chosen
// one in, hides one of the seven, and the listing opens again as it was left.
void tst_browse::columnChooserShowsFurtherColumnsAndRemembersThem()
{
    // Written before the listing is opened, though the series is not among the columns shown at
    // first; the value must turn up when the column is chosen.
    m_catalogue->file.exec(
        QStringLiteral("update tblBook set BookSeries = 'Aubrey-Maturin' where BookID = ?"),
        {id("Master and Commander")});
    frmBookListing* listing = openListing();
    auto* list = listing->findChild<QTreeView*>(QStringLiteral("lstBookList"));
    const QStringList seven{"Author", "Title", "Price", "Condition", "Publisher", "Published", "Topic"};
    QCOMPARE(shownHeaders(list), seven);
    QStringList offered;
    chooseInHeaderMenu(list, QStringLiteral("Series"), &offered);
    // Polled and not compared once, so the further field may arrive after the menu has closed.
    QTRY_COMPARE(shownHeaders(list), seven + QStringList{"Series"});
    QCOMPARE(offered.mid(0, 7), (QStringList{"Author +", "Title +", "Price +", "Condition +", "Publisher +",
                                             "Published +", "Topic +"}));
    // These are looked for without " +", so the check also says that none of them was ticked when
    // the menu opened.
    for (const char* further : {"ISBN", "Series", "Number in Series", "Edition", "Location", "Signed",
                                "Acquired From", "Cover", "Sell Price", "Notes"})
        QVERIFY2(offered.contains(QLatin1String(further)), further);
    auto* model = qobject_cast<BookListModel*>(list->model());
    const int master = model->shownRowOfKey(QStringLiteral("B%1").arg(id("Master and Commander")));
    // Columns 0 to 6 are the seven, so the first further field is column 7.
    QCOMPARE(model->text(master, 7), QStringLiteral("Aubrey-Maturin"));

    // The helper appends, so the first menu's entries have to be cleared before the second is
    // read.
    offered.clear();
    chooseInHeaderMenu(list, QStringLiteral("Topic"), &offered);
    // Choosing an entry that is ticked hides its column. Topic is the last of the seven, hence the
    // first six and then Series.
    QTRY_COMPARE(shownHeaders(list), seven.mid(0, 6) + QStringList{"Series"});
    QVERIFY(offered.contains(QStringLiteral("Series +")));

    // Opened again, the listing shows what was chosen.
    const QPointer<frmBookListing> closing(listing);
    // The wait for the old window to be destroyed makes sure that the next headers come from a
    // newly built listing and not from this one shown again.
    listing->close();
    QTRY_VERIFY(!closing);
    listing = openListing();
    list = listing->findChild<QTreeView*>(QStringLiteral("lstBookList"));
    QCOMPARE(shownHeaders(list), seven.mid(0, 6) + QStringList{"Series"});
}

// "On loan to", offered by the chooser, shows the borrower of each book out now; a book
// returned shows none.
void tst_browse::onLoanToShowsWhoHasTheBook()
{
    // The loans below name borrower 1, which counts on this being the first borrower in the file.
    m_catalogue->file.exec(QStringLiteral("insert into tblBorrower (BorrowerName) values ('Ann Smith')"));
    // No return date is given, and that is what makes the loan a current one; the second loan has
    // one and must show no name.
    m_catalogue->file.exec(QStringLiteral("insert into tblLoan (LoanBookID, LoanBorrowerID, LoanLent) values "
                                          "(?, 1, '2026-03-03')"),
                           {id("Emma")});
    m_catalogue->file.exec(QStringLiteral("insert into tblLoan (LoanBookID, LoanBorrowerID, LoanLent, "
                                          "LoanReturned) values (?, 1, '2026-01-03', '2026-02-01')"),
                           {id("Master and Commander")});
    frmBookListing* listing = openListing();
    auto* list = listing->findChild<QTreeView*>(QStringLiteral("lstBookList"));
    QStringList offered;
    chooseInHeaderMenu(list, QStringLiteral("On loan to"), &offered);
    // value(7) gives an empty text while there is no eighth column, so polling can start before
    // the column has come.
    QTRY_COMPARE(shownHeaders(list).value(7), QStringLiteral("On loan to"));
    auto* model = qobject_cast<BookListModel*>(list->model());
    QCOMPARE(model->text(model->shownRowOfKey(QStringLiteral("B%1").arg(id("Emma"))), 7),
             QStringLiteral("Ann Smith"));
    QCOMPARE(model->text(model->shownRowOfKey(QStringLiteral("B%1").arg(id("Master and Commander"))), 7),
             QString());
}

// A series sorts by its name, then by the number in the series; a number as a number.
void tst_browse::furtherColumnsSort()
{
    // The values are chosen to tell the orders apart. "aubrey-maturin" 9 must sort with
    // "Aubrey-Maturin" 10, although by character code the small a would come after "Barsetshire";
    // and 9 must come before 10, although as text "10" comes first.
    const auto set = [this](const QString& title, const QString& series, int number) {
        m_catalogue->file.exec(
            QStringLiteral("update tblBook set BookSeries = ?, BookSeriesNumber = ? where BookID = ?"),
            {series, number, id(title)});
    };
    set("Master and Commander", "Aubrey-Maturin", 10);
    set("Emma", "aubrey-maturin", 9);
    set("Orphan Annals", "Barsetshire", 1);
    frmBookListing* listing = openListing();
    auto* list = listing->findChild<QTreeView*>(QStringLiteral("lstBookList"));
    // showColumns takes the whole list of columns, so the ones already shown are passed along with
    // the two new ones: 7 + 2 = 9.
    listing->showColumns(listing->shownColumns() + QStringList{"BookSeries", "BookSeriesNumber"});
    auto* model = qobject_cast<BookListModel*>(list->model());
    QCOMPARE(model->columnCount(), 9);
    const auto titles = [model] {
        QStringList texts;
        for (int r = 0; r < model->rowCount(); ++r)
            texts << model->text(r, BookListModel::Title);
        return texts;
    };
    QHeaderView* header = list->header();
    // Clicks ten pixels inside the section, away from its edge, where the header would take the
    // press as the start of a resize.
    const auto clickHeader = [&](int c) {
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(c) + 10, header->height() / 2));
    };
    // Columns 7 and 8 may lie beyond the right edge of the window. Their headers must be in view
    // before a click can reach them.
    list->scrollTo(model->index(0, 8));
    clickHeader(7); // descending first
    clickHeader(7);
    // In ascending order the two books without a series come first, so the expected titles start
    // at the third row.
    QCOMPARE(titles().mid(2), (QStringList{"Emma", "Master and Commander", "Orphan Annals"}));
    // The order carries on from the last click, so this one is descending: 10, 9, 1, with the
    // unnumbered books after them.
    clickHeader(8);
    QCOMPARE(titles().mid(0, 3), (QStringList{"Master and Commander", "Emma", "Orphan Annals"}));
    QCOMPARE(model->text(0, 8), QStringLiteral("10"));
}

// The ISBN column shows the number grouped, as it is printed in the book; one of a range the
// agency has not given out as it is kept.
void tst_browse::isbnColumnShowsTheNumberGrouped()
{
    // The numbers go into the file without hyphens, one of 10 digits and two of 13, so any
    // grouping seen below was made for display.
    const auto set = [this](const QString& title, const QString& isbn) {
        m_catalogue->file.exec(QStringLiteral("update tblBook set BookISBN = ? where BookID = ?"),
                               {isbn, id(title)});
    };
    set("Emma", "0306406152");
    set("Orphan Annals", "9780140449136");
    set("Master and Commander", "9786700000007");
    frmBookListing* listing = openListing();
    auto* list = listing->findChild<QTreeView*>(QStringLiteral("lstBookList"));
    listing->showColumns(listing->shownColumns() + QStringList{"BookISBN"});
    auto* model = qobject_cast<BookListModel*>(list->model());
    const auto isbnOf = [&](const QString& title) {
        // ISBN is the only further column here, so it is column 7.
        return model->text(model->shownRowOfKey(QStringLiteral("B%1").arg(id(title))), 7);
    };
    QCOMPARE(isbnOf("Emma"), QStringLiteral("0-306-40615-2"));
    QCOMPARE(isbnOf("Orphan Annals"), QStringLiteral("978-0-14-044913-6"));
    QCOMPARE(isbnOf("Master and Commander"), QStringLiteral("9786700000007"));
}

void tst_browse::listingRows()
{
    frmBookListing* listing = openListing();
    QVERIFY(listing);
    auto* list = listing->findChild<QTreeView*>(QStringLiteral("lstBookList"));
    auto* model = qobject_cast<BookListModel*>(list->model());
    QCOMPARE(model->rowCount(), 5);
    QStringList headers;
    for (int column = 0; column < model->columnCount(); ++column)
        headers << model->headerData(column, Qt::Horizontal).toString();
    QCOMPARE(headers,
             (QStringList{"Author", "Title", "Price", "Condition", "Publisher", "Published", "Topic"}));

    // Rows come in book-number order, keyed "B" + number.
    QCOMPARE(model->key(0), QStringLiteral("B%1").arg(id("Master and Commander")));
    // Collects a whole row as shown. The indexes used on it below are the header positions checked
    // above: 0 author, 2 price, 4 publisher, 5 published, 6 topic.
    const auto row = [&](const QString& title) {
        QStringList texts;
        const int shown = model->shownRowOfKey(QStringLiteral("B%1").arg(id(title)));
        for (int column = 0; column < model->columnCount(); ++column)
            texts << model->text(shown, column);
        return texts;
    };
    QCOMPARE(row("Master and Commander")[0], QStringLiteral("O'Brian, Patrick"));
    // Prices are shown in whole pounds; this one and Emma's are 9.99 and 10.20 in some order, and
    // both read £10.
    QCOMPARE(row("Master and Commander")[2], QStringLiteral("£10"));
    QCOMPARE(row("Master and Commander")[4], QStringLiteral("Faber & Faber"));
    QCOMPARE(row("Emma")[2], QStringLiteral("£10"));
    QCOMPARE(row("Emma")[6], QStringLiteral("Fiction"));
    // The album has two authors and the listing shows one. The test accepts either, because it is
    // the link order that decides.
    QVERIFY(row("Smith Family Album")[0].endsWith(QStringLiteral("Smith, John")) ||
            row("Smith Family Album")[0].endsWith(QStringLiteral("Smith, Mary")));
    // A year of zero is shown as "0" and not as an empty cell.
    QCOMPARE(row("Smith Family Album")[5], QStringLiteral("0"));
    QCOMPARE(row("Orphan Annals")[0], QStringLiteral("Book has no author assigned"));
    QCOMPARE(row("Orphan Annals")[6], QStringLiteral("Book has no topic assigned"));
    QCOMPARE(row("Orphan Annals")[5], QStringLiteral("1940"));
}

void tst_browse::listingSortsByHeaderClicks()
{
    frmBookListing* listing = openListing();
    auto* list = listing->findChild<QTreeView*>(QStringLiteral("lstBookList"));
    auto* model = qobject_cast<BookListModel*>(list->model());
    // Reads one column from top to bottom in the order now shown.
    const auto column = [&](int c) {
        QStringList texts;
        for (int r = 0; r < model->rowCount(); ++r)
            texts << model->text(r, c);
        return texts;
    };
    QHeaderView* header = list->header();
    const auto clickHeader = [&](int c) {
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(c) + 10, header->height() / 2));
    };
    // One order for the whole list: the first click reverses the starting (ascending) order.
    clickHeader(1);
    // 1 stands for descending and 0 for ascending. The four clicks of this test give 1, 0, 1, 0,
    // whichever column they fall on.
    QCOMPARE(listing->sortOrder(), 1);
    QCOMPARE(column(1), (QStringList{"Smith Family Album", "Orphan Annals", "Master and Commander", "Emma",
                                     "Alpha History"}));
    clickHeader(1);
    QCOMPARE(column(1).first(), QStringLiteral("Alpha History"));
    // Another column continues from the order the last click left.
    clickHeader(5);
    QCOMPARE(listing->sortOrder(), 1);
    // The years go down as numbers, with the unset year 0 at the end.
    QCOMPARE(column(5), (QStringList{"1970", "1945", "1940", "1815", "0"}));
    clickHeader(5);
    QCOMPARE(column(5).first(), QStringLiteral("0"));
    // Keys follow their rows.
    QCOMPARE(model->key(0), QStringLiteral("B%1").arg(id("Smith Family Album")));
}

void tst_browse::listingSortsPriceByWholeUnits()
{
    // Shown as "£1,235", rounded and with a separator. As text it would sort before "£10", since a
    // comma comes before a digit, so only a sort by value puts it last.
    m_catalogue->file.addBook(QStringLiteral("Dear Folio"), 1234.56, 1999);
    frmBookListing* listing = openListing();
    auto* list = listing->findChild<QTreeView*>(QStringLiteral("lstBookList"));
    auto* model = qobject_cast<BookListModel*>(list->model());
    // This call counts columns from 1, so 3 is the price, which the model has as column 2. The
    // order is 0 for ascending, as in sortOrder.
    frmBookListing::ListViewSortOnNonStringField(list, 3, 0, false);
    QStringList prices, titles;
    for (int r = 0; r < model->rowCount(); ++r) {
        prices << model->text(r, 2);
        titles << model->text(r, 1);
    }
    // 9.99 and 10.20 are both 10 units: equal, so they keep their order.
    QCOMPARE(prices, (QStringList{"£5", "£10", "£10", "£20", "£25", "£1,235"}));
    // Rows 1 and 2 are the two £10 books, still in book-number order. A sort that compared the
    // pence, or one that was not stable, could swap them.
    QCOMPARE(titles.mid(1, 2), (QStringList{"Master and Commander", "Emma"}));
    frmBookListing::ListViewSortOnNonStringField(list, 3, 1, false);
    QCOMPARE(model->text(0, 2), QStringLiteral("£1,235"));
    QCOMPARE(model->text(5, 2), QStringLiteral("£5"));
}

void tst_browse::listingColumnWidths()
{
    frmBookListing* listing = openListing();
    auto* list = listing->findChild<QTreeView*>(QStringLiteral("lstBookList"));
    // 2540 units at 1440 to the inch, turned into pixels for this screen: at 96 dots per inch,
    // 169. The title column keeps this width while the others are fitted to their contents.
    const int startWidth = 2540 * list->logicalDpiX() / 1440;
    QCOMPARE(list->columnWidth(1), startWidth);
    const QFontMetrics metrics = list->fontMetrics();
    QVERIFY(list->columnWidth(0) > metrics.horizontalAdvance(QStringLiteral("Book has no author assigned")));
    QVERIFY(list->columnWidth(4) > metrics.horizontalAdvance(QStringLiteral("Faber & Faber")));
    // Shows that a fitted column may also become narrower than the starting width, not only wider.
    QVERIFY(list->columnWidth(4) < startWidth);
    // The years are shorter than the word "Published", so here it is the header that sets the
    // width.
    QVERIFY(list->columnWidth(5) >
            list->header()->fontMetrics().horizontalAdvance(QStringLiteral("Published")));
}

// Each column but the title is as wide as its widest text measured whole, or its header: the
// texts shown, not those of links to no book.
void tst_browse::listingColumnsAsWideAsTheirWidestText()
{
    const TestSupport::TempCatalogue& file = m_catalogue->file;
    // Pairs such as "AV" are often drawn closer together than their letters measured singly, so
    // adding up single letters would give another width than measuring the whole text.
    file.exec(QStringLiteral("insert into tblPublisher (PublisherID, PublisherName) values (901, ?)"),
              {QStringLiteral("WAVY TYPO AVAVAV Verlag")});
    // Right-to-left and Japanese surnames, a tab and a line break test the measuring on text that
    // is not plain Latin. Author 903 has the longest name but is linked to no real book, so it
    // must not widen the column.
    file.exec(QStringLiteral("insert into tblAuthor (AuthorID, AuthorSurname, AuthorFirstName) values "
                             "(901, ?, ?), (902, ?, ?), (903, ?, ?)"),
              {QStringLiteral("كتاب المكتبة"), QStringLiteral("tab\there"), QStringLiteral("日本語の本"),
               QStringLiteral("line\nbreak"),
               QStringLiteral("Nobody's Very Long Forgotten Surname Of Nothing"),
               QStringLiteral("Ever Shown")});
    const int arabic = file.addBook(QStringLiteral("Arabic"), 7.5, 1999);
    const int japanese = file.addBook(QStringLiteral("Japanese"), 123456.7, 2001);
    file.exec(QStringLiteral("update tblBook set BookPublisherId = 901, BookCondition = ? where BookID = ?"),
              {QStringLiteral("Ffi ffl office"), arabic});
    file.exec(QStringLiteral("insert into tblBookAuthor (BookID, AuthorID) values (?, 901), (?, 902)"),
              {arabic, japanese});
    {
        // The braces close this connection before the listing is opened. Enforcement is off for it
        // alone, since book 999 does not exist and the link would be refused.
        auto connection = file.connect();
        connection->execute(QStringLiteral("PRAGMA foreign_keys = OFF"));
        connection->execute(QStringLiteral("insert into tblBookAuthor (BookID, AuthorID) values (999, 903)"));
    }

    frmBookListing* listing = openListing();
    auto* list = listing->findChild<QTreeView*>(QStringLiteral("lstBookList"));
    auto* model = qobject_cast<BookListModel*>(list->model());
    // The five books of the small catalogue and the two added here; the link to book 999 makes no
    // row.
    QCOMPARE(model->rowCount(), 7);
    const QFontMetrics metrics = list->fontMetrics();
    const QFontMetrics headerMetrics = list->header()->fontMetrics();
    // 200 units at 1440 to the inch: 13 pixels at 96 dots per inch.
    const int margin = 200 * list->logicalDpiX() / 1440;
    // The first column's cells also hold the check box and the gap beside it, so their texts need
    // that much more room. The header has no box and is measured without it.
    const int checkBox = list->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, list) +
                         list->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, list);
    // Works each width out again from the shown texts and asks for exact equality, so a shortcut
    // in the listing's own measuring that is a pixel off fails here. The title is left out because
    // its width is fixed.
    for (int column = 0; column < model->columnCount(); ++column) {
        if (column == BookListModel::Title)
            continue;
        int widest = headerMetrics.horizontalAdvance(model->headerData(column, Qt::Horizontal).toString());
        for (int row = 0; row < model->rowCount(); ++row) {
            const QString text = model->data(model->index(row, column), Qt::DisplayRole).toString();
            // The text measured must be the text the view draws, so the two ways of asking the
            // model have to agree.
            QCOMPARE(text, model->text(row, column));
            widest = std::max(widest, metrics.horizontalAdvance(text) + (column == 0 ? checkBox : 0));
        }
        QCOMPARE(list->columnWidth(column), widest + margin);
    }
    // The unusual texts must also arrive unchanged, tab included, and 123456.7 must be rounded up
    // to £123,457.
    const int shown = model->shownRowOfKey(QStringLiteral("B%1").arg(arabic));
    QCOMPARE(model->text(shown, BookListModel::Author), QStringLiteral("كتاب المكتبة, tab\there"));
    QCOMPARE(model->text(shown, BookListModel::Publisher), QStringLiteral("WAVY TYPO AVAVAV Verlag"));
    QCOMPARE(model->text(shown, BookListModel::Condition), QStringLiteral("Ffi ffl office"));
    QCOMPARE(model->text(model->shownRowOfKey(QStringLiteral("B%1").arg(japanese)), BookListModel::Price),
             QStringLiteral("£123,457"));
}

void tst_browse::tickingRowShowsThatBook()
{
    // A book screen is opened without a filter first, so that the tick has one to replace.
    m_desk->show(QStringLiteral("frmBookMaintenance"));
    // A QPointer, because the replaced screen may be deleted; it then turns null instead of
    // dangling. The check below accepts a deleted screen or one only marked as unloaded.
    QPointer<StandInBookScreen> unfiltered = m_desk->bookScreen();
    frmBookListing* listing = openListing();
    auto* list = listing->findChild<QTreeView*>(QStringLiteral("lstBookList"));
    auto* model = qobject_cast<BookListModel*>(list->model());
    m_desk->main().bringToFront(listing);
    // Row 1 is the second book by number, Emma. The hit list must then hold that one book, and the
    // new screen must have been loaded with the filter on.
    tickRow(list, 1);
    QCOMPARE(hitList(m_catalogue->file), QList<int>{id("Emma")});
    QVERIFY(unfiltered.isNull() || unfiltered->isUnloaded());
    QVERIFY(m_desk->bookScreen() && m_desk->bookScreen()->loadedFiltered);
    QCOMPARE(model->tickedRow(), 1);

    // Ticking another unticks the first.
    m_desk->main().bringToFront(listing);
    tickRow(list, 3);
    QCOMPARE(model->tickedRow(), 3);
    QCOMPARE(model->data(model->index(1, 0), Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    QCOMPARE(hitList(m_catalogue->file), QList<int>{id("Orphan Annals")});
    // One load for the unfiltered screen and one for each of the two ticks.
    QCOMPARE(StandInBookScreen::loads, 3);

    // Unticking changes nothing else.
    m_desk->main().bringToFront(listing);
    // A click on the ticked row takes its tick away and leaves no row ticked, which the model
    // gives as -1. The load count and the hit list stay as the last tick left them.
    tickRow(list, 3);
    QCOMPARE(model->tickedRow(), -1);
    QCOMPARE(StandInBookScreen::loads, 3);
    QCOMPARE(hitList(m_catalogue->file), QList<int>{id("Orphan Annals")});
}

void tst_browse::realBookScreenShowsTheTickedBook()
{
    // The first desk is closed before the second is opened on the same file, so two desks never
    // work on it together. The second one is made with the real book screen, because the checks
    // below read that screen's own widgets.
    m_desk.reset();
    m_desk = std::make_unique<SearchDesk>(m_catalogue->file.path(), true);
    frmBookListing* listing = openListing();
    tickRow(listing->findChild<QTreeView*>(QStringLiteral("lstBookList")), 1);
    ChildWindow* books = m_desk->main().screen(QStringLiteral("frmBookMaintenance"));
    QVERIFY(books);
    auto* bar = books->findChild<RecordKit::RecordStatusBar*>(QStringLiteral("stbContents"));
    // The filter leaves a single record, so the screen's status bar must say both that it is
    // filtered and that this is book 1 of 1.
    QCOMPARE(bar->panelText(1), QStringLiteral("Filtered"));
    QCOMPARE(bar->panelText(2), QStringLiteral("Book 1 of 1"));
    QCOMPARE(books->findChild<QLineEdit*>(QStringLiteral("txtBookID"))->text(), QString::number(id("Emma")));
}

void tst_browse::emptyListing()
{
    TestSupport::TempCatalogue empty;
    m_desk.reset();
    m_desk = std::make_unique<SearchDesk>(empty.path());
    // Set up before the window is opened: the message appears during opening and, being modal,
    // would hold the test there with nobody to answer it.
    ModalAnswerer answerer(1);
    frmBookListing* listing = openListing();
    // The window still opens after the message, with an empty list.
    QVERIFY(listing);
    QCOMPARE(answerer.texts(), QStringList{"There are no books to display"});
    QCOMPARE(answerer.titles(), QStringList{"List Books"});
    QCOMPARE(listing->findChild<QTreeView*>(QStringLiteral("lstBookList"))->model()->rowCount(), 0);
}

// The rows are read in other threads: a read that fails there is told here, with no rows.
void tst_browse::damagedListingShowsTheDamage()
{
    TestSupport::TempCatalogue damaged;
    {
        // The braces close the connection before the file's bytes are changed directly below.
        auto connection = damaged.connect();
        // One transaction for the 3000 rows; otherwise SQLite would commit each insert by itself,
        // which is far slower. With 400 characters of notes each, the books take well over a
        // megabyte and so many pages.
        connection->inTransaction([&] {
            for (int i = 0; i < 3000; ++i)
                connection->execute(QStringLiteral("insert into tblBook (BookDescription, BookPublisherId, "
                                                   "BookNotes) values (?, 1, ?)"),
                                    {QStringLiteral("Book %1").arg(i), QString(400, QLatin1Char('n'))});
        });
    }
    // The middle of the books' own pages (the file holds other tables' pages between them).
    const qint64 pageSize = damaged.scalar(QStringLiteral("pragma page_size")).toLongLong();
    // Lists the leaf pages of tblBook in file order and steps over half of them, so the page lies
    // among the rows themselves. The file's header, the schema and other tables' first pages are
    // left alone, and the file still opens as a catalogue.
    const qint64 page =
        damaged
            .scalar(QStringLiteral("select pageno from dbstat where name = 'tblBook' and pagetype = 'leaf'"
                                   " order by pageno limit 1 offset (select count(*) / 2 from dbstat"
                                   " where name = 'tblBook' and pagetype = 'leaf')"))
            .toLongLong();
    // Page 1 carries the file header and must not be hit; a query that found nothing would give 0
    // and fail here as well.
    QVERIFY(page > 1);
    {
        // 16 KiB of them zeroed, as a failing disk does.
        QFile file(damaged.path());
        // ReadWrite keeps the present contents, where WriteOnly alone would cut the file to
        // nothing.
        QVERIFY(file.open(QIODevice::ReadWrite));
        // SQLite numbers pages from 1. With pages of 4096 bytes, page 101 starts at byte 409600,
        // and the zeros cover four pages.
        QVERIFY(file.seek((page - 1) * pageSize));
        QCOMPARE(file.write(QByteArray(16 * 1024, '\0')), qint64(16 * 1024));
    }
    m_desk.reset();
    m_desk = std::make_unique<SearchDesk>(damaged.path());
    ModalAnswerer answerer(1);
    frmBookListing* listing = openListing();
    QVERIFY(listing);
    // Exactly one message, however many of the reading threads met the damage.
    QCOMPARE(answerer.count(), 1);
    QVERIFY2(answerer.text().contains(QStringLiteral("is damaged")), qPrintable(answerer.text()));
    QCOMPARE(answerer.titles(), QStringList{"List Books"});
    // Rows read before the damage was met are not shown as if they were the whole list.
    QCOMPARE(listing->findChild<QTreeView*>(QStringLiteral("lstBookList"))->model()->rowCount(), 0);
}

void tst_browse::commandsDisabledWhileOpen_data()
{
    // Each row names a window and the two commands that open it: its entry in the main menu and
    // its entry in the menu of a button.
    QTest::addColumn<QString>("windowName");
    QTest::addColumn<QString>("menuEntry");
    QTest::addColumn<QString>("buttonMenuEntry");
    QTest::newRow("listing") << "frmBookListing"
                             << "mnuBookList"
                             << "CompleteCat";
    QTest::newRow("topic tree") << "frmTopicBook"
                                << "mnuTopicSrch"
                                << "ByTopic";
    QTest::newRow("author tree") << "frmAuthorBook"
                                 << "mnuAuthorSrch"
                                 << "ByAuthor";
}

void tst_browse::commandsDisabledWhileOpen()
{
    QFETCH(QString, windowName);
    QFETCH(QString, menuEntry);
    QFETCH(QString, buttonMenuEntry);
    // Only the menu entry is used to open the window, yet both commands must go grey, so that
    // neither can ask for it a second time.
    m_desk->main().menuEntry(menuEntry)->trigger();
    ChildWindow* window = m_desk->main().screen(windowName);
    QVERIFY(window);
    QVERIFY(!m_desk->main().menuEntry(menuEntry)->isEnabled());
    QVERIFY(!m_desk->main().buttonMenuEntry(buttonMenuEntry)->isEnabled());
    // The screen is looked up again right after the click and must be gone by then; only with it
    // gone do both commands come back.
    QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("cmdExit")), Qt::LeftButton);
    QVERIFY(!m_desk->main().screen(windowName));
    QVERIFY(m_desk->main().menuEntry(menuEntry)->isEnabled());
    QVERIFY(m_desk->main().buttonMenuEntry(buttonMenuEntry)->isEnabled());
}

// ---- the trees --------------------------------------------------------------------------------

void tst_browse::trees_data()
{
    QTest::addColumn<QString>("windowName");
    QTest::addColumn<QString>("treeName");
    QTest::addColumn<QString>("caption");
    // Group texts in the order shown. "History" is there twice because two topics share that name.
    QTest::addColumn<QStringList>("groups");
    // Counts links and not books: a book with two topics stands under both and counts twice.
    QTest::addColumn<int>("links");
    QTest::newRow("topics") << "frmTopicBook"
                            << "tvwTopics"
                            << "Topic/Book Listing" << QStringList{"Fiction", "History", "History", "Sea"}
                            << 5;
    // Authors are ordered by the name as shown, first name first, so Patrick O'Brian comes after
    // both Smiths.
    QTest::newRow("authors") << "frmAuthorBook"
                             << "tvwAuthors"
                             << "Author/Book Listing"
                             << QStringList{"Jane Austen", "John Smith", "Mary Smith", "Patrick O'Brian"}
                             << 5;
}

void tst_browse::trees()
{
    QFETCH(QString, windowName);
    QFETCH(QString, treeName);
    QFETCH(QString, caption);
    QFETCH(QStringList, groups);
    QFETCH(int, links);
    BookTreeWindow* window = openTree(windowName);
    QVERIFY(window);
    QCOMPARE(window->windowTitle(), caption);
    auto* tree = window->findChild<QTreeWidget*>(treeName);
    QVERIFY(tree);
    QStringList shown;
    int books = 0;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* group = tree->topLevelItem(i);
        shown << group->text(0);
        QVERIFY(group->data(0, Qt::UserRole).toString().startsWith(u'T'));
        // Only book nodes carry a number in the second role. Its absence is what tells a group
        // from a book.
        QVERIFY(!group->data(0, Qt::UserRole + 1).isValid());
        for (int j = 0; j < group->childCount(); ++j) {
            QTreeWidgetItem* book = group->child(j);
            const QString key = book->data(0, Qt::UserRole).toString();
            // A book's key is its group's key with "B" and the book number added: group "T3" and
            // book 7 give "T3B7". The number must also agree with the one kept in the second role.
            QCOMPARE(key, group->data(0, Qt::UserRole).toString() + u'B' +
                              QString::number(book->data(0, Qt::UserRole + 1).toInt()));
            // This book has neither topic nor author in the small catalogue, so it belongs in
            // neither tree.
            QVERIFY(book->text(0) != QStringLiteral("Orphan Annals"));
            ++books;
        }
    }
    QCOMPARE(shown, groups);
    QCOMPARE(books, links);
    QCOMPARE(window->findChild<QLabel*>(QStringLiteral("Panel1"))->text(),
             QStringLiteral("Total: %1 entries.").arg(links));
    // Books of a group in title order.
    QTreeWidgetItem* first = tree->topLevelItem(0);
    // Checked in the author tree, whose first group, Jane Austen, has two books to compare.
    if (windowName == QStringLiteral("frmAuthorBook")) {
        QCOMPARE(first->child(0)->text(0), QStringLiteral("Alpha History"));
        QCOMPARE(first->child(1)->text(0), QStringLiteral("Emma"));
    }
}

// Grouping is by number: two topics named alike are two nodes, each with only its own books,
// even where their books interleave by title.
void tst_browse::groupsSharingTextStaySeparate()
{
    // By title the History books run Alpha, Master, Smith, Zebra, and the third belongs to the
    // other topic. Rows ordered by topic text and title alone would therefore break the first
    // group in two, or put Smith into it.
    const int zebra = m_catalogue->file.addBook(QStringLiteral("Zebra Chronicles"));
    m_catalogue->file.exec(QStringLiteral("insert into tblBookTopic (BookID, TopicID) values (?, ?)"),
                           {zebra, m_catalogue->historyOne});
    BookTreeWindow* window = openTree(QStringLiteral("frmTopicBook"));
    QTreeWidget* tree = treeOf(window);
    QList<QPair<QString, QStringList>> groups;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* group = tree->topLevelItem(i);
        QStringList titles;
        for (int j = 0; j < group->childCount(); ++j)
            titles << group->child(j)->text(0);
        groups.append({group->data(0, Qt::UserRole).toString(), titles});
    }
    const QString one = QStringLiteral("T%1").arg(m_catalogue->historyOne);
    const QString two = QStringLiteral("T%1").arg(m_catalogue->historyTwo);
    QCOMPARE(groups.size(), 4);
    // Of two groups with the same text, the one made from historyOne is expected first.
    QCOMPARE(groups[1].first, one);
    QCOMPARE(groups[1].second, (QStringList{"Alpha History", "Master and Commander", "Zebra Chronicles"}));
    QCOMPARE(groups[2].first, two);
    QCOMPARE(groups[2].second, (QStringList{"Smith Family Album"}));
}

void tst_browse::authorNamesSortWithoutCase()
{
    // By character code a small "a" comes after a capital "J", so only an order that ignores case
    // puts anne before Jane.
    const int anne = m_catalogue->file.addAuthor(QStringLiteral("anne"), QStringLiteral("bronte"));
    // The tree is built from links, so the new author needs a book to be shown at all.
    m_catalogue->file.exec(QStringLiteral("insert into tblBookAuthor (BookID, AuthorID) values (?, ?)"),
                           {id("Orphan Annals"), anne});
    QTreeWidget* tree = treeOf(openTree(QStringLiteral("frmAuthorBook")));
    QCOMPARE(tree->topLevelItem(0)->text(0), QStringLiteral("anne bronte"));
    QCOMPARE(tree->topLevelItem(1)->text(0), QStringLiteral("Jane Austen"));
}

void tst_browse::nodeClickShowsDetails()
{
    BookTreeWindow* window = openTree(QStringLiteral("frmTopicBook"));
    QTreeWidget* tree = treeOf(window);
    // The rectangle of a node under a closed group is empty, so the groups are opened before a
    // node is clicked.
    tree->expandAll();
    const auto click = [&](QTreeWidgetItem* node) {
        tree->scrollToItem(node);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(node).center());
    };
    const int master = id("Master and Commander");
    click(bookNode(tree, QStringLiteral("T%1B%2").arg(m_catalogue->seaTopic).arg(master)));
    QCOMPARE(fieldText(window, "txtBookID"), QString::number(master));
    QCOMPARE(fieldText(window, "txtTitle"), QStringLiteral("Master and Commander"));
    QCOMPARE(fieldText(window, "txtAuthor"), QStringLiteral("Patrick O'Brian"));
    QCOMPARE(fieldText(window, "txtPublisher"), QStringLiteral("Faber & Faber"));
    // The book is linked to both topics and the panel has room for one, so either is accepted
    // whichever node was clicked.
    QVERIFY(QStringList({"Sea", "History"}).contains(fieldText(window, "txtTopic")));

    // A topic node leaves the panel as it was.
    click(tree->topLevelItem(0));
    QCOMPARE(fieldText(window, "txtBookID"), QString::number(master));

    const int album = id("Smith Family Album");
    click(bookNode(tree, QStringLiteral("T%1B%2").arg(m_catalogue->historyTwo).arg(album)));
    QVERIFY(fieldText(window, "txtAuthor").endsWith(QStringLiteral(" Smith")));

    // The author tree shows the topic from its second query; none is a message.
    const int orphan = id("Orphan Annals");
    // Gives the book without a topic an author, so that it gets a node in the author tree.
    const int nobody = m_catalogue->file.addAuthor(QStringLiteral("Anne"), QStringLiteral("Nobody"));
    m_catalogue->file.exec(QStringLiteral("insert into tblBookAuthor (BookID, AuthorID) values (?, ?)"),
                           {orphan, nobody});
    BookTreeWindow* authors = openTree(QStringLiteral("frmAuthorBook"));
    QTreeWidget* authorTree = treeOf(authors);
    authorTree->expandAll();
    // Makes the node current without a click: the details follow the current node, so keyboard
    // movement fills the panel too.
    authorTree->setCurrentItem(bookNode(authorTree, QStringLiteral("T%1B%2").arg(nobody).arg(orphan)));
    QCOMPARE(fieldText(authors, "txtAuthor"), QStringLiteral("Anne Nobody"));
    QCOMPARE(fieldText(authors, "txtTopic"), QStringLiteral("No topic allocated to this book"));
    QCOMPARE(fieldText(authors, "txtPublisher"), QStringLiteral("UnKnown"));

    // And the topic tree's message for a book without authors.
    m_catalogue->file.exec(QStringLiteral("delete from tblBookAuthor where BookID = ?"), {master});
    // The authors were deleted after this tree had been built. That the message appears shows the
    // details are read when a node becomes current and not kept from the time of building.
    tree->setCurrentItem(bookNode(tree, QStringLiteral("T%1B%2").arg(m_catalogue->historyOne).arg(master)));
    QCOMPARE(fieldText(window, "txtAuthor"), QStringLiteral("No author allocated to this book"));
}

void tst_browse::missingPublisherShowsEmpty()
{
    const int master = id("Master and Commander");
    {
        // Publisher 999 does not exist, so enforcement must be off on the connection that makes
        // the change.
        auto connection = m_catalogue->file.connect();
        connection->execute(QStringLiteral("PRAGMA foreign_keys = OFF"));
        connection->execute(QStringLiteral("update tblBook set BookPublisherId = 999 where BookID = ?"),
                            {master});
    }
    for (const char* windowName : {"frmTopicBook", "frmAuthorBook"}) {
        BookTreeWindow* window = openTree(windowName);
        QTreeWidget* tree = treeOf(window);
        // The book is reached through a group it belongs to in each tree: the Sea topic in one,
        // its author in the other.
        const int group =
            windowName == QStringLiteral("frmTopicBook") ? m_catalogue->seaTopic : m_catalogue->obrian;
        tree->setCurrentItem(bookNode(tree, QStringLiteral("T%1B%2").arg(group).arg(master)));
        QCOMPARE(fieldText(window, "txtBookID"), QString::number(master));
        QCOMPARE(fieldText(window, "txtTitle"), QStringLiteral("Master and Commander"));
        // Only the publisher is empty; the number and title above must still be filled, so a join
        // that drops the whole book would fail.
        QCOMPARE(fieldText(window, "txtPublisher"), QString());
    }
    frmBookListing* listing = openListing();
    auto* model = qobject_cast<BookListModel*>(listing->findChild<QTreeView*>()->model());
    // The listing must keep the book's row as well, with an empty publisher.
    QCOMPARE(model->text(model->shownRowOfKey(QStringLiteral("B%1").arg(master)), BookListModel::Publisher),
             QString());
}

void tst_browse::editBook_data()
{
    QTest::addColumn<QString>("windowName");
    QTest::addColumn<QString>("title");
    QTest::newRow("topics") << "frmTopicBook"
                            << "Topic/Book List";
    QTest::newRow("authors") << "frmAuthorBook"
                             << "Author/Book List";
}

void tst_browse::editBook()
{
    QFETCH(QString, windowName);
    QFETCH(QString, title);
    // A mark left in the hit list. It is still there after an edit with no book picked, and gone
    // once a real one has replaced it.
    m_catalogue->file.exec(QStringLiteral("insert into tblCriteriaHits (BookID) values (99)"));
    BookTreeWindow* window = openTree(windowName);
    auto* edit = window->findChild<QPushButton*>(QStringLiteral("cmdEdit"));
    {
        // The braces end the answerer before the second click on the button, for which no message
        // is expected.
        ModalAnswerer answerer(1);
        QTest::mouseClick(edit, Qt::LeftButton);
        QCOMPARE(answerer.texts(), QStringList{"Please pick a book from the left hand pane first!"});
        QCOMPARE(answerer.titles(), QStringList{title});
    }
    QCOMPARE(hitList(m_catalogue->file), QList<int>{99});

    m_desk->show(QStringLiteral("frmBookMaintenance"));
    QPointer<StandInBookScreen> unfiltered = m_desk->bookScreen();
    m_desk->main().bringToFront(window);
    QTreeWidget* tree = treeOf(window);
    tree->expandAll();
    // Any book node will do; its number is read from the node itself, so the check does not depend
    // on which book comes first in the second group.
    QTreeWidgetItem* node = tree->topLevelItem(1)->child(0);
    tree->setCurrentItem(node);
    QTest::mouseClick(edit, Qt::LeftButton);
    QCOMPARE(hitList(m_catalogue->file), QList<int>{node->data(0, Qt::UserRole + 1).toInt()});
    QVERIFY(unfiltered.isNull() || unfiltered->isUnloaded());
    QVERIFY(m_desk->bookScreen() && m_desk->bookScreen()->loadedFiltered);
    // The tree keeps its state.
    QVERIFY(m_desk->main().screen(windowName));
    // The same node is still current and its group still open, so opening the book did not rebuild
    // the tree.
    QCOMPARE(tree->currentItem(), node);
    QVERIFY(tree->topLevelItem(1)->isExpanded());
}

void tst_browse::expandAndCollapse()
{
    BookTreeWindow* window = openTree(QStringLiteral("frmAuthorBook"));
    QTreeWidget* tree = treeOf(window);
    QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("cmdExpand")), Qt::LeftButton);
    // The author tree is used because its groups all have books; a node without children has
    // nothing to open.
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        QVERIFY(tree->topLevelItem(i)->isExpanded());
    QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("cmdCollapse")), Qt::LeftButton);
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        QVERIFY(!tree->topLevelItem(i)->isExpanded());
}

void tst_browse::emptyTrees_data()
{
    QTest::addColumn<QString>("windowName");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("title");
    // The texts are compared whole, so the line breaks have to be carriage return and line feed,
    // at just these places.
    QTest::newRow("topics")
        << "frmTopicBook"
        << "This form cannot be displayed as there are\r\nno topics linked to any books. Please "
           "allocate books\r\nto topics before using this form"
        << "Topic/Book form";
    QTest::newRow("authors")
        << "frmAuthorBook"
        << "This form cannot be displayed as there are\r\nno authors linked to any books. "
           "Please allocate books\r\nto authors before using this form"
        << "Author/Book form";
}

void tst_browse::emptyTrees()
{
    QFETCH(QString, windowName);
    QFETCH(QString, message);
    QFETCH(QString, title);
    // Both kinds of link are deleted in each run, so one body serves both trees; the topics,
    // authors and books themselves stay.
    m_catalogue->file.exec(QStringLiteral("delete from tblBookTopic"));
    m_catalogue->file.exec(QStringLiteral("delete from tblBookAuthor"));
    ModalAnswerer answerer(1);
    BookTreeWindow* window = openTree(windowName);
    QVERIFY(window);
    QCOMPARE(answerer.texts(), QStringList{message});
    QCOMPARE(answerer.titles(), QStringList{title});
    QCOMPARE(treeOf(window)->topLevelItemCount(), 0);
    // With no node to pick, the edit button is off, and the message asking for a book cannot come
    // up here.
    QVERIFY(!window->findChild<QPushButton*>(QStringLiteral("cmdEdit"))->isEnabled());
}

// Supplies main, with the application object that widgets need. The include after it is required
// because the class with Q_OBJECT is declared in a source file, so its generated code has to be
// compiled here.
QTEST_MAIN(tst_browse)
#include "tst_browse.moc"
