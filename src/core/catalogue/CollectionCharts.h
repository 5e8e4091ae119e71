#pragma once

#include <QString>
#include <QStringList>

#include <vector>

class Connection;

// The figures behind the collection charts, each read through one grouped query on a catalogue
// connection and returned as plain rows: a label and the books and value behind it.
//
// Value means what the statistics window's "Total Value" means: the sum of the books' purchase
// prices. A year of 0 (or none) is a year that was not recorded, so such books are left out of
// the charts by year; a price of 0 is a price that was not recorded, so it adds nothing to a
// value and the book is counted in `unpriced`.
namespace CollectionCharts {

struct Group
{
    QString label;
    qint64 books = 0;    // for a topic: the books classified under it
    double value = 0;    // the sum of their purchase prices
    qint64 unpriced = 0; // the books among them with no price recorded
};

using Groups = std::vector<Group>;

// Every topic, those without books too, largest value first (ties by name); a book under
// several topics counts in each. The books under no topic are summed apart. Throws DbError.
struct TopicValues
{
    Groups topics;
    Group unclassified; // labelled "(no topic)"
};
TopicValues valueByTopic(Connection& connection);

// What the chart draws: a bar for each of the `count` topics of largest value (and for one more
// rather than leave a single topic out), then "(no topic)" when some books are under no topic.
// The topics left out are summed apart, not drawn: one bar for hundreds of topics would dwarf
// every other.
struct TopicBars
{
    Groups bars;
    qint64 otherTopics = 0; // the topics left out
    Group others;           // their books and value together
};
TopicBars topicBars(const TopicValues& values, int count);

// The decades in which recorded books were published ("1850s"), oldest first; decades without
// books between the first and the last are listed with 0 books while the span is short enough
// to chart every decade (see maxPeriods). Throws DbError.
Groups booksByDecade(Connection& connection);

// Books bought per year of purchase ("1998"), oldest first, with the money spent on them (the
// value). A span longer than maxYearsByYear is charted by decade of purchase instead.
struct Purchases
{
    bool byDecade = false;
    Groups groups;
};
Purchases purchasesByYear(Connection& connection);

// Books per condition and per cover: the kinds the book screen offers first, in its order, then
// any other typed kind by name (spelt as most of its books are), then "(not recorded)". Kinds differing only
// in letter case or surrounding blanks are one kind. Throws DbError.
Groups booksByCondition(Connection& connection);
Groups booksByCover(Connection& connection);

inline constexpr int maxYearsByYear = 40;
inline constexpr int maxPeriods = 60;
inline constexpr const char* noTopicLabel = "(no topic)";
inline constexpr const char* notRecordedLabel = "(not recorded)";

// How many books the catalogue holds: none means nothing to chart. Throws DbError.
qint64 bookCount(Connection& connection);

// The statement behind each figure above, for timing it on its own.
enum class Figures
{
    BookCount,
    TopicValue,
    Decades,
    Purchases,
    Condition,
    Cover
};
QString statementOf(Figures figures);

} // namespace CollectionCharts
