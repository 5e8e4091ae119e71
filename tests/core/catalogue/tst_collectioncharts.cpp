// The grouped figures behind the collection charts, as data on small catalogues.
#include "TestSupport.h"
#include "catalogue/CollectionCharts.h"

#include <QHash>
#include <QTest>

using TestSupport::TempCatalogue;
namespace Charts = CollectionCharts;

namespace {

// A book as "key=value" pairs separated by ';': price, published, purchased, condition, cover
// and topics (names separated by ','). "null" stores a null; a key left out takes a plain
// default (price and years 0, condition "Good", cover "Soft Back", no topic).
class Fixture final
{
public:
    // The returned ids are not needed here. topicId() adds a name it has not met and leaves one
    // already used by a book as it is, so a name makes a single topic.
    void addTopics(const QStringList& names)
    {
        for (const QString& name : names)
            topicId(name);
    }

    // Starts from the defaults, lets the pairs replace them, inserts the book, then links it to
    // its topics. A malformed pair fails the test, but QVERIFY2 only leaves this function: the
    // caller goes on, without that book.
    void addBook(const QString& description)
    {
        QHash<QString, QString> fields{{"price", "0"},        {"published", "0"},     {"purchased", "0"},
                                       {"condition", "Good"}, {"cover", "Soft Back"}, {"topics", ""}};
        for (const QString& pair : description.split(u';', Qt::SkipEmptyParts)) {
            // Splits at the first '='. A pair without one gives -1 and a pair without a key gives
            // 0, and both are refused. "condition=" passes and stores an empty text; "condition=
            // shabby" keeps its leading blank.
            const qsizetype equals = pair.indexOf(u'=');
            QVERIFY2(equals > 0, qPrintable(pair));
            fields.insert(pair.left(equals), pair.mid(equals + 1));
        }
        // Binds a typed value instead of text: as a LongLong the year 9223372036854775807 stays
        // exact, where a double would round it. "null" returns before the conversion, as an
        // invalid QVariant.
        const auto value = [&](const char* key, QMetaType::Type type) {
            const QString text = fields.value(QLatin1String(key));
            if (text == QLatin1String("null"))
                return QVariant();
            QVariant typed(text);
            typed.convert(QMetaType(type));
            return typed;
        };
        // The values fill the question marks by position: cover, condition, price, published,
        // purchased. A change to the order of the columns needs the same change in the list.
        m_catalogue.exec(QStringLiteral("insert into tblBook (BookDescription, BookPublisherId, BookCover,"
                                        " BookCondition, BookPrice, BookWhenPublished, BookWhenPurchased,"
                                        " BookPagesText) values ('A book', 1, ?, ?, ?, ?, ?, 100)"),
                         {value("cover", QMetaType::QString), value("condition", QMetaType::QString),
                          value("price", QMetaType::Double), value("published", QMetaType::LongLong),
                          value("purchased", QMetaType::LongLong)});
        // Takes the highest BookID as that of the book just inserted, which holds as long as ids
        // grow with each insert.
        const int bookId = m_catalogue.scalar(QStringLiteral("select max(BookID) from tblBook")).toInt();
        // The default empty text splits into nothing, so such a book gets no row in tblBookTopic;
        // "History,Travel" gives it two.
        for (const QString& topic : fields.value(QStringLiteral("topics")).split(u',', Qt::SkipEmptyParts))
            m_catalogue.exec(QStringLiteral("insert into tblBookTopic (BookID, TopicID) values (?, ?)"),
                             {bookId, topicId(topic)});
    }

    std::unique_ptr<Connection> connect() const { return m_catalogue.connect(); }

private:
    int topicId(const QString& name)
    {
        // Names are matched with their case: "art" and "Art" would become two topics.
        if (!m_topics.contains(name))
            m_topics.insert(name, m_catalogue.addTopic(name));
        return m_topics.value(name);
    }

