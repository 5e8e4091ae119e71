#pragma once

#include <QLocale>
#include <QString>

#include <optional>

// Money amounts: pounds and pence kept to four decimal places.
namespace Money {

double rounded(double amount);

// Reads an amount as a user types it: digits with one optional decimal point, optionally
// preceded by the regional currency symbol and using its grouping ("£1,234.50").
// Anything else ("12a", "1.2.3") gives no value.
std::optional<double> parse(const QString& text);

// The locale amounts are written in: `regional` itself, or where it names no currency (C,
// POSIX, C.UTF-8) the United Kingdom's, so prices show the pound, the catalogue's own
// currency, and never print as bare numbers.
QLocale moneyLocale(const QLocale& regional);
QLocale moneyLocale();
QString currencySymbol(const QLocale& regional);

// The amount as regional currency with exactly two decimals (£1,234.50).
QString toCurrency(double amount);

// The amount as a plain regional number with every digit it has and no grouping ("23456.939",
// in Germany "23456,939"): parse() reads it back to the same amount.
QString toPlainNumber(double amount);

} // namespace Money
