#pragma once

#include <QAbstractTableModel>
#include <QPointer>
#include <QStringList>

class Recordset;

// A read-only table view of a recordset's rows, without copying them. Columns are named
// fields with captions; the model follows the recordset as it is reopened or changed.
class RecordsetModel final : public QAbstractTableModel
{
    Q_OBJECT
public:
    struct Column
    {
        QString caption;
        QString field;
    };

    explicit RecordsetModel(QObject* parent = nullptr);

    void setRecordset(Recordset* recordset);
    Recordset* recordset() const { return m_recordset; }
    void setColumns(const QList<Column>& columns);
    QList<Column> columns() const { return m_columns; }
    void setColumnField(int column, const QString& field);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    void resolveFields();

    QPointer<Recordset> m_recordset;
    QList<Column> m_columns;
    QVector<int> m_fieldIndex;
};
