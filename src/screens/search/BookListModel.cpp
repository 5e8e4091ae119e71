/*
 * Serves the book table from memory through two lists of row numbers: m_order holds every row in
 * sorted order, and m_shown is the part of it that passes the filter. Sorting and filtering
 * rebuild these lists and leave the rows themselves alone, so a row number stays valid until the
 * next load. A view's row is a position in m_shown and must be translated before the contents are
 * read. The tick is remembered by book number, so it survives both sorting and filtering.
 */
#include "BookListModel.h"

#include <algorithm>
#include <utility>

BookListModel::BookListModel(QObject* parent) : QAbstractTableModel(parent) {}

// Starts with the rows in the order read and nothing ticked. A filter set earlier stays in force
// and is applied to the new rows.
void BookListModel::load(BookListContents contents)
{
    beginResetModel();
    m_contents = std::move(contents);
    m_order.resize(m_contents.rows.size());
    for (int i = 0; i < int(m_order.size()); ++i)
        m_order[i] = i;
    m_shown = filtered();
    m_tickedBook = -1;
    endResetModel();
}

std::vector<int> BookListModel::filtered() const
{
    if (!m_filter)
        return m_order;
    std::vector<int> rows;
    // The filter may name books that are not in the list, so the smaller of the two sizes is
    // enough room.
    rows.reserve(std::min(m_order.size(), m_filter->size()));
    for (const int row : m_order) {
        if (m_filter->count(m_contents.rows[size_t(row)].bookId))
            rows.push_back(row);
    }
    return rows;
}

// An empty set shows no rows, whereas no set at all shows every row. A ticked book that gets
// hidden stays ticked, and tickedRow() gives -1 until it is shown again.
void BookListModel::showOnly(std::optional<std::unordered_set<qint64>> books)
{
    beginResetModel();
    m_filter = std::move(books);
    m_shown = filtered();
    endResetModel();
}

int BookListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_shown.size());
}

int BookListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : columns + int(m_contents.extras.size());
}

QVariant BookListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const int row = m_shown[index.row()];
    if (role == Qt::DisplayRole)
        return rowText(row, index.column());
    if (role == Qt::CheckStateRole && index.column() == Author)
        return m_contents.rows[size_t(row)].bookId == m_tickedBook ? Qt::Checked : Qt::Unchecked;
    return {};
}

// Ticking a row takes the tick from the row that had it and announces the book; clearing a tick
// announces nothing.
bool BookListModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::CheckStateRole || index.column() != Author)
        return false;
    const qint64 book = m_contents.rows[size_t(m_shown[index.row()])].bookId;
    const bool ticked = value.toInt() == Qt::Checked;
    if (!ticked) {
        if (book == m_tickedBook)
            m_tickedBook = -1;
        emit dataChanged(index, index, {Qt::CheckStateRole});
        return true;
    }
    // Read before m_tickedBook changes, or the old row could no longer be found and its box would
    // not be redrawn.
    const int before = tickedRow();
    m_tickedBook = book;
    if (before >= 0)
        emit dataChanged(this->index(before, Author), this->index(before, Author), {Qt::CheckStateRole});
    emit dataChanged(index, index, {Qt::CheckStateRole});
    emit bookTicked(book);
    return true;
}

Qt::ItemFlags BookListModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags result = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() == Author)
        result |= Qt::ItemIsUserCheckable;
    return result;
}

