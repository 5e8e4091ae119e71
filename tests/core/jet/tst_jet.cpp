// Jet files: what our writer writes is read back by mdbtools' own tools; what our reader reads
// from files of the real engine matches mdbtools' export; a Jet catalogue converts whole, with
// mended rows reported, the original untouched, and no moment without a usable catalogue.
#include "FileSystem.h"
#include "JetDamage.h"
#include "TestSupport.h"
#include "jet/JetCatalogueFixture.h"
#include "jet/JetConversion.h"
#include "jet/JetFile.h"
#include "jet/JetReader.h"
#include "jet/JetWriter.h"
#include "store/BookFields.h"
#include "store/Connection.h"
#include "store/CurrentCatalogue.h"

#include <QCryptographicHash>
#include <QDir>
#include <QProcess>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Both macros have to be string literals supplied by the build, because QStringLiteral takes
// nothing else. The folder of real files may be absent: the tests that read it look for their file
// first and skip when it is not there.
const QString realFiles = QStringLiteral(TOMEKEEP_SHARED_JET);
const QString program = QStringLiteral(TOMEKEEP_PROGRAM);
// The order matters: the list is compared as it stands with the output of mdb-tables, so a fixture
// that wrote its tables in another order would fail. The loops over whole catalogues go through it
// too.
const QStringList catalogueTables{"tblPublisher",  "tblAuthor",    "tblTopic",           "tblBook",
                                  "tblBookAuthor", "tblBookTopic", "tblCatalogueControl"};

// What a finished process left behind. The exit code -1 stands for a run that never gave one (not
// started, timed out or crashed), so it cannot pass for any of the codes the tests expect.
struct ToolRun
{
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// mdbtools' tools read their arguments in the locale's character set: give them one that
// exists and is UTF-8 (a table is named "Umsätze").
QProcessEnvironment toolEnvironment()
{
    // LC_ALL overrides LANG and the single LC_ settings, so whatever the machine running the tests
    // has set, the tools see UTF-8. The rest of the environment stays, since the tools are found
    // through PATH.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("LC_ALL", "C.UTF-8");
    return environment;
}

ToolRun runTool(const QString& tool, const QStringList& arguments,
                const QProcessEnvironment& environment = toolEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(tool, arguments);
    // The limit is two minutes. A tool that could not be started also ends here, with an empty
    // ToolRun and exit code -1. A process still running at this point is killed when the QProcess
    // is destroyed.
    if (!process.waitForFinished(120000))
        return {};
    // After a crash the exit code of a QProcess means nothing, so it is replaced by -1.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            process.readAllStandardOutput(), process.readAllStandardError()};
}

// mdb-export's CSV: fields separated by commas, texts in double quotes (doubled inside),
// a null as nothing at all.
QList<QStringList> parseCsv(const QByteArray& bytes)
{
    // The text is read one character at a time, with the state kept in quoted. For example 1,"a
    // ""b""", followed by a newline gives one row of three fields: 1, then a "b", then an empty
    // one. Commas and newlines inside quotes belong to the field, so a memo of several lines
    // remains one value.
    const QString text = QString::fromUtf8(bytes);
    QList<QStringList> rows;
    QStringList row;
    QString field;
    bool quoted = false;
    bool wasQuoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            // This has to be tested before the closing quote: two quotes together are one quote of
            // the text, and the second is skipped by stepping i. Otherwise the first of the pair
            // would end the field.
            if (c == u'"' && i + 1 < text.size() && text[i + 1] == u'"') {
                field += u'"';
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == u'"') {
            quoted = wasQuoted = true;
        } else if (c == u',') {
            row << field;
            field.clear();
            wasQuoted = false;
        } else if (c == u'\n') {
            row << field;
            rows << row;
            row.clear();
            field.clear();
            wasQuoted = false;
        } else if (c != u'\r' || wasQuoted) {
            field += c;
        }
    }
    // A last line without a newline still counts as a row. After a final newline both row and
    // field are empty, so no empty row is added at the end.
    if (!row.isEmpty() || !field.isEmpty())
        rows << (row << field);
    return rows;
}

QList<QStringList> mdbExport(const QString& file, const QString& table)
{
    // Both date options get the same pattern, so a date column prints alike whichever of the two
    // mdb-export applies. The first row of the result holds the column names. A failed run gives
    // an empty list, which the callers must rule out before they use first().
    const ToolRun run =
        runTool(QStringLiteral("mdb-export"),
                {"-D", "%Y-%m-%d %H:%M:%S", "-T", "%Y-%m-%d %H:%M:%S", "-b", "strip", file, table});
    return run.exitCode == 0 ? parseCsv(run.out) : QList<QStringList>();
}

// A value of the program's store as text, for comparing with what mdbtools prints: money to
// four decimals, flags as 0 or 1, null and empty text alike (Jet keeps no difference mdbtools
// could show).
QString storeText(const QVariant& value, const QString& column)
{
    // Null has to be handled before the price rule, which would turn a missing price into 0.0000.
    // A price of 5 becomes 5.0000, the form mdb-export prints for currency.
    if (value.isNull())
        return {};
    if (column.endsWith(u"Price"))
        return QString::number(value.toDouble(), 'f', 4);
    return value.toString();
}

// A Jet catalogue and the SQLite store it was made from, side by side in a temporary folder that
// is deleted with the fixture. Each test makes its own, so it may damage, convert or replace the
// files without touching another test.
struct Fixture
{
    QTemporaryDir dir;
    QString jet;
    QString sqlite;
    explicit Fixture(int books, bool broken = false, Jet::Version version = Jet::Version::Jet4)
    {
        // Several tests compare the folder's whole listing, and the name of the kept original is
        // built from this one, so these two file names are part of what they expect.
        jet = dir.filePath(QStringLiteral("Tomekeep2000.mdb"));
        sqlite = dir.filePath(QStringLiteral("source.db"));
        JetCatalogueFixture::create(jet, {books, broken, version}, sqlite);
    }
};

// The rows come in rowid order so that they can be compared by position with the rows of an export
// or of a converted catalogue. The values are copied into plain lists, because the query and the
// connection end with this function.
QList<QVariantList> storeRows(const QString& path, const QString& table)
{
    Connection connection(CurrentCatalogue::connectionStringFor(path));
    connection.open();
    // A table name cannot be bound as a parameter, so it is put into the text of the statement.
    // The callers pass names from the fixed list above.
    QSqlQuery query = connection.select(QStringLiteral("select * from %1 order by rowid").arg(table));
    QList<QVariantList> rows;
    while (query.next()) {
        QVariantList row;
        for (int i = 0; i < query.record().count(); ++i)
            row << query.value(i);
        rows << row;
    }
    return rows;
}

