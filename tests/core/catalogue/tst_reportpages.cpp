// The printed pages stay what they were: the demo catalogue's reports against the page texts
// the engine printed before its PDF export was made fast (pages/*.txt), and a generated
// catalogue's reports against the same layout painted plainly, item by item, on one writer.
#include "../pictures/PictureSamples.h"
#include "TestSupport.h"
#include "catalogue/CatalogueData.h"
#include "catalogue/CatalogueGenerator.h"
#include "catalogue/InsuranceInventory.h"
#include "loans/LoanReports.h"
#include "pictures/BookPictures.h"
#include "report/ReportPainter.h"
#include "report/StreamedPdf.h"
#include "report/TextMetrics.h"
#include "store/CurrentCatalogue.h"
#include "store/DataEnvironment.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <thread>

using namespace CatalogueReports;

namespace {

// The date the reference pages were printed on: their front pages carry it.
const QDate printedOn(2026, 12, 18);

// Title, Author and Topic must keep the same numbers as the ByTitle, ByAuthor and ByTopic of
// Listing: pdfWrittenAsReadAsLaidOutWhole() casts one to the other through int.
enum class Kind
{
    Title,
    Author,
    Topic,
    Labels,
    FirstLabel
};

// Points the environment at the catalogue, prepares the report of this kind and sets its money
// format, leaving the layout to the caller, who owns the document. The environment ends with this
// function, before the document is laid out.
std::unique_ptr<Report::ReportDocument> prepare(Kind kind, const QString& catalogue)
{
    const QString connectionString = CurrentCatalogue::connectionStringFor(catalogue);
    deTomekeep environment;
    // The connection names are all set to the one catalogue, so whichever of them a report uses,
    // it reads the same file.
    for (const QString& name : deTomekeep::connectionNames())
        environment.setConnectionString(name, connectionString);
    // Stays null until a case sets it. A new Kind needs its own case, or the money format below is
    // applied through a null pointer.
    std::unique_ptr<Report::ReportDocument> document;
    switch (kind) {
    case Kind::Title:
        document = prepareListing(Listing::ByTitle, environment, connectionString);
        break;
    case Kind::Author:
        document = prepareListing(Listing::ByAuthor, environment, connectionString);
        break;
    case Kind::Topic:
        document = prepareListing(Listing::ByTopic, environment, connectionString);
        break;
    case Kind::Labels: {
        // The label report prints what fillLabelTable() stored, so the table is filled before the
        // document is prepared. This writes to the catalogue itself, and the streamed labels later
        // read the same table.
        Connection connection(connectionString);
        connection.open();
        fillLabelTable(connection);
        document = prepareLabels(environment);
        break;
    }
    case Kind::FirstLabel:
        document = prepareSingleLabel(environment, 1);
        break;
    }
    // Set on the definition before layout, so that the amounts are already formatted when the
    // items are placed.
    applyMoneyFormat(document->definition(), CurrentCatalogue::reportMoneyFormatFor(QLocale()));
    return document;
}

// Every page's text as pdftotext lays it out, one entry per page.
QStringList pageTexts(const QString& pdf)
{
    // The final "-" sends the text to standard output. pdftotext ends each page with a form feed,
    // so the split leaves one empty entry after the last page: a PDF of 2 pages gives 3 entries.
    // The reference files are split the same way, which keeps the counts equal.
    QProcess text;
    text.start("pdftotext", {"-layout", pdf, "-"});
    text.waitForFinished(120000);
    return QString::fromUtf8(text.readAllStandardOutput()).split(u'\f');
}

QStringList pageTextsOf(const QString& expectedFile)
{
    // A file that cannot be opened gives an empty list, while an empty file would give one empty
    // entry. The tests rely on this: isEmpty() tells them that the reference is missing.
    QFile file(expectedFile);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(u'\f');
}

int pdfPageCount(const QString& pdf)
{
    QProcess info;
    info.start("pdfinfo", {pdf});
    info.waitForFinished(60000);
    // Reads the number after "Pages:" whatever the padding. Without such a line, for instance when
    // pdfinfo did not run, the result is -1, which no layout's page count equals.
    const auto match =
        QRegularExpression("Pages:\\s+(\\d+)").match(QString::fromUtf8(info.readAllStandardOutput()));
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

// Each item painted as the engine first did it: a clip and a saved painter for every text.
void paintPlainly(const Report::Layout& layout, const QString& path)
{
    // At 1440 dots per inch one painter unit is 1/1440 inch, so the rectangles of the layout are
    // used as they are, without scaling. The page layout is set before the painter starts, since
    // the first page opens at that moment.
    QPdfWriter writer(path);
    writer.setResolution(1440);
    writer.setPageLayout(Report::pageLayout(layout.page));
    QPainter painter(&writer);
    // Kept in the order of layout.fonts, because item.font is an index into that list.
    std::vector<QFont> fonts;
    for (const Report::Font& font : layout.fonts)
        fonts.push_back(Report::qfont(font));
    for (int i = 0; i < layout.pageCount(); ++i) {
        // The writer already stands on its first page, so a new one is begun between pages only: 3
        // pages take 2 calls. A call before the first would leave a blank page in front.
        if (i > 0)
            writer.newPage();
        // A width of 20 units at 1440 dots per inch is one point.
        QPen pen(Qt::black);
        pen.setWidth(20);
        painter.setPen(pen);
        for (const Report::Item& item : layout.pages[size_t(i)].items) {
            if (item.kind == Report::Item::Rectangle) {
                painter.drawRect(item.rect);
            } else if (item.kind == Report::Item::Line) {
                // The width and height of a line are the offset to its end. QRect::bottomRight()
                // would not do, as it falls one unit short: for a line from (100, 200) with width
                // 300 and height 0 it gives (399, 199) instead of (400, 200).
                painter.drawLine(item.rect.topLeft(),
                                 item.rect.topLeft() + QPoint(item.rect.width(), item.rect.height()));
            } else if (!item.text.isEmpty()) {
                painter.setFont(fonts[item.font]);
                // An alignment that is neither centred nor right is painted to the left.
                const int align = item.alignment == Report::Alignment::Center  ? Qt::AlignHCenter
                                  : item.alignment == Report::Alignment::Right ? Qt::AlignRight
                                                                               : Qt::AlignLeft;
                const int flags = align | Qt::AlignTop | Qt::TextWordWrap;
                // The clip is intersected with the one in force, so without save and restore the
                // clip of one text would cut the next.
                painter.save();
                // Clipped texts wrap inside their rectangle and are cut at its edge. The others
                // stay on their line and may run past the rectangle, which then gives just the
                // starting place and the alignment.
                if (item.clip) {
                    painter.setClipRect(item.rect, Qt::IntersectClip);
                    painter.drawText(item.rect, flags, item.text);
                } else {
                    painter.drawText(item.rect, (flags & ~Qt::TextWordWrap) | Qt::TextDontClip, item.text);
                }
                painter.restore();
            }
        }
    }
}

// The listing as the report window gets it: its rows read on their own thread, laid out a
// few rows at a time as they arrive, the layout often waiting at the end of those read.
const Report::Layout* layOutAsStreamed(Report::ReportDocument& document,
                                       const Report::PaginateOptions& options)
{
    // The layout returned belongs to the document, so the document has to outlive the pointer.
    document.startLayout(options);
    for (;;) {
        // Rows read on the other thread are handed over here, on the thread that lays out. It is
        // done before each slice, so that the slice can use what has arrived meanwhile.
        document.takeArrivedRows();
        // A budget this small lays out a few rows per slice.
        if (document.continueLayout(std::chrono::nanoseconds(1)))
            return document.lastLayout();
        // Gives the processor to the reading thread instead of spinning through empty slices until
        // the next row comes.
        if (document.isWaitingForRows())
            std::this_thread::yield();
    }
}

// Each page's texts with their places.
QStringList itemsOf(const Report::Page& page)
{
    // The order of the items counts too, as the lists are compared entry by entry. Fonts are not
    // included; fontsOf() gives those.
    QStringList items;
    for (const Report::Item& item : page.items) {
        items << QStringLiteral("%1 %2,%3 %4x%5 %6")
                     .arg(item.control)
                     .arg(item.rect.x())
                     .arg(item.rect.y())
                     .arg(item.rect.width())
                     .arg(item.rect.height())
                     .arg(item.text);
    }
    return items;
}

// The font of each item of a page.
std::vector<Report::Font> fontsOf(const Report::Layout& layout, int page)
{
    // Returns the fonts themselves and not their indexes: two layouts may number the same font
    // differently, and comparing the numbers would then report a difference that is not there.
    std::vector<Report::Font> fonts;
    for (const Report::Item& item : layout.pages[size_t(page)].items)
        fonts.push_back(layout.fonts[item.font]);
    return fonts;
}

void compareTexts(const QStringList& actual, const QStringList& expected)
{
    // Compared first, because the loop indexes both lists by the same page. A failure here or
    // below returns from this helper only; the calling test is marked as failed but runs on.
    QCOMPARE(actual.size(), expected.size());
    for (qsizetype page = 0; page < actual.size(); ++page) {
        // Stops at the first differing page and prints both texts. They are passed in one arg()
        // call, so a "%3" inside the printed text is not taken for a placeholder.
        if (actual[page] != expected[page])
            QFAIL(qPrintable(QStringLiteral("page %1 differs:\n%2\n---- expected ----\n%3")
                                 .arg(page + 1)
                                 .arg(actual[page], expected[page])));
    }
}

void addKinds(const QString& prefix, bool withSingleLabel)
{
    // The caller must have added the columns "kind" and "name" in this order. The name is also
    // part of the file names, as in demo-title.txt, so renaming one here means renaming its
    // reference page.
    QTest::newRow(qPrintable(prefix + "title")) << Kind::Title << QString("title");
    QTest::newRow(qPrintable(prefix + "author")) << Kind::Author << QString("author");
    QTest::newRow(qPrintable(prefix + "topic")) << Kind::Topic << QString("topic");
    QTest::newRow(qPrintable(prefix + "labels")) << Kind::Labels << QString("labels");
    // Left out by the tests that need many pages, which ask for around a hundred of them.
    if (withSingleLabel)
        QTest::newRow(qPrintable(prefix + "label")) << Kind::FirstLabel << QString("label1");
}

// Loans, past and present, and wishes on the demo catalogue, as a collector would have them.
void addLoansAndWishes(const TestSupport::TempCatalogue& catalogue)
{
    // The loans below refer to these borrowers as 1, 2 and 3, which holds while the catalogue
    // starts without borrowers and numbers them from 1.
    catalogue.exec("insert into tblBorrower (BorrowerName, BorrowerContact) values ('Ann Smith', "
                   "'ann@example.org'), ('Robert Jones', '01632 960123'), ('Margaret Hale', null)");
    // Seen from the printing date, 18 December 2026: the first loan is overdue since April, the
    // second is due in January, the third has no due date, the fourth came back early and the
    // fifth late. Book 1 appears both as returned and as out again.
    catalogue.exec("insert into tblLoan (LoanBookID, LoanBorrowerID, LoanLent, LoanDue, LoanReturned) values"
                   " (1, 1, '2026-03-03', '2026-04-03', null), (2, 2, '2026-11-20', '2027-01-20', null),"
                   " (3, 3, '2026-12-01', null, null), (4, 1, '2026-01-05', '2026-02-05', '2026-02-01'),"
                   " (1, 2, '2025-10-01', '2025-11-01', '2025-11-15')");
    // One wish names its author by id, the others by text, and the last leaves publisher, edition
    // and price empty. Its long note gives the layout a text that may need more than one line.
    catalogue.exec(
        "insert into tblWish (WishTitle, WishAuthors, WishAuthorID, WishPublisher, WishEdition,"
        " WishMaxPrice, WishPriority, WishNotes) values"
        " ('Sanditon', null, 1, 'Clarendon Press', 'First', 250.5, 1, 'only a fine copy'),"
        " ('The Watsons', 'J. Austen', null, 'Leonard Parsons', 'First', 120, 2, null),"
        " ('Lady Susan', 'Jane Austen', null, null, null, null, 3, 'any decent reading copy will do,"
        " the collector is not fussy about this one at all')");
}

} // namespace

class tst_ReportPages final : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();

