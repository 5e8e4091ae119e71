#include "ScreenTable.h"

#include "CompactCatalogue.h"
#include "MDIForm1.h"
#include "PrintScreen.h"
#include "ReportCommands.h"
#include "books/frmBookMaintenance.h"
#include "charts/frmCollectionCharts.h"
#include "frmAbout.h"
#include "frmOpen.h"
#include "prompts/Prompts.h"
#include "reference/frmAuthor.h"
#include "reference/frmPublisher.h"
#include "reference/frmTopic.h"
#include "search/frmAuthorBook.h"
#include "search/frmBookListing.h"
#include "search/frmSearch.h"
#include "search/frmTopicBook.h"
#include "tools/frmBookStats.h"
#include "tools/frmCatalogueControl.h"
#include "tools/frmPrices.h"
#include "window/ChildWindow.h"
#include "window/Help.h"

namespace ScreenTable {

std::vector<Screen> screens()
{
    // Window, menu entry, toolbar key, List Books entry, command stays enabled, factory.
    return {
        {"frmOpen", {}, {}, {}, true, create<frmOpen>},
        {"frmBookMaintenance", "mnuBooks", "Book", {}, false, create<frmBookMaintenance>},
        {"frmAuthor", "mnuAuthorS", "Author", {}, false, create<frmAuthor>},
        {"frmPublisher", "mnuPublishers", "Publisher", {}, false, create<frmPublisher>},
        {"frmTopic", "mnuTopicS", "Topic", {}, false, create<frmTopic>},
        {"frmPrices", "mnuCollectionValue", {}, {}, false, create<frmPrices>},
        {"frmCatalogueControl", "mnuCatalogueControl", {}, {}, false, create<frmCatalogueControl>},
        {"frmBookStats", "mnuStats", {}, {}, false, create<frmBookStats>},
        {"frmBookListing", "mnuBookList", {}, "CompleteCat", false, create<frmBookListing>},
        {"frmTopicBook", "mnuTopicSrch", {}, "ByTopic", false, create<frmTopicBook>},
        {"frmAuthorBook", "mnuAuthorSrch", {}, "ByAuthor", false, create<frmAuthorBook>},
        {"frmCollectionCharts", "mnuCollectionCharts", {}, {}, false, create<frmCollectionCharts>},
        {"frmSearch", "mnuSearch", "Search", {}, true, create<frmSearch>},
        {"frmAbout", {}, {}, {}, true, create<frmAbout>},
    };
}

std::vector<Command> commands()
{
    // Command, open catalogue needed first, handler.
    return {
        {"mnuRepTitleOrder", true,
         [](MDIForm1& main) { ReportCommands::showListing(main, CatalogueReports::Listing::ByTitle); }},
        {"mnuRepAuthorOrder", true,
         [](MDIForm1& main) { ReportCommands::showListing(main, CatalogueReports::Listing::ByAuthor); }},
        {"mnuRepTopicOrder", true,
         [](MDIForm1& main) { ReportCommands::showListing(main, CatalogueReports::Listing::ByTopic); }},
        {"mnuPrintLabels", true, ReportCommands::printLabels},
        {"mnuFileCompactDatabase", true, [](MDIForm1& main) { CompactCatalogue::run(main); }},
        {"mnuContents", false, [](MDIForm1&) { Help::showContents(); }},
        {"mnuAbout", false, [](MDIForm1& main) { main.showScreen(QStringLiteral("frmAbout")); }},
        {"mnuOn", false, [](MDIForm1&) { Prompts::setAll(true); }},
        {"mnuOff", false, [](MDIForm1&) { Prompts::setAll(false); }},
        // The File menu opening: rebuilds the Print Screen list.
        {"mnuFile", false, [](MDIForm1& main) { PrintScreen::BuildPrintScreenMenu(main); }},
    };
}

} // namespace ScreenTable
