// The report engine as data: definitions and rows in, pages of positioned items out.
#include "report/DisplayFormat.h"
#include "report/Paginator.h"
#include "report/PdfMerge.h"
#include "report/ReportDocument.h"
#include "report/ReportPainter.h"
#include "report/TextMetrics.h"
#include "store/DataEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLocale>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

using namespace Report;

namespace {

// A small page: 4320 twips of body, 300 of them for the page footer.
PageSetup smallPage()
{
    // At 1440 twips to the inch this is paper of 6 by 4 inches. Less the margins, the body is 7200
    // wide and 5760 - 1440 = 4320 high.
    PageSetup page;
    page.paperWidth = 8640;
    page.paperHeight = 5760;
    page.leftMargin = page.rightMargin = page.topMargin = page.bottomMargin = 720;
    return page;
}

// The price is 1.5 times the row's number, so the tests can work out what a line prints: £1.50 for
// Book 1, £6.00 for Book 4.
RowSet flatRows(int count)
{
    RowSet rows;
    rows.columns = QStringList{"Title", "Price"};
    for (int i = 1; i <= count; ++i)
        rows.rows.push_back({QStringLiteral("Book %1").arg(i), 1.5 * i});
    return rows;
}

// Report header (front page), detail lines, "Page: n of m" page footer, report footer.
Definition listing(int detailHeight, bool keepTogether = true, int headerHeight = 2000,
                   bool breakAfter = true)
{
    // Tests address these sections by position, counted from 1: FrontPage 1, PageHeader 2,
    // BookLine 3, PageFooter 4, ReportFooter 5. A section put in between would shift them.
    Definition d;
    d.name = "TestReport";
    d.dataMember = "cmdTest";
    d.page = smallPage();
    auto& front = d.addSection("FrontPage", SectionKind::ReportHeader, headerHeight);
    // With the break, the front page stands alone and the first line starts page 2; tests that
    // want the lines on page 1 pass false and a height of 0.
    front.pageBreakAfter = breakAfter;
    front.addLabel("lblTitle", 0, 100, 3000, 240, "Title", Alignment::Center);
    // A height of 0 takes no room from the body; the same holds for the report footer at the end.
    d.addSection("PageHeader", SectionKind::PageHeader, 0);
    auto& line = d.addSection("BookLine", SectionKind::Detail, detailHeight, "cmdTest");
    line.keepTogether = keepTogether;
    // The three controls here are also used by position: the rule is 1, the title 2 and the price
    // 3. The rule lies higher than the fields, at 20 against 50, which the splitting test relies
    // on.
    line.addControl("Shape1", ControlKind::Line, 0, 20, 5000, 0);
    line.addField("txtTitle", 0, 50, 4000, 240, "Title");
    line.addField("txtPrice", 4200, 50, 900, 240, "Price", Alignment::Right).format = "£#,##0.00";
    // The footer takes 300 of the 4320 twips of body, leaving 4020 for lines.
    auto& footer = d.addSection("PageFooter", SectionKind::PageFooter, 300);
    footer.addLabel("Label2", 0, 0, 450, 240, "Page: ", Alignment::Right);
    footer.addControl("Label1", ControlKind::PageNumber, 480, 0, 375, 240).alignment = Alignment::Center;
    footer.addLabel("Label3", 900, 0, 285, 240, "of", Alignment::Center);
    footer.addControl("Label4", ControlKind::TotalPages, 1200, 0, 435, 240).alignment = Alignment::Center;
    d.addSection("ReportFooter", SectionKind::ReportFooter, 0);
    return d;
}

// The texts of a control in the order they were placed on the page; an empty list if the page has
// none.
QStringList texts(const Page& page, const QString& control)
{
    QStringList out;
    for (const Item* item : page.all(control))
        out << item->text;
    return out;
}

// One text item on a page of its own, as the layout would place it.
Layout oneTextPage(const QString& text, Alignment alignment, bool clip, bool fits, const Font& font)
{
    // Built by hand, without paginate, so clip and fits are what the caller says and not measured.
    // The item names no font of its own, as the layout holds just the one.
    Layout layout;
    layout.page = smallPage();
    layout.fonts.push_back(font);
    Item item;
    item.alignment = alignment;
    item.clip = clip;
    item.fits = fits;
    item.rect = QRect(1000, 1000, 2400, 480);
    item.text = text;
    Page page;
    page.number = 1;
    page.items.push_back(item);
    layout.pages.push_back(page);
    return layout;
}

// The items of a page painted as the engine always did it: laid out in their boxes, wrapped at
// words, and clipped unless they were measured to fit.
void paintInTheirBoxes(QPainter& painter, const Layout& layout, int pageIndex = 0)
{
    painter.save();
    QPen pen(Qt::black);
    pen.setWidth(20);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // Takes the first font for the whole page; it suits the layouts of these tests, which hold one
    // font.
    painter.setFont(qfont(layout.fonts.front()));
    for (const Item& item : layout.pages[size_t(pageIndex)].items) {
        const int align = item.alignment == Alignment::Center  ? Qt::AlignHCenter
                          : item.alignment == Alignment::Right ? Qt::AlignRight
                                                               : Qt::AlignLeft;
        const int flags = align | Qt::AlignTop | Qt::TextWordWrap;
        // An item that is not clipped runs on in one line past its box: wrapping is taken out of
        // the flags and drawing outside the box is allowed.
        if (!item.clip) {
            painter.drawText(item.rect, (flags & ~Qt::TextWordWrap) | Qt::TextDontClip, item.text);
        } else if (item.fits) {
            // Measured to fit, so it is wrapped in the box without setting a clip.
            painter.drawText(item.rect, flags, item.text);
        } else {
            painter.save();
            // Cuts the text at the box's edge, so a line may be shown in part. The save and
            // restore around it keep this clip from reaching the next item.
            painter.setClipRect(item.rect, Qt::IntersectClip);
            painter.drawText(item.rect, flags, item.text);
            painter.restore();
        }
    }
    painter.restore();
}

void paintInItsBox(QPainter& painter, const Layout& layout)
{
    paintInTheirBoxes(painter, layout);
}

// A PDF of the layout's pages painted as the engine always did it, with the export's settings.
void writeReferencePdf(const Layout& layout, const QString& path)
{
    QPdfWriter writer(path);
    // One unit of the device is one twip, so the scale set on the painter below comes to 1440 /
    // 1440 = 1.
    writer.setResolution(1440);
    writer.setPageLayout(pageLayout(layout.page));
    // The title is written into the file, so it must be the one the tests give to exportPdf, or
    // the bytes would differ.
    writer.setTitle("Text");
    writer.setCreator("Tomekeep");
    QPainter painter(&writer);
    painter.scale(writer.logicalDpiX() / 1440.0, writer.logicalDpiY() / 1440.0); // as the export does
    for (int i = 0; i < layout.pageCount(); ++i) {
        // The writer begins with a page already open, so a new one is asked for only between
        // pages.
        if (i > 0)
            writer.newPage();
        paintInTheirBoxes(painter, layout, i);
    }
}

// The page at a screen's resolution, painted by `paint` in twips.
QImage screenImage(const Layout& layout, const std::function<void(QPainter&)>& paint)
{
    // One pixel is 15 twips, so the small page of 8640 by 5760 comes to 576 by 384 pixels.
    constexpr qreal scale = 96.0 / 1440;
    QImage image(QSize(int(layout.page.paperWidth * scale), int(layout.page.paperHeight * scale)),
                 QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    // Both pictures in a comparison are made by this function, with the same hints and scale, so a
    // difference can only come from `paint`.
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.scale(scale, scale);
    paint(painter);
    return image;
}

// A PDF file's bytes with its time of writing left out.
QByteArray withoutDate(QByteArray pdf)
{
    // Two files written in different seconds would differ here alone, so the date is emptied on
    // both sides before comparing.
    static const QRegularExpression date("/CreationDate \\(D:[^)]*\\)");
    // Latin-1 gives each byte a character of its own and back again, so the binary streams in the
    // PDF come through the text replacement unchanged.
    return QString::fromLatin1(pdf).replace(date, "/CreationDate ()").toLatin1();
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened gives an empty array, not a failure; the tests check
    // exportPdf's result first, so an export that failed is seen there.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// The class keeps no fields; its tests build their own definitions and rows. What they share is
// the default locale set at the start.
class tst_ReportEngine final : public QObject
{
    Q_OBJECT
private slots:
    // Fixes the locale so that the day and month names and the number signs expected below do not
    // depend on the machine.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom)); }

    void displayFormat_data();
    void displayFormat();
    void addressesSectionsAndControlsByPositionAndName();
    void detailLinesFillPagesAndTheFooterNumbersThem_data();
    void detailLinesFillPagesAndTheFooterNumbersThem();
    void itemsArePlacedInPaperTwips();
    void sectionNotKeptTogetherSplitsBetweenControls();
    void growingFieldPushesControlsBelowAndGrowsTheSection();
    void fixedFieldKeepsItsBoxAndClips();
    void groupedRowsPrintHeadingsThenTheirLines();
    void headingIsNotLeftAloneAtThePageFoot();
    void emptyReportHasOnePage();
    void cancelStopsTheWork();
    void documentLaysOutAgainAfterAFormatChange();
    void pdfHoldsEveryPageAndItsText();
    void longPdfIsJoinedFromRangesInPageOrder();
    void stoppedPdfLeavesNoFileAndTheOldOneAsItWas();
    void joiningRefusesWhatItDoesNotKnow_data();
    void joiningRefusesWhatItDoesNotKnow();
    void textPaintsAsLaidOutInItsBox_data();
    void textPaintsAsLaidOutInItsBox();
    void textsSeenAgainPaintAsLaidOutOnEveryPage();
};

void tst_ReportEngine::displayFormat_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("expected");
    QTest::newRow("report money") << QVariant(1234.5) << "£###,##0.00"
                                  << "£1,234.50";
    // The 0 before the point forces a digit there, while each # prints nothing when it has no
    // digit to show.
    QTest::newRow("below one") << QVariant(0.5) << "£###,##0.00"
                               << "£0.50";
    QTest::newRow("zero") << QVariant(0.0) << "£###,##0.00"
                          << "£0.00";
    // The third decimal is rounded away: 1234567.891 prints as 1,234,567.89.
    QTest::newRow("millions") << QVariant(1234567.891) << "$#,##0.00"
                              << "$1,234,567.89";
    // A sign may stand in the format bare, in quotes or, as in the next row, after a backslash;
    // the quotes and the backslash are not printed.
    QTest::newRow("quoted sign") << QVariant(12) << "\"£\"#,##0.00"
                                 << "£12.00";
    QTest::newRow("escaped sign") << QVariant(3.456) << "\\£0.00"
                                  << "£3.46";
    // The minus goes before the currency sign, not between the sign and the digits.
    QTest::newRow("negative") << QVariant(-5.0) << "£#,##0.00"
                              << "-£5.00";
    QTest::newRow("no grouping") << QVariant(1234.5) << "0.00"
                                 << "1234.50";
    // A missing amount prints nothing, which differs from 0.0 and its £0.00. A missing flag below,
    // though, prints as No.
    QTest::newRow("money missing") << QVariant() << "£#,##0.00"
                                   << "";
    // Text that holds a number is formatted as that number.
    QTest::newRow("money as text") << QVariant("12.5") << "£#,##0.00"
                                   << "£12.50";
    QTest::newRow("yes") << QVariant(1) << "Yes/No"
                         << "Yes";
    QTest::newRow("no") << QVariant(0) << "Yes/No"
                        << "No";
    QTest::newRow("flag missing") << QVariant() << "Yes/No"
                                  << "No";
    QTest::newRow("bool") << QVariant(true) << "Yes/No"
                          << "Yes";
    // Without a format the value prints in its own plain form, with no zeros added.
    QTest::newRow("plain decimal") << QVariant(12.5) << ""
                                   << "12.5";
    QTest::newRow("plain whole") << QVariant(qlonglong(42)) << ""
                                 << "42";
    QTest::newRow("plain text") << QVariant("O'Brien") << ""
                                << "O'Brien";
    QTest::newRow("plain missing") << QVariant() << ""
                                   << "";
    QTest::newRow("long date") << QVariant(QDate(2024, 3, 5)) << "Long Date"
                               << "Tuesday, 5 March 2024";
}

void tst_ReportEngine::displayFormat()
{
    QFETCH(QVariant, value);
    QFETCH(QString, format);
    QFETCH(QString, expected);
    QCOMPARE(DisplayFormat::apply(value, format), expected);
}

void tst_ReportEngine::addressesSectionsAndControlsByPositionAndName()
{
    Definition d = listing(1000);
    QCOMPARE(d.section(3).name, QString("BookLine"));
    // Compares addresses, not contents: position and name must lead to the very same control, and
    // the case of a name does not matter.
    QCOMPARE(&d.section(3).control(3), &d.section("bookline").control("TXTPRICE"));
    // Changed by position and read back by name, which shows that both give access to the
    // definition itself and not to a copy.
    d.section(1).control(1).caption = "My Books";
    QCOMPARE(d.section("FrontPage").control("lblTitle").caption, QString("My Books"));
    // The definition has five sections and the third has three controls, so 6 and 4 are one past
    // the end, and 0 lies before the first. A wrong address throws; it does not add anything.
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, d.section(6));
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, d.section(0));
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, d.section(3).control(4));
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, d.section("Nowhere"));
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, d.section(3).control("txtNone"));
}

