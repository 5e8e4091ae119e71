// The catalogue store: relationships, keys, types, case rules and the classic dialect.
#include "TestSupport.h"
#include "catalogue/CatalogueGenerator.h"
#include "catalogue/ScreenStatements.h"
#include "report/ReportDocument.h"
#include "store/DataEnvironment.h"
#include "store/Money.h"
#include "store/Recordset.h"
#include "store/SqlDialect.h"

#include "store/CurrentCatalogue.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

using TestSupport::TempCatalogue;

// Checks the catalogue store by running statements against throwaway catalogues and reading the
// results back. A test that needs a catalogue builds its own TempCatalogue, fills it through the
// helper calls, acts through a Connection or a deTomekeep environment, and then queries the stored
// rows, so tests share no data and may run in any order. Slots whose names end in _data fill a
// table of named rows, and Qt Test calls the slot of the same name once per row, where QFETCH
// picks up the columns.
class tst_store final : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { TestSupport::initEnvironment(); }

    void newCatalogueHoldsControlRowAndUnknownPublisher()
    {
        TempCatalogue catalogue;
        QCOMPARE(catalogue.scalar("select count(*) from tblCatalogueControl").toInt(), 1);
        QCOMPARE(catalogue.scalar("select CatalogueName from tblCatalogueControl").toString(),
                 QStringLiteral("Test Catalogue"));
        QCOMPARE(catalogue.scalar("select PublisherName from tblPublisher").toString(),
                 QStringLiteral("UnKnown"));
        // A count gives a row even when the stored query holds nothing, so a valid value shows
        // that the query exists and runs, not that it has rows. The query name is passed as the
        // failure message to tell which one broke.
        for (const char* query : {"qryBookLabel01", "qryBookLabels", "qryReport01", "qryReport02",
                                  "qryReport03", "qryTopicDescForRep3"})
            QVERIFY2(catalogue.scalar(QStringLiteral("select count(*) from `%1`").arg(query)).isValid(),
                     query);
    }

    // The deletions have no where clause; the test stores one book, one author and one topic, so
    // emptying the table removes exactly the parent of the links.
    void deletingBookAuthorOrTopicRemovesItsLinks_data()
    {
        QTest::addColumn<QString>("deletion");
        QTest::newRow("book") << "delete from tblBook";
        QTest::newRow("author") << "delete from tblAuthor";
        QTest::newRow("topic") << "delete from tblTopic";
    }
    void deletingBookAuthorOrTopicRemovesItsLinks()
    {
        QFETCH(QString, deletion);
        TempCatalogue catalogue;
        const int book = catalogue.addBook("Emma");
        const int author = catalogue.addAuthor("Jane", "Austen");
        const int topic = catalogue.addTopic("Fiction");
        catalogue.exec("insert into tblBookAuthor (BookID, AuthorID) values (?, ?)", {book, author});
        catalogue.exec("insert into tblBookTopic (BookID, TopicID) values (?, ?)", {book, topic});
        catalogue.exec(deletion);
        const int authorLinks = catalogue.scalar("select count(*) from tblBookAuthor").toInt();
        const int topicLinks = catalogue.scalar("select count(*) from tblBookTopic").toInt();
        // Deleting the book must clear both link tables; counts cannot be negative, so a sum of 0
        // proves both empty. Deleting the author or the topic must clear only its own link and
        // leave the other at 1, which shows that the removal does not spread too far.
        if (deletion.contains("tblBook"))
            QCOMPARE(authorLinks + topicLinks, 0);
        else if (deletion.contains("tblAuthor"))
            QVERIFY(authorLinks == 0 && topicLinks == 1);
        else
            QVERIFY(authorLinks == 1 && topicLinks == 0);
    }

    void publisherInUseIsRefusedWith3200()
    {
        TempCatalogue catalogue;
        const int publisher = catalogue.addPublisher("Macmillan");
        const int book = catalogue.addBook("Emma");
        catalogue.exec("update tblBook set BookPublisherId = ? where BookID = ?", {publisher, book});
        auto connection = catalogue.connect();
        // QFAIL and QCOMPARE return from the test function when they fail, so the counts after the
        // catch block are reached only when the deletion was refused with the expected number.
        try {
            connection->execute("delete from tblPublisher where PublisherID = ?", {publisher});
            QFAIL("the publisher of a book was deleted");
        } catch (const DbError& e) {
            QCOMPARE(e.number, int(DbError::RelatedRecords));
            // The number has to be readable from the connection after the throw as well as from
            // the exception itself.
            QCOMPARE(connection->lastErrorNumber(), int(DbError::RelatedRecords));
        }
        // Counts by key, because a new catalogue already holds the UnKnown publisher and a plain
        // count would include it.
        QCOMPARE(
            catalogue.scalar("select count(*) from tblPublisher where PublisherID = ?", {publisher}).toInt(),
            1);
        QCOMPARE(catalogue.scalar("select count(*) from tblBook").toInt(), 1);
    }

    void duplicateLinkPairIsRefusedWith3022()
    {
        TempCatalogue catalogue;
        const int book = catalogue.addBook("Emma");
        const int author = catalogue.addAuthor("Jane", "Austen");
        auto connection = catalogue.connect();
        // The values are put into the statement text instead of being bound, and authorID is spelt
        // in another letter case than elsewhere, so the same text can be run twice unchanged.
        const QString link = QStringLiteral("Insert into tblBookAuthor (BookID,authorID) values (%1,%2)")
                                 .arg(book)
                                 .arg(author);
        // The first insert stands outside the try block: if it were refused, the exception would
        // fail the test instead of passing for the expected duplicate error.
        connection->execute(link);
        try {
            connection->execute(link);
            QFAIL("a duplicate link was stored");
        } catch (const DbError& e) {
            QCOMPARE(e.number, int(DbError::DuplicateKey));
        }
        QCOMPARE(catalogue.scalar("select count(*) from tblBookAuthor").toInt(), 1);
    }

    void typeWrongValuesAreRefused_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::newRow("text in money") << "update tblBook set BookPrice = 'cheap'";
        // The text starts with digits, so a store that converted the leading part would keep 18
        // instead of refusing the value.
        QTest::newRow("text in year") << "update tblBook set BookWhenPublished = '18x1'";
        QTest::newRow("text in pages") << "update tblBook set BookPagesText = 'many'";
        QTest::newRow("flag out of range") << "update tblBook set Book1stEd = 2";
        QTest::newRow("text in link") << "insert into tblBookTopic (BookID, TopicID) values ('a', 'b')";
    }
    void typeWrongValuesAreRefused()
    {
        QFETCH(QString, statement);
        TempCatalogue catalogue;
        // The price and year are given known values so that the checks below can tell a refused
        // update from one that changed the row before failing.
        catalogue.addBook("Emma", 9.99, 1816);
        auto connection = catalogue.connect();
        QVERIFY_THROWS_EXCEPTION(DbError, connection->execute(statement));
        QCOMPARE(catalogue.scalar("select BookPrice from tblBook").toDouble(), 9.99);
        QCOMPARE(catalogue.scalar("select BookWhenPublished from tblBook").toInt(), 1816);
    }

    void moneyKeepsFourDecimals()
    {
        TempCatalogue catalogue;
        catalogue.addBook("Emma", 9.99);
        // 9.99 * 0.85 is 8.4915, which needs all four decimals; rounding to two would give 8.49.
        // The column is also spelt in two letter cases within one statement.
        catalogue.exec("update tblBook set bookPrice = bookprice * 0.85");
        QCOMPARE(catalogue.scalar("select BookPrice from tblBook").toDouble(), 8.4915);
        // The digits after the fourth decimal are 67, so the stored value rounds up from 1.2345 to
        // 1.2346; cutting it off would leave 1.2345.
        catalogue.exec("update tblBook set BookPrice = 1.234567");
        QCOMPARE(catalogue.scalar("select BookPrice from tblBook").toDouble(), 1.2346);
    }

    void namesAndTextIgnoreLetterCase()
    {
        TempCatalogue catalogue;
        catalogue.addBook("beta");
        catalogue.addBook("Alpha");
        catalogue.addBook("GAMMA");
        auto connection = catalogue.connect();
        QSqlQuery rows = connection->select("SELECT bookdescription FROM TBLBOOK ORDER BY BookDescription");
        QStringList titles;
        while (rows.next())
            titles << rows.value(0).toString();
        // Ordering by character code would put capitals first and give Alpha, GAMMA, beta; only an
        // order that ignores case puts beta in the middle.
        QCOMPARE(titles, QStringList({"Alpha", "beta", "GAMMA"}));
        QCOMPARE(catalogue.scalar("select count(*) from tblbook where BOOKDESCRIPTION = 'alpha'").toInt(), 1);
    }

    void dialectRewritesJoinsOfText_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("expected");
        // The second author is stored without a first name, and the join must still give the text
        // before it, 'Eliot ,  ', rather than lose the whole value.
        QTest::newRow("author lookup") << "select authorid,authorsurname & ' ,  ' & authorfirstname from "
                                          "tblauthor order by authorsurname"
                                       << "Austen ,  Jane|Eliot ,  ";
        // Sorting by the first column uses the joined text, so ' Eliot' with its leading space
        // comes before 'Jane Austen', although J follows E anyway.
        QTest::newRow("tree name")
            << "select tblAuthor.AuthorFirstName & ' ' & tblAuthor.AuthorSurName as AuthorName "
               "from tblAuthor order by 1"
            << " Eliot|Jane Austen";
        // An ampersand inside quotes is text and must stay, while the one between the literals
        // joins them; the doubled quote inside the second literal comes out as a single one.
        QTest::newRow("quote and ampersand in literal")
            << "select 'Hard Back & DW' & ' O''Brien' from tblAuthor where AuthorID = 1"
            << "Hard Back & DW O'Brien";
        QTest::newRow("stored query in back-quotes") << "select count(*) from `qryReport01`"
                                                     << "0";
        // The bracketed comparison holds for one of the two authors, so the count is 1 only if
        // True equals the value that a comparison yields.
        QTest::newRow("true and false") << "select count(*) from tblAuthor where (AuthorID = 1) = True"
                                        << "1";
    }
    void dialectRewritesJoinsOfText()
    {
        QFETCH(QString, statement);
        QFETCH(QString, expected);
        TempCatalogue catalogue;
        catalogue.addAuthor("Jane", "Austen");
        catalogue.exec("insert into tblAuthor (AuthorSurname) values ('Eliot')");
        auto connection = catalogue.connect();
        QSqlQuery rows = connection->select(statement);
        QStringList values;
        // Takes the last column of the row, since the author lookup returns the key first and the
        // joined text second, while the other statements return a single column.
        while (rows.next())
            values << rows.value(rows.record().count() - 1).toString();
        QCOMPARE(values.join('|'), expected);
    }

    // The expected counts follow from the rows the test stores: three books, two authors, two
    // topics, and Emma alone in the hit list. Statements that end where a key belongs get "1"
    // appended, which is Emma, the first book added.
    void statementsOfTheScreensRun_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<int>("rows");
        QTest::newRow("book screen") << QString(ScreenStatements::books) << 3;
        QTest::newRow("book lookup") << QString(ScreenStatements::bookLookup) << 3;
        QTest::newRow("filtered lookup") << QString(ScreenStatements::hitListLookup) << 1;
        QTest::newRow("filtered books") << QString(ScreenStatements::hitListBooks) << 1;
        QTest::newRow("topic links") << ScreenStatements::topicsOfBook + QString("1") << 1;
        QTest::newRow("author links") << ScreenStatements::authorsOfBook + QString("1") << 2;
        QTest::newRow("author lookup") << QString(ScreenStatements::authorLookup) << 2;
        QTest::newRow("topic lookup") << QString(ScreenStatements::topicLookup) << 2;
        // Of the prices 9.99, 10.20 and 2.50, the first two lie between 5 and 20. The next row
        // expects '%MARCH%' to find Middlemarch, so like has to ignore letter case.
        QTest::newRow("price range")
            << "select distinct tblBook.BookID from tblBook where BookPrice between 5 and 20" << 2;
        QTest::newRow("like") << "select BookID from tblBook where BookDescription like '%MARCH%'" << 1;
        QTest::newRow("statistics") << QString(ScreenStatements::statistics) << 1;
        QTest::newRow("one label") << ScreenStatements::oneLabel + QString("1") << 2;
        QTest::newRow("topic tree") << QString(ScreenStatements::topicTree) << 2;
    }
    void statementsOfTheScreensRun()
    {
        QFETCH(QString, statement);
        QFETCH(int, rows);
        TempCatalogue catalogue;
        const int emma = catalogue.addBook("Emma", 9.99);
        catalogue.addBook("Middlemarch", 10.20);
        catalogue.addBook("Persuasion", 2.50);
        const int a1 = catalogue.addAuthor("Jane", "Austen");
        const int a2 = catalogue.addAuthor("Cassandra", "Austen");
        const int topic = catalogue.addTopic("Fiction");
        // A second topic with the same name is accepted and counted on its own, which is why the
        // topic lookup expects 2 rows.
        catalogue.addTopic("Fiction");
        catalogue.exec("insert into tblBookAuthor values (?, ?), (?, ?)", {emma, a1, emma, a2});
        // The literal 2 is the key of Middlemarch, the second book added, so the books must be
        // added in this order. With no column list, the values follow the order of the table's
        // columns.
        catalogue.exec("insert into tblBookTopic values (?, ?), (2, ?)", {emma, topic, topic});
        catalogue.exec("insert into tblCriteriaHits (BookID) values (?)", {emma});
        auto connection = catalogue.connect();
        QSqlQuery query = connection->select(statement);
        // Rows are counted by stepping through them, because QSqlQuery::size() returns -1 when the
        // driver cannot report a size.
        int count = 0;
        while (query.next())
            ++count;
        QCOMPARE(count, rows);
    }

    void moneyParsesWhatUsersType_data()
    {
        QTest::addColumn<QString>("text");
        // The amount is a QVariant so that an invalid one can stand for text that must be refused;
        // a plain number would have no value free for that.
        QTest::addColumn<QVariant>("amount");
        QTest::newRow("plain") << "12.5" << QVariant(12.5);
        QTest::newRow("currency and grouping") << "£1,234.50" << QVariant(1234.5);
        QTest::newRow("whole") << "7" << QVariant(7.0);
        QTest::newRow("letters") << "12a" << QVariant();
        QTest::newRow("two points") << "1.2.3" << QVariant();
        // Commas are accepted only where they split off thousands: '1,234.50' parses, but '1,2,3'
        // must not be read as 123.
        QTest::newRow("misplaced grouping") << "1,2,3" << QVariant();
        QTest::newRow("lone point") << "." << QVariant();
    }
    void moneyParsesWhatUsersType()
    {
        QFETCH(QString, text);
        QFETCH(QVariant, amount);
        const std::optional<double> parsed = Money::parse(text);
        QCOMPARE(parsed.has_value(), amount.isValid());
        if (parsed)
            QCOMPARE(*parsed, amount.toDouble());
    }

    // Where the locale names no currency the pound is shown, in the screens and the reports.
    void currencyFollowsLocaleOrFallsBackToPound_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("reportFormat");
        QTest::newRow("C") << QLocale::c() << QStringLiteral("£1,234.50") << QStringLiteral("£###,##0.00");
        QTest::newRow("United Kingdom") << QLocale(QLocale::English, QLocale::UnitedKingdom)
                                        << QStringLiteral("£1,234.50") << QStringLiteral("£###,##0.00");
        QTest::newRow("United States") << QLocale(QLocale::English, QLocale::UnitedStates)
                                       << QStringLiteral("$1,234.50") << QStringLiteral("$###,##0.00");
        // The shown amount follows German order and separators with a no-break space before the
        // sign, while the report format keeps the sign in front and the same digit pattern as for
        // the other locales.
        QTest::newRow("Germany") << QLocale(QLocale::German, QLocale::Germany)
                                 << QStringLiteral("1.234,50\u00a0€") << QStringLiteral("€###,##0.00");
    }
    void currencyFollowsLocaleOrFallsBackToPound()
    {
        QFETCH(QLocale, locale);
        QFETCH(QString, amount);
        QFETCH(QString, reportFormat);
        // A default-constructed QLocale is a copy of the current default. It is put back before
        // the first comparison, since a failing QCOMPARE returns at once and would leave later
        // tests with the wrong locale. Parsing happens while the tested locale is still the
        // default.
        const QLocale previous;
        QLocale::setDefault(locale);
        const QString shown = Money::toCurrency(1234.5);
        const std::optional<double> readBack = Money::parse(shown);
        QLocale::setDefault(previous);
        QCOMPARE(shown, amount);
        QCOMPARE(CurrentCatalogue::reportMoneyFormatFor(locale), reportFormat);
        QVERIFY(readBack.has_value());
        QCOMPARE(*readBack, 1234.5);
    }

    void notACatalogueIsRefusedOnOpen()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("Tomekeep2000.mdb");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("This is a letter, not a catalogue.\n");
        // Closing the file flushes the text to disk before the connection tries to open it.
        file.close();
        Connection connection(CurrentCatalogue::connectionStringFor(path));
        try {
            connection.open();
            QFAIL("a text file opened as a catalogue");
        } catch (const DbError& e) {
            QCOMPARE(e.number, int(DbError::InvalidFormat));
        }
        QVERIFY(!connection.isOpen());
        Connection missing(CurrentCatalogue::connectionStringFor(dir.filePath("none.mdb")));
        QVERIFY_THROWS_EXCEPTION(DbError, missing.open());
        // Opening a path that does not exist must fail without leaving a new empty file behind.
        QVERIFY(!QFile::exists(dir.filePath("none.mdb")));
    }

    void bookDetailsJoinsChildRowsInMemory()
    {
        TempCatalogue catalogue;
        const int emma = catalogue.addBook("Emma");
        const int lonely = catalogue.addBook("Lonely");
        const int a1 = catalogue.addAuthor("Jane", "Austen");
        const int a2 = catalogue.addAuthor("Cassandra", "Austen");
        catalogue.exec("insert into tblBookAuthor values (?, ?), (?, ?)", {emma, a1, emma, a2});
        deTomekeep environment;
        environment.setConnectionString("Tomekeep", catalogue.connectionString());
        const RowSet books = environment.bookDetails();
        QCOMPARE(int(books.rows.size()), 2);
        QCOMPARE(books.value(0, "BookID").toInt(), emma);
        QCOMPARE(int(books.child(0, "AuthorDetails")->rows.size()), 2);
        // A book with no authors still has its child set, with no rows in it. The book was given
        // no publisher, yet its publisher row is UnKnown.
        QCOMPARE(int(books.child(1, "AuthorDetails")->rows.size()), 0);
        QCOMPARE(books.child(1, "PublisherDetails")->value(0, "PublisherName").toString(),
                 QStringLiteral("UnKnown"));
        QCOMPARE(books.value(1, "BookID").toInt(), lonely);
    }

    void commandRowsAreTheRowsItsRecordsetReads_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("listing by title") << "cmdReport1";
        QTest::newRow("listing by author") << "cmdReport2";
    }

    void commandRowsAreTheRowsItsRecordsetReads()
    {
        QFETCH(QString, command);
        TempCatalogue catalogue;
        auto connection = catalogue.connect();
        CatalogueGenerator::Size size{200};
        size.topicsPerBook = 3;
        CatalogueGenerator::generate(*connection, size);
        deTomekeep environment;
        // The environment knows several connections by name; all are pointed at the same catalogue
        // so that either command reads the generated data.
        for (const QString& name : deTomekeep::connectionNames())
            environment.setConnectionString(name, catalogue.connectionString());
        const RowSet read = environment.commandRows(command);
        const RowSet expected = Report::rowSetOf(environment.command(command));
        // Guards against a comparison that passes because both sides are empty.
        QVERIFY(expected.rows.size() >= 200);
        QCOMPARE(read.columns, expected.columns);
        QCOMPARE(read.rows.size(), expected.rows.size());
        QVERIFY(read.children.empty());
        for (size_t r = 0; r < expected.rows.size(); ++r) {
            QCOMPARE(read.rows[r].size(), expected.rows[r].size());
            for (int c = 0; c < expected.rows[r].size(); ++c) {
                // Type and null state are compared apart from the value, because QVariant equality
                // converts between number types and would accept the whole number 1 for a real
                // 1.0.
                QCOMPARE(read.rows[r][c].metaType(), expected.rows[r][c].metaType());
                QCOMPARE(read.rows[r][c].isNull(), expected.rows[r][c].isNull());
                QCOMPARE(read.rows[r][c], expected.rows[r][c]);
            }
        }
        QVERIFY_THROWS_EXCEPTION(DbError, environment.commandRows(QStringLiteral("cmdReport9")));
    }

    void topicGroupsHoldEachClassifiedBookLine()
    {
        TempCatalogue catalogue;
        const int emma = catalogue.addBook("Emma", 9.99);
        const int hobbit = catalogue.addBook("The Hobbit", 20);
        const int fiction = catalogue.addTopic("Fiction");
        const int children = catalogue.addTopic("Children's Books");
        catalogue.exec("insert into tblBookTopic values (?, ?), (?, ?), (?, ?)",
                       {emma, fiction, hobbit, fiction, hobbit, children});
        deTomekeep environment;
        environment.setConnectionString("Report1Conn", catalogue.connectionString());
        const RowSet groups = environment.byTopicDescription();
        QCOMPARE(int(groups.rows.size()), 2);
        // Groups come in order of topic name, so Children's Books is row 0 and Fiction row 1. The
        // Hobbit has two topics and must appear under both; the rows nest three deep, from topic
        // to book to book line.
        QCOMPARE(groups.value(0, "TopicDescription").toString(), QStringLiteral("Children's Books"));
        const RowSet* fictionBooks = groups.child(1, "cmdReport3");
        QCOMPARE(int(fictionBooks->rows.size()), 2);
        QCOMPARE(fictionBooks->child(0, "cmdReport3Sub")->value(0, "BookDets1").toString(),
                 QStringLiteral("Emma"));
    }
};

// This main creates a QCoreApplication without a GUI, so tests added here must not create widgets.
// The moc file is included below because the Q_OBJECT class is declared in a source file.
QTEST_GUILESS_MAIN(tst_store)
#include "tst_store.moc"
