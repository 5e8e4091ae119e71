#pragma once

#include "catalogue/CatalogueData.h"

#include <QString>

class MDIForm1;
class ReportWindow;

// The report commands of the main window: the three listings, Print Labels, the single label
// of the book screen, and the lists of the loans and of the wish list. Each report opens as a child window of
// the main window.
namespace ReportCommands {

// Reports > by Title / by Author / by Topic (and the Reports button's entries): the listing
// with its front page. Its menu and toolbar entries stay disabled while its window is open.
void showListing(MDIForm1& main, CatalogueReports::Listing listing);

// Reports > Insurance Inventory: every book with its cover, condition, binding, price and
// value, by location, with the totals.
void showInventory(MDIForm1& main);

// File > Print Labels: asks first, refills the label table and shows the labels.
void printLabels(MDIForm1& main);

// The book screen's Print Label: the label of the book whose number is in `bookIdText`
// (the text of its txtBookID box); an empty box only shows a message.
void printSingleLabel(const QString& bookIdText);

// Reports > Loans: the books lent, overdue first. Reports > Wish List: the books wanted, on
// pocket-sized pages when the wish list window's choice says so.
void showLoans(MDIForm1& main);
void showWishList(MDIForm1& main);

// The open report window of a report (DataReport1 ... DataReport5), or null.
ReportWindow* reportWindow(MDIForm1& main, const QString& reportName);

} // namespace ReportCommands
