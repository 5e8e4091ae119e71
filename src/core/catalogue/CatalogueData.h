#pragma once

#include "report/ReportDocument.h"
#include "report/StreamedPdf.h"

#include <QString>
#include <QVariant>
#include <QVector>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

class Connection;
class deTomekeep;

// The data behind the catalogue's reports: the listings with their front page, the label
// work table and the single label. No windows here: the report commands and the command
// line export both build on it.
namespace CatalogueReports {

enum class Listing
{
    ByTitle,
    ByAuthor,
    ByTopic
};

// The listings in the order of the Reports menu.
inline constexpr Listing allListings[] = {Listing::ByTitle, Listing::ByAuthor, Listing::ByTopic};

struct ListingInfo
{
    QString report;     // DataReport1
    QString menuEntry;  // mnuRepTitleOrder
    QString toolbarKey; // TitleRep, the entry of the Reports button's menu
    QString caption;    // "by Title": of the menu entry and of the button menu's entry
};
ListingInfo info(Listing listing);
Report::Definition definitionOf(Listing listing);

// Sets the captions of the front page from the first row of tblCatalogueControl, read by
// column position; without a row every caption is empty (the design captions never print).
void setFrontPage(Report::Definition& definition, const QVector<QVariant>& controlRow);
// The first row of tblCatalogueControl, read on a connection of its own; empty when the
// table has no row. Throws DbError.
QVector<QVariant> readCatalogueControl(const QString& connectionString);
// The same row read on `connection`.
QVector<QVariant> readCatalogueControl(const Connection& connection);

// Runs the listing's command on `environment` and fills its front page. Throws DbError.
std::unique_ptr<Report::ReportDocument> prepareListing(Listing listing, deTomekeep& environment,
                                                       const QString& connectionString);

// The same listing with its rows still being read on a thread of their own (the front page
// is read first, here): the report window shows the first pages while the rest come.
// Throws DbError when the front page cannot be read; a read failing later fails the report.
std::unique_ptr<Report::ReportDocument> prepareStreamedListing(Listing listing, const deTomekeep& environment,
                                                               const QString& connectionString);

// A report with what reads its rows as they are printed: for an export that never holds the
// report whole. The reads run on the environment, which must outlive them.
struct StreamedReport
{
    Report::Definition definition;
    Report::RowsOpener openRows;
};
// The listing with its front page (read here; throws DbError when it cannot be).
StreamedReport streamedListing(Listing listing, const deTomekeep& environment,
                               const QString& connectionString);

// What each report does when its window is activated: its price fields, addressed by
// position, get the report money format.
void applyMoneyFormat(Report::Definition& definition, const QString& moneyFormat);

// ---- labels ----

// How a value is written into the label table's insert statement.
enum class ValueForm
{
    Number,
    Text,
    Flag
};
// Text quoted with its quotes doubled, numbers plainly with a point, flags True/False, and
// NULL for a missing value, whatever the form.
QString labelValue(const QVariant& value, ValueForm form);

struct LabelFill
{
    int labels = 0; // rows of qryBookLabel01
    int rows = 0;   // rows written to tblLabelTable
};

struct FillCancelled final : std::runtime_error
{
    FillCancelled() : std::runtime_error("The label fill was cancelled.") {}
};

// Rewrites tblLabelTable with every row of qryBookLabel01, four labels to a row, the last
// row padded with NULLs, in one transaction: when a statement fails (DbError) or the
// progress callback returns false (FillCancelled) the table keeps its previous rows.
LabelFill fillLabelTable(Connection& connection,
                         const std::function<bool(int done, int total)>& progress = {});

// The labels report over cmdLabels (the filled table). Throws DbError.
std::unique_ptr<Report::ReportDocument> prepareLabels(deTomekeep& environment);

// The labels report over cmdLabels (the filled table), its rows read as they are printed.
StreamedReport streamedLabels(const deTomekeep& environment);

// The single label of one book over cmdOneLabel, filtered to the book. Throws DbError.
std::unique_ptr<Report::ReportDocument> prepareSingleLabel(deTomekeep& environment, qlonglong bookId);

// The number typed in the book screen's identifier box, or nothing when there is none.
std::optional<qlonglong> bookIdOf(const QString& bookIdText);

} // namespace CatalogueReports
