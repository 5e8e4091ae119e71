#pragma once

#include "RecordsetModel.h"

#include <QPointer>
#include <QTableView>

class DataControl;

// A data-bound grid with record selectors: one row per row of its data control, the current
// row kept in step with the data control's recordset. Rows are selected by clicking the
// selector column at the left; the grid is read-only.
class DataGrid final : public QTableView
{
    Q_OBJECT
public:
    explicit DataGrid(QWidget* parent = nullptr);

    void setDataSource(DataControl* source);
    DataControl* dataSource() const { return m_source; }
    // Captions and fields of the columns; a field may be set later per column.
    void setColumns(const QList<RecordsetModel::Column>& columns);
    void setColumnDataField(int column, const QString& field);
    QString columnDataField(int column) const;

    // SelBookmarks.Count: the number of selected rows.
    int selectedBookmarkCount() const;
    // Columns(i).Value: the value of column i in the current row (null without one).
    QVariant columnValue(int column) const;
    // Redraws from the data control's current rows.
    void refresh();

signals:
    void keyDown(int key);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void followRecordset();
    void moveRecordsetTo(int row);

    QPointer<DataControl> m_source;
    RecordsetModel* m_model = nullptr;
    bool m_following = false;
};
