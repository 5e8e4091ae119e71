// The catalogue's listings, labels and single label: their layouts, data and PDFs.
#include "../pictures/PictureSamples.h"
#include "TestSupport.h"

#include "FileWriter.h"
#include "catalogue/CatalogueData.h"
#include "catalogue/ReportDefinitions.h"
#include "catalogue/ReportExport.h"
#include "pictures/BookPictures.h"
#include "store/DataEnvironment.h"

#include <QProcess>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

#include <cmath>
#include <limits>

using namespace CatalogueReports;
using TestSupport::TempCatalogue;

namespace {

// Gives each named connection the same string, so whichever one a listing asks for, it reads the
// temporary catalogue.
std::unique_ptr<deTomekeep> environmentOn(const TempCatalogue& catalogue)
{
    auto environment = std::make_unique<deTomekeep>();
    for (const QString& name : deTomekeep::connectionNames())
        environment->setConnectionString(name, catalogue.connectionString());
    return environment;
}

// What the PDF tools report about one file. The page count and the page texts come from two
// separate programs, so a test can check one against the other.
struct Pdf
{
    int pages = 0;
    QStringList pageTexts;
    QString all() const { return pageTexts.join(u'\f'); }
};

// Runs pdfinfo for the page count and pdftotext for the words. With -layout, text keeps its place
// on the line, so a caption and its value can be matched together with only white space between
// them.
Pdf readPdf(const QString& path)
{
    Pdf pdf;
    QProcess info;
    info.start("pdfinfo", {path});
    info.waitForFinished();
    const auto match =
        QRegularExpression("Pages:\\s+(\\d+)").match(QString::fromUtf8(info.readAllStandardOutput()));
    // A count of -1 stands for output without a Pages line, for example when the file could not be
    // read. It can't be mistaken for a real number of pages.
    pdf.pages = match.hasMatch() ? match.captured(1).toInt() : -1;
    QProcess text;
    text.start("pdftotext", {"-layout", path, "-"});
    text.waitForFinished();
    pdf.pageTexts = QString::fromUtf8(text.readAllStandardOutput()).split(u'\f');
    // pdftotext ends each page with a form feed, so two pages split into three pieces, the last
    // one empty. Just that one piece is dropped: a blank final page still counts as a page.
    if (!pdf.pageTexts.isEmpty() && pdf.pageTexts.last().trimmed().isEmpty())
        pdf.pageTexts.removeLast();
    return pdf;
}

// Calls the exporter in this process with the arguments of the command line and returns its exit
// code. What it writes to the error stream is handed back only if the caller passes a string for
// it.
int runExport(const QStringList& arguments, QString* messages = nullptr)
{
    QString errors;
    QTextStream stream(&errors);
    const int code = ReportExport::exportPdf(arguments, stream);
    stream.flush();
    if (messages)
        *messages = errors;
    return code;
}

QList<QVariantList> labelRows(const TempCatalogue& catalogue)
{
    auto connection = catalogue.connect();
    // Rows come back in the order they were inserted and columns in table order, so tests address
    // values by position. A row holds four labels of 13 columns: label n, counted from 0, starts
    // at column 13 * n.
    QSqlQuery query = connection->select("select * from tblLabelTable order by rowid");
    QList<QVariantList> rows;
    while (query.next()) {
        QVariantList row;
        for (int i = 0; i < query.record().count(); ++i)
            row << query.value(i);
        rows << row;
    }
    return rows;
}

// A book with everything a label shows.
int addFullBook(const TempCatalogue& c, const QString& title, double price)
{
    // Authors and topics are left to link(), since the number of authors decides how many labels
    // the book yields.
    const int publisher = c.addPublisher("Faber", "London");
    const int book = c.addBook(title, price, 1950);
    c.exec("update tblBook set BookPublisherId = ?, BookNotes = 'Signed', Book1stEd = 1 where BookID = ?",
           {publisher, book});
    return book;
}

// An id of 0 means no author or no topic, and that insert is left out. Call it once per author to
// give a book several; pass the topic in just one of those calls, or the same book and topic pair
// is inserted again.
void link(const TempCatalogue& c, int book, int author, int topic)
{
    if (author)
        c.exec("insert into tblBookAuthor (BookID, AuthorID) values (?, ?)", {book, author});
    if (topic)
        c.exec("insert into tblBookTopic (BookID, TopicID) values (?, ?)", {book, topic});
}

} // namespace

