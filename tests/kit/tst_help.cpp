/*
 * Runs the context help as a user meets it: a number given to a screen, field or button is looked
 * up as a topic page, and F1, a help button or a direct call shows that page in the help window.
 * Further tests read the pages from the program's resources and check that the topic list, the
 * page titles and the links agree with one another. The help window is shared state reached
 * through Help::window(), so it is closed after each test and the next one starts without a page
 * or a history. The F1 tests depend on the key handling being installed once before they run.
 */
#include "window/ChildWindow.h"
#include "window/Help.h"
#include "window/HelpWindow.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextBrowser>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// Gives an empty string both for a page that can't be opened and for one without content, so
// callers test the text and need no separate error path.
QString readTopic(const QString& file)
{
    // The leading colon makes this a Qt resource path: the pages are read from inside the program
    // and not from the disk.
    QFile f(QStringLiteral(":/help/") + file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

// An absent window gives an empty name, so a comparison with the expected page fails with a
// readable message instead of dereferencing null.
QString shownTopic()
{
    HelpWindow* window = Help::window();
    return window ? window->currentTopic() : QString();
}

} // namespace

// Qt Test finds the private slots by name and runs them in the order declared. A slot ending in
// _data fills the table for the slot of the same name, which then runs once for each row.
class TestHelp final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Fixes the locale that default-constructed QLocale objects use, so the results don't
        // follow the regional settings of the machine.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
        Help::installContextHelp();
    }
    // Runs after each row too, and also after a failed one. Without it a page left open by one row
    // could satisfy the check of the next.
    void cleanup() { Help::closeWindow(); }

    void contextNumberOpensItsTopic_data();
    void contextNumberOpensItsTopic();
    void unknownNumberOpensContents_data();
    void unknownNumberOpensContents();
    void everyContentsEntryIsAPageWithThatTitle();
    void everyPageIsInTheContents();
    void linksResolve();
    void f1OpensTopicOfFocusedWidgetOrItsWindow_data();
    void f1OpensTopicOfFocusedWidgetOrItsWindow();
    void f1InsideScreenOfMainWindow_data();
    void f1InsideScreenOfMainWindow();
    void f1InstalledTwiceOpensOneWindow();
    void helpButtonOpensItsTopic();
    void windowGoesBackAndForward();
    void keysGoBackAndForward();
    void keysCloseWindow_data();
    void keysCloseWindow();
    void contentsPaneFollowsAndOpensTopics();
};

// Each row gives a context number, the page it must lead to and the title inside that page. The
// title is held separately from the file name so that a page with the wrong content is noticed.
void TestHelp::contextNumberOpensItsTopic_data()
{
    QTest::addColumn<int>("context");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("title");
    QTest::newRow("main window") << 1 << "mainwindow.html"
                                 << "The Tomekeep main window";
    QTest::newRow("listing button") << 2 << "booklisting.html"
                                    << "Book Listing";
    QTest::newRow("about") << 3 << "about.html"
                           << "About Tomekeep";
    QTest::newRow("author tree") << 4 << "authortree.html"
                                 << "Author/Book Listing";
    QTest::newRow("authors") << 5 << "authors.html"
                             << "Author Maintenance";
    QTest::newRow("books") << 6 << "books.html"
                           << "Maintain Books";
    QTest::newRow("statistics") << 7 << "statistics.html"
                                << "Collection Statistics";
    QTest::newRow("contents") << 8 << "contents.html"
                              << "Contents";
    QTest::newRow("open") << 11 << "opencatalogue.html"
                          << "Opening and closing a catalogue";
    QTest::newRow("prices") << 14 << "prices.html"
                            << "Price Maintenance";
    QTest::newRow("publishers") << 15 << "publishers.html"
                                << "Publisher Maintenance";
    QTest::newRow("search") << 16 << "search.html"
                            << "Book Search";
    QTest::newRow("topic tree") << 18 << "topictree.html"
                                << "Topic/Book Listing";
    QTest::newRow("topics") << 19 << "topics.html"
                            << "Topic Maintenance";
    QTest::newRow("catalogue control") << 22 << "cataloguecontrol.html"
                                       << "Catalogue Control";
    // A second number for the page that 2 already opens. Several numbers may share a page, so a
    // file name doesn't lead back to a single number.
    QTest::newRow("listing window") << 35 << "booklisting.html"
                                    << "Book Listing";
    QTest::newRow("import books") << 40 << "importbooks.html"
                                  << "Importing books from a CSV file";
    QTest::newRow("export CSV") << 41 << "exportcsv.html"
                                << "Exporting the catalogue as CSV";
    QTest::newRow("backups") << 42 << "backups.html"
                             << "Backups and restoring a backup";
    QTest::newRow("collection charts") << 50 << "collectioncharts.html"
                                       << "Collection Charts";
    QTest::newRow("export for Tellico") << 350 << "exporttellico.html"
                                        << "Exporting the books for Tellico";
    QTest::newRow("history") << 330 << "history.html"
                             << "Undo and the history of the catalogue";
}

