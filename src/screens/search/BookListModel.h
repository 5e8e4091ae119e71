#pragma once

#include <QAbstractTableModel>
#include <QStringList>

#include <array>
#include <vector>

struct RowSet;

// The rows of the book listing: one per book, seven texts each, held in memory and shown
// through a sort order of their own (sorting moves no row, only the order they are shown in).
// The first column carries a check box; at most one row is ticked.
class BookListModel final : public QAbstractTableModel
{
    Q_OBJECT
public:
    static constexpr int columns = 7;
    enum Column
    {
        Author,
        Title,
        Price,
        Condition,
        Publisher,
        Published,
        Topic
    };

    struct Row
    {
        qint64 bookId = 0;
        std::array<QString, columns> texts;
    };

    explicit BookListModel(QObject* parent = nullptr);

    // Fills the rows from the hierarchical book details, in their order.
    void load(const RowSet& bookDetails);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The shown row's key: "B" and the book number.
    QString key(int shownRow) const;
    const QString& text(int shownRow, int column) const;
    // The shown row of a key, -1 if none.
    int shownRowOfKey(const QString& key) const;
    // The shown row that is ticked, -1 if none.
    int tickedRow() const;

    // Sorts the shown order by a column's text, ignoring letter case; equal texts keep
    // their order.
    void sortByText(int column, Qt::SortOrder order);
    // Sorts by numbers given for every row (in row order, not shown order); equal numbers
    // keep their order.
    void sortByNumbers(const std::vector<double>& numbers, Qt::SortOrder order);
    // A column's texts in row order (not shown order).
    const QString& rowText(int row, int column) const { return m_rows[row].texts[column]; }

signals:
    // The user ticked a row: the book it stands for is to be shown.
    void bookTicked(qint64 bookId);

private:
    template <typename Less> void sortShown(Less less, Qt::SortOrder order);

    std::vector<Row> m_rows;
    std::vector<int> m_shown; // shown position -> row
    qint64 m_tickedBook = -1;
};