// Qt Test runs the private slots in the order they are declared, and a slot whose name ends in
// _data supplies the rows for the slot it is named after. Tests that need a catalogue build their
// own, so no stored rows pass from one to the next.
class tst_CatalogueReports final : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this once, before the first test.
    void initTestCase() { TestSupport::initEnvironment(); }

    void labelReportHasItsControlsInOrder();
    void priceFieldsByPosition_data();
    void priceFieldsByPosition();
    void frontPage_data();
    void frontPage();
    void labelValueForms_data();
    void labelValueForms();
    void labelFillPacksFourToARow_data();
    void labelFillPacksFourToARow();
    void labelFillKeepsTextAndMissingValues();
    void awkwardStoredValuesPrintAsText();
    void extremeNumbersPrintAsStored();
    void reportOnAFullDiskFails();
    void inventoryExportsWithCoversAndTotals_data();
    void inventoryExportsWithCoversAndTotals();
    void failedOrCancelledFillKeepsThePreviousRows();
    void listingsPrintFrontPageLinesAndPageNumbers();
    void topicListingPrintsABookUnderEachTopic();
    void labelsPdfPrintsEmptyBlocksWithCaptions();
    void singleLabelPrintsOneLabelPerAuthor();
    void commandLineRefusesBadArguments_data();
    void commandLineRefusesBadArguments();
};

// Guards the order of the controls, which other code may address by number. Positions count from
// 1: four rectangles, then four blocks of 17 controls, then four topic fields, which makes 4 + 68
// + 4 = 76.
void tst_CatalogueReports::labelReportHasItsControlsInOrder()
{
    const Report::Definition labels = dataReport4();
    QCOMPARE(labels.sections.size(), size_t(1));
    const Report::Section& s = labels.section(1);
    QCOMPARE(int(s.controls.size()), 76);
    // One section holds four labels, so the break after it puts each row of the label table on a
    // page of its own.
    QVERIFY(s.pageBreakAfter);
    QCOMPARE(s.height, 15120);
    // The list pins both ends of each block: 5 to 21, 22 to 38, 39 to 55 and 56 to 72. Shape4
    // stands before Shape3, so a rectangle's position does not give its block number.
    const QList<QPair<int, QString>> expected{{1, "Shape1"},
                                              {2, "Shape2"},
                                              {3, "Shape4"},
                                              {4, "Shape3"},
                                              {5, "txtBookId1"},
                                              {6, "Label1"},
                                              {14, "Label2"},
                                              {17, "Label5"},
                                              {18, "txtBook1stEd1"},
                                              {21, "txtBookPrice1"},
                                              {22, "Text1"},
                                              {23, "Label6"},
                                              {24, "Text2"},
                                              {38, "Text12"},
                                              {39, "Text13"},
                                              {55, "Text24"},
                                              {56, "Text25"},
                                              {72, "Text36"},
                                              {73, "txtTopicDescription1"},
                                              {74, "Text37"},
                                              {75, "Text38"},
                                              {76, "Text39"}};
    for (const auto& [position, name] : expected)
        QCOMPARE(s.control(position).name, name);
    // Every field of block n reads group n; the 17th control of each block is its price.
    for (int block = 0; block < 4; ++block) {
        // For the last block this is 5 + 17 * 3 = 56, and its price is at 56 + 16 = 72, just
        // before the topic fields begin at 73.
        const int first = 5 + 17 * block;
        for (int i = first; i < first + 17; ++i) {
            const Report::Control& c = s.control(i);
            if (c.kind == Report::ControlKind::TextField)
                QVERIFY2(c.dataField.endsWith(QString::number(block + 1)),
                         qPrintable(c.name + " " + c.dataField));
        }
        QCOMPARE(s.control(first + 16).dataField, QStringLiteral("BookPrice%1").arg(block + 1));
        QCOMPARE(s.control(73 + block).dataField, QStringLiteral("TopicDescription%1").arg(block + 1));
        // The block stays inside its rectangle.
        const Report::Control& shape = s.control(QStringList{"Shape1", "Shape2", "Shape3", "Shape4"}[block]);
        // The rectangle was fetched by name because of the swapped positions of Shape3 and Shape4.
        // The loop covers the block's 17 controls; the topic field at 73 + block lies outside it.
        for (int i = first; i < first + 17; ++i) {
            const Report::Control& c = s.control(i);
            QVERIFY2(c.left >= shape.left && c.left + c.width <= shape.left + shape.width &&
                         c.top >= shape.top && c.bottom() <= shape.bottom(),
                     qPrintable(c.name));
        }
    }
    // The single label has as many controls as one block with its rectangle and topic field: 1 +
    // 17 + 1 = 19.
    QCOMPARE(int(dataReport5().section(1).controls.size()), 19);
}

void tst_CatalogueReports::priceFieldsByPosition_data()
{
    QTest::addColumn<QString>("report");
    QTest::addColumn<QStringList>("priceFields");
    QTest::newRow("title") << "DataReport1" << QStringList{"BookPrice"};
    QTest::newRow("author") << "DataReport2" << QStringList{"BookPrice"};
    QTest::newRow("topic") << "DataReport3" << QStringList{"BookPrice"};
    QTest::newRow("labels") << "DataReport4"
                            << QStringList{"BookPrice1", "BookPrice2", "BookPrice3", "BookPrice4"};
    QTest::newRow("label") << "DataReport5" << QStringList{"BookPrice"};
}

