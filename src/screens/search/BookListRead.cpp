#include "BookListRead.h"

#include "BookListModel.h"
#include "catalogue/Isbn.h"
#include "catalogue/ScreenStatements.h"
#include "store/Connection.h"
#include "store/ConnectionPool.h"
#include "store/Money.h"
#include "store/RowReader.h"

#include <QLocale>

#include <cmath>
#include <future>
#include <unordered_map>

namespace {

const QString noAuthor = QStringLiteral("Book has no author assigned");
const QString noTopic = QStringLiteral("Book has no topic assigned");

// Texts kept once each; a row holds where its text sits.
class TextTable final
{
public:
    int indexOf(const QString& text)
    {
        const auto [it, added] = m_index.try_emplace(text, int(m_texts.size()));
        if (added)
            m_texts.push_back(text);
        return it->second;
    }
    std::vector<QString> take() { return std::move(m_texts); }

private:
    std::unordered_map<QString, int> m_index;
    std::vector<QString> m_texts;
};

// The book's own columns; the price, condition and year as their shown texts.
struct Books
{
    struct Row
    {
        qint64 bookId = 0;
        QString title;
        int price = 0, condition = 0, year = 0;
        qint64 publisherId = 0;
    };
    std::vector<Row> rows;
    std::vector<QString> prices, conditions, years;
    std::vector<BookListExtra> extras;
};

// Row numbers (of books, authors, topics) to a place among texts. Numbers not far beyond the
// count held sit in a vector; any other (a catalogue numbered from far apart) in a hash map.
class NumberMap final
{
public:
    // The place of `id`, -1 if none.
    int find(qint64 id) const
    {
        if (id >= 0 && id < qint64(m_dense.size()) && m_dense[size_t(id)] >= 0)
            return m_dense[size_t(id)];
        if (m_sparse.empty())
            return -1;
        const auto it = m_sparse.find(id);
        return it == m_sparse.end() ? -1 : it->second;
    }
    // Gives `id` its place (not negative) unless it has one.
    void add(qint64 id, int place)
    {
        if (find(id) >= 0)
            return;
        if (id >= 0 && id < 2 * m_count + 65536) {
            if (id >= qint64(m_dense.size()))
                m_dense.resize(size_t(id) + 1, -1);
            m_dense[size_t(id)] = place;
        } else {
            m_sparse.emplace(id, place);
        }
        ++m_count;
    }

private:
    std::vector<int> m_dense;
    std::unordered_map<qint64, int> m_sparse;
    qint64 m_count = 0;
};

// One text for each book that has any: the first of its links, in the order they were made.
struct FirstOfBook
{
    NumberMap textOfBook;
    std::vector<QString> texts;
};

// A price in whole units of the user's currency: "£1,235".
class PriceTexts final
{
public:
    int indexOf(const QVariant& price)
    {
        const double units = std::round(price.toDouble());
        const auto [it, added] = m_index.try_emplace(units, int(m_texts.size()));
        if (added)
            m_texts.push_back(m_locale.toCurrencyString(units, m_symbol, 0));
        return it->second;
    }
    std::vector<QString> take() { return std::move(m_texts); }

private:
    const QLocale m_locale = Money::moneyLocale();
    const QString m_symbol = m_locale.currencySymbol();
    std::unordered_map<double, int> m_index;
    std::vector<QString> m_texts;
};

// Years as the list shows them: a missing year as 0. A year held as a whole number (nearly
// all) is made into text once.
class YearTexts final
{
public:
    int indexOf(const QVariant& year)
    {
        if (year.typeId() != QMetaType::LongLong)
            return m_texts.indexOf(year.isNull() ? QStringLiteral("0") : year.toString());
        const auto [it, added] = m_numbers.try_emplace(year.toLongLong(), 0);
        if (added)
            it->second = m_texts.indexOf(year.toString());
        return it->second;
    }
    std::vector<QString> take() { return m_texts.take(); }

private:
    TextTable m_texts;
    std::unordered_map<qlonglong, int> m_numbers;
};

// Book, author and publisher numbers are whole numbers (INTEGER columns of strict tables):
// they are read as such.
bool isNumber(BookFields::Kind kind)
{
    using K = BookFields::Kind;
    return kind == K::WholeNumber || kind == K::Money || kind == K::Year || kind == K::Key;
}

Books readBooks(const Connection& connection, const BookFields::Table& extraFields)
{
    // The further columns, each followed by the column it sorts by next, if any.
    QString further;
    for (const BookFields::Field& field : extraFields) {
        // "On loan to" is no column of the book's own: it is read from the open loans.
        further += QStringLiteral(", ") + (field.column == ScreenStatements::onLoanToColumn
                                               ? QString(ScreenStatements::onLoanTo)
                                               : field.column);
        if (!field.thenBy.isEmpty())
            further += QStringLiteral(", ") + field.thenBy;
    }
    RowReader reader(connection, further.isEmpty()
                                     ? QString(ScreenStatements::listingBooks)
                                     : QString(ListingStatements::booksWithFurther).arg(further));
    enum
    {
        condition,
        description,
        id,
        price,
        published,
        publisherId
    };
    Books books;
    for (const BookFields::Field& field : extraFields)
        books.extras.push_back({field, {}, isNumber(field.kind), {}});
    PriceTexts prices;
    TextTable conditions;
    YearTexts years;
    while (reader.next()) {
        int at = publisherId + 1;
        for (BookListExtra& extra : books.extras) {
            const QVariant value = reader.value(at++);
            extra.texts.push_back(BookListRead::shownText(extra.field, value));
            if (extra.numeric)
                extra.numbers.push_back(value.toDouble());
            else if (!extra.field.thenBy.isEmpty())
                extra.numbers.push_back(reader.value(at++).toDouble());
        }
        Books::Row& row = books.rows.emplace_back();
        row.bookId = reader.integer(id);
        row.title = reader.value(description).toString();
        row.price = prices.indexOf(reader.value(price));
        row.condition = conditions.indexOf(reader.sharedValue(condition).toString());
        row.year = years.indexOf(reader.value(published));
        row.publisherId = reader.integer(publisherId);
    }
    books.prices = prices.take();
    books.conditions = conditions.take();
    books.years = years.take();
    return books;
}

// The links of `links` (book number, then the number of a row of `names`), with the text
// `textOf` makes of each row of `names` (its number first). A link to a row that is not
// there is passed over, as a join would.
template <typename TextOf>
FirstOfBook readFirstOfBook(const Connection& connection, const QString& names, const QString& links,
                            TextOf textOf)
{
    // The first step of the links starts the read transaction that the names' read shares.
    RowReader linkReader(connection, links);
    bool more = linkReader.next();
    NumberMap textOfName;
    TextTable texts;
    {
        RowReader nameReader(connection, names);
        while (nameReader.next())
            textOfName.add(nameReader.integer(0), texts.indexOf(textOf(nameReader)));
    }
    FirstOfBook first;
    for (; more; more = linkReader.next()) {
        const int text = textOfName.find(linkReader.integer(1));
        if (text >= 0)
            first.textOfBook.add(linkReader.integer(0), text);
    }
    first.texts = texts.take();
    return first;
}

FirstOfBook readAuthors(const Connection& connection)
{
    return readFirstOfBook(
        connection, ScreenStatements::listingAuthorNames, ScreenStatements::listingBookAuthors,
        [](RowReader& reader) { return reader.text(2) + QStringLiteral(", ") + reader.text(1); });
}

FirstOfBook readTopics(const Connection& connection)
{
    return readFirstOfBook(connection, ScreenStatements::listingTopicNames,
                           ScreenStatements::listingBookTopics,
                           [](RowReader& reader) { return reader.text(1); });
}

// Publisher names by number; the first row of a number counts.
std::unordered_map<qint64, QString> readPublishers(const Connection& connection)
{
    RowReader reader(connection, ScreenStatements::listingPublishers);
    std::unordered_map<qint64, QString> names;
    while (reader.next()) {
        const auto [it, added] = names.try_emplace(reader.integer(1));
        if (added)
            it->second = reader.value(0).toString();
    }
    return names;
}

// Runs `read` on a connection of its own in another thread.
template <typename Read>
auto readAside(const QString& connectionString, const std::shared_ptr<ConnectionPool>& pool, Read read)
{
    return std::async(std::launch::async, [connectionString, pool, read] {
        const PooledConnection connection(pool, connectionString);
        return read(*connection);
    });
}

// The texts of one column given by a joined read: only those some row shows are kept, with
// `none` for the rows that have no text of their own.
class JoinedColumn final
{
public:
    JoinedColumn(const std::vector<QString>& texts, QString none) : m_texts(texts), m_none(std::move(none))
    {
        m_shownAt.assign(texts.size(), -1);
    }

