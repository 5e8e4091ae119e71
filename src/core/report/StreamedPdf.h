#pragma once

#include "Paginator.h"
#include "ReportPainter.h"

#include <QString>

#include <functional>
#include <memory>

class RowStream;

namespace Report {

// Opens a read of the report's rows (each call a read of its own, from the first row).
using RowsOpener = std::function<std::unique_ptr<RowStream>()>;
// Told the pages written so far and their number, when it is known (0: not yet).
using StreamProgress = std::function<void(qint64 pagesWritten, qint64 pagesTotal)>;

// Writes a report to a PDF file while its rows are read, laying out and painting at once:
// only the rows, pages and parts under way are held, whatever the report's length, and the
// pages are those a layout of the whole report gives. A report that prints its page total is
// laid out twice, first only to count its pages. The file is replaced only when it is whole.
// Throws DbError when a read fails (no file is written then).
PdfResult writeStreamedPdf(const Definition& definition, const RowsOpener& openRows, const QString& path,
                           QString* error, const PaginateOptions& options = {},
                           const StreamProgress& progress = {});

} // namespace Report