QStringList storeColumns(const QString& path, const QString& table)
{
    Connection connection(CurrentCatalogue::connectionStringFor(path));
    connection.open();
    // With limit 0 no row is read, but the record still describes the columns, so this also works
    // for an empty table.
    QSqlQuery query = connection.select(QStringLiteral("select * from %1 limit 0").arg(table));
    QStringList names;
    for (int i = 0; i < query.record().count(); ++i)
        names << query.record().fieldName(i);
    return names;
}

// The columns a Jet file of the earlier program holds: none of the book fields added since.
QStringList jetColumns(const QString& path, const QString& table)
{
    QStringList columns = storeColumns(path, table);
    // Removing by name leaves the remaining columns in their order. The callers rely on that: one
    // compares the list with the header of an export, another takes its length as the number of
    // leading columns to compare.
    if (table == u"tblBook") {
        for (const BookFields::Field& field : BookFields::added(BookFields::builtIn()))
            columns.removeAll(field.column);
    }
    return columns;
}

QVariant normalised(const QVariant& value)
{
    // Empty text and null are one in a Jet file.
    if (value.metaType() == QMetaType::fromType<QString>() && value.toString().isEmpty())
        return {};
    if (value.metaType() == QMetaType::fromType<double>())
        return QString::number(value.toDouble(), 'f', 4);
    if (value.isNull())
        return {};
    return value.toString();
}

} // namespace

