#pragma once

#include <QDate>
#include <QString>
#include <QVariant>

// The display formats of report fields, written as the classic format strings:
//   ""                   the value as it is (nothing for a missing value);
//   "#,##0.00", "0.00"   numbers: a ',' groups thousands, the 0s and #s after the point
//                        give the decimals; literal text around the digits ("£", "$",
//                        "\"£\"", "\£") is printed as written;
//   "Yes/No"             flags: "Yes" for true, "No" for false and for a missing value;
//   "Long Date", "Short Date"  dates in the regional long or short form.
// Separators and date forms follow the default QLocale.
namespace Report::DisplayFormat {

QString apply(const QVariant& value, const QString& format);

QString longDate(const QDate& date);

} // namespace Report::DisplayFormat