// Checks that the money format reaches the price fields and nothing else. A price left out
// shortens the list that is found, and a format put on another control lengthens it, so either
// mistake fails the comparison.
void tst_CatalogueReports::priceFieldsByPosition()
{
    QFETCH(QString, report);
    QFETCH(QStringList, priceFields);
    // The test row carries only a name, which picks the function that builds the definition. Each
    // run therefore starts from a fresh one with no format applied yet.
    const std::map<QString, Report::Definition (*)()> reports{{"DataReport1", dataReport1},
                                                              {"DataReport2", dataReport2},
                                                              {"DataReport3", dataReport3},
                                                              {"DataReport4", dataReport4},
                                                              {"DataReport5", dataReport5}};
    Report::Definition d = reports.at(report)();
    QCOMPARE(d.name, report);
    applyMoneyFormat(d, "£###,##0.00");
    QStringList found;
    // Fields are gathered in section and control order, so the labels report must yield BookPrice1
    // to BookPrice4 in that sequence.
    for (const Report::Section& s : d.sections) {
        for (const Report::Control& c : s.controls) {
            if (c.format == u"£###,##0.00")
                found << c.dataField;
        }
    }
    QCOMPARE(found, priceFields);
}

void tst_CatalogueReports::frontPage_data()
{
    QTest::addColumn<QVariantList>("row");
    QTest::addColumn<QStringList>("expected"); // title, name, addr1..5, postcode, tel, fax, email
    // Thirteen stored values become eleven captions: the first name and surname are joined, and
    // the second telephone number is dropped. The title keeps its outer spaces while the other
    // values lose theirs. Empty address lines keep their place, so Somerset stays in the fifth
    // line and does not move up.
    QTest::newRow("trimmed")
        << QVariantList{"  My Books ",      " Ann ",         " Smith ",
                        " 1 High St ",      "Wells",         "",
                        QVariant(),         "Somerset",      " BA5 2PA ",
                        " 01749 ",          " 0800 second ", " 020 fax ",
                        " ann@example.org "}
        << QStringList{"  My Books ", "Ann Smith", "1 High St", "Wells",          "", "", "Somerset",
                       "BA5 2PA",     "01749",     "020 fax",   "ann@example.org"};
    // The joining space stays even when the first name is null, which gives " Smith". The row also
    // stops after three values, and the captions without a value must come out empty.
    QTest::newRow("no first name") << QVariantList{"Books", QVariant(), "Smith"}
                                   << QStringList{"Books", " Smith", "", "", "", "", "", "", "", "", ""};
    // With no row at all the name is empty too, without the joining space.
    QTest::newRow("no row") << QVariantList{} << QStringList{"", "", "", "", "", "", "", "", "", "", ""};
}

void tst_CatalogueReports::frontPage()
{
    QFETCH(QVariantList, row);
    QFETCH(QStringList, expected);
    // The loop takes each definition by value because setFrontPage changes it in place. The three
    // listings must give the same front page for the same row.
    for (Report::Definition d : {dataReport1(), dataReport2(), dataReport3()}) {
        setFrontPage(d, QVector<QVariant>(row.begin(), row.end()));
        const Report::Section& front = d.section("FrontPage");
        QStringList captions;
        for (const char* name : {"lblTitle", "lblName", "lblAddr1", "lblAddr2", "lblAddr3", "lblAddr4",
                                 "lblAddr5", "lblPostCode", "lblTelephone", "lblFax", "lblEmail"})
            captions << front.control(QLatin1String(name)).caption;
        QCOMPARE(captions, expected);
        // Looks through all the controls of the section, not just the eleven named above, so the
        // number can't turn up in some other label either.
        for (const Report::Control& c : front.controls)
            QVERIFY2(!c.caption.contains("second"), "the second telephone number is never printed");
    }
}

void tst_CatalogueReports::labelValueForms_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<int>("form");
    QTest::addColumn<QString>("expected");
    QTest::newRow("text") << QVariant("Emma") << int(ValueForm::Text) << "'Emma'";
    // Text becomes an SQL literal: it is wrapped in single quotes and each quote inside is
    // doubled, so O'Brien's turns into 'O''Brien''s'. Null gives the bare word NULL in all three
    // forms, which differs from a quoted empty text.
    QTest::newRow("quote") << QVariant("O'Brien's") << int(ValueForm::Text) << "'O''Brien''s'";
    QTest::newRow("null text") << QVariant() << int(ValueForm::Text) << "NULL";
    QTest::newRow("price") << QVariant(12.5) << int(ValueForm::Number) << "12.5";
    // The value must keep its four decimals; rounding to pence here would change what is stored.
    QTest::newRow("four decimals") << QVariant(1234.5678) << int(ValueForm::Number) << "1234.5678";
    QTest::newRow("whole") << QVariant(qlonglong(32767)) << int(ValueForm::Number) << "32767";
    QTest::newRow("null number") << QVariant() << int(ValueForm::Number) << "NULL";
    QTest::newRow("true") << QVariant(1) << int(ValueForm::Flag) << "True";
    QTest::newRow("false") << QVariant(0) << int(ValueForm::Flag) << "False";
    QTest::newRow("null flag") << QVariant() << int(ValueForm::Flag) << "NULL";
}