void TestHelp::contextNumberOpensItsTopic()
{
    QFETCH(int, context);
    QFETCH(QString, file);
    QFETCH(QString, title);
    QCOMPARE(Help::topicFile(context), file);
    // The number must also be in the published list, not only be understood by the lookup.
    QVERIFY(Help::contextNumbers().contains(context));

    Help::showContext(context);
    QVERIFY(Help::window());
    QVERIFY(Help::window()->isVisible());
    QCOMPARE(shownTopic(), file);
    // The page really loaded: its title reached the window.
    QCOMPARE(Help::window()->browser()->documentTitle(), title);
    // Only the end of the window title is compared, which leaves room for other text before the
    // topic's title.
    QVERIFY(Help::window()->windowTitle().endsWith(title));
}

// Covers the ways a number can miss: zero, a gap between the used numbers 8 and 11, one above the
// highest in the table of known numbers, and a negative one.
void TestHelp::unknownNumberOpensContents_data()
{
    QTest::addColumn<int>("context");
    QTest::newRow("none") << 0;
    QTest::newRow("unused") << 9;
    QTest::newRow("large") << 999;
    QTest::newRow("negative") << -1;
}

void TestHelp::unknownNumberOpensContents()
{
    QFETCH(int, context);
    // The lookup reports an unknown number as an empty name. Falling back to the contents page
    // happens only when the number is shown.
    QVERIFY(Help::topicFile(context).isEmpty());
    Help::showContext(context);
    QCOMPARE(shownTopic(), QStringLiteral("contents.html"));
}

void TestHelp::everyContentsEntryIsAPageWithThatTitle()
{
    // Captures the text up to the next angle bracket. It is compared as it stands in the HTML, so
    // an entity in a page's title is not decoded before the comparison.
    const QRegularExpression titleTag(QStringLiteral("<title>([^<]*)</title>"));
    for (const Help::Topic& topic : Help::topics()) {
        const QString html = readTopic(topic.file);
        QVERIFY2(!html.isEmpty(), qPrintable(topic.file));
        const QRegularExpressionMatch match = titleTag.match(html);
        QVERIFY2(match.hasMatch(), qPrintable(topic.file));
        QCOMPARE(match.captured(1), topic.title);
        // A plain text search, so the attribute must be written exactly this way, with double
        // quotes and no path.
        QVERIFY2(html.contains(QStringLiteral("href=\"style.css\"")), qPrintable(topic.file));
    }
    // Every page but the contents itself is linked from the contents page.
    const QString contents = readTopic(QStringLiteral("contents.html"));
    // The closing quote is part of the text searched for, so a link that carries an anchor after
    // the file name doesn't count as the entry for that page.
    for (const Help::Topic& topic : Help::topics()) {
        if (topic.file != QLatin1String("contents.html"))
            QVERIFY2(contents.contains(QStringLiteral("href=\"%1\"").arg(topic.file)),
                     qPrintable(topic.file));
    }
}