void tst_ReportEngine::detailLinesFillPagesAndTheFooterNumbersThem_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("detailHeight");
    // The length of the list is also the number of pages expected.
    QTest::addColumn<QList<int>>("linesPerPage"); // the front page first
    // 4020 twips for lines on a page: four lines of 1000, three of 1300.
    QTest::newRow("one line") << 1 << 1000 << QList<int>{0, 1};
    // Four lines take 4000 of the 4020 twips, and no empty page may follow.
    QTest::newRow("exactly a page") << 4 << 1000 << QList<int>{0, 4};
    // A fifth line would need 5000, so it goes on to the next page.
    QTest::newRow("one over") << 5 << 1000 << QList<int>{0, 4, 1};
    // Three lines of 1300 take 3900 and a fourth would need 5200, so seven lines fall into 3, 3
    // and 1.
    QTest::newRow("taller lines") << 7 << 1300 << QList<int>{0, 3, 3, 1};
    // Without lines the break after the front page must not bring a second, empty page.
    QTest::newRow("no lines") << 0 << 1000 << QList<int>{0};
}

void tst_ReportEngine::detailLinesFillPagesAndTheFooterNumbersThem()
{
    QFETCH(int, rows);
    QFETCH(int, detailHeight);
    QFETCH(QList<int>, linesPerPage);
    const Layout layout = paginate(listing(detailHeight), flatRows(rows));
    QCOMPARE(layout.pageCount(), linesPerPage.size());
    // Counts on across the pages, so a row that is lost, printed twice or out of order shows at
    // once.
    int book = 0;
    const QString total = QString::number(layout.pageCount());
    for (int p = 0; p < layout.pageCount(); ++p) {
        const Page& page = layout.pages[p];
        QCOMPARE(page.number, p + 1);
        QCOMPARE(int(page.all("txtTitle").size()), linesPerPage[p]);
        for (const QString& title : texts(page, "txtTitle"))
            QCOMPARE(title, QStringLiteral("Book %1").arg(++book));
        // The footer is expected on the front page too, which counts as page 1 of the total.
        QCOMPARE(texts(page, "Label2"), QStringList{"Page: "});
        QCOMPARE(texts(page, "Label1"), QStringList{QString::number(p + 1)});
        QCOMPARE(texts(page, "Label4"), QStringList{total});
        // The front page is alone on the first page.
        QCOMPARE(page.find("lblTitle") != nullptr, p == 0);
    }
    QCOMPARE(book, rows);
}

