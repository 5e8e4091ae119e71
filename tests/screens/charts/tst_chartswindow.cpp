// The Collection Charts window: opened from the View menu on a small catalogue, its charts and
// their tool tips, its empty states, saving, and its places in the main window's lists.
#include "MainWindowFixture.h"
#include "ShellTestSupport.h"
#include "TestSupport.h"

#include "charts/frmCollectionCharts.h"
#include "store/CurrentCatalogue.h"
#include "window/Help.h"
#include "window/HelpContext.h"
#include "window/HelpWindow.h"

#include <QAbstractBarSeries>
#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QFileDialog>
#include <QLabel>
#include <QLineSeries>
#include <QMenu>
#include <QMessageBox>
#include <QPrinterInfo>
#include <QProcess>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolTip>
#include <QtTest>

using TestSupport::TempCatalogue;

namespace {

// The name under which the main window finds the screen, and also the tag its Print entry carries,
// so both lookups use this one constant.
const QString windowName = QStringLiteral("frmCollectionCharts");
const QString menuEntry = QStringLiteral("mnuCollectionCharts");

// One catalogue row as a test writes it. A price or year of 0 stands for "not recorded": the tool
// tips expected below count such a book as "without a price", and it gets no decade bar.
struct Book
{
    const char* title;
    double price;
    int published;
    int purchased;
    const char* condition;
    const char* cover;
    // An empty list leaves the book without any link in tblBookTopic, which is how a book comes
    // under "(no topic)".
    QStringList topics;
};

// Three books: two bought in 2001, one in 2003 without a price, year of publication or topic.
const QList<Book> smallCollection{
    {"Bleak House", 40, 1853, 2001, "Good", "Full Calf", {"Fiction"}},
    {"A Sea Atlas", 120, 1850, 2001, "Mint", "Boxed", {"Travel", "Maps"}},
    {"A Free Pamphlet", 0, 0, 2003, "Poor", "Paper Back", {}},
};

// Writes the rows with plain SQL, values as they stand, zeros included. It must run before the
// charts window opens, since the tests expect the window to show these rows as soon as it is up.
void addBooks(const TempCatalogue& catalogue, const QList<Book>& books)
{
    // Maps a topic's name to its id for this call, so books that share a topic name are linked to
    // one topic row.
    QHash<QString, int> topics;
    for (const Book& book : books) {
        catalogue.exec(QStringLiteral("insert into tblBook (BookDescription, BookPublisherId, BookCover,"
                                      " BookCondition, BookPrice, BookWhenPublished, BookWhenPurchased,"
                                      " BookPagesText) values (?, 1, ?, ?, ?, ?, ?, 100)"),
                       {book.title, book.cover, book.condition, book.price, book.published, book.purchased});
        // The id is read back as the highest one, which holds because nothing else adds a book
        // between the insert and this line.
        const int bookId = catalogue.scalar(QStringLiteral("select max(BookID) from tblBook")).toInt();
        for (const QString& topic : book.topics) {
            // One name gives one row here. A test that needs two topics of the same name has to
            // write them itself, as topicsOfOneNameKeepABarEach does.
            if (!topics.contains(topic))
                topics.insert(topic, catalogue.addTopic(topic));
            catalogue.exec(QStringLiteral("insert into tblBookTopic (BookID, TopicID) values (?, ?)"),
                           {bookId, topics.value(topic)});
        }
    }
}

// The chart on its tab, the tab shown first (a tab draws its charts when first shown).
QChart* chartOf(QWidget* window, const QString& name)
{
    // A name's place in this list is its tab index: "chtPurchases" is third, so tab 2. "chtCover"
    // shares tab 3 with "chtCondition" and is therefore handled apart.
    const QStringList tabOrder{"chtTopicValue", "chtDecades", "chtPurchases", "chtCondition"};
    auto* tabs = window->findChild<QTabWidget*>(QStringLiteral("tabCharts"));
    tabs->setCurrentIndex(name == QLatin1String("chtCover") ? 3 : int(tabOrder.indexOf(name)));
    // The lookup comes after the tab switch, so the chart has its series by the time the caller
    // reads it. The result is null when no chart view has that name.
    auto* view = window->findChild<QChartView*>(name);
    return view ? view->chart() : nullptr;
}

// Picks the series by type because a chart can mix kinds: the purchases chart holds bars and a
// line. Returns null if there are no bars.
QAbstractBarSeries* barsOf(QChart* chart)
{
    for (QAbstractSeries* series : chart->series()) {
        if (auto* bars = qobject_cast<QAbstractBarSeries*>(series))
            return bars;
    }
    return nullptr;
}

// The category labels in the order they are drawn (bottom up for horizontal bars).
QStringList categoriesOf(QChart* chart)
{
    // The axes of both directions are searched, since horizontal bars have their categories on the
    // vertical axis and upright bars on the horizontal one.
    for (QAbstractAxis* axis : chart->axes()) {
        if (auto* categories = qobject_cast<QBarCategoryAxis*>(axis))
            return categories->categories();
    }
    return {};
}

// Reads the first bar set only, so value i belongs to category i of categoriesOf. The chart must
// have a bar series, because the result of barsOf is used unchecked.
QList<double> valuesOf(QChart* chart)
{
    QList<double> values;
    const QBarSet* set = barsOf(chart)->barSets().constFirst();
    for (int i = 0; i < set->count(); ++i)
        values << set->at(i);
    return values;
}

// Visibility is taken relative to the window, so a widget on a tab that is not current counts as
// hidden: select its tab first. A name that matches no widget also gives false.
bool isShown(QWidget* window, const QString& name)
{
    auto* widget = window->findChild<QWidget*>(name);
    return widget && widget->isVisibleTo(window);
}

// Needs the pdftotext program on the search path; "-" makes it write to standard output. If it
// cannot start, the text is empty and the caller's search for a title fails.
QString pdfText(const QString& path)
{
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
    text.waitForFinished();
    return QString::fromUtf8(text.readAllStandardOutput());
}

} // namespace

