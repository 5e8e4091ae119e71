// The reports: reading and laying out each listing, its first page in the report window, its
// PDF export beside the plainly painted floor; the label fill, the labels' pagination and export.
#include "BenchSupport.h"

#include "CatalogueFile.h"
#include "catalogue/CatalogueData.h"
#include "report/ReportPainter.h"
#include "report/TextMetrics.h"
#include "search/frmBookListing.h"
#include "store/Connection.h"
#include "store/CurrentCatalogue.h"
#include "store/DataEnvironment.h"
#include "window/ReportWindow.h"

#include <QCoreApplication>
#include <QPdfWriter>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>

#include <optional>

#include <sqlite3.h>

namespace {

using namespace CatalogueReports;

// The catalogue as the program has it open when its Reports menu is used: opened as the open
// screen opens it, with the list's read begun then (and let go, as no list took it), whose
// connections the catalogue's reads borrow.
class OpenCatalogue final
{
public:
    explicit OpenCatalogue(const QString& path)
    {
        CatalogueFile::open(path, frmBookListing::beginRead);
        CurrentCatalogue::instance().dropBegunReads();
    }
    ~OpenCatalogue() { CatalogueFile::close(); }
    OpenCatalogue(const OpenCatalogue&) = delete;
    OpenCatalogue& operator=(const OpenCatalogue&) = delete;
};

// Points every named connection of the environment at the same catalogue, so whichever one a
// report uses, it reads this file.
std::unique_ptr<deTomekeep> environmentOn(const QString& connectionString)
{
    auto environment = std::make_unique<deTomekeep>();
    for (const QString& name : deTomekeep::connectionNames())
        environment->setConnectionString(name, connectionString);
    return environment;
}

// SQLite's own time for the label fill's work, through the C library: in one transaction,
// empty the table, read every label and write them four to a row with one prepared insert.
double sqliteLabelFillTime(const QString& path)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return -1;
    }
    const double best = Bench::bestOf(3, [&] {
        // Emptying the table belongs to each run, so all three write the same rows; the commit at
        // the end is timed too.
        sqlite3_exec(db, "begin; delete from tblLabelTable", nullptr, nullptr, nullptr);
        sqlite3_stmt* select = nullptr;
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(db, "select * from qryBookLabel01", -1, &select, nullptr);
        // One mark and 51 more make 52: four labels of 13 columns each.
        QByteArray marks = "insert into tblLabelTable values (?";
        for (int i = 1; i < 52; ++i)
            marks += ",?";
        marks += ")";
        sqlite3_prepare_v2(db, marks.constData(), -1, &insert, nullptr);
        // A label has 13 slots in the row; a wider view would otherwise spill into the next
        // label's slots.
        const int columns = std::min(13, sqlite3_column_count(select));
        int label = 0;
        while (sqlite3_step(select) == SQLITE_ROW) {
            // Parameters count from 1: the first column of the third label (label 2) goes to 2 *
            // 13 + 0 + 1 = 27. The bind copies the value, so stepping the select afterwards does
            // not disturb it.
            for (int i = 0; i < columns; ++i)
                sqlite3_bind_value(insert, label * 13 + i + 1, sqlite3_column_value(select, i));
            if (++label == 4) {
                sqlite3_step(insert);
                sqlite3_reset(insert);
                // A reset keeps the bound values. Without this, a last row that is only partly
                // filled would repeat labels of the row before.
                sqlite3_clear_bindings(insert);
                label = 0;
            }
        }
        // Writes the remainder: ten labels make two full rows and a third with two labels, its
        // other 26 columns null.
        if (label > 0)
            sqlite3_step(insert);
        sqlite3_finalize(insert);
        sqlite3_finalize(select);
        sqlite3_exec(db, "commit", nullptr, nullptr, nullptr);
    });
    sqlite3_close(db);
    return best;
}

// The floor the export is held to: the same pages painted plainly, item by item, on one
// QPdfWriter (no clip, no saved painter state, one thread).
void exportPlainly(const Report::Layout& layout, const QString& path)
{
    QPdfWriter writer(path);
    // At 1440 units to the inch the layout's rectangles are drawn without scaling. Set before the
    // painter starts on the writer.
    writer.setResolution(1440);
    writer.setPageLayout(Report::pageLayout(layout.page));
    QPainter painter(&writer);
    // Built once in the layout's order, because each item names its font by index.
    std::vector<QFont> fonts;
    for (const Report::Font& font : layout.fonts)
        fonts.push_back(Report::qfont(font));
    QPen pen(Qt::black);
    // 20 of 1440 units to the inch is one point.
    pen.setWidth(20);
    for (int i = 0; i < layout.pageCount(); ++i) {
        // The writer starts with a page already open, so a new one is asked for only between
        // pages; otherwise the file would begin with a blank page.
        if (i > 0)
            writer.newPage();
        painter.setPen(pen);
        for (const Report::Item& item : layout.pages[size_t(i)].items) {
            if (item.kind == Report::Item::Rectangle) {
                painter.drawRect(item.rect);
            } else if (item.kind == Report::Item::Line) {
                // For a line the rectangle holds a start and an extent: from (100, 200) with width
                // 300 and height 0 it runs to (400, 200). QRect's own bottomRight would end one
                // unit short.
                painter.drawLine(item.rect.topLeft(),
                                 item.rect.topLeft() + QPoint(item.rect.width(), item.rect.height()));
            } else if (!item.text.isEmpty()) {
                painter.setFont(fonts[item.font]);
                const int align = item.alignment == Report::Alignment::Center  ? Qt::AlignHCenter
                                  : item.alignment == Report::Alignment::Right ? Qt::AlignRight
                                                                               : Qt::AlignLeft;
                painter.drawText(item.rect, align | Qt::AlignTop | Qt::TextWordWrap, item.text);
            }
        }
    }
}