void tst_ReportEngine::itemsArePlacedInPaperTwips()
{
    const Layout layout = paginate(listing(1000), flatRows(5));
    // The first lines are on the second page, behind the front page.
    const Page& second = layout.pages[1];
    // Margins 720: the first line at the top of the body, the next 1000 lower.
    QCOMPARE(second.find("Shape1")->rect, QRect(720, 740, 5000, 0));
    // Left is the margin plus the control's 4200, and top is 720 + 50 = 770.
    QCOMPARE(second.find("txtPrice")->rect, QRect(720 + 4200, 770, 900, 240));
    QCOMPARE(second.find("txtPrice")->text, QString("£1.50"));
    // Occurrences count from 0, so 1 is the second line: 720 + 1000 + 50 = 1770.
    QCOMPARE(second.find("txtTitle", 1)->rect.top(), 1770);
    QCOMPARE(second.find("txtPrice")->alignment, Alignment::Right);
    // The page footer ends the body: 5760 - 720 - 300.
    QCOMPARE(second.find("Label2")->rect.top(), 4740);
    // The front page's title has its own offset of 100 below the margin: 720 + 100 = 820.
    QCOMPARE(layout.pages[0].find("lblTitle")->rect, QRect(720, 820, 3000, 240));
}

void tst_ReportEngine::sectionNotKeptTogetherSplitsBetweenControls()
{
    // Lines of 1300 not kept together, no front page: three fit (3900), the fourth starts
    // at 3900 with 120 left: its rule (top 20) stays, its fields (top 50) move on.
    const Layout layout = paginate(listing(1300, false, 0, false), flatRows(4));
    QCOMPARE(layout.pageCount(), 2);
    // The fourth rule lies at 3900 + 20 = 3920, within the 4020. Its fields would reach 3900 + 50
    // + 240 = 4190 and do not fit.
    QCOMPARE(layout.pages[0].all("Shape1").size(), size_t(4));
    QCOMPARE(texts(layout.pages[0], "txtTitle"), (QStringList{"Book 1", "Book 2", "Book 3"}));
    QCOMPARE(texts(layout.pages[1], "txtTitle"), QStringList{"Book 4"});
    // The fields that moved on start at the very top of the body, without their offset of 50.
    QCOMPARE(layout.pages[1].find("txtTitle")->rect.top(), 720);

    // Kept together, the fourth line moves whole.
    const Layout kept = paginate(listing(1300, true, 0, false), flatRows(4));
    QCOMPARE(kept.pages[0].all("Shape1").size(), size_t(3));
    // A line moved whole keeps its inner offsets: the rule is at 720 + 20 = 740.
    QCOMPARE(kept.pages[1].find("Shape1")->rect.top(), 740);
}

