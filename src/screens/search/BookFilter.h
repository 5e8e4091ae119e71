#pragma once

#include <QString>

#include <memory>
#include <optional>
#include <unordered_set>

class Connection;

// The filter box of the windows that show every book (the listing, the cover wall): the books
// whose words begin with the words typed, found through the catalogue's word index on a
// connection of the window's own, opened at the first word typed.
class BookFilter final
{
public:
    BookFilter();
    ~BookFilter();
    BookFilter(const BookFilter&) = delete;
    BookFilter& operator=(const BookFilter&) = delete;

    // The books to show for `typed`; none (every book) when it holds no word. Throws DbError.
    std::optional<std::unordered_set<qint64>> booksFor(const QString& typed);

private:
    std::unique_ptr<Connection> m_connection;
};
