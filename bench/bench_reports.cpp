// The reports: preparing and laying out each listing, its first page, PDF export; the label fill.
#include "BenchSupport.h"

#include "catalogue/CatalogueData.h"
#include "report/ReportPainter.h"
#include "store/Connection.h"
#include "store/CurrentCatalogue.h"
#include "store/DataEnvironment.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>

#include <sqlite3.h>

namespace {

using namespace CatalogueReports;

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
        sqlite3_exec(db, "begin; delete from tblLabelTable", nullptr, nullptr, nullptr);
        sqlite3_stmt* select = nullptr;
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(db, "select * from qryBookLabel01", -1, &select, nullptr);
        QByteArray marks = "insert into tblLabelTable values (?";
        for (int i = 1; i < 52; ++i)
            marks += ",?";
        marks += ")";
        sqlite3_prepare_v2(db, marks.constData(), -1, &insert, nullptr);
        const int columns = std::min(13, sqlite3_column_count(select));
        int label = 0;
        while (sqlite3_step(select) == SQLITE_ROW) {
            for (int i = 0; i < columns; ++i)
                sqlite3_bind_value(insert, label * 13 + i + 1, sqlite3_column_value(select, i));
            if (++label == 4) {
                sqlite3_step(insert);
                sqlite3_reset(insert);
                sqlite3_clear_bindings(insert);
                label = 0;
            }
        }
        if (label > 0)
            sqlite3_step(insert);
        sqlite3_finalize(insert);
        sqlite3_finalize(select);
        sqlite3_exec(db, "commit", nullptr, nullptr, nullptr);
    });
    sqlite3_close(db);
    return best;
}

void paintFirstPage(const Report::Layout& layout)
{
    // A screen page at 100%: about 96 dots per inch.
    QImage image(800, 1130, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.scale(96.0 / 1440.0, 96.0 / 1440.0);
    Report::paintPage(painter, layout, 0);
}

void benchReports(const Bench::Context& context, Bench::Report& report)
{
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
    for (const auto& l : listings) {
        const double before = Bench::residentMb();
        Bench::resetPeakResident();
        std::unique_ptr<Report::ReportDocument> document;
        const double prepare = Bench::bestOf(1, [&] {
            auto environment = environmentOn(connectionString);
            document = prepareListing(l.listing, *environment, connectionString);
            applyMoneyFormat(document->definition(), CurrentCatalogue::instance().reportMoneyFormat());
        });
        const double readPeak = Bench::peakResidentMb() - before;
        const double held = Bench::residentMb() - before;
        const double layOut = Bench::bestOf(1, [&] { document->layout(); });
        const double paint = Bench::bestOf(1, [&] { paintFirstPage(*document->lastLayout()); });
        const QString name = QLatin1String("listing ") + QLatin1String(l.name);
        report.add(name + QStringLiteral(": read rows and front page"), context.books, prepare,
                   Bench::sqliteTime(context.catalogPath, QLatin1String(l.query), 1));
        report.add(
            name + QStringLiteral(": full pagination (%1 pages)").arg(document->lastLayout()->pageCount()),
            context.books, layOut, -1, target ? 3000 : -1);
        report.add(name + QStringLiteral(": first page on screen"), context.books, prepare + layOut + paint,
                   -1, target ? 1000 : -1);
        report.addMeasure(name + QStringLiteral(": read rows, peak memory"), context.books, readPeak,
                          QStringLiteral("MB"),
                          l.listing == Listing::ByTopic && context.books == 100000 ? 200 : -1);
        report.addMeasure(name + QStringLiteral(": memory held after reading"), context.books, held,
                          QStringLiteral("MB"), target && l.listing == Listing::ByTitle ? 300 : -1);
        const QString pdf = QDir(context.workDir).filePath(QStringLiteral("listing.pdf"));
        const double exportMs = Bench::bestOf(
            1, [&] { Report::exportPdf(*document->lastLayout(), pdf, document->definition().caption); });
        report.add(name + QStringLiteral(": export to PDF"), context.books, exportMs);
        QFile::remove(pdf);
    }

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
}

const Bench::Registrar registrar("reports", benchReports);

} // namespace