void tst_ReportEngine::growingFieldPushesControlsBelowAndGrowsTheSection()
{
    Definition d;
    d.page = smallPage();
    auto& line = d.addSection("Line", SectionKind::Detail, 600);
    // The one field that may grow. The field below starts at 300, under its bottom edge of 250,
    // and is to be pushed down; the one beside it shares its top and is to stay.
    line.addField("txtLong", 0, 50, 2000, 200, "Title").canGrow = true;
    line.addField("txtBelow", 0, 300, 2000, 200, "Price");
    line.addField("txtBeside", 2100, 50, 900, 200, "Price");
    RowSet rows = flatRows(2);
    const QString longText = QString("word ").repeated(60).trimmed();
    // Only the first row gets the long text; the second shows that growth does not carry over to
    // the next line.
    rows.rows[0][0] = longText;

    const Layout layout = paginate(d, rows);
    const Page& page = layout.pages[0];
    TextMetrics metrics;
    // Measured with the same font and width as the field, because the number of lines depends on
    // the fonts of the machine and cannot be written down.
    const int needed = metrics.wrappedHeight(Font{}, longText, 2000);
    // Makes sure that the text really wraps to more than three lines, or the positions below would
    // prove little.
    QVERIFY(needed > 3 * metrics.lineHeight(Font{}));
    // The field has 200 twips to begin with, so what is pushed down moves by the rest.
    const int growth = needed - 200;
    QCOMPARE(page.find("txtLong")->rect, QRect(720, 770, 2000, needed));
    QCOMPARE(page.find("txtBelow")->rect.top(), 720 + 300 + growth);
    QCOMPARE(page.find("txtBeside")->rect.top(), 770);
    // The section keeps its 100 twips below the lowest control; the next line follows it.
    QCOMPARE(page.find("txtLong", 1)->rect.top(), 720 + 600 + growth + 50);
    // The second row's short title fits, so its box keeps the height it was defined with.
    QCOMPARE(page.find("txtLong", 1)->rect.height(), 200);
}

void tst_ReportEngine::fixedFieldKeepsItsBoxAndClips()
{
    Definition d;
    d.page = smallPage();
    // canGrow is not set here, unlike in the test above: the box keeps its size and the text is
    // marked to be cut at its edge.
    d.addSection("Line", SectionKind::Detail, 600).addField("txtLong", 0, 50, 500, 200, "Title");
    RowSet rows = flatRows(1);
    rows.rows[0][0] = QString("word ").repeated(40);
    const Layout layout = paginate(d, rows);
    const Item* item = layout.pages[0].find("txtLong");
    QCOMPARE(item->rect.size(), QSize(500, 200));
    QVERIFY(item->clip);
}