// Each test builds its own main window and catalogue, usually through openCharts, and cleanup
// takes them down after every test row. Only the scratch folder lives through the whole run, so
// tests must not reuse each other's file names where they check that a file exists or is absent.
class TestChartsWindow final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::initEnvironment(); }
    void cleanup()
    {
        // The tool tip belongs to the application, not to the charts window, so one left showing
        // could be read by the next row's comparison.
        QToolTip::hideText();
        Help::closeWindow();
        // Destroys the main window and the temporary catalogue, so pointers to screens and menu
        // entries taken in a test are no good after this.
        m_fixture.reset();
    }

    void opensFromViewMenuWithItsCharts();
    void tabFollowsTheButtonsAsSeen();
    void needsAnOpenCatalogue();
    void barsShowExactFiguresOnHover_data();
    void barsShowExactFiguresOnHover();
    void moneyLineShowsItsPeriodOnHover();
    void manyTopicsLeaveANote();
    void topicsOfOneNameKeepABarEach();
    void emptyCatalogueSaysSo();
    void chartWithoutFiguresSaysWhy();
    void unreadableCatalogueSaysSo();
    void savesCurrentTab_data();
    void savesCurrentTab();
    void saveAsksForTheFile_data();
    void saveAsksForTheFile();
    void unwritableFileIsReported();
    void listedInPrintScreenAndWindowList();
    void helpOpensItsTopic();

