// Our books CSV as the programs people open it in read it: a spreadsheet (Gnumeric's ssconvert or
// LibreOffice, where installed) shows every field that looks like a formula as text, and
// Python's csv module gives back each field exactly once our mark is taken off.
#include "TestSupport.h"
#include "ZipReading.h"

#include "exchange/BookCsv.h"
#include "exchange/Csv.h"
#include "store/Connection.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

using TestSupport::TempCatalogue;

namespace {

// Titles a spreadsheet would run as formulas, and one that already begins with the mark.
const QStringList formulas{"=HYPERLINK(\"http://example.com\",\"click me\")",
                           "=1+1",
                           "+4+4",
                           "-2+3",
                           "@SUM(1)",
                           "'=1+1",
                           QStringLiteral("\t=1+1")};

// A catalogue whose books' titles, and one publisher, are those formulas; its books CSV.
QString exportFormulas(const TempCatalogue& catalogue)
{
    const int publisher = catalogue.addPublisher(QStringLiteral("=1+1"));
    for (const QString& title : formulas) {
        const int book = catalogue.addBook(title);
        catalogue.exec(QStringLiteral("update tblBook set BookPublisherId = ? where BookID = ?"),
                       {publisher, book});
    }
    const QString path = QDir(catalogue.folder()).filePath(QStringLiteral("books.csv"));
    QString error;
    if (!BookCsv::write(*catalogue.connect(), path, &error))
        qWarning() << error;
    return path;
}

struct Cell
{
    QString type; // office:value-type: "string", "float", ...
    bool formula = false;
    QString text;
};

// The cells of the first sheet of an OpenDocument spreadsheet, row by row.
QList<QList<Cell>> sheetCells(const QString& ods)
{
    const ZipReading::Archive archive = ZipReading::readFile(ods);
    if (!archive.error.isEmpty())
        qWarning() << ods << archive.error;
    QXmlStreamReader xml(archive.entries.value(QStringLiteral("content.xml")));
    QList<QList<Cell>> rows;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isEndElement() && xml.name() == u"table")
            break; // the first sheet only
        if (!xml.isStartElement())
            continue;
        if (xml.name() == u"table-row") {
            rows.append(QList<Cell>());
        } else if (xml.name() == u"table-cell" && !rows.isEmpty()) {
            Cell cell;
            cell.type = xml.attributes().value(QStringLiteral("office:value-type")).toString();
            cell.formula = xml.attributes().hasAttribute(QStringLiteral("table:formula"));
            const int repeated =
                std::max(1, xml.attributes().value(QStringLiteral("table:number-columns-repeated")).toInt());
            QStringList paragraphs;
            while (xml.readNextStartElement()) {
                if (xml.name() == u"p")
                    paragraphs << xml.readElementText(QXmlStreamReader::IncludeChildElements);
                else
                    xml.skipCurrentElement();
            }
            cell.text = paragraphs.join(u'\n');
            for (int i = 0; i < std::min(repeated, 64); ++i)
                rows.last().append(cell);
        }
    }
    return rows;
}

// Converts the CSV into an OpenDocument spreadsheet with the program; empty when it cannot.
QString convertToOds(const QString& program, const QString& csv, const QString& outFolder)
{
    const QString ods = QDir(outFolder).filePath(QStringLiteral("books.ods"));
    QProcess convert;
    if (program.endsWith(QLatin1String("ssconvert"))) {
        convert.start(program, {csv, ods});
    } else {
        // A profile of its own, so that no running LibreOffice is asked instead.
        convert.start(program, {QStringLiteral("-env:UserInstallation=file://") + outFolder +
                                    QStringLiteral("/profile"),
                                QStringLiteral("--headless"), QStringLiteral("--norestore"),
                                QStringLiteral("--infilter=CSV:44,34,76,1"), QStringLiteral("--convert-to"),
                                QStringLiteral("ods"), QStringLiteral("--outdir"), outFolder, csv});
    }
    if (!convert.waitForFinished(150000) || convert.exitCode() != 0 || !QFileInfo::exists(ods)) {
        qWarning() << convert.readAllStandardError();
        return {};
    }
    return ods;
}

} // namespace

