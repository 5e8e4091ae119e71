// The client-side static recordset: counts, positions, bookmarks, edits and finds.
#include "TestSupport.h"
#include "store/Recordset.h"
#include "store/RowReader.h"

#include <QSignalSpy>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

using TestSupport::TempCatalogue;

// Checks a recordset over three books in a temporary catalogue, reading results both through the
// recordset and from the catalogue itself, so that a change shown but not stored is caught. Qt
// Test runs init before and cleanup after each test function and each data row, so no test sees
// rows another wrote. The shared recordset starts on Emma, followed by Middlemarch and Persuasion,
// and the expected positions and titles rest on that order. Later tests open recordsets of their
// own and compare them with a query, a row reader or the shared one.
class tst_recordset final : public QObject
{
    Q_OBJECT
private:
    // Members are destroyed in reverse order, so the recordset goes before the connection and the
    // connection before the catalogue, the order cleanup also keeps.
    std::unique_ptr<TempCatalogue> m_catalogue;
    std::unique_ptr<Connection> m_connection;
    Recordset m_books;

    // The sort fixes the positions the tests use, Emma 1, Middlemarch 2, Persuasion 3, whatever
    // order init adds them in.
    void openBooks() { m_books.open("select * from tblBook order by bookdescription", *m_connection); }

private slots:
    void initTestCase() { TestSupport::initEnvironment(); }
    void init()
    {
        m_catalogue = std::make_unique<TempCatalogue>();
        m_catalogue->addBook("Middlemarch", 10.2, 1872);
        m_catalogue->addBook("Emma", 9.99, 1816);
        m_catalogue->addBook("Persuasion", 2.5);
        m_connection = m_catalogue->connect();
        openBooks();
    }
    void cleanup()
    {
        m_books.close();
        m_connection.reset();
        m_catalogue.reset();
    }

    void opensOnTheFirstRowWithExactCount()
    {
        QCOMPARE(m_books.recordCount(), 3);
        // Positions count from 1, unlike the row numbers given to valueAt and bookmarkAt, which
        // start at 0.
        QCOMPARE(m_books.absolutePosition(), 1);
        QCOMPARE(m_books.value("BookDescription").toString(), QStringLiteral("Emma"));
        QVERIFY(!m_books.isBOF() && !m_books.isEOF());
    }

    // One step past the last row there is no current row: the position is negative and reading a
    // field throws. moveFirst leads back from there.
    void movesReachBothEndsAndReportNoPosition()
    {
        m_books.moveLast();
        QCOMPARE(m_books.absolutePosition(), 3);
        m_books.moveNext();
        QVERIFY(m_books.isEOF());
        QVERIFY(m_books.absolutePosition() < 0);
        QVERIFY_THROWS_EXCEPTION(DbError, m_books.value("BookID"));
        m_books.moveFirst();
        m_books.movePrevious();
        QVERIFY(m_books.isBOF());
    }

    // With no rows both flags hold from the start, so code that loops until isEOF never reads a
    // field.
    void emptySourceIsBothBofAndEof()
    {
        Recordset none;
        none.open("select * from tblAuthor", *m_connection);
        QVERIFY(none.isBOF() && none.isEOF());
        QCOMPARE(none.recordCount(), 0);
        QVERIFY(none.absolutePosition() < 0);
    }

    void bookmarkReturnsToSavedRow()
    {
        m_books.moveNext();
        const Bookmark saved = m_books.bookmark();
        m_books.moveLast();
        m_books.setBookmark(saved);
        QCOMPARE(m_books.value("BookDescription").toString(), QStringLiteral("Middlemarch"));
    }

    // No update() is called: setValue starts the edit and moving off the row stores it, so a
    // caller who wants to drop changes must call cancelUpdate before moving.
    void leavingAnEditedRowWritesIt()
    {
        m_books.setValue("BookDescription", "Emma, a novel");
        QCOMPARE(m_books.editMode(), Recordset::EditInProgress);
        m_books.moveNext();
        QCOMPARE(m_books.editMode(), Recordset::EditNone);
        QCOMPARE(m_catalogue->scalar("select count(*) from tblBook where BookDescription = 'Emma, a novel'")
                     .toInt(),
                 1);
    }

