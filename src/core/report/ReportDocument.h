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
    void stopLayout() { m_pagination.reset(); }
    bool isLayingOut() const { return m_pagination != nullptr; }
    // True while the layout under way, or the last made, is of the definition and rows as
    // they are now.
    bool isCurrent() const;
    // The layout to show: the one under way, else the last made (nullptr: none yet).
    const Layout* shownLayout() const;
    // Pages of shownLayout() that are finished but for their page total.
    int pagesReady() const;
    // Top-level rows laid out so far and their total, for the layout under way.
    qint64 rowsDone() const;
    qint64 rowsTotal() const;

private:
    void keepFinishedLayout();
    void endReading();

    Definition m_definition;
    RowSet m_rows;
    std::optional<Definition> m_laidOutDefinition;
    std::optional<Layout> m_layout;
    std::unique_ptr<Pagination> m_pagination;
    std::unique_ptr<RowStream> m_stream;
    bool m_readCut = false; // the read was stopped before its end
    // Counts the row sets given, so a layout knows whether it was made of the rows as they are.
    quint64 m_rowsVersion = 0;
    std::optional<quint64> m_laidOutRows;
};

// The rows of a flat recordset as a one-level row set.
RowSet rowSetOf(const Recordset& recordset);

} // namespace Report
