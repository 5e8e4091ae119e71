#include "CatalogueData.h"

#include "ReportDefinitions.h"
#include "store/Connection.h"
#include "store/DataEnvironment.h"
#include "store/SqlDialect.h"

#include <QSqlQuery>
#include <QSqlRecord>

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
    Report::Section& front = definition.section(QStringLiteral("FrontPage"));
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
    if (row.isEmpty())
        front.control(QStringLiteral("lblName")).caption.clear();
}

QVector<QVariant> readCatalogueControl(const QString& connectionString)
{
    Connection connection(connectionString);
    connection.open();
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
    RowSet rows = listing == Listing::ByTopic ? environment.byTopicDescription()
                                              : Report::rowSetOf(environment.command(definition.dataMember));
    setFrontPage(definition, readCatalogueControl(connectionString));
    return std::make_unique<Report::ReportDocument>(std::move(definition), std::move(rows));
}

void applyMoneyFormat(Report::Definition& definition, const QString& moneyFormat)
{
    for (const PricePosition& at : pricePositions(definition.name))
        definition.section(at.section).control(at.control).format = moneyFormat;
}

// ---- labels ----

QString labelValue(const QVariant& value, ValueForm form)
{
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

const QString emptyLabel =
    QStringLiteral("NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,");

} // namespace

QString labelValues(const QVector<QVariant>& row, const QVector<int>& sourceColumns)
{
    QString values;
    for (int i = 0; i < 13; ++i) {
        const int column = sourceColumns.value(i, -1);
        values += labelValue(column < 0 ? QVariant() : row.value(column), labelColumns[i].form);
        if (i < 12)
            values += u',';
    }
    return values;
}

LabelFill fillLabelTable(Connection& connection, const std::function<bool(int done, int total)>& progress)
{
    LabelFill result;
    connection.inTransaction([&] {
        connection.execute(QStringLiteral("Delete from tblLabelTable"));
        QSqlQuery query = connection.select(QStringLiteral("select * from `qryBookLabel01`"));
        const QSqlRecord record = query.record();
        QVector<int> sources;
        for (const LabelColumn& column : labelColumns)
            sources << record.indexOf(QLatin1String(column.source));
        std::vector<QVector<QVariant>> labels;
        while (query.next()) {
            QVector<QVariant> row(record.count());
            for (int i = 0; i < record.count(); ++i)
                row[i] = query.value(i);
            labels.push_back(std::move(row));
        }
        query.finish();

        const int total = int(labels.size());
        const QString head = QStringLiteral("Values (");
        QString values = head;
        int count = 0;
        const auto insert = [&] {
            connection.execute(QStringLiteral("Insert into tblLabelTable ") + values);
            ++result.rows;
        };
        for (int i = 0; i < total; ++i) {
            if (progress && i % 256 == 0 && !progress(i, total))
                throw FillCancelled();
            ++count;
            values += labelValues(labels[size_t(i)], sources);
            if (count == 4) {
                values += u')';
                insert();
                count = 0;
                values = head;
            } else {
                values += u',';
            }
        }
        if (count > 0) {
            for (int missing = count; missing < 4; ++missing)
                values += emptyLabel;
            values.chop(1);
            values += u')';
            insert();
        }
        if (progress && !progress(total, total))
            throw FillCancelled();
        result.labels = total;
    });
    return result;
}

std::unique_ptr<Report::ReportDocument> prepareLabels(deTomekeep& environment)
{
    Report::Definition definition = dataReport4();
    RowSet rows = Report::rowSetOf(environment.command(definition.dataMember));
    return std::make_unique<Report::ReportDocument>(std::move(definition), std::move(rows));
}

std::unique_ptr<Report::ReportDocument> prepareSingleLabel(deTomekeep& environment, qlonglong bookId)
{
    Report::Definition definition = dataReport5();
    // The book's number goes in as a number the program wrote, never as typed text.
    environment.setCommandSource(definition.dataMember,
                                 QStringLiteral("select * from `qryBookLabel01` where BookId = ") +
                                     QString::number(bookId));
    RowSet rows = Report::rowSetOf(environment.command(definition.dataMember));
    return std::make_unique<Report::ReportDocument>(std::move(definition), std::move(rows));
}

std::optional<qlonglong> bookIdOf(const QString& bookIdText)
{
    bool ok = false;
    const qlonglong id = bookIdText.trimmed().toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return id;
}

} // namespace CatalogueReports
