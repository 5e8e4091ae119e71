/*
 * Prepares the catalogue's reports by joining a report definition, the captions of its front page
 * and its rows. Rows come in one of three ways: read beforehand as a set, streamed while the
 * document is already in use, or opened by a callback when an export asks for them. The labels
 * take two stages, because the label table has to be filled from the books before the labels
 * report can show them. The definition is completed before it is moved into a document, and the
 * callbacks keep a reference to the environment they read from.
 */
#include "CatalogueData.h"

#include "ReportDefinitions.h"
#include "ScreenStatements.h"
#include "store/Connection.h"
#include "store/ConnectionPool.h"
#include "store/CurrentCatalogue.h"
#include "store/DataEnvironment.h"
#include "store/RowReader.h"
#include "store/RowStream.h"
#include "store/SqlDialect.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <cmath>

namespace CatalogueReports {

ListingInfo info(Listing listing)
{
    switch (listing) {
    case Listing::ByAuthor:
        return {QStringLiteral("DataReport2"), QStringLiteral("mnuRepAuthorOrder"),
                QStringLiteral("AuthorRep"), QStringLiteral("by Author")};
    case Listing::ByTopic:
        return {QStringLiteral("DataReport3"), QStringLiteral("mnuRepTopicOrder"), QStringLiteral("TopicRep"),
                QStringLiteral("by Topic")};
    // Leaves the switch for the return after it, so every path returns a value, and one outside
    // the enumeration is treated as the title listing.
    case Listing::ByTitle:
        break;
    }
    return {QStringLiteral("DataReport1"), QStringLiteral("mnuRepTitleOrder"), QStringLiteral("TitleRep"),
            QStringLiteral("by Title")};
}

Report::Definition definitionOf(Listing listing)
{
    switch (listing) {
    case Listing::ByAuthor:
        return dataReport2();
    case Listing::ByTopic:
        return dataReport3();
    case Listing::ByTitle:
        break;
    }
    return dataReport1();
}

void setFrontPage(Report::Definition& definition, const QVector<QVariant>& row)
{
    // A reference into the caller's definition, so the captions set below are changed in place.
    Report::Section& front = definition.section(QStringLiteral("FrontPage"));
    // value() gives an empty QVariant for a position past the end, so a short or empty row yields
    // empty captions instead of reading out of range.
    const auto at = [&row](int position) { return row.value(position).toString(); };
    const auto trimmed = [&at](int position) { return at(position).trimmed(); };
    // The catalogue's name prints as stored; everything else without blanks at its ends.
    front.control(QStringLiteral("lblTitle")).caption = at(0);
    front.control(QStringLiteral("lblName")).caption = trimmed(1) + u' ' + trimmed(2);
    for (int i = 1; i <= 5; ++i)
        front.control(QStringLiteral("lblAddr%1").arg(i)).caption = trimmed(2 + i);
    front.control(QStringLiteral("lblPostCode")).caption = trimmed(8);
    front.control(QStringLiteral("lblTelephone")).caption = trimmed(9);
    // Position 10, the second telephone number, is not printed.
    front.control(QStringLiteral("lblFax")).caption = trimmed(11);
    front.control(QStringLiteral("lblEmail")).caption = trimmed(12);
    // Without a row, joining first name and surname above has left a single blank, which is
    // cleared here so that the caption is really empty.
    if (row.isEmpty())
        front.control(QStringLiteral("lblName")).caption.clear();
}

QVector<QVariant> readCatalogueControl(const QString& connectionString)
{
    // The values are copied into the returned vector, so the connection is needed no longer than
    // this call.
    const PooledConnection connection(CurrentCatalogue::readConnectionsFor(connectionString),
                                      connectionString);
    return readCatalogueControl(*connection);
}

QVector<QVariant> readCatalogueControl(const Connection& connection)
{
    // The columns are taken in the table's own order, and setFrontPage() addresses them by number:
    // a column put in before the last one used would shift the captions.
    QSqlQuery query = connection.select(QStringLiteral("select * from tblCatalogueControl"));
    QVector<QVariant> row;
    if (query.next()) {
        const int count = query.record().count();
        row.reserve(count);
        for (int i = 0; i < count; ++i)
            row << query.value(i);
    }
    return row;
}

std::unique_ptr<Report::ReportDocument> prepareListing(Listing listing, deTomekeep& environment,
                                                       const QString& connectionString)
{
    Report::Definition definition = definitionOf(listing);
    // The topic listing has a call of its own; the other two run the command their definition
    // names as its data member.
    RowSet rows = listing == Listing::ByTopic ? environment.byTopicDescription()
                                              : environment.commandRows(definition.dataMember);
    // Every listing reads on Report1Conn: the front page of the same file is read there too,
    // not on a connection opened for one row.
    const Connection& rowsConnection = environment.openConnection(QStringLiteral("Report1Conn"));
    // The open connection serves only when its connection string equals the one asked for.
    // Otherwise the row is read through the pool, so the front page still belongs to the right
    // catalogue.
    setFrontPage(definition, rowsConnection.connectionString() == connectionString
                                 ? readCatalogueControl(rowsConnection)
                                 : readCatalogueControl(connectionString));
    return std::make_unique<Report::ReportDocument>(std::move(definition), std::move(rows));
}

std::unique_ptr<Report::ReportDocument> prepareStreamedListing(Listing listing, const deTomekeep& environment,
                                                               const QString& connectionString)
{
    Report::Definition definition = definitionOf(listing);
    // Read before the stream is started, so a failure here is thrown to the caller with no rows
    // under way.
    setFrontPage(definition, readCatalogueControl(connectionString));
    std::unique_ptr<RowStream> rows = listing == Listing::ByTopic
                                          ? environment.streamByTopicDescription()
                                          : environment.streamCommand(definition.dataMember);
    return std::make_unique<Report::ReportDocument>(std::move(definition), std::move(rows));
}

StreamedReport streamedListing(Listing listing, const deTomekeep& environment,
                               const QString& connectionString)
{
    StreamedReport report{definitionOf(listing), {}};
    setFrontPage(report.definition, readCatalogueControl(connectionString));
    // The member's name is copied into the callback, since the report is returned from here and
    // the callback outlives this function's local variables.
    const QString member = report.definition.dataMember;
    // Nothing is read yet: each call of the callback opens the rows from their beginning.
    report.openRows = [listing, &environment, member] {
        return listing == Listing::ByTopic
                   ? environment.streamByTopicDescription(deTomekeep::TopicLines::BookByBook)
                   : environment.streamCommand(member);
    };
    return report;
}

void applyMoneyFormat(Report::Definition& definition, const QString& moneyFormat)
{
    // The positions are looked up by the report's name, so the name in a definition has to stay
    // the one pricePositions() knows.
    for (const PricePosition& at : pricePositions(definition.name))
        definition.section(at.section).control(at.control).format = moneyFormat;
}

// ---- labels ----

QString labelValue(const QVariant& value, ValueForm form)
{
    // Tested before the form is looked at, so a missing flag becomes NULL and not False.
    if (value.isNull())
        return QStringLiteral("NULL");
    switch (form) {
    case ValueForm::Text:
        return SqlDialect::quoted(value.toString());
    case ValueForm::Flag:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case ValueForm::Number:
        break;
    }
    // Plain decimal notation with a point, whatever the regional settings.
    const double number = value.toDouble();
    // 12.0 is written "12", while 12.5 first becomes "12.500000" and then loses its zeros to give
    // "12.5". The limit of 1e15 keeps the conversion to a 64-bit integer well inside its range.
    if (std::fabs(number) < 1e15 && number == std::trunc(number))
        return QString::number(qlonglong(number));
    QString text = QString::number(number, 'f', 6);
    while (text.endsWith(u'0'))
        text.chop(1);
    return text;
}

namespace {

struct LabelColumn
{
    // The column's name in the query, compared without regard to case when the table is filled.
    const char* source;
    ValueForm form;
};

// The 13 columns of a label in the table's column order, with the qryBookLabel01 column
// each comes from.
constexpr LabelColumn labelColumns[] = {
    {"BookId", ValueForm::Number},           {"BookDescription", ValueForm::Text},
    {"BookNotes", ValueForm::Text},          {"BookPrice", ValueForm::Number},
    {"BookPagesText", ValueForm::Number},    {"BookBibliography", ValueForm::Flag},
    {"Book1stEd", ValueForm::Flag},          {"TopicDescription", ValueForm::Text},
    {"AuthorFirstName", ValueForm::Text},    {"AuthorSurname", ValueForm::Text},
    {"PublisherName", ValueForm::Text},      {"PublisherPlace", ValueForm::Text},
    {"BookWhenPublished", ValueForm::Number}};

} // namespace

namespace {

// A label value as the label table stores it, bound to the insert: what labelValue() writes
// into the statement's text, without writing and parsing the text.
QVariant boundLabelValue(const QVariant& value, ValueForm form)
{
    // An empty QVariant is bound as NULL, which is also how the unused places of the last row are
    // filled.
    if (value.isNull())
        return QVariant();
    switch (form) {
    case ValueForm::Text:
        return value.toString();
    case ValueForm::Flag:
        return value.toBool() ? 1 : 0;
    case ValueForm::Number:
        break;
    }
    // A stored whole number goes in as it is: through a double, one past 2^53 (a page count
    // of 9223372036854775807) would come out as a REAL the integer column refuses.
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
        return value.toLongLong();
    default:
        break;
    }
    // Reached by doubles and by texts holding a number: 12.0 is bound as the integer 12, and 12.5
    // stays a double.
    const double number = value.toDouble();
    if (std::fabs(number) < 1e15 && number == std::trunc(number))
        return qlonglong(number);
    return number;
}

// Makes an insert with 52 marks, for four labels of 13 values each. It names no columns, so the
// label table must have exactly that many, in the order of labelColumns repeated four times.
QString labelInsert()
{
    QStringList marks;
    for (int i = 0; i < 4 * 13; ++i)
        marks << QStringLiteral("?");
    return QStringLiteral("Insert into tblLabelTable Values (%1)").arg(marks.join(u','));
}

} // namespace

