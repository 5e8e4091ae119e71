// The catalogue's version: written by every catalogue the program makes, checked at open, older
// catalogues brought up to date step by step, newer ones refused.
#include "TestSupport.h"
#include "store/CurrentCatalogue.h"
#include "store/Schema.h"

#include <QSqlDatabase>
#include <QSqlQuery>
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
