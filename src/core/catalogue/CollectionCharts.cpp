#include "CollectionCharts.h"

#include "BookChoices.h"
#include "store/Connection.h"

#include <QSqlQuery>

#include <algorithm>
#include <map>

namespace CollectionCharts {

namespace {

// The three figures every grouped query gives after its key: books, value, unpriced.
const QString figureColumns = QStringLiteral(
    "count(*), total(BookPrice), sum(case when ifnull(BookPrice, 0) = 0 then 1 else 0 end)");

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
    int start = 0;
    Group figures;
};

QString yearLabel(int year)
{
    return QString::number(year);
}

QString decadeLabel(int decade)
{
    return QString::number(decade) + QLatin1Char('s');
}

// Rows of (period start, figures) from a query that gives them, oldest first.
std::vector<Period> readPeriods(Connection& connection, const QString& statement)
{
    std::vector<Period> periods;
    QSqlQuery rows = connection.select(statement);
    while (rows.next())
        periods.push_back({rows.value(0).toInt(), figuresOf(rows, 1, {})});
    return periods;
}

// The periods folded into decades.
std::vector<Period> byDecade(const std::vector<Period>& years)
{
    std::vector<Period> decades;
    for (const Period& year : years) {
        const int decade = year.start / 10 * 10;
        if (decades.empty() || decades.back().start != decade)
            decades.push_back({decade, {}});
        addInto(decades.back().figures, year.figures);
    }
    return decades;
}

// Every period from the first to the last in steps of `step`, those without books at 0, so that
// the chart's axis runs evenly; only the periods with books when the span is too long to chart.
Groups spreadPeriods(const std::vector<Period>& periods, int step, QString (*labelOf)(int))
{
    Groups groups;
    if (periods.empty())
        return groups;
    const int first = periods.front().start;
    const int last = periods.back().start;
    const bool everyPeriod = (last - first) / step < maxPeriods;
    auto next = periods.begin();
    for (int start = first; start <= last; start += step) {
        const bool hasBooks = next != periods.end() && next->start == start;
        if (!hasBooks && !everyPeriod)
            continue;
        Group group = hasBooks ? next->figures : Group{};
        group.label = labelOf(start);
        groups.push_back(group);
        if (hasBooks)
            ++next;
    }
    return groups;
}

// Counts per kind, grouped without regard to case or surrounding blanks; the usual kinds in
// their own order first, other kinds by name, the books without a kind last.
Groups booksByKind(Connection& connection, const QString& field, const QStringList& usualKinds)
{
    // The field name is one of ours, never user text.
    QSqlQuery rows = connection.select(QStringLiteral("select trim(ifnull(%1, '')) collate nocase as Kind, %2"
                                                      " from tblBook group by Kind")
                                           .arg(field, figureColumns));
    Groups usual(size_t(usualKinds.size()));
    Groups others;
    Group notRecorded;
    notRecorded.label = QLatin1String(notRecordedLabel);
    while (rows.next()) {
        const QString kind = rows.value(0).toString();
        if (kind.isEmpty())
            notRecorded = figuresOf(rows, 1, notRecorded.label);
        else if (const auto at = std::find_if(usualKinds.begin(), usualKinds.end(),
                                              [&](const QString& usualKind) {
                                                  return usualKind.compare(kind, Qt::CaseInsensitive) == 0;
                                              });
                 at != usualKinds.end())
            usual[size_t(at - usualKinds.begin())] = figuresOf(rows, 1, *at);
        else
            others.push_back(figuresOf(rows, 1, kind));
    }
    Groups groups;
    for (size_t i = 0; i < usual.size(); ++i) {
        if (usual[i].books > 0)
            groups.push_back(usual[i]);
    }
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
    // Topics through their links (a topic without books gives one row of nulls, counted as 0),
    // then the books under no topic as one row with a null key.
    QSqlQuery rows = connection.select(QStringLiteral(
        "select tblTopic.TopicID, tblTopic.TopicDescription, count(tblBook.BookID), total(tblBook.BookPrice),"
        " sum(case when tblBook.BookID is not null and ifnull(tblBook.BookPrice, 0) = 0 then 1 else 0 end)"
        " from tblTopic left join tblBookTopic on tblBookTopic.TopicID = tblTopic.TopicID"
        " left join tblBook on tblBook.BookID = tblBookTopic.BookID"
        " group by tblTopic.TopicID"
        " union all"
        " select null, null, count(*), total(BookPrice),"
        " sum(case when ifnull(BookPrice, 0) = 0 then 1 else 0 end) from tblBook"
        " where not exists (select 1 from tblBookTopic where tblBookTopic.BookID = tblBook.BookID)"));
    TopicValues values;
    values.unclassified.label = QLatin1String(noTopicLabel);
    values.unclassified.books = 0;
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

Groups topicBars(const TopicValues& values, int count)
{
    Groups bars = keepLargest(values.topics, count, QStringLiteral("Other topics (%1)"));
    if (values.unclassified.books > 0)
        bars.push_back(values.unclassified);
    return bars;
}

Groups booksByDecade(Connection& connection)
{
    return spreadPeriods(readPeriods(connection, QStringLiteral("select BookWhenPublished / 10 * 10 as Decade, ") +
                                                     figureColumns +
                                                     QStringLiteral(" from tblBook where BookWhenPublished > 0"
                                                                    " group by Decade order by Decade")),
                         10, decadeLabel);
}

Purchases purchasesByYear(Connection& connection)
{
    const std::vector<Period> years =
        readPeriods(connection, QStringLiteral("select BookWhenPurchased, ") + figureColumns +
                                    QStringLiteral(" from tblBook where BookWhenPurchased > 0"
                                                   " group by BookWhenPurchased order by BookWhenPurchased"));
    Purchases purchases;
    purchases.byDecade = !years.empty() && years.back().start - years.front().start >= maxYearsByYear;
    purchases.groups = purchases.byDecade ? spreadPeriods(byDecade(years), 10, decadeLabel)
                                          : spreadPeriods(years, 1, yearLabel);
    return purchases;
}

Groups booksByCondition(Connection& connection)
{
    return booksByKind(connection, QStringLiteral("BookCondition"), BookChoices::conditions());
}

Groups booksByCover(Connection& connection)
{
    return booksByKind(connection, QStringLiteral("BookCover"), BookChoices::covers());
}

Groups keepLargest(const Groups& groups, int count, const QString& restLabel)
{
    if (int(groups.size()) <= count + 1)
        return groups;
    Groups kept(groups.begin(), groups.begin() + count);
    Group rest;
    rest.members = 0;
    for (auto group = groups.begin() + count; group != groups.end(); ++group) {
        addInto(rest, *group);
        rest.members += group->members;
    }
    rest.label = restLabel.arg(rest.members);
    kept.push_back(rest);
    return kept;
}

bool isEmpty(const Groups& groups)
{
    return std::none_of(groups.begin(), groups.end(), [](const Group& group) { return group.books > 0; });
}

} // namespace CollectionCharts