LabelFill fillLabelTable(Connection& connection, const std::function<bool(int done, int total)>& progress)
{
    LabelFill result;
    connection.inTransaction([&] {
        connection.execute(QStringLiteral("Delete from tblLabelTable"));
        // Only a fill that tells how far it has got needs the number of labels beforehand.
        int total = 0;
        if (progress) {
            RowReader count(connection, QStringLiteral("select count(*) from `qryBookLabel01`"));
            total = count.next() ? int(count.integer(0)) : 0;
        }
        // The labels are written four to a row as they are read, through one prepared insert,
        // so what is held is one row of the table whatever the number of books.
        RowReader query(connection, QStringLiteral("select * from `qryBookLabel01`"));
        const QStringList names = query.columnNames();
        QVector<int> sources;
        // For each label column, its position in the query is looked up once, not again for every
        // book. A column the query does not have gets -1 and is stored as NULL.
        for (const LabelColumn& column : labelColumns) {
            const auto named = [&column](const QString& name) {
                return name.compare(QLatin1String(column.source), Qt::CaseInsensitive) == 0;
            };
            const auto it = std::find_if(names.begin(), names.end(), named);
            sources << (it == names.end() ? -1 : int(it - names.begin()));
        }
        RowReader insert(connection, labelInsert());
        QVariantList values;
        values.reserve(4 * 13);
        int labels = 0;
        while (query.next()) {
            // Asked at 0, 256, 512 and so on, the first time before any label is read. The larger
            // of the two numbers is passed as the total, so the progress never exceeds it.
            if (progress && labels % 256 == 0 && !progress(labels, std::max(total, labels)))
                throw FillCancelled();
            for (int i = 0; i < 13; ++i) {
                const int column = sources[i];
                values << boundLabelValue(column < 0 ? QVariant() : query.sharedValue(column),
                                          labelColumns[i].form);
            }
            ++labels;
            // Four labels have gathered, so a full table row is written and the list starts anew.
            if (values.size() == 4 * 13) {
                insert.runAgain(values);
                ++result.rows;
                values.clear();
            }
        }
        // With 10 books, two full rows have been written and 26 values are left; 26 NULLs complete
        // the third row, giving 10 labels in 3 rows.
        if (!values.isEmpty()) {
            while (values.size() < 4 * 13)
                values << QVariant();
            insert.runAgain(values);
            ++result.rows;
        }
        // A last call with both numbers equal, so the progress ends complete. It is still inside
        // the transaction, so cancelling here also brings the previous rows back.
        if (progress && !progress(labels, labels))
            throw FillCancelled();
        result.labels = labels;
    });
    return result;
}

