/*
 * Builds the layouts of the catalogue's reports as Report::Definition values: page margins and an
 * ordered list of sections, each with its controls placed in twips. The two flat listings go
 * through flatListing; the topic listing shares their front page, book line and page footer; both
 * label reports use the same measurements for a block. No rows are read here, as a field only
 * names the column it shows. Order matters as much as position: pricePositions finds the money
 * fields by counting sections and controls from 1, so anything inserted ahead of a price has to be
 * reflected there.
 */
#include "ReportDefinitions.h"

namespace CatalogueReports {
namespace {

using namespace Report;

// The listings differ in a few heights and in how high the front page sits.
struct ListingShape
{
    // Callers fill this struct by position, and seven plain ints stand side by side, so a swapped
    // pair still compiles and only shows as a displaced layout. In dataReport1 the numbers 6525,
    // 0, 735, 170, 7848, 285, 600 fill the members from frontPageHeight to reportFooterHeight.
    QString name;
    QString caption;
    QString dataMember;
    int frontPageHeight;
    int frontPageRaise; // twips above the by-title listing's front page
    int lineHeight;
    int lineLeft;  // the text fields and the rule
    int priceLeft; // the price and the number
    int footerHeight;
    int reportFooterHeight;
};

// Returns the control it was given, so a call can wrap an add and still set another property after
// it, as in bold(...).format = quotedPound.
Control& bold(Control& control)
{
    control.font.bold = true;
    return control;
}

void addFrontPage(Definition& d, const ListingShape& shape)
{
    Section& s = d.addSection(QStringLiteral("FrontPage"), SectionKind::ReportHeader, shape.frontPageHeight);
    // The books start on a fresh page, whatever height the front page leaves unused.
    s.pageBreakAfter = true;
    // Subtracted from every top below except that of the date, which stays at 113. For the listing
    // by author, lblTitle moves from 2296 to 2296 - 567 = 1729, and the e-mail line ends at 6066 -
    // 567 + 240 = 5739, inside that front page's 5835.
    const int up = shape.frontPageRaise;
    constexpr int h = 240;
    s.addControl(QStringLiteral("Label5"), ControlKind::CurrentDate, 198, 113, 1440, h);
    s.addLabel(QStringLiteral("lblTitle"), 1417, 2296 - up, 5730, h, QStringLiteral("Title"),
               Alignment::Center)
        .canGrow = true;
    s.addLabel(QStringLiteral("lblName"), 1389, 3487 - up, 4155, h, QStringLiteral("Name"));
    // The address lines follow at steps of 283. The index starts at 0 and the names at 1: i = 0
    // makes the control lblAddr1 with the text Addr1.
    const int addressTops[] = {3770, 4053, 4336, 4619, 4902};
    for (int i = 0; i < 5; ++i) {
        const QString name = QStringLiteral("Addr%1").arg(i + 1);
        s.addLabel(QStringLiteral("lbl") + name, 1389, addressTops[i] - up, 5017, h, name);
    }
    s.addLabel(QStringLiteral("lblPostCode"), 1389, 5185 - up, 1729, h, QStringLiteral("PostCode"));
    bold(s.addLabel(QStringLiteral("Label10"), 0, 5443 - up, 1335, h, QStringLiteral("Telephone: "),
                    Alignment::Right));
    s.addLabel(QStringLiteral("lblTelephone"), 1389, 5471 - up, 2523, h, QStringLiteral("Telephone1"));
    bold(s.addLabel(QStringLiteral("Label14"), 57, 5754 - up, 1275, h, QStringLiteral("Fax:"),
                    Alignment::Right));
    s.addLabel(QStringLiteral("lblFax"), 1389, 5754 - up, 2523, h, QStringLiteral("Fax"));
    bold(s.addLabel(QStringLiteral("Label15"), 595, 6066 - up, 735, h, QStringLiteral("E-mail: "),
                    Alignment::Right));
    s.addLabel(QStringLiteral("lblEmail"), 1389, 6066 - up, 2523, h, QStringLiteral("Email"));
}

void addBookLine(Section& s, const ListingShape& shape, const QString& designPriceFormat)
{
    // The text fields are 7455 wide and must end before the price column: 170 + 7455 = 7625
    // against 7848 in the flat listings, 315 + 7455 = 7770 against 7965 in the topic listing.
    const int l = shape.lineLeft;
    const int p = shape.priceLeft;
    s.keepTogether = true;
    // The price is the section's second control: the program sets its format by position.
    s.addControl(QStringLiteral("Shape1"), ControlKind::Line, l, 28, 7425, 0);
    // This is only the starting format; the one set on activation replaces it. The price ends at
    // 72 + 240 = 312, which is where the book number below it begins.
    s.addField(QStringLiteral("txtBookPrice"), p, 72, 825, 240, QStringLiteral("BookPrice")).format =
        designPriceFormat;
    s.addField(QStringLiteral("txtBookDescription"), l, 57, 7455, 195, QStringLiteral("BookDets1")).canGrow =
        true;
    s.addField(QStringLiteral("txtBookOtherDets"), l, 255, 7455, 210, QStringLiteral("BookDets2")).canGrow =
        true;
    s.addField(QStringLiteral("txtBookDet3"), l, 482, 7455, 240, QStringLiteral("BookDets3")).canGrow = true;
    s.addField(QStringLiteral("txtBookId"), p, 312, 600, 240, QStringLiteral("Expr1"));
}

} // namespace

// Four controls side by side read as "Page: 3 of 12", the two numbers being special control kinds
// and not data fields. The unnamed namespace is closed around this function because the header
// declares it for use elsewhere.
void addPageFooter(Definition& d, int height)
{
    Section& s = d.addSection(QStringLiteral("PageFooter"), SectionKind::PageFooter, height);
    s.addLabel(QStringLiteral("Label2"), 142, 0, 450, 240, QStringLiteral("Page: "), Alignment::Right);
    s.addControl(QStringLiteral("Label1"), ControlKind::PageNumber, 624, 0, 375, 240).alignment =
        Alignment::Center;
    s.addLabel(QStringLiteral("Label3"), 965, 0, 285, 240, QStringLiteral("of"), Alignment::Center);
    s.addControl(QStringLiteral("Label4"), ControlKind::TotalPages, 1304, 0, 435, 240).alignment =
        Alignment::Center;
}

namespace {

// Adds the sections in the order pricePositions relies on: front page, page header, book line,
// page footer, report footer. The book line is therefore section 3, and its price is control 2 of
// it.
Definition flatListing(const ListingShape& shape, const QString& sectionTwo, const QString& designPriceFormat)
{
    Definition d;
    d.name = shape.name;
    d.caption = shape.caption;
    d.dataMember = shape.dataMember;
    addFrontPage(d, shape);
    // A section without height or controls prints nothing, but it still counts: dropping it would
    // make the book line section 2 and the position {3, 2} would miss the price.
    d.addSection(sectionTwo, SectionKind::PageHeader, 0);
    addBookLine(
        d.addSection(QStringLiteral("BookLine"), SectionKind::Detail, shape.lineHeight, shape.dataMember),
        shape, designPriceFormat);
    addPageFooter(d, shape.footerHeight);
    d.addSection(QStringLiteral("Section5"), SectionKind::ReportFooter, shape.reportFooterHeight);
    return d;
}

// The currency sign stands in quotes within the format, as literal text ahead of the number
// pattern, so 1234.5 reads as £1,234.50.
const QString quotedPound = QStringLiteral("\"£\"#,##0.00");

// One label block: its rectangle's corner is (x, y); block 1's rectangle stands at (0, 645).
struct BlockNames
{
    // Both firstBlock and numberedBlock fill these names by position, so the order of the members
    // must match the two lists. Since they are all strings, a mismatch would compile and give
    // controls the wrong names.
    QString id, idCaption, description, notes, firstName, surname, publisher, place, year;
    QString firstEdCaption, bibliographyCaption, pagesCaption, priceCaption;
    QString firstEd, bibliography, pages, price;
};

// `numberRaise` lifts the book number line into the lower rectangles, which are shorter.
void addBlock(Section& s, const BlockNames& n, int group, int dx, int dy, int numberRaise = 0)
{
    // Each row of the label report carries the data of four books in numbered columns, so "BookId"
    // with group 3 reads the column BookId3. The offsets dx and dy move a position measured for
    // block 1 to the block being drawn.
    const auto field = [&](const QString& name, int left, int top, int width, int height,
                           const char* column) {
        // A pointer is returned so that a caller can go on to set the format with ->, while the
        // other calls simply ignore it.
        return &s.addField(name, left + dx, top + dy, width, height,
                           QLatin1String(column) + QString::number(group));
    };
    const auto caption = [&](const QString& name, int left, int top, int width, const char* text) {
        s.addLabel(name, left + dx, top + dy, width, 240, QLatin1String(text), Alignment::Right);
    };
    // In block 3 the number line stands at 7125 - 150 + 7425 = 14400 and ends at 14640, above the
    // rectangle's lower edge at 8070 + 6630 = 14700. Without the raise it would end at 14790,
    // outside the rectangle.
    field(n.id, 4095, 7125 - numberRaise, 795, 240, "BookId");
    caption(n.idCaption, 2910, 7125 - numberRaise, 1155, "Book Number : ");
    field(n.description, 90, 1065, 4725, 825, "BookDescription");
    field(n.notes, 90, 1920, 4725, 825, "BookNotes");
    field(n.firstName, 105, 2970, 2445, 240, "AuthorFirstName");
    field(n.surname, 105, 3225, 2445, 240, "AuthorSurname");
    field(n.publisher, 135, 3720, 2445, 240, "PublisherName");
    field(n.place, 135, 3975, 2430, 240, "PublisherPlace");
    field(n.year, 135, 4230, 645, 240, "BookWhenPublished");
    caption(n.firstEdCaption, 2550, 4860, 1440, "First Ed : ");
    caption(n.bibliographyCaption, 2550, 5130, 1440, "Bibliography : ");
    caption(n.pagesCaption, 2550, 5400, 1440, "Pages : ");
    caption(n.priceCaption, 2550, 5670, 1440, "Price : ");
    field(n.firstEd, 4035, 4875, 585, 240, "Book1stEd")->format = QStringLiteral("Yes/No");
    field(n.bibliography, 4020, 5130, 600, 240, "BookBibliography")->format = QStringLiteral("Yes/No");
    field(n.pages, 4020, 5400, 780, 240, "BookPagesText");
    // The price has to stay the last of the block's 17 controls, as the positions in
    // pricePositions are 17 apart. A control added anywhere in this function shifts the price of
    // its own block and of each later one.
    field(n.price, 4020, 5670, 900, 240, "BookPrice")->format = quotedPound;
}

// Blocks 2 to 4 are named TextN and LabelN, numbered on from block to block.
BlockNames numberedBlock(int block)
{
    // A block uses twelve Text names and five Label names. Block 2 gets Text1 to Text12 and Label6
    // to Label10, block 3 Text13 to Text24 and Label11 to Label15, block 4 Text25 to Text36 and
    // Label16 to Label20. Labels start at 6 because block 1 already has Label1 to Label5.
    const int t = (block - 2) * 12;
    const int l = 6 + (block - 2) * 5;
    const auto text = [t](int i) { return QStringLiteral("Text%1").arg(t + i); };
    const auto label = [l](int i) { return QStringLiteral("Label%1").arg(l + i); };
    return {text(1),  label(0), text(2),  text(3),  text(4), text(5),  text(6),  text(7), text(8),
            label(1), label(2), label(3), label(4), text(9), text(10), text(11), text(12)};
}

// Block 1 has descriptive names ending in 1 for its fields, so it is written out instead of being
// computed by numberedBlock.
const BlockNames firstBlock{"txtBookId1",
                            "Label1",
                            "txtBookDescription1",
                            "txtBookNotes1",
                            "txtAuthorFirstName1",
                            "txtAuthorSurname1",
                            "txtPublisherName1",
                            "txtPublisherPlace1",
                            "txtBookWhenPublished1",
                            "Label2",
                            "Label3",
                            "Label4",
                            "Label5",
                            "txtBook1stEd1",
                            "txtBookBibliography1",
                            "txtBookPagesText1",
                            "txtBookPrice1"};

} // namespace

// The dollar format given here differs from the pound format of the other reports, but the price
// is at a position pricePositions lists, so activation sets it anew.
Definition dataReport1()
{
    Definition d = flatListing({QStringLiteral("DataReport1"), QStringLiteral("Listing by Title"),
                                QStringLiteral("cmdReport1"), 6525, 0, 735, 170, 7848, 285, 600},
                               QStringLiteral("Section2"), QStringLiteral("$#,##0.00"));
    d.title = QStringLiteral("Main Book Listing");
    return d;
}

// Same sections as the listing by title; the front page is shorter and its text sits 567 twips
// higher to match.
Definition dataReport2()
{
    Definition d = flatListing({QStringLiteral("DataReport2"), QStringLiteral("Listing by Author"),
                                QStringLiteral("cmdReport2"), 5835, 567, 750, 170, 7848, 375, 360},
                               QStringLiteral("Section2"), quotedPound);
    return d;
}

// Cannot use flatListing, since the books are nested in two groups. The sections run outer header,
// inner header, detail, inner footer, outer footer, each bound to its own level of the hierarchy.
// Those two group headers after the front page and page header make the detail section 5, the
// number pricePositions gives.
Definition dataReport3()
{
    const ListingShape shape{QStringLiteral("DataReport3"),
                             QStringLiteral("Listing by Topic"),
                             QStringLiteral("ByTopicDescription"),
                             5670,
                             736,
                             780,
                             315,
                             7965,
                             270,
                             360};
    Definition d;
    d.name = shape.name;
    d.caption = shape.caption;
    d.dataMember = shape.dataMember;
    addFrontPage(d, shape);
    d.addSection(QStringLiteral("PageHeader"), SectionKind::PageHeader, 0);
    Section& heading = d.addSection(QStringLiteral("ByTopicDescription_Header"), SectionKind::GroupHeader,
                                    390, QStringLiteral("ByTopicDescription"));
    heading.keepTogether = true;
    // A topic heading never stands alone at the foot of a page.
    heading.keepWithNext = true;
    Control& topic =
        heading.addField(QStringLiteral("Text1"), 180, 75, 4965, 240, QStringLiteral("TopicDescription"));
    topic.canGrow = true;
    topic.font.bold = true;
    topic.font.underline = true;
    // The inner group prints nothing of its own. Its empty header and footer enclose the detail,
    // and the header also counts towards the detail's section number.
    d.addSection(QStringLiteral("cmdReport3_Header"), SectionKind::GroupHeader, 0,
                 QStringLiteral("cmdReport3"));
    addBookLine(d.addSection(QStringLiteral("cmdReport3Sub_Detail"), SectionKind::Detail, shape.lineHeight,
                             QStringLiteral("cmdReport3Sub")),
                shape, quotedPound);
    // Footers close the groups in the reverse order of the headers, the inner one first.
    d.addSection(QStringLiteral("cmdReport3_Footer"), SectionKind::GroupFooter, 0,
                 QStringLiteral("cmdReport3"));
    d.addSection(QStringLiteral("ByTopicDescription_Footer"), SectionKind::GroupFooter, 0,
                 QStringLiteral("ByTopicDescription"))
        .keepTogether = true;
    addPageFooter(d, shape.footerHeight);
    d.addSection(QStringLiteral("ReportFooter"), SectionKind::ReportFooter, shape.reportFooterHeight);
    return d;
}

// One detail section draws four books side by side and one above the other, from a single row with
// numbered columns. The four rectangles come first, then the four blocks, then the four topics,
// and that order fixes the price positions: 4 + 17 = 21 for the first block, then 38, 55 and 72.
Definition dataReport4()
{
    Definition d;
    d.name = QStringLiteral("DataReport4");
    d.caption = QStringLiteral("Catalogue Labels");
    d.dataMember = QStringLiteral("cmdLabels");
    // The body is 11217 twips wide and a row's section 15120 high: narrow margins keep
    // the four blocks on one A4 page.
    d.page.leftMargin = d.page.rightMargin = 340;
    // A4 is about 16838 twips high, so these margins leave 15398 for the section's 15120. Much
    // wider ones would no longer let a whole row fit on the page.
    d.page.topMargin = d.page.bottomMargin = 720;
    Section& s =
        d.addSection(QStringLiteral("Section1"), SectionKind::Detail, 15120, QStringLiteral("cmdLabels"));
    // Each row fills a page of its own, so the next four labels start at the top of a new one.
    s.pageBreakAfter = true;
    s.addControl(QStringLiteral("Shape1"), ControlKind::Rectangle, 0, 645, 5100, 6915);
    s.addControl(QStringLiteral("Shape2"), ControlKind::Rectangle, 5550, 630, 5100, 6930);
    s.addControl(QStringLiteral("Shape4"), ControlKind::Rectangle, 5550, 8070, 5100, 6600);
    s.addControl(QStringLiteral("Shape3"), ControlKind::Rectangle, 0, 8070, 5100, 6630);
    // Each block sits in its rectangle as block 1 sits in Shape1.
    addBlock(s, firstBlock, 1, 0, 0);
    // The vertical shift is the difference between the tops of the two rectangles: 630 - 645 =
    // -15, so block 2 sits slightly higher than block 1.
    addBlock(s, numberedBlock(2), 2, 5550, 630 - 645);
    addBlock(s, numberedBlock(3), 3, 0, 8070 - 645, 150);
    addBlock(s, numberedBlock(4), 4, 5550, 8070 - 645, 150);
    // Text37 to Text39 carry on from Text36, the last name numberedBlock gives to block 4.
    const QString topicNames[] = {QStringLiteral("txtTopicDescription1"), QStringLiteral("Text37"),
                                  QStringLiteral("Text38"), QStringLiteral("Text39")};
    // These offsets repeat the ones passed to addBlock above and have to change together with
    // them, or the topics drift out of their blocks.
    const int dx[] = {0, 5550, 0, 5550};
    const int dy[] = {0, 630 - 645, 8070 - 645, 8070 - 645};
    // The topics are added after all the blocks and not inside addBlock, where an eighteenth
    // control per block would upset the spacing of the price positions. In the lower blocks a
    // topic ends at 6330 + 7425 + 570 = 14325, just above the raised number line at 14400.
    for (int i = 0; i < 4; ++i) {
        s.addField(topicNames[i], 180 + dx[i], 6330 + dy[i], 3225, 570,
                   QStringLiteral("TopicDescription%1").arg(i + 1));
    }
    return d;
}

// Uses the names and measurements of block 1, but its columns have no number, since a row holds
// one book. The rectangle is control 1 and the price the last of the 17 that follow, which makes
// it control 18.
Definition dataReport5()
{
    Definition d;
    d.name = QStringLiteral("DataReport5");
    d.caption = QStringLiteral("Book Label");
    d.dataMember = QStringLiteral("cmdOneLabel");
    d.page.leftMargin = d.page.rightMargin = 720;
    d.page.topMargin = d.page.bottomMargin = 720;
    // One label per record, laid out as a block of the collection's labels, two to a page.
    constexpr int up = 525; // the rectangle at the section's top
    // Two sections take 2 * 7200 = 14400 twips, within the 15398 that margins of 720 leave on an
    // A4 page.
    Section& s =
        d.addSection(QStringLiteral("Section1"), SectionKind::Detail, 7200, QStringLiteral("cmdOneLabel"));
    s.keepTogether = true;
    // With the shift of 525 the rectangle runs from 120 to 7035, inside the section's 7200. The
    // helpers below take tops as measured for block 1 and subtract the same shift.
    s.addControl(QStringLiteral("Shape1"), ControlKind::Rectangle, 0, 645 - up, 5100, 6915);
    const auto field = [&](const char* name, int left, int top, int width, const char* column,
                           int height = 240) {
        return &s.addField(QLatin1String(name), left, top - up, width, height, QLatin1String(column));
    };
    const auto caption = [&](const char* name, int left, int top, int width, const char* text) {
        s.addLabel(QLatin1String(name), left, top - up, width, 240, QLatin1String(text), Alignment::Right);
    };
    field("txtBookId1", 4095, 7125, 795, "BookID");
    caption("Label1", 2910, 7125, 1155, "Book Number : ");
    field("txtBookDescription1", 90, 1065, 4725, "BookDescription", 825);
    field("txtBookNotes1", 90, 1920, 4725, "BookNotes", 825);
    field("txtAuthorFirstName1", 105, 2970, 2445, "AuthorFirstName");
    field("txtAuthorSurname1", 105, 3225, 2445, "AuthorSurname");
    field("txtPublisherName1", 135, 3720, 2445, "PublisherName");
    field("txtPublisherPlace1", 135, 3975, 2430, "PublisherPlace");
    field("txtBookWhenPublished1", 135, 4230, 645, "BookWhenPublished");
    caption("Label2", 2550, 4860, 1440, "First Ed : ");
    caption("Label3", 2550, 5130, 1440, "Bibliography : ");
    caption("Label4", 2550, 5400, 1440, "Pages : ");
    caption("Label5", 2550, 5670, 1440, "Price : ");
    field("txtBook1stEd1", 4035, 4875, 585, "Book1stEd")->format = QStringLiteral("Yes/No");
    field("txtBookBibliography1", 4020, 5130, 600, "BookBibliography")->format = QStringLiteral("Yes/No");
    field("txtBookPagesText1", 4020, 5400, 780, "BookPagesText");
    field("txtBookPrice1", 4020, 5670, 900, "BookPrice")->format = quotedPound;
    // Added after the price, so that the price remains control 18.
    field("txtTopicDescription", 180, 6330, 3225, "TopicDescription", 570);
    return d;
}

// The insurance inventory: a heading with the catalogue, its owner and the whole
// collection's figures; then every book, location by location, with its front cover, its
// condition and binding, what was paid and what it is worth, each location with its totals,
// and the collection's totals at the end.
Definition insuranceInventory()
{
    Definition d;
    d.name = QStringLiteral("rptInventory");
    d.caption = QStringLiteral("Insurance Inventory");
    d.dataMember = QStringLiteral("InventoryLocations");
    // Read from the page's default margins, which this report leaves alone. The last column takes
    // what remains to the right of 8050, so the body has to be wider than that.
    const int width = d.page.bodyWidth();

    Section& heading = d.addSection(QStringLiteral("InventoryHeading"), SectionKind::ReportHeader, 1560);
    Control& title = bold(heading.addLabel(QStringLiteral("lblInventoryTitle"), 0, 0, width, 420,
                                           QStringLiteral("Insurance Inventory"), Alignment::Center));
    title.font.pointSize = 16;
    // The labels created with an empty text only reserve a place here; their names are the handle
    // by which text can be put in.
    heading.addLabel(QStringLiteral("lblCatalogueName"), 0, 480, width, 240, QString(), Alignment::Center);
    heading.addLabel(QStringLiteral("lblOwner"), 0, 740, width, 240, QString(), Alignment::Center).canGrow =
        true;
    heading.addControl(QStringLiteral("lblPrinted"), ControlKind::CurrentDate, 0, 1000, 2400, 240);
    heading.addLabel(QStringLiteral("lblSummary"), 2400, 1000, width - 2400, 240, QString(),
                     Alignment::Right);

    // Each location's heading carries the column headings under its name.
    Section& location = d.addSection(QStringLiteral("LocationHeading"), SectionKind::GroupHeader, 760,
                                     QStringLiteral("InventoryLocations"));
    location.keepTogether = true;
    // Keeps a location's name and column headings from being left at the foot of a page without a
    // book under them.
    location.keepWithNext = true;
    Control& place =
        location.addField(QStringLiteral("txtLocation"), 0, 120, width, 260, QStringLiteral("Location"));
    place.font.bold = true;
    place.font.pointSize = 10;
    // The left edges and the right-hand columns match those of the book line and the location
    // totals below; moving a column means changing all three places. The book heading is 3200 wide
    // and ends at 4300, clear of the condition column at 4400.
    const struct
    {
        const char* name;
        const char* caption;
        int left;
        int width;
        Alignment alignment;
    } headings[] = {{"lblCoverHeading", "Cover", 0, 1000, Alignment::Left},
                    {"lblBookHeading", "Book", 1100, 3200, Alignment::Left},
                    {"lblConditionHeading", "Condition", 4400, 850, Alignment::Left},
                    {"lblBindingHeading", "Binding", 5300, 1650, Alignment::Left},
                    {"lblPaidHeading", "Paid", 7050, 950, Alignment::Right},
                    {"lblValueHeading", "Value", 8050, width - 8050, Alignment::Right}};
    for (const auto& h : headings)
        bold(location.addLabel(QLatin1String(h.name), h.left, 460, h.width, 240, QLatin1String(h.caption),
                               h.alignment));

    // Paid and value are the line's eighth and ninth controls: the program sets their format.
    Section& line = d.addSection(QStringLiteral("InventoryLine"), SectionKind::Detail, 1440,
                                 QStringLiteral("InventoryBooks"));
    // A book's cover and text move to the next page together. The cover ends at 60 + 1320 = 1380,
    // which the height of 1440 just holds.
    line.keepTogether = true;
    line.addControl(QStringLiteral("linBook"), ControlKind::Line, 0, 20, width, 0);
    // The picture takes its image from the column Cover, bound through dataField because
    // addControl, unlike addField, is given no column.
    line.addControl(QStringLiteral("imgCover"), ControlKind::Picture, 0, 60, 1000, 1320).dataField =
        QStringLiteral("Cover");
    Control& bookTitle =
        line.addField(QStringLiteral("txtTitle"), 1100, 60, 3100, 240, QStringLiteral("Title"));
    bookTitle.font.bold = true;
    bookTitle.canGrow = true;
    line.addField(QStringLiteral("txtDetails"), 1100, 320, 3100, 240, QStringLiteral("Details")).canGrow =
        true;
    line.addField(QStringLiteral("txtBookNumber"), 1100, 600, 3200, 240, QStringLiteral("BookNumber"));
    line.addField(QStringLiteral("txtCondition"), 4400, 60, 850, 240, QStringLiteral("Condition")).canGrow =
        true;
    line.addField(QStringLiteral("txtBinding"), 5300, 60, 1650, 240, QStringLiteral("Binding")).canGrow =
        true;
    line.addField(QStringLiteral("txtPaid"), 7050, 60, 950, 240, QStringLiteral("Paid"), Alignment::Right)
        .format = quotedPound;
    line.addField(QStringLiteral("txtValue"), 8050, 60, width - 8050, 240, QStringLiteral("Value"),
                  Alignment::Right)
        .format = quotedPound;

    // Paid and value are the footer's third and fourth controls.
    Section& subtotal = d.addSection(QStringLiteral("LocationTotals"), SectionKind::GroupFooter, 420,
                                     QStringLiteral("InventoryLocations"));
    // The line and the summary come before the two amounts, which puts these at controls 3 and 4
    // of section 4.
    subtotal.keepTogether = true;
    subtotal.addControl(QStringLiteral("linLocation"), ControlKind::Line, 0, 30, width, 0);
    bold(subtotal.addField(QStringLiteral("txtLocationSummary"), 1100, 90, 5900, 240,
                           QStringLiteral("LocationSummary")));
    bold(subtotal.addField(QStringLiteral("txtLocationPaid"), 7050, 90, 950, 240,
                           QStringLiteral("LocationPaid"), Alignment::Right))
        .format = quotedPound;
    bold(subtotal.addField(QStringLiteral("txtLocationValue"), 8050, 90, width - 8050, 240,
                           QStringLiteral("LocationValue"), Alignment::Right))
        .format = quotedPound;

    // Added as section 5, after the sections that hold prices, so it does not disturb their
    // numbers.
    addPageFooter(d, 300);

    Section& totals = d.addSection(QStringLiteral("InventoryTotals"), SectionKind::ReportFooter, 600);
    totals.keepTogether = true;
    totals.addControl(QStringLiteral("linTotals"), ControlKind::Line, 0, 60, width, 0);
    // These totals are labels and not fields: they have no column and no format, and
    // pricePositions lists nothing in this section. An amount put into them needs its money format
    // already in the text.
    bold(totals.addLabel(QStringLiteral("lblTotalSummary"), 1100, 150, 5900, 240, QString()));
    bold(totals.addLabel(QStringLiteral("lblTotalPaid"), 7050, 150, 950, 240, QString(), Alignment::Right));
    bold(totals.addLabel(QStringLiteral("lblTotalValue"), 8050, 150, width - 8050, 240, QString(),
                         Alignment::Right));
    return d;
}

// Section and control numbers count from 1 in the order the functions above add them. The name is
// compared exactly, case included, with the name set in the definition, and an unknown one gives
// an empty list, so no price is touched. A new money field needs an entry here to follow the
// report money format.
std::vector<PricePosition> pricePositions(const QString& reportName)
{
    if (reportName == u"rptInventory")
        return {{3, 8}, {3, 9}, {4, 3}, {4, 4}};
    if (reportName == u"DataReport1" || reportName == u"DataReport2")
        return {{3, 2}};
    if (reportName == u"DataReport3")
        return {{5, 2}};
    if (reportName == u"DataReport4")
        return {{1, 21}, {1, 38}, {1, 55}, {1, 72}};
    if (reportName == u"DataReport5")
        return {{1, 18}};
    return {};
}

} // namespace CatalogueReports
