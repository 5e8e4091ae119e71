#pragma once

#include "Paginator.h"
#include "ReportDefinition.h"
#include "ReportLayout.h"
#include "store/DataEnvironment.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class Recordset;
class RowStream;

namespace Report {

// A report with its rows: the definition the program may still change (captions, formats)
// and the layout made from both, made again when either has changed since.
class ReportDocument final
{
public:
    explicit ReportDocument(Definition definition, RowSet rows = {});
    // A report whose rows are still being read: they join it as they come (takeArrivedRows()).
    ReportDocument(Definition definition, std::unique_ptr<RowStream> rows);
    ~ReportDocument();

    Definition& definition() { return m_definition; }
    const Definition& definition() const { return m_definition; }
    // The rows read so far; from a document that may change, all of them (the rest of a read
    // under way waited for, throwing DbError as finishReading()).
    const RowSet& rows() const { return m_rows; }
    const RowSet& rows()
    {
        finishReading();
        return m_rows;
    }
    void setRows(RowSet rows);

    // While the rows are being read, a layout under way goes as far as the rows read and waits
    // there; it ends once they are all in.
    bool isReading() const { return m_stream != nullptr; }
    // Called on the reading thread when rows have arrived or the read has ended; it must only
    // pass the news on (post an event) so that takeArrivedRows() runs on this thread.
    void setRowsArrived(std::function<void()> arrived);
    // Joins the rows read since to the report. Throws DbError when the read failed: the rows
    // are then not all there and reading stops.
    void takeArrivedRows();
    // Waits for the rest of the rows. Throws DbError as takeArrivedRows().
    void finishReading();
    // Stops the read and the layout under way: the rows are not all there, so nothing more is
    // laid out (layout() gives nullptr). Closing a report while it is read does this.
    void stopReading();
    // True when the layout under way has laid out every row read so far and waits for more.
    bool isWaitingForRows() const;

    // True when the layout reflects the definition and rows as they are now.
    bool isLaidOut() const;
    // Lays the report out when needed, finishing the read first; nullptr when the work was
    // cancelled. Throws DbError when the read fails.
    const Layout* layout(const PaginateOptions& options = {});
    // The last layout made, or nullptr.
    const Layout* lastLayout() const { return m_layout ? &*m_layout : nullptr; }

    // Lays out a slice at a time: startLayout() (a layout already under way for the same
    // definition and rows carries on), then continueLayout() until it returns true. layout()
    // finishes a layout under way.
    void startLayout(const PaginateOptions& options = {});
    // Lays out for about `budget`; true once the layout is made (or there is nothing to do).
    bool continueLayout(std::chrono::nanoseconds budget);
    void stopLayout();
    bool isLayingOut() const { return m_pagination != nullptr; }
    // True while the layout under way, or the last made, is of the definition and rows as
    // they are now.
    bool isCurrent() const;
    // Pages of the layout under way, or the last made, that are finished but for their page
    // total.
    int pagesReady() const;
    // Top-level rows laid out so far and their total, for the layout under way.
    qint64 rowsDone() const;
    qint64 rowsTotal() const;

    // For a window that shows one page at a time: the layout made by startLayout() and
    // continueLayout() then keeps only about `span` pages near the one asked for
    // (holdPagesAround()) and marks to lay any others out again, not every page; pagesReady()
    // counts the pages all the same. layout() still gives every page to whoever needs them.
    void holdPagesNear(int span);
    bool holdsPagesNear() const { return m_span > 0; }
    // The number of pages, once the layout has counted them (0 until then).
    int pageTotal() const;
    // Counts the pages now when they are not counted yet (the rows read to their end first);
    // false when `options`' progress stopped it. Throws DbError as finishReading().
    bool finishCounting(const PaginateOptions& options = {});
    // Makes sure page `page` (1-based, among those ready) is held, laying out again the
    // pages around it when it is not.
    void holdPagesAround(int page);
    // The pages held and where page `page` is among them (-1: not held).
    const Layout* heldPages() const;
    int heldIndexOf(int page) const;
    // Pages from `first` to `last` (1-based, among those ready), laid out again from the
    // mark before them and handed to `take` a few at a time with the report's fonts so far;
    // `take` answers false to stop. False when stopped.
    using PageSink = std::function<bool(std::vector<Page> pages, const std::vector<Font>& fonts)>;
    bool layOutPages(int first, int last, const PageSink& take);
    // Those pages as a layout of their own (its first page is page `first`).
    Layout pagesBetween(int first, int last);

private:
    void keepFinishedLayout();
    void endReading();
    void endPagination();
    void dropHeldPages();
    void keepCountedPages();
    bool isCounted() const;
    const Layout* layOutWhole(const PaginateOptions& options);
    bool belongsToHeldRange(int page) const;
    const PageMark* markBefore(int page) const;
    std::unique_ptr<Pagination> paginationFrom(int page) const;
    void layOutHeldRange(int page);

    Definition m_definition;
    RowSet m_rows;
    std::optional<Definition> m_laidOutDefinition;
    std::optional<Layout> m_layout;
    std::unique_ptr<Pagination> m_pagination;
    // The finished layout that counted the pages held: its marks point into its definition.
    std::unique_ptr<Pagination> m_counted;
    std::unique_ptr<RowStream> m_stream;
    bool m_readCut = false; // the read was stopped before its end
    // Counts the row sets given, so a layout knows whether it was made of the rows as they are.
    quint64 m_rowsVersion = 0;
    std::optional<quint64> m_laidOutRows;

    // The pages held near the one shown (holdPagesNear()), and the marks of the layout that
    // counted the pages, in page order.
    int m_span = 0;
    Layout m_held;
    std::vector<std::shared_ptr<const PageMark>> m_marks;
    int m_pagesCounted = 0; // pages finished by the layout that counts them
    int m_pageTotal = 0;    // once counted
    int m_heldFirst = 1;    // the first page of the range wanted
    std::optional<quint64> m_countedRows;
};

// The rows of a flat recordset as a one-level row set.
RowSet rowSetOf(const Recordset& recordset);

} // namespace Report
