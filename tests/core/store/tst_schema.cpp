// The catalogue's version: written by every catalogue the program makes, checked at open, older
// catalogues brought up to date step by step, newer ones refused.
#include "TestSupport.h"
#include "store/Connection.h"
#include "store/CurrentCatalogue.h"
#include "store/Schema.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

using TestSupport::TempCatalogue;

namespace {

// The version in the file's header, read without the program's connection (which upgrades).
int storedVersion(const QString& path)
{
    int version = -1;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "tst_schema_raw");
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery query(db);
            if (query.exec("PRAGMA user_version") && query.next())
                version = query.value(0).toInt();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase("tst_schema_raw");
    return version;
}

// A catalogue file of `version`, as a program of that version made it.
void createAtVersion(const QString& path, int version)
{
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "tst_schema_raw");
        db.setDatabaseName(path);
        QVERIFY(db.open());
        QSqlQuery query(db);
        for (const QString& statement : Schema::createStatements(version))
            QVERIFY2(query.exec(statement), qPrintable(statement));
        QVERIFY(query.exec("INSERT INTO tblAuthor (AuthorSurname) VALUES ('Austen')"));
        db.close();
    }
    QSqlDatabase::removeDatabase("tst_schema_raw");
}

// Runs statements on the file without the program's connection (which upgrades); with `rows`,
// the rows of the last one, each as its values joined by '|', a null as <null>.
QStringList runRaw(const QString& path, const QStringList& statements)
{
    QStringList rows;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "tst_schema_raw");
        db.setDatabaseName(path);
        if (!db.open())
            return {"cannot open"};
        QSqlQuery query(db);
        for (const QString& statement : statements) {
            if (!query.exec(statement))
                return {"failed: " + statement};
        }
        while (query.next()) {
            QStringList values;
            for (int i = 0; i < query.record().count(); ++i)
                values << (query.isNull(i) ? QString("<null>") : query.value(i).toString());
            rows << values.join(u'|');
        }
        db.close();
    }
    QSqlDatabase::removeDatabase("tst_schema_raw");
    return rows;
}

// Books with ties in every sort key, letters in both cases, nulls and empty names, books
// without authors or topics, a topic without books and an author link left dangling.
const QStringList orderFixture{
    "DELETE FROM tblAuthor",
    "INSERT INTO tblPublisher VALUES (1, 'UnKnown', NULL, NULL), (2, 'Hart', 'York', NULL)",
    "INSERT INTO tblAuthor (AuthorID, AuthorFirstName, AuthorSurname) VALUES (1, 'Jane', 'Austen'),"
    " (2, 'jane', 'austen'), (3, NULL, 'Bronte'), (4, 'Anne', 'Bronte'), (5, 'Zed', 'zola'),"
    " (6, '', 'Eliot'), (7, ' Anne ', 'bronte'), (8, 'Charles', 'Dickens')",
    "INSERT INTO tblBook (BookID, BookDescription, BookPublisherId, BookWhenPublished) VALUES"
    " (1, 'Emma', 2, 1815), (2, 'emma', 1, 0), (3, 'Emma', 2, NULL), (4, 'Persuasion', 1, 1817),"
    " (5, 'Zebra', 1, 0), (6, 'apple', 2, 0), (7, 'Middlemarch', 2, 1871), (8, 'Villette', 1, 1853),"
    " (9, 'Orphan', 1, 0), (10, 'Agnes Grey', 2, 1847), (11, 'agnes grey', 2, 1847)",
    "INSERT INTO tblBookAuthor VALUES (1, 1), (2, 2), (3, 1), (3, 3), (4, 1), (7, 6), (8, 3), (8, 4),"
    " (9, 99), (10, 4), (10, 7), (11, 7), (11, 4), (6, 5)",
    "INSERT INTO tblTopic (TopicID, TopicDescription) VALUES (1, 'History'), (2, 'history'), (3, 'Art'),"
    " (4, 'Zoo'), (5, 'art')",
    "INSERT INTO tblBookTopic VALUES (1, 1), (1, 3), (2, 2), (3, 1), (4, 2), (6, 3), (5, 1), (10, 5),"
    " (11, 3), (10, 1), (7, 2), (1, 2), (3, 2)"};

void writeVersion(const QString& path, int version)
{
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "tst_schema_raw");
        db.setDatabaseName(path);
        QVERIFY(db.open());
        QSqlQuery query(db);
        QVERIFY(query.exec(QStringLiteral("PRAGMA user_version = %1").arg(version)));
        db.close();
    }
    QSqlDatabase::removeDatabase("tst_schema_raw");
}

} // namespace

