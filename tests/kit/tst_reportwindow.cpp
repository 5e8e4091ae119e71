// The report preview window: activation before drawing, paging, zoom, PDF, the missing printer.
#include "TestSupport.h"
#include "store/CompactionEngine.h"
#include "store/RowStream.h"
#include "window/MessageBox.h"
#include "window/ReportWindow.h"

#include <QAbstractButton>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPointer>
#include <QPrinterInfo>
#include <QProcess>
#include <QProgressDialog>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <thread>

using namespace Report;

namespace {

// The page geometry fixes the counts the tests rely on. The margins leave 5760 - 720 - 720 = 4320
// for details of 1000 each, so four fit, and keepTogether sends the fifth to the next page whole.
// Nine rows therefore make pages of 4, 4 and 1. A change to any of these sizes changes the
// expected page counts.
Definition listing()
{
    Definition d;
    d.name = "TestReport";
    d.caption = "Listing by Test";
    d.page.paperHeight = 5760;
    d.page.topMargin = d.page.bottomMargin = 720;
    auto& line = d.addSection("BookLine", SectionKind::Detail, 1000);
    line.keepTogether = true;
    line.addField("txtTitle", 0, 50, 4000, 240, "Title");
    // The dollar format is what the activation test replaces with pounds, so the two must stay
    // different for that test to prove anything.
    line.addField("txtPrice", 4200, 50, 900, 240, "Price").format = "$#,##0.00";
    return d;
}

// The listing with "Page N of M" at the foot of every page.
Definition listingWithPageTotal()
{
    Definition d = listing();
    // The footer takes 300 of the 4320 left between the margins. The remaining 4020 still holds
    // four details of 1000, so this listing breaks its pages where the plain one does. A footer
    // higher than 320 would leave room for three.
    auto& footer = d.addSection("PageFooter", SectionKind::PageFooter, 300);
    footer.addControl("txtPage", ControlKind::PageNumber, 0, 0, 600, 240);
    footer.addLabel("lblOf", 700, 0, 400, 240, "of");
    // This control can be filled in only when the last page is known, which makes the listing a
    // test of pages built before and after the count.
    footer.addControl("txtPages", ControlKind::TotalPages, 1200, 0, 600, 240);
    return d;
}

// The text of a PDF file as pdftotext gives it; empty when pdftotext is not installed.
QString pdfText(const QString& path)
{
    QProcess text;
    // The dash sends the text to standard output, so no second file has to be read or removed.
    text.start("pdftotext", {"-layout", path, "-"});
    // A program that cannot start, one that runs for over a minute and one that exits with an
    // error all end here, so callers see each of them as empty text.
    if (!text.waitForFinished(60000) || text.exitCode() != 0)
        return {};
    return QString::fromUtf8(text.readAllStandardOutput());
}

RowSet rows(int count)
{
    RowSet r;
    r.columns = QStringList{"Title", "Price"};
    // Counting from 1 gives row i the title "Book i" and the price i, so the text of a page shows
    // which rows it holds: "Book 5" at 5.00 opens the second page of the listing.
    for (int i = 1; i <= count; ++i)
        r.rows.push_back({QStringLiteral("Book %1").arg(i), double(i)});
    return r;
}

// How a test read goes on after its first rows.
enum class ReadEnd
{
    Whole,      // the rest of the rows, then the end
    Gated,      // the rest once the gate opens
    Endless,    // rows until the read is stopped
    FailMidway, // a failing step (a damaged file)
};

// The rows of rows(count) read on the stream's own thread: the first half at once, then as
// `end` says.
RowStream::Read testRead(int count, ReadEnd end, std::shared_ptr<std::atomic<bool>> gate = {})
{
    // The captures are copies because the read runs on another thread and may outlast the caller's
    // locals. The shared pointer keeps the gate alive for as long as either side needs it.
    return [count, end, gate](const Connection&, RowStream::Sink& sink) {
        const RowSet all = rows(count);
        sink.setColumns(all.columns);
        // An endless read ignores the count as a limit and uses it only to wrap round the rows:
        // with a count of 100, step 250 adds the row at index 50 again.
        for (int i = 0; end == ReadEnd::Endless || i < count; ++i) {
            // The check comes before the row is added, so a count of 2000 hands over exactly 1000
            // rows and then throws on the reading thread.
            if (i == count / 2 && end == ReadEnd::FailMidway)
                throw DbError(DbError::Damaged, QStringLiteral("The catalogue file is damaged."));
            // The loop watches nothing but the gate, so a request to stop is not noticed here. A
            // test that uses a gated read has to open the gate on every way out, or the reading
            // thread never ends.
            while (i == count / 2 && end == ReadEnd::Gated && !*gate)
                std::this_thread::yield();
            // A false result means the reader is no longer wanted. For an endless read this is the
            // one way out.
            if (!sink.add(all.rows[size_t(i % count)]))
                return;
        }
    };
}

void press(QWidget* box, QMessageBox::StandardButton which)
{
    // A failed check returns from this helper alone and marks the running test as failed; the
    // caller carries on.
    auto* message = qobject_cast<QMessageBox*>(box);
    QVERIFY(message);
    // The box must really have this button, since button() gives null for one it lacks. The click
    // ends the box's modal loop, and the call that opened it goes on.
    message->button(which)->click();
}

} // namespace