    void moveZeroWritesAndTextIsConvertedToTheFieldType_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QVariant>("stored");
        QTest::newRow("price with currency") << "BookPrice"
                                             << "£1,234.50" << QVariant(1234.5);
        QTest::newRow("price plain") << "BookPrice"
                                     << "12.5" << QVariant(12.5);
        QTest::newRow("year") << "BookWhenPublished"
                              << "1901" << QVariant(1901);
        QTest::newRow("empty year") << "BookWhenSold"
                                    << "" << QVariant();
    }
    // move(0) stays on the row yet writes the pending edit, as moveNext does. The text is
    // converted on the way: £1,234.50 is stored as 1234.5, and an empty text in a year field as
    // null.
    void moveZeroWritesAndTextIsConvertedToTheFieldType()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QVariant, stored);
        m_books.setValue(field, typed);
        m_books.move(0);
        const QVariant value = m_catalogue->scalar(
            QStringLiteral("select %1 from tblBook where BookDescription = 'Emma'").arg(field));
        QCOMPARE(value.isNull(), stored.isNull());
        if (!stored.isNull())
            QCOMPARE(value.toDouble(), stored.toDouble());
    }

    void unconvertibleTextIsRefusedAndNothingWritten_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::newRow("letters in price") << "BookPrice"
                                          << "12a";
        QTest::newRow("two points in price") << "BookPrice"
                                             << "1.2.3";
        QTest::newRow("letters in pages") << "BookPagesText"
                                          << "12a";
    }
    // setValue takes the bad text without complaint; the error comes with the move. The good title
    // set beside it must not be stored either, so a row is written whole or not at all.
    void unconvertibleTextIsRefusedAndNothingWritten()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        m_books.setValue("BookDescription", "Changed");
        m_books.setValue(field, typed);
        try {
            m_books.moveNext();
            QFAIL("the row was written");
        } catch (const DbError& e) {
            QCOMPARE(e.number, int(DbError::TypeMismatch));
            QVERIFY(e.description.contains(typed));
        }
        // After the refusal the recordset is still on Emma with the edit pending, so the values
        // can be corrected or, as here, dropped.
        QCOMPARE(m_books.absolutePosition(), 1);
        QCOMPARE(m_books.editMode(), Recordset::EditInProgress);
        QCOMPARE(
            m_catalogue->scalar("select count(*) from tblBook where BookDescription = 'Changed'").toInt(), 0);
        m_books.cancelUpdate();
        QCOMPARE(m_books.value("BookDescription").toString(), QStringLiteral("Emma"));
    }

    // update() leaves the new row current, so the key the store assigned can be read at once,
    // along with defaults for fields that were never set.
    void addNewInsertsAndAssignsTheKey()
    {
        m_books.addNew();
        QCOMPARE(m_books.editMode(), Recordset::EditAdd);
        m_books.setValue("BookDescription", "Sanditon");
        m_books.setValue("BookPublisherId", 1);
        m_books.setValue("BookPrice", "3");
        m_books.update();
        QVERIFY(m_books.value("BookID").toInt() > 3);
        QCOMPARE(m_books.value("BookWhenPublished").toInt(), 0); // the store's default
        QCOMPARE(m_catalogue->scalar("select BookPrice from tblBook where BookDescription = 'Sanditon'")
                     .toDouble(),
                 3.0);
    }

    // Starting from row 2 shows that cancelling returns to the row left by addNew, not merely to
    // the first one.
    void cancelledAddLeavesNothingAndReturns()
    {
        m_books.moveNext();
        m_books.addNew();
        m_books.setValue("BookDescription", "Sanditon");
        m_books.cancelUpdate();
        QCOMPARE(m_books.recordCount(), 3);
        QCOMPARE(m_books.value("BookDescription").toString(), QStringLiteral("Middlemarch"));
        QCOMPARE(m_catalogue->scalar("select count(*) from tblBook").toInt(), 3);
    }

    // The count falls to 2 at once, but the deleted row leaves a gap under the cursor, where
    // reading a field throws until a move. moveNext then shows the row after the gap without
    // skipping it.
    void deleteRemovesRowAndNextMoveShowsTheFollowingOne()
    {
        m_books.moveNext(); // Middlemarch
        m_books.deleteCurrent();
        QCOMPARE(m_books.recordCount(), 2);
        QVERIFY_THROWS_EXCEPTION(DbError, m_books.value("BookID"));
        m_books.moveNext();
        QCOMPARE(m_books.value("BookDescription").toString(), QStringLiteral("Persuasion"));
        QCOMPARE(m_catalogue->scalar("select count(*) from tblBook").toInt(), 2);
    }

    // Nothing follows the gap here, so moveNext gives the end, and movePrevious lands on what is
    // now the last row.
    void deletingTheLastRowThenMovingOnReachesTheEnd()
    {
        m_books.moveLast();
        m_books.deleteCurrent();
        m_books.moveNext();
        QVERIFY(m_books.isEOF());
        m_books.movePrevious();
        QCOMPARE(m_books.value("BookDescription").toString(), QStringLiteral("Middlemarch"));
    }

    void refusedDeleteKeepsTheRow()
    {
        const int publisher = m_catalogue->addPublisher("Macmillan");
        // Without a where clause this moves all three books to the new publisher, so the delete
        // below meets related rows.
        m_catalogue->exec("update tblBook set BookPublisherId = ?", {publisher});
        Recordset publishers;
        publishers.open("select * from tblpublisher order by publishername", *m_connection);
        publishers.moveLast(); // Macmillan sorts before UnKnown
        publishers.moveFirst();
        QCOMPARE(publishers.value("PublisherName").toString(), QStringLiteral("Macmillan"));
        try {
            publishers.deleteCurrent();
            QFAIL("a used publisher was deleted");
        } catch (const DbError& e) {
            QCOMPARE(e.number, int(DbError::RelatedRecords));
        }
        // A recordset that dropped its row before the store had agreed to the delete would count 1
        // here.
        QCOMPARE(publishers.recordCount(), 2);
        QCOMPARE(publishers.value("PublisherName").toString(), QStringLiteral("Macmillan"));
    }

    // The search includes the current row and does not wrap round: from row 3 Emma is missed and
    // the recordset ends at EOF, while from row 1 she is found on the spot. To search the whole
    // set, call moveFirst before find. Text matches without regard to case, as persuasion finds
    // Persuasion.
    void findSearchesForwardFromTheCurrentRow()
    {
        const int emma = m_books.value("BookID").toInt();
        m_books.moveLast();
        m_books.find(QStringLiteral("BookID = %1").arg(emma));
        QVERIFY(m_books.isEOF());
        m_books.moveFirst();
        m_books.find(QStringLiteral("BookID = %1").arg(emma));
        QCOMPARE(m_books.absolutePosition(), 1);
        m_books.moveFirst();
        m_books.find("BookDescription = 'persuasion'");
        QCOMPARE(m_books.absolutePosition(), 3);
    }

    // The rows are those read at opening, so the count stays 3 while the table already has 4.
    void requeryShowsRowsAddedElsewhere()
    {
        m_catalogue->addBook("Sanditon");
        QCOMPARE(m_books.recordCount(), 3);
        m_books.requery();
        QCOMPARE(m_books.recordCount(), 4);
        QCOMPARE(m_books.absolutePosition(), 1);
    }

    void movesAnnounceThemselves()
    {
        // The spies are made after init has opened the recordset, so its signals are not counted.
        // The write that moveFirst sets off adds no moveComplete, and the second setValue adds no
        // willChangeRecord, as it belongs to an edit already begun.
        QSignalSpy moves(&m_books, &Recordset::moveComplete);
        QSignalSpy changes(&m_books, &Recordset::willChangeRecord);
        m_books.moveNext();
        m_books.setValue("BookNotes", "signed");
        m_books.setValue("BookNotes", "signed copy");
        m_books.moveFirst();
        QCOMPARE(moves.count(), 2);
        QCOMPARE(changes.count(), 2); // the first change and the update
    }

    // A whole table in the order of an index comes as the statement gives it: the same rows
    // and values in the same order, titles equal but for case in their stored order.
    void wholeTableInOrderReadsAsTheStatementGivesIt_data()
    {
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<int>("deleteEvery"); // leaves gaps in the row numbers
        QTest::addColumn<QString>("statement");
        // Repeats, case variants, a trailing blank, accented letters and an empty title: where two
        // compare equal, only their stored order decides which comes first.
        const QStringList ties{"emma", "Emma",  "EMMA", "\u00c9mile", "\u00e9mile", "Zed", "a",
                               "B",    "Emma ", "Emma", "",           "b",          "A"};
        const QString byTitle = "select * from tblBook order by bookdescription";
        QTest::newRow("ties and case") << ties << 0 << byTitle;
        // Indexes 0, 3, 6, 9 and 12 of the 13 titles are deleted, which leaves 8 rows.
        QTest::newRow("gaps in the row numbers") << ties << 3 << byTitle;
        // Every index divides by 1, so no row is left and the recordset must open empty.
        QTest::newRow("every row deleted") << QStringList{"Emma", "Zed"} << 1 << byTitle;
        QTest::newRow("bare table name") << ties << 0 << "tblBook";
        QTest::newRow("column without an index") << ties << 2 << "select * from tblBook order by BookNotes";
        QTest::newRow("other case of the names")
            << ties << 0 << "SELECT * FROM tblbook ORDER BY BookDescription";
    }
    void wholeTableInOrderReadsAsTheStatementGivesIt()
    {
        QFETCH(QStringList, titles);
        QFETCH(int, deleteEvery);
        QFETCH(QString, statement);
        m_catalogue->exec("delete from tblBook");
        for (int i = 0; i < titles.size(); ++i) {
            // The key differs even between equal titles, so a swapped pair is noticed. The notes
            // below repeat 0, 1, 2, which gives ties when ordering by BookNotes.
            const int id = m_catalogue->addBook(titles[i], i);
            m_catalogue->exec("update tblBook set BookNotes = ? where BookID = ?",
                              {QString::number(i % 3), id});
            if (deleteEvery > 0 && i % deleteEvery == 0)
                m_catalogue->exec("delete from tblBook where BookID = ?", {id});
        }
        Recordset rows;
        rows.open(statement, *m_connection);
        // A bare table name is no SQL statement, so the query needs it spelt out.
        QSqlQuery expected =
            m_connection->select(statement == "tblBook" ? "select * from tblBook" : statement);
        int row = 0;
        for (; expected.next(); ++row) {
            // Too few rows are caught here, before valueAt is asked for a row that is not there;
            // too many are caught after the loop, where row equals the number the query gave.
            QVERIFY(row < rows.recordCount());
            QCOMPARE(rows.fieldCount(), expected.record().count());
            for (int field = 0; field < rows.fieldCount(); ++field) {
                QCOMPARE(rows.fieldName(field), expected.record().fieldName(field));
                QCOMPARE(rows.valueAt(row, field), expected.value(field));
            }
        }
        QCOMPARE(rows.recordCount(), row);
        // Bookmarks still find their rows.
        for (int at = 0; at < rows.recordCount(); ++at)
            QCOMPARE(rows.rowOfBookmark(rows.bookmarkAt(at)), at);
    }

    // Rows are kept packed as read: every value comes back as the reader gives it, its type,
    // its nullness and its text or bytes, and a text can be seen in place.
    void readValuesComeBackAsTheReaderGivesThem_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::newRow("plain text") << "'Middlemarch'";
        QTest::newRow("accented and beyond the basic plane") << "'\u00c9mile \U0001F4DA \u4e66'";
        QTest::newRow("empty text") << "''";
        QTest::newRow("null") << "null";
        QTest::newRow("zero") << "0";
        QTest::newRow("largest small number") << "65535";
        QTest::newRow("just beyond it") << "65536";
        QTest::newRow("negative") << "-1";
        QTest::newRow("largest whole number") << "9223372036854775807";
        QTest::newRow("real") << "10.25";
        QTest::newRow("negative zero real") << "-0.0";
        QTest::newRow("blob") << "x'00ff10'";
        QTest::newRow("odd-sized blob") << "x'0102030405'";
        QTest::newRow("empty blob") << "x''";
        QTest::newRow("bytes that are not UTF-8") << "cast(x'41ff42c3' as text)";
        QTest::newRow("byte order mark") << "cast(x'efbbbf41' as text)";
    }
    void readValuesComeBackAsTheReaderGivesThem()
    {
        QFETCH(QString, expression);
        // arg replaces both %1, so the value stands on either side of the 7, and one whose length
        // was misjudged would show in its neighbours. Zero gives "select 0 as v, 7 as after, 0 as
        // again".
        const QString statement = QString("select %1 as v, 7 as after, %1 as again").arg(expression);
        // The reader stays on its single row to the end, since its values are compared again after
        // the edit and the cancel.
        RowReader reader(*m_connection, statement);
        QVERIFY(reader.next());
        Recordset rows;
        rows.open(statement, *m_connection);
        QCOMPARE(rows.recordCount(), 1);
        for (int field = 0; field < 3; ++field) {
            const QVariant expected = reader.value(field);
            const QVariant packed = rows.valueAt(0, field);
            // Type and nullness are checked on their own because equal QVariants may differ in
            // type: an int 1 equals a double 1.0.
            QCOMPARE(packed.typeId(), expected.typeId());
            QCOMPARE(packed.isNull(), expected.isNull());
            QCOMPARE(packed, expected);
            if (expected.typeId() == QMetaType::QString) {
                // A null QString equals an empty one in Qt, so comparing the values alone would
                // not tell them apart.
                QCOMPARE(packed.toString().isNull(), expected.toString().isNull());
                QVERIFY(rows.textRef(0, field).has_value());
                QCOMPARE(rows.textRef(0, field)->toString(), expected.toString());
            } else {
                QVERIFY(!rows.textRef(0, field).has_value());
            }
        }
        // Changed, the row holds its values as given; cancelled, as read again.
        rows.setValue(1, QVariant(true));
        // The bool is kept as given, not turned into a number, until cancelUpdate brings back the
        // 7.
        QCOMPARE(rows.valueAt(0, 1), QVariant(true));
        QCOMPARE(rows.valueAt(0, 0), reader.value(0));
        rows.cancelUpdate();
        QCOMPARE(rows.valueAt(0, 1), reader.value(1));
        QCOMPARE(rows.valueAt(0, 2), reader.value(2));
    }

    // A lookup list mirrors the book rows it shows, and a book added is placed in title order.
    void mirroredRowsFollowTheirSource()
    {
        Recordset lookup;
        lookup.open("select BookID, bookdescription, 1 as shown from tblBook order by bookdescription",
                    *m_connection);
        // Taken while Emma is row 0, to be looked up again once Clarissa stands before her.
        const Bookmark emma = lookup.bookmarkAt(0);
        m_books.addNew();
        m_books.setValue("bookdescription", "Clarissa");
        m_books.setValue("BookPublisherId", 1);
        // The new row is still pending at this call, with no update() before it; afterwards it is
        // current and in its place by title.
        m_books.requeryInOrder("bookdescription", "BookID");
        QCOMPARE(m_books.value("bookdescription").toString(), QString("Clarissa"));
        QCOMPARE(m_books.absolutePosition(), 1);
        // The rows come from the other recordset, not from the store, so the column shown, which
        // was 1 when read, has nothing to be filled from and becomes an invalid QVariant.
        lookup.mirror(m_books, "BookID");
        QCOMPARE(lookup.recordCount(), 4);
        QStringList titles;
        for (int row = 0; row < lookup.recordCount(); ++row) {
            titles << lookup.valueAt(row, 1).toString();
            QCOMPARE(lookup.valueAt(row, 0), m_books.valueAt(row, m_books.fieldIndex("BookID")));
            QCOMPARE(lookup.valueAt(row, 2), QVariant()); // no such field in the source
        }
        QCOMPARE(titles, QStringList({"Clarissa", "Emma", "Middlemarch", "Persuasion"}));
        // Rows that were there before keep their bookmarks.
        QCOMPARE(lookup.rowOfBookmark(emma), 1);
        // Copies source row 3, Persuasion, to place 4, one past the last row, so the list then
        // ends with that title twice.
        lookup.insertRowFrom(m_books, 3, 4);
        QCOMPARE(lookup.valueAt(4, 1).toString(), QString("Persuasion"));
        QCOMPARE(lookup.textRef(4, 1)->toString(), QString("Persuasion"));
    }
};

QTEST_GUILESS_MAIN(tst_recordset)
#include "tst_recordset.moc"