    void demoPagesAsPrintedBefore_data();
    void demoPagesAsPrintedBefore();
    void generatedPagesAsPaintedPlainly_data();
    void generatedPagesAsPaintedPlainly();
    void streamedPagesAsReadWhole_data();
    void streamedPagesAsReadWhole();
    void pdfWrittenAsReadAsLaidOutWhole_data();
    void pdfWrittenAsReadAsLaidOutWhole();
    void pdfWrittenAsReadFailsWithoutAFile();
    void pagesHeldNearTheOneShownAsLaidOutWhole_data();
    void pagesHeldNearTheOneShownAsLaidOutWhole();
    void loanListsAsPrinted_data();
    void loanListsAsPrinted();
    void inventoryPages();

private:
    // Shared by the tests that leave the books alone. Tests that change books, loans or covers
    // make a catalogue of their own, so that the reference pages stay valid whatever the order of
    // the tests.
    std::unique_ptr<TestSupport::TempCatalogue> m_demo;
    QTemporaryDir m_generated;
    // Holds the PDFs of all tests, so their names have to differ: they begin with "demo-",
    // "generated-", "streamed-" or "whole-", or carry the name of the loan list.
    QTemporaryDir m_out;
};

void tst_ReportPages::initTestCase()
{
    // Comes before either catalogue is made. The demo catalogue is held by pointer for this
    // reason: as a plain member it would be created with the test object, ahead of this call.
    TestSupport::initEnvironment();
    m_demo = std::make_unique<TestSupport::TempCatalogue>(TestSupport::TempCatalogue::Demo);
    // Enough books for every report to be painted in several ranges and joined.
    CatalogueGenerator::createGenerated(m_generated.filePath("Tomekeep2000.mdb"),
                                        CatalogueGenerator::Size{2000});
}

