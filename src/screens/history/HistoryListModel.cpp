/*
 * Serves the history to a table view, one page of actions at a time. Setting a filter or reloading
 * empties the rows and reads the first page, and the view then asks canFetchMore() and fetchMore()
 * for the following ones. Each page starts from the id of the last row held, so the rows must stay
 * newest first with no gaps. A page shorter than the page size marks the end.
 */
#include "HistoryListModel.h"

#include "store/Connection.h"
#include "tools/SharedCatalogue.h"

#include <QFont>
#include <QLocale>
#include <QPalette>

HistoryListModel::HistoryListModel(QObject* parent) : QAbstractTableModel(parent) {}

std::vector<History::Action> HistoryListModel::readPage(Connection& catalogue) const
{
    // The page after those read: older than the oldest read, newest first.
    History::Filter page = m_filter;
    // With nothing read yet, 0 asks for the newest actions; if the last row has id 301, the next
    // page holds older ones than 301. The limits go into a copy, so filter() keeps returning the
    // filter without paging.
    page.olderThan = m_actions.empty() ? 0 : m_actions.back().id;
    page.limit = pageSize;
    const QList<History::Action> read = History::actions(catalogue, page);
    return {read.cbegin(), read.cend()};
}

void HistoryListModel::setFilter(const History::Filter& filter)
{
    m_filter = filter;
    reload();
}

void HistoryListModel::reload()
{
    beginResetModel();
    // Cleared before reading, because readPage() would otherwise continue after the old rows.
    m_actions.clear();
    // Stands if the read throws, so the emptied list does not ask for more.
    m_allRead = true;
    try {
        m_actions = readPage(SharedCatalogue::connection());
        // 57 actions mean the end; a full 200 may have more behind them, and one further, empty
        // read then settles it.
        m_allRead = int(m_actions.size()) < pageSize;
    } catch (...) {
        // The reset must be closed on this path too before the caller gets the error.
        endResetModel();
        throw;
    }
    endResetModel();
}

int HistoryListModel::rowOf(qint64 actionId) const
{
    for (std::size_t row = 0; row < m_actions.size(); ++row) {
        if (m_actions[row].id == actionId)
            return int(row);
    }
    return -1;
}

int HistoryListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_actions.size());
}

int HistoryListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : columns;
}

QVariant HistoryListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const History::Action& shown = action(index.row());
    const bool undone = shown.undoneBy != 0;
    switch (role) {
    case Qt::DisplayRole:
        if (index.column() == When)
            return QLocale().toString(shown.when, QLocale::ShortFormat);
        return undone ? shown.description + QStringLiteral("  (undone)") : shown.description;
    case Qt::ToolTipRole:
        return shown.description;
    case Qt::FontRole:
        if (undone) {
            QFont font;
            font.setItalic(true);
            return font;
        }
        return {};
    case Qt::ForegroundRole:
        // An action taken back is shown greyed: the catalogue no longer holds its change.
        if (undone)
            return QPalette().brush(QPalette::Disabled, QPalette::Text);
        return {};
    default:
        return {};
    }
}

QVariant HistoryListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    return section == When ? QStringLiteral("When") : QStringLiteral("What was done");
}

bool HistoryListModel::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && !m_allRead;
}

void HistoryListModel::fetchMore(const QModelIndex& parent)
{
    if (!canFetchMore(parent))
        return;
    std::vector<History::Action> page;
    try {
        page = readPage(SharedCatalogue::connection());
    } catch (const DbError&) {
        m_allRead = true;
        return;
    }
    m_allRead = int(page.size()) < pageSize;
    // An empty page must not reach beginInsertRows(), whose last row would lie before its first.
    if (page.empty())
        return;
    const int first = rowCount();
    // With 200 rows held and 57 read, rows 200 to 256 are announced.
    beginInsertRows({}, first, first + int(page.size()) - 1);
    m_actions.insert(m_actions.end(), std::make_move_iterator(page.begin()),
                     std::make_move_iterator(page.end()));
    endInsertRows();
}