private:
    // Order matters: the fixture first, then the books, then the window that reads them. The
    // result is null if the window did not open, which is why callers verify it before use.
    frmCollectionCharts* openCharts(const QList<Book>& books = smallCollection)
    {
        m_fixture = std::make_unique<MainWindowFixture>();
        addBooks(*m_fixture->catalogue, books);
        auto* charts = m_fixture->open<frmCollectionCharts>(menuEntry, windowName);
        // A window that is not exposed in time gives a warning only; the test goes on, as most
        // checks read widgets and not the screen.
        if (charts && !QTest::qWaitForWindowExposed(charts))
            qWarning("the charts window was not exposed");
        return charts;
    }
    QTabWidget* tabs(QWidget* charts) const
    {
        return charts->findChild<QTabWidget*>(QStringLiteral("tabCharts"));
    }

    std::unique_ptr<MainWindowFixture> m_fixture;
    // The folder and the files saved in it are removed when the test object is destroyed.
    QTemporaryDir m_scratch;
};

// Tab goes along the bottom row as it is seen: Exit, Save Chart, Help.
void TestChartsWindow::tabFollowsTheButtonsAsSeen()
{
    frmCollectionCharts* charts = openCharts();
    QVERIFY(charts);
    // The same list names the buttons to look at and gives the expected order, so a button reached
    // too early or too late makes the two lists differ.
    const QStringList order{"cmdExit", "cmdSave", "cmdHelp"};
    QCOMPARE(TestSupport::focusOrder(charts, order), order);
}

void TestChartsWindow::opensFromViewMenuWithItsCharts()
{
    frmCollectionCharts* charts = openCharts();
    QVERIFY(charts);
    QCOMPARE(charts->windowTitle(), QStringLiteral("Collection Charts"));
    QVERIFY(charts->isVisible());
    // The entry is fetched once and kept, because the test looks at it again after the window has
    // closed.
    QAction* entry = m_fixture->main->menuEntry(menuEntry);
    // The entry is disabled as long as the window is open.
    QVERIFY(!entry->isEnabled());

    QTabWidget* pages = tabs(charts);
    QStringList tabTexts;
    for (int i = 0; i < pages->count(); ++i)
        tabTexts << pages->tabText(i);
    // The order counts as well as the texts: chartOf and the saving tests address these tabs by
    // index, 0 to 3.
    QCOMPARE(tabTexts,
             (QStringList{"Value by Topic", "Books by Decade", "Purchases by Year", "Condition and Cover"}));

    // Horizontal bars are listed bottom up: the most valuable topic is drawn on top.
    QChart* topics = chartOf(charts, QStringLiteral("chtTopicValue"));
    QVERIFY(topics);
    // A book counts in full under each of its topics: the atlas adds 120 to Travel and 120 to
    // Maps, while Fiction has the 40 of Bleak House. The pamphlet has no topic and no price, so
    // "(no topic)" is drawn with 0.
    QCOMPARE(categoriesOf(topics), (QStringList{"(no topic)", "Fiction", "Travel", "Maps"}));
    QCOMPARE(valuesOf(topics), (QList<double>{0, 40, 120, 120}));
    QChart* decades = chartOf(charts, QStringLiteral("chtDecades"));
    // 1853 and 1850 fall in the same decade, giving one bar of 2. The pamphlet has no year of
    // publication and is left out.
    QCOMPARE(categoriesOf(decades), QStringList{"1850s"});
    QCOMPARE(valuesOf(decades), QList<double>{2});
    QChart* purchases = chartOf(charts, QStringLiteral("chtPurchases"));
    // Nothing was bought in 2002, yet the year keeps its place with a 0, so that the axis runs
    // through the years without a gap.
    QCOMPARE(categoriesOf(purchases), (QStringList{"2001", "2002", "2003"}));
    QCOMPARE(valuesOf(purchases), (QList<double>{2, 0, 1}));
    // The bars count books and the line shows money. The line has to be the second series, as it
    // is fetched by index here and in the hover test.
    QCOMPARE(purchases->series().size(), 2);
    auto* spent = qobject_cast<QLineSeries*>(purchases->series().at(1));
    QVERIFY(spent);
    // In each point x is the place of the year on the axis and y the money spent: 40 + 120 = 160
    // for 2001, nothing for 2002, and 0 for 2003 because its one book has no price.
    QCOMPARE(spent->points(), (QList<QPointF>{{0, 160}, {1, 0}, {2, 0}}));
    // Only conditions in use are listed, and in an order of their own: the books were added as
    // Good, Mint, Poor, which is also the alphabetical order.
    QCOMPARE(categoriesOf(chartOf(charts, QStringLiteral("chtCondition"))),
             (QStringList{"Poor", "Good", "Mint"}));
    QCOMPARE(categoriesOf(chartOf(charts, QStringLiteral("chtCover"))),
             (QStringList{"Paper Back", "Boxed", "Full Calf"}));
    QVERIFY(!isShown(charts, QStringLiteral("lblEmpty")));
    QVERIFY(!isShown(charts, QStringLiteral("lblTopicValueNote")));

    // Exit closes the window and gives the entry back.
    QTest::mouseClick(charts->findChild<QPushButton*>(QStringLiteral("cmdExit")), Qt::LeftButton);
    // The window is given time to go away after the click, so the check is repeated while events
    // are handled.
    QTRY_VERIFY(!m_fixture->main->screen(windowName));
    QVERIFY(entry->isEnabled());
}

