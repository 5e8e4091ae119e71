#pragma once

#include <QString>

#include <memory>
#include <unordered_set>
#include <vector>

class Connection;

// The books whose words begin with every word a user typed (title, authors, publisher,
// topics, notes), found through the catalogue's word index (BookSearchIndex). A whole ISBN
// finds its book in either form, ten digits or thirteen, with hyphens or without.
namespace QuickFilter {

struct Book
{
    qint64 bookId = 0;
    QString title;
    QString authors; // "Surname, First; Surname, First"
    QString publisher;
    int published = 0; // 0 when not recorded
};

struct Found
{
    std::vector<Book> books; // in title order, at most the limit asked for
    int total = 0;           // how many books the words find in all
};

// A connection of its own to the catalogue, its word index ready to search (made or rebuilt
// first where it is missing or incomplete, which takes a moment on a large catalogue). Throws
// DbError.
std::unique_ptr<Connection> openForSearch(const QString& connectionString);

// The most books a keystroke lists; more words narrow them.
inline constexpr int shownAtMost = 500;

// Nothing found for text without a word. Throws DbError.
Found find(const Connection& connection, const QString& typed, int limit = shownAtMost);
// The numbers of every book found. Throws DbError.
std::unordered_set<qint64> bookIds(const Connection& connection, const QString& typed);

} // namespace QuickFilter