// The demo catalogue's books in three rooms (and some nowhere), with covers on some and sell
// prices on others: the inventory's pages as printed when it was made (pages/demo-inventory.txt).
void tst_ReportPages::inventoryPages()
{
    // A copy of its own, because the locations, sell prices and covers written below would
    // otherwise show up in the other demo reports.
    TestSupport::TempCatalogue catalogue(TestSupport::TempCatalogue::Demo);
    // Book 8 goes to the study and book 5 to the drawing room, book 6 gets a blank and book 7 a
    // null, so both ways of having no location occur. Book 5 also sells at twice its price; books
    // not divisible by 5 keep the sell price they had.
    catalogue.exec(
        QStringLiteral("update tblBook set BookLocation = case BookID % 4 when 0 then 'Study, shelf 2' "
                       "when 1 then 'Drawing room' when 2 then ' ' else null end, "
                       "BookSellPrice = case when BookID % 5 = 0 then BookPrice * 2 else BookSellPrice end"));
    {
        // The inner block closes this connection before the inventory opens its own.
        auto connection = catalogue.connect();
        const auto cover = BookPictures::prepare(
            PictureSamples::encoded(PictureSamples::landscape(200, 300), "jpeg"), "c", nullptr);
        // Books 2, 5, 8 and so on up to 50, as 53 is past the limit: 17 covers, the number counted
        // on the pages below.
        for (int book = 2; book <= 52; book += 3)
            BookPictures::add(*connection, book, *cover);
    }
    // The connection is a temporary that ends with this statement, so the layout that follows has
    // to manage with what was read here.
    auto document =
        InsuranceInventory::prepare(*catalogue.connect(), CurrentCatalogue::reportMoneyFormatFor(QLocale()));
    Report::PaginateOptions options;
    // Replaces today's date, which would make the front page differ from the reference on any
    // other day.
    options.date = printedOn;
    const Report::Layout* layout = document->layout(options);
    QVERIFY(layout);
    // Every cover is on the page of its book.
    int covers = 0;
    for (const Report::Page& page : layout->pages) {
        // A picture index below 0 means that the item has no picture. Otherwise it points into the
        // pictures of its own page, not into a list of the whole layout, and the bytes there must
        // decode as an image.
        for (const Report::Item* item : page.all(QStringLiteral("imgCover"))) {
            if (item->picture >= 0) {
                QVERIFY(!QImage::fromData(page.pictures[std::size_t(item->picture)]).isNull());
                ++covers;
            }
        }
    }
    QCOMPARE(covers, 17);
    const QString pdf = m_out.filePath("demo-inventory.pdf");
    QString error;
    QVERIFY2(Report::exportPdf(*layout, pdf, "Demo", &error), qPrintable(error));
    QCOMPARE(pdfPageCount(pdf), layout->pageCount());
    const QStringList expected = pageTextsOf(QStringLiteral(TK_PAGES_DIR "/demo-inventory.txt"));
    // Writes the reference when it is missing and TK_WRITE_PAGES is set. An existing file with
    // content is not replaced; to renew it, delete it first. The skip shows that this run compared
    // nothing.
    if (expected.isEmpty() && qEnvironmentVariableIsSet("TK_WRITE_PAGES")) {
        QFile out(QStringLiteral(TK_PAGES_DIR "/demo-inventory.txt"));
        QVERIFY(out.open(QIODevice::WriteOnly));
        // Joining with form feeds undoes the split of pageTexts(), the empty last entry included,
        // so reading the file back gives the same list.
        out.write(pageTexts(pdf).join(u'\f').toUtf8());
        QSKIP("pages written");
    }
    QVERIFY(!expected.isEmpty());
    compareTexts(pageTexts(pdf), expected);
}