void TestChartsWindow::needsAnOpenCatalogue()
{
    // A bare main window without the fixture, so no catalogue has been opened for it.
    MDIForm1 main;
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    // Must exist before the entry is triggered: the message is modal, and without an answer the
    // call to trigger would not return.
    DialogAnswerer answerer;
    main.menuEntry(menuEntry)->trigger();
    QCOMPARE(answerer.texts(), QStringList{"Please open Tomekeep database first!"});
    QVERIFY(!main.screen(windowName));
    // A refused opening must not leave the entry disabled, or the user could not try again after
    // opening a catalogue.
    QVERIFY(main.menuEntry(menuEntry)->isEnabled());
}

void TestChartsWindow::barsShowExactFiguresOnHover_data()
{
    QTest::addColumn<QString>("chart");
    // The index counts from the bottom for horizontal bars, so 3 is the topmost topic, Maps, and 0
    // is "(no topic)".
    QTest::addColumn<int>("bar"); // in drawing order
    QTest::addColumn<QString>("toolTip");
    QTest::newRow("topic") << "chtTopicValue" << 3 << "Maps: 1 book, value £120.00";
    QTest::newRow("no topic, no price")
        << "chtTopicValue" << 0 << "(no topic): 1 book, value £0.00 (1 without a price)";
    // The decade's value is the sum of both books, 40 + 120.
    QTest::newRow("decade") << "chtDecades" << 0 << "1850s: 2 books, value £160.00";
    QTest::newRow("purchase year") << "chtPurchases" << 0 << "2001: 2 books bought, £160.00 spent";
    // Bar 1 has no height, but its tool tip must still name the year and say 0.
    QTest::newRow("year without purchases") << "chtPurchases" << 1 << "2002: 0 books bought, £0.00 spent";
    QTest::newRow("condition") << "chtCondition" << 2 << "Mint: 1 book, value £120.00";
    QTest::newRow("cover") << "chtCover" << 0 << "Paper Back: 1 book, value £0.00 (1 without a price)";
}

// The bar set's own signal is sent instead of moving the mouse, so the result does not depend on
// where the bars are drawn or on their size.
void TestChartsWindow::barsShowExactFiguresOnHover()
{
    QFETCH(QString, chart);
    QFETCH(int, bar);
    QFETCH(QString, toolTip);
    frmCollectionCharts* charts = openCharts();
    QVERIFY(charts);
    QBarSet* set = barsOf(chartOf(charts, chart))->barSets().constFirst();
    emit set->hovered(true, bar);
    // The comparison is repeated for a while, as is the one for hiding: QToolTip may take a moment
    // to change.
    QTRY_COMPARE(QToolTip::text(), toolTip);
    emit set->hovered(false, bar);
    QTRY_VERIFY(!QToolTip::isVisible());
}