// Each private slot is a test that builds its own window, and a slot ending in _data supplies the
// rows for the test of the same name. The temporary catalogue is the one thing they share: it is
// made once, before the first test, and the row streams connect to it.
class tst_ReportWindow final : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // A fixed default locale keeps number formatting from following the settings of the
        // machine that runs the tests.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
        TestSupport::initEnvironment();
        m_catalogue = std::make_unique<TestSupport::TempCatalogue>();
    }

    void activationComesBeforeTheFirstLayout();
    void pagesAndZoom();
    void closingTellsTheOwnerOnce();
    void activationInsideAnMdiArea();
    void exportWritesThePdf();
    void printWithoutPrinterOffersPdf();
    void firstPagesShowWhileTheRestAreCounted();
    void layoutNeededWholeIsFinishedAtOnce();
    void cancelStopsTheLayoutAndEndsTheReport();
    void closingWhileCountingIsSafe_data();
    void closingWhileCountingIsSafe();
    void cancelledExportLeavesNoFile();
    void firstPagesShowWhileTheRowsAreRead();
    void layoutNeededWholeWaitsForTheRows();
    void rowsAskedForAreAllThere();
    void endingWhileReadingIsSafe_data();
    void endingWhileReadingIsSafe();
    void readFailingMidwayIsToldAndEndsTheReport();
    void longReportHoldsOnlyThePagesNearTheOneShown();

private:
    std::unique_ptr<TestSupport::TempCatalogue> m_catalogue; // the reading threads open it
};

void tst_ReportWindow::activationComesBeforeTheFirstLayout()
{
    // The window lives on the heap because closing deletes it; the QPointer turns null when that
    // has happened.
    auto* window = new ReportWindow(std::make_unique<ReportDocument>(listing(), rows(9)));
    QPointer<ReportWindow> guard(window);
    // It starts as true so that the test fails if the signal never comes, instead of passing
    // unnoticed.
    bool laidOutAtFirstActivation = true;
    int activations = 0;
    // Only the first activation is checked against the layout, as a later one may rightly find a
    // layout in place. The handler then changes the format of txtPrice, the second control of the
    // only section, as an owner would.
    connect(window, &ReportWindow::reportActivated, [&] {
        if (++activations == 1)
            laidOutAtFirstActivation = window->document().lastLayout() != nullptr;
        window->document().definition().section(1).control(2).format = "£###,##0.00";
    });
    window->show();
    // The page count stays 0 until the whole layout is done, so this waits for the end of the
    // layout and not just for a first page.
    QTRY_VERIFY(window->pageCount() > 0);
    QCOMPARE(activations, 1);
    QVERIFY(!laidOutAtFirstActivation);
    // The first row costs 1, so pounds here prove that the handler's format was in force when the
    // page was laid out; a layout made too early would show dollars.
    QCOMPARE(window->layout()->pages[0].find("txtPrice")->text, QString("£1.00"));
    QCOMPARE(window->windowTitle(), QString("Listing by Test"));
    QCOMPARE(window->objectName(), QString("TestReport"));
    window->close();
    QTRY_VERIFY(guard.isNull()); // deleted on close
}

