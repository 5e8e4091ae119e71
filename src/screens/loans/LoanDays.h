#pragma once

#include <QDate>
#include <QString>

class QDateEdit;
class QWidget;

// What the loan windows share: the boxes their days are typed in, and how long a loan lasts
// unless the collector says otherwise.
namespace LoanDays {

// A day box: typed in the locale's short format ("03/03/2026"), with a calendar to pick from.
QDateEdit* makeDayBox(QWidget* parent, const QString& objectName, const QDate& day);

// The days a book is lent for when nothing else is said (the day due proposed), a setting.
inline constexpr int defaultDays = 28;
int loanDays();
void setLoanDays(int days);

// The settings section of the loans.
inline const QString section = QStringLiteral("frmLoans");

} // namespace LoanDays