void tst_ReportPages::demoPagesAsPrintedBefore_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("name");
    addKinds(QString(), true);
}

void tst_ReportPages::demoPagesAsPrintedBefore()
{
    QFETCH(Kind, kind);
    QFETCH(QString, name);
    // Uses the shared demo catalogue; for the labels this fills its label table anew.
    auto document = prepare(kind, m_demo->path());
    Report::PaginateOptions options;
    options.date = printedOn;
    const Report::Layout* layout = document->layout(options);
    QVERIFY(layout);
    const QString pdf = m_out.filePath("demo-" + name + ".pdf");
    QString error;
    QVERIFY2(Report::exportPdf(*layout, pdf, "Demo", &error), qPrintable(error));
    const QStringList expected = pageTextsOf(QStringLiteral(TK_PAGES_DIR "/demo-%1.txt").arg(name));
    // Without this a missing reference would show up merely as a difference in the number of
    // pages.
    QVERIFY(!expected.isEmpty());
    QCOMPARE(pdfPageCount(pdf), layout->pageCount());
    compareTexts(pageTexts(pdf), expected);
}

void tst_ReportPages::generatedPagesAsPaintedPlainly_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("name");
    addKinds(QString(), false);
}

void tst_ReportPages::generatedPagesAsPaintedPlainly()
{
    QFETCH(Kind, kind);
    QFETCH(QString, name);
    auto document = prepare(kind, m_generated.filePath("Tomekeep2000.mdb"));
    // No date is fixed here: both PDFs are painted from this one layout, so whatever date it
    // carries is the same in both.
    const Report::Layout* layout = document->layout();
    QVERIFY(layout);
    // Guards the purpose of the test: with few pages the export might not split its work, and the
    // joining of ranges would go untested.
    QVERIFY2(layout->pageCount() >= 100, "too few pages to be painted in ranges");
    const QString fast = m_out.filePath("generated-" + name + ".pdf");
    const QString plain = m_out.filePath("generated-" + name + "-plain.pdf");
    QVERIFY(Report::exportPdf(*layout, fast, "Generated"));
    paintPlainly(*layout, plain);
    QCOMPARE(pdfPageCount(fast), layout->pageCount());
    const QStringList texts = pageTexts(fast);
    compareTexts(texts, pageTexts(plain));
    // The totals: the last page numbers itself with the count of pages.
    const QString last = texts.value(texts.size() - 2).simplified();
    // The last page is the entry before the final empty one, hence size() - 2. With 120 pages it
    // has to contain "120 of 120"; simplified() has removed the padding between the words. The
    // labels are exempt from this check.
    const QString count = QString::number(layout->pageCount());
    QVERIFY2(last.contains(count + " of " + count) || kind == Kind::Labels, qPrintable(last));
}