void tst_ReportWindow::pagesAndZoom()
{
    ReportWindow window(std::make_unique<ReportDocument>(listing(), rows(9)));
    // The window is a local variable, so it must not delete itself on close. The other tests with
    // a window on the stack do the same.
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    window.show();
    QTRY_COMPARE(window.pageCount(), 3);
    auto* label = window.findChild<QLabel*>("lblPage");
    QCOMPARE(label->text(), QString("Page 1 of 3"));
    auto* next = window.findChild<QAction*>("actNextPage");
    auto* last = window.findChild<QAction*>("actLastPage");
    auto* previous = window.findChild<QAction*>("actPreviousPage");
    auto* first = window.findChild<QAction*>("actFirstPage");
    QVERIFY(!first->isEnabled());
    next->trigger();
    QCOMPARE(window.currentPage(), 2);
    last->trigger();
    QCOMPARE(window.currentPage(), 3);
    QVERIFY(!next->isEnabled() && !last->isEnabled());
    QCOMPARE(label->text(), QString("Page 3 of 3"));
    previous->trigger();
    QCOMPARE(window.currentPage(), 2);
    first->trigger();
    QCOMPARE(window.currentPage(), 1);
    // A page past the end is brought back to the last one, here 99 to 3.
    window.setCurrentPage(99);
    QCOMPARE(window.currentPage(), 3);

    QWidget* view = window.findChild<QWidget*>("pageView");
    const int widthAt100 = view->width();
    window.setZoom(2.0);
    // 24 of the view's width does not grow with the zoom, so only the rest is doubled: a width of
    // 624 at 100% should become 24 + 2 * 600 = 1224. The 2 allows for rounding.
    QVERIFY(qAbs(view->width() - 24 - 2 * (widthAt100 - 24)) <= 2);
    window.setZoom(0); // fit the width
    QVERIFY(view->width() <= window.width());
}

void tst_ReportWindow::closingTellsTheOwnerOnce()
{
    auto* window = new ReportWindow(std::make_unique<ReportDocument>(listing(), rows(1)));
    QSignalSpy terminated(window, &ReportWindow::reportTerminated);
    window->show();
    QTRY_VERIFY(window->pageCount() > 0);
    QCOMPARE(terminated.count(), 0);
    window->close();
    // There is no wait between the close and this check, so the signal has to be sent from within
    // close() itself.
    QCOMPARE(terminated.count(), 1);
}

void tst_ReportWindow::activationInsideAnMdiArea()
{
    QMdiArea area;
    area.resize(800, 600);
    area.show();
    auto* window = new ReportWindow(std::make_unique<ReportDocument>(listing(), rows(2)));
    QSignalSpy activated(window, &ReportWindow::reportActivated);
    QSignalSpy terminated(window, &ReportWindow::reportTerminated);
    QMdiSubWindow* sub = area.addSubWindow(window);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->show();
    QTRY_VERIFY(window->pageCount() > 0);
    QCOMPARE(activated.count(), 1);

    auto* other = area.addSubWindow(new QWidget);
    other->show();
    // The other window has to become active first, since activating the subwindow that is already
    // active changes nothing and would send no second signal.
    area.setActiveSubWindow(other);
    area.setActiveSubWindow(sub);
    QTRY_COMPARE(activated.count(), 2);

    sub->close();
    QCOMPARE(terminated.count(), 1);
}

