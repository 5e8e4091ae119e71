#pragma once

#include "report/ReportDefinition.h"

// The layouts of the catalogue's reports, in twips:
//   DataReport1  listing by title   (command cmdReport1)
//   DataReport2  listing by author  (command cmdReport2)
//   DataReport3  listing by topic   (hierarchy ByTopicDescription > cmdReport3 > cmdReport3Sub)
//   DataReport4  labels of the whole collection, four to a page (command cmdLabels)
//   DataReport5  the label of one book (command cmdOneLabel)
namespace CatalogueReports {

Report::Definition dataReport1();
Report::Definition dataReport2();
Report::Definition dataReport3();
Report::Definition dataReport4();
Report::Definition dataReport5();
//   rptInventory the insurance inventory (rows of InsuranceInventory::read)
Report::Definition insuranceInventory();

// "Page: n of m" at the foot of every page, in a section of `height` twips.
void addPageFooter(Report::Definition& definition, int height);

// Where the program sets the report money format on activation: the price of the book
// line (section 3, or 5 in the topic listing, control 2), of the four label blocks
// (section 1, controls 21, 38, 55, 72) and of the single label (section 1, control 18).
struct PricePosition
{
    int section;
    int control;
};
std::vector<PricePosition> pricePositions(const QString& reportName);

} // namespace CatalogueReports
