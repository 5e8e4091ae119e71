/*
 * Drives a real main window through its toolbar and menu actions and checks the outcome in pixels:
 * where the frames of its screens and its prompts land, how big they are, which one is in front
 * and what their title bars show. Apart from the maximising test, each case works on a temporary
 * catalogue, either by way of a fixture or directly. Actions post layout and show events, so tests
 * run the event loop before measuring; results that may arrive later are polled with the QTRY
 * macros. Frame rectangles are compared in the coordinates of the MDI viewport, prompt positions
 * in those of the desktop. Prompts block in an event loop of their own, so one helper answers them
 * while an event filter records the screen as each first prompt is shown.
 */
#include "FramePlacement.h"
#include "MainWindowFixture.h"
#include "TestSupport.h"

#include "prompts/PromptDialog.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QProxyStyle>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTreeView>
#include <QTreeWidget>
#include <QtTest>

namespace {

// Gives null when the main window has no such screen, so callers that use the result directly
// first check that the screen opened.
QMdiSubWindow* frameOf(MDIForm1& main, const QString& windowName)
{
    ChildWindow* screen = main.screen(windowName);
    return screen ? screen->subWindow() : nullptr;
}

// The rectangle starts at 0,0 and uses the coordinates in which the area's frames report their
// geometry, so the two can be compared without mapping.
QRect visibleArea(MDIForm1& main)
{
    return main.mdiArea()->viewport()->rect();
}

// What a screen looked like at the moment its prompt was shown.
struct PromptMoment
{
    // Set by the first prompt even if the screen is not found then; the other fields keep their
    // defaults in that case, so the checks on visibility and stacking fail.
    bool seen = false;
    bool screenVisible = false;
    bool screenInFront = false;
    QRect promptGeometry;
    // In desktop coordinates like promptGeometry, so that the two centres can be subtracted.
    QRect screenOnDesktop;
    // Each rectangle is relative to the control's own parent, so moving the whole screen does not
    // count as a control having moved.
    QHash<QString, QRect> controls; // the screen's visible controls by name
};

// Watches for the first prompt dialog to be shown and records the screen behind it then,
// before the prompt's own event loop has run anything.
class PromptWatcher final : public QObject
{
public:
    // Filtering on the application sees events for all its widgets, so the prompt need not exist
    // yet. The watcher must be created before the action that brings the prompt up.
    PromptWatcher(MDIForm1& main, QString windowName) : m_main(main), m_windowName(std::move(windowName))
    {
        qApp->installEventFilter(this);
    }
    ~PromptWatcher() override { qApp->removeEventFilter(this); }

    PromptMoment moment;

protected:
    // An application filter runs before the prompt handles the event itself, so the geometry
    // recorded is the one the prompt had on being shown. Returning false on every path lets the
    // event carry on as usual.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* prompt = qobject_cast<PromptDialog*>(watched);
        // The cast gives null for anything that is not a PromptDialog. Later prompts are ignored,
        // so the record stays that of the first.
        if (event->type() != QEvent::Show || !prompt || moment.seen)
            return false;
        moment.seen = true;
        ChildWindow* screen = m_main.screen(m_windowName);
        if (!screen)
            return false;
        moment.screenVisible = screen->isVisible() && screen->subWindow()->isVisible();
        // In stacking order the topmost frame comes last, which is why the last entry is compared.
        const QList<QMdiSubWindow*> stack = m_main.mdiArea()->subWindowList(QMdiArea::StackingOrder);
        moment.screenInFront = !stack.isEmpty() && stack.last() == screen->subWindow();
        moment.promptGeometry = prompt->frameGeometry();
        moment.screenOnDesktop = QRect(screen->mapToGlobal(QPoint(0, 0)), screen->size());
        moment.controls = controlsOf(screen);
        return false;
    }

public:
    // The screen's own controls in sight (its prompt, a window of its own, left out). Qt's
    // scroll bar containers are left out too: they share their names between all scrolled
    // boxes, and come and go with the room the add layout's fields need.
    static QHash<QString, QRect> controlsOf(const QWidget* screen)
    {
        QHash<QString, QRect> controls;
        // The search goes through all levels of children. A child dialog is found too, but it is
        // its own window(), so the comparison with the screen's window() drops it.
        for (const QWidget* control : screen->findChildren<QWidget*>()) {
            if (!control->objectName().isEmpty() && !control->objectName().startsWith(u"qt_scrollarea_") &&
                control->isVisible() && control->window() == screen->window())
                controls.insert(control->objectName(), control->geometry());
        }
        return controls;
    }

private:
    MDIForm1& m_main;
    QString m_windowName;
};