void tst_ReportWindow::exportWritesThePdf()
{
    QTemporaryDir dir;
    ReportWindow window(std::make_unique<ReportDocument>(listing(), rows(5)));
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    // The window has not been shown, so the export has to bring about the layout by itself.
    QVERIFY(window.exportPdf(dir.filePath("a.pdf")));
    QVERIFY(QFileInfo(dir.filePath("a.pdf")).size() > 0);

    // A folder that does not exist: the user is told, nothing is claimed.
    bool told = false;
    {
        // The answerer has to be in place before the export starts, because the message box blocks
        // inside exportPdf until something answers it.
        TestSupport::ModalAnswerer answerer([&](QWidget* box) {
            told = qobject_cast<QMessageBox*>(box)->text().contains("could not be saved");
            press(box, QMessageBox::Ok);
        });
        QVERIFY(!window.exportPdf(dir.filePath("none/a.pdf")));
    }
    QVERIFY(told);
}

void tst_ReportWindow::printWithoutPrinterOffersPdf()
{
    if (!QPrinterInfo::availablePrinters().isEmpty())
        QSKIP("A printer is installed here.");
    QTemporaryDir dir;
    const QString path = dir.filePath("printed.pdf");
    ReportWindow window(std::make_unique<ReportDocument>(listing(), rows(5)));
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    window.show();
    QTRY_VERIFY(window.pageCount() > 0);

    // The question first, then the file dialog its Yes opens.
    QString message;
    {
        // The handler is called for each dialog in turn, and the empty message marks the first. It
        // is filled before Yes is pressed, so the file dialog that follows takes the second path.
        TestSupport::ModalAnswerer answerer([&](QWidget* modal) {
            if (message.isEmpty()) {
                message = qobject_cast<QMessageBox*>(modal)->text();
                press(modal, QMessageBox::Yes);
                return;
            }
            auto* files = qobject_cast<QFileDialog*>(modal);
            QVERIFY(files);
            TestSupport::acceptFileDialog(files, path);
        });
        // The action is disabled until the count is known, and triggering a disabled action does
        // nothing, hence the wait above. The call returns after both dialogs have been answered.
        window.findChild<QAction*>("actPrint")->trigger();
    }
    QVERIFY(message.contains("No printer is installed"));
    QVERIFY(QFileInfo(path).size() > 0);

    // No: nothing is written.
    QFile::remove(path);
    {
        TestSupport::ModalAnswerer answerer([](QWidget* box) { press(box, QMessageBox::No); });
        window.printReport();
    }
    // The file from the first round was removed before this one, so a file found here could only
    // come from the refused print.
    QVERIFY(!QFileInfo::exists(path));
}

namespace {

// Enough rows that laying them out takes many slices of the event loop.
constexpr int manyRows = 400000;

// While the page count is not known: the window is still laying out, shows the first page
// without a total, keeps back what needs the whole report, and turns to the pages laid out.
void checkWhileTheCountIsNotKnown(ReportWindow& window)
{
    // The caller must have waited for two pages, or the step to the next page below has nowhere to
    // go. Nothing here runs the event loop, so the state cannot move on between the checks. The
    // window is left on page 2, which the callers then expect in the label.
    QVERIFY(window.isLayingOut());
    QCOMPARE(window.pageCount(), 0);
    QCOMPARE(window.findChild<QLabel*>("lblPage")->text(), QString("Page 1"));
    QVERIFY(!window.findChild<QAction*>("actPrint")->isEnabled());
    QVERIFY(!window.findChild<QAction*>("actExportPdf")->isEnabled());
    QVERIFY(!window.findChild<QAction*>("actLastPage")->isEnabled());
    QVERIFY(window.findChild<QAction*>("actCancelLayout")->isVisible());
    window.findChild<QAction*>("actNextPage")->trigger();
    QCOMPARE(window.currentPage(), 2);
}

} // namespace

