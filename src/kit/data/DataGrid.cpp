/*
 * Shows a data control's recordset as a table and keeps the current rows of the two together. A
 * move in the grid reaches the recordset through moveRecordsetTo(), and the control's moveComplete
 * comes back through followRecordset(), where m_following stops the grid from moving the recordset
 * again. Recordset positions count from 1, grid rows from 0. The selected rows are separate from
 * the current row and stay as they are when it follows.
 */
#include "DataGrid.h"

#include "DataControl.h"

#include <QHeaderView>
#include <QKeyEvent>

DataGrid::DataGrid(QWidget* parent) : QTableView(parent), m_model(new RecordsetModel(this))
{
    // Comes before the connections below, because setModel() gives the view a new selection model.
    setModel(m_model);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Nothing is edited in a cell: Tab moves on to the next control rather than the next cell,
    // so the keyboard never stays caught in a grid.
    setTabKeyNavigation(false);
    verticalHeader()->setVisible(true);
    verticalHeader()->setDefaultSectionSize(20);
    verticalHeader()->setMinimumWidth(16);
    horizontalHeader()->setStretchLastSection(true);
    setAlternatingRowColors(true);
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (!m_following && current.isValid())
                    moveRecordsetTo(current.row());
            });
    // Clicking a cell picks the current row only; rows are selected through the selectors.
    connect(this, &QAbstractItemView::pressed, this, [this](const QModelIndex& index) {
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    });
}

void DataGrid::setDataSource(DataControl* source)
{
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    m_model->setRecordset(source ? &source->recordset() : nullptr);
    if (source)
        connect(source, &DataControl::moveComplete, this, &DataGrid::followRecordset);
    followRecordset();
}

void DataGrid::setColumns(const QList<RecordsetModel::Column>& columns)
{
    m_model->setColumns(columns);
}

void DataGrid::setColumnDataField(int column, const QString& field)
{
    m_model->setColumnField(column, field);
}

QString DataGrid::columnDataField(int column) const
{
    // value() gives a default column for an index out of range, where at() would assert.
    return m_model->columns().value(column).field;
}

int DataGrid::selectedBookmarkCount() const
{
    return int(selectionModel()->selectedRows().size());
}

QVariant DataGrid::columnValue(int column) const
{
    if (!m_source)
        return {};
    // The value comes from the recordset's current row, whichever rows are selected; a field the
    // recordset does not have gives an empty value.
    const Recordset& rs = m_source->recordset();
    if (!rs.isOpen() || rs.isBOF() || rs.isEOF())
        return {};
    const int field = rs.fieldIndex(columnDataField(column));
    return field < 0 ? QVariant() : rs.valueAt(rs.absolutePosition() - 1, field);
}

void DataGrid::refresh()
{
    m_model->setRecordset(m_source ? &m_source->recordset() : nullptr);
    followRecordset();
}

void DataGrid::followRecordset()
{
    if (!m_source)
        return;
    m_following = true;
    const Recordset& rs = m_source->recordset();
    // Position 3 gives row 2, and a closed recordset gives -1. A row outside the model leaves the
    // grid's current cell where it was.
    const int row = rs.isOpen() ? rs.absolutePosition() - 1 : -1;
    if (row >= 0 && row < m_model->rowCount())
        selectionModel()->setCurrentIndex(m_model->index(row, 0), QItemSelectionModel::NoUpdate);
    m_following = false;
}

void DataGrid::moveRecordsetTo(int row)
{
    if (!m_source)
        return;
    // Going through run() has the control report a DbError raised by the move.
    m_source->run([&] { m_source->recordset().setAbsolutePosition(row + 1); });
}

void DataGrid::keyPressEvent(QKeyEvent* event)
{
    // Emitted first, so handlers still see the row that was current before the key moves it.
    emit keyDown(event->key());
    QTableView::keyPressEvent(event);
}