// The reverse of the previous test: it starts from the pages found in the resources and looks for
// each in the topic list, which catches a page added without an entry.
void TestHelp::everyPageIsInTheContents()
{
    QStringList listed;
    for (const Help::Topic& topic : Help::topics())
        listed << topic.file;
    const QStringList pages =
        QDir(QStringLiteral(":/help")).entryList({QStringLiteral("*.html")}, QDir::Files);
    // With no pages the loop below would run zero times and check nothing.
    QVERIFY(!pages.isEmpty());
    for (const QString& page : pages)
        QVERIFY2(listed.contains(page), qPrintable(page));
    // Once each page is known to be listed, equal sizes rule out a file listed twice. Three pages
    // and four entries, one of them repeated, would pass the loop but fail here.
    QCOMPARE(listed.size(), pages.size());
}

void TestHelp::linksResolve()
{
    // The first group is the value between double quotes, for links and images alike. An empty
    // value doesn't match.
    const QRegularExpression reference(QStringLiteral("(?:href|src)=\"([^\"]+)\""));
    const QStringList pages =
        QDir(QStringLiteral(":/help")).entryList({QStringLiteral("*.html")}, QDir::Files);
    int links = 0;
    for (const QString& page : pages) {
        const QString html = readTopic(page);
        for (const QRegularExpressionMatch& match : reference.globalMatch(html)) {
            const QString target = match.captured(1);
            // Names both the page and its link, since a target alone wouldn't show which page to
            // correct.
            const QString where = page + QStringLiteral(" -> ") + target;
            // Topics ship inside the program: nothing may point outside it.
            QVERIFY2(!target.contains(QLatin1Char(':')) && !target.startsWith(QLatin1Char('/')),
                     qPrintable(where));
            // Splits at the first hash sign: "a.html#b" gives the file "a.html" and the anchor
            // "b", while "a.html" gives an empty anchor and skips the anchor check.
            const QString file = target.section(QLatin1Char('#'), 0, 0);
            const QString anchor = target.section(QLatin1Char('#'), 1);
            // A target such as "#b" has no file part and points into the page that holds it.
            const QString targetFile = file.isEmpty() ? page : file;
            QVERIFY2(QFile::exists(QStringLiteral(":/help/") + targetFile), qPrintable(where));
            if (!anchor.isEmpty()) {
                const QString targetHtml = readTopic(targetFile);
                // An anchor may be marked by either attribute, so one of the two is enough.
                QVERIFY2(targetHtml.contains(QStringLiteral("id=\"%1\"").arg(anchor)) ||
                             targetHtml.contains(QStringLiteral("name=\"%1\"").arg(anchor)),
                         qPrintable(where));
            }
            ++links;
        }
    }
    // The style sheet reference alone gives one match per page, so the count has to be higher to
    // show that links between topics were really examined.
    QVERIFY(links > pages.size());
}

// A 0 means that no number is set at all on that widget. In the last row 77 is set but belongs to
// no topic, which must end at the contents page like having no number.
void TestHelp::f1OpensTopicOfFocusedWidgetOrItsWindow_data()
{
    QTest::addColumn<int>("windowContext");
    QTest::addColumn<int>("fieldContext");
    QTest::addColumn<QString>("expected");
    QTest::newRow("field has its own") << 6 << 16 << "search.html";
    QTest::newRow("field takes its window's") << 19 << 0 << "topics.html";
    QTest::newRow("nothing anywhere") << 0 << 0 << "contents.html";
    QTest::newRow("unknown number") << 0 << 77 << "contents.html";
}

void TestHelp::f1OpensTopicOfFocusedWidgetOrItsWindow()
{
    QFETCH(int, windowContext);
    QFETCH(int, fieldContext);
    QFETCH(QString, expected);

    QWidget screen;
    if (windowContext)
        Help::setContext(&screen, windowContext);
    // This widget never gets a number. The field's lookup has to pass through it to reach the
    // screen, which shows that the search climbs beyond the direct parent.
    auto* frame = new QWidget(&screen);
    auto* field = new QLineEdit(frame);
    if (fieldContext)
        Help::setContext(field, fieldContext);
    auto* layout = new QVBoxLayout(&screen);
    layout->addWidget(frame);
    screen.show();
    QVERIFY(QTest::qWaitForWindowExposed(&screen));
    // Focus is set only after the window is exposed, so that the key press meets a field on a
    // shown screen.
    field->setFocus();

    QTest::keyClick(field, Qt::Key_F1);
    QCOMPARE(shownTopic(), expected);
    // The key was taken by help, not typed into the field.
    QVERIFY(field->text().isEmpty());
}