    TempCatalogue m_catalogue;
    QHash<QString, int> m_topics;
};

// A bar as "label|books|value|unpriced".
QStringList barsOf(const Charts::Groups& groups)
{
    QStringList bars;
    // QString::number() writes a double with six significant digits: 15.5 and 0.1234 come out
    // whole, while 1234567 would become 1.23457e+06. Expected values have to stay within that.
    for (const Charts::Group& group : groups)
        bars << QStringLiteral("%1|%2|%3|%4")
                    .arg(group.label)
                    .arg(group.books)
                    .arg(QString::number(group.value))
                    .arg(group.unpriced);
    return bars;
}

QStringList barsOfChart(const QString& chart, Connection& connection)
{
    // Compares the bars alone; the figures of topics beyond the 15 are checked in
    // manyTopicsAreSummedApart().
    if (chart == QLatin1String("topic"))
        return barsOf(Charts::topicBars(Charts::valueByTopic(connection), 15).bars);
    if (chart == QLatin1String("decade"))
        return barsOf(Charts::booksByDecade(connection));
    if (chart == QLatin1String("purchase")) {
        // QCOMPARE leaves with a bare return when it fails, which a function returning a list
        // cannot have, so it runs inside a lambda that returns nothing. A mismatch fails the test,
        // yet the loop goes on.
        const Charts::Purchases purchases = Charts::purchasesByYear(connection);
        // By decade exactly when the labels are decades.
        for (const Charts::Group& group : purchases.groups)
            [&] { QCOMPARE(group.label.endsWith(u's'), purchases.byDecade); }();
        return barsOf(purchases.groups);
    }
    if (chart == QLatin1String("condition"))
        return barsOf(Charts::booksByCondition(connection));
    if (chart == QLatin1String("cover"))
        return barsOf(Charts::booksByCover(connection));
    // A chart name misspelt in a data row stops the program here; qFatal() does not return, so no
    // list has to follow it.
    qFatal("no chart %s", qPrintable(chart));
}

Charts::Groups topicsWorth(const QList<double>& values)
{
    Charts::Groups groups;
    // Two books, one of them unpriced, make the sums easy to foresee: n topics left out hold 2n
    // books, n of them without a price. The topics keep the order of the values.
    for (int i = 0; i < values.size(); ++i)
        groups.push_back({QStringLiteral("Topic %1").arg(i + 1), 2, values[i], 1});
    return groups;
}

} // namespace

class TestCollectionCharts final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::initEnvironment(); }

    void chartBars_data();
    void chartBars();
    void manyTopicsAreSummedApart_data();
    void manyTopicsAreSummedApart();
};

