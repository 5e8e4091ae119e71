/*
 * Turns typed text into a set of book numbers, keeping one search connection open between calls.
 */
#include "BookFilter.h"

#include "catalogue/QuickFilter.h"
#include "store/BookSearchIndex.h"
#include "store/Connection.h"
#include "store/CurrentCatalogue.h"
#include "window/WaitCursor.h"

BookFilter::BookFilter() = default;
BookFilter::~BookFilter() = default;

std::optional<std::unordered_set<qint64>> BookFilter::booksFor(const QString& typed)
{
    if (BookSearchIndex::matchExpression(typed).isEmpty())
        return std::nullopt;
    // Opened once and reused; if opening throws, the pointer stays null and the next call tries
    // again.
    if (!m_connection) {
        const WaitCursor busy;
        m_connection = QuickFilter::openForSearch(CurrentCatalogue::instance().connectionString());
    }
    return QuickFilter::bookIds(*m_connection, typed);
}
