#pragma once

#include <QDate>
#include <QList>
#include <QLocale>
#include <QString>

#include <optional>

class Connection;

// Who has which book: the borrowers, the loans and their history (tblBorrower, tblLoan). A
// book is on loan while it has a loan without a return day, and on one loan at a time. The
// functions throw DbError when the store refuses.
namespace Loans {

struct Borrower
{
    qint64 id = 0;
    QString name;
    QString contact;
    int booksOnLoan = 0;
};

struct Loan
{
    qint64 id = 0;
    std::optional<qint64> bookId; // none once the book was deleted: its title is kept
    QString title;
    qint64 borrowerId = 0;
    QString borrowerName;
    QDate lent;
    QDate due;      // invalid: no day due
    QDate returned; // invalid: still on loan
    QString notes;

    bool isOpen() const { return !returned.isValid(); }
    // On loan after its day due.
    bool isOverdueOn(const QDate& today) const { return isOpen() && due.isValid() && due < today; }
};

// Dates are kept as ISO text ("2026-03-03"); an invalid date as null.
QString isoText(const QDate& day);

// The message for a lend that cannot be made as given, or empty when it can.
QString checkLend(const QDate& lent, const QDate& due);
// The message for a return day before the day lent, or empty.
QString checkReturn(const Loan& loan, const QDate& returned);

// "3 March 2026": the locale's long form without the day of the week; `withYear` false
// leaves the year out ("3 April").
QString longDay(const QDate& day, const QLocale& locale = QLocale(), bool withYear = true);
// The loan in plain words: "Lent on 3 March 2026 to Ann Smith, due 3 April", "..., overdue
// since 3 April", "Returned on ...".
QString describe(const Loan& loan, const QDate& today, const QLocale& locale = QLocale());

// Borrowers by name, with the number of books each has now.
QList<Borrower> borrowers(const Connection& catalogue);
// Adds a borrower; returns its number.
qint64 addBorrower(Connection& catalogue, const QString& name, const QString& contact = {});
void updateBorrower(Connection& catalogue, qint64 id, const QString& name, const QString& contact);
// The books the borrower has now, and what a delete refused for them says.
int booksOnLoanTo(const Connection& catalogue, qint64 borrowerId);
QString stillLentText(int books);
// Refused (false, with the reason in `reason`) while the borrower has books on loan; their
// past loans stay in the history under their name.
bool deleteBorrower(Connection& catalogue, qint64 id, QString* reason = nullptr);

// Lends a book; returns the loan's number. Refused (DbError::Operation with the message)
// when the book is on loan already or the dates do not fit.
qint64 lend(Connection& catalogue, qint64 bookId, qint64 borrowerId, const QDate& lent, const QDate& due,
            const QString& notes = {});
// Marks a loan returned on `returned`.
void giveBack(Connection& catalogue, qint64 loanId, const QDate& returned);

// The book's open loan, if it is on loan.
std::optional<Loan> currentLoanOf(const Connection& catalogue, qint64 bookId);
// The loans not yet returned: those overdue on `today` first (the longest overdue first),
// then by the day due and the day lent.
QList<Loan> currentLoans(const Connection& catalogue, const QDate& today);
// Every loan, by title then day lent; or by borrower then day lent.
enum class HistoryOrder
{
    ByBook,
    ByBorrower
};
QList<Loan> history(const Connection& catalogue, HistoryOrder order);
// The loans of one book or one borrower, the latest first.
QList<Loan> loansOfBook(const Connection& catalogue, qint64 bookId);
QList<Loan> loansOfBorrower(const Connection& catalogue, qint64 borrowerId);
// The number of loans overdue on `today`.
int overdueCount(const Connection& catalogue, const QDate& today);
// The number of loans, past and present, of a book.
int loanCountOfBook(const Connection& catalogue, qint64 bookId);

// The status bar's notice for `overdue` loans ("2 loans are overdue."), empty for none.
QString overdueNotice(int overdue);

} // namespace Loans