void tst_CatalogueReports::labelValueForms()
{
    QFETCH(QVariant, value);
    QFETCH(int, form);
    QFETCH(QString, expected);
    QCOMPARE(labelValue(value, ValueForm(form)), expected);
    // A decimal comma in the regional settings changes nothing.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    QCOMPARE(labelValue(value, ValueForm(form)), expected);
    // The default locale belongs to the whole process, so it is set to British English before the
    // next row or test runs. Under the German one, a number formatted by locale would read 12,5
    // and split into two values in SQL.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
}

void tst_CatalogueReports::labelFillPacksFourToARow_data()
{
    QTest::addColumn<int>("books");
    QTest::addColumn<int>("rows");
    // Rows are the number of labels divided by four, rounded up: 5 books need 2 rows and 9 need 3.
    // An empty catalogue gives no row at all, not one blank row.
    QTest::newRow("none") << 0 << 0;
    QTest::newRow("one") << 1 << 1;
    QTest::newRow("four") << 4 << 1;
    QTest::newRow("five") << 5 << 2;
    QTest::newRow("eight") << 8 << 2;
    QTest::newRow("nine") << 9 << 3;
}

void tst_CatalogueReports::labelFillPacksFourToARow()
{
    QFETCH(int, books);
    QFETCH(int, rows);
    // The books have no author, and such a book still yields exactly one label. Labels come in
    // title order, and the two-digit numbers keep that the same as the order in which the books
    // are added.
    TempCatalogue catalogue;
    for (int i = 1; i <= books; ++i)
        catalogue.addBook(QStringLiteral("Book %1").arg(i, 2, 10, QChar(u'0')), i);
    auto connection = catalogue.connect();
    const LabelFill fill = fillLabelTable(*connection);
    QCOMPARE(fill.labels, books);
    QCOMPARE(fill.rows, rows);
    const QList<QVariantList> table = labelRows(catalogue);
    QCOMPARE(table.size(), rows);
    int label = 0;
    for (const QVariantList& row : table) {
        QCOMPARE(row.size(), 52);
        for (int group = 0; group < 4; ++group) {
            // The counter runs over empty places as well. With 5 books, the second row starts with
            // label 5, while places 6 to 8 must be null in all 13 columns, not blank text or zero.
            // The title is the second column of a group: 1, 14, 27 or 40.
            const bool filled = ++label <= books;
            const QVariant title = row[group * 13 + 1];
            QCOMPARE(title.isNull(), !filled);
            if (filled)
                QCOMPARE(title.toString(), QStringLiteral("Book %1").arg(label, 2, 10, QChar(u'0')));
            else
                for (int i = 0; i < 13; ++i)
                    QVERIFY(row[group * 13 + i].isNull());
        }
    }
}

// A quote, a NUL character or an infinite price stored in a book is a value like any other: the
// label fill and the labels' PDF carry it, never an SQL error.
void tst_CatalogueReports::awkwardStoredValuesPrintAsText()
{
    TempCatalogue catalogue;
    const QString title = QStringLiteral("Nul") + QChar(0) + QStringLiteral("l's \"Book\"");
    const int book = catalogue.addBook(title, 1, 1900);
    // The values are bound, not written into the statement, so the NUL and the infinity reach the
    // table unchanged.
    catalogue.exec("update tblBook set BookNotes = ?, BookPrice = ? where BookID = ?",
                   {QStringLiteral("a") + QChar(0) + QStringLiteral("b"),
                    std::numeric_limits<double>::infinity(), book});
    auto connection = catalogue.connect();
    QCOMPARE(fillLabelTable(*connection).labels, 1);
    const QVariantList row = labelRows(catalogue).value(0);
    QCOMPARE(row[1].toString(), title);
    QCOMPARE(row[2].toString(), QStringLiteral("a") + QChar(0) + QStringLiteral("b"));
    QVERIFY(std::isinf(row[3].toDouble()));

    QTemporaryDir dir;
    const QString out = dir.filePath("labels.pdf");
    QString messages;
    // The export runs against the same catalogue, so the awkward values go through the whole path
    // from table to PDF.
    const int code = runExport({"labels", catalogue.path(), out}, &messages);
    QVERIFY2(code == 0, qPrintable(messages));
    QVERIFY(readPdf(out).all().contains("Book"));
}

