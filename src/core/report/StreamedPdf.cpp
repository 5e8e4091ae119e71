#include "StreamedPdf.h"

#include "store/RowStream.h"

namespace Report {
namespace {

// The rows a read holds ahead of the layout: a few batches.
constexpr size_t rowsReadAhead = 4096;

// Lays the report out over a read of its rows, handing each page to `take` once it is
// finished; the rows laid out are let go as the read goes on. Returns the number of pages,
// or -1 when `options`' progress stopped the work.
qint64 layOutAsRead(const Definition& definition, RowStream& stream, const PaginateOptions& options,
                    const std::function<void(std::vector<Page>, const std::vector<Font>&)>& take)
{
    stream.setBacklogLimit(rowsReadAhead);
    RowSet rows;
    Pagination pagination(definition, rows, options);
    pagination.setMoreRowsComing(true);
    qint64 pages = 0;
    for (;;) {
        const bool finished = stream.isFinished();
        stream.takeInto(rows);
        if (finished)
            pagination.setMoreRowsComing(false);
        pagination.advance(std::chrono::nanoseconds::zero(), options.progress);
        std::vector<Page> done = pagination.takeFinishedPages();
        pages += qint64(done.size());
        take(std::move(done), pagination.layout().fonts);
        if (pagination.isDone())
            return pagination.layout().cancelled ? -1 : pages;
        pagination.forgetRowsLaidOut();
        rows.rows.clear();
        rows.children.clear();
        stream.wait();
    }
}

} // namespace

PdfResult writeStreamedPdf(const Definition& definition, const RowsOpener& openRows, const QString& path,
                           QString* error, const PaginateOptions& options, const StreamProgress& progress)
{
    PaginateOptions laidOut = options;
    if (printsPageTotal(definition)) {
        // Counted first, so each page is printed with its total as it is made.
        const qint64 total =
            layOutAsRead(definition, *openRows(), options, [](std::vector<Page>, const auto&) {});
        if (total < 0)
            return PdfResult::Cancelled;
        laidOut.totalPages = int(total);
    }
    PdfPageStream pdf(path, definition.caption, definition.page);
    if (!pdf.open(error))
        return PdfResult::Failed;
    const qint64 pages = layOutAsRead(definition, *openRows(), laidOut,
                                      [&](std::vector<Page> done, const std::vector<Font>& fonts) {
                                          pdf.add(std::move(done), fonts);
                                          if (progress)
                                              progress(pdf.pagesPainted(), laidOut.totalPages);
                                      });
    if (pages < 0)
        return PdfResult::Cancelled;
    if (!pdf.finish(error))
        return PdfResult::Failed;
    if (progress)
        progress(pages, pages);
    return PdfResult::Written;
}

} // namespace Report