void tst_ReportPages::streamedPagesAsReadWhole_data()
{
    QTest::addColumn<Listing>("listing");
    QTest::addColumn<bool>("demo");
    // Takes the listings from allListings, so one added there is tested here on both catalogues
    // without a change.
    for (const Listing listing : allListings) {
        const QString name = info(listing).caption;
        QTest::newRow(qPrintable("demo " + name)) << listing << true;
        QTest::newRow(qPrintable("generated " + name)) << listing << false;
    }
}

void tst_ReportPages::streamedPagesAsReadWhole()
{
    QFETCH(Listing, listing);
    QFETCH(bool, demo);
    const QString catalogue = demo ? m_demo->path() : m_generated.filePath("Tomekeep2000.mdb");
    const QString connectionString = CurrentCatalogue::connectionStringFor(catalogue);
    deTomekeep environment;
    for (const QString& name : deTomekeep::connectionNames())
        environment.setConnectionString(name, connectionString);
    Report::PaginateOptions options;
    options.date = printedOn;
    // Two documents of the same listing, one with its rows read at once and one still reading.
    // Both stay alive to the end of the test, as the layouts compared belong to them.
    auto whole = prepareListing(listing, environment, connectionString);
    auto streamed = prepareStreamedListing(listing, environment, connectionString);
    // Makes sure that the rows really are still arriving; otherwise two layouts of the same kind
    // would be compared.
    QVERIFY(streamed->isReading());
    const Report::Layout* expected = whole->layout(options);
    const Report::Layout* actual = layOutAsStreamed(*streamed, options);
    QVERIFY(actual && expected);
    QVERIFY(!streamed->isReading());
    // Checked before the loop, which indexes the pages of both layouts by the count of one.
    // Comparing items instead of PDF text also catches a control that moved without changing the
    // words.
    QCOMPARE(actual->pageCount(), expected->pageCount());
    for (int page = 0; page < expected->pageCount(); ++page)
        QCOMPARE(itemsOf(actual->pages[size_t(page)]), itemsOf(expected->pages[size_t(page)]));
}