void TestChartsWindow::moneyLineShowsItsPeriodOnHover()
{
    frmCollectionCharts* charts = openCharts();
    QVERIFY(charts);
    auto* spent = qobject_cast<QLineSeries*>(chartOf(charts, QStringLiteral("chtPurchases"))->series().at(1));
    QVERIFY(spent);
    // The pointer near, not exactly on, the third point.
    emit spent->hovered(QPointF(1.9, 3), true);
    // The nearest period is meant: 1.9 is rounded to 2, which is 2003. Cutting off the fraction
    // would give 1 and name 2002. The height of 3 is off the line too, and the tool tip still
    // shows the exact £0.00.
    QTRY_COMPARE(QToolTip::text(), QStringLiteral("2003: 1 book bought, £0.00 spent (1 without a price)"));
}

void TestChartsWindow::manyTopicsLeaveANote()
{
    // Seventeen topics worth 1 to 17: the two least valuable are summed in a note, not drawn.
    QList<Book> books;
    static const QStringList names = [] {
        QStringList topics;
        for (int i = 1; i <= 17; ++i)
            topics << QStringLiteral("Topic %1").arg(i);
        return topics;
    }();
    // Topic i gets a single book priced i, so a topic's value equals its number and the expected
    // figures can be read from the names.
    for (int i = 1; i <= 17; ++i)
        books.append({"A book", double(i), 1900, 2000, "Good", "Soft Back", {names[i - 1]}});
    frmCollectionCharts* charts = openCharts(books);
    QVERIFY(charts);
    QChart* topics = chartOf(charts, QStringLiteral("chtTopicValue"));
    QCOMPARE(categoriesOf(topics).size(), frmCollectionCharts::topicBars);
    // With 17 topics and 15 bars the two lowest drop out, so the bottom bar, first in the list, is
    // Topic 3.
    QCOMPARE(categoriesOf(topics).constFirst(), QStringLiteral("Topic 3"));
    QCOMPARE(topics->title(), QStringLiteral("Value by Topic (the 15 most valuable of 17)"));
    QVERIFY(isShown(charts, QStringLiteral("lblTopicValueNote")));
    // Topic 1 and Topic 2 are worth 1 + 2 = £3.00.
    QCOMPARE(charts->findChild<QLabel*>(QStringLiteral("lblTopicValueNote"))->text(),
             QStringLiteral("The other 2 topics, not drawn, hold £3.00 together."));
}

void TestChartsWindow::topicsOfOneNameKeepABarEach()
{
    // Not built with openCharts, because addBooks would fold the two equal names into one topic.
    m_fixture = std::make_unique<MainWindowFixture>();
    const TempCatalogue& catalogue = *m_fixture->catalogue;
    // Two topics of one name, each with its own book.
    for (const double price : {30.0, 20.0}) {
        const int topic = catalogue.addTopic(QStringLiteral("History"));
        const int book = catalogue.addBook(QStringLiteral("A book"), price, 1900);
        catalogue.exec(QStringLiteral("insert into tblBookTopic (BookID, TopicID) values (?, ?)"),
                       {book, topic});
    }
    auto* charts = m_fixture->open<frmCollectionCharts>(menuEntry, windowName);
    QVERIFY(charts);
    QChart* topics = chartOf(charts, QStringLiteral("chtTopicValue"));
    // A category axis holds a label only once, so the second "History" needs the added number to
    // keep its own bar. The one worth 20 is listed first, being drawn below the one worth 30.
    QCOMPARE(categoriesOf(topics), (QStringList{"History (2)", "History"}));
    QCOMPARE(valuesOf(topics), (QList<double>{20, 30}));
}

