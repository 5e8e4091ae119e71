/*
 * Prepares the data of each report and hands the finished document to a window in the main frame.
 * The commands share one pattern: build the document inside a try block, tell a DbError in a
 * message box and stop, and call openReportWindow only on success, so a failed run leaves a report
 * window already open untouched. They differ in where the data comes from: the main window's
 * report environment, a connection or environment made for the one call, or the catalogue's shared
 * connection.
 */
#include "ReportCommands.h"

#include "MDIForm1.h"
#include "catalogue/InsuranceInventory.h"
#include "catalogue/ReportDefinitions.h"
#include "loans/LoanReports.h"
#include "loans/Today.h"
#include "loans/frmWishList.h"
#include "store/Connection.h"
#include "store/CurrentCatalogue.h"
#include "store/DataEnvironment.h"
#include "window/MessageBox.h"
#include "window/ReportWindow.h"
#include "window/WaitCursor.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QProgressDialog>

namespace ReportCommands {
namespace {

using namespace CatalogueReports;

QString moneyFormat()
{
    // The catalogue's own format wins; when it has none, one is derived from the default locale.
    const QString format = CurrentCatalogue::instance().reportMoneyFormat();
    return format.isEmpty() ? CurrentCatalogue::reportMoneyFormatFor(QLocale()) : format;
}

// Shows a report in the main window; a window of the same report still open gives way to
// it, so the report always shows the data just prepared.
ReportWindow* openReportWindow(MDIForm1& main, std::unique_ptr<Report::ReportDocument> document)
{
    if (ReportWindow* open = reportWindow(main, document->definition().name))
        open->closeWithoutAsking();
    auto window = std::make_unique<ReportWindow>(std::move(document));
    // The plain pointer is taken before the move below, which leaves `window` empty. The frame
    // owns the report window from addChild on.
    ReportWindow* shown = window.get();
    // Every activation: the price fields get the report money format.
    QObject::connect(shown, &ReportWindow::reportActivated, shown,
                     [shown] { applyMoneyFormat(shown->document().definition(), moneyFormat()); });
    main.addChild(std::move(window));
    return shown;
}

void setListingEntriesEnabled(MDIForm1& main, const ListingInfo& listing, bool enabled)
{
    // Either lookup may give null, and a listing without that entry is simply passed over.
    if (QAction* entry = main.menuEntry(listing.menuEntry))
        entry->setEnabled(enabled);
    if (QAction* entry = main.buttonMenuEntry(listing.toolbarKey))
        entry->setEnabled(enabled);
}

// Calls back with the work done; the dialog shows when the work takes over half a second.
class WorkProgress final
{
public:
    WorkProgress(QWidget* parent, const QString& text, const QString& title)
        : m_dialog(text, QStringLiteral("Cancel"), 0, 100, parent)
    {
        m_dialog.setObjectName(QStringLiteral("dlgProgress"));
        m_dialog.setWindowTitle(title);
        m_dialog.setWindowModality(Qt::ApplicationModal);
        m_dialog.setMinimumDuration(500);
        // By default a progress dialog resets and hides itself on reaching its maximum. With both
        // switched off it keeps its state until this object is destroyed.
        m_dialog.setAutoClose(false);
        m_dialog.setAutoReset(false);
        m_clock.start();
    }