// The book screen is loaded hidden with the catalogue; the toolbar's Books shows it.
ChildWindow* showBooks(MainWindowFixture& fixture)
{
    // The event loop is run once after the trigger so that posted show and layout work is done
    // before the caller measures. The result is null if the screen is not there, hence the checks
    // in the callers.
    fixture.main->toolbarButton(QStringLiteral("Book"))->trigger();
    QApplication::processEvents();
    return fixture.main->screen(QStringLiteral("frmBookMaintenance"));
}

// Clicking the button takes the dialog's own path for OK. A dialog without an OKButton is rejected
// instead, so that its loop ends and the test goes on; a modal widget that is not a QDialog is
// left alone.
void pressOk(QWidget* modal)
{
    if (auto* ok = modal->findChild<QPushButton*>(QStringLiteral("OKButton")))
        ok->click();
    else if (auto* dialog = qobject_cast<QDialog*>(modal))
        dialog->reject();
}

} // namespace

// The frame around the screens: where screens open, how they tile, how they stay in reach.
class TestFrame final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::initEnvironment(); }

    // Qt Test pairs a slot ending in _data with the slot of the same name and runs the test once
    // for each row the data slot adds.
    void screenIsDrawnBeforeItsLoadPrompt_data();
    void screenIsDrawnBeforeItsLoadPrompt();
    void newScreensCascadeInsideAndComeToFront();
    void smallAreaKeepsTheBookScreensButtonsInView();
    void smallDisplayStartsMaximised();
    void tilingThreeScreensKeepsEachDrawableAndInSight_data();
    void tilingThreeScreensKeepsEachDrawableAndInSight();
    void pickersOpenCentredOnTheBookScreen();
    void listingOpensWideEnoughForItsColumns();
    void treeScrollsSidewaysToLongTitles();
    void framesShowTheStylesOwnTitleBarIcons();
    void framesCarryTheirScreensTitles();
};

void TestFrame::screenIsDrawnBeforeItsLoadPrompt_data()
{
    // The column names must match the names given to QFETCH in the test. An empty menuEntry
    // selects the toolbar route through showBooks.
    QTest::addColumn<QString>("menuEntry");
    QTest::addColumn<QString>("windowName");
    QTest::newRow("books") << QString() << QStringLiteral("frmBookMaintenance");
    QTest::newRow("authors over the book screen")
        << QStringLiteral("mnuAuthorS") << QStringLiteral("frmAuthor");
}

// An empty catalogue: the screen starts adding and asks first. The screen stands laid out,
// drawn and in front when its prompt appears, and the prompt is centred on it.
void TestFrame::screenIsDrawnBeforeItsLoadPrompt()
{
    QFETCH(QString, menuEntry);
    QFETCH(QString, windowName);
    MainWindowFixture fixture;
    TestSupport::ModalAnswerer answerer(pressOk);
    // For the author row the book screen is opened first and its own prompt answered. The watcher
    // is created only after that, because it keeps the first prompt it sees and would otherwise
    // record the wrong one.
    if (windowName != QLatin1String("frmBookMaintenance")) {
        showBooks(fixture);
        QTRY_COMPARE(answerer.count(), 1);
    }
    PromptWatcher watcher(*fixture.main, windowName);
    ChildWindow* screen = menuEntry.isEmpty() ? showBooks(fixture) : fixture.open(menuEntry, windowName);
    QVERIFY(screen);
    QTRY_VERIFY(watcher.moment.seen);
    const PromptMoment& moment = watcher.moment;
    QVERIFY(moment.screenVisible);
    QVERIFY(moment.screenInFront);
    QCOMPARE(fixture.main->mdiArea()->activeSubWindow(), screen->subWindow());
    // Laid out: nothing moves once the prompt has gone.
    QTRY_VERIFY(!QApplication::activeModalWidget());
    // Lets layout work posted when the prompt closed take effect, so that a late shift would show
    // up in the second snapshot.
    QApplication::processEvents();
    const QHash<QString, QRect> after = PromptWatcher::controlsOf(screen);
    QStringList moved;
    // This pass finds controls that moved and ones that appeared since: value() gives a null
    // rectangle for a name missing from the first snapshot, which differs from the geometry of a
    // control in sight.
    for (auto it = after.cbegin(); it != after.cend(); ++it) {
        if (moment.controls.value(it.key()) != it.value())
            moved.append(it.key());
    }
    // The first pass walks only the later snapshot, so controls that have vanished need this
    // second one.
    for (auto it = moment.controls.cbegin(); it != moment.controls.cend(); ++it) {
        if (!after.contains(it.key()))
            moved.append(it.key());
    }
    QVERIFY2(moved.isEmpty(), qPrintable(moved.join(u' ')));
    // Centred on the part of the screen in sight.
    const QRect shown = moment.screenOnDesktop.intersected(QRect(
        fixture.main->mdiArea()->viewport()->mapToGlobal(QPoint(0, 0)), visibleArea(*fixture.main).size()));
    // The distance is the sum of the horizontal and vertical offsets, leaving room for rounding of
    // the centres: 2 across and 2 down passes, 3 across and 2 down fails.
    QVERIFY2((moment.promptGeometry.center() - shown.center()).manhattanLength() <= 4,
             qPrintable(QStringLiteral("prompt at %1,%2, screen centre %3,%4")
                            .arg(moment.promptGeometry.center().x())
                            .arg(moment.promptGeometry.center().y())
                            .arg(shown.center().x())
                            .arg(shown.center().y())));
}

