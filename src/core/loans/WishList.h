#pragma once

#include <QList>
#include <QString>

#include <optional>

class Connection;

// The books the collector is looking for (tblWish). They are not part of the collection: no
// figure, chart, listing or label of the books reads them. The functions throw DbError.
namespace WishList {

enum Priority
{
    High = 1,
    Medium = 2,
    Low = 3
};
// "High", "Medium", "Low".
QString priorityText(int priority);

struct Wish
{
    qint64 id = 0;
    QString title;
    QString authors;                // as typed, or the linked author's name
    std::optional<qint64> authorId; // linked to the catalogue's author
    QString publisher;
    QString edition;
    std::optional<double> maxPrice; // the most the collector would pay
    int priority = Medium;
    QString notes;
};

// Every wish, by priority then title.
QList<Wish> all(const Connection& catalogue);
std::optional<Wish> find(const Connection& catalogue, qint64 id);
// The message for a wish that cannot be stored (no title), or empty.
QString check(const Wish& wish);
// Adds the wish and returns its number; updates it when it has one.
qint64 save(Connection& catalogue, const Wish& wish);
void remove(Connection& catalogue, qint64 id);
// The wish was bought and became the book `bookId`: the author it was linked to is the book's
// author, and the wish leaves the list, in one transaction.
void bought(Connection& catalogue, qint64 id, qint64 bookId);
int count(const Connection& catalogue);

} // namespace WishList
