#pragma once

#include "ReportLayout.h"

#include <QDate>

#include <functional>

struct RowSet;

namespace Report {

struct PaginateOptions
{
    QDate date = QDate::currentDate();
    // Called now and then with the rows done of the top level and their total; returning
    // false stops the work and gives a layout marked cancelled.
    std::function<bool(qint64 done, qint64 total)> progress;
};

// Lays out the report over its rows: the report header, then for every row of the top
// level its group header, the rows of the next level (down to the detail), its group
// footer; then the report footer. The page header starts each page and the page footer
// ends it. A section kept together moves whole to the next page when it does not fit; any
// other section is split there between its controls. Controls that grow push the controls
// below them down and the section grows with them.
Layout paginate(const Definition& definition, const RowSet& rows, const PaginateOptions& options = {});

} // namespace Report
