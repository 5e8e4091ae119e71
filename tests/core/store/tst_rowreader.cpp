// The large reads straight from SQLite: the same rows and values as the Qt driver gives, texts
// shared where a column repeats, and a read that fails part way reported, never cut short.
#include "TestSupport.h"
#include "catalogue/CatalogueGenerator.h"
#include "store/Connection.h"
#include "store/Recordset.h"
#include "store/RowReader.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

using TestSupport::TempCatalogue;

// Checks that rows read straight from a statement match what a QSqlQuery gives for it, value by
// value, and that an error met part way is thrown. Each test makes its own temporary catalogue and
// connection, so they share no state. Values are read plainly or through sharedValue, which gives
// repeated texts of a column as one text; the tests prove this by comparing the addresses of the
// characters. The last test follows a failed read up into a recordset.
class tst_RowReader final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::initEnvironment(); }
    void everyTableAndQueryReadsAsTheQtDriverReadsIt();
    void boundValuesKeepTheirKinds();
    void repeatedTextsAreHeldOnce();
    void sharedTextsReadBackExactly_data();
    void sharedTextsReadBackExactly();
    void moreDistinctTextsThanATableHoldsStillShareTheirRepeats();
    void aStepThatFailsIsAnErrorNotTheEnd();
    void aRecordsetWhoseReadFailsStaysClosed();
};

namespace {

// Every table and stored query of a catalogue, as statements.
QStringList everySource(Connection& connection)
{
    QStringList sources;
    // SQLite's own tables have names beginning with sqlite and are left out.
    QSqlQuery names = connection.select("select name from sqlite_master where type in ('table', 'view') and "
                                        "name not like 'sqlite%' order by name");
    while (names.next())
        sources << QStringLiteral("select * from `%1`").arg(names.value(0).toString());
    return sources;
}

} // namespace

void tst_RowReader::everyTableAndQueryReadsAsTheQtDriverReadsIt()
{
    TempCatalogue catalogue(TempCatalogue::Demo);
    auto connection = catalogue.connect();
    CatalogueGenerator::Size size{300};
    size.topicsPerBook = 3;
    CatalogueGenerator::generate(*connection, size);
    connection->execute("Insert into tblCriteriaHits (BookID) select BookID from tblBook");
    int values = 0;
    for (const QString& source : everySource(*connection)) {
        QSqlQuery expected = connection->select(source);
        RowReader reader(*connection, source);
        const QSqlRecord record = expected.record();
        QCOMPARE(reader.columnCount(), record.count());
        for (int i = 0; i < record.count(); ++i)
            QCOMPARE(reader.columnNames().value(i), record.fieldName(i));
        // The query leads and the reader must have a row whenever it has; the call after the loop
        // shows that the reader has none left over.
        while (expected.next()) {
            QVERIFY2(reader.next(), qPrintable(source));
            for (int i = 0; i < record.count(); ++i) {
                const QVariant want = expected.value(i);
                for (const QVariant& got : {reader.value(i), reader.sharedValue(i)}) {
                    QCOMPARE(got.metaType(), want.metaType());
                    QCOMPARE(got.isNull(), want.isNull());
                    QCOMPARE(got, want);
                }
                ++values;
            }
        }
        QVERIFY2(!reader.next(), qPrintable(source));
    }
    // Guards against passing on nothing: with no sources, or only empty ones, the loops above
    // would compare no value.
    QVERIFY(values > 10000);
}

// SQLite has no boolean type, so true comes back as the whole number 1. Digits bound as text must
// stay text: typeof answers text for 12, not integer.
void tst_RowReader::boundValuesKeepTheirKinds()
{
    TempCatalogue catalogue;
    auto connection = catalogue.connect();
    RowReader reader(*connection, "select ?, ?, ?, ?, ?, typeof(?)",
                     {qlonglong(7), 2.5, QStringLiteral("Émile"), QVariant(), true, QStringLiteral("12")});
    QVERIFY(reader.next());
    QCOMPARE(reader.value(0), QVariant(qlonglong(7)));
    QCOMPARE(reader.value(1), QVariant(2.5));
    QCOMPARE(reader.value(2), QVariant(QStringLiteral("Émile")));
    QVERIFY(reader.value(3).isNull());
    QCOMPARE(reader.value(4), QVariant(qlonglong(1)));
    QCOMPARE(reader.value(5), QVariant(QStringLiteral("text")));
    QVERIFY(!reader.next());
}

