#pragma once

#include "history/History.h"

#include <QAbstractTableModel>

#include <vector>

class Connection;

// The actions of the catalogue's history, newest first, as the history window lists them. They
// are read a page at a time, the next page as the list is scrolled to the end of those read, so
// a history of any length opens at once and holds only what was looked at.
class HistoryListModel final : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column
    {
        When,
        What,
        columns
    };
    // The actions read at a time.
    static constexpr int pageSize = 200;

    explicit HistoryListModel(QObject* parent = nullptr);

    // The actions that pass `filter`, read again from the newest. Throws DbError.
    void setFilter(const History::Filter& filter);
    const History::Filter& filter() const { return m_filter; }
    // The same actions read again from the newest (after an undo). Throws DbError.
    void reload();

    const History::Action& action(int row) const { return m_actions[std::size_t(row)]; }
    // The row of an action among those read, -1 if none.
    int rowOf(qint64 actionId) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    // A failed read ends the list where it is (the window said why when it first read).
    void fetchMore(const QModelIndex& parent) override;

private:
    std::vector<History::Action> readPage(Connection& catalogue) const;

    History::Filter m_filter;
    std::vector<History::Action> m_actions;
    bool m_allRead = true;
};
