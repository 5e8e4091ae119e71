#pragma once

#include "ReportLayout.h"

#include <QDate>

#include <chrono>
#include <functional>
#include <memory>

struct RowSet;

namespace Report {

// Called now and then with the rows done of the top level and their total; returning false
// stops the work and gives a layout marked cancelled.
using ProgressFunction = std::function<bool(qint64 done, qint64 total)>;

struct PaginateOptions
{
    QDate date = QDate::currentDate();
    ProgressFunction progress;
    // The number of pages when it is known beforehand (0: not known): each page's total is then
    // printed as the page is made, so pages can be taken away before the report ends.
    int totalPages = 0;
};

// A place between two rows where a layout can start again, to lay out some of its pages
// without the pages before them. Kept by a pagination that is asked to (keepMarks()).
struct PageMark;
// The page being filled at the mark (1-based): laying out from there gives it first.
int markedPage(const PageMark& mark);
// Prints the page total on the pages' items that show it.
void fillPageTotals(std::vector<Page>& pages, int total);

// True when the report prints the number of pages: its pages are finished only once the last
// is known, unless the total is known beforehand.
bool printsPageTotal(const Definition& definition);

// Lays out the report over its rows: the report header, then for every row of the top
// level its group header, the rows of the next level (down to the detail), its group
// footer; then the report footer. The page header starts each page and the page footer
// ends it. A section kept together moves whole to the next page when it does not fit; any
// other section is split there between its controls. Controls that grow push the controls
// below them down and the section grows with them.
Layout paginate(const Definition& definition, const RowSet& rows, const PaginateOptions& options = {});

// The same layout made a slice at a time, so a window can show the first pages while the
// rest are laid out between its events. Keeps its own copy of the definition; the rows must
// stay as they are until it is done, but for rows appended while more are coming. The options' progress is
// not used: each slice is given its own.
class Pagination final
{
public:
    Pagination(Definition definition, const RowSet& rows, PaginateOptions options = {});
    ~Pagination();
    Pagination(const Pagination&) = delete;
    Pagination& operator=(const Pagination&) = delete;

    // Lays out for about `budget` (a zero budget: to the end); true once the report has
    // ended, or `progress` has stopped it (the layout is then marked cancelled).
    bool advance(std::chrono::nanoseconds budget, const ProgressFunction& progress = {});
    bool isDone() const;
    // The rows may grow at their end between the slices (more top-level rows and their
    // children appended, nothing else changed). While more are coming, advance() stops at the
    // last row there and waits; told that none are, it ends the report after them.
    void setMoreRowsComing(bool coming);
    bool isWaitingForRows() const;
    const Definition& definition() const;
    const PaginateOptions& options() const;
    // The pages so far: while the work goes on the last is still being filled and no page
    // knows the total yet.
    const Layout& layout() const;
    // Pages that will not change any more but for their page total.
    int pagesReady() const;
    qint64 rowsDone() const;
    qint64 rowsTotal() const;
    // The finished layout, taken out.
    Layout take();

    // For a report printed as it is laid out, without holding it whole: the pages that will
    // not change any more (their totals aside, unless known beforehand), taken out of the
    // layout; every page once the report has ended. Page numbers go on from the pages taken.
    std::vector<Page> takeFinishedPages();
    // While it waits for more rows, every row given so far is laid out: the caller may empty
    // the row set (rows and child sets) and give the next rows in it from the start.
    void forgetRowsLaidOut();

    // Keeps a mark about every `every` pages from here on, so that any range of the pages
    // can be laid out again from the nearest mark before it. Marks point into the rows: they
    // serve while the rows stay as they are (none forgotten).
    void keepMarks(int every);
    // The marks kept since last asked, in page order.
    std::vector<std::shared_ptr<const PageMark>> takeMarks();
    // Before the first advance(): carries on from a mark of a pagination of the same
    // definition, rows and options instead of the report's start. Pages made from there are
    // those that pagination made from the marked page on; their page numbers go on from it.
    void resumeFrom(const PageMark& mark);
    // Lays out until page `page` (1-based) will not change any more but for its total, or
    // the report ends; true once it has ended.
    bool advanceToPage(int page);
    // Every page made so far, taken out or not (or skipped by resuming from a mark).
    int pagesMade() const;

private:
    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace Report
