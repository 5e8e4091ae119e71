#include "BookFilter.h"

#include "catalogue/QuickFilter.h"
#include "store/BookSearchIndex.h"
#include "store/Connection.h"
#include "store/CurrentCatalogue.h"

BookFilter::BookFilter() = default;
BookFilter::~BookFilter() = default;

std::optional<std::unordered_set<qint64>> BookFilter::booksFor(const QString& typed)
{
    if (BookSearchIndex::matchExpression(typed).isEmpty())
        return std::nullopt;
    if (!m_connection) {
        auto connection = std::make_unique<Connection>(CurrentCatalogue::instance().connectionString());
        connection->open();
        BookSearchIndex::prepareForSearch(*connection);
        m_connection = std::move(connection);
    }
    return QuickFilter::bookIds(*m_connection, typed);
}