void TestChartsWindow::emptyCatalogueSaysSo()
{
    frmCollectionCharts* charts = openCharts({});
    QVERIFY(charts);
    QVERIFY(isShown(charts, QStringLiteral("lblEmpty")));
    QVERIFY(
        charts->findChild<QLabel*>(QStringLiteral("lblEmpty"))->text().contains(QStringLiteral("no books")));
    QVERIFY(!isShown(charts, QStringLiteral("tabCharts")));
    QVERIFY(!charts->findChild<QPushButton*>(QStringLiteral("cmdSave"))->isEnabled());
    QString error;
    // Called directly because the button is disabled: saving must refuse by itself, give a reason
    // and leave no file behind.
    QVERIFY(!charts->saveChart(m_scratch.filePath(QStringLiteral("empty.png")), &error));
    QVERIFY(!QFile::exists(m_scratch.filePath(QStringLiteral("empty.png"))));
    QVERIFY(!error.isEmpty());
}

void TestChartsWindow::chartWithoutFiguresSaysWhy()
{
    // Books with neither a price nor any year: no axes without bars, a sentence instead.
    frmCollectionCharts* charts = openCharts({{"Undated", 0, 0, 0, "Good", "Soft Back", {"History"}},
                                              {"Also undated", 0, 0, 0, "Fair", "Soft Back", {}}});
    QVERIFY(charts);
    QTabWidget* pages = tabs(charts);
    auto* save = charts->findChild<QPushButton*>(QStringLiteral("cmdSave"));
    // The position in this list is the tab index, so the entries must stay in the order of the
    // first three tabs. Each text is compared as a beginning only.
    const QList<std::pair<QString, QString>> explained{
        {"lblTopicValue", "No book has a purchase price recorded"},
        {"lblDecades", "No book has a year of publication recorded."},
        {"lblPurchases", "No book has a year of purchase recorded."}};
    for (int i = 0; i < int(explained.size()); ++i) {
        // The tab has to be current before the label is checked, since isShown reports widgets on
        // other pages as hidden. The save button is also checked anew for each tab.
        pages->setCurrentIndex(i);
        const auto& [label, text] = explained[i];
        QVERIFY2(isShown(charts, label), qPrintable(label));
        QVERIFY2(charts->findChild<QLabel*>(label)->text().startsWith(text), qPrintable(label));
        QVERIFY(!save->isEnabled());
    }
    // Both books have a condition and a cover, so this tab has something to draw and saving is
    // possible again.
    pages->setCurrentIndex(3);
    QVERIFY(isShown(charts, QStringLiteral("chtCondition")));
    QVERIFY(save->isEnabled());
}

void TestChartsWindow::unreadableCatalogueSaysSo()
{
    // The shared connection gone (a compaction that could not reopen the catalogue).
    m_fixture = std::make_unique<MainWindowFixture>();
    addBooks(*m_fixture->catalogue, smallCollection);
    // Closed only after the books are written, so the catalogue has content and the empty window
    // can come from the lost connection alone.
    CurrentCatalogue::instance().closeSharedConnection();
    DialogAnswerer answerer;
    auto* charts = m_fixture->open<frmCollectionCharts>(menuEntry, windowName);
    QVERIFY(charts);
    // One message for the whole window, not one for each chart that could not be read.
    QCOMPARE(answerer.shown().size(), 1);
    QCOMPARE(answerer.shown().constFirst().title, QStringLiteral("Collection Charts"));
    QVERIFY(isShown(charts, QStringLiteral("lblEmpty")));
    QCOMPARE(charts->findChild<QLabel*>(QStringLiteral("lblEmpty"))->text(),
             QStringLiteral("The catalogue could not be read, so there is nothing to chart."));
    QVERIFY(!charts->findChild<QPushButton*>(QStringLiteral("cmdSave"))->isEnabled());
}