void tst_ReportPages::pdfWrittenAsReadAsLaidOutWhole_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("demo");
    // A list of its own instead of addKinds(), because each report runs on both catalogues and the
    // single label is not among the streamed reports.
    const std::pair<Kind, QString> kinds[] = {
        {Kind::Title, "title"}, {Kind::Author, "author"}, {Kind::Topic, "topic"}, {Kind::Labels, "labels"}};
    for (const auto& [kind, name] : kinds) {
        QTest::newRow(qPrintable("demo " + name)) << kind << name << true;
        QTest::newRow(qPrintable("generated " + name)) << kind << name << false;
    }
}

// The command line's export writes the pages while the rows are read, holding neither the
// report's rows nor its layout whole: its pages are those of the report laid out whole (for
// the demo catalogue, the reference pages), in order, with their page totals.
void tst_ReportPages::pdfWrittenAsReadAsLaidOutWhole()
{
    QFETCH(Kind, kind);
    QFETCH(QString, name);
    QFETCH(bool, demo);
    const QString catalogue = demo ? m_demo->path() : m_generated.filePath("Tomekeep2000.mdb");
    const QString connectionString = CurrentCatalogue::connectionStringFor(catalogue);
    deTomekeep environment;
    for (const QString& connection : deTomekeep::connectionNames())
        environment.setConnectionString(connection, connectionString);
    Report::PaginateOptions options;
    options.date = printedOn;

    // Has to come before streamedLabels(), which reads the label table that prepare() fills.
    auto whole = prepare(kind, catalogue); // the labels: the table filled here
    const Report::Layout* layout = whole->layout(options);
    QVERIFY(layout);
    // The cast relies on the first three values of Kind matching those of Listing; the labels are
    // taken out before it.
    StreamedReport streamed = kind == Kind::Labels
                                  ? streamedLabels(environment)
                                  : streamedListing(Listing(int(kind)), environment, connectionString);
    // prepare() did the same for the whole report; without it the amounts of the two could be
    // written differently.
    applyMoneyFormat(streamed.definition, CurrentCatalogue::reportMoneyFormatFor(QLocale()));
    const QString pdf = m_out.filePath("streamed-" + name + (demo ? "-demo" : "-generated") + ".pdf");
    QString error;
    qint64 lastTold = 0;
    // Keeps the highest count reported, so the check below asks merely that progress was told at
    // least once with something written. The second figure is ignored.
    const auto told = [&](qint64 written, qint64) { lastTold = std::max(lastTold, written); };
    QCOMPARE(Report::writeStreamedPdf(streamed.definition, streamed.openRows, pdf, &error, options, told),
             Report::PdfResult::Written);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QVERIFY(lastTold > 0);
    QCOMPARE(pdfPageCount(pdf), layout->pageCount());
    QStringList expected;
    // Reference pages exist for the demo catalogue alone. For the generated one the report laid
    // out whole is exported and its text serves as the reference.
    if (demo) {
        expected = pageTextsOf(QStringLiteral(TK_PAGES_DIR "/demo-%1.txt").arg(name));
    } else {
        const QString reference = m_out.filePath("whole-" + name + ".pdf");
        QVERIFY(Report::exportPdf(*layout, reference, "Generated"));
        expected = pageTexts(reference);
    }
    QVERIFY(!expected.isEmpty());
    compareTexts(pageTexts(pdf), expected);
    // Nothing is left beside it of the parts it was painted in.
    QVERIFY(QDir(m_out.path()).entryList({".*part*"}, QDir::Files | QDir::Hidden).isEmpty());
}