QVariant BookListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    static const QStringList headers = {QStringLiteral("Author"),    QStringLiteral("Title"),
                                        QStringLiteral("Price"),     QStringLiteral("Condition"),
                                        QStringLiteral("Publisher"), QStringLiteral("Published"),
                                        QStringLiteral("Topic")};
    // Further columns follow the seven fixed ones, so section 8 takes its caption from extras[1].
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= columns &&
        section < columnCount())
        return m_contents.extras[size_t(section - columns)].field.caption;
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return headers.value(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

QString BookListModel::key(int shownRow) const
{
    return QStringLiteral("B") + QString::number(m_contents.rows[size_t(m_shown[shownRow])].bookId);
}

const QString& BookListModel::text(int shownRow, int column) const
{
    return rowText(m_shown[shownRow], column);
}

int BookListModel::shownRowOfKey(const QString& key) const
{
    for (int i = 0; i < int(m_shown.size()); ++i) {
        if (this->key(i) == key)
            return i;
    }
    return -1;
}

int BookListModel::tickedRow() const
{
    // -1 stands for no tick, which relies on book numbers not being negative.
    if (m_tickedBook < 0)
        return -1;
    for (int i = 0; i < int(m_shown.size()); ++i) {
        if (m_contents.rows[size_t(m_shown[i])].bookId == m_tickedBook)
            return i;
    }
    return -1;
}

// Sorts m_order rather than m_shown, so rows hidden now are also in order once the filter is
// lifted. Less compares row numbers, not shown positions.
template <typename Less> void BookListModel::sortShown(Less less, Qt::SortOrder order)
{
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    // The rows behind the persistent indexes are noted now, because m_shown is about to be
    // replaced and their old positions would then point to other books.
    std::vector<int> rowsBefore;
    rowsBefore.reserve(before.size());
    for (const QModelIndex& index : before)
        rowsBefore.push_back(m_shown[index.row()]);

    if (order == Qt::AscendingOrder)
        std::stable_sort(m_order.begin(), m_order.end(), less);
    else
        std::stable_sort(m_order.begin(), m_order.end(), [&](int a, int b) { return less(b, a); });
    // The filter keeps the same rows; only their order changes.
    m_shown = filtered();

    if (!before.isEmpty()) {
        // The reverse of m_shown: if that is {4, 0, 2}, then shownOf[4] is 0, shownOf[0] is 1 and
        // shownOf[2] is 2. Hidden rows keep a meaningless 0, but no persistent index refers to
        // one.
        std::vector<int> shownOf(m_contents.rows.size());
        for (int i = 0; i < int(m_shown.size()); ++i)
            shownOf[m_shown[i]] = i;
        QModelIndexList after;
        after.reserve(before.size());
        for (int i = 0; i < int(before.size()); ++i)
            after.append(index(shownOf[rowsBefore[i]], before[i].column()));
        changePersistentIndexList(before, after);
    }
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void BookListModel::sortByText(int column, Qt::SortOrder order)
{
    // Folded once per sort, so each comparison is a plain one.
    std::vector<QString> folded(m_contents.rows.size());
    for (int i = 0; i < int(folded.size()); ++i)
        folded[i] = rowText(i, column).toCaseFolded();
    sortShown([&](int a, int b) { return folded[a] < folded[b]; }, order);
}

// Needs a number for every row, hidden ones included. NaN must not occur, as it breaks the
// ordering that std::stable_sort relies on.
void BookListModel::sortByNumbers(const std::vector<double>& numbers, Qt::SortOrder order)
{
    sortShown([&](int a, int b) { return numbers[a] < numbers[b]; }, order);
}

// The column must be one of the further ones, numbered from 7. Numeric columns go by value; others
// go by folded text, with the numbers, where present, deciding between equal texts.
void BookListModel::sortByExtra(int column, Qt::SortOrder order)
{
    const BookListExtra& extra = m_contents.extras[size_t(column - columns)];
    if (extra.numeric) {
        sortByNumbers(extra.numbers, order);
        return;
    }
    std::vector<QString> folded(m_contents.rows.size());
    for (int i = 0; i < int(folded.size()); ++i)
        folded[i] = extra.texts[size_t(i)].toCaseFolded();
    if (extra.numbers.empty()) {
        sortShown([&](int a, int b) { return folded[a] < folded[b]; }, order);
        return;
    }
    const std::vector<double>& next = extra.numbers;
    sortShown(
        [&](int a, int b) {
            // With "Dune" numbered 2 and "dune" numbered 1, the folded texts are equal and number
            // 1 comes first. Descending order turns both comparisons round, so 2 then leads.
            if (folded[a] != folded[b])
                return folded[a] < folded[b];
            return next[size_t(a)] < next[size_t(b)];
        },
        order);
}