class TestSpreadsheets final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::initEnvironment(); }
    void spreadsheetShowsNoFormula_data();
    void spreadsheetShowsNoFormula();
    void pythonsCsvReadsTheExactTexts();
};

void TestSpreadsheets::spreadsheetShowsNoFormula_data()
{
    QTest::addColumn<QString>("program");
    QTest::newRow("gnumeric") << "ssconvert";
    QTest::newRow("libreoffice") << "soffice";
}

void TestSpreadsheets::spreadsheetShowsNoFormula()
{
    QFETCH(QString, program);
    const QString found = QStandardPaths::findExecutable(program);
    if (found.isEmpty())
        QSKIP(qPrintable(program + QStringLiteral(" is not installed")));
    TempCatalogue catalogue;
    const QString csv = exportFormulas(catalogue);
    QTemporaryDir out;
    const QString ods = convertToOds(found, csv, out.path());
    QVERIFY2(!ods.isEmpty(), "the spreadsheet could not convert the file");
    const QList<QList<Cell>> rows = sheetCells(ods);
    QVERIFY(rows.size() > formulas.size());
    const QStringList header = BookCsv::header();
    const int title = int(header.indexOf(QStringLiteral("Title")));
    const int publisher = int(header.indexOf(QStringLiteral("Publisher")));
    QCOMPARE(rows[0].value(title).text, QStringLiteral("Title"));
    for (int i = 0; i < formulas.size(); ++i) {
        for (const int column : {title, publisher}) {
            const Cell cell = rows[i + 1].value(column);
            const QString shown = column == title ? formulas[i] : QStringLiteral("=1+1");
            QVERIFY2(!cell.formula && cell.type == u"string",
                     qPrintable(QStringLiteral("%1: %2 cell '%3'").arg(shown, cell.type, cell.text)));
            // Shown as the text it is, the mark hidden (as Excel and Gnumeric do) or kept, blanks
            // at its ends trimmed as spreadsheets trim them.
            const QString seen = cell.text.trimmed();
            QVERIFY2(seen == shown.trimmed() || seen == u'\'' + shown.trimmed(),
                     qPrintable(shown + QStringLiteral(" shown as ") + cell.text));
        }
    }
}

// Python's csv module reads the file as written; with our mark taken off, each field is the
// catalogue's. (pandas.read_csv reads the same fields, the marked ones with their leading '.)
void TestSpreadsheets::pythonsCsvReadsTheExactTexts()
{
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty())
        QSKIP("python3 is not installed");
    TempCatalogue catalogue;
    const QString csv = exportFormulas(catalogue);
    QProcess read;
    read.start(python, {QStringLiteral("-c"),
                        QStringLiteral("import csv, json, sys\n"
                                       "with open(sys.argv[1], encoding='utf-8-sig', newline='') as f:\n"
                                       "    print(json.dumps(list(csv.reader(f))))\n"),
                        csv});
    QVERIFY(read.waitForFinished(60000));
    QCOMPARE(read.exitCode(), 0);
    const QJsonArray rows = QJsonDocument::fromJson(read.readAllStandardOutput()).array();
    const QList<BookCsv::Book> books = BookCsv::readBooks(*catalogue.connect());
    QCOMPARE(rows.size(), books.size() + 1);
    QStringList header;
    for (const QJsonValue& name : rows[0].toArray())
        header << name.toString();
    QCOMPARE(header, BookCsv::header());
    for (int i = 0; i < books.size(); ++i) {
        QStringList fields;
        for (const QJsonValue& field : rows[i + 1].toArray())
            fields << Csv::unmarked(field.toString());
        QCOMPARE(fields, BookCsv::fieldsOf(books[i]));
        QCOMPARE(fields.value(1), formulas[i]);
    }
}

QTEST_GUILESS_MAIN(TestSpreadsheets)
#include "tst_spreadsheets.moc"
