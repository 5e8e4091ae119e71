/*
 * Builds Jet files with known content for exercising the conversion. create() generates a
 * catalogue in the program's own store, changes a few rows to edge cases and passes it to
 * writeJet(), which copies it table by table in the classic design. jetValue() adapts each value
 * to its Jet type on the way. Rows that break the catalogue's rules are added only to the Jet
 * file, after the proper rows of each table, so the store copy stays valid for comparison.
 */
#include "JetCatalogueFixture.h"

#include "JetReader.h"
#include "JetWriter.h"
#include "catalogue/CatalogueGenerator.h"
#include "store/Connection.h"
#include "store/CurrentCatalogue.h"

#include <QDir>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cmath>

namespace JetCatalogueFixture {
namespace {

using T = JetWriter::Type;

struct Design
{
    QString table;
    QList<JetWriter::Column> columns;
};

// The tables as the classic program's catalogue file defines them.
const QList<Design>& classicDesign()
{
    // The order of the columns matters twice: writeJet() selects them in this order, and
    // addBrokenRows() gives its values by position. A column added or moved here needs the same
    // change there.
    static const QList<Design> design{
        {"tblPublisher",
         {{"PublisherID", T::Long, true},
          {"PublisherName", T::Text},
          {"PublisherPlace", T::Text},
          {"PublisherNotes", T::Memo}}},
        {"tblAuthor",
         {{"AuthorID", T::Long, true},
          {"AuthorFirstName", T::Text, false, 50},
          {"AuthorSurname", T::Text, false, 50},
          {"AuthorNationality", T::Text, false, 50},
          {"AuthorNotes", T::Memo}}},
        {"tblTopic", {{"TopicID", T::Long, true}, {"TopicDescription", T::Text}, {"TopicNotes", T::Memo}}},
        {"tblBook",
         {{"BookID", T::Long, true},
          {"BookDescription", T::Text},
          {"BookPublisherId", T::Long},
          {"BookCover", T::Text, false, 50},
          {"BookCondition", T::Text, false, 20},
          {"BookPrice", T::Currency},
          {"BookSellPrice", T::Currency},
          {"BookWhenPublished", T::Integer},
          {"BookWhenPurchased", T::Integer},
          {"BookWhenSold", T::Integer},
          {"BookPagesText", T::Integer},
          {"BookPagesInto", T::Text, false, 20},
          {"BookIllustrations", T::Integer},
          {"BookPlans", T::Integer},
          {"BookMaps", T::Integer},
          {"BookIllustrated", T::Boolean},
          {"Book1stEd", T::Boolean},
          {"BookBibliography", T::Boolean},
          {"BookNotes", T::Text}}},
        {"tblBookAuthor", {{"BookID", T::Long}, {"AuthorID", T::Long}}},
        {"tblBookTopic", {{"BookID", T::Long}, {"TopicID", T::Long}}},
        {"tblCatalogueControl",
         {{"CatalogueName", T::Text, false, 100},
          {"Firstname", T::Text, false, 50},
          {"Surname", T::Text, false, 50},
          {"Addr1", T::Text, false, 50},
          {"Addr2", T::Text, false, 50},
          {"Addr3", T::Text, false, 50},
          {"Addr4", T::Text, false, 50},
          {"Addr5", T::Text, false, 50},
          {"PostCode", T::Text, false, 8},
          {"TelNo1", T::Text, false, 20},
          {"TelNo2", T::Text, false, 20},
          {"FaxNo", T::Text, false, 20},
          {"Email", T::Text, false, 60}}},
    };
    return design;
}

// Null stays null for every type, so a missing price does not become 0 and a missing flag does not
// become false.
QVariant jetValue(const QVariant& value, T type)
{
    if (value.isNull())
        return {};
    // Jet money is a whole number of ten-thousandths. Rounding is needed because the product of a
    // double may fall just short: 12.3456 must become 123456, not 123455.
    if (type == T::Currency)
        return QVariant::fromValue(Jet::Currency{std::llround(value.toDouble() * 10000.0)});
    if (type == T::Boolean)
        return value.toInt() != 0;
    return value;
}

// Called after the table's proper rows are written. The new books take keys above `maxBook`, so
// they clash with no generated book and are faulty only in their publisher.
void addBrokenRows(JetWriter& writer, const QString& table, qint64 maxBook)
{
    const QVariantList none(19);
    if (table == u"tblBook") {
        // One value for each of the 19 columns of tblBook, in the order of classicDesign().
        // Publisher 999999 is meant to be absent; the price of 55000 ten-thousandths is 5.50.
        QVariantList missingPublisher{maxBook + 1, "A book whose publisher is gone",
                                      999999,      "Soft Back",
                                      "Good",      QVariant::fromValue(Jet::Currency{55000}),
                                      QVariant(),  1950,
                                      1990,        0,
                                      200,         QVariant(),
                                      0,           0,
                                      0,           false,
                                      false,       false,
                                      QVariant()};
        writer.addRow(missingPublisher);
        // The same book with the next key and a null publisher: a missing reference and a dangling
        // one are separate cases in the conversion.
        QVariantList noPublisher = missingPublisher;
        noPublisher[0] = maxBook + 2;
        noPublisher[1] = "A book without a publisher";
        noPublisher[2] = QVariant();
        writer.addRow(noPublisher);
    } else if (table == u"tblAuthor") {
        writer.addRow({900001, "Nameless", QVariant(), QVariant(), QVariant()});
    } else if (table == u"tblBookAuthor") {
        // The first link names a book that is not there. The pair 1, 1 is written twice, so it is
        // a duplicate whether or not the generated links already hold it.
        writer.addRow({999999, 1});
        writer.addRow({1, 1});
        writer.addRow({1, 1});
    } else if (table == u"tblBookTopic") {
        writer.addRow({1, 999999});
    }
}

// The rows that test the edges, written into the program's own store before it is exported.
void addEdgeRows(Connection& catalogue, bool latin1Only)
{
    // Both texts run to well over 5,000 characters (5,700 and 5,600), so the memo does not fit on
    // one page. The second one mixes scripts that Latin-1 cannot hold.
    const QString longNotes = latin1Only
                                  ? QStringLiteral("Notes sur l'auteur, écrites à Genève. ").repeated(150)
                                  : QStringLiteral("Заметки об авторе — 作家のノート. ").repeated(200);
    const QString latinNotes =
        QStringLiteral("Plain notes kept by the collector. ").repeated(90); // 3,150 characters
    catalogue.execute(QStringLiteral("update tblBook set BookDescription = ? where BookID = 1"),
                      {latin1Only ? QStringLiteral("Guerre et paix, édition de luxe")
                                  : QStringLiteral("Война и мир — 戦争と平和, Ωμέγα édition")});
    // 0.0001 is the smallest amount that Jet money can hold, a single ten-thousandth.
    catalogue.execute(
        QStringLiteral("update tblBook set BookPrice = 12.3456, BookSellPrice = 0.0001, BookNotes = null"
                       " where BookID = 2"));
    // 922337.2036 becomes 9223372036 ten-thousandths, which is more than 32 bits can hold, so a
    // reader that drops the upper half of the number is found out.
    catalogue.execute(QStringLiteral(
        "update tblBook set BookPrice = 922337.2036, BookWhenPublished = null, BookCover = null,"
        " BookPagesInto = null where BookID = 3"));
    catalogue.execute(QStringLiteral("update tblAuthor set AuthorNotes = ? where AuthorID = 1"), {longNotes});
    catalogue.execute(
        QStringLiteral("update tblAuthor set AuthorNotes = ?, AuthorFirstName = null where AuthorID = 2"),
        {QStringLiteral("Short notes.")});
    // Together with the 700 characters given to topic 2 and the short notes of author 2, this
    // gives memos of clearly different lengths.
    catalogue.execute(QStringLiteral("update tblTopic set TopicNotes = ? where TopicID = 1"), {latinNotes});
    catalogue.execute(QStringLiteral("update tblTopic set TopicNotes = ? where TopicID = 2"),
                      {latinNotes.left(700)});
    catalogue.execute(
        QStringLiteral(
            "update tblCatalogueControl set CatalogueName = ?, Firstname = 'Zoë', Surname = 'Brontë',"
            " Addr1 = '1 Haworth Lane', Addr2 = null, PostCode = 'BD22 8DR', Email = 'zoe@example.org'"),
        {latin1Only ? QStringLiteral("Zoë's Library") : QStringLiteral("Zoë's Library — Ωμέγα")});
}

} // namespace

// Reads every table of the store with the column names of the classic design and writes the rows
// in rowid order, so the same store gives the same order of rows.
void writeJet(const QString& sqlitePath, const QString& jetPath, bool brokenRows, Jet::Version version)
{
    Connection catalogue(CurrentCatalogue::connectionStringFor(sqlitePath));
    catalogue.open();
    // ifnull() turns the maximum of an empty table into 0, so the broken books would then get the
    // keys 1 and 2.
    QSqlQuery maxBook = catalogue.select(QStringLiteral("select ifnull(max(BookID), 0) from tblBook"));
    maxBook.next();
    JetWriter writer(jetPath, version);
    for (const Design& design : classicDesign()) {
        writer.beginTable(design.table, design.columns);
        // The table has been begun already, so the file holds the control table without a row
        // rather than no such table.
        if (brokenRows && design.table == u"tblCatalogueControl")
            continue;
        QStringList names;
        for (const JetWriter::Column& column : design.columns)
            names << column.name;
        QSqlQuery rows = catalogue.select(
            QStringLiteral("select %1 from %2 order by rowid").arg(names.join(u','), design.table));
        while (rows.next()) {
            QVariantList values;
            for (int i = 0; i < design.columns.size(); ++i)
                values << jetValue(rows.value(i), design.columns[i].type);
            writer.addRow(values);
        }
        if (brokenRows)
            addBrokenRows(writer, design.table, maxBook.value(0).toLongLong());
    }
    writer.finish();
}

void create(const QString& jetPath, const Options& options, const QString& sqliteCopy)
{
    QTemporaryDir scratch;
    // The scratch folder is deleted with `scratch` at the end of this function, so a store kept
    // there lives just long enough to be written as Jet.
    const QString path =
        sqliteCopy.isEmpty() ? QDir(scratch.path()).filePath(QStringLiteral("catalogue.db")) : sqliteCopy;
    CatalogueGenerator::Size size;
    // addEdgeRows() changes books 1 to 3; with fewer books some of its updates would match no row.
    size.books = std::max(3, options.books);
    CatalogueGenerator::createGenerated(path, size);
    {
        // The block closes this connection, with the edge rows written, before writeJet() opens
        // the same file.
        Connection catalogue(CurrentCatalogue::connectionStringFor(path));
        catalogue.open();
        addEdgeRows(catalogue, options.version == Jet::Version::Jet3);
    }
    writeJet(path, jetPath, options.brokenRows, options.version);
}

} // namespace JetCatalogueFixture