void TestChartsWindow::savesCurrentTab_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("file");
    // An empty title marks a row saved as PNG, where the words cannot be searched for;
    // savesCurrentTab chooses its checks by it.
    QTest::addColumn<QString>("title"); // drawn on the saved chart
    QTest::newRow("topics as PNG") << 0 << "topics.png"
                                   << "";
    QTest::newRow("condition and cover as PNG, upper-case ending") << 3 << "kinds.PNG"
                                                                   << "";
    QTest::newRow("decades as PDF") << 1 << "decades.pdf"
                                    << "Books by Decade of Publication";
    // This is the title of the second chart on the tab, so a file holding only the first would
    // fail.
    QTest::newRow("condition and cover as PDF") << 3 << "kinds.pdf"
                                                << "Books by Cover";
}

void TestChartsWindow::savesCurrentTab()
{
    QFETCH(int, tab);
    QFETCH(QString, file);
    QFETCH(QString, title);
    frmCollectionCharts* charts = openCharts();
    QVERIFY(charts);
    tabs(charts)->setCurrentIndex(tab);
    const QString path = m_scratch.filePath(file);
    QString error;
    QVERIFY2(charts->saveChart(path, &error), qPrintable(error));
    if (title.isEmpty()) {
        // The format is named so that the content itself must be PNG, whatever the file's ending
        // looks like.
        const QImage image(path, "PNG");
        QVERIFY(!image.isNull());
        // Twice the page's pixels, and a drawing on it, not a blank page.
        QCOMPARE(image.size(), tabs(charts)->currentWidget()->size() * 2);
        // A blank page would need only a colour or two; bars, text and their softened edges need
        // more than four.
        QVERIFY(image.convertToFormat(QImage::Format_Indexed8).colorCount() > 4);
    } else {
        QFile pdf(path);
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        QVERIFY(pdf.readAll().startsWith("%PDF"));
        // The chart is drawn as text and lines, so its words are in the file.
        QVERIFY2(pdfText(path).contains(title), qPrintable(pdfText(path)));
    }
}

void TestChartsWindow::saveAsksForTheFile_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("saved");
    QTest::newRow("no ending: PNG, the kind the dialog offers first") << "chart"
                                                                      << "chart.png";
    QTest::newRow("PDF by its ending") << "chart.pdf"
                                       << "chart.pdf";
    // The ending is added and not replaced, so the name the user typed stays whole.
    QTest::newRow("another ending gets the offered one") << "chart.jpg"
                                                         << "chart.jpg.png";
}

void TestChartsWindow::saveAsksForTheFile()
{
    QFETCH(QString, typed);
    QFETCH(QString, saved);
    frmCollectionCharts* charts = openCharts();
    QVERIFY(charts);
    QString dialogName;
    // Set up before the click, which does not return until the dialog is closed. A modal window
    // other than a file dialog is closed too, so the test fails on its checks instead of hanging.
    TestSupport::ModalAnswerer answerer([&](QWidget* modal) {
        dialogName = modal->objectName();
        if (auto* dialog = qobject_cast<QFileDialog*>(modal))
            TestSupport::acceptFileDialog(dialog, m_scratch.filePath(typed));
        else
            modal->close();
    });
    QTest::mouseClick(charts->findChild<QPushButton*>(QStringLiteral("cmdSave")), Qt::LeftButton);
    QCOMPARE(dialogName, QStringLiteral("dlgSaveChart"));
    QVERIFY(QFile::exists(m_scratch.filePath(saved)));
    QCOMPARE(answerer.count(), 1); // the file dialog only: no failure message
}

