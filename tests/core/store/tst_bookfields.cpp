// The book fields' descriptions: the ISBN's forms and checks, and a description table that the
// schema, the shape check and the CSV follow.

#include "TestSupport.h"
#include "catalogue/Isbn.h"
#include "exchange/BookCsv.h"
#include "exchange/Csv.h"
#include "store/BookFields.h"
#include "store/CatalogueShape.h"
#include "store/Connection.h"
#include "store/DbError.h"
#include "store/Schema.h"

#include <QDir>
#include <QFile>
#include <QtTest>

using TestSupport::TempCatalogue;

class tst_bookfields final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::initEnvironment(); }

    void isbnForms_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored"); // empty: refused
        QTest::addColumn<QString>("isbn13");
        QTest::addColumn<QString>("isbn10");
        QTest::addColumn<QString>("problem"); // a word the message holds
        QTest::newRow("ISBN-10 with hyphens") << "0-306-40615-2"
                                              << "0306406152"
                                              << "9780306406157"
                                              << "0306406152"
                                              << "";
        QTest::newRow("ISBN-13 with hyphens") << "978-0-306-40615-7"
                                              << "9780306406157"
                                              << "9780306406157"
                                              << "0306406152"
                                              << "";
        QTest::newRow("check digit X, lower case") << "0-8044-2957-x"
                                                   << "080442957X"
                                                   << "9780804429573"
                                                   << "080442957X"
                                                   << "";
        QTest::newRow("blanks and the word ISBN") << " ISBN 0 306 40615 2 "
                                                  << "0306406152"
                                                  << "9780306406157"
                                                  << "0306406152"
                                                  << "";
        QTest::newRow("spreadsheet quoting") << "=\"9780306406157\""
                                             << "9780306406157"
                                             << "9780306406157"
                                             << "0306406152"
                                             << "";
        QTest::newRow("979 has no ISBN-10") << "979-10-90636-07-1"
                                            << "9791090636071"
                                            << "9791090636071"
                                            << ""
                                            << "";
        QTest::newRow("wrong ISBN-10 check digit") << "0-306-40615-3"
                                                   << ""
                                                   << ""
                                                   << ""
                                                   << "end in 2";
        QTest::newRow("wrong ISBN-13 check digit") << "9780306406158"
                                                   << ""
                                                   << ""
                                                   << ""
                                                   << "end in 7";
        QTest::newRow("too short") << "030640615"
                                   << ""
                                   << ""
                                   << ""
                                   << "9 digits";
        QTest::newRow("not a book's EAN") << "4006381333931"
                                          << ""
                                          << ""
                                          << ""
                                          << "978 or 979";
        QTest::newRow("letters") << "03064O6152"
                                 << ""
                                 << ""
                                 << ""
                                 << "digits";
    }
    void isbnForms()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QFETCH(QString, isbn13);
        QFETCH(QString, isbn10);
        QFETCH(QString, problem);
        QCOMPARE(Isbn::isValid(typed), !stored.isEmpty());
        if (stored.isEmpty()) {
            QVERIFY2(Isbn::problem(typed).contains(problem), qPrintable(Isbn::problem(typed)));
            QCOMPARE(Isbn::storedForms(typed), QStringList{Isbn::compact(typed)});
            return;
        }
        QCOMPARE(Isbn::problem(typed), QString());
        QCOMPARE(Isbn::compact(typed), stored);
        QCOMPARE(Isbn::toIsbn13(typed), isbn13);
        QCOMPARE(Isbn::toIsbn10(typed), isbn10);
        // Either form finds the other.
        QVERIFY(Isbn::storedForms(isbn13).contains(stored));
        if (!isbn10.isEmpty())
            QVERIFY(Isbn::storedForms(isbn10).contains(stored));
    }

    // Every column of tblBook is described, in the table's order, once.
    void everyColumnIsDescribedOnce()
    {
        TempCatalogue catalogue;
        QStringList stored;
        const auto connection = catalogue.connect();
        QSqlQuery info = connection->select(QStringLiteral("select name from pragma_table_info('tblBook')"));
        while (info.next())
            stored << info.value(0).toString();
        QCOMPARE(BookFields::columns(BookFields::builtIn()), stored);
        // The books CSV's own columns are the first ones' headers, in their order.
        QCOMPARE(
            BookCsv::header().mid(0, BookCsv::ColumnCount),
            (QStringList{"BookID",          "Title",     "Authors",   "Topics",      "Publisher",
                         "Publisher Place", "Cover",     "Condition", "Price",       "Sell Price",
                         "Published",       "Purchased", "Sold",      "Pages",       "Introduction Pages",
                         "Illustrations",   "Plans",     "Maps",      "Illustrated", "First Edition",
                         "Bibliography",    "Notes"}));
        for (const BookFields::Field& field : BookFields::added(BookFields::builtIn())) {
            QVERIFY2(field.olderFilesMayLack, qPrintable(field.column));
            QVERIFY(BookCsv::header().contains(field.csvHeader));
        }
    }

    // A field added to a description table: the table's statement declares it, the shape check
    // asks for it, and the books CSV writes it.
    void aFieldAddedToTheTableIsFollowed()
    {
        BookFields::Table table = BookFields::builtIn();
        BookFields::Field shelfMark;
        shelfMark.column = QStringLiteral("BookShelfMark");
        shelfMark.kind = BookFields::Kind::Text;
        shelfMark.since = Schema::currentVersion + 1;
        shelfMark.csvHeader = QStringLiteral("Shelf Mark");
        shelfMark.caption = QStringLiteral("Shelf Mark");
        shelfMark.olderFilesMayLack = true;
        table << shelfMark;

        QVERIFY(
            BookFields::createTable(table, shelfMark.since).contains("BookShelfMark TEXT COLLATE NOCASE"));
        QVERIFY(!BookFields::createTable(table, Schema::currentVersion).contains("BookShelfMark"));

        TempCatalogue catalogue;
        {
            const auto connection = catalogue.connect();
            try {
                CatalogueShape::checkShape(*connection, CatalogueShape::tables(table));
                QFAIL("a catalogue without the column passed");
            } catch (const DbError& error) {
                QVERIFY2(error.description.contains("tblBook.BookShelfMark"), qPrintable(error.description));
            }
        }
        catalogue.exec(QStringLiteral("ALTER TABLE tblBook ADD COLUMN ") + BookFields::definition(shelfMark));
        catalogue.exec(QStringLiteral("insert into tblBook (BookDescription, BookPublisherId, BookShelfMark)"
                                      " values ('Kim', 1, 'K.3.ii')"));
        const auto connection = catalogue.connect();
        CatalogueShape::checkShape(*connection, CatalogueShape::tables(table));

        const QString path = QDir(catalogue.folder()).filePath(QStringLiteral("books.csv"));
        QString error;
        QVERIFY2(BookCsv::write(*connection, path, &error, table), qPrintable(error));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const Csv::Table written = Csv::parse(Csv::decode(file.readAll()));
        QCOMPARE(written.records[0].texts().last(), QStringLiteral("Shelf Mark"));
        QCOMPARE(written.records[1].texts().last(), QStringLiteral("K.3.ii"));
        QCOMPARE(written.records[1].texts().size(), BookCsv::header(table).size());
    }
};

QTEST_GUILESS_MAIN(tst_bookfields)
#include "tst_bookfields.moc"