namespace {

// Topics, each with its books, each with its lines: the shape of ByTopicDescription.
RowSet topics(const QList<QPair<QString, QStringList>>& data)
{
    // Children run parallel to rows: one entry is added for each row, holding the named row sets
    // of the next level down. A row without its entry would shift the children of those after it.
    RowSet groups;
    groups.columns = QStringList{"TopicDescription"};
    for (const auto& [topic, books] : data) {
        groups.rows.push_back({topic});
        RowSet classified;
        classified.columns = QStringList{"TopicDescription", "BookID"};
        // A topic without books still gets its child set, with no rows in it; the test with Trees
        // uses that.
        for (const QString& book : books) {
            classified.rows.push_back({topic, book});
            RowSet lines;
            lines.columns = QStringList{"BookID", "BookDets1"};
            // The innermost level has one row for each book, so a book prints one detail line.
            lines.rows.push_back({book, "Title of " + book});
            classified.children.push_back({{"cmdReport3Sub", lines}});
        }
        groups.children.push_back({{"cmdReport3", classified}});
    }
    return groups;
}

// Three levels, one inside the other: the topic, its classified books and each book's line. The
// data members are the names topics() gives its child sets, and the two must agree. The footers
// close the levels in the reverse order.
Definition topicListing()
{
    Definition d;
    d.dataMember = "ByTopicDescription";
    d.page = smallPage();
    auto& heading =
        d.addSection("ByTopicDescription_Header", SectionKind::GroupHeader, 390, "ByTopicDescription");
    heading.keepTogether = true;
    // Together with keepTogether on the line, this holds a heading back until its first line fits
    // as well.
    heading.keepWithNext = true;
    Control& text = heading.addField("Text1", 180, 75, 4965, 240, "TopicDescription");
    text.font.bold = text.font.underline = true;
    // The middle level prints nothing of its own, having a height of 0, but its row can still be
    // read by a field inside it.
    d.addSection("cmdReport3_Header", SectionKind::GroupHeader, 0, "cmdReport3");
    auto& line = d.addSection("cmdReport3Sub_Detail", SectionKind::Detail, 780, "cmdReport3Sub");
    line.keepTogether = true;
    line.addField("txtBookDescription", 315, 57, 7455, 195, "BookDets1");
    line.addField("txtBookId", 7965, 312, 600, 240, "BookID");
    // The topic again from the middle level, bound by its data member.
    line.addField("txtTopic", 315, 500, 3000, 240, "TopicDescription").dataMember = "cmdReport3";
    d.addSection("cmdReport3_Footer", SectionKind::GroupFooter, 0, "cmdReport3");
    d.addSection("ByTopicDescription_Footer", SectionKind::GroupFooter, 0, "ByTopicDescription");
    return d;
}

} // namespace

void tst_ReportEngine::groupedRowsPrintHeadingsThenTheirLines()
{
    // Book 2 belongs to two topics and must print under both; Trees has no books and must still
    // print its heading.
    const Layout layout =
        paginate(topicListing(), topics({{"Birds", {"1", "2"}}, {"Ships", {"2"}}, {"Trees", {}}}));
    QCOMPARE(layout.pageCount(), 1);
    const Page& page = layout.pages[0];
    // Control and text of each item in the order they lie on the page, which shows that a topic's
    // lines come before the next heading.
    QStringList order;
    for (const Item& item : page.items)
        order << item.control + "=" + item.text;
    QCOMPARE(order,
             (QStringList{"Text1=Birds", "txtBookDescription=Title of 1", "txtBookId=1", "txtTopic=Birds",
                          "txtBookDescription=Title of 2", "txtBookId=2", "txtTopic=Birds", "Text1=Ships",
                          "txtBookDescription=Title of 2", "txtBookId=2", "txtTopic=Ships", "Text1=Trees"}));
    QCOMPARE(page.find("Text1")->rect.top(), 720 + 75);
    // The first line starts below the 390 of the heading: 720 + 390 + 57 = 1167.
    QCOMPARE(page.find("txtBookDescription")->rect.top(), 720 + 390 + 57);
    // The second heading follows the first topic's two lines of 780: 720 + 390 + 1560 + 75 = 2745.
    QCOMPARE(page.find("Text1", 1)->rect.top(), 720 + 390 + 2 * 780 + 75);
    // An item holds a number into the layout's list of fonts, not a font.
    QCOMPARE(layout.fonts[page.find("Text1")->font].bold, true);
}

void tst_ReportEngine::headingIsNotLeftAloneAtThePageFoot()
{
    // 4320 of body: heading 390 + four lines of 780 = 3510; the next heading would fit
    // (3900) but its first line would not, so both move to the next page.
    const Layout layout =
        paginate(topicListing(), topics({{"Birds", {"1", "2", "3", "4"}}, {"Ships", {"5", "6"}}}));
    QCOMPARE(layout.pageCount(), 2);
    // The heading of Ships would fit here, but with its line it would need 3900 + 780 = 4680 of
    // the 4320 twips.
    QCOMPARE(texts(layout.pages[0], "Text1"), QStringList{"Birds"});
    QCOMPARE(texts(layout.pages[1], "Text1"), QStringList{"Ships"});
    QCOMPARE(layout.pages[1].find("Text1")->rect.top(), 720 + 75);
    QCOMPARE(texts(layout.pages[1], "txtBookId"), (QStringList{"5", "6"}));
}

void tst_ReportEngine::emptyReportHasOnePage()
{
    Definition d = listing(1000);
    // Leaves no section that would print for an empty set of rows but the page footer, which still
    // needs a page and must say that there is 1.
    d.sections.erase(d.sections.begin()); // no front page
    const Layout layout = paginate(d, flatRows(0));
    QCOMPARE(layout.pageCount(), 1);
    QCOMPARE(texts(layout.pages[0], "Label4"), QStringList{"1"});
    QVERIFY(layout.pages[0].all("txtTitle").empty());
}