void TestChartsWindow::unwritableFileIsReported()
{
    frmCollectionCharts* charts = openCharts();
    QVERIFY(charts);
    // The folder does not exist, so writing fails whatever rights the user running the test has.
    const QString missingFolder = m_scratch.filePath(QStringLiteral("no such folder/chart.png"));
    QString error;
    QVERIFY(!charts->saveChart(missingFolder, &error));
    QCOMPARE(error, QStringLiteral("the file cannot be written"));
    // Given directly to saveChart, an unknown ending is refused with a message that names a usable
    // one. This differs from the dialog, where the offered ending is added to the name.
    QVERIFY(!charts->saveChart(m_scratch.filePath(QStringLiteral("chart.gif")), &error));
    QVERIFY(error.contains(QStringLiteral(".png")));

    // Through the button: the user is told, under the window's title.
    DialogAnswerer answerer;
    // Queued before the click, so the file dialog is answered with the bad path and the failure
    // message is then the one box recorded.
    answerer.queueFile(missingFolder);
    QTest::mouseClick(charts->findChild<QPushButton*>(QStringLiteral("cmdSave")), Qt::LeftButton);
    QCOMPARE(answerer.shown().size(), 1);
    QCOMPARE(answerer.shown().constFirst().title, QStringLiteral("Collection Charts"));
    QVERIFY(answerer.shown().constFirst().text.startsWith(QStringLiteral("The chart could not be saved as")));
}

void TestChartsWindow::listedInPrintScreenAndWindowList()
{
    frmCollectionCharts* charts = openCharts();
    QVERIFY(charts);
    MDIForm1& main = *m_fixture->main;

    // The signal a real opening of the File menu would send, so the Print list under it is up to
    // date before it is searched.
    emit main.menu(QStringLiteral("mnuFile"))->aboutToShow();
    QAction* printEntry = nullptr;
    for (QAction* action : main.menu(QStringLiteral("mnuPrint"))->actions()) {
        // Found by its tag, so the text can be checked separately afterwards.
        if (action->property("tag").toString() == windowName)
            printEntry = action;
    }
    QVERIFY(printEntry);
    QCOMPARE(printEntry->text(), QStringLiteral("Collection Charts"));

    QMenu* windows = main.menu(QStringLiteral("mnuListWindows"));
    emit windows->aboutToShow();
    QAction* windowEntry = nullptr;
    for (QAction* action : windows->actions()) {
        // The entry's text has something before the title, hence the leading space and the
        // comparison of the end only.
        if (action->text().endsWith(QStringLiteral(" Collection Charts")))
            windowEntry = action;
    }
    QVERIFY(windowEntry);

    // Printed like the other screens: with no printer here, its image goes to a PDF file.
    if (!QPrinterInfo::availablePrinters().isEmpty())
        QSKIP("a printer is installed here");
    const QString pdf = m_scratch.filePath(QStringLiteral("printed.pdf"));
    DialogAnswerer answerer;
    // The answers are queued in the order they are needed: Yes to the question, then the name of
    // the PDF file.
    answerer.queueButton(QMessageBox::Yes);
    answerer.queueFile(pdf);
    printEntry->trigger();
    QVERIFY(QFile::exists(pdf));
}

void TestChartsWindow::helpOpensItsTopic()
{
    frmCollectionCharts* charts = openCharts();
    QVERIFY(charts);
    QTest::mouseClick(charts->findChild<QPushButton*>(QStringLiteral("cmdHelp")), Qt::LeftButton);
    QVERIFY(Help::window());
    QCOMPARE(Help::window()->currentTopic(), QStringLiteral("collectioncharts.html"));
    // Closed again so that the second check can pass only if F1 opened the window anew.
    Help::closeWindow();

    charts->activateWindow();
    tabs(charts)->setFocus();
    // F1 goes to whichever widget has the focus, so the focus must be inside the charts window
    // before the key is sent.
    QTRY_VERIFY(charts->isAncestorOf(QApplication::focusWidget()));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
    QVERIFY(Help::window());
    QCOMPARE(Help::window()->currentTopic(), QStringLiteral("collectioncharts.html"));
    QCOMPARE(Help::contextOf(charts), HelpContext::collectionCharts);
}

// Supplies main with a QApplication, which widgets need. The moc file is included below because
// the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestChartsWindow)
#include "tst_chartswindow.moc"
