/*
 * Reads amounts typed by a user, rounds them and writes them back as text. The parser and both
 * writers take their symbol, grouping and decimal point from moneyLocale(), so they agree on the
 * format. Parsed amounts also go through rounded(), so text and stored values share the same four
 * decimals.
 */
#include "Money.h"

#include <QLocale>
#include <QRegularExpression>

#include <cmath>

namespace Money {

double rounded(double amount)
{
    // Halves go away from zero: 1.23456 becomes 12345.6, then 12346, then 1.2346.
    return std::round(amount * 10000.0) / 10000.0;
}

std::optional<double> parse(const QString& text)
{
    const QLocale locale = moneyLocale();
    QString s = text.trimmed();
    const QString symbol = locale.currencySymbol();
    bool negative = false;
    if (s.startsWith(u'-')) {
        negative = true;
        s = s.mid(1).trimmed();
    }
    if (!symbol.isEmpty() && s.startsWith(symbol))
        s = s.mid(symbol.size()).trimmed();
    if (!symbol.isEmpty() && s.endsWith(symbol))
        s = s.left(s.size() - symbol.size()).trimmed();
    // A minus may stand before or after the symbol, "-£5" or "£-5". A second one is left in the
    // text and fails the pattern.
    if (s.startsWith(u'-') && !negative) {
        negative = true;
        s = s.mid(1);
    }
    const QString group = locale.groupSeparator();
    const QString point = locale.decimalPoint();
    // Grouping is accepted only in its proper places: 1,234.50 but not 1,2,3.
    const QString pattern = QStringLiteral("^(\\d{1,3}(%1\\d{3})+|\\d+)(%2\\d*)?$|^%2\\d+$")
                                .arg(QRegularExpression::escape(group), QRegularExpression::escape(point));
    const QRegularExpression valid(pattern);
    if (s.isEmpty() || !valid.match(s).hasMatch())
        return std::nullopt;
    // The grouping goes before the point is replaced: German "1.234,5" becomes "1234,5", then
    // "1234.5". The other order would strip the new point as grouping.
    s.remove(group);
    s.replace(point, QStringLiteral("."));
    bool ok = false;
    const double value = s.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return rounded(negative ? -value : value);
}

QLocale moneyLocale(const QLocale& regional)
{
    if (!regional.currencySymbol().isEmpty())
        return regional;
    return QLocale(QLocale::English, QLocale::UnitedKingdom);
}

QLocale moneyLocale()
{
    return moneyLocale(QLocale());
}

QString currencySymbol(const QLocale& regional)
{
    return moneyLocale(regional).currencySymbol();
}

QString toCurrency(double amount)
{
    const QLocale locale = moneyLocale();
    return locale.toCurrencyString(amount, locale.currencySymbol(), 2);
}

QString toPlainNumber(double amount)
{
    QLocale locale = moneyLocale();
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(amount, 'g', 15);
}

} // namespace Money
