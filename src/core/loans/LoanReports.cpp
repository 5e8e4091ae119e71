/*
 * Lays out and fills two printed reports, the loans and the wish list. The definition functions
 * build the layout alone, from heading to footers; the prepare functions turn catalogue records
 * into rows of finished text and join them to a layout in a document. The rows come first, because
 * a report without them gets a layout with a notice and no detail section. Layout and rows meet
 * only by name: a field shows the row column whose name it carries, so renaming one means renaming
 * the other.
 */
#include "LoanReports.h"

#include "Loans.h"
#include "WishList.h"
#include "catalogue/ReportDefinitions.h"
#include "store/Money.h"

namespace LoanReports {
namespace {

using namespace Report;

// Measures here are in twentieths of a point, so a line of text takes 12 points.
constexpr int lineHeight = 240;

// Gives back the same control, so that a call adding one can be wrapped in it and still be
// adjusted afterwards.
Control& bold(Control& control)
{
    control.font.bold = true;
    return control;
}

// On every page: the report's title, the day it is printed and what it lists. With nothing to
// list, the one page says so.
Section& addHeading(Definition& d, const QString& title, const QString& what, bool empty,
                    const QString& emptyText)
{
    // The title stops 1500 short of the right edge, which is the room the date takes. The width
    // comes from the page, so paper and margins have to be set before this is called.
    const int width = d.page.bodyWidth();
    Section& s = d.addSection(QStringLiteral("PageHeader"), SectionKind::PageHeader, 760);
    Control& heading = s.addLabel(QStringLiteral("lblTitle"), 0, 0, width - 1500, 400, title);
    heading.font.pointSize = 14;
    heading.font.bold = true;
    s.addControl(QStringLiteral("lblDate"), ControlKind::CurrentDate, width - 1500, 60, 1500, lineHeight)
        .alignment = Alignment::Right;
    s.addLabel(QStringLiteral("lblWhat"), 0, 430, width, lineHeight, what).canGrow = true;
    if (empty) {
        Section& none = d.addSection(QStringLiteral("ReportHeader"), SectionKind::ReportHeader, 700);
        Control& nothing = none.addLabel(QStringLiteral("lblEmpty"), 0, 300, width, 300, emptyText);
        nothing.font.pointSize = 10;
        nothing.canGrow = true;
    }
    return s;
}

// One column of a line report. The name ends the control names of both caption and value, the
// field is the row column shown, and the width includes a gap of 60 before the next column.
struct Column
{
    const char* name;
    const char* caption;
    const char* field;
    int width;
};

// The column captions over a rule under the heading, and the detail line under them.
Section& addColumns(Definition& d, Section& heading, const std::vector<Column>& columns,
                    const QString& lineName)
{
    // The captions start where the heading ended, and the heading grows to hold them: from a
    // height of 760 they stand at 760, the rule at 1040, and the heading then ends at 1090.
    const int top = heading.height;
    heading.height += 330;
    // The detail line is bound to the definition's data member, which therefore has to be set
    // before this call.
    Section& line = d.addSection(lineName, SectionKind::Detail, lineHeight + 60, d.dataMember);
    line.keepTogether = true;
    int left = 0;
    for (const Column& column : columns) {
        bold(heading.addLabel(QStringLiteral("lbl") + QLatin1String(column.name), left, top,
                              column.width - 60, lineHeight, QLatin1String(column.caption)));
        line.addField(QStringLiteral("txt") + QLatin1String(column.name), left, 30, column.width - 60,
                      lineHeight, QLatin1String(column.field))
            .canGrow = true;
        left += column.width;
    }
    // Here left is the sum of the widths, so the rule ends with the last column's text: the loans'
    // widths add up to 9016 and their rule is 8956 long. The heading is used again after a section
    // was added, so adding one must not invalidate references to earlier ones.
    heading.addControl(QStringLiteral("linHeads"), ControlKind::Line, 0, top + 280, left - 60, 0);
    return line;
}

void finish(Definition& d)
{
    CatalogueReports::addPageFooter(d, 285);
    d.addSection(QStringLiteral("ReportFooter"), SectionKind::ReportFooter, 0);
}

// A day that is not set gives an empty cell.
QString dayText(const QDate& day)
{
    return day.isValid() ? Loans::longDay(day) : QString();
}

// The day it came back, or that it is still out, overdue or not.
QString returnedText(const Loans::Loan& loan, const QDate& today)
{
    // Overdue is asked first, or a late loan would read merely as on loan; the return day is
    // reached only by loans that are closed.
    if (loan.isOverdueOn(today))
        return QStringLiteral("OVERDUE");
    if (loan.isOpen())
        return QStringLiteral("on loan");
    return dayText(loan.returned);
}

std::unique_ptr<ReportDocument> documentOf(Definition definition, RowSet rows)
{
    return std::make_unique<ReportDocument>(std::move(definition), std::move(rows));
}

} // namespace

Definition loansDefinition(bool empty)
{
    Definition d;
    d.name = QLatin1String(loansName);
    d.caption = QStringLiteral("Loans");
    d.title = QStringLiteral("Loans");
    d.dataMember = QStringLiteral("Loans");
    Section& heading = addHeading(
        d, QStringLiteral("Loans"),
        QStringLiteral("The books lent: those overdue first, then those still out, then those returned."),
        empty, QStringLiteral("No book of this catalogue has been lent: there are no loans to list."));
    if (!empty) {
        addColumns(d, heading,
                   {{"Book", "Book", "Title", 2500},
                    {"Borrower", "Lent to", "Borrower", 1650},
                    {"Lent", "Lent", "Lent", 1600},
                    {"Due", "Due", "Due", 1600},
                    {"Returned", "Returned", "Returned", 1666}},
                   QStringLiteral("LoanLine"));
    }
    finish(d);
    return d;
}

// Joins two lists: the open loans in the order currentLoans gives them, then the returned ones,
// latest return first.
std::unique_ptr<ReportDocument> prepareLoans(const Connection& catalogue, const QDate& today)
{
    RowSet rows;
    rows.columns = {QStringLiteral("Title"), QStringLiteral("Borrower"), QStringLiteral("Lent"),
                    QStringLiteral("Due"), QStringLiteral("Returned")};
    QList<Loans::Loan> loans = Loans::currentLoans(catalogue, today);
    QList<Loans::Loan> returned;
    for (const Loans::Loan& loan : Loans::history(catalogue, Loans::HistoryOrder::ByBook)) {
        // The history holds open loans as well; they are already in the list and would appear
        // twice.
        if (!loan.isOpen())
            returned << loan;
    }
    // The sort is stable, so books returned on the same day stay in the history's order by book.
    std::stable_sort(returned.begin(), returned.end(),
                     [](const Loans::Loan& a, const Loans::Loan& b) { return a.returned > b.returned; });
    loans << returned;
    for (const Loans::Loan& loan : loans) {
        // The values follow the order of the column names above.
        rows.rows.push_back({loan.title, loan.borrowerName, dayText(loan.lent), dayText(loan.due),
                             returnedText(loan, today)});
    }
    // The emptiness is read here, before the rows are moved into the document.
    Definition definition = loansDefinition(rows.rows.empty());
    return documentOf(std::move(definition), std::move(rows));
}

// Builds one of two layouts over the same rows: a table for A4, and for any other size a block per
// wish on A6 paper.
Definition wishListDefinition(PageSize size, bool empty)
{
    Definition d;
    d.name = QLatin1String(wishListName);
    d.caption = QStringLiteral("Wish List");
    d.title = QStringLiteral("Wish List");
    d.dataMember = QStringLiteral("Wishes");
    const QString what = QStringLiteral("The books wanted, by priority, with the most to pay for each.");
    const QString none = QStringLiteral("The wish list is empty: there are no books wanted to list.");
    if (size == PageSize::A4) {
        Section& heading = addHeading(d, QStringLiteral("Wish List"), what, empty, none);
        if (!empty) {
            Section& line = addColumns(d, heading,
                                       {{"Title", "Title", "Title", 2800},
                                        {"Authors", "Authors", "Authors", 1900},
                                        {"Publisher", "Publisher", "Publisher", 1500},
                                        {"Edition", "Edition", "Edition", 1000},
                                        {"MaxPrice", "Up to", "MaxPrice", 1000},
                                        {"Priority", "Priority", "Priority", 826}},
                                       QStringLiteral("WishLine"));
            // The notes under the line, as wide as the page.
            line.height += lineHeight;
            // The taller line is 540 high; the notes run from 270 to 510, leaving the same 30
            // below as above the first line. They are indented by 200, so the width gives up as
            // much.
            Control& notes = line.addField(QStringLiteral("txtNotes"), 200, 30 + lineHeight,
                                           d.page.bodyWidth() - 200, lineHeight, QStringLiteral("Notes"));
            notes.canGrow = true;
            notes.font.italic = true;
        }
        finish(d);
        return d;
    }
    // A6, narrow margins: each wish a block of its own lines, to read standing at a stall.
    d.page.paperWidth = 5953;
    // A6 is 105 by 148 mm, which is 5953 by 8391 in these units, and the margins are about 7.5 mm.
    // All this comes before the heading, which measures the page.
    d.page.paperHeight = 8391;
    d.page.leftMargin = d.page.rightMargin = 425;
    d.page.topMargin = d.page.bottomMargin = 425;
    addHeading(d, QStringLiteral("Wish List"), what, empty, none);
    if (!empty) {
        const int width = d.page.bodyWidth();
        // The block is 970 high: a rule at 40, then lines at 90, 350 and 610, the last ending at
        // 850, which leaves 120 before the next block.
        Section& s = d.addSection(QStringLiteral("WishBlock"), SectionKind::Detail, 3 * lineHeight + 250,
                                  d.dataMember);
        s.keepTogether = true;
        s.addControl(QStringLiteral("linAbove"), ControlKind::Line, 0, 40, width, 0);
        // The left-hand texts end 50 before the right-hand column of price and priority, so a long
        // title grows downwards instead of running into the price.
        Control& title = bold(
            s.addField(QStringLiteral("txtTitle"), 0, 90, width - 1300, lineHeight, QStringLiteral("Title")));
        title.canGrow = true;
        title.font.pointSize = 9;
        bold(s.addField(QStringLiteral("txtMaxPrice"), width - 1250, 90, 1250, lineHeight,
                        QStringLiteral("MaxPrice"), Alignment::Right));
        s.addField(QStringLiteral("txtDetails"), 0, 90 + lineHeight + 20, width - 1300, lineHeight,
                   QStringLiteral("Details"))
            .canGrow = true;
        s.addField(QStringLiteral("txtPriority"), width - 1250, 90 + lineHeight + 20, 1250, lineHeight,
                   QStringLiteral("Priority"), Alignment::Right);
        Control& notes = s.addField(QStringLiteral("txtNotes"), 0, 90 + 2 * (lineHeight + 20), width,
                                    lineHeight, QStringLiteral("Notes"));
        notes.canGrow = true;
        notes.font.italic = true;
    }
    finish(d);
    return d;
}

// One set of rows serves both sizes: the A4 table shows authors, publisher and edition in columns
// of their own, the A6 block only the joined details.
std::unique_ptr<ReportDocument> prepareWishList(const Connection& catalogue, PageSize size)
{
    RowSet rows;
    rows.columns = {QStringLiteral("Title"),   QStringLiteral("Authors"),  QStringLiteral("Publisher"),
                    QStringLiteral("Edition"), QStringLiteral("MaxPrice"), QStringLiteral("Priority"),
                    QStringLiteral("Notes"),   QStringLiteral("Details")};
    for (const WishList::Wish& wish : WishList::all(catalogue)) {
        QStringList details;
        for (const QString& part :
             {wish.authors, wish.publisher,
              wish.edition.isEmpty() ? QString() : wish.edition + QStringLiteral(" edition")}) {
            // Blank parts are left out so that no stray commas appear: with no publisher and the
            // edition "2nd", the details read as the authors, a comma and "2nd edition".
            if (!part.isEmpty())
                details << part;
        }
        // A wish without a top price gets an empty text, not a zero amount.
        rows.rows.push_back({wish.title, wish.authors, wish.publisher, wish.edition,
                             wish.maxPrice ? Money::toCurrency(*wish.maxPrice) : QString(),
                             WishList::priorityText(wish.priority), wish.notes,
                             details.join(QStringLiteral(", "))});
    }
    Definition definition = wishListDefinition(size, rows.rows.empty());
    return documentOf(std::move(definition), std::move(rows));
}

} // namespace LoanReports
