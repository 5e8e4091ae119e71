#pragma once

#include <QString>

#include <array>
#include <vector>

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
// side by side, each on a connection of its own. Throws DbError.
BookListContents read(const QString& connectionString);

} // namespace BookListRead