// Opens the report window on a prepared report and waits for its first page on screen;
// then for the rest of the pages to be counted. Times both.
struct WindowTimes
{
    // Both times are in milliseconds from the same start, so allCounted includes firstPage and the
    // painting of that page.
    double firstPage = 0;
    double allCounted = 0;
};

// Takes over the document and hands the window back through `window`, so the caller decides how
// long the window and its layout live.
WindowTimes openWindow(std::unique_ptr<Report::ReportDocument> document,
                       std::unique_ptr<ReportWindow>& window)
{
    QElapsedTimer clock;
    clock.start();
    window = std::make_unique<ReportWindow>(std::move(document));
    // The unique_ptr owns the window; if closing deleted it as well, it would be freed twice.
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->show();
    // Ends when one page is ready, or when the layout has finished with a page count. Events have
    // to be processed here for the window to make progress. A report without any pages would keep
    // the loop waiting, so there must be at least one.
    while (window->document().pagesReady() < 1 && (window->isLayingOut() || !window->pageCount()))
        QCoreApplication::processEvents();
    // grab paints the widget immediately, so the first-page time includes drawing and not just the
    // layout.
    window->findChild<QWidget*>(QStringLiteral("pageView"))->grab(); // painted
    WindowTimes times;
    times.firstPage = clock.nsecsElapsed() / 1e6;
    while (window->isLayingOut() || !window->pageCount())
        QCoreApplication::processEvents();
    times.allCounted = clock.nsecsElapsed() / 1e6;
    return times;
}

// Times the export beside the floor, and how much faster it is.
void benchExport(const QString& name, const Bench::Context& context, Bench::Report& report,
                 const Report::Layout& layout, const QString& title)
{
    // Only these two sizes have a goal: the plain time, capped at 3 s or 10 s. At 32,767 books a
    // floor of 2,500 ms sets the goal at 2,500, and one of 4,200 ms sets it at 3,000.
    const bool target = context.books == 32767 || context.books == 100000;
    const QString pdf = QDir(context.workDir).filePath(QStringLiteral("report.pdf"));
    const double plainMs = Bench::bestOf(1, [&] { exportPlainly(layout, pdf); });
    const double exportMs = Bench::bestOf(1, [&] { Report::exportPdf(layout, pdf, title); });
    QFile::remove(pdf);
    report.add(name + QStringLiteral(": export to PDF (%1 pages)").arg(layout.pageCount()), context.books,
               exportMs, -1, target ? std::min(plainMs, context.books == 32767 ? 3000.0 : 10000.0) : -1);
    report.add(name + QStringLiteral(": floor, painted plainly on one writer"), context.books, plainMs);
}