void TestFrame::newScreensCascadeInsideAndComeToFront()
{
    MainWindowFixture fixture(TestSupport::TempCatalogue::Demo);
    fixture.main->resize(1400, 900);
    QApplication::processEvents();
    // The two lists run in parallel: the entry at an index opens the screen at the same index.
    const QStringList screens{"frmAuthor", "frmPublisher", "frmTopic"};
    const QStringList entries{"mnuAuthorS", "mnuPublishers", "mnuTopicS"};
    QPoint previous;
    for (qsizetype i = 0; i < screens.size(); ++i) {
        QVERIFY(fixture.open(entries.at(i), screens.at(i)));
        QMdiSubWindow* frame = frameOf(*fixture.main, screens.at(i));
        QVERIFY(visibleArea(*fixture.main).contains(frame->geometry()));
        QCOMPARE(fixture.main->mdiArea()->activeSubWindow(), frame);
        QCOMPARE(fixture.main->mdiArea()->subWindowList(QMdiArea::StackingOrder).last(), frame);
        // The first frame has nothing to be compared with. Each later one must lie right of and
        // below the one before by equal amounts: a step from 10,10 to 40,40 passes, one to 40,35
        // does not.
        if (i > 0) {
            const QPoint offset = frame->pos() - previous;
            QVERIFY(offset.x() > 0 && offset.x() == offset.y());
        }
        previous = frame->pos();
    }
}

// At 800x600 the book screen is given the area's height: its fields scroll and its buttons stay
// in view; the little width it cannot give up is reached by scrolling the area.
void TestFrame::smallAreaKeepsTheBookScreensButtonsInView()
{
    MainWindowFixture fixture(TestSupport::TempCatalogue::Demo);
    fixture.main->resize(800, 600);
    QApplication::processEvents();
    QVERIFY(showBooks(fixture));
    QMdiSubWindow* frame = frameOf(*fixture.main, QStringLiteral("frmBookMaintenance"));
    QMdiArea* area = fixture.main->mdiArea();
    const QRect visible = visibleArea(*fixture.main);
    QCOMPARE(frame->pos(), QPoint(0, 0));
    QVERIFY(frame->height() <= visible.height());
    for (const char* name : {"cmdFirst", "cmdNext", "cmdAdd", "cmdDelete", "cmdPrintLabel", "cmdExit"}) {
        const auto* button = frame->findChild<QWidget*>(QLatin1String(name));
        QVERIFY(button && button->isVisible());
        // The buttons sit several parents deep, so their origin is mapped to the viewport before
        // comparing. Only top and bottom are checked below, since the sides may lie out of sight
        // at this width.
        const QRect place(button->mapTo(area->viewport(), QPoint(0, 0)), button->size());
        QVERIFY2(place.top() >= 0 && place.bottom() <= visible.bottom(), name);
    }
    const auto* fields = frame->findChild<QScrollArea*>(QStringLiteral("fieldScrollArea"));
    // A visible scroll bar shows that the height was gained by scrolling the fields, not by
    // squeezing them.
    QVERIFY(fields && fields->verticalScrollBar()->isVisible());
    // If the frame fits the width there is nothing to scroll to, and the remaining checks do not
    // apply.
    if (frame->width() <= visible.width())
        return;
    QTRY_VERIFY(area->horizontalScrollBar()->isVisible());
    const QRect range = FramePlacement::scrollRange(visible.size(), {frame->geometry()});
    // The bar must travel at least as far as the range exceeds the view: a range 900 wide seen
    // through 780 needs a maximum of 120 or more.
    QVERIFY(area->horizontalScrollBar()->maximum() >= range.width() - visible.width());
    // Scrolling an MDI area moves its frames, so at the far end the frame's own geometry has
    // shifted left and its right edge can be compared with the unmoved viewport.
    area->horizontalScrollBar()->setValue(area->horizontalScrollBar()->maximum());
    QApplication::processEvents();
    QVERIFY2(frame->geometry().right() <= visible.right(), "the far side comes in sight");
}