void tst_ReportWindow::firstPagesShowWhileTheRestAreCounted()
{
    ReportWindow window(std::make_unique<ReportDocument>(listing(), rows(manyRows)));
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    // The spy is connected before the window is shown so that no early signal is missed; cancelled
    // and failed reports use it to show that the signal never came.
    QSignalSpy finished(&window, &ReportWindow::layoutFinished);
    window.show();
    QTRY_VERIFY(window.document().pagesReady() >= 2);
    // A failed check leaves only the helper, so the caller asks currentTestFailed() and stops
    // there itself.
    checkWhileTheCountIsNotKnown(window);
    if (QTest::currentTestFailed())
        return;
    auto* label = window.findChild<QLabel*>("lblPage");
    QCOMPARE(label->text(), QString("Page 2"));

    // wait() counts only a signal sent while it is waiting. This works because nothing since the
    // pages were ready has let the event loop run, so the layout cannot have finished in between.
    QVERIFY(finished.wait(60000));
    // A separate layout made in one go serves as the reference, so the sliced one is compared with
    // a result and not with a fixed number. Four rows to a page make 100000 pages.
    const Layout whole = paginate(listing(), rows(manyRows));
    const int expected = whole.pageCount();
    QCOMPARE(window.pageCount(), expected);
    QCOMPARE(label->text(), QString("Page 2 of %1").arg(expected));
    QVERIFY(window.findChild<QAction*>("actPrint")->isEnabled());
    QVERIFY(window.findChild<QAction*>("actExportPdf")->isEnabled());
    QVERIFY(!window.findChild<QAction*>("actCancelLayout")->isVisible());
    // Every page now knows the total.
    const Layout* layout = window.layout();
    QCOMPARE(layout->pages[1].text(), whole.pages[1].text());
}

void tst_ReportWindow::layoutNeededWholeIsFinishedAtOnce()
{
    ReportWindow window(std::make_unique<ReportDocument>(listing(), rows(manyRows)));
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    window.show();
    QTRY_VERIFY(window.document().pagesReady() >= 1);
    // Without this check the test could pass on a layout that had already finished, and would say
    // nothing about finishing one early.
    QVERIFY(window.isLayingOut());
    const Layout* layout = window.layout(); // its progress may show, and goes with the work
    QVERIFY(layout);
    QVERIFY(!window.isLayingOut());
    QCOMPARE(layout->pageCount(), paginate(listing(), rows(manyRows)).pageCount());
    QCOMPARE(window.pageCount(), layout->pageCount());
}

void tst_ReportWindow::cancelStopsTheLayoutAndEndsTheReport()
{
    auto* window = new ReportWindow(std::make_unique<ReportDocument>(listing(), rows(manyRows)));
    QPointer<ReportWindow> guard(window);
    QSignalSpy terminated(window, &ReportWindow::reportTerminated);
    QSignalSpy finished(window, &ReportWindow::layoutFinished);
    window->show();
    QTRY_VERIFY(window->document().pagesReady() >= 1);
    window->findChild<QAction*>("actCancelLayout")->trigger();
    // The work has to stop within the trigger itself, while the deletion of the window may come
    // later from the event loop.
    QVERIFY(!window->isLayingOut());
    QTRY_VERIFY(guard.isNull());
    QCOMPARE(terminated.count(), 1);
    // A cancelled layout must not be announced as finished, or a listener would take the part laid
    // out for the whole report.
    QCOMPARE(finished.count(), 0);
}

void tst_ReportWindow::closingWhileCountingIsSafe_data()
{
    QTest::addColumn<bool>("inMdiArea");
    QTest::newRow("on its own") << false;
    QTest::newRow("in an MDI area") << true;
}

void tst_ReportWindow::closingWhileCountingIsSafe()
{
    QFETCH(bool, inMdiArea);
    QMdiArea area;
    auto* window = new ReportWindow(std::make_unique<ReportDocument>(listing(), rows(manyRows)));
    QPointer<ReportWindow> guard(window);
    QSignalSpy terminated(window, &ReportWindow::reportTerminated);
    // This is the widget the test shows and closes: the window itself, or the subwindow around it,
    // whose deletion takes the report window with it.
    QWidget* closing = window;
    if (inMdiArea) {
        area.show();
        QMdiSubWindow* sub = area.addSubWindow(window);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        closing = sub;
    }
    closing->show();
    // The guard is tested first because the event loop runs between tries, and the window must not
    // be touched if it has gone.
    QTRY_VERIFY(guard && guard->document().pagesReady() >= 1);
    QVERIFY(window->isLayingOut());
    closing->close();
    QTRY_VERIFY(guard.isNull());
    QCOMPARE(terminated.count(), 1);
    // The event loop goes on without the window: no slice of its layout is left to run.
    QTimer later;
    later.setSingleShot(true);
    QSignalSpy ran(&later, &QTimer::timeout);
    later.start(50);
    // Running the loop for 50 ms gives a slice that was still queued the chance to run against the
    // deleted window, so that the mistake shows in this test and not in a later one.
    QVERIFY(ran.wait(5000));
}