void tst_ReportPages::pagesHeldNearTheOneShownAsLaidOutWhole_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("name");
    addKinds({}, false);
}

// A document that holds only the pages near the one shown, as the report window's does,
// counts the pages a few rows at a time and holds a bounded number of them; every page laid
// out again from the mark before it is the page of the report laid out whole, with its total.
void tst_ReportPages::pagesHeldNearTheOneShownAsLaidOutWhole()
{
    QFETCH(Kind, kind);
    constexpr int span = 32;
    const QString catalogue = m_generated.filePath("Tomekeep2000.mdb");
    Report::PaginateOptions options;
    options.date = printedOn;
    auto whole = prepare(kind, catalogue);
    const Report::Layout* expected = whole->layout(options);
    QVERIFY(expected);
    // More than 96 pages, so that pages must be dropped while counting and the range up to 3 *
    // span asked for at the end exists.
    QVERIFY(expected->pageCount() > 3 * span);

    auto held = prepare(kind, catalogue);
    // Set before the layout starts, so that the limit holds from the first page on.
    held->holdPagesNear(span);
    held->startLayout(options);
    int mostHeld = 0;
    // The slice runs in the condition, so the pages held are measured after each slice that leaves
    // work to do. The short budget makes many such moments.
    while (!held->continueLayout(std::chrono::microseconds(200)))
        mostHeld = std::max(mostHeld, held->heldPages()->pageCount());
    QCOMPARE(held->pageTotal(), expected->pageCount());
    QCOMPARE(held->pagesReady(), expected->pageCount());
    // Jumps to the first page, the last, the middle and back to the second, so that pages already
    // dropped are laid out again out of order before the pages are compared one by one.
    for (const int page : {1, expected->pageCount(), expected->pageCount() / 2, 2})
        held->holdPagesAround(page);
    for (int page = 1; page <= expected->pageCount(); ++page) {
        held->holdPagesAround(page);
        // Page numbers start at 1, while indexes into the held pages start at 0 and change as the
        // held pages move along. A negative index means that the page is not held.
        const int index = held->heldIndexOf(page);
        QVERIFY2(index >= 0, qPrintable(QString::number(page)));
        mostHeld = std::max(mostHeld, held->heldPages()->pageCount());
        QCOMPARE(itemsOf(held->heldPages()->pages[size_t(index)]),
                 itemsOf(expected->pages[size_t(page - 1)]));
        // Compares the fonts by value, since the document holding part of the pages may number its
        // fonts in another order.
        QVERIFY(fontsOf(*held->heldPages(), index) == fontsOf(*expected, page - 1));
    }
    QVERIFY2(mostHeld <= span, qPrintable(QString::number(mostHeld)));
    // Pages asked for in a range, as printing asks for them, are those pages.
    const Report::Layout some = held->pagesBetween(span + 3, 3 * span);
    // Both ends are included: pages 35 to 96 are 96 - 35 + 1 = 62, that is 2 * 32 - 2. Page 35 has
    // index 34 in the whole layout, hence span + 2 below.
    QCOMPARE(some.pageCount(), 2 * span - 2);
    for (int i = 0; i < some.pageCount(); ++i)
        QCOMPARE(itemsOf(some.pages[size_t(i)]), itemsOf(expected->pages[size_t(span + 2 + i)]));
}