void TestCollectionCharts::chartBars_data()
{
    QTest::addColumn<QStringList>("books");
    QTest::addColumn<QStringList>("topicsWithoutBooks");
    QTest::addColumn<QString>("chart");
    QTest::addColumn<QStringList>("bars");

    // History is 10 + 5.5. Travel is 10 + 0, and the price of 0 counts as unpriced. The book at 10
    // counts in full under both topics. The unclassified bar comes last although its 20 is the
    // highest value.
    QTest::newRow("topics: a book in several counts in each, empty topics at 0, unclassified last")
        << QStringList{"price=10;topics=History,Travel", "price=5.5;topics=History", "price=0;topics=Travel",
                       "price=null", "price=20"}
        << QStringList{"Poetry"} << "topic"
        << QStringList{"History|2|15.5|0", "Travel|2|10|1", "Poetry|0|0|0", "(no topic)|2|20|1"};
    // By character code 'M' (77) would come before 'a' (97); art before Music shows that names are
    // ordered without regard to case.
    QTest::newRow("topics: equal values by name, four decimals kept")
        << QStringList{"price=5;topics=Music", "price=5;topics=art", "price=0.1234;topics=Maps"}
        << QStringList{} << "topic" << QStringList{"art|1|5|0", "Music|1|5|0", "Maps|1|0.1234|0"};
    QTest::newRow("topics: none at all")
        << QStringList{"price=3"} << QStringList{} << "topic" << QStringList{"(no topic)|1|3|0"};
    QTest::newRow("topics: empty catalogue")
        << QStringList{} << QStringList{"History"} << "topic" << QStringList{"History|0|0|0"};

    // The book of 1859 has the default price 0, so the 1850s hold two books, a value of 4 and one
    // unpriced. Years 0 and null add no bar.
    QTest::newRow("decades: unrecorded years left out, gaps at 0")
        << QStringList{"published=1851;price=4", "published=1859", "published=1872;price=2.5", "published=0",
                       "published=null"}
        << QStringList{} << "decade" << QStringList{"1850s|2|4|1", "1860s|0|0|0", "1870s|1|2.5|0"};
    QTest::newRow("decades: a round year starts its decade")
        << QStringList{"published=1900", "published=1899"} << QStringList{} << "decade"
        << QStringList{"1890s|1|0|1", "1900s|1|0|1"};
    // From the 1060s to the 1990s there would be 94 bars, nearly all empty, so here the gaps are
    // not filled.
    QTest::newRow("decades: a span too long to chart keeps the decades with books")
        << QStringList{"published=1066", "published=1995", "published=1990"} << QStringList{} << "decade"
        << QStringList{"1060s|1|0|1", "1990s|2|0|2"};
    // The two large years are the highest a signed 32-bit and a signed 64-bit integer hold;
    // neither may wrap round or be cut to a smaller type.
    QTest::newRow("decades: years beyond any calendar charted as stored")
        << QStringList{"published=1990", "published=2147483647", "published=9223372036854775807"}
        << QStringList{} << "decade"
        << QStringList{"1990s|1|0|1", "2147483640s|1|0|1", "9223372036854775800s|1|0|1"};
    // The start of the next decade, 9223372036854775810, no longer fits 64 bits, so stepping past
    // this one would overflow.
    QTest::newRow("decades: only the largest year the field holds")
        << QStringList{"published=9223372036854775807"} << QStringList{} << "decade"
        << QStringList{"9223372036854775800s|1|0|1"};
    QTest::newRow("decades: no year recorded")
        << QStringList{"published=0", "published=null"} << QStringList{} << "decade" << QStringList{};

    // The prices 7 and 9 belong to books without a purchase year and show up in no bar. The price
    // 0 in 1998 and the null in 2000 each count as unpriced.
    QTest::newRow("purchases: per year, money left out where no price")
        << QStringList{"purchased=1998;price=10", "purchased=1998;price=0", "purchased=2000;price=5",
                       "purchased=0;price=7",     "purchased=null;price=9", "purchased=2000;price=null"}
        << QStringList{} << "purchase" << QStringList{"1998|2|10|1", "1999|0|0|0", "2000|2|5|1"};
    QTest::newRow("purchases: forty years and more by decade")
        << QStringList{"purchased=1958;price=1", "purchased=1998;price=2", "purchased=1999;price=3"}
        << QStringList{} << "purchase"
        << QStringList{"1950s|1|1|0", "1960s|0|0|0", "1970s|0|0|0", "1980s|0|0|0", "1990s|2|5|0"};
    // 1960 and 1999 lie 39 years apart, which makes 40 bars: the two years with a book and 38
    // empty ones between.
    QTest::newRow("purchases: thirty-nine years still by year")
        << QStringList{"purchased=1960", "purchased=1999"} << QStringList{} << "purchase" << [] {
               QStringList years{"1960|1|0|1"};
               for (int year = 1961; year < 1999; ++year)
                   years << QStringLiteral("%1|0|0|0").arg(year);
               return years << "1999|1|0|1";
           }();
    QTest::newRow("purchases: a year beyond any calendar, by decade")
        << QStringList{"purchased=1998;price=2", "purchased=2147483647;price=3"} << QStringList{}
        << "purchase" << QStringList{"1990s|1|2|0", "2147483640s|1|3|0"};
    QTest::newRow("purchases: none recorded")
        << QStringList{"purchased=0"} << QStringList{} << "purchase" << QStringList{};

    // "good " joins Good and " shabby" joins the two Shabby. POOR takes the usual spelling, Poor.
    // The empty text and the null are counted together as not recorded.
    QTest::newRow(
        "condition: usual order, case and blanks merged, others by name as mostly spelt, unrecorded last")
        << QStringList{"condition=Good;price=3", "condition=good ", "condition=Mint", "condition=Shabby",
                       "condition=acceptable",   "condition=",      "condition=null", "condition=POOR",
                       "condition= shabby",      "condition=Shabby"}
        << QStringList{} << "condition"
        << QStringList{"Mint|1|0|1",       "Good|2|3|1",   "Poor|1|0|1",
                       "acceptable|1|0|1", "Shabby|3|0|3", "(not recorded)|2|0|2"};
    QTest::newRow("cover: only the kinds in use")
        << QStringList{"cover=Paper Back;price=1", "cover=Full Calf;price=100", "cover=full calf;price=50"}
        << QStringList{} << "cover" << QStringList{"Full Calf|2|150|0", "Paper Back|1|1|0"};
    QTest::newRow("cover: empty catalogue") << QStringList{} << QStringList{} << "cover" << QStringList{};
}