// The offscreen display is 800x600, smaller than the frame with the book screen in it needs.
void TestFrame::smallDisplayStartsMaximised()
{
    MDIForm1 main;
    main.showAtStart();
    QTRY_VERIFY(main.isMaximized());
}

void TestFrame::tilingThreeScreensKeepsEachDrawableAndInSight_data()
{
    QTest::addColumn<QSize>("mainSize");
    QTest::addColumn<int>("orientation");
    // Three sizes by two orientations give six rows, with names such as "800x600 vertically".
    for (const QSize& size : {QSize(1600, 1000), QSize(1024, 700), QSize(800, 600)}) {
        for (const Qt::Orientation orientation : {Qt::Horizontal, Qt::Vertical})
            QTest::addRow("%dx%d %s", size.width(), size.height(),
                          orientation == Qt::Horizontal ? "horizontally" : "vertically")
                << size << int(orientation);
    }
}

void TestFrame::tilingThreeScreensKeepsEachDrawableAndInSight()
{
    QFETCH(QSize, mainSize);
    QFETCH(int, orientation);
    MainWindowFixture fixture(TestSupport::TempCatalogue::Demo);
    fixture.main->resize(mainSize);
    QApplication::processEvents();
    QVERIFY(showBooks(fixture));
    QVERIFY(fixture.open(QStringLiteral("mnuAuthorS"), QStringLiteral("frmAuthor")));
    QVERIFY(fixture.open(QStringLiteral("mnuBookList"), QStringLiteral("frmBookListing")));
    fixture.main
        ->menuEntry(orientation == Qt::Horizontal ? QStringLiteral("mnuTileHorizontally")
                                                  : QStringLiteral("mnuTileVertically"))
        ->trigger();
    QApplication::processEvents();
    // Frames come bottom to top, and the rectangles collected below keep that order for the
    // FramePlacement checks, since which frame covers which depends on it.
    const QList<QMdiSubWindow*> stack = fixture.main->mdiArea()->subWindowList(QMdiArea::StackingOrder);
    QList<QRect> drawn;
    for (QMdiSubWindow* frame : stack) {
        if (!frame->isVisible())
            continue;
        // A frame below its minimum size hint has too little room for its contents, even if it
        // does not overlap another.
        QVERIFY2(frame->width() >= frame->minimumSizeHint().width() &&
                     frame->height() >= frame->minimumSizeHint().height(),
                 qPrintable(frame->objectName()));
        drawn.append(frame->geometry());
    }
    // Hidden frames were skipped, so the count proves that the book, author and listing screens
    // were all measured. The empty lists expected next mean that no frame was reported as covered
    // or as having hidden corners.
    QCOMPARE(drawn.size(), 3);
    QCOMPARE(FramePlacement::fullyCovered(drawn), QList<int>());
    QCOMPARE(FramePlacement::hiddenCorners(drawn, 8), QList<int>());
}

void TestFrame::pickersOpenCentredOnTheBookScreen()
{
    MainWindowFixture fixture(TestSupport::TempCatalogue::Demo);
    fixture.main->resize(1400, 900);
    QApplication::processEvents();
    ChildWindow* books = showBooks(fixture);
    QVERIFY(books);
    // Taken before any picker opens, and cut to the viewport so that the pickers are measured
    // against the part of the book frame in sight.
    const QRect bookFrame = books->subWindow()->geometry().intersected(visibleArea(*fixture.main));
    // Both pickers are opened before either is measured, so the second must be centred although
    // the first is already there, and the first must not have been moved by it.
    for (const char* button : {"cmdAddAuthor", "cmdAddTopic"}) {
        TestSupport::requiredChild<QPushButton>(books, QLatin1String(button))->click();
        QApplication::processEvents();
    }
    for (const char* picker : {"dlgGetAuthor", "dlgGetTopic"}) {
        QMdiSubWindow* frame = frameOf(*fixture.main, QLatin1String(picker));
        QVERIFY(frame && frame->isVisible());
        QVERIFY2((frame->geometry().center() - bookFrame.center()).manhattanLength() <= 2, picker);
    }
}