void tst_ReportPages::pdfWrittenAsReadFailsWithoutAFile()
{
    const QString connectionString = CurrentCatalogue::connectionStringFor(m_demo->path());
    deTomekeep environment;
    for (const QString& connection : deTomekeep::connectionNames())
        environment.setConnectionString(connection, connectionString);
    StreamedReport streamed = streamedListing(Listing::ByTitle, environment, connectionString);
    QString error;
    // The folder does not exist, so the PDF cannot be created. The call must report this as
    // Failed, with a message, and not as a written file.
    QCOMPARE(Report::writeStreamedPdf(streamed.definition, streamed.openRows,
                                      m_out.filePath("no such folder/out.pdf"), &error),
             Report::PdfResult::Failed);
    QVERIFY(!error.isEmpty());
}

// The loans and the wish list (A4 and pocket-sized), and each of them with nothing to list:
// one page that says so.
void tst_ReportPages::loanListsAsPrinted_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("filled");
    // Six rows, from "loans" to "wishlist-pocket-empty"; the suffix returns in the names of the
    // reference files.
    for (const bool filled : {true, false}) {
        const QString suffix = filled ? QString() : QStringLiteral("-empty");
        for (const char* name : {"loans", "wishlist", "wishlist-pocket"})
            QTest::newRow(qPrintable(name + suffix)) << QString(name) << filled;
    }
}

void tst_ReportPages::loanListsAsPrinted()
{
    QFETCH(QString, name);
    QFETCH(bool, filled);
    // Made anew for each row, so that the loans and wishes of a filled row cannot reach an empty
    // one.
    TestSupport::TempCatalogue catalogue(TestSupport::TempCatalogue::Demo);
    if (filled)
        addLoansAndWishes(catalogue);
    const auto connection = catalogue.connect();
    // A name other than "loans" gives a wish list, and one other than "wishlist" gives it in
    // pocket size. The loans also take the fixed date, so what they show does not depend on the
    // day of the run.
    auto document =
        name == u"loans"
            ? LoanReports::prepareLoans(*connection, printedOn)
            : LoanReports::prepareWishList(*connection, name == u"wishlist" ? LoanReports::PageSize::A4
                                                                            : LoanReports::PageSize::Pocket);
    Report::PaginateOptions options;
    options.date = printedOn;
    const Report::Layout* layout = document->layout(options);
    QVERIFY(layout);
    const QString file = name + (filled ? "" : "-empty");
    const QString pdf = m_out.filePath(file + ".pdf");
    QString error;
    QVERIFY2(Report::exportPdf(*layout, pdf, "Loans", &error), qPrintable(error));
    if (!filled)
        QCOMPARE(pdfPageCount(pdf), 1);
    const QStringList expected = pageTextsOf(QStringLiteral(TK_PAGES_DIR "/%1.txt").arg(file));
    QVERIFY(!expected.isEmpty());
    compareTexts(pageTexts(pdf), expected);
}

// Starts a GUI application, unlike a test of plain data, because laying out and painting text
// needs the fonts it provides.
QTEST_MAIN(tst_ReportPages)
#include "tst_reportpages.moc"