class tst_schema final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::initEnvironment(); }

    void newCatalogueHasTheCurrentVersion()
    {
        TempCatalogue catalogue;
        QCOMPARE(storedVersion(catalogue.path()), Schema::currentVersion);
        QCOMPARE(Schema::versionOf(*catalogue.connect()), Schema::currentVersion);
    }

    // The steps lead from 0 to the current version, one number at a time.
    void migrationsAreNumberedInOrder()
    {
        int expected = 1;
        for (const Schema::Migration& step : Schema::migrations())
            QCOMPARE(step.version, expected++);
        QCOMPARE(expected - 1, Schema::currentVersion);
    }

    // Each step: a catalogue made one step behind opens, keeps its rows, ends at the current
    // version and has what a new catalogue has.
    void eachStepUpgradesOnOpen_data()
    {
        QTest::addColumn<int>("from");
        for (const Schema::Migration& step : Schema::migrations())
            QTest::newRow(qPrintable(
                QStringLiteral("%1 to %2: %3").arg(step.version - 1).arg(step.version).arg(step.what)))
                << step.version - 1;
    }
    void eachStepUpgradesOnOpen()
    {
        QFETCH(int, from);
        QTemporaryDir folder;
        const QString path = folder.filePath("Tomekeep2000.mdb");
        createAtVersion(path, from);
        QCOMPARE(storedVersion(path), from);
        Connection connection(CurrentCatalogue::connectionStringFor(path));
        connection.open();
        QCOMPARE(Schema::versionOf(connection), Schema::currentVersion);
        QCOMPARE(storedVersion(path), Schema::currentVersion);
        QSqlQuery book = connection.select("select AuthorSurname from tblAuthor");
        QVERIFY(book.next());
        QCOMPARE(book.value(0).toString(), QString("Austen"));
        // The upgraded file holds every table and view a new one holds.
        TempCatalogue fresh;
        const QString shape =
            "select type || ' ' || name from sqlite_master where name not like 'sqlite_%' order by 1";
        QSqlQuery upgraded = connection.select(shape);
        QStringList upgradedNames;
        while (upgraded.next())
            upgradedNames << upgraded.value(0).toString();
        const auto freshConnection = fresh.connect();
        QSqlQuery made = freshConnection->select(shape);
        QStringList madeNames;
        while (made.next())
            madeNames << made.value(0).toString();
        QCOMPARE(upgradedNames, madeNames);
    }

    // The listings read in index order give the very rows they gave before, in the same order.
    void listingsInIndexOrderGiveTheRowsAsBefore_data()
    {
        QTest::addColumn<QString>("view");
        QTest::newRow("by author") << "qryReport02";
        QTest::newRow("topics of the books") << "qryTopicDescForRep3";
        QTest::newRow("by title") << "qryReport01";
        QTest::newRow("book lines") << "qryReport03";
    }
    void listingsInIndexOrderGiveTheRowsAsBefore()
    {
        QFETCH(QString, view);
        QTemporaryDir folder;
        const QString path = folder.filePath("Tomekeep2000.mdb");
        createAtVersion(path, 1);
        QVERIFY(!runRaw(path, orderFixture).contains("failed"));
        const QStringList before = runRaw(path, {"select * from " + view});
        QVERIFY(before.size() >= 5);
        {
            Connection connection(CurrentCatalogue::connectionStringFor(path));
            connection.open();
        }
        QCOMPARE(storedVersion(path), Schema::currentVersion);
        QCOMPARE(runRaw(path, {"select * from " + view}), before);
    }

    // A file that cannot be written and lacks tables the program needs is refused, saying it
    // cannot be written, and stays at its own version.
    void readOnlyOlderCatalogueIsRefusedClearly()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath("Tomekeep2000.mdb");
        createAtVersion(path, 1);
        {
            const TestSupport::ReadOnlyFile readOnly(path);
            if (!readOnly.isReadOnly())
                QSKIP("Files cannot be made read-only here.");
            Connection connection(CurrentCatalogue::connectionStringFor(path));
            try {
                connection.open();
                QFAIL("a catalogue that cannot be upgraded was opened");
            } catch (const DbError& error) {
                QCOMPARE(error.number, int(DbError::ReadOnly));
            }
        }
        QCOMPARE(storedVersion(path), 1);
    }

    // A catalogue of a newer program is refused, says why, and is left as it was.
    void newerCatalogueIsRefused()
    {
        TempCatalogue catalogue;
        const int newer = Schema::currentVersion + 1;
        writeVersion(catalogue.path(), newer);
        Connection connection(catalogue.connectionString());
        try {
            connection.open();
            QFAIL("a catalogue of a newer version was opened");
        } catch (const DbError& error) {
            QCOMPARE(error.number, int(DbError::NewerVersion));
            QVERIFY2(error.description.contains("newer version of Tomekeep"), qPrintable(error.description));
            QVERIFY2(error.description.contains(QString::number(newer)), qPrintable(error.description));
        }
        QVERIFY(!connection.isOpen());
        QCOMPARE(storedVersion(catalogue.path()), newer);
    }
};

QTEST_GUILESS_MAIN(tst_schema)
#include "tst_schema.moc"
