/*
 * Builds the date boxes of the loan windows and reads and writes the usual loan length.
 */
#include "LoanDays.h"

#include "window/Settings.h"

#include <QCalendarWidget>
#include <QDateEdit>
#include <QLocale>

namespace LoanDays {

QDateEdit* makeDayBox(QWidget* parent, const QString& objectName, const QDate& day)
{
    auto* box = new QDateEdit(day, parent);
    box->setObjectName(objectName);
    box->setCalendarPopup(true);
    box->setDisplayFormat(QLocale().dateFormat(QLocale::ShortFormat));
    // The calendar widget exists only once the popup is switched on above.
    box->calendarWidget()->setFirstDayOfWeek(QLocale().firstDayOfWeek());
    box->setMinimumDate(QDate(1900, 1, 1));
    return box;
}

int loanDays()
{
    bool ok = false;
    const int days = Settings::get(section, QStringLiteral("LoanDays")).toInt(&ok);
    // Text that is no number, zero and negatives fall back: "abc" and "0" both give 28.
    return ok && days > 0 ? days : defaultDays;
}

void setLoanDays(int days)
{
    Settings::save(section, QStringLiteral("LoanDays"), QString::number(std::max(1, days)));
}

} // namespace LoanDays