    // Returns true to carry on and false once the user has pressed Cancel.
    bool operator()(int done, int total)
    {
        // The dialog is left alone for the first 250 ms, so short work is not slowed by updating
        // it.
        if (m_clock.elapsed() < 250)
            return true;
        m_dialog.setMaximum(total);
        // For a modal dialog setValue also processes pending events; that is how a click on Cancel
        // gets noticed while the work keeps this thread busy.
        m_dialog.setValue(done);
        return !m_dialog.wasCanceled();
    }

private:
    QProgressDialog m_dialog;
    QElapsedTimer m_clock;
};

const QString printLabelsTitle = QStringLiteral("Print Labels!");

} // namespace

ReportWindow* reportWindow(MDIForm1& main, const QString& reportName)
{
    // The cast gives null both when no such screen is loaded and when the screen of that name is
    // not a report window.
    return qobject_cast<ReportWindow*>(main.screen(reportName));
}

void showListing(MDIForm1& main, Listing listing)
{
    const ListingInfo entries = info(listing);
    std::unique_ptr<Report::ReportDocument> document;
    try {
        main.SetReportConnections();
        document = prepareStreamedListing(listing, *main.reportEnvironment(),
                                          CurrentCatalogue::instance().connectionString());
    } catch (const DbError& error) {
        MsgBox::show(&main, QStringLiteral("The listing could not be prepared.\r\n\r\n") + error.description,
                     MsgBox::Ok, MsgBox::Exclamation, definitionOf(listing).caption);
        return;
    }
    // Disabled only now that the document exists; a failure above returns with the entries still
    // usable.
    setListingEntriesEnabled(main, entries, false);
    ReportWindow* window = openReportWindow(main, std::move(document));
    // The entries are captured by value because the lambda outlives this function. It finds the
    // main window through a guarded pointer, so nothing is touched if that has gone by the time
    // the report ends.
    QObject::connect(window, &ReportWindow::reportTerminated, &main,
                     [main = QPointer<MDIForm1>(&main), entries] {
                         if (main)
                             setListingEntriesEnabled(*main, entries, true);
                     });
}

void showInventory(MDIForm1& main)
{
    std::unique_ptr<Report::ReportDocument> document;
    try {
        // Both the wait cursor and the connection live only inside the try block, so they are
        // already destroyed when the catch shows its message.
        WaitCursor wait;
        Connection connection(CurrentCatalogue::instance().connectionString());
        connection.open();
        document = InsuranceInventory::prepare(connection, moneyFormat());
    } catch (const DbError& error) {
        MsgBox::show(&main,
                     QStringLiteral("The inventory could not be prepared.\r\n\r\n") + error.description,
                     MsgBox::Ok, MsgBox::Exclamation, CatalogueReports::insuranceInventory().caption);
        return;
    }
    openReportWindow(main, std::move(document));
}

void printLabels(MDIForm1& main)
{
    const int answer =
        MsgBox::show(&main,
                     MsgBox::lines({QStringLiteral("This will print labels for the whole of your "
                                                   "collection!"),
                                    QString(), QStringLiteral("Are you sure you wish to continue?")}),
                     MsgBox::YesNo, MsgBox::Information, printLabelsTitle, MsgBox::Yes);
    if (answer != MsgBox::Yes)
        return;
    std::unique_ptr<Report::ReportDocument> document;
    try {
        {
            // The inner block ends the filling connection and the progress dialog before the
            // report's own connections are set up to read the label table.
            Connection connection(CurrentCatalogue::instance().connectionString());
            connection.open();
            WorkProgress progress(&main, QStringLiteral("Preparing the labels..."), printLabelsTitle);
            // Wrapped in a lambda holding a reference, since WorkProgress contains a dialog and
            // cannot be copied.
            fillLabelTable(connection, [&progress](int done, int total) { return progress(done, total); });
        }
        main.SetReportConnections();
        document = prepareLabels(*main.reportEnvironment());
    } catch (const FillCancelled&) {
        return; // the table is as it was
    } catch (const DbError& error) {
        MsgBox::show(
            &main,
            MsgBox::lines({QStringLiteral("The labels could not be prepared; the label table has been "
                                          "left as it was."),
                           QString(), error.description}),
            MsgBox::Ok, MsgBox::Exclamation, printLabelsTitle);
        return;
    }
    openReportWindow(main, std::move(document));
}

void printSingleLabel(const QString& bookIdText)
{
    const std::optional<qlonglong> bookId = bookIdOf(bookIdText);
    MDIForm1* main = MDIForm1::instance();
    // Text without a usable book number and a missing main window end in the same message. It gets
    // no parent, as `main` may be null here; past this check both can be dereferenced.
    if (!bookId || !main) {
        MsgBox::show(nullptr, QStringLiteral("Please select a book before trying to print label"), MsgBox::Ok,
                     MsgBox::Exclamation, QStringLiteral("Print Label"));
        return;
    }
    // A data environment of its own, released when the label is prepared.
    deTomekeep environment;
    // Each connection the environment names is pointed at the open catalogue before the label is
    // prepared. The main window's report environment is not replaced, unlike in showListing and
    // printLabels.
    const QString connectionString = CurrentCatalogue::instance().connectionString();
    for (const QString& name : deTomekeep::connectionNames())
        environment.setConnectionString(name, connectionString);
    std::unique_ptr<Report::ReportDocument> document;
    try {
        document = prepareSingleLabel(environment, *bookId);
    } catch (const DbError& error) {
        MsgBox::show(main, QStringLiteral("The label could not be prepared.\r\n\r\n") + error.description,
                     MsgBox::Ok, MsgBox::Exclamation, QStringLiteral("Print Label"));
        return;
    }
    openReportWindow(*main, std::move(document));
}

namespace {

// A list read on the shared connection; a failure is told under the report's caption.
void showList(MDIForm1& main, const QString& caption,
              const std::function<std::unique_ptr<Report::ReportDocument>(const Connection&)>& prepare)
{
    std::unique_ptr<Report::ReportDocument> document;
    try {
        Connection* shared = CurrentCatalogue::instance().sharedConnection();
        // A missing or closed connection is thrown as a DbError so that the catch below tells it
        // in the same way as a failed read.
        if (!shared || !shared->isOpen())
            throw DbError(DbError::Operation, QStringLiteral("The catalogue is not open."));
        document = prepare(*shared);
    } catch (const DbError& error) {
        MsgBox::show(&main, QStringLiteral("The list could not be prepared.\r\n\r\n") + error.description,
                     MsgBox::Ok, MsgBox::Exclamation, caption);
        return;
    }
    openReportWindow(main, std::move(document));
}

} // namespace

void showLoans(MDIForm1& main)
{
    // Today's date is passed in as the day the loans are judged by.
    showList(main, QStringLiteral("Loans"),
             [](const Connection& catalogue) { return LoanReports::prepareLoans(catalogue, Today::date()); });
}

void showWishList(MDIForm1& main)
{
    showList(main, QStringLiteral("Wish List"), [](const Connection& catalogue) {
        // The page size is asked for when the list is prepared, so each run follows the wish list
        // window's choice at that moment.
        return LoanReports::prepareWishList(catalogue, frmWishList::printedPageSize());
    });
}

} // namespace ReportCommands
