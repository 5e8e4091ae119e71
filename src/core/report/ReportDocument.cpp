#include "ReportDocument.h"

#include "store/Recordset.h"
#include "store/RowStream.h"

#include <algorithm>

namespace Report {
namespace {

// The pages between two marks of a layout that holds only some of its pages: the most laid
// out again to reach any page.
constexpr int pagesBetweenMarks = 16;
// Pages laid out again are handed over this many at a time.
constexpr int pagesHandedAtOnce = 16;

} // namespace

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
    endPagination();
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
    endPagination(); // it reads the rows being replaced
    dropHeldPages(); // the marks point into them
    m_rows = std::move(rows);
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
    return holdsPagesNear() ? isCounted() : isLaidOut();
}

void ReportDocument::stopLayout()
{
    endPagination();
}

void ReportDocument::endPagination()
{
    // The marks and pages held come from the layout under way, if there is one.
    if (m_pagination && holdsPagesNear())
        dropHeldPages();
    m_pagination.reset();
}

void ReportDocument::dropHeldPages()
{
    m_marks.clear();
    m_held = Layout{};
    m_held.page = m_definition.page;
    m_pagesCounted = 0;
    m_pageTotal = 0;
    m_counted.reset();
}

void ReportDocument::startLayout(const PaginateOptions& options)
{
    if (isCurrent() || m_readCut)
        return;
    endPagination();
    m_pagination = std::make_unique<Pagination>(m_definition, m_rows, options);
    m_pagination->setMoreRowsComing(isReading());
    if (!holdsPagesNear())
        return;
    dropHeldPages();
    m_pagination->keepMarks(pagesBetweenMarks);
}

bool ReportDocument::continueLayout(std::chrono::nanoseconds budget)
{
    if (!m_pagination)
        return true;
    const bool done = m_pagination->advance(budget);
    if (holdsPagesNear()) {
        keepCountedPages();
        return done;
    }
    if (!done)
        return false;
    keepFinishedLayout();
    return true;
}

void ReportDocument::holdPagesNear(int span)
{
    m_span = std::max(0, span);
}

bool ReportDocument::isCounted() const
{
    return m_counted && m_countedRows == m_rowsVersion && m_counted->definition() == m_definition;
}

int ReportDocument::pageTotal() const
{
    if (holdsPagesNear())
        return isCounted() ? m_pageTotal : 0;
    return isLaidOut() ? m_layout->pageCount() : 0;
}

// The pages the layout has finished join the pages held when they belong to the range
// wanted; the rest only count. Once the report has ended, the total is known.
void ReportDocument::keepCountedPages()
{
    for (auto& mark : m_pagination->takeMarks())
        m_marks.push_back(std::move(mark));
    std::vector<Page> finished = m_pagination->takeFinishedPages();
    m_pagesCounted += int(finished.size());
    const std::vector<Font>& fonts = m_pagination->layout().fonts;
    if (fonts.size() > m_held.fonts.size())
        m_held.fonts = fonts; // each layout adds the fonts in the order they are met
    for (Page& page : finished) {
        if (belongsToHeldRange(page.number))
            m_held.pages.push_back(std::move(page));
    }
    if (!m_pagination->isDone())
        return;
    m_pageTotal = m_pagesCounted;
    fillPageTotals(m_held.pages, m_pageTotal);
    m_countedRows = m_rowsVersion;
    m_counted = std::move(m_pagination);
}

bool ReportDocument::belongsToHeldRange(int page) const
{
    if (page < m_heldFirst || page >= m_heldFirst + m_span)
        return false;
    return m_held.pages.empty() || page == m_held.pages.back().number + 1;
}

// Counts the pages, when they are not counted yet, at once; false when `options`' progress
// stopped it.
bool ReportDocument::finishCounting(const PaginateOptions& options)
{
    finishReading();
    if (m_readCut)
        return false;
    if (!isCurrent())
        startLayout(options);
    if (!m_pagination)
        return true;
    m_pagination->advance(std::chrono::nanoseconds::zero(), options.progress);
    if (m_pagination->layout().cancelled) {
        endPagination();
        return false;
    }
    keepCountedPages();
    return true;
}