void tst_ReportWindow::cancelledExportLeavesNoFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("stopped.pdf");
    ReportWindow window(std::make_unique<ReportDocument>(listing(), rows(20000)));
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    window.setProgressDelay(std::chrono::milliseconds(0)); // the progress shows at once
    window.show();
    // The layout must be finished first, so that the progress dialog cancelled below belongs to
    // the export and not to the layout.
    QTRY_VERIFY(window.pageCount() > 0);
    QStringList seen;
    {
        // Two dialogs are expected, the progress and then the message that the export was
        // cancelled. The list records them in order, and value() gives an empty string for a
        // missing one, so the checks fail cleanly.
        TestSupport::ModalAnswerer answerer([&](QWidget* modal) {
            if (auto* progress = qobject_cast<QProgressDialog*>(modal)) {
                seen << "progress";
                progress->cancel();
                return;
            }
            seen << qobject_cast<QMessageBox*>(modal)->text();
            press(modal, QMessageBox::Ok);
        });
        QVERIFY(!window.exportPdf(path));
    }
    QCOMPARE(seen.value(0), QString("progress"));
    QVERIFY2(seen.value(1).contains("cancelled"), qPrintable(seen.join('|')));
    QVERIFY(!QFileInfo::exists(path));
    // The whole folder is checked, so a partial file left under another name would be found too.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList());
}

// The gate holds the read after 1000 of 2000 rows, enough for some 250 of the 500 pages, which
// keeps the window in the half-read state for as long as the checks need. The scope guard is
// declared after the window and so is destroyed before it: on an early return the gate opens
// first, and the window does not go while its reader is still held.
void tst_ReportWindow::firstPagesShowWhileTheRowsAreRead()
{
    constexpr int count = 2000;
    auto gate = std::make_shared<std::atomic<bool>>(false);
    ReportWindow window(std::make_unique<ReportDocument>(
        listing(),
        std::make_unique<RowStream>(m_catalogue->connectionString(), testRead(count, ReadEnd::Gated, gate))));
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    QSignalSpy finished(&window, &ReportWindow::layoutFinished);
    window.show();
    // Whatever happens here, the read can end before the window does.
    const auto openGate = qScopeGuard([&gate] { *gate = true; });
    // The rows read so far are laid out, and the layout waits for the rest.
    QTRY_VERIFY(window.document().pagesReady() >= 2 && window.document().isWaitingForRows());
    checkWhileTheCountIsNotKnown(window);
    if (QTest::currentTestFailed())
        return;
    auto* label = window.findChild<QLabel*>("lblPage");
    QCOMPARE(finished.count(), 0);

    // The rest arrive: the count follows, and the pages are those of the rows read whole.
    *gate = true;
    QVERIFY(finished.wait(60000));
    const Layout whole = paginate(listing(), rows(count));
    QCOMPARE(window.pageCount(), whole.pageCount());
    QCOMPARE(label->text(), QString("Page 2 of %1").arg(whole.pageCount()));
    QVERIFY(window.findChild<QAction*>("actPrint")->isEnabled());
    QVERIFY(window.findChild<QAction*>("actExportPdf")->isEnabled());
    QVERIFY(window.findChild<QAction*>("actLastPage")->isEnabled());
    QVERIFY(!window.findChild<QAction*>("actCancelLayout")->isVisible());
    const Layout* layout = window.layout();
    // Every page is compared, not just the count, because a row lost, doubled or out of order
    // where the read paused would show only in the text.
    for (int page = 0; page < whole.pageCount(); ++page)
        QCOMPARE(layout->pages[size_t(page)].text(), whole.pages[size_t(page)].text());
}