    // Where text `index` of the read (-1: none) sits among the shown texts.
    int shownAt(int index)
    {
        int& at = index < 0 ? m_noneAt : m_shownAt[size_t(index)];
        if (at < 0) {
            at = int(m_shown.size());
            m_shown.push_back(index < 0 ? m_none : m_texts[size_t(index)]);
        }
        return at;
    }
    std::vector<QString> take() { return std::move(m_shown); }

private:
    const std::vector<QString>& m_texts;
    const QString m_none;
    std::vector<int> m_shownAt;
    int m_noneAt = -1;
    std::vector<QString> m_shown;
};

int textOfBook(const FirstOfBook& first, qint64 bookId)
{
    return first.textOfBook.find(bookId);
}

} // namespace

namespace BookListRead {

QString shownText(const BookFields::Field& field, const QVariant& value)
{
    using K = BookFields::Kind;
    switch (field.kind) {
    case K::Flag:
        return value.toInt() != 0 ? QStringLiteral("Yes") : QStringLiteral("No");
    case K::Money:
        return value.isNull() || value.toDouble() == 0
                   ? QString()
                   : Money::moneyLocale().toCurrencyString(value.toDouble());
    case K::WholeNumber:
    case K::Year:
        return value.isNull() || value.toLongLong() == 0 ? QString() : QString::number(value.toLongLong());
    case K::Notes:
        return value.toString().simplified();
    case K::Isbn:
        return Isbn::grouped(value.toString());
    default:
        return value.toString();
    }
}

BookListContents read(const QString& connectionString, const std::shared_ptr<ConnectionPool>& pool,
                      const BookFields::Table& extras)
{
    auto authorsRead = readAside(connectionString, pool, readAuthors);
    auto topicsRead = readAside(connectionString, pool, readTopics);
    auto publishersRead = readAside(connectionString, pool, readPublishers);
    Books books;
    {
        const PooledConnection connection(pool, connectionString);
        books = readBooks(*connection, extras);
    }
    const FirstOfBook authors = authorsRead.get();
    const FirstOfBook topics = topicsRead.get();
    const std::unordered_map<qint64, QString> publishers = publishersRead.get();

    // A book whose publisher is missing shows an empty publisher.
    std::vector<QString> publisherTexts;
    std::unordered_map<qint64, int> publisherAt;
    const auto publisherOf = [&](qint64 id) {
        const auto [it, added] = publisherAt.try_emplace(id, 0);
        if (added) {
            const auto name = publishers.find(id);
            it->second = int(publisherTexts.size());
            publisherTexts.push_back(name == publishers.end() ? QString() : name->second);
        }
        return it->second;
    };
    JoinedColumn authorTexts(authors.texts, noAuthor);
    JoinedColumn topicTexts(topics.texts, noTopic);

    BookListContents contents;
    contents.rows.reserve(books.rows.size());
    for (Books::Row& book : books.rows) {
        BookListContents::Row& row = contents.rows.emplace_back();
        row.bookId = book.bookId;
        row.title = std::move(book.title);
        row.text[BookListModel::Author] = authorTexts.shownAt(textOfBook(authors, book.bookId));
        row.text[BookListModel::Price] = book.price;
        row.text[BookListModel::Condition] = book.condition;
        row.text[BookListModel::Publisher] = publisherOf(book.publisherId);
        row.text[BookListModel::Published] = book.year;
        row.text[BookListModel::Topic] = topicTexts.shownAt(textOfBook(topics, book.bookId));
    }
    contents.texts[BookListModel::Author] = authorTexts.take();
    contents.texts[BookListModel::Price] = std::move(books.prices);
    contents.texts[BookListModel::Condition] = std::move(books.conditions);
    contents.texts[BookListModel::Publisher] = std::move(publisherTexts);
    contents.texts[BookListModel::Published] = std::move(books.years);
    contents.texts[BookListModel::Topic] = topicTexts.take();
    contents.extras = std::move(books.extras);
    return contents;
}

} // namespace BookListRead
