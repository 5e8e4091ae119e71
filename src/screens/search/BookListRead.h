#pragma once

#include "store/BookFields.h"

#include <QString>

#include <array>
#include <memory>
#include <vector>

class ConnectionPool;

// The texts of the book listing, as read from the catalogue: one row per book in book-number
// order, and for every column but the title the texts its rows show, each held once.
// A further column of the listing, read only while the user shows it: a book field's text
// for every row (in row order), and what a sort on it compares after or instead of the text.
struct BookListExtra
{
    BookFields::Field field;
    std::vector<QString> texts;
    bool numeric = false;        // sorted by `numbers` alone (counts, money, years)
    std::vector<double> numbers; // a number's value, or the field's `thenBy` column's
};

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
    std::vector<BookListExtra> extras; // after the seven, in the order asked for
};

namespace BookListRead {

// Reads every book with its first author, first topic and publisher: the four statements run
// side by side, each on a connection of its own, borrowed from `pool` when it serves the
// catalogue (null: opened for the read). Throws DbError.
BookListContents read(const QString& connectionString, const std::shared_ptr<ConnectionPool>& pool,
                      const BookFields::Table& extras = {});

// A field's value as the listing shows it: money in the regional currency, a flag Yes or No, a
// number not recorded (0) empty.
QString shownText(const BookFields::Field& field, const QVariant& value);

} // namespace BookListRead