void TestHelp::f1InsideScreenOfMainWindow_data()
{
    QTest::addColumn<int>("screenContext");
    QTest::addColumn<QString>("expected");
    QTest::newRow("screen with a number") << 19 << "topics.html";
    // With 0 on the screen the search must go on outwards and end at the number of the main
    // window.
    QTest::newRow("screen without one") << 0 << "mainwindow.html";
}

// The real arrangement: a field on a screen in a sub-window of the main window's document
// area. The screen's number (or else the main window's) is found through the sub-window.
void TestHelp::f1InsideScreenOfMainWindow()
{
    QFETCH(int, screenContext);
    QFETCH(QString, expected);

    QMainWindow frame;
    Help::setContext(&frame, Help::mainWindowContext);
    auto* area = new QMdiArea(&frame);
    frame.setCentralWidget(area);
    auto* screen = new ChildWindow(QStringLiteral("frmTopic"), QStringLiteral("Topic Maintenance"));
    // The number is given through the screen's own setter here, not through Help::setContext, and
    // the lookup must find it all the same. A 0 set this way has to count as no number.
    screen->setHelpContextId(screenContext);
    auto* field = new QLineEdit(screen);
    // The area wraps the screen in a QMdiSubWindow, which becomes its parent and so a further step
    // between the field and the main window.
    area->addSubWindow(screen)->show();
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));

    // Checks the lookup by itself before the key press, so a failure tells whether the search or
    // the F1 handling is at fault.
    QCOMPARE(Help::contextOf(field), screenContext ? screenContext : Help::mainWindowContext);
    QTest::keyClick(field, Qt::Key_F1);
    QCOMPARE(shownTopic(), expected);
}

// The first installation was made in initTestCase, so this call is the second one.
void TestHelp::f1InstalledTwiceOpensOneWindow()
{
    Help::installContextHelp();
    QWidget screen;
    Help::setContext(&screen, 7);
    screen.show();
    QTest::keyClick(&screen, Qt::Key_F1);
    QCOMPARE(shownTopic(), QStringLiteral("statistics.html"));
    // Kept only to compare addresses and to read the history. It must not be used after the window
    // is closed below.
    const HelpWindow* first = Help::window();
    QTest::keyClick(&screen, Qt::Key_F1);
    QCOMPARE(Help::window(), first);
    // Only the first of the two filters answered each press: one back step leads nowhere new.
    QVERIFY(!first->browser()->isBackwardAvailable());
    // F1 with a modifier is not a help request.
    Help::closeWindow();
    // The window was closed just before, so any window found after this press could only have been
    // opened by it.
    QTest::keyClick(&screen, Qt::Key_F1, Qt::ShiftModifier);
    QVERIFY(!Help::window());
}

void TestHelp::helpButtonOpensItsTopic()
{
    QWidget screen;
    Help::setContext(&screen, 6);
    auto* button = new QPushButton(QStringLiteral("Help"), &screen);
    // Both connects the click and gives the button its number, as the next check shows: the
    // button's 22 wins over the 6 of its screen.
    Help::connectHelpButton(button, 22);
    QCOMPARE(Help::contextOf(button), 22);
    screen.show();
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(shownTopic(), QStringLiteral("cataloguecontrol.html"));
    // F1 on the focused button gives the same topic as clicking it.
    Help::showContents();
    // The contents page was shown in between, so the page left from the click can't satisfy the
    // check that follows.
    QTest::keyClick(button, Qt::Key_F1);
    QCOMPARE(shownTopic(), QStringLiteral("cataloguecontrol.html"));
}