void benchReports(const Bench::Context& context, Bench::Report& report)
{
    std::optional<OpenCatalogue> open(context.catalogPath);
    const QString connectionString = CurrentCatalogue::connectionStringFor(context.catalogPath);
    const bool target = context.books == 32767;
    CurrentCatalogue::instance().setReportMoneyFormat(CurrentCatalogue::reportMoneyFormatFor(QLocale()));
    const struct
    {
        Listing listing;
        const char* name;
        const char* query;
    } listings[] = {{Listing::ByTitle, "by title", "select * from `qryReport01`"},
                    {Listing::ByAuthor, "by author", "select * from `qryReport02`"},
                    {Listing::ByTopic, "by topic", "select * from `qryTopicDescForRep3`"}};
    // The read and SQLite's statement are each timed as the best of as many runs, taken in turn
    // so that both meet the shared machine at the same moments.
    const int readRuns = Bench::readRunsFor(context.books);
    for (const auto& l : listings) {
        std::unique_ptr<Report::ReportDocument> document;
        const auto prepareOnce = [&] {
            auto environment = environmentOn(connectionString);
            document = prepareListing(l.listing, *environment, connectionString);
            applyMoneyFormat(document->definition(), CurrentCatalogue::instance().reportMoneyFormat());
        };
        // The memory is that of the first read, taken on its own.
        const double before = Bench::residentMb();
        Bench::resetPeakResident();
        const double firstPrepare = Bench::bestOf(1, prepareOnce);
        const double readPeak = Bench::peakResidentMb() - before;
        const double held = Bench::residentMb() - before;
        double prepare = firstPrepare;
        double sqlite = 0;
        {
            Bench::SqliteRead rowsRead(context.catalogPath, QLatin1String(l.query));
            // The topic listing reads its books' lines as well.
            std::optional<Bench::SqliteRead> linesRead;
            if (l.listing == Listing::ByTopic)
                linesRead.emplace(context.catalogPath, QStringLiteral("select * from `qryReport03`"));
            double sqliteRows = 1e300;
            double sqliteLines = linesRead ? 1e300 : 0;
            for (int run = 0; run < readRuns; ++run) {
                if (run > 0) {
                    document.reset(); // freed outside the time, as a user's report is made fresh
                    prepare = std::min(prepare, Bench::bestOf(1, prepareOnce));
                }
                sqliteRows = std::min(sqliteRows, rowsRead.time());
                if (linesRead)
                    sqliteLines = std::min(sqliteLines, linesRead->time());
            }
            sqlite = sqliteRows + sqliteLines;
        }
        const double layOut =
            Bench::bestOf(1, [&] { Report::paginate(document->definition(), document->rows()).pageCount(); });
        const QString name = QLatin1String("listing ") + QLatin1String(l.name);
        report.add(name + QStringLiteral(": read rows and front page"), context.books, prepare, sqlite,
                   sqlite * 1.5);
        report.addMeasure(name + QStringLiteral(": read rows, peak memory"), context.books, readPeak,
                          QStringLiteral("MB"),
                          l.listing == Listing::ByTopic && context.books == 100000 ? 200 : -1);
        report.addMeasure(name + QStringLiteral(": memory held after reading"), context.books, held,
                          QStringLiteral("MB"), target && l.listing == Listing::ByTitle ? 300 : -1);
        report.add(name + QStringLiteral(": full pagination"), context.books, layOut);
        std::unique_ptr<ReportWindow> window;
        // What the window adds to the rows it was given: the pages it holds near the one shown.
        const double beforeWindow = Bench::residentMb();
        const WindowTimes shown = openWindow(std::move(document), window);
        window->setCurrentPage(window->pageCount());
        const double windowHeld = Bench::residentMb() - beforeWindow;
        report.add(name + QStringLiteral(": first page on screen, rows read"), context.books, shown.firstPage,
                   -1, 150);
        report.add(name + QStringLiteral(": first page on screen, after reading whole"), context.books,
                   firstPrepare + shown.firstPage);
        report.add(name + QStringLiteral(": every page counted in the window"), context.books,
                   shown.allCounted);
        report.addMeasure(name + QStringLiteral(": window memory, every page counted, last shown"),
                          context.books, windowHeld, QStringLiteral("MB"));
        report.addMeasure(name + QStringLiteral(": window pages held (of %1)").arg(window->pageCount()),
                          context.books, window->document().heldPages()->pageCount(),
                          QStringLiteral("pages"));
        // As the Reports menu opens it: the rows read on their own thread while the pages show.
        std::unique_ptr<ReportWindow> streamed;
        QElapsedTimer clock;
        clock.start();
        auto streamedDocument =
            prepareStreamedListing(l.listing, *environmentOn(connectionString), connectionString);
        applyMoneyFormat(streamedDocument->definition(), CurrentCatalogue::instance().reportMoneyFormat());
        const double streamedPrepare = clock.nsecsElapsed() / 1e6;
        const WindowTimes streamedShown = openWindow(std::move(streamedDocument), streamed);
        report.add(name + QStringLiteral(": first page on screen, with reading"), context.books,
                   streamedPrepare + streamedShown.firstPage, -1, 150);
        report.add(name + QStringLiteral(": every page counted, with reading"), context.books,
                   streamedPrepare + streamedShown.allCounted);
        streamed.reset();
        const double beforeWhole = Bench::residentMb();
        const Report::Layout& whole = *window->layout();
        report.addMeasure(name + QStringLiteral(": every page's layout held whole"), context.books,
                          Bench::residentMb() - beforeWhole, QStringLiteral("MB"));
        benchExport(name, context, report, whole, window->windowTitle());
    }

    // The label fill writes: it works on a copy, not on the open catalogue.
    open.reset();
    const QString copy = context.freshCopy(QStringLiteral("labels"));
    Connection connection(CurrentCatalogue::connectionStringFor(copy));
    connection.open();
    LabelFill fill;
    const double fillMs = Bench::bestOf(3, [&] { fill = fillLabelTable(connection); });
    const double sqliteFill = sqliteLabelFillTime(copy);
    report.add(QStringLiteral("fill the label table (%1 labels)").arg(fill.labels), context.books, fillMs,
               sqliteFill, sqliteFill * 1.5);
    auto environment = environmentOn(CurrentCatalogue::connectionStringFor(copy));
    auto labels = prepareLabels(*environment);
    const double labelLayout = Bench::bestOf(1, [&] { labels->layout(); });
    report.add(QStringLiteral("labels: pagination (%1 pages)").arg(labels->lastLayout()->pageCount()),
               context.books, labelLayout);
    benchExport(QStringLiteral("labels"), context, report, *labels->lastLayout(),
                labels->definition().caption);
}

const Bench::Registrar registrar("reports", benchReports);

} // namespace
