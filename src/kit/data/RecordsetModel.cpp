/*
 * Serves a recordset's rows to views by reading each cell on demand. m_fieldIndex runs parallel to
 * m_columns and is rebuilt by resolveFields inside a model reset whenever the recordset, the
 * columns or a field name change. Once the recordset is destroyed, its guarded pointer turns null
 * and the model has no rows.
 */
#include "RecordsetModel.h"

#include "store/Recordset.h"

RecordsetModel::RecordsetModel(QObject* parent) : QAbstractTableModel(parent) {}

void RecordsetModel::setRecordset(Recordset* recordset)
{
    beginResetModel();
    // Also keeps the signals from being connected twice when the same recordset is set again.
    if (m_recordset)
        disconnect(m_recordset, nullptr, this, nullptr);
    m_recordset = recordset;
    if (m_recordset) {
        connect(m_recordset, &Recordset::rowsReset, this, [this] {
            beginResetModel();
            // Field positions may differ after a reset, so the names are looked up again.
            resolveFields();
            endResetModel();
        });
        connect(m_recordset, &Recordset::rowChanged, this, [this](int row) {
            if (row >= 0 && row < rowCount())
                emit dataChanged(index(row, 0), index(row, columnCount() - 1));
        });
    }
    resolveFields();
    endResetModel();
}

void RecordsetModel::setColumns(const QList<Column>& columns)
{
    beginResetModel();
    m_columns = columns;
    resolveFields();
    endResetModel();
}

void RecordsetModel::setColumnField(int column, const QString& field)
{
    if (column < 0 || column >= m_columns.size())
        return;
    beginResetModel();
    m_columns[column].field = field;
    resolveFields();
    endResetModel();
}

void RecordsetModel::resolveFields()
{
    // Without a recordset, two columns give -1, -1, and data returns nothing for them.
    m_fieldIndex.clear();
    for (const Column& column : m_columns)
        m_fieldIndex << (m_recordset ? m_recordset->fieldIndex(column.field) : -1);
}

int RecordsetModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent is a cell, and cells of a flat table have no children.
    if (parent.isValid() || !m_recordset || !m_recordset->isOpen())
        return 0;
    return m_recordset->recordCount();
}

int RecordsetModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant RecordsetModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || !m_recordset || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    const int field = m_fieldIndex.value(index.column(), -1);
    if (field < 0 || index.row() >= m_recordset->recordCount())
        return {};
    return m_recordset->valueAt(index.row(), field);
}

QVariant RecordsetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return m_columns.value(section).caption;
    // An empty string keeps the row selectors blank, where the base class would number them.
    return QString();
}