// Qt Test runs each private slot as a test. Where a slot has a partner ending in _data, that one
// is called first to fill a table, and the test then runs once for each row, fetching its values
// with QFETCH under the column names given there.
class tst_jet final : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this once before the first test, so the environment is prepared before a
    // catalogue is made or opened.
    void initTestCase() { TestSupport::initEnvironment(); }

    // ---- our writer, read by mdbtools' own tools ----------------------------------------

    void writtenFilesAreReadByMdbtools_data()
    {
        QTest::addColumn<int>("books");
        QTest::addColumn<bool>("broken");
        QTest::addColumn<int>("version");
        // The version travels as an int and is cast back to Jet::Version in the test. The row
        // counts differ on purpose: 12 books for a small file, 1500 so that a table's rows spread
        // over many pages.
        QTest::newRow("small") << 12 << false << int(Jet::Version::Jet4);
        QTest::newRow("many pages") << 1500 << false << int(Jet::Version::Jet4);
        QTest::newRow("rule-breaking rows") << 40 << true << int(Jet::Version::Jet4);
        QTest::newRow("Jet 3") << 300 << true << int(Jet::Version::Jet3);
    }
    void writtenFilesAreReadByMdbtools()
    {
        QFETCH(int, books);
        QFETCH(bool, broken);
        QFETCH(int, version);
        const bool jet3 = version == int(Jet::Version::Jet3);
        const Fixture fixture(books, broken, Jet::Version(version));
        QCOMPARE(runTool("mdb-ver", {fixture.jet}).out.trimmed(), QByteArray(jet3 ? "JET3" : "JET4"));
        const ToolRun tables = runTool("mdb-tables", {"-1", fixture.jet});
        // The option -1 makes mdb-tables print one name to a line. Splitting at newlines without
        // the empty parts gives the list to compare, names and order both.
        QCOMPARE(QString::fromUtf8(tables.out).split(u'\n', Qt::SkipEmptyParts), catalogueTables);
        const ToolRun schema = runTool("mdb-schema", {fixture.jet});
        QCOMPARE(schema.exitCode, 0);
        // Each text holds a column's name, the tabs mdb-schema puts after it and its type, so a
        // column found with another type fails as well. When one is missing, the text itself is
        // the failure message.
        for (const char* line :
             {"[BookID]\t\t\tLong Integer", "[BookPrice]\t\t\tCurrency", "[Book1stEd]\t\t\tBoolean",
              "[AuthorNotes]\t\t\tMemo/Hyperlink", "[BookDescription]\t\t\tText (255)"})
            QVERIFY2(schema.out.contains(line), line);

        // Every value of every table as mdbtools exports it, against the store the file was made
        // from (the rule-breaking rows come on top of it).
        for (const QString& table : catalogueTables) {
            const QList<QStringList> exported = mdbExport(fixture.jet, table);
            const QList<QVariantList> expected = storeRows(fixture.sqlite, table);
            QVERIFY2(!exported.isEmpty(), qPrintable(table));
            QCOMPARE(exported.first(), jetColumns(fixture.sqlite, table));
            // The broken fixture writes this table without its row, so only the header is
            // exported. The store still has the row, which is why the comparison below has to be
            // skipped here.
            if (broken && table == u"tblCatalogueControl") {
                QCOMPARE(exported.size(), 1);
                continue;
            }
            // At least as many rows, not exactly as many: the broken fixture adds its rows after
            // those of the store. Row r of the store is row r + 1 of the export, since the header
            // takes place 0, and the columns are counted by the header because the store has more
            // of them.
            QVERIFY2(exported.size() - 1 >= expected.size(), qPrintable(table));
            for (int r = 0; r < expected.size(); ++r) {
                for (int c = 0; c < exported.first().size(); ++c)
                    QCOMPARE(exported[r + 1][c], storeText(expected[r][c], exported.first()[c]));
            }
        }
        const QList<QStringList> authors = mdbExport(fixture.jet, "tblAuthor");
        // Row 0 is the header, so this is the first author, and index 4 is the notes. Jet 3 keeps
        // text in a one-byte code page that has no room for 作, so there the check looks for è
        // instead.
        QVERIFY(authors[1][4].size() > 5000); // a memo over more than one page
        QVERIFY(authors[1][4].contains(jet3 ? u'è' : u'作'));
    }

    // ---- our reader on files written by the real engine ---------------------------------

    void readerMatchesMdbExportOnRealFiles_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("table");
        QTest::addColumn<int>("version");
        QTest::newRow("Jet 4 dates and memos") << "DateTestDatabase.mdb"
                                               << "DateTest" << int(Jet::Version::Jet4);
        // The table names are written in this file as UTF-8, so they are decoded with fromUtf8;
        // otherwise the ä of the last one could arrive as two wrong characters and no table would
        // match.
        for (const char* table : {"Products", "Orders", "Order Details", "Customers", "Employees", "Umsätze"})
            QTest::newRow(table) << "nwind.mdb" << QString::fromUtf8(table) << int(Jet::Version::Jet3);
    }
    void readerMatchesMdbExportOnRealFiles()
    {
        QFETCH(QString, file);
        QFETCH(QString, table);
        QFETCH(int, version);
        const QString path = QDir(realFiles).filePath(file);
        if (!QFileInfo::exists(path))
            QSKIP("the real Jet files are not beside the repository");
        // The checksum is compared again at the end, after every row has been read, to show that
        // opening and reading a Jet file does not write to it.
        const QByteArray before = TestSupport::fileChecksum(path);
        const auto reader = Jet::openReader(path);
        QCOMPARE(int(reader->version()), version);
        QVERIFY(reader->tableNames().contains(table));
        const auto cursor = reader->openTable(table.toUpper()); // names match without regard to case
        const QList<QStringList> exported = mdbExport(path, table);
        // A header and at least one row. This also catches a failed mdb-export, whose empty list
        // would make the calls to first() below invalid.
        QVERIFY(exported.size() > 1);
        QStringList names;
        for (const Jet::Column& column : cursor->columns())
            names << column.name;
        QCOMPARE(names, exported.first());
        int row = 0;
        // The cursor has to give the rows in the order mdb-export prints them. Since row is raised
        // first, the first record is compared with exported[1], just past the header, and the
        // bound is checked before that index is used.
        while (cursor->next()) {
            ++row;
            QVERIFY(row < exported.size());
            for (int c = 0; c < names.size(); ++c) {
                const Jet::Column& column = cursor->columns()[c];
                const QVariant value = cursor->value(c);
                const QString& expected = exported[row][c];
                switch (column.kind) {
                // For a column of a kind it does not convert the reader has to give null, whatever
                // mdb-export prints for it.
                case Jet::ColumnKind::Other:
                    QVERIFY(value.isNull());
                    break;
                // Currency is compared as decimal text and not as a double, so a difference in the
                // last of the four decimals is not lost to rounding.
                case Jet::ColumnKind::Currency:
                    QCOMPARE(value.value<Jet::Currency>().toDecimalText(), expected);
                    break;
                case Jet::ColumnKind::Real:
                    // The export holds a rounded decimal form of the number, so the two doubles
                    // may differ in their last bits and are compared approximately. Null matches
                    // nothing but an empty field.
                    QVERIFY2(value.isNull() ? expected.isEmpty()
                                            : qFuzzyCompare(value.toDouble(), expected.toDouble()),
                             qPrintable(column.name));
                    break;
                case Jet::ColumnKind::Boolean:
                    QCOMPARE(value.toBool() ? QStringLiteral("1") : QStringLiteral("0"), expected);
                    break;
                default:
                    QCOMPARE(value.isNull() ? QString() : value.toString(), expected);
                }
            }
        }
        // The bound inside the loop catches a row too many, this line a row too few. The count
        // must also agree with the one the file itself records for the table.
        QCOMPARE(row, exported.size() - 1);
        QCOMPARE(row, int(cursor->recordedRowCount()));
        QCOMPARE(TestSupport::fileChecksum(path), before);
    }

    // The checks on what libmdb reads of a definition hold for every table the real engine wrote.
    void realFilesPassTheReadersChecks_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("Jet 4") << "DateTestDatabase.mdb";
        QTest::newRow("Jet 3") << "nwind.mdb";
    }
    void realFilesPassTheReadersChecks()
    {
        QFETCH(QString, file);
        const QString path = QDir(realFiles).filePath(file);
        if (!QFileInfo::exists(path))
            QSKIP("the real Jet files are not beside the repository");
        const auto reader = Jet::openReader(path);
        // Every table the reader lists is opened and read to its end, not just those compared with
        // mdb-export. Opening and stepping may both throw, so both stand inside the try, and QFAIL
        // then names the table and leaves the test.
        for (const QString& table : reader->tableNames()) {
            try {
                const auto cursor = reader->openTable(table);
                qint64 rows = 0;
                while (cursor->next())
                    ++rows;
                QCOMPARE(rows, cursor->recordedRowCount());
            } catch (const Jet::Error& error) {
                QFAIL(qPrintable(table + QStringLiteral(": ") + error.message));
            }
        }
    }

    void currencyKeepsItsDecimalsExactly_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qlonglong>("tenThousandths");
        QTest::newRow("four decimals") << "12.3456" << 123456LL;
        // The amount is held as a whole number of ten-thousandths: 12.3456 is 123456 and -0.5000
        // is -5000. All four decimals are written out in these texts, because the same text must
        // come back from toDecimalText.
        QTest::newRow("negative") << "-0.5000" << -5000LL;
        QTest::newRow("largest") << "922337203685477.5807" << 9223372036854775807LL;
        // The lowest 64-bit value is written as a subtraction, because 9223372036854775808 does
        // not fit a long long before the minus sign is applied.
        QTest::newRow("smallest") << "-922337203685477.5808" << (-9223372036854775807LL - 1);
    }
    void currencyKeepsItsDecimalsExactly()
    {
        QFETCH(QString, text);
        QFETCH(qlonglong, tenThousandths);
        const auto amount = Jet::Currency::fromDecimalText(text);
        QVERIFY(amount);
        QCOMPARE(amount->tenThousandths, tenThousandths);
        QCOMPARE(amount->toDecimalText(), text);
        // Text that does not stand for an exact amount is refused as a whole: a stray letter is
        // not cut off, and a fifth decimal is not rounded away.
        QVERIFY(!Jet::Currency::fromDecimalText("12.3a"));
        QVERIFY(!Jet::Currency::fromDecimalText("1.23456"));
    }

    // ---- the conversion -------------------------------------------------------------------

    void conversionBringsEveryRowAndValueAcross_data()
    {
        QTest::addColumn<int>("version");
        QTest::newRow("Jet 4") << int(Jet::Version::Jet4);
        QTest::newRow("Jet 3") << int(Jet::Version::Jet3);
    }
    void conversionBringsEveryRowAndValueAcross()
    {
        QFETCH(int, version);
        const Fixture fixture(300, false, Jet::Version(version));
        const QByteArray original = TestSupport::fileChecksum(fixture.jet);
        // The target has the source's file name but lies in a folder of its own, which is made
        // here first. As it is a different path, this is not a conversion in place, and
        // keptOriginal has to stay empty.
        const QString target = fixture.dir.filePath("converted/Tomekeep2000.mdb");
        QDir().mkpath(QFileInfo(target).absolutePath());
        const JetConversion::Summary summary = JetConversion::convert(fixture.jet, target);
        QCOMPARE(TestSupport::fileChecksum(fixture.jet), original);
        QVERIFY(summary.keptOriginal.isEmpty());
        QVERIFY(summary.mended.isEmpty());
        QVERIFY(summary.leftOut.isEmpty());
        QCOMPARE(summary.books, 300);
        for (const QString& table : catalogueTables) {
            const QList<QVariantList> expected = storeRows(fixture.sqlite, table);
            const QList<QVariantList> converted = storeRows(target, table);
            QCOMPARE(storeColumns(target, table), storeColumns(fixture.sqlite, table));
            QCOMPARE(converted.size(), expected.size());
            // The columns the Jet file holds come across; the fields added since it was made
            // come last and empty (below).
            const qsizetype held = jetColumns(fixture.sqlite, table).size();
            // Rows are matched by position, so the conversion has to keep their order as well as
            // their values. Both sides go through normalised, since a Jet file cannot tell an
            // empty text of the store from null.
            for (int r = 0; r < expected.size(); ++r) {
                for (int c = 0; c < held; ++c)
                    QCOMPARE(normalised(converted[r][c]), normalised(expected[r][c]));
            }
        }
        Connection catalogue(CurrentCatalogue::connectionStringFor(target));
        catalogue.open();
        // Gives the first column of the first row, or an invalid value when there is no row. It
        // uses the connection opened just above, so it must not outlive it.
        auto scalar = [&catalogue](const QString& sql) {
            QSqlQuery query = catalogue.select(sql);
            return query.next() ? query.value(0) : QVariant();
        };
        // Exact money, null years, long memos and texts outside Latin-1, as they were.
        QCOMPARE(scalar("select BookPrice from tblBook where BookID = 2").toDouble(), 12.3456);
        // One ten-thousandth is the smallest step a Jet currency has; an amount cut to two or
        // three decimals on its way would arrive here as 0.
        QCOMPARE(scalar("select BookSellPrice from tblBook where BookID = 2").toDouble(), 0.0001);
        QVERIFY(scalar("select BookWhenPublished from tblBook where BookID = 3").isNull());
        // The Jet file has none of the fields added since: every book comes in with them empty.
        QCOMPARE(scalar("select count(*) from tblBook where BookISBN is null and BookSeries is null and"
                        " BookLocation is null and BookSigned = 0 and BookAcquiredFrom is null")
                     .toInt(),
                 summary.books);
        QVERIFY(summary.notes.isEmpty());
        // The new catalogue's history begins with the conversion, and holds no copy of its rows.
        QCOMPARE(scalar("select group_concat(ActionKind) from tblHistoryAction").toString(),
                 QStringLiteral("conversion"));
        QCOMPARE(scalar("select count(*) from tblHistoryRow").toInt(), 0);
        const bool jet3 = version == int(Jet::Version::Jet3);
        QCOMPARE(int(summary.version), version);
        QCOMPARE(scalar("select BookDescription from tblBook where BookID = 1").toString(),
                 jet3 ? QStringLiteral("Guerre et paix, édition de luxe")
                      : QStringLiteral("Война и мир — 戦争と平和, Ωμέγα édition"));
        // SQLite's length counts the characters of a text and not its bytes, so these figures do
        // not depend on how many bytes UTF-8 needs for them. A memo cut off at the end of a page
        // would come out shorter.
        QCOMPARE(scalar("select length(AuthorNotes) from tblAuthor where AuthorID = 1").toInt(),
                 jet3 ? 5700 : 5600);
        QCOMPARE(scalar("select length(TopicNotes) from tblTopic where TopicID = 1").toInt(), 3150);
        QCOMPARE(summary.owner.value(0).toString(),
                 jet3 ? QStringLiteral("Zoë's Library") : QStringLiteral("Zoë's Library — Ωμέγα"));
        // The counters go on after the highest key.
        catalogue.execute("insert into tblBook (BookDescription, BookPublisherId) values ('New', 1)");
        QCOMPARE(scalar("select max(BookID) from tblBook").toInt(), 301);
        catalogue.execute("insert into tblAuthor (AuthorSurname) values ('New')");
        QCOMPARE(scalar("select max(AuthorID) from tblAuthor").toInt(), int(summary.authors) + 1);
        // The stored queries are the program's own.
        QVERIFY(scalar("select count(*) from qryReport01").toInt() > 300);
    }

    void ruleBreakingRowsAreMendedAndReported()
    {
        const Fixture fixture(30, true);
        const QString target = fixture.dir.filePath("out.mdb");
        const JetConversion::Summary summary = JetConversion::convert(fixture.jet, target);
        // Turns each note into one text of the form table|row|reason, so that a single comparison
        // covers the number of notes, their order and their exact wording.
        auto lines = [](const QList<JetConversion::RowNote>& notes) {
            QStringList all;
            for (const JetConversion::RowNote& note : notes)
                all << note.table + u'|' + note.row + u'|' + note.reason;
            return all;
        };
        QCOMPARE(lines(summary.mended),
                 QStringList({"tblAuthor|AuthorID 900001|it has no AuthorSurname; it is now \"(no surname)\"",
                              "tblBook|BookID 31|its publisher 999999 does not exist; it now has the "
                              "publisher \"UnKnown\"",
                              "tblBook|BookID 32|it has no publisher; it now has the publisher \"UnKnown\"",
                              "tblCatalogueControl|row 1|the catalogue has no control row; one was added, "
                              "named \"No name given\""}));
        // These are link rows. One whose book or topic does not exist has nothing to point to, and
        // a repeated link adds nothing, so they are dropped and reported instead of mended.
        QCOMPARE(lines(summary.leftOut),
                 QStringList({"tblBookAuthor|BookID 999999, AuthorID 1|book 999999 does not exist",
                              "tblBookAuthor|BookID 1, AuthorID 1|the same link comes twice",
                              "tblBookTopic|BookID 1, TopicID 999999|topic 999999 does not exist"}));
        QVERIFY(summary.text().contains("Rows that could not come across (3):"));
        QCOMPARE(summary.owner.value(0).toString(), QStringLiteral("No name given"));
        Connection catalogue(CurrentCatalogue::connectionStringFor(target));
        catalogue.open();
        // The join is an inner one: if book 32 had come across still without a publisher, the
        // query would give no row and the next check would fail.
        QSqlQuery query = catalogue.select("select p.PublisherName from tblBook b join tblPublisher p on "
                                           "p.PublisherID = b.BookPublisherId where b.BookID = 32");
        QVERIFY(query.next());
        QCOMPARE(query.value(0).toString(), QStringLiteral("UnKnown"));
    }

    // Builds a small catalogue by hand in which no publisher is called "UnKnown", while its one
    // book names publisher 8, which does not exist. It also has names in unusual case, an extra
    // column and no control table at all, and must convert all the same.
    void missingUnknownPublisherIsCreated()
    {
        QTemporaryDir dir;
        const QString jet = dir.filePath("small.mdb");
        {
            // A row goes to the table begun last, so the rows of a table are added before the next
            // beginTable. The file is complete after finish, and the inner block ends the writer
            // before the conversion opens the file.
            JetWriter writer(jet);
            using T = JetWriter::Type;
            writer.beginTable("TBLPUBLISHER", {{"publisherid", T::Long, true},
                                               {"PublisherName", T::Text},
                                               {"PublisherPlace", T::Text},
                                               {"PublisherNotes", T::Memo}});
            writer.addRow({7, "Faber", "London", QVariant()});
            writer.beginTable("tblAuthor", {{"AuthorID", T::Long},
                                            {"AuthorFirstName", T::Text},
                                            {"AuthorSurname", T::Text},
                                            {"AuthorNationality", T::Text},
                                            {"AuthorNotes", T::Memo},
                                            {"AuthorBorn", T::Integer}});
            writer.beginTable("tblTopic",
                              {{"TopicID", T::Long}, {"TopicDescription", T::Text}, {"TopicNotes", T::Memo}});
            // The position of a column here is its index in the row below. The three columns of
            // this list are 0 to 2, the four texts 3 to 6, the two amounts 7 and 8, the seven
            // numbers 9 to 15 and the three flags 16 to 18.
            QList<JetWriter::Column> book{
                {"BookID", T::Long}, {"BookDescription", T::Text}, {"BookPublisherId", T::Long}};
            for (const char* text : {"BookCover", "BookCondition", "BookPagesInto", "BookNotes"})
                book << JetWriter::Column{text, T::Text};
            for (const char* money : {"BookPrice", "BookSellPrice"})
                book << JetWriter::Column{money, T::Currency};
            for (const char* number : {"BookWhenPublished", "BookWhenPurchased", "BookWhenSold",
                                       "BookPagesText", "BookIllustrations", "BookPlans", "BookMaps"})
                book << JetWriter::Column{number, T::Integer};
            for (const char* flag : {"BookIllustrated", "Book1stEd", "BookBibliography"})
                book << JetWriter::Column{flag, T::Boolean};
            writer.beginTable("tblBook", book);
            // One null for each of the 19 columns; just the four that matter are then set. A
            // column inserted earlier in the list would shift index 16 to another column.
            QVariantList row(book.size());
            row[0] = 40;
            row[1] = "Orphan";
            row[2] = 8;
            row[16] = true; // BookIllustrated
            writer.addRow(row);
            writer.beginTable("tblBookAuthor", {{"BookID", T::Long}, {"AuthorID", T::Long}});
            writer.beginTable("tblBookTopic", {{"BookID", T::Long}, {"TopicID", T::Long}});
            writer.finish();
        }
        const QString target = dir.filePath("out.mdb");
        const JetConversion::Summary summary = JetConversion::convert(jet, target);
        // Faber and the "UnKnown" publisher that the conversion had to add.
        QCOMPARE(summary.publishers, 2);
        QVERIFY(summary.notes.contains(
            "Column AuthorBorn of tblAuthor is not part of a catalogue and was left out."));
        Connection catalogue(CurrentCatalogue::connectionStringFor(target));
        catalogue.open();
        QSqlQuery query =
            catalogue.select("select b.BookIllustrated, p.PublisherID, p.PublisherName from tblBook b"
                             " join tblPublisher p on p.PublisherID = b.BookPublisherId");
        QVERIFY(query.next());
        QCOMPARE(query.value(0).toInt(), 1);
        // The new publisher gets the key after the highest one, 7, which makes it 8. That is also
        // the number the orphaned book already carried.
        QCOMPARE(query.value(1).toInt(), 8);
        QCOMPARE(query.value(2).toString(), QStringLiteral("UnKnown"));
    }

    void inPlaceConversionKeepsTheOriginalBesideIt()
    {
        const Fixture fixture(20);
        const QByteArray original = TestSupport::fileChecksum(fixture.jet);
        // Giving the same path twice asks for a conversion in place: the catalogue takes over the
        // file's name, and the Jet file moves to a name with "(Jet original)" before its suffix.
        const JetConversion::Summary summary = JetConversion::convert(fixture.jet, fixture.jet);
        QCOMPARE(summary.keptOriginal, fixture.dir.filePath("Tomekeep2000 (Jet original).mdb"));
        QCOMPARE(TestSupport::fileChecksum(summary.keptOriginal), original);
        QVERIFY(!JetFile::isJet(fixture.jet));
        Connection catalogue(CurrentCatalogue::connectionStringFor(fixture.jet));
        catalogue.open();
        // The whole listing is compared, so a leftover working file would fail the test. QDir
        // sorts by name without regard to case, which is why source.db comes before the two names
        // with a capital T.
        QCOMPARE(QDir(fixture.dir.path()).entryList(QDir::Files),
                 QStringList({"source.db", "Tomekeep2000 (Jet original).mdb", "Tomekeep2000.mdb"}));
    }

    // FAT, exFAT and network shares refuse hard links, and NFS refuses a rename that keeps an
    // existing name: the original is kept by a copy and whichever of the two the file system has.
    void inPlaceConversionKeepsTheOriginalWhereLinksAreRefused_data()
    {
        QTest::addColumn<bool>("linkRefused");
        QTest::addColumn<bool>("noReplaceRefused");
        QTest::newRow("no hard links (FAT)") << true << false;
        QTest::newRow("no rename without replacing (NFS)") << false << true;
        QTest::newRow("neither") << true << true;
    }
    void inPlaceConversionKeepsTheOriginalWhereLinksAreRefused()
    {
        QFETCH(bool, linkRefused);
        QFETCH(bool, noReplaceRefused);
        const Fixture fixture(20);
        const QByteArray original = TestSupport::fileChecksum(fixture.jet);
        const FileSystem::SystemCalls real = FileSystem::systemCalls();
        // The table of system calls is shared by the whole process. The guard puts the real ones
        // back on every way out, including the early return inside a failed check; otherwise the
        // refusals set below would go on into later tests.
        const auto restore = qScopeGuard([real] { FileSystem::systemCalls() = real; });
        if (linkRefused)
            FileSystem::systemCalls().link = [](const char*, const char*) {
                // EPERM is what link reports on a file system that has no hard links.
                errno = EPERM;
                return -1;
            };
        if (noReplaceRefused)
            FileSystem::systemCalls().renameNoReplace = [](const char*, const char*) {
                // EINVAL is the answer of a file system that does not support the flag for
                // renaming without replacing.
                errno = EINVAL;
                return -1;
            };
        JetConversion::Summary summary;
        // A conversion that gives up is reported with its own message, which tells which step
        // could not manage without the refused call. The summary is declared outside, because it
        // is needed after the block.
        try {
            summary = JetConversion::convert(fixture.jet, fixture.jet);
        } catch (const JetConversion::Failure& failure) {
            QFAIL(qPrintable(failure.message));
        }
        QCOMPARE(TestSupport::fileChecksum(summary.keptOriginal), original);
        QVERIFY(!JetFile::isJet(fixture.jet));
        QCOMPARE(QDir(fixture.dir.path()).entryList(QDir::Files),
                 QStringList({"source.db", "Tomekeep2000 (Jet original).mdb", "Tomekeep2000.mdb"}));
    }

    void anExistingNameIsNeverReplaced()
    {
        QTemporaryDir dir;
        const QString from = dir.filePath("from");
        const QString to = dir.filePath("to");
        // Two files with different contents, "new" and "old", so that the checksum further down
        // can tell whether the target was overwritten. Each file is closed, and so written out, at
        // the end of its pass.
        for (const auto& [name, text] : {std::pair{from, "new"}, std::pair{to, "old"}}) {
            QFile file(name);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(text);
        }
        const FileSystem::SystemCalls real = FileSystem::systemCalls();
        const auto restore = qScopeGuard([real] { FileSystem::systemCalls() = real; });
        // The first pass refuses just the rename, the second refuses the hard link too. The order
        // matters: the refusal of link is not taken back between passes and would otherwise still
        // be in force in the pass meant to have links.
        for (const bool linkRefused : {false, true}) {
            FileSystem::systemCalls().renameNoReplace = [](const char*, const char*) {
                errno = ENOSYS;
                return -1;
            };
            if (linkRefused)
                FileSystem::systemCalls().link = [](const char*, const char*) {
                    errno = EPERM;
                    return -1;
                };
            QString error;
            QVERIFY(!FileSystem::moveWithoutReplacing(from, to, &error));
            // The reported reason must be that the name exists, and not the ENOSYS or EPERM of the
            // ways that were tried and refused before.
            QVERIFY2(error.contains(QString::fromLocal8Bit(std::strerror(EEXIST))), qPrintable(error));
            QCOMPARE(TestSupport::fileChecksum(to),
                     QCryptographicHash::hash("old", QCryptographicHash::Sha256));
            QVERIFY(QFileInfo::exists(from));
        }
        // Now with the real calls: a taken name is still refused, a free one is accepted, and the
        // source is gone after the move. The error argument may be null.
        FileSystem::systemCalls() = real;
        QVERIFY(!FileSystem::moveWithoutReplacing(from, to, nullptr));
        QVERIFY(FileSystem::moveWithoutReplacing(from, dir.filePath("free"), nullptr));
        QVERIFY(!QFileInfo::exists(from));
    }

    void cancelLeavesEverythingAsItWas()
    {
        const Fixture fixture(2000);
        const QByteArray original = TestSupport::fileChecksum(fixture.jet);
        const QStringList before = QDir(fixture.dir.path()).entryList(QDir::Files);
        qint64 calls = 0;
        try {
            // Returning true lets the conversion go on and false cancels it. The first two calls
            // give true, as 1 and 2 are below 3, and the third gives false. The count is checked
            // to be 3 afterwards, so no further call may follow a cancel.
            JetConversion::convert(fixture.jet, fixture.jet, [&calls](qint64 done, qint64 total) {
                // QVERIFY contains a return without a value, which does not fit a callback
                // returning bool, so it is put in a small lambda of its own that returns nothing.
                [&] { QVERIFY(done <= total); }();
                return ++calls < 3;
            });
            QFAIL("the conversion went on after Cancel");
        } catch (const JetConversion::Failure& failure) {
            QCOMPARE(failure.kind, JetConversion::Failure::Cancelled);
        }
        QCOMPARE(calls, 3);
        QCOMPARE(TestSupport::fileChecksum(fixture.jet), original);
        QCOMPARE(QDir(fixture.dir.path()).entryList(QDir::Files), before);
    }

    // ---- files that are not a catalogue, or cannot be read ---------------------------------

    void refusedFilesSayWhatIsWrong_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("failure");
        QTest::addColumn<QString>("message");
        // NotCatalogue stands for a file of another kind, whether a foreign Jet database or no Jet
        // file at all. Unreadable stands for a Jet file that is protected, damaged or lacks a
        // needed column. The last column is a part of the message, not the whole of it.
        QTest::newRow("Jet 3 database of something else")
            << "nwind" << int(JetConversion::Failure::NotCatalogue)
            << "it is not a catalogue: it has no tables tblPublisher";
        QTest::newRow("Jet 4 database of something else")
            << "datetest" << int(JetConversion::Failure::NotCatalogue)
            << "it is not a catalogue: it has no tables tblPublisher";
        QTest::newRow("the program's own catalogue")
            << "sqlite" << int(JetConversion::Failure::NotCatalogue) << "it is not a Jet database file";
        QTest::newRow("text") << "text" << int(JetConversion::Failure::NotCatalogue)
                              << "it is not a Jet database file";
        QTest::newRow("password") << "password" << int(JetConversion::Failure::Unreadable)
                                  << "it is protected by a database password";
        QTest::newRow("cut short") << "truncated" << int(JetConversion::Failure::Unreadable)
                                   << "cannot be read";
        QTest::newRow("damaged page") << "damaged" << int(JetConversion::Failure::Unreadable)
                                      << "the Jet library could not read it: warning: page";
        QTest::newRow("a column missing")
            << "column" << int(JetConversion::Failure::Unreadable) << "tblTopic has no column TopicNotes";
    }
    void refusedFilesSayWhatIsWrong()
    {
        QFETCH(QString, kind);
        QFETCH(int, failure);
        QFETCH(QString, message);
        QTemporaryDir dir;
        QString path = dir.filePath("Tomekeep2000.mdb");
        if (kind == u"nwind" || kind == u"datetest") {
            // For these two kinds the path leads to the shared file itself and not to a copy. The
            // target still lies in the temporary folder, and the checksum at the end shows that
            // the shared file was not changed.
            path = QDir(realFiles).filePath(kind == u"nwind" ? "nwind.mdb" : "DateTestDatabase.mdb");
            if (!QFileInfo::exists(path))
                QSKIP("the real Jet files are not beside the repository");
        } else if (kind == u"sqlite") {
            TestSupport::TempCatalogue catalogue;
            QFile::copy(catalogue.path(), path);
        } else if (kind == u"text") {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("Title,Author\nEmma,Austen\n");
        } else if (kind == u"password") {
            JetWriter writer(path);
            writer.setPassword("secret");
            writer.beginTable("tblBook", {{"BookID", JetWriter::Type::Long}});
            writer.finish();
        } else if (kind == u"column") {
            // All the tables the refusals above look for are here, so the file passes as a
            // catalogue and the fault lies in the columns. The other tables hold a lone BookID,
            // but the message has to name tblTopic and its missing TopicNotes.
            JetWriter writer(path);
            writer.beginTable("tblTopic", {{"TopicID", JetWriter::Type::Long},
                                           {"TopicDescription", JetWriter::Type::Text}});
            for (const char* table :
                 {"tblPublisher", "tblAuthor", "tblBook", "tblBookAuthor", "tblBookTopic"})
                writer.beginTable(table, {{"BookID", JetWriter::Type::Long}});
            writer.finish();
        } else {
            JetCatalogueFixture::create(path, {400, false});
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadWrite));
            if (kind == u"truncated") {
                // Whole pages are cut off, so the file's size remains a multiple of the page size
                // while pages that its tables refer to are gone.
                file.resize(file.size() - 2 * JetWriter::pageSize);
            } else {
                // Garbage over a page of books, found as the third page owned by tblBook's rows.
                const QByteArray all = file.readAll();
                // Groups the data pages by the table they belong to. A data page starts with the
                // byte 0x01 and has, from byte 4, the page number of its table's definition in
                // little-endian order. Pages of long values carry the letters LVAL in that place,
                // so they are passed over.
                QMap<quint32, QList<int>> pagesOfOwner;
                for (int page = 3; page < all.size() / JetWriter::pageSize; ++page) {
                    const char* bytes = all.constData() + page * JetWriter::pageSize;
                    if (bytes[0] == 0x01 && std::memcmp(bytes + 4, "LVAL", 4) != 0)
                        pagesOfOwner[qFromLittleEndian<quint32>(bytes + 4)] << page;
                }
                // The owner with the most pages is taken to be tblBook, which has 400 rows in this
                // fixture; -1 means that none has been found yet. Of two owners with equally many
                // pages the lower number stays, because the comparison is strict.
                int biggest = -1;
                for (auto it = pagesOfOwner.cbegin(); it != pagesOfOwner.cend(); ++it) {
                    if (it.key() != 0 && (biggest < 0 || it->size() > pagesOfOwner[quint32(biggest)].size()))
                        biggest = int(it.key());
                }
                // Index 2 is the third page, so the table needs at least three; a fixture with far
                // fewer books would not have it. The two pages before it stay whole.
                file.seek(qint64(pagesOfOwner[quint32(biggest)][2]) * JetWriter::pageSize);
                file.write(QByteArray(JetWriter::pageSize, '\xa5'));
            }
        }
        // Taken after the file has been damaged or cut, so that it describes what the conversion
        // is given. The QFile objects above are already closed by then.
        const QByteArray before = TestSupport::fileChecksum(path);
        const QString target = dir.filePath("converted.mdb");
        try {
            JetConversion::convert(path, target);
            QFAIL("the file was converted");
        } catch (const JetConversion::Failure& error) {
            QCOMPARE(int(error.kind), failure);
            QVERIFY2(error.message.contains(message), qPrintable(error.message));
        }
        // A refusal must leave neither a catalogue under the target's name nor the unfinished
        // file, which has .converting added to that name.
        QVERIFY(!QFileInfo::exists(target));
        QVERIFY(!QFileInfo::exists(target + ".converting"));
        QCOMPARE(TestSupport::fileChecksum(path), before);
    }

    // ---- the command line and a conversion killed part way ---------------------------------

    void commandLineExitCodes()
    {
        // The exit codes checked here are 0 for a finished conversion, 2 for a request that cannot
        // be carried out as given (target taken, argument missing, source no Jet file, a folder or
        // not there) and 1 for a Jet file that is damaged.
        const Fixture fixture(25);
        const QString target = fixture.dir.filePath("new.mdb");
        ToolRun run = runTool(program, {"--import-jet", fixture.jet, target});
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.out.contains("Books: 25;"), run.out.constData());
        QVERIFY(run.out.contains("Every row came across unchanged."));
        // The same command again: the target now exists from the first run and must be refused,
        // not overwritten.
        run = runTool(program, {"--import-jet", fixture.jet, target});
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(run.err.contains("exists already"), run.err.constData());
        QCOMPARE(runTool(program, {"--import-jet", fixture.jet}).exitCode, 2);
        // The source here is the catalogue just converted, which is no longer a Jet file.
        QCOMPARE(runTool(program, {"--import-jet", target, fixture.dir.filePath("again.mdb")}).exitCode, 2);
        // A folder named for the Jet file is told apart from a file that is not there.
        run = runTool(program, {"--import-jet", fixture.dir.path(), fixture.dir.filePath("folder.mdb")});
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(run.err.contains("is a folder, not a Jet file"), run.err.constData());
        run = runTool(program,
                      {"--import-jet", fixture.dir.filePath("gone.mdb"), fixture.dir.filePath("g.mdb")});
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(run.err.contains("gone.mdb does not exist"), run.err.constData());
        QFile file(fixture.jet);
        QVERIFY(file.open(QIODevice::ReadWrite));
        file.resize(file.size() - 3 * JetWriter::pageSize);
        file.close();
        run = runTool(program, {"--import-jet", fixture.jet, fixture.dir.filePath("damaged.mdb")});
        QCOMPARE(run.exitCode, 1);
    }

    // Files damaged as files that crashed the reader, or came across with a table or a column
    // gone, were: each is refused as damaged (exit 1) with nothing left behind, or converts
    // with a summary that tells the truth.
    void damagedFilesGiveTheirOutcome_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");
        using K = JetDamage::Kind;
        // Builds one row of the table from the damage, the expected exit code and a part of the
        // expected message. The casts match the column types declared above, which the streamed
        // values have to fit exactly.
        const auto row = [](const char* name, K kind, int exitCode, const char* message) {
            QTest::newRow(name) << int(kind) << exitCode << QString::fromUtf8(message);
        };
        row("usage-map pointer to no row", K::UsageMapRowMissing, 1,
            "table tblBook is damaged: its list of pages cannot be found");
        row("usage-map pointer to the page header", K::UsageMapElsewhere, 1,
            "table tblBook is damaged: its list of pages");
        row("last page zeroed", K::LastPageZeroed, 1, "table MSysObjects is damaged: its list of pages");
        // The 400 is the number of books the test gives its fixture, so the two have to change
        // together. The next row leaves the number of links out of its text.
        row("BookID null in every row", K::BookIdNullInEveryRow, 1,
            "table tblBook is damaged: none of its 400 rows has its BookID");
        row("AuthorID null in every link", K::AuthorIdNullInEveryLink, 1,
            "table tblBookAuthor is damaged: none of its");
        row("title in the cover's slot", K::TitleInCoverSlot, 1,
            "the definition of column BookCover is damaged (variable column");
        row("first name beyond the slots", K::FirstNameBeyondSlots, 1,
            "the definition of column AuthorFirstName is damaged (variable column 4)");
        row("currency not at a fixed place", K::PriceNotFixed, 1,
            "column BookPrice is damaged (a fixed-length type not kept at a fixed place)");
        row("currency of four bytes", K::PriceOfFourBytes, 1,
            "column BookPrice is damaged (4 bytes for a type of 8)");
        row("currency beyond the row", K::PriceBeyondTheRow, 1,
            "the Jet library could not read it: warning: Invalid data location");
        row("title fixed over the key", K::TitleFixedOverKey, 1,
            "column BookDescription is damaged (a place another column takes)");
        row("cover on the title's null bit", K::CoverOnTitleNullBit, 1,
            "column BookCover is damaged (column number");
        row("type byte of no type", K::PagesOfUnknownType, 1,
            "column BookPagesText is damaged (type 51 is no Jet type)");
        row("book table renamed", K::BookTableRenamed, 1,
            "it is a damaged catalogue: it has no table tblBook");
        row("page lost, no row count", K::BookPageLostUncounted, 1, "the Jet library could not read it: ");
        // The one damage here that loses nothing: the conversion has to succeed and say that every
        // row came across.
        row("counter changed (harmless)", K::BookCounterChanged, 0, "Every row came across unchanged.");
    }
    void damagedFilesGiveTheirOutcome()
    {
        QFETCH(int, kind);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        const Fixture fixture(400);
        JetDamage::damage(fixture.jet, JetDamage::Kind(kind));
        const QByteArray damaged = TestSupport::fileChecksum(fixture.jet);
        // Converting in place is the stricter case, since the only copy of the damaged file is
        // also the target.
        const ToolRun run = runTool(program, {"--import-jet", fixture.jet, fixture.jet});
        QCOMPARE(run.exitCode, exitCode);
        // The report of a success goes to standard output, the reason for a refusal to standard
        // error.
        const QByteArray said = exitCode == 0 ? run.out : run.err;
        QVERIFY2(QString::fromUtf8(said).contains(message), said.constData());
        // After a success the file has been replaced by the catalogue, so the checks below, which
        // want the damaged file unchanged and alone with its source, hold for refusals alone.
        if (exitCode == 0)
            return;
        QCOMPARE(TestSupport::fileChecksum(fixture.jet), damaged);
        // Hidden files are listed too, so an unfinished file whose name begins with a dot would
        // also be found.
        QCOMPARE(QDir(fixture.dir.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList({"source.db", "Tomekeep2000.mdb"}));
    }

    // A crash of the Jet library while it reads (a fault no check foresaw) ends the command as
    // a damaged file (exit 1), its unfinished file removed and the original untouched.
    void aCrashWhileReadingEndsAsDamaged()
    {
        const Fixture fixture(300);
        const QByteArray original = TestSupport::fileChecksum(fixture.jet);
        QProcessEnvironment environment = toolEnvironment();
        // The variable is set for this one child process, so the test program and the other runs
        // are not affected.
        environment.insert("TOMEKEEP_JET_CRASH_READING", "1");
        const ToolRun run = runTool(program, {"--import-jet", fixture.jet, fixture.jet}, environment);
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains(
                     ("cannot convert " + fixture.jet + ": the file is damaged: the Jet library failed on it")
                         .toUtf8()),
                 run.err.constData());
        QCOMPARE(TestSupport::fileChecksum(fixture.jet), original);
        QCOMPARE(QDir(fixture.dir.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList({"source.db", "Tomekeep2000.mdb"}));
    }

    void killedConversionLeavesOriginalOrCompleteCatalogue_data()
    {
        QTest::addColumn<QString>("step");
        // The steps come from the conversion itself, so a step added there is tested here without
        // a change to this table.
        for (const QString& step : JetConversion::steps())
            QTest::newRow(qPrintable(step)) << step;
    }
    void killedConversionLeavesOriginalOrCompleteCatalogue()
    {
        QFETCH(QString, step);
        const Fixture fixture(120);
        const QByteArray original = TestSupport::fileChecksum(fixture.jet);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("TOMEKEEP_JET_ABORT_AT", step);
        const ToolRun killed = runTool(program, {"--import-jet", fixture.jet, fixture.jet}, environment);
        // Exit code 86 shows that the program really stopped at the requested step. A run that
        // passed over the step and finished would give 0, and an ordinary refusal 1 or 2.
        QVERIFY2(killed.exitCode == 86, killed.err.constData());

        const QString kept = fixture.dir.filePath("Tomekeep2000 (Jet original).mdb");
        // Two states are allowed after the kill. Either the name still holds the Jet file, byte
        // for byte, or it holds a catalogue that opens and has all 120 books, and then the
        // original must already be under its kept name.
        if (JetFile::isJet(fixture.jet)) {
            QCOMPARE(TestSupport::fileChecksum(fixture.jet), original);
        } else {
            Connection catalogue(CurrentCatalogue::connectionStringFor(fixture.jet));
            catalogue.open();
            QSqlQuery count = catalogue.select("select count(*) from tblBook");
            QVERIFY(count.next());
            QCOMPARE(count.value(0).toInt(), 120);
            QCOMPARE(TestSupport::fileChecksum(kept), original);
        }
        // The kept file may exist even while the old name still holds the Jet file. If it does, it
        // has to be complete, never a copy broken off half way.
        if (QFileInfo::exists(kept))
            QCOMPARE(TestSupport::fileChecksum(kept), original);

        // Starting again finishes the work, with the original kept once.
        if (JetFile::isJet(fixture.jet)) {
            // A second run is needed just when the first was stopped before the catalogue took
            // over the name. It has to cope with whatever the first one left behind.
            const ToolRun again = runTool(program, {"--import-jet", fixture.jet, fixture.jet});
            QVERIFY2(again.exitCode == 0, again.err.constData());
        }
        QCOMPARE(TestSupport::fileChecksum(kept), original);
        // The pattern also matches names that go on after .mdb, such as an unfinished .converting
        // file, so exactly these two may remain: no leftovers and no second copy of the original.
        QCOMPARE(QDir(fixture.dir.path()).entryList({"*.mdb*"}, QDir::Files),
                 QStringList({"Tomekeep2000 (Jet original).mdb", "Tomekeep2000.mdb"}));
    }
};

// Supplies main, which runs the slots of the class. The moc output is included after it because
// the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(tst_jet)
#include "tst_jet.moc"