const PageMark* ReportDocument::markBefore(int page) const
{
    const auto after = std::upper_bound(m_marks.begin(), m_marks.end(), page,
                                        [](int p, const auto& mark) { return p < markedPage(*mark); });
    return after == m_marks.begin() ? nullptr : std::prev(after)->get();
}

// A layout that gives the pages from `page` on (and maybe a few before), carrying on from
// the mark before it: of the same definition, rows and options as the layout that counted
// them, and printing the total once it is known.
std::unique_ptr<Pagination> ReportDocument::paginationFrom(int page) const
{
    const Pagination& counting = m_pagination ? *m_pagination : *m_counted;
    PaginateOptions options = counting.options();
    options.progress = {};
    options.totalPages = m_pagination ? 0 : m_pageTotal;
    auto pagination = std::make_unique<Pagination>(counting.definition(), m_rows, options);
    pagination->setMoreRowsComing(isReading());
    if (const PageMark* mark = markBefore(page))
        pagination->resumeFrom(*mark);
    return pagination;
}

bool ReportDocument::layOutPages(int first, int last, const PageSink& take)
{
    if (!m_pagination && !m_counted)
        return true;
    last = std::min(last, pagesReady());
    const std::unique_ptr<Pagination> pagination = paginationFrom(first);
    for (int next = first; next <= last;) {
        const bool ended = pagination->advanceToPage(std::min(last, next + pagesHandedAtOnce - 1));
        std::vector<Page> pages = pagination->takeFinishedPages();
        std::erase_if(pages, [&](const Page& page) { return page.number < first || page.number > last; });
        if (!pages.empty()) {
            next = pages.back().number + 1;
            if (!take(std::move(pages), pagination->layout().fonts))
                return false;
        }
        if (ended || pagination->isWaitingForRows())
            break;
    }
    return true;
}

void ReportDocument::holdPagesAround(int page)
{
    if (holdsPagesNear() && page >= 1 && page <= pagesReady() && heldIndexOf(page) < 0)
        layOutHeldRange(page);
}

Layout ReportDocument::pagesBetween(int first, int last)
{
    Layout between;
    between.page = m_held.page;
    between.fonts = m_held.fonts;
    layOutPages(first, last, [&](std::vector<Page> pages, const std::vector<Font>& fonts) {
        if (fonts.size() > between.fonts.size())
            between.fonts = fonts;
        std::move(pages.begin(), pages.end(), std::back_inserter(between.pages));
        return true;
    });
    return between;
}

// The range held starts a few pages before the page wanted, for paging back.
void ReportDocument::layOutHeldRange(int page)
{
    const int first = std::max(1, page - m_span / 4);
    m_held = pagesBetween(first, first + m_span - 1);
    m_heldFirst = first;
}

const Layout* ReportDocument::heldPages() const
{
    return m_pagination || m_counted ? &m_held : nullptr;
}

int ReportDocument::heldIndexOf(int page) const
{
    if (m_held.pages.empty())
        return -1;
    const int index = page - m_held.pages.front().number;
    return index >= 0 && index < int(m_held.pages.size()) ? index : -1;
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
    if (holdsPagesNear())
        return layOutWhole(options);
    if (!isCurrent())
        startLayout(options);
    if (!m_pagination)
        return &*m_layout;
    m_pagination->advance(std::chrono::nanoseconds::zero(), options.progress);
    if (m_pagination->layout().cancelled) {
        m_pagination.reset();
        return nullptr;
    }
    keepFinishedLayout();
    return &*m_layout;
}

// A document that holds only some pages counts them first, as its window does, then makes
// the whole layout asked for beside them.
const Layout* ReportDocument::layOutWhole(const PaginateOptions& options)
{
    if (!finishCounting(options))
        return nullptr;
    PaginateOptions wholeOptions = m_counted->options();
    wholeOptions.progress = options.progress;
    Layout whole = paginate(m_counted->definition(), m_rows, wholeOptions);
    if (whole.cancelled)
        return nullptr;
    m_layout = std::move(whole);
    m_laidOutDefinition = m_counted->definition();
    m_laidOutRows = m_rowsVersion;
    return &*m_layout;
}

int ReportDocument::pagesReady() const
{
    if (holdsPagesNear())
        return m_pagination ? m_pagesCounted : pageTotal();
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
