#pragma once

#include <QString>

#include <array>
#include <memory>
#include <vector>

class ConnectionPool;

// The texts of the book listing, as read from the catalogue: one row per book in book-number
// order, and for every column but the title the texts its rows show, each held once.
struct BookListContents
{
    static constexpr int columns = 7;

    struct Row
    {
        qint64 bookId = 0;
        QString title;
        std::array<int, columns> text{}; // where the row's text sits in `texts` (not the title)
    };

    std::vector<Row> rows;
    // Every text here is shown by at least one row.
    std::array<std::vector<QString>, columns> texts;
};

namespace BookListRead {

// Reads every book with its first author, first topic and publisher: the four statements run
// side by side, each on a connection of its own, borrowed from `pool` when it serves the
// catalogue (null: opened for the read). Throws DbError.
BookListContents read(const QString& connectionString, const std::shared_ptr<ConnectionPool>& pool);

} // namespace BookListRead
