/*
 * Keeps a report's definition, its rows and the layout made from them in step. Rows come whole or
 * join from a stream, and a pagination works over them in slices until its result is kept as the
 * finished layout. Whether a layout is still good is judged by comparing its copy of the
 * definition and its row version with the present ones. Ending a read lets a waiting pagination
 * finish, while cutting it short drops the pagination and bars new ones until fresh rows are set.
 */
#include "ReportDocument.h"

#include "store/Recordset.h"
#include "store/RowStream.h"

namespace Report {

ReportDocument::ReportDocument(Definition definition, RowSet rows)
    : m_definition(std::move(definition)), m_rows(std::move(rows))
{}

ReportDocument::ReportDocument(Definition definition, std::unique_ptr<RowStream> rows)
    : m_definition(std::move(definition)), m_stream(std::move(rows))
{}

ReportDocument::~ReportDocument() = default;

void ReportDocument::setRowsArrived(std::function<void()> arrived)
{
    if (m_stream)
        m_stream->setArrived(std::move(arrived));
}

void ReportDocument::takeArrivedRows()
{
    if (!m_stream)
        return;
    // Asked before the rows are taken: if the read ended between a take and a later question,
    // endReading() would drop the stream with its last rows still in it.
    const bool finished = m_stream->isFinished();
    try {
        m_stream->takeInto(m_rows);
    } catch (const DbError&) {
        stopReading();
        throw;
    }
    if (finished)
        endReading();
}

void ReportDocument::finishReading()
{
    if (!m_stream)
        return;
    try {
        m_stream->takeAllInto(m_rows);
    } catch (const DbError&) {
        stopReading();
        throw;
    }
    endReading();
}

void ReportDocument::endReading()
{
    m_stream.reset();
    if (m_pagination)
        m_pagination->setMoreRowsComing(false);
}

void ReportDocument::stopReading()
{
    if (!m_stream)
        return;
    m_stream.reset();
    m_pagination.reset();
    // Stays set until setRows(), so startLayout() refuses to lay out half a row set. A layout
    // finished earlier is kept.
    m_readCut = true;
}

bool ReportDocument::isWaitingForRows() const
{
    return m_pagination && m_pagination->isWaitingForRows();
}

void ReportDocument::setRows(RowSet rows)
{
    m_stream.reset();
    m_readCut = false;
    m_pagination.reset(); // it reads the rows being replaced
    m_rows = std::move(rows);
    // A layout made at version 0 no longer matches version 1, so isLaidOut() turns false though
    // lastLayout() still returns it.
    ++m_rowsVersion;
}

bool ReportDocument::isLaidOut() const
{
    return m_layout && m_laidOutRows == m_rowsVersion && m_laidOutDefinition &&
           *m_laidOutDefinition == m_definition;
}

bool ReportDocument::isCurrent() const
{
    if (m_pagination)
        return m_pagination->definition() == m_definition;
    return isLaidOut();
}

void ReportDocument::startLayout(const PaginateOptions& options)
{
    if (isCurrent() || m_readCut)
        return;
    m_pagination = std::make_unique<Pagination>(m_definition, m_rows, options);
    m_pagination->setMoreRowsComing(isReading());
}

bool ReportDocument::continueLayout(std::chrono::nanoseconds budget)
{
    if (!m_pagination)
        return true;
    if (!m_pagination->advance(budget))
        return false;
    keepFinishedLayout();
    return true;
}

void ReportDocument::keepFinishedLayout()
{
    // Taken from the pagination, not from m_definition, which may have changed since the start;
    // isLaidOut() then sees the difference.
    m_laidOutDefinition = m_pagination->definition();
    m_laidOutRows = m_rowsVersion; // a pagination under way never outlives its rows
    m_layout = m_pagination->take();
    m_pagination.reset();
}

const Layout* ReportDocument::layout(const PaginateOptions& options)
{
    finishReading();
    if (m_readCut)
        return nullptr;
    if (isLaidOut() && !m_pagination)
        return &*m_layout;
    if (!isCurrent())
        startLayout(options);
    if (!m_pagination)
        return &*m_layout;
    // The result is taken as finished after this single call unless it is marked cancelled, so the
    // zero budget has to mean no time limit.
    m_pagination->advance(std::chrono::nanoseconds::zero(), options.progress);
    if (m_pagination->layout().cancelled) {
        m_pagination.reset();
        return nullptr;
    }
    keepFinishedLayout();
    return &*m_layout;
}

const Layout* ReportDocument::shownLayout() const
{
    return m_pagination ? &m_pagination->layout() : lastLayout();
}

int ReportDocument::pagesReady() const
{
    if (m_pagination)
        return m_pagination->pagesReady();
    return m_layout ? m_layout->pageCount() : 0;
}

qint64 ReportDocument::rowsDone() const
{
    return m_pagination ? m_pagination->rowsDone() : 0;
}

qint64 ReportDocument::rowsTotal() const
{
    return m_pagination ? m_pagination->rowsTotal() : 0;
}

RowSet rowSetOf(const Recordset& recordset)
{
    RowSet rows;
    const int fields = recordset.fieldCount();
    // Column names and row values share the same field order, so a value's index finds its column.
    for (int f = 0; f < fields; ++f)
        rows.columns << recordset.fieldName(f);
    const int count = recordset.recordCount();
    rows.rows.reserve(size_t(count));
    for (int r = 0; r < count; ++r) {
        QVector<QVariant> row(fields);
        for (int f = 0; f < fields; ++f)
            row[f] = recordset.valueAt(r, f);
        rows.rows.push_back(std::move(row));
    }
    return rows;
}

} // namespace Report