// Numbers beyond what a double holds exactly fill the labels and print as they are stored.
void tst_CatalogueReports::extremeNumbersPrintAsStored()
{
    TempCatalogue catalogue;
    // This is 9223372036854775807. A double has 53 bits for the digits and would round it to
    // ...808, so finding the exact figure shows the number never passed through a double on its
    // way to the label table or the page.
    const qlonglong largest = std::numeric_limits<qlonglong>::max();
    const int book = catalogue.addBook(QStringLiteral("Very Long Book"), 1, 1900);
    catalogue.exec("update tblBook set BookPagesText = ?, BookWhenPublished = ? where BookID = ?",
                   {largest, largest, book});
    auto connection = catalogue.connect();
    QCOMPARE(fillLabelTable(*connection).labels, 1);
    const QVariantList row = labelRows(catalogue).value(0);
    QCOMPARE(row[4].toLongLong(), largest);
    QCOMPARE(row[12].toLongLong(), largest);

    QTemporaryDir dir;
    // The labels are printed from the filled table and the title listing is a separate report, so
    // both paths are checked for the exact digits.
    for (const char* report : {"labels", "title"}) {
        const QString out = dir.filePath(QStringLiteral("%1.pdf").arg(QLatin1String(report)));
        QString messages;
        const int code = runExport({QLatin1String(report), catalogue.path(), out}, &messages);
        QVERIFY2(code == 0, qPrintable(messages));
        QVERIFY2(readPdf(out).all().contains("9223372036854775807"), report);
    }
}

// A PDF that cannot be written whole is told (exit 1) and leaves an earlier file as it was.
void tst_CatalogueReports::reportOnAFullDiskFails()
{
    TestSupport::SmallDisk disk(256 * 1024);
    if (!disk.isMounted())
        QSKIP("a small file system cannot be mounted here (needs the superuser)");
    TempCatalogue catalogue(TempCatalogue::Demo);
    const QString out = disk.filePath(QStringLiteral("title.pdf"));
    // The earlier report has to be written before the disk is filled, while there is still room
    // for it.
    QVERIFY(FileWriter::writeFile(out, "an earlier report", nullptr));
    disk.fill(8192);
    QString messages;
    // Exit code 1 means the output could not be written; arguments or a catalogue that are refused
    // give 2.
    QCOMPARE(runExport({"title", catalogue.path(), out}, &messages), 1);
    QVERIFY2(messages.contains(QString::fromLocal8Bit(std::strerror(ENOSPC))), qPrintable(messages));
    QCOMPARE(TestSupport::fileChecksum(out),
             QCryptographicHash::hash("an earlier report", QCryptographicHash::Sha256));
    // Hidden files are listed too, so a half-written temporary file left beside the target would
    // fail the test.
    QCOMPARE(QDir(disk.path()).entryList(QDir::Files | QDir::Hidden), (QStringList{"filler", "title.pdf"}));
}

void tst_CatalogueReports::inventoryExportsWithCoversAndTotals_data()
{
    QTest::addColumn<int>("books");
    QTest::addColumn<int>("covers");
    QTest::addColumn<QString>("total");
    QTest::newRow("empty catalogue") << 0 << 0 << "Whole collection: 0 books";
    QTest::newRow("one with a cover") << 1 << 1 << "Whole collection: 1 book";
    QTest::newRow("three, two with covers") << 3 << 2 << "Whole collection: 3 books";
}

// tomekeep --export-pdf inventory: the books with their covers as pictures in the PDF, grouped
// by location, with the totals; sell prices count as the value where recorded.
void tst_CatalogueReports::inventoryExportsWithCoversAndTotals()
{
    QFETCH(int, books);
    QFETCH(int, covers);
    QFETCH(QString, total);
    TempCatalogue catalogue;
    for (int i = 1; i <= books; ++i) {
        const int book = catalogue.addBook(QStringLiteral("Book %1").arg(i), 10.0 * i);
        // Only the first book gets a location and only the second a sell price. A sell price of 0
        // counts as not recorded, so that book is valued at what was paid for it.
        catalogue.exec("update tblBook set BookLocation = ?, BookSellPrice = ? where BookID = ?",
                       {i == 1 ? QStringLiteral("Attic") : QString(), i == 2 ? 100.0 : 0.0, book});
        if (i <= covers) {
            const auto picture =
                BookPictures::prepare(PictureSamples::encoded(PictureSamples::landscape(60, 90), "png"),
                                      QStringLiteral("c"), nullptr);
            BookPictures::add(*catalogue.connect(), book, *picture);
        }
    }
    QTemporaryDir dir;
    const QString out = dir.filePath("inventory.pdf");
    QString messages;
    QCOMPARE(runExport({"inventory", catalogue.path(), out}, &messages), 0);
    const QString text = readPdf(out).all();
    QVERIFY2(text.contains("Insurance Inventory"), qPrintable(text));
    QVERIFY2(text.contains(total), qPrintable(text));
    if (books == 3) {
        // Paid 10 + 20 + 30; valued 10 + 100 (its sell price) + 30.
        QVERIFY2(text.contains(QStringLiteral("£60.00")) && text.contains(QStringLiteral("£140.00")),
                 qPrintable(text));
        // Books without a location come after the named ones. Sorting the headings as plain text
        // would put them first, because an opening bracket sorts before a letter.
        QVERIFY(text.indexOf("Attic") < text.indexOf("(no location recorded)"));
    }
    // Counts the pictures embedded in the PDF, which the text check can't see. The output is
    // trimmed before it is split, since its last line break would otherwise count as one more
    // picture.
    QProcess images;
    images.start("pdfimages", {"-list", out});
    QVERIFY(images.waitForFinished(60000));
    // Two heading lines, then one line per picture.
    const int listed =
        int(QString::fromUtf8(images.readAllStandardOutput()).trimmed().split(u'\n').size()) - 2;
    QCOMPARE(listed, covers);
}

