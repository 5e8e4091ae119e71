#include "ReportDocument.h"

#include "store/Recordset.h"

namespace Report {

ReportDocument::ReportDocument(Definition definition, RowSet rows)
    : m_definition(std::move(definition)), m_rows(std::move(rows))
{}

void ReportDocument::setRows(RowSet rows)
{
    m_rows = std::move(rows);
    m_rowsChanged = true;
}

bool ReportDocument::isLaidOut() const
{
    return m_layout && !m_rowsChanged && m_laidOutDefinition && *m_laidOutDefinition == m_definition;
}

const Layout* ReportDocument::layout(const PaginateOptions& options)
{
    if (isLaidOut())
        return &*m_layout;
    Layout layout = paginate(m_definition, m_rows, options);
    if (layout.cancelled)
        return nullptr;
    m_layout = std::move(layout);
    m_laidOutDefinition = m_definition;
    m_rowsChanged = false;
    return &*m_layout;
}

RowSet rowSetOf(const Recordset& recordset)
{
    RowSet rows;
    const int fields = recordset.fieldCount();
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