void TestCollectionCharts::chartBars()
{
    QFETCH(QStringList, books);
    QFETCH(QStringList, topicsWithoutBooks);
    QFETCH(QString, chart);
    QFETCH(QStringList, bars);
    // A new catalogue for each data row, declared before the connection so that the connection is
    // closed first.
    Fixture fixture;
    for (const QString& book : books)
        fixture.addBook(book);
    fixture.addTopics(topicsWithoutBooks);
    auto connection = fixture.connect();
    QCOMPARE(barsOfChart(chart, *connection), bars);
}

void TestCollectionCharts::manyTopicsAreSummedApart_data()
{
    QTest::addColumn<int>("topics");
    QTest::addColumn<int>("barsShown");
    QTest::addColumn<QString>("lastBar");
    QTest::addColumn<QString>("leftOut"); // "topics|books|value|unpriced"
    // Topic n is worth 100 - n; each has two books, one without a price.
    QTest::newRow("all fit") << 3 << 3 << "Topic 3|2|97|1"
                             << "0|0|0|0";
    // A single topic left over would need a bar of its own as "others", so it is drawn instead:
    // 100 - 16 = 84.
    QTest::newRow("one more than the bars: drawn, not left out") << 16 << 16 << "Topic 16|2|84|1"
                                                                 << "0|0|0|0";
    // Topics 16 to 19 are left out: 84 + 83 + 82 + 81 = 330, with 8 books, 4 of them unpriced.
    QTest::newRow("the rest summed apart") << 19 << 15 << "Topic 15|2|85|1"
                                           << "4|8|330|4";
}

void TestCollectionCharts::manyTopicsAreSummedApart()
{
    QFETCH(int, topics);
    QFETCH(int, barsShown);
    QFETCH(QString, lastBar);
    QFETCH(QString, leftOut);
    QList<double> values;
    for (int i = 1; i <= topics; ++i)
        values << 100 - i;
    // The second member, the unclassified books, starts empty and must give no bar; the count of
    // bars below would show one.
    Charts::TopicValues figures{topicsWorth(values), {}};
    Charts::TopicBars chart = Charts::topicBars(figures, 15);
    QStringList bars = barsOf(chart.bars);
    QCOMPARE(bars.size(), barsShown);
    QCOMPARE(bars.first(), QStringLiteral("Topic 1|2|99|1"));
    QCOMPARE(bars.last(), lastBar);
    QCOMPARE(QStringLiteral("%1|%2|%3|%4")
                 .arg(chart.otherTopics)
                 .arg(chart.others.books)
                 .arg(chart.others.value)
                 .arg(chart.others.unpriced),
             leftOut);

    // The books under no topic keep their own bar after the topics.
    figures.unclassified = {QString::fromLatin1(Charts::noTopicLabel), 3, 12, 0};
    bars = barsOf(Charts::topicBars(figures, 15).bars);
    // The limit of 15 covers topics alone: 19 topics give 15 bars and this one, 16 in all.
    QCOMPARE(bars.size(), barsShown + 1);
    QCOMPARE(bars.last(), QStringLiteral("(no topic)|3|12|0"));
}

// Needs no window system, as the figures are compared as data and nothing is drawn.
QTEST_GUILESS_MAIN(TestCollectionCharts)
#include "tst_collectioncharts.moc"