void tst_CatalogueReports::labelFillKeepsTextAndMissingValues()
{
    TempCatalogue catalogue;
    const int full = addFullBook(catalogue, "O'Brien's Ireland & Wales", 12.5);
    const int bare = catalogue.addBook("Bare", 3, 0);
    catalogue.exec("update tblBook set BookNotes = NULL where BookID = ?", {bare});
    const int ann = catalogue.addAuthor("Ann", "O'Neill");
    const int bob = catalogue.addAuthor("Bob", "Smith");
    // Only the first link carries the topic. The book then has two authors and one topic, and
    // gives two labels; with the bare book that makes three.
    link(catalogue, full, ann, catalogue.addTopic("Travel"));
    link(catalogue, full, bob, 0);
    auto connection = catalogue.connect();
    QCOMPARE(fillLabelTable(*connection).labels, 3); // two authors: two labels

    const QVariantList row = labelRows(catalogue).value(0);
    // In title order: Bare, then the full book once per author.
    QCOMPARE(row[0].toInt(), bare);
    // In the bare book's label these columns must be null: no notes, topic or author, and the year
    // given as 0 is null as well. Column 10 is the exception and holds the word UnKnown, spelled
    // that way.
    for (int i : {2, 7, 8, 9, 11, 12})
        QVERIFY2(row[i].isNull(), qPrintable(QString::number(i)));
    QCOMPARE(row[10].toString(), QString("UnKnown"));
    QCOMPARE(row[5].toInt(), 0);
    // The second label starts at column 13, so 14 is its title, 16 its price and 22 its author's
    // surname. The third starts at 26, and its surname at 35 shows that the same book was repeated
    // for the next author.
    QCOMPARE(row[13].toInt(), full);
    QCOMPARE(row[14].toString(), QString("O'Brien's Ireland & Wales"));
    QCOMPARE(row[15].toString(), QString("Signed"));
    QCOMPARE(row[16].toDouble(), 12.5);
    QCOMPARE(row[19].toInt(), 1);
    QCOMPARE(row[20].toString(), QString("Travel"));
    QCOMPARE(row[22].toString(), QString("O'Neill"));
    QCOMPARE(row[25].toInt(), 1950);
    QCOMPARE(row[26 + 9].toString(), QString("Smith"));
}

void tst_CatalogueReports::failedOrCancelledFillKeepsThePreviousRows()
{
    TempCatalogue catalogue;
    for (int i = 1; i <= 6; ++i)
        catalogue.addBook(QStringLiteral("Book %1").arg(i), i);
    {
        auto connection = catalogue.connect();
        fillLabelTable(*connection);
    }
    // Six books fill two rows. The catalogue then grows to twelve, so a refill that went through,
    // even in part, would show up as different rows.
    const QList<QVariantList> before = labelRows(catalogue);
    QCOMPARE(before.size(), 2);
    for (int i = 7; i <= 12; ++i)
        catalogue.addBook(QStringLiteral("Book %1").arg(i), i);

    // The second row's insert fails: the first one is undone as well.
    catalogue.exec("create trigger trgRefuse before insert on tblLabelTable when NEW.BookId1 > 4 "
                   "begin select raise(abort, 'refused'); end");
    auto connection = catalogue.connect();
    // The trigger's abort undoes just the insert it refuses and leaves the transaction open, so
    // the fill has to roll back itself. Rows already written must go, and the old rows it replaces
    // must be back.
    QVERIFY_THROWS_EXCEPTION(DbError, fillLabelTable(*connection));
    QCOMPARE(labelRows(catalogue), before);
    catalogue.exec("drop trigger trgRefuse");

    int calls = 0;
    // The callback gets the progress and the total, and returning false cancels the fill. The
    // total is 12 labels, so the very first call refuses, and the count of 1 shows that it is not
    // asked again.
    QVERIFY_THROWS_EXCEPTION(FillCancelled, fillLabelTable(*connection, [&](int, int total) {
                                 ++calls;
                                 return total != 12;
                             }));
    QCOMPARE(calls, 1);
    QCOMPARE(labelRows(catalogue), before);
    // The same connection is used after both failures, so neither may leave a transaction open.
    // Twelve labels now fill three rows.
    QCOMPARE(fillLabelTable(*connection).rows, 3);
}