void tst_ReportEngine::cancelStopsTheWork()
{
    // Starts at -1, a number no progress report gives, so a callback that was not called would
    // show.
    qint64 lastDone = -1;
    PaginateOptions options;
    options.progress = [&](qint64 done, qint64 total) {
        lastDone = done;
        // True goes on and false stops. A wrong total would stop the work at the first report and
        // so fail the check for 128. That check also needs a report at exactly 128 rows, which a
        // change of the reporting step could take away.
        return total == 1000 && done < 128;
    };
    const Layout layout = paginate(listing(1000), flatRows(1000), options);
    QVERIFY(layout.cancelled);
    QCOMPARE(lastDone, 128);

    ReportDocument document(listing(1000), flatRows(1000));
    // Through the document a stopped layout gives no layout at all, and the document must not
    // count itself as laid out.
    QCOMPARE(document.layout(options), nullptr);
    QVERIFY(!document.isLaidOut());
}

void tst_ReportEngine::documentLaysOutAgainAfterAFormatChange()
{
    ReportDocument document(listing(1000), flatRows(2));
    QCOMPARE(document.layout()->pages[1].find("txtPrice")->text, QString("£1.50"));
    QVERIFY(document.isLaidOut());
    // Reaching in through definition() is enough to make the kept layout out of date; the next
    // layout() call makes it anew with the dollar sign.
    document.definition().section(3).control(3).format = "$#,##0.00";
    QVERIFY(!document.isLaidOut());
    QCOMPARE(document.layout()->pages[1].find("txtPrice")->text, QString("$1.50"));
    document.setRows(flatRows(9));
    // Nine lines at four a page take three pages, and the front page makes four. New rows need a
    // new layout just as a new format does.
    QCOMPARE(document.layout()->pageCount(), 4);
}

void tst_ReportEngine::pdfHoldsEveryPageAndItsText()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("out.pdf");
    Definition d = listing(1000);
    d.section(1).control(1).caption = "O'Brien's Books";
    // Three pages: the front page, four lines and one line.
    const Layout layout = paginate(d, flatRows(5));
    QString error;
    QVERIFY2(exportPdf(layout, path, "Test", &error), qPrintable(error));

    // The file is read back with the tools pdfinfo and pdftotext, which must be installed;
    // otherwise the wait for them fails.
    QProcess info;
    info.start("pdfinfo", {path});
    QVERIFY(info.waitForFinished());
    const QString infoText = QString::fromUtf8(info.readAllStandardOutput());
    QVERIFY2(infoText.contains(QRegularExpression("Pages:\\s+3\\b")), qPrintable(infoText));
    // The paper is the report's: 8640 x 5760 twips is 432 x 288 points.
    QVERIFY2(infoText.contains("432 x 288 pts"), qPrintable(infoText));

    QProcess text;
    text.start("pdftotext", {"-layout", path, "-"});
    QVERIFY(text.waitForFinished());
    // pdftotext ends each page with a form feed, so entry 0 is page 1.
    const QStringList pages = QString::fromUtf8(text.readAllStandardOutput()).split(u'\f');
    QVERIFY(pages[0].contains("O'Brien's Books"));
    QVERIFY(pages[1].contains("Book 4"));
    // The price of Book 4: 4 times 1.5, in the format of the detail line.
    QVERIFY(pages[1].contains("£6.00"));
    QVERIFY(pages[2].contains("Book 5"));
    QVERIFY(pages[2].contains(QRegularExpression("Page:\\s+3\\s+of\\s+3")));

    // A folder that does not exist must give false and a reason, not a crash or silence.
    QVERIFY(!exportPdf(layout, dir.filePath("missing/folder/out.pdf"), "Test", &error));
    QVERIFY(!error.isEmpty());
}

void tst_ReportEngine::longPdfIsJoinedFromRangesInPageOrder()
{
    // Two lines a page over 600 pages: painted in several ranges at once, then joined.
    QTemporaryDir dir;
    const QString path = dir.filePath("long.pdf");
    // Two lines of 2000 fill 4000 of the 4020 twips, so 1200 rows take 600 pages, and the front
    // page makes 601.
    const Layout layout = paginate(listing(2000), flatRows(1200));
    QCOMPARE(layout.pageCount(), 601);
    std::vector<qint64> told;
    const PdfResult result = writePdf(layout, path, "Long", nullptr, [&](qint64 done, qint64 total) {
        told.push_back(done);
        // A report with another total would cancel the writing, and the result would not be
        // Written.
        return total == 601;
    });
    QCOMPARE(result, PdfResult::Written);
    // However the ranges finish, the number of pages told must not go back.
    QVERIFY(std::is_sorted(told.begin(), told.end()));

    QProcess info;
    info.start("pdfinfo", {path});
    QVERIFY(info.waitForFinished());
    QVERIFY(info.readAllStandardError().isEmpty()); // no damage seen
    QVERIFY(QString::fromUtf8(info.readAllStandardOutput()).contains(QRegularExpression("Pages:\\s+601\\b")));
    // The ranges were painted into files beside it, gone once they are joined.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"long.pdf"});
    QProcess text;
    text.start("pdftotext", {"-layout", path, "-"});
    QVERIFY(text.waitForFinished());
    const QStringList pages = QString::fromUtf8(text.readAllStandardOutput()).split(u'\f');
    // Pages from the start, the middle and the end, two of them neighbours, so that ranges joined
    // in the wrong order would be seen.
    for (int page : {2, 150, 151, 300, 451, 601}) {
        // Page p holds books 2p - 3 and 2p - 2: page 2 ends with Book 2 and page 601 with Book
        // 1200. The blank after the number keeps Book 2 from matching Book 20, and the dot must
        // match line ends because the footer is on a later line.
        const QString expected =
            QStringLiteral("Book %1\\s.*Page:\\s+%2\\s+of\\s+601").arg(2 * page - 2).arg(page);
        QVERIFY2(pages[page - 1].contains(
                     QRegularExpression(expected, QRegularExpression::DotMatchesEverythingOption)),
                 qPrintable(pages[page - 1]));
    }
}