void tst_ReportWindow::layoutNeededWholeWaitsForTheRows()
{
    constexpr int count = 20000;
    ReportWindow window(std::make_unique<ReportDocument>(
        listing(),
        std::make_unique<RowStream>(m_catalogue->connectionString(), testRead(count, ReadEnd::Whole))));
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    window.show();
    QTRY_VERIFY(window.document().pagesReady() >= 1);
    // The call has to wait for the reading thread as well as for the layout. There is no check
    // that the layout was still running, since a quick read may have ended by now.
    const Layout* layout = window.layout();
    QVERIFY(layout);
    QVERIFY(!window.isLayingOut());
    QCOMPARE(layout->pageCount(), paginate(listing(), rows(count)).pageCount());
    QCOMPARE(window.pageCount(), layout->pageCount());
}

void tst_ReportWindow::rowsAskedForAreAllThere()
{
    constexpr int count = 5000;
    ReportDocument document(listing(), std::make_unique<RowStream>(m_catalogue->connectionString(),
                                                                   testRead(count, ReadEnd::Whole)));
    // No window or event loop is involved: rows() itself has to block until the read has ended,
    // and the 5000 rows are there when it returns.
    QCOMPARE(document.rows().rows.size(), size_t(count));
    QVERIFY(!document.isReading());
    QCOMPARE(document.rows().rows.back(), rows(count).rows.back());
}

void tst_ReportWindow::endingWhileReadingIsSafe_data()
{
    // The value is the object name of the action to trigger, except "sub", which tells the test to
    // put the window in an MDI area and close the subwindow.
    QTest::addColumn<QString>("how");
    QTest::newRow("Cancel") << "actCancelLayout";
    QTest::newRow("Close") << "actClose";
    QTest::newRow("closing its MDI window") << "sub";
}

// The read never ends by itself: the report ends, its reading thread stops and the window
// goes, whatever ends it.
void tst_ReportWindow::endingWhileReadingIsSafe()
{
    QFETCH(QString, how);
    QMdiArea area;
    auto* window = new ReportWindow(std::make_unique<ReportDocument>(
        listing(),
        std::make_unique<RowStream>(m_catalogue->connectionString(), testRead(100, ReadEnd::Endless))));
    QPointer<ReportWindow> guard(window);
    QSignalSpy terminated(window, &ReportWindow::reportTerminated);
    QMdiSubWindow* sub = nullptr;
    if (how == "sub") {
        area.show();
        sub = area.addSubWindow(window);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        sub->show();
    } else {
        window->show();
    }
    // Three pages need at least twelve rows, so the read is well under way when the report is
    // ended.
    QTRY_VERIFY(guard && guard->document().pagesReady() >= 3);
    QVERIFY(window->isLayingOut());
    // This gives the same check at the end its meaning: the catalogue is seen to be held now, so
    // finding it free later shows that the connection was closed.
    QVERIFY(CompactionEngine::isHeldElsewhere(m_catalogue->path())); // by the reading connection
    if (sub)
        sub->close();
    else
        window->findChild<QAction*>(how)->trigger();
    // Once the window is gone the catalogue is checked without a further wait, so the window may
    // not disappear before its reading thread has ended.
    QTRY_VERIFY(guard.isNull());
    QCOMPARE(terminated.count(), 1);
    // Its thread has ended and closed its connection.
    QVERIFY(!CompactionEngine::isHeldElsewhere(m_catalogue->path()));
    QTimer later;
    later.setSingleShot(true);
    QSignalSpy ran(&later, &QTimer::timeout);
    later.start(50);
    QVERIFY(ran.wait(5000));
}