void tst_CatalogueReports::listingsPrintFrontPageLinesAndPageNumbers()
{
    TempCatalogue catalogue;
    catalogue.exec(
        "update tblCatalogueControl set CatalogueName = 'The Hartley Collection', Firstname = ' Eleanor',"
        " Surname = 'Hartley ', TelNo1 = '01749 1', TelNo2 = '07000 SECOND', Email = 'e@example.org'");
    const int emma = catalogue.addBook("Emma", 1234.5, 1816);
    link(catalogue, emma, catalogue.addAuthor("Jane", "Austen"), 0);
    // Two-digit numbers make Zebra 40 the last title, so it belongs on the last page: 18 + 18 + 5
    // lines after the front page. In the author listing it also shows that books without an author
    // are still printed.
    for (int i = 1; i <= 40; ++i)
        catalogue.addBook(QStringLiteral("Zebra %1").arg(i, 2, 10, QChar(u'0')), 2);
    QTemporaryDir dir;
    for (const QString report : {"title", "author"}) {
        const QString out = dir.filePath(report + ".pdf");
        QCOMPARE(runExport({report, catalogue.path(), out}), 0);
        const Pdf pdf = readPdf(out);
        // The front page, then 41 lines of 735-750 twips, 18 to a page: three pages.
        QCOMPARE(pdf.pages, 4);
        QCOMPARE(pdf.pageTexts.size(), 4);
        QVERIFY(pdf.pageTexts[0].contains("The Hartley Collection"));
        QVERIFY(pdf.pageTexts[0].contains("Eleanor Hartley"));
        QVERIFY(pdf.pageTexts[0].contains("01749 1"));
        QVERIFY(!pdf.all().contains("SECOND"));
        QVERIFY(pdf.pageTexts[1].contains("£1,234.50"));
        QVERIFY(pdf.pageTexts[1].contains("Emma"));
        QVERIFY(pdf.pageTexts[1].contains("by Jane Austen"));
        QVERIFY(pdf.pageTexts[3].contains("Zebra 40"));
        // The front page counts as page 1, and each page already names the total, so the number of
        // pages has to be known before the first one is drawn.
        for (int p = 0; p < 4; ++p)
            QVERIFY2(pdf.pageTexts[p].contains(
                         QRegularExpression(QStringLiteral("Page:\\s+%1\\s+of\\s+4").arg(p + 1))),
                     qPrintable(pdf.pageTexts[p]));
    }
    // Only the author listing puts the author before the title, surname first.
    QVERIFY(readPdf(dir.filePath("author.pdf")).pageTexts[1].contains("Austen, Jane: Emma"));
}

void tst_CatalogueReports::topicListingPrintsABookUnderEachTopic()
{
    TempCatalogue catalogue;
    const int both = catalogue.addBook("Birds of the Sea", 5);
    const int none = catalogue.addBook("Unclassified Book", 5);
    Q_UNUSED(none);
    link(catalogue, both, 0, catalogue.addTopic("Nature"));
    link(catalogue, both, 0, catalogue.addTopic("Ships"));
    // This test examines the layout directly, without a PDF, because it needs the order of the
    // items and the font of one of them.
    auto environment = environmentOn(catalogue);
    auto document = prepareListing(Listing::ByTopic, *environment, catalogue.connectionString());
    const Report::Layout* layout = document->layout();
    QCOMPARE(layout->pageCount(), 2);
    // Index 0 is the front page, so the listing itself starts at index 1.
    const Report::Page& page = layout->pages[1];
    QStringList order;
    for (const Report::Item& item : page.items) {
        if (item.control == u"Text1" || item.control == u"txtBookDescription")
            order << item.text;
    }
    // The book stands once under each of its topics. The unclassified book is absent from the
    // exact list, since it has no topic to stand under.
    QCOMPARE(order, (QStringList{"Nature", "Birds of the Sea", "Ships", "Birds of the Sea"}));
    // An item holds an index into the layout's list of fonts, not the font itself. The topic
    // heading must be underlined.
    QCOMPARE(layout->fonts[page.find("Text1")->font].underline, true);
}

void tst_CatalogueReports::labelsPdfPrintsEmptyBlocksWithCaptions()
{
    TempCatalogue catalogue;
    for (int i = 1; i <= 5; ++i)
        catalogue.addBook(QStringLiteral("Label Book %1").arg(i), 1234.5);
    QTemporaryDir dir;
    const QString out = dir.filePath("labels.pdf");
    QCOMPARE(runExport({"labels", catalogue.path(), out}), 0);
    // Nothing here calls fillLabelTable, so these rows show that the export fills the table
    // itself. Five books give two rows, and each row prints as one page.
    QCOMPARE(labelRows(catalogue).size(), 2);
    const Pdf pdf = readPdf(out);
    QCOMPARE(pdf.pages, 2);
    QCOMPARE(pdf.pageTexts[0].count("Book Number :"), 4);
    QCOMPARE(pdf.pageTexts[0].count("£1,234.50"), 4);
    // The last page: one label, and three empty blocks with their captions and "No".
    const QString last = pdf.pageTexts[1];
    QVERIFY(last.contains("Label Book 5"));
    QCOMPARE(last.count("Book Number :"), 4);
    QCOMPARE(last.count("First Ed :"), 4);
    // Each of the four blocks has two yes or no fields, which gives 4 * 2 = 8; the fifth book has
    // neither set. The word boundaries keep longer words that begin with No out of the count.
    QCOMPARE(last.count(QRegularExpression("\\bNo\\b")), 8);
    // A null price prints nothing at all, not £0.00, so only the filled block shows a pound sign.
    QCOMPARE(last.count("£"), 1);
}

