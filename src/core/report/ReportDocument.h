#pragma once

#include "Paginator.h"
#include "ReportDefinition.h"
#include "ReportLayout.h"
#include "store/DataEnvironment.h"

#include <optional>

class Recordset;

namespace Report {

// A report with its rows: the definition the program may still change (captions, formats)
// and the layout made from both, made again when either has changed since.
class ReportDocument final
{
public:
    explicit ReportDocument(Definition definition, RowSet rows = {});

    Definition& definition() { return m_definition; }
    const Definition& definition() const { return m_definition; }
    const RowSet& rows() const { return m_rows; }
    void setRows(RowSet rows);

    // True when the layout reflects the definition and rows as they are now.
    bool isLaidOut() const;
    // Lays the report out when needed; nullptr when the work was cancelled.
    const Layout* layout(const PaginateOptions& options = {});
    // The last layout made, or nullptr.
    const Layout* lastLayout() const { return m_layout ? &*m_layout : nullptr; }

private:
    Definition m_definition;
    RowSet m_rows;
    std::optional<Definition> m_laidOutDefinition;
    std::optional<Layout> m_layout;
    bool m_rowsChanged = true;
};

// The rows of a flat recordset as a one-level row set.
RowSet rowSetOf(const Recordset& recordset);

} // namespace Report
