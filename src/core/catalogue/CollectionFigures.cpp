/*
 * Reads the collection's figures with aggregate queries over the books, and turns a typed
 * percentage into a change of every price. SQL gives null for a sum or an extreme over no rows, so
 * the money figures pass through one helper that makes them 0. For a revaluation, text goes
 * through parsePercentage and then the limit check of acceptedPercentage; applyIncrease takes its
 * number as it comes and hands the factor and two texts to History::revalue.
 */
#include "CollectionFigures.h"

#include "history/History.h"

#include "ScreenStatements.h"
#include "store/Connection.h"
#include "store/Recordset.h"

#include <QLocale>
#include <QRegularExpression>

namespace CollectionFigures {

namespace {

double moneyOrZero(const QVariant& value)
{
    return value.isNull() ? 0.0 : value.toDouble();
}

} // namespace

Statistics readStatistics(Connection& connection)
{
    Statistics figures;
    Recordset rows;
    rows.open(ScreenStatements::statistics, connection);
    figures.books = rows.value(QStringLiteral("TotalNoBooks")).toLongLong();
    figures.totalValue = moneyOrZero(rows.value(QStringLiteral("TotalValue")));
    figures.averageCost = moneyOrZero(rows.value(QStringLiteral("AverageCost")));
    figures.expensive = moneyOrZero(rows.value(QStringLiteral("Expensive")));
    figures.cheapest = moneyOrZero(rows.value(QStringLiteral("Cheapest")));
    // One Recordset serves both queries, so the first is closed before the second is opened.
    rows.close();

    // Year 0 means "not recorded": the oldest year is the smallest recorded one.
    rows.open(
        QStringLiteral("select   min(BookWhenPublished) as Oldest from tblBook where BookWhenPublished <> 0"),
        connection);
    const QVariant oldest = rows.value(QStringLiteral("Oldest"));
    if (!oldest.isNull())
        figures.oldest = oldest.toLongLong();
    return figures;
}

double totalValue(Connection& connection)
{
    Recordset rows;
    rows.open(QStringLiteral("select sum(BookPrice) as TotalValue from tblBook"), connection);
    return moneyOrZero(rows.value(QStringLiteral("TotalValue")));
}

std::optional<double> parsePercentage(const QString& text)
{
    static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)$"));
    // The point, or the regional decimal sign ("2,5" in Germany); group separators never.
    QString trimmed = text.trimmed();
    const QString decimal = QLocale().decimalPoint();
    // With a comma as the regional sign "2,5" becomes "2.5". Text that already holds a point is
    // left alone, so "1.234,5" keeps its comma and fails the pattern below.
    if (decimal != QLatin1String(".") && !trimmed.contains(u'.'))
        trimmed.replace(decimal, QLatin1String("."));
    if (!number.match(trimmed).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double value = trimmed.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

std::optional<double> acceptedPercentage(const QString& text)
{
    const std::optional<double> percentage = parsePercentage(text);
    if (!percentage || *percentage < -maxPercentage || *percentage > maxPercentage)
        return std::nullopt;
    return percentage;
}

double factorFor(double percentage)
{
    return (percentage + 100.0) / 100.0;
}

int applyIncrease(Connection& connection, double percentage)
{
    const QString amount = QLocale().toString(std::abs(percentage), 'g', 15) + u'%';
    const bool raised = percentage >= 0;
    // The last argument puts a literal %1 where %3 stood, so the second text still has a place to
    // fill: "Raised all prices by 5%: %1".
    return History::revalue(connection, factorFor(percentage),
                            QStringLiteral("%1 All Prices by %2")
                                .arg(raised ? QStringLiteral("Raise") : QStringLiteral("Lower"), amount),
                            QStringLiteral("%1 all prices by %2: %3")
                                .arg(raised ? QStringLiteral("Raised") : QStringLiteral("Lowered"), amount,
                                     QStringLiteral("%1")));
}

} // namespace CollectionFigures
