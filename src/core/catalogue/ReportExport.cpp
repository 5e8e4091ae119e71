/*
 * Writes one catalogue report to a PDF from the command line. exportPdf turns the report word into
 * a choice, opens and checks the catalogue, prepares the report, sets its money format and writes
 * the file. Listings and collection labels are streamed, their rows read while pages are written;
 * the other reports are laid out whole first. It returns 0 when written, 2 for unusable arguments
 * or an unknown book number, 1 when the PDF cannot be written, and for a database error whatever
 * CommandLineCatalogue::failed gives.
 */
#include "ReportExport.h"

#include "BatchMemory.h"
#include "CatalogueData.h"
#include "InsuranceInventory.h"
#include "ScreenStatements.h"
#include "loans/LoanReports.h"
#include "loans/Today.h"
#include "report/ReportPainter.h"
#include "store/CatalogueShape.h"
#include "store/CommandLineCatalogue.h"
#include "store/Connection.h"
#include "store/CurrentCatalogue.h"
#include "store/DataEnvironment.h"

#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTextStream>

#include <unistd.h>

namespace ReportExport {
namespace {

const char* usage = "usage: tomekeep --export-pdf REPORT CATALOGUE OUT.pdf\n"
                    "  REPORT: title, author, topic, labels, label=BOOKID, loans, wishlist, "
                    "wishlist-pocket or inventory";

std::unique_ptr<deTomekeep> environmentFor(const QString& connectionString)
{
    // Every named connection is pointed at the same catalogue, so a report reads the file asked
    // for whichever of them it uses.
    auto environment = std::make_unique<deTomekeep>();
    for (const QString& name : deTomekeep::connectionNames())
        environment->setConnectionString(name, connectionString);
    return environment;
}

// Work that runs past a second tells how far it has got on standard error: on a terminal one
// line rewritten in place, elsewhere a line at every tenth of the work.
class ProgressLine final
{
public:
    // The terminal test looks at standard error and not at the stream passed in, so the two must
    // be the same. The stream is held by reference and has to outlive this object.
    explicit ProgressLine(QTextStream& out) : m_out(out), m_terminal(isatty(STDERR_FILENO) != 0)
    {
        m_clock.start();
    }

    void show(const QString& text, qint64 done, qint64 total)
    {
        if (m_clock.elapsed() < 1000)
            return;
        // 37 pages of 120 give 370 / 120 = 3. An unknown total gives a constant 10, so away from a
        // terminal only the first text of a phase is printed.
        const int tenth = total > 0 ? int(done * 10 / total) : 10;
        if (m_terminal) {
            // Padding to the longest text so far blanks out what a longer earlier text left on the
            // line.
            m_out << "\rtomekeep: " << text.leftJustified(m_width) << Qt::flush;
            m_width = std::max(m_width, int(text.size()));
            m_open = true;
        } else if (tenth != m_lastTenth || text.section(u' ', 0, 0) != m_lastPhase) {
            m_out << "tomekeep: " << text << Qt::endl;
        }
        m_lastTenth = tenth;
        // The first word of the text stands for the phase; a change of it prints a line even
        // within the same tenth.
        m_lastPhase = text.section(u' ', 0, 0);
    }

    // Ends the line rewritten in place, so what follows starts on a line of its own.
    void finish()
    {
        // Only an open line is ended, so a second call, or one after work too short to show
        // anything, prints nothing.
        if (m_open)
            m_out << Qt::endl;
        m_open = false;
    }

private:
    QTextStream& m_out;
    QElapsedTimer m_clock;
    const bool m_terminal;
    bool m_open = false;
    int m_width = 0;
    int m_lastTenth = -1;
    QString m_lastPhase;
};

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

    // At most one of these choices is set. The word labels sets none of them, which is how the
    // last branch further down recognises it.
    std::optional<Listing> listing;
    std::optional<qlonglong> bookId;
    bool inventory = false;
    std::optional<LoanReports::PageSize> wishes;
    bool loans = false;
    if (report == u"inventory")
        inventory = true;
    else if (report == u"loans")
        loans = true;
    else if (report == u"wishlist")
        wishes = LoanReports::PageSize::A4;
    else if (report == u"wishlist-pocket")
        wishes = LoanReports::PageSize::Pocket;
    else if (report == u"title")
        listing = Listing::ByTitle;
    else if (report == u"author")
        listing = Listing::ByAuthor;
    else if (report == u"topic")
        listing = Listing::ByTopic;
    else if (report.startsWith(u"label=")) {
        // Drops the six characters of "label=", so label=42 leaves 42.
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
    // Declared outside the try block so that it is still there when the streamed rows are read,
    // after the catalogue connection below has closed.
    const auto environment = environmentFor(connectionString);
    std::unique_ptr<Report::ReportDocument> document; // the single label, the inventory: laid out whole
    std::optional<StreamedReport> streamed;           // the rest: printed as their rows are read
    try {
        // Open once first: a missing file or one that is not a catalogue is told apart
        // from a report that fails.
        Connection catalogue(connectionString);
        catalogue.open();
        CatalogueShape::checkWhole(catalogue);
        // Asked before any layout, so an unknown number gets its own message instead of a label
        // without a book.
        if (bookId && !catalogue.select(ScreenStatements::bookExists, {*bookId}).next()) {
            errors << "tomekeep: the catalogue holds no book number " << *bookId << "." << Qt::endl;
            return 2;
        }
        if (loans) {
            document = LoanReports::prepareLoans(catalogue, Today::date());
        } else if (wishes) {
            document = LoanReports::prepareWishList(catalogue, *wishes);
        } else if (listing) {
            streamed = streamedListing(*listing, *environment, connectionString);
        } else if (bookId) {
            document = prepareSingleLabel(*environment, *bookId);
        } else if (inventory) {
            document =
                InsuranceInventory::prepare(catalogue, CurrentCatalogue::reportMoneyFormatFor(QLocale()));
        } else {
            fillLabelTable(catalogue);
            streamed = streamedLabels(*environment);
        }
    } catch (const DbError& error) {
        return CommandLineCatalogue::failed(error, path, errors);
    }
    // What the report window does when it is first activated.
    const QString moneyFormat = CurrentCatalogue::reportMoneyFormatFor(QLocale());
    // Set before the layout is requested or the rows are streamed, because both work from this
    // definition.
    applyMoneyFormat(streamed ? streamed->definition : document->definition(), moneyFormat);
    ProgressLine progress(errors);
    QString error;
    bool written = false;
    if (streamed) {
        BatchMemory::keepFreedMemory();
        const auto writing = [&](qint64 done, qint64 total) {
            progress.show(total > 0 ? QStringLiteral("writing page %1 of %2").arg(done).arg(total)
                                    : QStringLiteral("writing page %1").arg(done),
                          done, total);
        };
        // Rows are still being read during writing, so a database error can surface here, past the
        // first try block. The progress line is ended first to keep the message on its own line.
        try {
            written = Report::writeStreamedPdf(streamed->definition, streamed->openRows, out, &error, {},
                                               writing) == Report::PdfResult::Written;
        } catch (const DbError& failure) {
            progress.finish();
            return CommandLineCatalogue::failed(failure, path, errors);
        }
    } else {
        // A missing layout counts as not written and takes the same failure path as a PDF error.
        const Report::Layout* layout = document->layout();
        written = layout && Report::writePdf(*layout, out, document->definition().caption, &error) ==
                                Report::PdfResult::Written;
    }
    progress.finish();
    if (!written) {
        errors << "tomekeep: cannot write " << out << ": " << error << Qt::endl;
        return 1;
    }
    return 0;
}

} // namespace ReportExport