void tst_ReportEngine::stoppedPdfLeavesNoFileAndTheOldOneAsItWas()
{
    QTemporaryDir dir;
    const Layout layout = paginate(listing(2000), flatRows(600));
    // 600 rows give 301 pages, so the writing is stopped at the first report of 150 pages or more,
    // with part of the work done.
    const auto stopHalfway = [](qint64 done, qint64 total) { return done < total / 2; };

    const QString fresh = dir.filePath("fresh.pdf");
    QCOMPARE(writePdf(layout, fresh, "Test", nullptr, stopHalfway), PdfResult::Cancelled);
    QVERIFY(!QFileInfo::exists(fresh));

    const QString older = dir.filePath("older.pdf");
    {
        // Closed at the end of this block, so the older file is whole on disk before writePdf is
        // given its path.
        QFile file(older);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("the older file");
    }
    QCOMPARE(writePdf(layout, older, "Test", nullptr, stopHalfway), PdfResult::Cancelled);
    QFile file(older);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The old contents must survive a stopped export, so the target may not be touched before the
    // new PDF is complete.
    QCOMPARE(file.readAll(), QByteArray("the older file"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"older.pdf"}); // nothing left beside it
}

void tst_ReportEngine::joiningRefusesWhatItDoesNotKnow_data()
{
    QTest::addColumn<QByteArray>("part");
    QTest::addColumn<QString>("reason");
    // Has no cross-reference table and nothing that points to one.
    QTest::newRow("not a PDF") << QByteArray("hello") << "cross-reference";
    // Offset 3 lies inside the "%PDF-1.4" line, so there is no table at the place named.
    QTest::newRow("no table where it says")
        << QByteArray("%PDF-1.4\n1 0 obj\n<<>>\nendobj\nstartxref\n3\n%%EOF\n") << "not where";
    // The offsets here are right: object 1 at 9, object 2 at 74, the table at 126. The extra
    // /Outlines entry is therefore the one cause of the refusal.
    QTest::newRow("catalogue with more than pages")
        << QByteArray("%PDF-1.4\n1 0 obj\n<< /Type /Catalog /Pages 2 0 R /Outlines 2 0 R >>\nendobj\n"
                      "2 0 obj\n<< /Type /Pages /Kids [] /Count 0 >>\nendobj\n"
                      "xref\n0 3\n0000000000 65535 f \n0000000009 00000 n \n0000000074 00000 n \n"
                      "trailer\n<< /Size 3 /Root 1 0 R /Info 1 0 R >>\nstartxref\n126\n%%EOF\n")
        << "catalogue";
    // The table itself is where it should be, at 110, but it puts object 2 at 9999, past the end
    // of the file; the object really starts at 58.
    QTest::newRow("object past the table")
        << QByteArray("%PDF-1.4\n1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n"
                      "2 0 obj\n<< /Type /Pages /Kids [] /Count 0 >>\nendobj\n"
                      "xref\n0 3\n0000000000 65535 f \n0000000009 00000 n \n0000009999 00000 n \n"
                      "trailer\n<< /Size 3 /Root 1 0 R /Info 1 0 R >>\nstartxref\n110\n%%EOF\n")
        << "object 2 is not where the table says";
}

void tst_ReportEngine::joiningRefusesWhatItDoesNotKnow()
{
    QFETCH(QByteArray, part);
    QFETCH(QString, reason);
    QString error;
    // A refusal is an empty result with the reason in `error`; no half-joined file comes back.
    QVERIFY(PdfMerge::merge({part, part}, &error).isEmpty());
    QVERIFY2(error.contains(reason), qPrintable(error));
}