void tst_CatalogueReports::singleLabelPrintsOneLabelPerAuthor()
{
    TempCatalogue catalogue;
    const int book = addFullBook(catalogue, "Two Hands", 7.25);
    link(catalogue, book, catalogue.addAuthor("Ann", "Able"), catalogue.addTopic("Poetry"));
    link(catalogue, book, catalogue.addAuthor("Bob", "Baker"), 0);
    catalogue.addBook("Another", 1);
    QTemporaryDir dir;
    const QString out = dir.filePath("label.pdf");
    QCOMPARE(runExport({QStringLiteral("label=%1").arg(book), catalogue.path(), out}), 0);
    const Pdf pdf = readPdf(out);
    QCOMPARE(pdf.pages, 1);
    const QString text = pdf.pageTexts[0];
    // The title appears once for each of the two authors, both on the same page, and the other
    // book in the catalogue must not appear.
    QCOMPARE(text.count("Two Hands"), 2);
    QVERIFY(text.contains("Able") && text.contains("Baker"));
    QVERIFY(!text.contains("Another"));
    QVERIFY(text.contains(QRegularExpression(QStringLiteral("Book Number :\\s+%1").arg(book))));
    // Flags print as Yes or No. addFullBook sets the first edition flag and leaves the other
    // alone, so the label shows one of each.
    QVERIFY(text.contains(QRegularExpression("First Ed :\\s+Yes")));
    QVERIFY(text.contains(QRegularExpression("Bibliography :\\s+No")));
    QCOMPARE(text.count("£7.25"), 2);
}

void tst_CatalogueReports::commandLineRefusesBadArguments_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");
    // The words in capitals are placeholders that the test replaces with real paths, since the
    // temporary folder is not known when these rows are built.
    QTest::newRow("unknown report") << QStringList{"prices", "CAT", "OUT"} << 2 << "unknown report 'prices'";
    QTest::newRow("label without number")
        << QStringList{"label=abc", "CAT", "OUT"} << 2 << "does not name a book";
    // No PDF of an empty page for a book that is not there.
    QTest::newRow("label of no book")
        << QStringList{"label=99999", "CAT", "OUT"} << 2 << "the catalogue holds no book number 99999.";
    QTest::newRow("too few") << QStringList{"title", "CAT"} << 2 << "usage:";
    QTest::newRow("missing catalogue")
        << QStringList{"title", "MISSING", "OUT"} << 2 << "cannot open the catalogue";
    QTest::newRow("not a catalogue") << QStringList{"topic", "NOTCAT", "OUT"} << 2
                                     << "cannot open the catalogue";
    QTest::newRow("unwritable output") << QStringList{"title", "CAT", "NOWHERE"} << 1 << "cannot write";
}

void tst_CatalogueReports::commandLineRefusesBadArguments()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, code);
    QFETCH(QString, message);
    TempCatalogue catalogue;
    QTemporaryDir dir;
    // This file has the name that is looked for in a folder but holds no database. The NOTCAT row
    // thus reaches the step of opening a file, where the MISSING row has no file at all.
    QFile notCatalogue(dir.filePath("Tomekeep2000.mdb"));
    QVERIFY(notCatalogue.open(QIODevice::WriteOnly));
    notCatalogue.write("not a database at all");
    notCatalogue.close();
    for (QString& a : arguments) {
        // NOTCAT has to be replaced before CAT, which it contains; the other way round it would
        // become NOT followed by the catalogue's path.
        a.replace("NOTCAT", dir.path()) // a folder: its catalogue file is looked for
            .replace("MISSING", dir.filePath("none.mdb"))
            .replace("NOWHERE", dir.filePath("no/such/folder/out.pdf"))
            .replace("CAT", catalogue.path())
            .replace("OUT", dir.filePath("out.pdf"));
    }
    QString messages;
    QCOMPARE(runExport(arguments, &messages), code);
    QVERIFY2(messages.contains(message), qPrintable(messages));
    // A refused command must not leave an output file behind, not even an empty one.
    QVERIFY(!QFileInfo::exists(dir.filePath("out.pdf")));
}

// Supplies main, which creates the application object and runs the class. The moc file has to be
// included below because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(tst_CatalogueReports)
#include "tst_cataloguereports.moc"