namespace {

// Shared by the catalogue helper and the tree test, which measures this same text to know how wide
// the column has to be.
const QString longTitle = QStringLiteral(
    "The Life and Strange Surprizing Adventures of Robinson Crusoe, of York, Mariner: Who lived Eight and "
    "Twenty Years, all alone in an un-inhabited Island on the Coast of America");

// A catalogue with one book whose author, publisher and topic have long names.
void addLongNamedBook(const TestSupport::TempCatalogue& catalogue)
{
    const int book = catalogue.addBook(longTitle, 12.0, 1719);
    const int publisher =
        catalogue.addPublisher(QStringLiteral("William Taylor at the Ship in Pater-Noster-Row"));
    // The publisher is a column of the book's own row and is set by an update, while author and
    // topic are joined through rows in link tables. The ids returned by the add calls tie them
    // together.
    catalogue.exec(QStringLiteral("update tblBook set BookPublisherID = ? where BookID = ?"),
                   {publisher, book});
    const int author = catalogue.addAuthor(QStringLiteral("Daniel Defoe, writing as Robinson Crusoe"),
                                           QStringLiteral("Defoe-and-Crusoe-of-York"));
    catalogue.exec(QStringLiteral("insert into tblBookAuthor (BookID, AuthorID) values (?, ?)"),
                   {book, author});
    const int topic = catalogue.addTopic(QStringLiteral("Travel, Adventure and Shipwreck in Distant Seas"));
    catalogue.exec(QStringLiteral("insert into tblBookTopic (BookID, TopicID) values (?, ?)"), {book, topic});
}

} // namespace

void TestFrame::listingOpensWideEnoughForItsColumns()
{
    MainWindowFixture fixture;
    // Added before the listing opens, because the test is about the width the window takes on
    // opening.
    addLongNamedBook(*fixture.catalogue);
    fixture.main->resize(1600, 1000);
    QApplication::processEvents();
    ChildWindow* listing = fixture.open(QStringLiteral("mnuBookList"), QStringLiteral("frmBookListing"));
    QVERIFY(listing);
    auto* list = TestSupport::requiredChild<QTreeView>(listing, QStringLiteral("lstBookList"));
    int columns = 0;
    for (int column = 0; column < list->model()->columnCount(); ++column)
        columns += list->columnWidth(column);
    // Guards the test itself: with narrow columns the next check could pass without the window
    // having been widened.
    QVERIFY2(columns > 900, "the long names make the columns wider than the window's first width");
    QApplication::processEvents();
    // The viewport leaves out the list's border and any vertical scroll bar, so this is the width
    // the columns really have.
    QVERIFY2(list->viewport()->width() >= columns,
             qPrintable(QStringLiteral("%1 of %2").arg(list->viewport()->width()).arg(columns)));
    QVERIFY(visibleArea(*fixture.main).contains(listing->subWindow()->geometry()));
}

void TestFrame::treeScrollsSidewaysToLongTitles()
{
    MainWindowFixture fixture;
    addLongNamedBook(*fixture.catalogue);
    ChildWindow* trees = fixture.open(QStringLiteral("mnuTopicSrch"), QStringLiteral("frmTopicBook"));
    QVERIFY(trees);
    auto* tree = trees->findChild<QTreeWidget*>();
    QVERIFY(tree);
    // Titles sit under collapsed parents, and rows not expanded do not count towards the width of
    // the column.
    tree->expandAll();
    QApplication::processEvents();
    const QFontMetrics metrics = tree->fontMetrics();
    // Strictly wider than the text, as the column must also hold the indentation of a nested row.
    QVERIFY(tree->columnWidth(0) > metrics.horizontalAdvance(longTitle));
    QVERIFY(tree->horizontalScrollBar()->maximum() > 0);
    // With eliding on, a title could be shortened with dots instead of being reached by scrolling.
    QCOMPARE(tree->textElideMode(), Qt::ElideNone);
}