void tst_ReportEngine::textPaintsAsLaidOutInItsBox_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<Alignment>("alignment");
    // Clip and fits choose the branch in paintInTheirBoxes: not clipped is one line past the box,
    // clipped and fitting is wrapped without a cut, clipped and not fitting is wrapped and cut.
    // They must be true of the text, as nothing here measures it.
    QTest::addColumn<bool>("clip");
    QTest::addColumn<bool>("fits");
    QTest::addColumn<Font>("font");
    const Font plain;
    Font marked;
    marked.bold = marked.italic = true;
    marked.pointSize = 10;
    Font underlined;
    underlined.underline = true;
    Font other;
    other.family = "Courier New";
    // Texts that are drawn at their baseline, then those that keep being laid out in the box.
    QTest::newRow("plain, left") << "Book Number : " << Alignment::Left << true << true << plain;
    QTest::newRow("Latin-1 letters") << "Café Müller, £5.00 ©" << Alignment::Left << true << true << plain;
    QTest::newRow("bold italic") << "O'Brien's Books" << Alignment::Left << true << true << marked;
    QTest::newRow("another family") << "1,234 pages" << Alignment::Left << true << true << other;
    QTest::newRow("blanks at both ends") << "  two  blanks  " << Alignment::Left << true << true << plain;
    // Neither wrapped nor cut: the text runs on past the 2400 twips of the box in a single line.
    QTest::newRow("date wider than its box") << "Wednesday, 18 December 2026 and more words past the box"
                                             << Alignment::Left << false << false << plain;
    QTest::newRow("underlined") << "Catalogue Labels" << Alignment::Left << true << true << underlined;
    QTest::newRow("right") << "Page: " << Alignment::Right << true << true << plain;
    QTest::newRow("centre") << "of" << Alignment::Center << true << true << plain;
    QTest::newRow("does not fit") << "A title far too long for its box that wraps and is cut off below"
                                  << Alignment::Left << true << false << plain;
    QTest::newRow("two lines, right")
        << "Smith's Bookshop, Charing Cross Road, London" << Alignment::Right << true << true << plain;
    QTest::newRow("centre, cut off below")
        << "A title far too long for its box that wraps and is cut off below" << Alignment::Center << true
        << false << plain;
    // Neither half can be broken at a blank, so a line is wider than the box and the right edge
    // decides what is cut.
    QTest::newRow("right, one word wider than its box")
        << "Antidisestablishmentarianism,Antidisestablishmentarianism" << Alignment::Right << true << false
        << plain;
    QTest::newRow("right, never cut off") << "Price : " << Alignment::Right << false << false << marked;
    QTest::newRow("Greek") << "Ελληνικά" << Alignment::Left << true << true << plain;
    // Runs from right to left, so the order of the glyphs is not that of the characters.
    QTest::newRow("Hebrew") << "עברית" << Alignment::Left << true << true << plain;
    QTest::newRow("tab") << "a\tb" << Alignment::Left << true << true << plain;
    // Shown only where a line breaks at it, so here it must leave no mark.
    QTest::newRow("soft hyphen") << "cata\u00adlogue" << Alignment::Left << true << true << plain;
    // Forces a second line although the text is short enough for one.
    QTest::newRow("line separator") << "one\u2028two" << Alignment::Left << true << true << plain;
}

void tst_ReportEngine::textPaintsAsLaidOutInItsBox()
{
    QFETCH(QString, text);
    QFETCH(Alignment, alignment);
    QFETCH(bool, clip);
    QFETCH(bool, fits);
    QFETCH(Font, font);
    const Layout layout = oneTextPage(text, alignment, clip, fits, font);

    // On screen: the same pixels.
    const QImage painted = screenImage(layout, [&](QPainter& painter) { paintPage(painter, layout, 0); });
    const QImage inBox = screenImage(layout, [&](QPainter& painter) { paintInItsBox(painter, layout); });
    // Two blank pictures would be equal as well, so the page is first compared with one on which
    // nothing is drawn.
    QVERIFY(painted != screenImage(layout, [](QPainter&) {})); // something was painted
    QVERIFY(painted == inBox);

    // In a PDF file: the same bytes, so the same glyphs at the same places and the same text.
    QTemporaryDir dir;
    const QString exported = dir.filePath("exported.pdf");
    // The title must be the "Text" that writeReferencePdf sets.
    QVERIFY(exportPdf(layout, exported, "Text"));
    const QString reference = dir.filePath("reference.pdf");
    writeReferencePdf(layout, reference);
    QCOMPARE(withoutDate(fileBytes(exported)), withoutDate(fileBytes(reference)));
}

void tst_ReportEngine::textsSeenAgainPaintAsLaidOutOnEveryPage()
{
    // Captions on every page (in boxes of two widths, aligned two ways), a text that comes back
    // a few pages on, and texts seen once: the glyphs kept from an earlier page are drawn where
    // the box would have them on this one.
    Layout layout;
    layout.page = smallPage();
    layout.fonts.push_back(Font());
    // Places an item straight into a box, without measuring. The clip setting is left as an item
    // has it by default, and `fits` is the caller's word.
    const auto text = [](const QString& value, int top, Alignment alignment, bool fits, int width = 2400) {
        Item item;
        item.text = value;
        item.rect = QRect(600, top, width, 480);
        item.alignment = alignment;
        item.fits = fits;
        return item;
    };
    for (int i = 0; i < 6; ++i) {
        Page page;
        page.number = i + 1;
        // The same caption in boxes of 2400 and 1800 twips on alternate pages: aligned right, its
        // start moves with the width, so a kept position would be wrong on the next page.
        page.items.push_back(text("Book Number : ", 600, Alignment::Right, true, i % 2 ? 1800 : 2400));
        // Aligned right on the first and fourth pages and centred on the others, in a box that
        // stays the same.
        page.items.push_back(text("Price : ", 1200, i % 3 ? Alignment::Center : Alignment::Right, true));
        // The number makes this text different on each page, so nothing kept from an earlier page
        // can serve for it.
        page.items.push_back(text(QString("Title seen once, number %1").arg(i), 1800, Alignment::Left, true));
        // The two texts take turns, so each comes back after a page without it. The long one does
        // not fit on one line and is laid out in its box.
        page.items.push_back(text(i % 2 ? "Published in London by a press of long standing and great renown"
                                        : "Published in Paris",
                                  2400, Alignment::Left, false));
        layout.pages.push_back(page);
    }
    QTemporaryDir dir;
    const QString exported = dir.filePath("exported.pdf");
    QVERIFY(exportPdf(layout, exported, "Text"));
    const QString reference = dir.filePath("reference.pdf");
    writeReferencePdf(layout, reference);
    // Comparing bytes over the whole file covers the six pages at once, including the places of
    // the glyphs and the order in which they are drawn.
    QCOMPARE(withoutDate(fileBytes(exported)), withoutDate(fileBytes(reference)));
}

QTEST_MAIN(tst_ReportEngine)
#include "tst_reportengine.moc"
