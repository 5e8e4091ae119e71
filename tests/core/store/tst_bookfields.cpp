// The book fields' descriptions: the ISBN's forms and checks, and a description table that the
// schema, the shape check and the CSV follow.

#include "TestSupport.h"
#include "catalogue/Isbn.h"
#include "exchange/BookCsv.h"
#include "exchange/BookImport.h"
#include "exchange/CatalogueCsv.h"
#include "exchange/Csv.h"
#include "store/BookFields.h"
#include "store/CatalogueShape.h"
#include "store/Connection.h"
#include "store/DbError.h"
#include "store/OwnFields.h"
#include "store/Schema.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QtTest>

using TestSupport::TempCatalogue;

// Qt Test calls the private slots in the order they stand, each once, or once per row where a slot
// of the same name ending in _data fills a table first. The ISBN tests work on plain text; each of
// the others builds temporary catalogues of its own, so none depends on what another has written.
class tst_bookfields final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::initEnvironment(); }

    void isbnForms_data()
    {
        // An empty `stored` chooses the branch isbnForms takes. Such a row is a refusal, whose
        // isbn13 and isbn10 are not looked at; for an accepted number the problem column is not
        // looked at.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored"); // empty: refused
        QTest::addColumn<QString>("isbn13");
        QTest::addColumn<QString>("isbn10");
        QTest::addColumn<QString>("problem"); // a word the message holds
        // Weighted 10 down to 1 the digits add up to 132, which is 12 times 11, so the check digit
        // 2 is right. The ISBN-13 puts 978 in front and needs a new check digit: weighted 1, 3, 1,
        // 3 and so on, its first twelve digits add up to 93, and 7 brings that to 100.
        QTest::newRow("ISBN-10 with hyphens") << "0-306-40615-2"
                                              << "0306406152"
                                              << "9780306406157"
                                              << "0306406152"
                                              << "";
        // The same number as above, but stored with thirteen digits: the form typed is the form
        // kept, and neither is turned into the other on the way in.
        QTest::newRow("ISBN-13 with hyphens") << "978-0-306-40615-7"
                                              << "9780306406157"
                                              << "9780306406157"
                                              << "0306406152"
                                              << "";
        // X counts as 10: the first nine digits weigh 199, and 199 + 10 is 209, or 19 times 11. It
        // is stored in upper case, so that one number does not end up in two spellings.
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
        // A spreadsheet formula of this shape keeps a long number as text; the equals sign and the
        // quotes have to go before the digits are counted.
        QTest::newRow("spreadsheet quoting") << "=\"9780306406157\""
                                             << "9780306406157"
                                             << "9780306406157"
                                             << "0306406152"
                                             << "";
        // An ISBN-10 has no room for its prefix and is read as a 978 number, so a 979 number cut
        // to ten digits would name something else. The empty isbn10 also makes isbnForms skip its
        // last lookup.
        QTest::newRow("979 has no ISBN-10") << "979-10-90636-07-1"
                                            << "9791090636071"
                                            << "9791090636071"
                                            << ""
                                            << "";
        // The message has to name the digit that would fit, here the 2 of the first row, and not
        // just say that the number is wrong.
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
        // The check digit is right for an EAN: the weighted sum is 89, and 1 makes it 90. Just the
        // prefix 400 rules the number out, so a check of the last digit alone would let it
        // through.
        QTest::newRow("not a book's EAN") << "4006381333931"
                                          << ""
                                          << ""
                                          << ""
                                          << "978 or 979";
        // The sixth character is the letter O, not a zero. With ten characters the text has the
        // length of an ISBN-10, so a test of the length would not catch it.
        QTest::newRow("letters") << "03064O6152"
                                 << ""
                                 << ""
                                 << ""
                                 << "digits";
        // Not a count of digits where there are other characters.
        QTest::newRow("a word") << "Signed"
                                << ""
                                << ""
                                << ""
                                << "The ISBN Signed holds characters other than digits.";
    }
    void isbnForms()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QFETCH(QString, isbn13);
        QFETCH(QString, isbn10);
        QFETCH(QString, problem);
        // Validity and the stored form must agree in both directions, so this one comparison
        // serves accepted and refused rows alike.
        QCOMPARE(Isbn::isValid(typed), !stored.isEmpty());
        if (stored.isEmpty()) {
            // Compared by a part of the message, so that its wording may change around the word
            // that matters.
            QVERIFY2(Isbn::problem(typed).contains(problem), qPrintable(Isbn::problem(typed)));
            // Text that is no ISBN still gives one form to look for, its compact one, and not an
            // empty list. A number kept with a wrong check digit can therefore still be searched
            // for as it stands.
            QCOMPARE(Isbn::storedForms(typed), QStringList{Isbn::compact(typed)});
            return;
        }
        // No problem is reported as an empty string; callers can take any text here as a reason
        // for refusal.
        QCOMPARE(Isbn::problem(typed), QString());
        QCOMPARE(Isbn::compact(typed), stored);
        QCOMPARE(Isbn::toIsbn13(typed), isbn13);
        QCOMPARE(Isbn::toIsbn10(typed), isbn10);
        // Either form finds the other.
        QVERIFY(Isbn::storedForms(isbn13).contains(stored));
        if (!isbn10.isEmpty())
            QVERIFY(Isbn::storedForms(isbn10).contains(stored));
    }

    // An ISBN is shown with hyphens where the agency's ranges end its parts; a number of a range
    // the table does not know, or no ISBN at all, as it was given.
    void isbnGrouped_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        // The parts are 978, 0, 306, 40615 and 7. With a one-digit group, registrant and title
        // share eight digits, here three and five; the five-digit registrant below leaves three
        // for the title. Where the cut falls depends on the ranges, not on the length of the
        // number.
        QTest::newRow("English, three-digit registrant") << "9780306406157"
                                                         << "978-0-306-40615-7";
        QTest::newRow("its ISBN-10") << "0306406152"
                                     << "0-306-40615-2";
        QTest::newRow("ISBN-10 ending in X") << "080442957X"
                                             << "0-8044-2957-X";
        QTest::newRow("English, five-digit registrant") << "9781843560289"
                                                        << "978-1-84356-028-9";
        QTest::newRow("German, two-digit registrant") << "9783161484100"
                                                      << "978-3-16-148410-0";
        QTest::newRow("979, French") << "9791090636071"
                                     << "979-10-90636-07-1";
        // The group 99953 takes five digits, which leaves four for registrant and title together:
        // 838 and 2.
        QTest::newRow("five-digit group") << "9789995383824"
                                          << "978-99953-838-2-4";
        // The check digit is right (72 + 8 = 80), so it is the missing range, not a failed check,
        // that leaves the number without hyphens.
        QTest::newRow("a music number (979-0), no ISBN range") << "9790260000438"
                                                               << "9790260000438";
        // Valid by its check digit too (63 + 7 = 70); the lookup of the group has to fail quietly
        // and give the digits back.
        QTest::newRow("a group not given out") << "9786700000007"
                                               << "9786700000007";
        QTest::newRow("wrong check digit") << "9780306406158"
                                           << "9780306406158";
        QTest::newRow("empty") << ""
                               << "";
    }
    void isbnGrouped()
    {
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        QCOMPARE(Isbn::grouped(stored), shown);
        // The grouped form is the same number: it is stored, and found, as the digits were.
        QCOMPARE(Isbn::compact(Isbn::grouped(stored)), stored);
        // A loose check that the range table carries a date: a table with newer ranges passes
        // without a change here.
        QVERIFY(Isbn::rangesDate().contains(QLatin1String("20")));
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
        // The list is compared whole, so a column missing, described twice or out of order fails
        // alike. A column added to the table without a description, or the other way round, is
        // caught here.
        QCOMPARE(BookFields::columns(BookFields::builtIn()), stored);
        // The books CSV's own columns are the first ones' headers, in their order.
        QCOMPARE(
            BookCsv::header().mid(0, BookCsv::ColumnCount),
            (QStringList{"BookID",          "Title",     "Authors",   "Topics",      "Publisher",
                         "Publisher Place", "Cover",     "Condition", "Price",       "Sell Price",
                         "Published",       "Purchased", "Sold",      "Pages",       "Introduction Pages",
                         "Illustrations",   "Plans",     "Maps",      "Illustrated", "First Edition",
                         "Bibliography",    "Notes"}));
        // Files written before a field was added have no column for it, so each added field must
        // be marked as one they may lack, and must still have its header in what is written now.
        for (const BookFields::Field& field : BookFields::added(BookFields::builtIn())) {
            QVERIFY2(field.olderFilesMayLack, qPrintable(field.column));
            QVERIFY(BookCsv::header().contains(field.csvHeader));
        }
    }

    // A field added to a description table: the table's statement declares it, the shape check
    // asks for it, and the books CSV writes it.
    void aFieldAddedToTheTableIsFollowed()
    {
        // The extra field goes into this table alone, which is then handed to each function under
        // test; the built-in description is not what they are asked about.
        BookFields::Table table = BookFields::builtIn();
        BookFields::Field shelfMark;
        shelfMark.column = QStringLiteral("BookMadeInTest");
        shelfMark.kind = BookFields::Kind::Text;
        // One version past the current one, so that the statement for that version declares the
        // column while the statement for the current version leaves it out.
        shelfMark.since = Schema::currentVersion + 1;
        shelfMark.csvHeader = QStringLiteral("Made in Test");
        shelfMark.caption = QStringLiteral("Made in Test");
        shelfMark.olderFilesMayLack = true;
        table << shelfMark;

        QVERIFY(
            BookFields::createTable(table, shelfMark.since).contains("BookMadeInTest TEXT COLLATE NOCASE"));
        QVERIFY(!BookFields::createTable(table, Schema::currentVersion).contains("BookMadeInTest"));

        TempCatalogue catalogue;
        {
            // This connection ends with its block, before the column is added; the second check
            // opens a new one.
            const auto connection = catalogue.connect();
            try {
                CatalogueShape::checkShape(*connection, CatalogueShape::tables(table));
                // Reached when checkShape does not throw. Without it a check that ignored the new
                // field would pass unnoticed.
                QFAIL("a catalogue without the column passed");
            } catch (const DbError& error) {
                QVERIFY2(error.description.contains("tblBook.BookMadeInTest"), qPrintable(error.description));
            }
        }
        // The column is declared with the text the description gives, so type and collation are
        // those the shape check then expects.
        catalogue.exec(QStringLiteral("ALTER TABLE tblBook ADD COLUMN ") + BookFields::definition(shelfMark));
        catalogue.exec(QStringLiteral("insert into tblBook (BookDescription, BookPublisherId, BookMadeInTest)"
                                      " values ('Kim', 1, 'K.3.ii')"));
        const auto connection = catalogue.connect();
        CatalogueShape::checkShape(*connection, CatalogueShape::tables(table));

        const QString path = QDir(catalogue.folder()).filePath(QStringLiteral("books.csv"));
        QString error;
        QVERIFY2(BookCsv::write(*connection, path, &error, table), qPrintable(error));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const Csv::Table written = Csv::parse(Csv::decode(file.readAll()));
        // The field was appended to the table, so its header and value stand last. Record 0 is the
        // header line and record 1 the one book.
        QCOMPARE(written.records[0].texts().last(), QStringLiteral("Made in Test"));
        QCOMPARE(written.records[1].texts().last(), QStringLiteral("K.3.ii"));
        // Guards against a row that is shorter or longer than its header, which a look at the last
        // cell alone would miss.
        QCOMPARE(written.records[1].texts().size(), BookCsv::header(table).size());
    }

    // A field of one's own: a column of the books, described after the built-in fields, written
    // and read by both CSVs under its caption; renamed, moved and removed with its values.
    void fieldsOfOnesOwnFollowThroughTheCatalogue()
    {
        TempCatalogue catalogue;
        const int kim = catalogue.addBook(QStringLiteral("Kim"));
        auto connection = catalogue.connect();
        const OwnFields::Definition binder =
            OwnFields::add(*connection, QStringLiteral("Binder"), BookFields::Kind::Text);
        const OwnFields::Definition stamps =
            OwnFields::add(*connection, QStringLiteral("Stamps"), BookFields::Kind::WholeNumber);
        // Columns are numbered, not named after the caption. That is why a caption can be changed
        // later without touching the table or its values.
        QCOMPARE(binder.column, QStringLiteral("BookOwn1"));
        QCOMPARE(stamps.column, QStringLiteral("BookOwn2"));
        connection->execute(
            QStringLiteral("update tblBook set BookOwn1 = 'Zaehnsdorf', BookOwn2 = 3 where BookID = ?"),
            {kim});
        BookFields::Table fields = BookFields::ofCatalogue(*connection);
        QCOMPARE(fields.size(), BookFields::builtIn().size() + 2);
        QCOMPARE(fields.last().caption, QStringLiteral("Stamps"));
        // Called without a table, the check must accept the catalogue's own columns as part of its
        // shape.
        CatalogueShape::checkShape(*connection);

        // The books CSV writes them, and reads them back by their captions.
        const QString path = QDir(catalogue.folder()).filePath(QStringLiteral("books.csv"));
        QString error;
        QVERIFY2(BookCsv::write(*connection, path, &error), qPrintable(error));
        BookImport::Source source;
        QVERIFY(BookImport::readFile(path, &source, &error));
        // The last two cells are taken by the length of the header for the row as well, so the row
        // has to be as long as the header for this to hold.
        QCOMPARE(source.header.mid(source.header.size() - 2), (QStringList{"Binder", "Stamps"}));
        QCOMPARE(source.rows.first().texts().mid(source.header.size() - 2), (QStringList{"Zaehnsdorf", "3"}));
        TempCatalogue other;
        auto into = other.connect();
        // Spelled in lower case on purpose: the column "Binder" must find this field all the same.
        // "Stamps" is not added here, so its column has nowhere to go.
        OwnFields::add(*into, QStringLiteral("binder"), BookFields::Kind::Text);
        const BookImport::Mapping mapping =
            BookImport::guessMapping(source.header, BookFields::ofCatalogue(*into));
        // The mapping has one entry for each column of the file, and an entry without a value
        // means that the column is not imported.
        QVERIFY(mapping.last() == std::nullopt); // "Stamps" is no field there
        QVERIFY(mapping[mapping.size() - 2].has_value());
        QCOMPARE(BookImport::run(*into, BookImport::plan(*into, source, mapping)).imported, 1);
        QCOMPARE(other.scalar(QStringLiteral("select BookOwn1 from tblBook")).toString(),
                 QStringLiteral("Zaehnsdorf"));

        // A second name may not be one the book has.
        QVERIFY(!OwnFields::captionProblem(*connection, QStringLiteral("binder")).isEmpty());
        // Built-in captions are taken as well, and so is "Authors", which the books CSV uses as a
        // header. Two equal headers could not be told apart when a file is read back.
        QVERIFY(!OwnFields::captionProblem(*connection, QStringLiteral("ISBN")).isEmpty());
        QVERIFY(!OwnFields::captionProblem(*connection, QStringLiteral("Authors")).isEmpty());
        QVERIFY(!OwnFields::captionProblem(*connection, QStringLiteral(" ")).isEmpty());
        // Given the field's own number, the check leaves that field out, so a field can keep its
        // name when it is edited.
        QVERIFY(OwnFields::captionProblem(*connection, QStringLiteral("Binder"), binder.id).isEmpty());
        OwnFields::rename(*connection, binder.id, QStringLiteral("Bound by"));
        // Minus one moves the field a place towards the front: Binder, Stamps becomes Stamps,
        // Bound by. The columns keep their numbers, so own[1] is now the field in BookOwn1.
        OwnFields::move(*connection, stamps.id, -1);
        QList<OwnFields::Definition> own = OwnFields::read(*connection);
        QCOMPARE(own.size(), 2);
        QCOMPARE(own[0].caption, QStringLiteral("Stamps"));
        QCOMPARE(own[1].caption, QStringLiteral("Bound by"));
        QCOMPARE(OwnFields::booksWithValue(*connection, own[1]), 1);

        // The whole catalogue as CSV keeps them, into an empty catalogue with fields of its own.
        const QString folder = QDir(catalogue.folder()).filePath(QStringLiteral("whole"));
        QVERIFY2(CatalogueCsv::exportTo(*connection, folder, &error), qPrintable(error));
        TempCatalogue copy;
        {
            auto target = copy.connect();
            // The target's first field would sit in BookOwn1 as well. The import has to put the
            // file's fields in its place, which is why two are left and not three.
            OwnFields::add(*target, QStringLiteral("Shelf mark"), BookFields::Kind::Text);
            QVERIFY2(CatalogueCsv::importFrom(*target, folder, &error), qPrintable(error));
            QCOMPARE(OwnFields::read(*target).size(), 2);
            QCOMPARE(OwnFields::read(*target)[1].caption, QStringLiteral("Bound by"));
        }
        // In SQLite || gives null if either side is null, so this one value fails if either column
        // was not filled. It also shows that the values stayed in their numbered columns despite
        // the changed order.
        QCOMPARE(copy.scalar(QStringLiteral("select BookOwn1 || '/' || BookOwn2 from tblBook")).toString(),
                 QStringLiteral("Zaehnsdorf/3"));

        // Removed: its values go with it, and its number is not given again.
        OwnFields::remove(*connection, own[1]);
        QCOMPARE(OwnFields::read(*connection).size(), 1);
        QVERIFY(!BookFields::find(BookFields::ofCatalogue(*connection), u"BookOwn1"));
        // The name is free again, but with just BookOwn2 left the new column is BookOwn3, not the
        // vacant BookOwn1. The kind may differ from that of the removed field.
        QCOMPARE(OwnFields::add(*connection, QStringLiteral("Binder"), BookFields::Kind::Flag).column,
                 QStringLiteral("BookOwn3"));
        // Asked of the table itself, since the description could drop a field while its column
        // stayed behind.
        QVERIFY(catalogue
                    .scalar(QStringLiteral("select count(*) from pragma_table_info('tblBook') where name = "
                                           "'BookOwn1'"))
                    .toInt() == 0);
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The .moc file has to be
// included below because a class with Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(tst_bookfields)
#include "tst_bookfields.moc"
