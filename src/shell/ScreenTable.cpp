/*
 * Ties names to code in two tables for the main window: one pairs each described window with a
 * function that constructs it, the other pairs menu entries with handlers. The window table walks
 * the shared screen descriptions and looks each name up in a hash of factories, so the
 * descriptions decide its rows and their order. The command table starts with rows generated from
 * the report listings and ends with rows written out by hand, each saying whether a catalogue must
 * be open first. Building the tables makes no window and runs no handler, and each call builds
 * them afresh.
 */
#include "ScreenTable.h"

#include "CompactCatalogue.h"
#include "ExchangeCommands.h"
#include "JetCatalogueOpen.h"
#include "MDIForm1.h"
#include "PrintScreen.h"
#include "ReportCommands.h"
#include "books/frmBookFields.h"
#include "books/frmBookMaintenance.h"
#include "books/frmBookPictures.h"
#include "charts/frmCollectionCharts.h"
#include "exchange/frmFindDuplicates.h"
#include "frmAbout.h"
#include "frmOpen.h"
#include "history/frmHistory.h"
#include "loans/frmLoans.h"
#include "loans/frmWishList.h"
#include "lookup/frmLookUpMissing.h"
#include "prompts/Prompts.h"
#include "reference/frmAuthor.h"
#include "reference/frmPublisher.h"
#include "reference/frmTopic.h"
#include "search/frmAuthorBook.h"
#include "search/frmBookListing.h"
#include "search/frmCoverWall.h"
#include "search/frmQuickFilter.h"
#include "search/frmSearch.h"
#include "search/frmTopicBook.h"
#include "tools/frmBookStats.h"
#include "tools/frmCatalogueControl.h"
#include "tools/frmPrices.h"
#include "window/ChildWindow.h"
#include "window/Help.h"

#include <QHash>

namespace ScreenTable {

namespace {

// The class of each window.
QHash<QString, Factory> factories()
{
    // A key has to match the description's windowName letter for letter, because the lookup in
    // screens() is by that text and a mismatch raises no error. Each value only points at a create
    // function, so the window class needs a constructor callable without arguments, and no window
    // exists until the factory is called.
    return {
        {"frmOpen", create<frmOpen>},
        {"frmBookMaintenance", create<frmBookMaintenance>},
        {"frmAuthor", create<frmAuthor>},
        {"frmPublisher", create<frmPublisher>},
        {"frmTopic", create<frmTopic>},
        {"frmPrices", create<frmPrices>},
        {"frmCatalogueControl", create<frmCatalogueControl>},
        {"frmLoans", create<frmLoans>},
        {"frmWishList", create<frmWishList>},
        {"frmLookUpMissing", create<frmLookUpMissing>},
        {"frmBookFields", create<frmBookFields>},
        {"frmFindDuplicates", create<frmFindDuplicates>},
        {"frmHistory", create<frmHistory>},
        {"frmBookStats", create<frmBookStats>},
        {"frmBookListing", create<frmBookListing>},
        {"frmTopicBook", create<frmTopicBook>},
        {"frmAuthorBook", create<frmAuthorBook>},
        {"frmCollectionCharts", create<frmCollectionCharts>},
        {"frmCoverWall", create<frmCoverWall>},
        {"frmBookPictures", create<frmBookPictures>},
        {"frmSearch", create<frmSearch>},
        {"frmAbout", create<frmAbout>},
        {"frmQuickFilter", create<frmQuickFilter>},
    };
}

} // namespace

// Looping over the descriptions rather than the hash keeps their order, which a QHash does not
// have. A window without an entry gets the empty Factory that value() returns by default, so
// callers must test it before calling it. A factory whose name has no description never reaches
// the table.
std::vector<Screen> screens()
{
    const QHash<QString, Factory> classes = factories();
    std::vector<Screen> table;
    for (const ScreenDescription& description : ScreenDescriptions::all())
        table.push_back({description, classes.value(description.windowName)});
    return table;
}

std::vector<Command> commands()
{
    // Command, open catalogue needed first, handler.
    std::vector<Command> table;
    // One row per listing, named by the listing's own menu entry, so a listing added to
    // allListings gets its command here without a new line. The handler captures the listing by
    // value because it runs long after the loop variable is gone.
    for (const CatalogueReports::Listing listing : CatalogueReports::allListings) {
        table.push_back({CatalogueReports::info(listing).menuEntry, true,
                         [listing](MDIForm1& main) { ReportCommands::showListing(main, listing); }});
    }
    // Functions that can be called with the main window alone are named directly; the lambdas
    // adapt the rest, which take a pointer, a fixed argument or nothing. A false flag lets the
    // command run with no catalogue open.
    table.insert(table.end(),
                 {
                     {"mnuPrintLabels", true, ReportCommands::printLabels},
                     {"mnuRepLoans", true, ReportCommands::showLoans},
                     {"mnuRepWishList", true, ReportCommands::showWishList},
                     {"mnuRepInventory", true, ReportCommands::showInventory},
                     // Makes a new catalogue from a Jet file: no catalogue needs to be open.
                     {"mnuImportJet", false, [](MDIForm1& main) { JetCatalogueOpen::importJetFile(&main); }},
                     {"mnuFileCompactDatabase", true, [](MDIForm1& main) { CompactCatalogue::run(main); }},
                     {"mnuImportBooksCsv", true, ExchangeCommands::importBooks},
                     {"mnuExportBooksCsv", true, ExchangeCommands::exportBooks},
                     {"mnuExportCatalogueCsv", true, ExchangeCommands::exportCatalogue},
                     {"mnuExportLoansCsv", true, ExchangeCommands::exportLoans},
                     {"mnuExportWishListCsv", true, ExchangeCommands::exportWishList},
                     {"mnuExportGoodreadsCsv", true, ExchangeCommands::exportForGoodreads},
                     {"mnuExportTellico", true, ExchangeCommands::exportForTellico},
                     {"mnuBackUpNow", true, ExchangeCommands::backUpNow},
                     // Also for a damaged catalogue the open refused.
                     {"mnuRestoreBackup", false, ExchangeCommands::restoreBackup},
                     {"mnuContents", false, [](MDIForm1&) { Help::showContents(); }},
                     {"mnuAbout", false, [](MDIForm1& main) { main.showScreen(QStringLiteral("frmAbout")); }},
                     {"mnuOn", false, [](MDIForm1&) { Prompts::setAll(true); }},
                     {"mnuOff", false, [](MDIForm1&) { Prompts::setAll(false); }},
                     // The File menu opening: rebuilds the Print Screen list.
                     {"mnuFile", false, [](MDIForm1& main) { PrintScreen::BuildPrintScreenMenu(main); }},
                 });
    return table;
}

} // namespace ScreenTable
