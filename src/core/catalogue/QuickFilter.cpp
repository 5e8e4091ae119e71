/*
 * Turns what a user typed into the books it finds. Both searches first build one match expression,
 * in which a valid ISBN stands for all its stored forms, and give up early when that is empty.
 * find then counts and lists up to a limit, while bookIds gathers every id. The connection is
 * expected to come from openForSearch.
 */
#include "QuickFilter.h"

#include "Isbn.h"
#include "ScreenStatements.h"
#include "store/BookSearchIndex.h"
#include "store/Connection.h"
#include "store/RowReader.h"

namespace QuickFilter {
namespace {

// A whole ISBN finds its book whichever of its two forms the book keeps.
QString matchFor(const QString& typed)
{
    // The word 0306406152 yields itself and 9780306406157; a word that is no valid ISBN yields
    // only itself.
    return BookSearchIndex::matchExpression(typed, [](const QString& word) {
        return Isbn::isValid(word) ? Isbn::storedForms(word) : QStringList{word};
    });
}

} // namespace

std::unique_ptr<Connection> openForSearch(const QString& connectionString)
{
    auto connection = std::make_unique<Connection>(connectionString);
    connection->open();
    BookSearchIndex::prepareForSearch(*connection);
    return connection;
}

Found find(const Connection& connection, const QString& typed, int limit)
{
    Found found;
    const QString match = matchFor(typed);
    if (match.isEmpty())
        return found;
    {
        // The inner scope ends this reader before the next one opens on the same connection.
        RowReader count(connection, ScreenStatements::quickFilterCount, {match});
        found.total = count.next() ? count.value(0).toInt() : 0;
    }
    if (found.total == 0)
        return found;
    // The count picks the statement; both take the same parameters and give the same columns.
    const bool many = found.total >= ScreenStatements::quickFilterManyFrom;
    RowReader rows(connection,
                   many ? ScreenStatements::quickFilterManyBooks : ScreenStatements::quickFilterFewBooks,
                   {match, limit});
    while (rows.next())
        found.books.push_back(
            {rows.value(0).toLongLong(), rows.text(1), rows.text(2), rows.text(3), rows.value(4).toInt()});
    return found;
}

std::unordered_set<qint64> bookIds(const Connection& connection, const QString& typed)
{
    std::unordered_set<qint64> ids;
    const QString match = matchFor(typed);
    if (match.isEmpty())
        return ids;
    // No limit here, unlike find.
    RowReader rows(connection, ScreenStatements::quickFilterBookIds, {match});
    while (rows.next())
        ids.insert(rows.value(0).toLongLong());
    return ids;
}

} // namespace QuickFilter
