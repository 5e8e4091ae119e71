#pragma once

#include "BookListRead.h"

#include <QAbstractTableModel>
#include <QStringList>

#include <optional>
#include <unordered_set>
#include <vector>

// The rows of the book listing: one per book, seven texts each, held in memory and shown
// through a sort order of their own (sorting moves no row, only the order they are shown in).
// Texts many rows show alike (conditions, prices, authors) are held once.
// The first column carries a check box; at most one row is ticked.
class BookListModel final : public QAbstractTableModel
{
    Q_OBJECT
public:
    static constexpr int columns = BookListContents::columns;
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

    explicit BookListModel(QObject* parent = nullptr);

    // Takes the rows as read, in their order.
    void load(BookListContents contents);
    // Shows only the rows of these books (in the list's order), or every row again.
    void showOnly(std::optional<std::unordered_set<qint64>> books);
    // Every row read, shown or not.
    int bookCount() const { return int(m_contents.rows.size()); }
    // The shown row's book.
    qint64 bookId(int shownRow) const { return m_contents.rows[size_t(m_shown[shownRow])].bookId; }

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
    const QString& rowText(int row, int column) const
    {
        if (column >= columns)
            return m_contents.extras[size_t(column - columns)].texts[size_t(row)];
        const BookListContents::Row& at = m_contents.rows[size_t(row)];
        return column == Title ? at.title : m_contents.texts[size_t(column)][size_t(at.text[size_t(column)])];
    }
    // The texts a column but the title shows, each once or a few times, in no order (a
    // further column's: every row's).
    const std::vector<QString>& columnTexts(int column) const
    {
        return column >= columns ? m_contents.extras[size_t(column - columns)].texts
                                 : m_contents.texts[size_t(column)];
    }

    // The further columns after the seven.
    const std::vector<BookListExtra>& extras() const { return m_contents.extras; }
    // Sorts by a further column: a number by its value, a text ignoring letter case and then
    // by the number its field sorts by next (a series by the number in the series).
    void sortByExtra(int column, Qt::SortOrder order);

signals:
    // The user ticked a row: the book it stands for is to be shown.
    void bookTicked(qint64 bookId);

private:
    template <typename Less> void sortShown(Less less, Qt::SortOrder order);
    // The rows of m_order that pass the filter.
    std::vector<int> filtered() const;

    BookListContents m_contents;
    std::vector<int> m_order; // every row, in the list's order
    std::vector<int> m_shown; // shown position -> row: m_order, filtered
    std::optional<std::unordered_set<qint64>> m_filter;
    qint64 m_tickedBook = -1;
};
