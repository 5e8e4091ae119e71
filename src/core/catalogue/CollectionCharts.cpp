#include "CollectionCharts.h"

#include "BookChoices.h"
#include "store/Connection.h"

#include <QSqlQuery>

#include <algorithm>
#include <iterator>

namespace CollectionCharts {

namespace {

// The three figures every grouped query gives after its key: books, value, unpriced.
const QString figureColumns =
    QStringLiteral("count(*), total(BookPrice), sum(case when ifnull(BookPrice, 0) = 0 then 1 else 0 end)");

// One pass over the books and their links: each topic's books (those under no topic grouped
// under a null topic), joined in full with the topics, so that topics without books come as rows
// of their own and the books under no topic as the row without a topic.
QString topicStatement()
{
    return QStringLiteral(
        "select tblTopic.TopicID, tblTopic.TopicDescription, ifnull(Books, 0), ifnull(Value, 0),"
        " ifnull(Unpriced, 0) from (select tblBookTopic.TopicID as LinkedTopic, count(*) as Books,"
        " total(BookPrice) as Value, sum(case when ifnull(BookPrice, 0) = 0 then 1 else 0 end) as Unpriced"
        " from tblBook left join tblBookTopic on tblBookTopic.BookID = tblBook.BookID"
        " group by tblBookTopic.TopicID)"
        " full join tblTopic on tblTopic.TopicID = LinkedTopic");
}

// Years of 0 (and none) are not recorded years.
QString decadeStatement()
{
    return QStringLiteral("select BookWhenPublished / 10 * 10 as Decade, ") + figureColumns +
           QStringLiteral(" from tblBook where BookWhenPublished > 0 group by Decade order by Decade");
}

QString purchaseYearStatement()
{
    return QStringLiteral("select BookWhenPurchased, ") + figureColumns +
           QStringLiteral(" from tblBook where BookWhenPurchased > 0"
                          " group by BookWhenPurchased order by BookWhenPurchased");
}

// Grouped by the text exactly as stored, the quickest grouping SQLite has; spellings that differ
// only in case or blanks are merged afterwards. The field name is one of ours, never user text.
QString kindStatement(const QString& field)
{
    return QStringLiteral("select %1, %2 from tblBook group by %1 collate binary").arg(field, figureColumns);
}

const QString bookCountStatement = QStringLiteral("select count(*) from tblBook");
const QString conditionField = QStringLiteral("BookCondition");
const QString coverField = QStringLiteral("BookCover");

Group figuresOf(const QSqlQuery& row, int firstColumn, const QString& label)
{
    Group group;
    group.label = label;
    group.books = row.value(firstColumn).toLongLong();
    group.value = row.value(firstColumn + 1).toDouble();
    group.unpriced = row.value(firstColumn + 2).toLongLong();
    return group;
}

void addInto(Group& total, const Group& part)
{
    total.books += part.books;
    total.value += part.value;
    total.unpriced += part.unpriced;
}

struct Period
{
    qint64 start = 0;
    Group figures;
};

QString yearLabel(qint64 year)
{
    return QString::number(year);
}

QString decadeLabel(qint64 decade)
{
    return QString::number(decade) + QLatin1Char('s');
}

// Rows of (period start, figures) from a query that gives them, oldest first.
std::vector<Period> readPeriods(Connection& connection, const QString& statement)
{
    std::vector<Period> periods;
    QSqlQuery rows = connection.select(statement);
    while (rows.next())
        periods.push_back({rows.value(0).toLongLong(), figuresOf(rows, 1, {})});
    return periods;
}

// The periods folded into decades.
std::vector<Period> byDecade(const std::vector<Period>& years)
{
    std::vector<Period> decades;
    for (const Period& year : years) {
        const qint64 decade = year.start / 10 * 10;
        if (decades.empty() || decades.back().start != decade)
            decades.push_back({decade, {}});
        addInto(decades.back().figures, year.figures);
    }
    return decades;
}

// Every period from the first to the last in steps of `step`, those without books at 0, so that
// the chart's axis runs evenly; only the periods with books when the span is too long to chart.
Groups spreadPeriods(const std::vector<Period>& periods, int step, QString (*labelOf)(qint64))
{
    Groups groups;
    if (periods.empty())
        return groups;
    const qint64 first = periods.front().start;
    const qint64 last = periods.back().start;
    // Years are positive, so the span cannot overflow; a stored year as large as the field
    // holds is charted as it is.
    const bool everyPeriod = (last - first) / step < maxPeriods;
    if (!everyPeriod) {
        for (const Period& period : periods) {
            Group group = period.figures;
            group.label = labelOf(period.start);
            groups.push_back(group);
        }
        return groups;
    }
    auto next = periods.begin();
    // Counted from the first, so that no step goes past the last (nor past the largest year).
    for (qint64 offset = 0; offset <= last - first; offset += step) {
        const qint64 start = first + offset;
        const bool hasBooks = next != periods.end() && next->start == start;
        Group group = hasBooks ? next->figures : Group{};
        group.label = labelOf(start);
        groups.push_back(group);
        if (hasBooks)
            ++next;
    }
    return groups;
}

// Counts per kind, grouped without regard to case or surrounding blanks; the usual kinds in
// their own order and spelling first, other kinds by name (spelt as most of their books are),
// the books without a kind last.
Groups booksByKind(Connection& connection, const QString& field, const QStringList& usualKinds)
{
    QSqlQuery rows = connection.select(kindStatement(field));
    Groups usual(size_t(usualKinds.size()));
    for (size_t i = 0; i < usual.size(); ++i)
        usual[i] = {usualKinds[qsizetype(i)], 0, 0, 0};
    Groups others;
    std::vector<qint64> booksOfLabel; // per other kind: the books written as its label is
    Group notRecorded{QLatin1String(notRecordedLabel), 0, 0, 0};
    const auto sameKind = [](const QString& kind) {
        return [kind](const Group& group) { return group.label.compare(kind, Qt::CaseInsensitive) == 0; };
    };
    while (rows.next()) {
        const QString kind = rows.value(0).toString().trimmed();
        const Group figures = figuresOf(rows, 1, kind);
        if (kind.isEmpty()) {
            addInto(notRecorded, figures);
        } else if (auto at = std::find_if(usual.begin(), usual.end(), sameKind(kind)); at != usual.end()) {
            addInto(*at, figures);
        } else if (auto other = std::find_if(others.begin(), others.end(), sameKind(kind));
                   other != others.end()) {
            // Named as most of its books are written.
            qint64& labelBooks = booksOfLabel[size_t(other - others.begin())];
            if (figures.books > labelBooks) {
                other->label = kind;
                labelBooks = figures.books;
            }
            addInto(*other, figures);
        } else {
            others.push_back(figures);
            booksOfLabel.push_back(figures.books);
        }
    }
    Groups groups;
    std::copy_if(usual.begin(), usual.end(), std::back_inserter(groups),
                 [](const Group& group) { return group.books > 0; });
    std::sort(others.begin(), others.end(), [](const Group& a, const Group& b) {
        return a.label.compare(b.label, Qt::CaseInsensitive) < 0;
    });
    groups.insert(groups.end(), others.begin(), others.end());
    if (notRecorded.books > 0)
        groups.push_back(notRecorded);
    return groups;
}

} // namespace

TopicValues valueByTopic(Connection& connection)
{
    QSqlQuery rows = connection.select(topicStatement());
    TopicValues values;
    values.unclassified.label = QLatin1String(noTopicLabel);
    while (rows.next()) {
        if (rows.value(0).isNull())
            values.unclassified = figuresOf(rows, 2, values.unclassified.label);
        else
            values.topics.push_back(figuresOf(rows, 2, rows.value(1).toString()));
    }
    std::sort(values.topics.begin(), values.topics.end(), [](const Group& a, const Group& b) {
        if (a.value != b.value)
            return a.value > b.value;
        return a.label.compare(b.label, Qt::CaseInsensitive) < 0;
    });
    return values;
}

TopicBars topicBars(const TopicValues& values, int count)
{
    TopicBars chart;
    const Groups& topics = values.topics;
    const size_t charted = topics.size() <= size_t(count) + 1 ? topics.size() : size_t(count);
    chart.bars.assign(topics.begin(), topics.begin() + qsizetype(charted));
    for (auto topic = topics.begin() + qsizetype(charted); topic != topics.end(); ++topic) {
        addInto(chart.others, *topic);
        ++chart.otherTopics;
    }
    if (values.unclassified.books > 0)
        chart.bars.push_back(values.unclassified);
    return chart;
}

Groups booksByDecade(Connection& connection)
{
    return spreadPeriods(readPeriods(connection, decadeStatement()), 10, decadeLabel);
}

Purchases purchasesByYear(Connection& connection)
{
    const std::vector<Period> years = readPeriods(connection, purchaseYearStatement());
    Purchases purchases;
    purchases.byDecade = !years.empty() && years.back().start - years.front().start >= maxYearsByYear;
    purchases.groups = purchases.byDecade ? spreadPeriods(byDecade(years), 10, decadeLabel)
                                          : spreadPeriods(years, 1, yearLabel);
    return purchases;
}

Groups booksByCondition(Connection& connection)
{
    return booksByKind(connection, conditionField, BookChoices::conditions());
}

Groups booksByCover(Connection& connection)
{
    return booksByKind(connection, coverField, BookChoices::covers());
}

qint64 bookCount(Connection& connection)
{
    QSqlQuery rows = connection.select(bookCountStatement);
    return rows.next() ? rows.value(0).toLongLong() : 0;
}

QString statementOf(Figures figures)
{
    switch (figures) {
    case Figures::BookCount:
        return bookCountStatement;
    case Figures::TopicValue:
        return topicStatement();
    case Figures::Decades:
        return decadeStatement();
    case Figures::Purchases:
        return purchaseYearStatement();
    case Figures::Condition:
        return kindStatement(conditionField);
    case Figures::Cover:
        return kindStatement(coverField);
    }
    return {};
}

} // namespace CollectionCharts