// The style keeps the title-bar icons it made for the first frame; every frame shows the
// icons the chosen style itself draws.
void TestFrame::framesShowTheStylesOwnTitleBarIcons()
{
    MainWindowFixture fixture(TestSupport::TempCatalogue::Demo);
    // The application's style must be a proxy around the chosen style; baseStyle() gives that
    // inner style, whose icons are the reference for the comparisons below.
    const auto* style = qobject_cast<const QProxyStyle*>(QApplication::style());
    QVERIFY(style);
    const QStyle* chosen = style->baseStyle();
    // QIcon has no equality operator, so icons are drawn at 16 pixels and their images compared.
    const auto imageOf = [](const QIcon& icon) { return icon.pixmap(16).toImage(); };
    QList<QStringList> shownByFrame;
    for (const QString& screen : {QStringLiteral("frmAuthor"), QStringLiteral("frmPublisher")}) {
        QVERIFY(fixture.open(screen == "frmAuthor" ? "mnuAuthorS" : "mnuPublishers", screen));
        QStringList shown;
        // Collects the texts of the menu entries that carry an icon, so that the two frames can be
        // compared entry by entry.
        for (const QAction* action : frameOf(*fixture.main, screen)->systemMenu()->actions()) {
            if (!action->icon().isNull())
                shown << action->text();
        }
        shownByFrame << shown;
        // Relies on Close being the last entry of a sub-window's system menu.
        const QAction* close = frameOf(*fixture.main, screen)->systemMenu()->actions().constLast();
        QCOMPARE(imageOf(close->icon()), imageOf(chosen->standardIcon(QStyle::SP_TitleBarCloseButton)));
    }
    // Without this, two frames that both lack icons would compare as equal.
    QVERIFY(!shownByFrame.first().isEmpty());
    QCOMPARE(shownByFrame.last(), shownByFrame.first());
    for (const QStyle::StandardPixmap icon :
         {QStyle::SP_TitleBarMinButton, QStyle::SP_TitleBarMaxButton, QStyle::SP_TitleBarNormalButton,
          QStyle::SP_TitleBarCloseButton}) {
        QCOMPARE(imageOf(style->standardIcon(icon)), imageOf(chosen->standardIcon(icon)));
        // Equal cache keys on two calls mean that the same icon was handed out twice; one built
        // afresh would carry a new key even if it looked the same.
        QCOMPARE(style->standardIcon(icon).cacheKey(), style->standardIcon(icon).cacheKey());
    }
    // Not a title-bar icon: made by the chosen style each time.
    QCOMPARE(imageOf(style->standardIcon(QStyle::SP_DialogOkButton)),
             imageOf(chosen->standardIcon(QStyle::SP_DialogOkButton)));
}

// Each frame shows its screen's title: the book screen made while a catalogue opens, and a
// screen opened from the menu.
void TestFrame::framesCarryTheirScreensTitles()
{
    // Declared outside the inner block so that the temporary catalogue outlives the main window
    // using it.
    const TestSupport::TempCatalogue catalogue(TestSupport::TempCatalogue::Demo);
    {
        MDIForm1 main;
        main.show();
        main.openAtStart(catalogue.path());
        ChildWindow* books = main.screen(QStringLiteral("frmBookMaintenance"));
        QVERIFY(books);
        QCOMPARE(books->windowTitle(), QStringLiteral("Maintain Books"));
        QCOMPARE(books->subWindow()->windowTitle(), QStringLiteral("Maintain Books"));
        main.menuEntry(QStringLiteral("mnuAuthorS"))->trigger();
        QApplication::processEvents();
        ChildWindow* authors = main.screen(QStringLiteral("frmAuthor"));
        QVERIFY(authors);
        // Rules out a match between two empty titles in the comparison that follows.
        QVERIFY(!authors->windowTitle().isEmpty());
        QCOMPARE(authors->subWindow()->windowTitle(), authors->windowTitle());
        for (ChildWindow* screen : main.screens())
            screen->closeWithoutAsking();
    }
    // Runs once the inner block has destroyed the main window, and before the temporary
    // catalogue's destructor.
    CatalogueFile::close();
}

// Generates main() with the application object the widgets need. The moc output is included below
// because the class with Q_OBJECT is defined in a source file, not a header.
QTEST_MAIN(TestFrame)
#include "tst_frame.moc"