std::unique_ptr<Report::ReportDocument> prepareLabels(deTomekeep& environment)
{
    // The label table is read as it stands: fillLabelTable() must have run first for the labels to
    // match the books.
    Report::Definition definition = dataReport4();
    RowSet rows = environment.commandRows(definition.dataMember);
    return std::make_unique<Report::ReportDocument>(std::move(definition), std::move(rows));
}

StreamedReport streamedLabels(const deTomekeep& environment)
{
    StreamedReport report{dataReport4(), {}};
    const QString member = report.definition.dataMember;
    report.openRows = [&environment, member] { return environment.streamCommand(member); };
    return report;
}

std::unique_ptr<Report::ReportDocument> prepareSingleLabel(deTomekeep& environment, qlonglong bookId)
{
    Report::Definition definition = dataReport5();
    // The book's number goes in as a number the program wrote, never as typed text.
    environment.setCommandSource(definition.dataMember, ScreenStatements::oneLabel + QString::number(bookId));
    // Run only after the source has been set above, or the command would still select whatever it
    // was last given.
    RowSet rows = Report::rowSetOf(environment.command(definition.dataMember));
    return std::make_unique<Report::ReportDocument>(std::move(definition), std::move(rows));
}

std::optional<qlonglong> bookIdOf(const QString& bookIdText)
{
    bool ok = false;
    // Blanks around the number are allowed. An empty text, "12a" or a number too large for 64 bits
    // sets ok to false; zero and negative numbers pass.
    const qlonglong id = bookIdText.trimmed().toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return id;
}

} // namespace CatalogueReports