void tst_ReportWindow::readFailingMidwayIsToldAndEndsTheReport()
{
    auto* window = new ReportWindow(std::make_unique<ReportDocument>(
        listing(),
        std::make_unique<RowStream>(m_catalogue->connectionString(), testRead(2000, ReadEnd::FailMidway))));
    QPointer<ReportWindow> guard(window);
    QSignalSpy terminated(window, &ReportWindow::reportTerminated);
    QSignalSpy finished(window, &ReportWindow::layoutFinished);
    // The answerer lasts for the whole test because the failure is told from the event loop, at a
    // moment the test does not choose. The test never closes the window; the report has to end by
    // itself once the box is answered.
    TestSupport::ModalAnswerer answerer(MsgBox::OK);
    window->show();
    QTRY_VERIFY(guard.isNull());
    // The failure must be told once, not again by the layout that was waiting for the rows.
    QCOMPARE(answerer.texts().size(), 1);
    QVERIFY2(answerer.text().contains("The catalogue file is damaged."), qPrintable(answerer.text()));
    QCOMPARE(answerer.titles().value(0), listing().caption);
    QCOMPARE(terminated.count(), 1);
    // Never a report of the rows before the failure.
    QCOMPARE(finished.count(), 0);
    QVERIFY(!CompactionEngine::isHeldElsewhere(m_catalogue->path()));
}

// A report of a thousand pages with their totals: the window holds the pages near the one
// shown, not every page, and a page shown far from the first is the page of the report laid
// out whole, total and all; its PDF has every page.
void tst_ReportWindow::longReportHoldsOnlyThePagesNearTheOneShown()
{
    constexpr int rowCount = 4000;
    // This is the most pages the document may hold at a time, checked after the layout, after each
    // jump and after the export.
    constexpr int mostHeld = 32;
    ReportWindow window(std::make_unique<ReportDocument>(listingWithPageTotal(), rows(rowCount)));
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    QSignalSpy finished(&window, &ReportWindow::layoutFinished);
    window.show();
    QVERIFY(finished.wait(60000));
    const Layout whole = paginate(listingWithPageTotal(), rows(rowCount));
    QCOMPARE(whole.pageCount(), 1000);
    QCOMPARE(window.pageCount(), whole.pageCount());
    const ReportDocument& document = window.document();
    QVERIFY(document.heldPages()->pageCount() <= mostHeld);
    auto* label = window.findChild<QLabel*>("lblPage");
    // The order mixes a far jump, a neighbour, a short way back, both ends and the middle, so
    // pages have to be dropped and made again in both directions.
    for (const int page : {700, 701, 650, 1000, 1, 333}) {
        window.setCurrentPage(page);
        QCOMPARE(label->text(), QString("Page %1 of 1000").arg(page));
        // The index is the page's place among those held, not its number less one, and it is
        // negative for a page that is not held.
        const int index = document.heldIndexOf(page);
        QVERIFY(index >= 0);
        QVERIFY(document.heldPages()->pageCount() <= mostHeld);
        const Page& shown = document.heldPages()->pages[size_t(index)];
        QCOMPARE(shown.text(), whole.pages[size_t(page - 1)].text());
        QCOMPARE(shown.find("txtPages")->text, QString("1000"));
    }
    window.findChild<QAction*>("actNextPage")->trigger();
    // The loop ended on page 333, so one step forward gives 334.
    QCOMPARE(window.currentPage(), 334);
    QVERIFY(!window.grab().isNull()); // painted from the pages held

    QTemporaryDir dir;
    QVERIFY(window.exportPdf(dir.filePath("window.pdf")));
    // The reference file is written from the complete layout under the same title, so the two PDFs
    // should carry the same text although the window never held every page at once.
    QVERIFY(Report::exportPdf(whole, dir.filePath("whole.pdf"), window.windowTitle()));
    const QString expected = pdfText(dir.filePath("whole.pdf"));
    // The reference text cannot be empty when the tool works, so empty text means there is nothing
    // to compare with, and the rest of the test is skipped.
    if (expected.isEmpty())
        QSKIP("pdftotext is not installed here.");
    QCOMPARE(pdfText(dir.filePath("window.pdf")), expected);
    // The export goes through all 1000 pages and must not leave them held afterwards.
    QVERIFY(document.heldPages()->pageCount() <= mostHeld);
}

// The macro supplies main() with the application object that widgets need. The moc output is
// included below because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(tst_ReportWindow)
#include "tst_reportwindow.moc"
