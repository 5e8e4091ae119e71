#include "ReportExport.h"

#include "CatalogueData.h"
#include "report/ReportPainter.h"
#include "store/Connection.h"
#include "store/CurrentCatalogue.h"
#include "store/DataEnvironment.h"

#include <QTextStream>

namespace ReportExport {
namespace {

const char* usage = "usage: tomekeep --export-pdf REPORT CATALOGUE OUT.pdf\n"
                    "  REPORT: title, author, topic, labels or label=BOOKID";

std::unique_ptr<deTomekeep> environmentFor(const QString& connectionString)
{
    auto environment = std::make_unique<deTomekeep>();
    for (const QString& name : deTomekeep::connectionNames())
        environment->setConnectionString(name, connectionString);
    return environment;
}

} // namespace

int exportPdf(const QStringList& arguments, QTextStream& errors)
{
    using namespace CatalogueReports;
    if (arguments.size() != 3) {
        errors << usage << Qt::endl;
        return 2;
    }
    const QString report = arguments[0].trimmed().toLower();
    const QString path = CurrentCatalogue::catalogueFileFor(arguments[1]);
    const QString out = arguments[2];

    std::optional<Listing> listing;
    std::optional<qlonglong> bookId;
    if (report == u"title")
        listing = Listing::ByTitle;
    else if (report == u"author")
        listing = Listing::ByAuthor;
    else if (report == u"topic")
        listing = Listing::ByTopic;
    else if (report.startsWith(u"label=")) {
        bookId = bookIdOf(report.mid(6));
        if (!bookId) {
            errors << "tomekeep: '" << arguments[0]
                   << "' does not name a book: give label=BOOKID with a book number." << Qt::endl;
            return 2;
        }
    } else if (report != u"labels") {
        errors << "tomekeep: unknown report '" << arguments[0] << "'.\n" << usage << Qt::endl;
        return 2;
    }

    const QString connectionString = CurrentCatalogue::connectionStringFor(path);
    std::unique_ptr<Report::ReportDocument> document;
    try {
        // Open once first: a missing file or one that is not a catalogue is told apart
        // from a report that fails.
        Connection catalogue(connectionString);
        catalogue.open();
        auto environment = environmentFor(connectionString);
        if (listing) {
            document = prepareListing(*listing, *environment, connectionString);
        } else if (bookId) {
            document = prepareSingleLabel(*environment, *bookId);
        } else {
            fillLabelTable(catalogue);
            document = prepareLabels(*environment);
        }
    } catch (const DbError& error) {
        const bool badCatalogue = error.isNoCatalogue();
        errors << "tomekeep: " << (badCatalogue ? "cannot open the catalogue " : "the report failed on ")
               << path << ": " << error.description << Qt::endl;
        return badCatalogue ? 2 : 1;
    }
    // What the report window does when it is first activated.
    applyMoneyFormat(document->definition(), CurrentCatalogue::reportMoneyFormatFor(QLocale()));
    const Report::Layout* layout = document->layout();
    QString error;
    if (!layout || !Report::exportPdf(*layout, out, document->definition().caption, &error)) {
        errors << "tomekeep: cannot write " << out << ": " << error << Qt::endl;
        return 1;
    }
    return 0;
}

} // namespace ReportExport