void tst_RowReader::repeatedTextsAreHeldOnce()
{
    // More rows than it takes to judge a column: titles all differ, covers repeat.
    TempCatalogue catalogue;
    auto connection = catalogue.connect();
    connection->execute("create table tblShapes (title TEXT, cover TEXT)");
    // Outside a transaction SQLite commits each insert by itself, which would make 6000 of them
    // slow.
    connection->inTransaction([&] {
        for (int i = 0; i < 6000; ++i)
            connection->execute("insert into tblShapes values (?, ?)",
                                {QStringLiteral("Title %1").arg(i), QStringLiteral("Cover %1").arg(i % 5)});
    });
    RowReader reader(*connection, "select title, cover from tblShapes order by rowid");
    // All covers are kept alive for the address check below: the memory of a freed text could be
    // used again, and equal addresses would then prove nothing.
    std::vector<QString> covers;
    int row = 0;
    while (reader.next()) {
        QCOMPARE(reader.sharedValue(0).toString(), QStringLiteral("Title %1").arg(row));
        covers.push_back(reader.sharedValue(1).toString());
        QCOMPARE(covers.back(), QStringLiteral("Cover %1").arg(row % 5));
        ++row;
    }
    QCOMPARE(row, 6000);
    // Row 7 must hold the very characters of row 2, both being Cover 2; an equal text in a
    // separate copy fails.
    for (size_t i = 5; i < covers.size(); ++i)
        QCOMPARE(covers[i].constData(), covers[i % 5].constData());
}

void tst_RowReader::sharedTextsReadBackExactly_data()
{
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<int>("rows");
    QStringList many;
    for (int i = 0; i < 3000; ++i)
        many << QStringLiteral("Name %1").arg(i);
    QTest::newRow("many distinct texts, each repeated") << many << 9000;
    QTest::newRow("case, blanks and other letters")
        << QStringList{"a", "A", "", " ", "a ", "\u00e9", "\u00c9", "a\u0000b", "a\u0000c", "\U0001F600"}
        << 5000;
}

// Stepping by 7 mixes the order yet reaches every text, since neither 3000 nor 10 shares a factor
// with 7: ten texts come as 0, 7, 4, 1, 8, 5, 2, 9, 6, 3 and then again. Rows one list length
// apart therefore hold the same text, which the last loop relies on.
void tst_RowReader::sharedTextsReadBackExactly()
{
    QFETCH(QStringList, texts);
    QFETCH(int, rows);
    TempCatalogue catalogue;
    auto connection = catalogue.connect();
    connection->execute("create table tblNames (name TEXT)");
    connection->inTransaction([&] {
        for (int i = 0; i < rows; ++i)
            connection->execute("insert into tblNames values (?)", {texts[(i * 7) % texts.size()]});
    });
    RowReader reader(*connection, "select name from tblNames order by rowid");
    std::vector<QString> read;
    for (int row = 0; reader.next(); ++row) {
        read.push_back(reader.sharedValue(0).toString());
        QCOMPARE(read.back(), texts[(row * 7) % texts.size()]);
    }
    QCOMPARE(int(read.size()), rows);
    // Equal texts are one text.
    for (size_t i = size_t(texts.size()); i < read.size(); ++i)
        QCOMPARE(read[i].constData(), read[i - size_t(texts.size())].constData());
}

// Titles on each of their book's labels: more distinct texts than a column's table holds, each
// repeated on the rows that follow it. Every value reads back, and repeats stay one text.
void tst_RowReader::moreDistinctTextsThanATableHoldsStillShareTheirRepeats()
{
    TempCatalogue catalogue;
    auto connection = catalogue.connect();
    constexpr int texts = 70000;
    // The rows are made without a table: i runs from 0 to 209999, and whole-number division by 3
    // gives each of the 70000 titles to three rows in turn, rows 0 to 2 being Title 0.
    RowReader reader(
        *connection,
        QStringLiteral("with recursive n(i) as (select 0 union all select i + 1 from n where i < %1)"
                       " select 'Title ' || (i / 3) from n")
            .arg(texts * 3 - 1));
    // Keeps the text of the row before alive, so its memory cannot be used again while the next
    // one is compared with it.
    QString previous;
    int row = 0;
    for (; reader.next(); ++row) {
        const QString text = reader.sharedValue(0).toString();
        QCOMPARE(text, QStringLiteral("Title %1").arg(row / 3));
        if (row % 3 != 0)
            QCOMPARE(text.constData(), previous.constData());
        previous = text;
    }
    QCOMPARE(row, texts * 3);
}

// The smallest 64-bit number has no positive counterpart, so SQLite's abs raises an error on it.
// Returning false there would make a broken read look like a complete one of a single row.
void tst_RowReader::aStepThatFailsIsAnErrorNotTheEnd()
{
    TempCatalogue catalogue;
    auto connection = catalogue.connect();
    // The second row overflows while it is stepped to, after a good first row.
    RowReader reader(*connection, "select 1 union all select abs(-9223372036854775807 - 1)");
    QVERIFY(reader.next());
    QVERIFY_THROWS_EXCEPTION(DbError, reader.next());
}

void tst_RowReader::aRecordsetWhoseReadFailsStaysClosed()
{
    TempCatalogue catalogue;
    auto connection = catalogue.connect();
    // Creating the view does not run its select, so the error first appears when the recordset
    // reads it.
    connection->execute(
        "create view qryBroken as select 1 as a union all select abs(-9223372036854775807 - 1)");
    Recordset rows;
    QVERIFY_THROWS_EXCEPTION(DbError, rows.open("qryBroken", *connection));
    // The first row could be read, yet it must not remain: a caller who catches the error finds a
    // closed recordset, not a partial one.
    QVERIFY(!rows.isOpen());
    QCOMPARE(rows.recordCount(), 0);
}

QTEST_GUILESS_MAIN(tst_RowReader)
#include "tst_rowreader.moc"
