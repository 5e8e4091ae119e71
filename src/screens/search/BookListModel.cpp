#include "BookListModel.h"

#include "store/DataEnvironment.h"
#include "store/Money.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <utility>

namespace {

const QString noAuthor = QStringLiteral("Book has no author assigned");
const QString noTopic = QStringLiteral("Book has no topic assigned");

} // namespace

BookListModel::BookListModel(QObject* parent) : QAbstractTableModel(parent) {}

namespace {

// Where the fields sit in the book details, looked up once for all rows.
struct BookColumns
{
    explicit BookColumns(const RowSet& books)
        : id(books.column(QStringLiteral("BookID"))), title(books.column(QStringLiteral("BookDescription"))),
          price(books.column(QStringLiteral("BookPrice"))),
          condition(books.column(QStringLiteral("BookCondition"))),
          year(books.column(QStringLiteral("BookWhenPublished")))
    {}
    int id, title, price, condition, year;
};

// The first row's text of a child row set, or `none` when it has no row. The child sets of
// one kind share their columns, so the column is looked up once.
class FirstText final
{
public:
    FirstText(QString column, QString none = {}) : m_column(std::move(column)), m_none(std::move(none)) {}

    QString operator()(const RowSet* rows)
    {
        if (!rows || rows->rows.empty())
            return m_none;
        if (m_index < 0)
            m_index = rows->column(m_column);
        return rows->rows.front().value(m_index).toString();
    }

private:
    const QString m_column;
    const QString m_none;
    int m_index = -1;
};

// Texts many rows show alike (prices in whole units, years, authors) are made once and
// shared, which keeps a large list small and quick to measure.
class SharedTexts final
{
public:
    const QString& price(const QVariant& price)
    {
        const double units = std::round(price.toDouble());
        auto [it, added] = m_prices.try_emplace(units);
        if (added)
            it->second = m_locale.toCurrencyString(units, m_symbol, 0);
        return it->second;
    }

    QString year(const QVariant& year)
    {
        if (year.isNull())
            return QStringLiteral("0");
        if (year.typeId() != QMetaType::LongLong)
            return year.toString();
        auto [it, added] = m_years.try_emplace(year.toLongLong());
        if (added)
            it->second = year.toString();
        return it->second;
    }

    // "Surname, First name" of a book's first author; the names themselves are shared by
    // the rows they came from, so equal names are known by where they are held.
    QString author(const RowSet* authors)
    {
        if (!authors || authors->rows.empty())
            return noAuthor;
        const QString surname = m_surname(authors);
        const QString firstName = m_firstName(authors);
        const auto key = std::make_pair(surname.constData(), firstName.constData());
        auto [it, added] = m_authors.try_emplace(key);
        if (added)
            it->second = surname + QStringLiteral(", ") + firstName;
        return it->second;
    }

private:
    struct PairHash
    {
        size_t operator()(const std::pair<const QChar*, const QChar*>& key) const
        {
            return std::hash<const void*>()(key.first) * 31 + std::hash<const void*>()(key.second);
        }
    };
    // Prices to whole units in the user's currency: "£1,235".
    const QLocale m_locale = Money::moneyLocale();
    const QString m_symbol = m_locale.currencySymbol();
    std::unordered_map<double, QString> m_prices;
    std::unordered_map<qlonglong, QString> m_years;
    std::unordered_map<std::pair<const QChar*, const QChar*>, QString, PairHash> m_authors;
    FirstText m_surname{QStringLiteral("AuthorSurname")};
    FirstText m_firstName{QStringLiteral("AuthorFirstName")};
};

} // namespace

void BookListModel::load(const RowSet& books)
{
    static const QString authorDetails = QStringLiteral("AuthorDetails");
    static const QString topicDetails = QStringLiteral("TopicDetails");
    static const QString publisherDetails = QStringLiteral("PublisherDetails");
    const BookColumns at(books);
    SharedTexts shared;
    FirstText publisherName(QStringLiteral("PublisherName"));
    FirstText topicDescription(QStringLiteral("TopicDescription"), noTopic);

    beginResetModel();
    m_rows.clear();
    m_rows.reserve(books.rows.size());
    for (int i = 0; i < int(books.rows.size()); ++i) {
        const auto& values = books.rows[size_t(i)];
        Row row;
        row.bookId = values[at.id].toLongLong();
        row.texts[Author] = shared.author(books.child(i, authorDetails));
        row.texts[Title] = values[at.title].toString();
        row.texts[Price] = shared.price(values[at.price]);
        row.texts[Condition] = values[at.condition].toString();
        // A book whose publisher is missing shows an empty publisher.
        row.texts[Publisher] = publisherName(books.child(i, publisherDetails));
        row.texts[Published] = shared.year(values[at.year]);
        row.texts[Topic] = topicDescription(books.child(i, topicDetails));
        m_rows.push_back(std::move(row));
    }
    m_shown.resize(m_rows.size());
    for (int i = 0; i < int(m_shown.size()); ++i)
        m_shown[i] = i;
    m_tickedBook = -1;
    endResetModel();
}

int BookListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int BookListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : columns;
}

QVariant BookListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const Row& row = m_rows[m_shown[index.row()]];
    if (role == Qt::DisplayRole)
        return row.texts[index.column()];
    if (role == Qt::CheckStateRole && index.column() == Author)
        return row.bookId == m_tickedBook ? Qt::Checked : Qt::Unchecked;
    return {};
}

bool BookListModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::CheckStateRole || index.column() != Author)
        return false;
    const qint64 book = m_rows[m_shown[index.row()]].bookId;
    const bool ticked = value.toInt() == Qt::Checked;
    if (!ticked) {
        if (book == m_tickedBook)
            m_tickedBook = -1;
        emit dataChanged(index, index, {Qt::CheckStateRole});
        return true;
    }
    const int before = tickedRow();
    m_tickedBook = book;
    if (before >= 0)
        emit dataChanged(this->index(before, Author), this->index(before, Author), {Qt::CheckStateRole});
    emit dataChanged(index, index, {Qt::CheckStateRole});
    emit bookTicked(book);
    return true;
}

Qt::ItemFlags BookListModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags result = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() == Author)
        result |= Qt::ItemIsUserCheckable;
    return result;
}

QVariant BookListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    static const QStringList headers = {QStringLiteral("Author"),    QStringLiteral("Title"),
                                        QStringLiteral("Price"),     QStringLiteral("Condition"),
                                        QStringLiteral("Publisher"), QStringLiteral("Published"),
                                        QStringLiteral("Topic")};
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return headers.value(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

QString BookListModel::key(int shownRow) const
{
    return QStringLiteral("B") + QString::number(m_rows[m_shown[shownRow]].bookId);
}

const QString& BookListModel::text(int shownRow, int column) const
{
    return m_rows[m_shown[shownRow]].texts[column];
}

int BookListModel::shownRowOfKey(const QString& key) const
{
    for (int i = 0; i < int(m_shown.size()); ++i) {
        if (this->key(i) == key)
            return i;
    }
    return -1;
}

int BookListModel::tickedRow() const
{
    if (m_tickedBook < 0)
        return -1;
    for (int i = 0; i < int(m_shown.size()); ++i) {
        if (m_rows[m_shown[i]].bookId == m_tickedBook)
            return i;
    }
    return -1;
}

template <typename Less> void BookListModel::sortShown(Less less, Qt::SortOrder order)
{
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    std::vector<int> rowsBefore;
    rowsBefore.reserve(before.size());
    for (const QModelIndex& index : before)
        rowsBefore.push_back(m_shown[index.row()]);

    if (order == Qt::AscendingOrder)
        std::stable_sort(m_shown.begin(), m_shown.end(), less);
    else
        std::stable_sort(m_shown.begin(), m_shown.end(), [&](int a, int b) { return less(b, a); });

    if (!before.isEmpty()) {
        std::vector<int> shownOf(m_shown.size());
        for (int i = 0; i < int(m_shown.size()); ++i)
            shownOf[m_shown[i]] = i;
        QModelIndexList after;
        after.reserve(before.size());
        for (int i = 0; i < int(before.size()); ++i)
            after.append(index(shownOf[rowsBefore[i]], before[i].column()));
        changePersistentIndexList(before, after);
    }
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void BookListModel::sortByText(int column, Qt::SortOrder order)
{
    // Folded once per sort, so each comparison is a plain one.
    std::vector<QString> folded(m_rows.size());
    for (int i = 0; i < int(m_rows.size()); ++i)
        folded[i] = m_rows[i].texts[column].toCaseFolded();
    sortShown([&](int a, int b) { return folded[a] < folded[b]; }, order);
}

void BookListModel::sortByNumbers(const std::vector<double>& numbers, Qt::SortOrder order)
{
    sortShown([&](int a, int b) { return numbers[a] < numbers[b]; }, order);
}
