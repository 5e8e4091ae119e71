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

namespace {

using namespace CatalogueReports;

std::unique_ptr<deTomekeep> environmentOn(const QString& connectionString)
{
    auto environment = std::make_unique<deTomekeep>();
    for (const QString& name : deTomekeep::connectionNames())
        environment->setConnectionString(name, connectionString);
    return environment;
}

// Resident memory of the process in megabytes.
double residentMb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return -1;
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
        const double before = residentMb();
        std::unique_ptr<Report::ReportDocument> document;
        const double prepare = Bench::bestOf(1, [&] {
            auto environment = environmentOn(connectionString);
            document = prepareListing(l.listing, *environment, connectionString);
            applyMoneyFormat(document->definition(), CurrentCatalogue::instance().reportMoneyFormat());
        });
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
        if (l.listing == Listing::ByTitle) {
            report.addMeasure(name + QStringLiteral(": memory held"), context.books, residentMb() - before,
                              QStringLiteral("MB"), target ? 300 : -1);
        }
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
    const double fillMs = Bench::bestOf(1, [&] { fill = fillLabelTable(connection); });
    report.add(QStringLiteral("fill the label table (%1 labels)").arg(fill.labels), context.books, fillMs,
               Bench::sqliteTime(copy, QStringLiteral("select * from `qryBookLabel01`"), 1),
               target ? 2000 : -1);
    auto environment = environmentOn(CurrentCatalogue::connectionStringFor(copy));
    auto labels = prepareLabels(*environment);
    const double labelLayout = Bench::bestOf(1, [&] { labels->layout(); });
    report.add(QStringLiteral("labels: pagination (%1 pages)").arg(labels->lastLayout()->pageCount()),
               context.books, labelLayout);
}

const Bench::Registrar registrar("reports", benchReports);

} // namespace