void TestHelp::windowGoesBackAndForward()
{
    Help::showContents();
    HelpWindow* window = Help::window();
    auto* back = window->findChild<QAction*>(QStringLiteral("actBack"));
    auto* forward = window->findChild<QAction*>(QStringLiteral("actForward"));
    auto* home = window->findChild<QAction*>(QStringLiteral("actContents"));
    // findChild gives null for a name it doesn't find, so the three are checked before they are
    // used.
    QVERIFY(back && forward && home);
    QVERIFY(!back->isEnabled());

    Help::showContext(16);
    Help::showContext(16); // the same topic again adds no history
    Help::showContext(5);
    QCOMPARE(shownTopic(), QStringLiteral("authors.html"));
    // The history is now contents, search, authors. Two steps back must reach the contents; had
    // the repeated 16 been recorded, the second step would still show the search page.
    back->trigger();
    QCOMPARE(shownTopic(), QStringLiteral("search.html"));
    back->trigger();
    QCOMPARE(shownTopic(), QStringLiteral("contents.html"));
    QVERIFY(!back->isEnabled());
    QVERIFY(forward->isEnabled());
    forward->trigger();
    QCOMPARE(shownTopic(), QStringLiteral("search.html"));
    home->trigger();
    QCOMPARE(shownTopic(), QStringLiteral("contents.html"));

    // Following a link inside a topic.
    window->browser()->setSource(QUrl(QStringLiteral("prompts.html")));
    // The page was changed in the browser itself, without a call to Help, so the current topic has
    // to follow the browser's own navigation.
    QCOMPARE(shownTopic(), QStringLiteral("prompts.html"));
    QCOMPARE(window->browser()->documentTitle(), QStringLiteral("Guidance and confirmation prompts"));
}

void TestHelp::keysGoBackAndForward()
{
    Help::showContents();
    HelpWindow* window = Help::window();
    window->activateWindow();
    // Key shortcuts are matched against the active window, so the keys would have no effect before
    // this.
    QVERIFY(QTest::qWaitForWindowActive(window));
    Help::showContext(16);
    QTest::keyClick(window->browser(), Qt::Key_Left, Qt::AltModifier);
    QCOMPARE(shownTopic(), QStringLiteral("contents.html"));
    QTest::keyClick(window->browser(), Qt::Key_Right, Qt::AltModifier);
    QCOMPARE(shownTopic(), QStringLiteral("search.html"));
}

// The key and modifiers travel as plain integers and are cast back to the Qt types when the key is
// sent.
void TestHelp::keysCloseWindow_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("Esc") << int(Qt::Key_Escape) << int(Qt::NoModifier);
    QTest::newRow("Ctrl+W") << int(Qt::Key_W) << int(Qt::ControlModifier);
}

void TestHelp::keysCloseWindow()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    Help::showContext(16);
    // A QPointer turns null when the window is destroyed, so the final check can look at it
    // whether closing hides the window or deletes it.
    QPointer<HelpWindow> window = Help::window();
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    QTest::keyClick(window->browser(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    // Retries while events are processed, because the window may go only after the key press has
    // returned.
    QTRY_VERIFY(!window || !window->isVisible());
}

void TestHelp::contentsPaneFollowsAndOpensTopics()
{
    Help::showContext(14);
    auto* tree = Help::window()->findChild<QTreeWidget*>(QStringLiteral("helpContents"));
    QVERIFY(tree);
    // Opening a topic by its number must also select its entry in the tree, without a click there.
    QVERIFY(tree->currentItem());
    QCOMPARE(tree->currentItem()->text(0), QStringLiteral("Price Maintenance"));

    QTreeWidgetItem* target = nullptr;
    // The iterator visits nested entries as well, so the entry is found at whatever depth it
    // stands.
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        if ((*it)->text(0) == QLatin1String("Compacting the catalogue"))
            target = *it;
    }
    QVERIFY(target);
    // Scrolling comes before the rectangle is taken, since an entry out of view would give a point
    // that a click can't reach.
    tree->scrollToItem(target);
    const QRect rect = tree->visualItemRect(target);
    // The rectangle is in viewport coordinates, so the click goes to the viewport and not to the
    // tree widget itself.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, rect.center());
    QCOMPARE(shownTopic(), QStringLiteral("compact.html"));
}

QTEST_MAIN(TestHelp)
#include "tst_help.moc"
