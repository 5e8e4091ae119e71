/*
 * Reads and writes loans and borrowers through a Connection and words the messages about them.
 * Whatever returns loans goes through loansOf(), which appends a where or order clause to one
 * shared select and turns each row into a Loan. Writes that can be refused check first and touch
 * no table until the checks pass. Days are stored as ISO text, whose alphabetical order is also
 * date order; the SQL comparisons and sorts rely on that.
 */
#include "Loans.h"

#include "store/Connection.h"

#include <QRegularExpression>
#include <QSqlQuery>

namespace Loans {
namespace {

// Every loan's columns, its book's title (or the one kept) and its borrower's name (or the
// one kept), as loanFrom() reads them.
const QString loanColumns =
    QStringLiteral("select l.LoanID, l.LoanBookID, coalesce(b.BookDescription, l.LoanBookTitle),"
                   " l.LoanBorrowerID, coalesce(r.BorrowerName, l.LoanBorrowerName), l.LoanLent, l.LoanDue,"
                   " l.LoanReturned, l.LoanNotes"
                   " from tblLoan l left join tblBook b on b.BookID = l.LoanBookID"
                   " left join tblBorrower r on r.BorrowerID = l.LoanBorrowerID ");

// Null becomes an invalid QDate, which Loan takes to mean "no day due" or "still on loan".
QDate dayOf(const QVariant& value)
{
    return value.isNull() ? QDate() : QDate::fromString(value.toString(), Qt::ISODate);
}

// The indexes follow the column order of loanColumns, so a column moved there must move here too.
// history() also sorts by position in that list.
Loan loanFrom(const QSqlQuery& row)
{
    Loan loan;
    loan.id = row.value(0).toLongLong();
    // Kept as nullopt for a deleted book, since toLongLong() would turn null into 0 and make it
    // look like a book number.
    if (!row.value(1).isNull())
        loan.bookId = row.value(1).toLongLong();
    loan.title = row.value(2).toString();
    loan.borrowerId = row.value(3).toLongLong();
    loan.borrowerName = row.value(4).toString();
    loan.lent = dayOf(row.value(5));
    loan.due = dayOf(row.value(6));
    loan.returned = dayOf(row.value(7));
    loan.notes = row.value(8).toString();
    return loan;
}

// `rest` is SQL put straight after the joins, using the aliases l, b and r; values from callers
// belong in `values`, bound to its question marks.
QList<Loan> loansOf(const Connection& catalogue, const QString& rest, const QVariantList& values = {})
{
    QSqlQuery rows = catalogue.select(loanColumns + rest, values);
    QList<Loan> loans;
    while (rows.next())
        loans << loanFrom(rows);
    // next() returns false at the end of the rows and also on an error, so the loop alone cannot
    // tell a whole list from a partial one.
    catalogue.throwIfCutShort(rows);
    return loans;
}

// An invalid day has to be stored as null, not as empty text: '' sorts before every date, so
// "LoanDue < ?" would count a loan without a due day as overdue.
QVariant dayValue(const QDate& day)
{
    return day.isValid() ? QVariant(isoText(day)) : QVariant();
}

QVariant textOrNull(const QString& text)
{
    return text.trimmed().isEmpty() ? QVariant() : QVariant(text.trimmed());
}

} // namespace

QString isoText(const QDate& day)
{
    return day.isValid() ? day.toString(Qt::ISODate) : QString();
}

// A due day is optional, and one equal to the day lent is accepted.
QString checkLend(const QDate& lent, const QDate& due)
{
    if (!lent.isValid())
        return QStringLiteral("Please enter the day the book is lent.");
    if (due.isValid() && due < lent)
        return QStringLiteral("The day due cannot be before the day the book is lent.");
    return {};
}

QString checkReturn(const Loan& loan, const QDate& returned)
{
    if (!returned.isValid())
        return QStringLiteral("Please enter the day the book came back.");
    if (returned < loan.lent)
        return QStringLiteral("The day returned cannot be before the day the book was lent (%1).")
            .arg(longDay(loan.lent));
    return {};
}

// Edits the locale's format pattern, not the printed date, so names of days and months never need
// matching. "dddd, MMMM d, yyyy" becomes "MMMM d, yyyy", and without the year "MMMM d". The
// separators next to a removed part go with it, so no comma is left dangling.
QString longDay(const QDate& day, const QLocale& locale, bool withYear)
{
    QString format = locale.dateFormat(QLocale::LongFormat);
    // The day of the week says nothing here: "3 March 2026", not "Tuesday, 3 March 2026".
    static const QRegularExpression weekday(QStringLiteral("^dddd[,.]?\\s*|[,\\s]*dddd"));
    format.remove(weekday);
    if (!withYear) {
        static const QRegularExpression year(QStringLiteral("[,.\\s]*y+[.]?"));
        format.remove(year);
    }
    return locale.toString(day, format.trimmed());
}

// `today` matters only for an open loan with a due day. The due year is shown only when it differs
// from the year lent: lent 20 December 2026 and due 10 January 2027 needs it, lent and due in 2026
// does not.
QString describe(const Loan& loan, const QDate& today, const QLocale& locale)
{
    if (!loan.isOpen()) {
        // One arg() call with three values fills the markers in a single pass, so a borrower's
        // name that contains "%3" is not itself replaced.
        return QStringLiteral("Lent on %1 to %2, returned on %3")
            .arg(longDay(loan.lent, locale), loan.borrowerName, longDay(loan.returned, locale));
    }
    QString text = QStringLiteral("Lent on %1 to %2").arg(longDay(loan.lent, locale), loan.borrowerName);
    if (loan.due.isValid()) {
        const QString due = longDay(loan.due, locale, loan.due.year() != loan.lent.year());
        text += loan.isOverdueOn(today) ? QStringLiteral(", overdue since %1").arg(due)
                                        : QStringLiteral(", due %1").arg(due);
    }
    return text;
}

QList<Borrower> borrowers(const Connection& catalogue)
{
    // The subquery counts open loans per borrower, giving 0 for someone with none, where an inner
    // join would drop them. The number breaks ties between equal names, keeping the order stable.
    QSqlQuery rows = catalogue.select(QStringLiteral(
        "select r.BorrowerID, r.BorrowerName, r.BorrowerContact,"
        " (select count(*) from tblLoan l where l.LoanBorrowerID = r.BorrowerID and l.LoanReturned is null)"
        " from tblBorrower r order by r.BorrowerName, r.BorrowerID"));
    QList<Borrower> list;
    while (rows.next())
        list << Borrower{rows.value(0).toLongLong(), rows.value(1).toString(), rows.value(2).toString(),
                         rows.value(3).toInt()};
    catalogue.throwIfCutShort(rows);
    return list;
}

qint64 addBorrower(Connection& catalogue, const QString& name, const QString& contact)
{
    if (name.trimmed().isEmpty())
        throw DbError(DbError::Required, QStringLiteral("Please enter the borrower's name."));
    catalogue.execute(QStringLiteral("insert into tblBorrower (BorrowerName, BorrowerContact) values (?, ?)"),
                      {name.trimmed(), textOrNull(contact)});
    // SQLite keeps this number per connection, so it must be read on the same connection before
    // another insert.
    QSqlQuery id = catalogue.select(QStringLiteral("select last_insert_rowid()"));
    return id.next() ? id.value(0).toLongLong() : 0;
}

void updateBorrower(Connection& catalogue, qint64 id, const QString& name, const QString& contact)
{
    if (name.trimmed().isEmpty())
        throw DbError(DbError::Required, QStringLiteral("Please enter the borrower's name."));
    catalogue.execute(
        QStringLiteral("update tblBorrower set BorrowerName = ?, BorrowerContact = ? where BorrowerID = ?"),
        {name.trimmed(), textOrNull(contact), id});
}

int booksOnLoanTo(const Connection& catalogue, qint64 borrowerId)
{
    QSqlQuery lent = catalogue.select(
        QStringLiteral("select count(*) from tblLoan where LoanBorrowerID = ? and LoanReturned is null"),
        {borrowerId});
    return lent.next() ? lent.value(0).toInt() : 0;
}

QString stillLentText(int books)
{
    return books == 1
               ? QStringLiteral("This borrower still has a book on loan. Mark it returned first; the "
                                "borrower can then be deleted.")
               : QStringLiteral("This borrower still has %1 books on loan. Mark them returned first; the "
                                "borrower can then be deleted.")
                     .arg(books);
}

// The count comes before the delete, because an open loan must keep its borrower. `reason` may be
// null when the caller wants only the answer.
bool deleteBorrower(Connection& catalogue, qint64 id, QString* reason)
{
    if (const int books = booksOnLoanTo(catalogue, id); books > 0) {
        if (reason)
            *reason = stillLentText(books);
        return false;
    }
    catalogue.execute(QStringLiteral("delete from tblBorrower where BorrowerID = ?"), {id});
    return true;
}

// Both refusals come before the insert, dates first. The open loan is described as of the new
// lending day: if it was due 1 March and the new day is 5 March, the message says "overdue since".
qint64 lend(Connection& catalogue, qint64 bookId, qint64 borrowerId, const QDate& lent, const QDate& due,
            const QString& notes)
{
    const QString refused = checkLend(lent, due);
    if (!refused.isEmpty())
        throw DbError(DbError::Operation, refused);
    if (const auto open = currentLoanOf(catalogue, bookId)) {
        throw DbError(DbError::DuplicateKey,
                      QStringLiteral("This book is on loan already (%1).").arg(describe(*open, lent)));
    }
    // LoanReturned is not listed, so it stays null, which is what marks the loan as open to
    // currentLoanOf() and the counts. The title and borrower's name are not written either;
    // loanColumns reads them through its joins.
    catalogue.execute(QStringLiteral("insert into tblLoan (LoanBookID, LoanBorrowerID, LoanLent, LoanDue, "
                                     "LoanNotes) values (?, ?, ?, ?, ?)"),
                      {bookId, borrowerId, isoText(lent), dayValue(due), textOrNull(notes)});
    QSqlQuery id = catalogue.select(QStringLiteral("select last_insert_rowid()"));
    return id.next() ? id.value(0).toLongLong() : 0;
}

// The loan is read first because checkReturn() needs its day lent, and so that an unknown number
// is reported instead of updating nothing. Returning on the day lent is allowed.
void giveBack(Connection& catalogue, qint64 loanId, const QDate& returned)
{
    const QList<Loan> found = loansOf(catalogue, QStringLiteral("where l.LoanID = ?"), {loanId});
    if (found.isEmpty())
        throw DbError(DbError::NoCurrentRecord, QStringLiteral("The loan is no longer in the catalogue."));
    const QString refused = checkReturn(found.first(), returned);
    if (!refused.isEmpty())
        throw DbError(DbError::Operation, refused);
    catalogue.execute(QStringLiteral("update tblLoan set LoanReturned = ? where LoanID = ?"),
                      {isoText(returned), loanId});
}

std::optional<Loan> currentLoanOf(const Connection& catalogue, qint64 bookId)
{
    const QList<Loan> open =
        loansOf(catalogue, QStringLiteral("where l.LoanBookID = ? and l.LoanReturned is null"), {bookId});
    if (open.isEmpty())
        return std::nullopt;
    return open.first();
}

// The sort keys are 0 or 1 tests followed by the days. With today 10 March and loans due 12 March,
// 1 March, none and 5 March, the order is 1 March, 5 March, 12 March, none: "LoanDue is null" puts
// loans without a due day last.
QList<Loan> currentLoans(const Connection& catalogue, const QDate& today)
{
    return loansOf(catalogue,
                   QStringLiteral("where l.LoanReturned is null"
                                  " order by (l.LoanDue is not null and l.LoanDue < ?) desc,"
                                  " l.LoanDue is null, l.LoanDue, l.LoanLent, l.LoanID"),
                   {isoText(today)});
}

// "order by 3" and "order by 5" mean the third and fifth columns of loanColumns, the title and
// borrower name after their fallbacks, so loans of deleted books sort by the kept title. The ID
// that follows keeps the loans of two books with the same title, or two people with the same name,
// from mixing.
QList<Loan> history(const Connection& catalogue, HistoryOrder order)
{
    return loansOf(catalogue, order == HistoryOrder::ByBook
                                  ? QStringLiteral("order by 3, l.LoanBookID, l.LoanLent, l.LoanID")
                                  : QStringLiteral("order by 5, l.LoanBorrowerID, l.LoanLent, l.LoanID"));
}

QList<Loan> loansOfBook(const Connection& catalogue, qint64 bookId)
{
    return loansOf(catalogue,
                   QStringLiteral("where l.LoanBookID = ? order by l.LoanLent desc, l.LoanID desc"),
                   {bookId});
}

// "LoanReturned is not null" is 0 for open loans, so those come first and the returned ones after,
// each group latest first.
QList<Loan> loansOfBorrower(const Connection& catalogue, qint64 borrowerId)
{
    return loansOf(catalogue,
                   QStringLiteral("where l.LoanBorrowerID = ? order by l.LoanReturned is not null, "
                                  "l.LoanLent desc, l.LoanID desc"),
                   {borrowerId});
}

// Agrees with Loan::isOverdueOn(): a loan due today is not yet overdue, and a null due day fails
// the comparison, so it needs no test of its own.
int overdueCount(const Connection& catalogue, const QDate& today)
{
    QSqlQuery count = catalogue.select(
        QStringLiteral("select count(*) from tblLoan where LoanReturned is null and LoanDue < ?"),
        {isoText(today)});
    return count.next() ? count.value(0).toInt() : 0;
}

int loanCountOfBook(const Connection& catalogue, qint64 bookId)
{
    QSqlQuery count =
        catalogue.select(QStringLiteral("select count(*) from tblLoan where LoanBookID = ?"), {bookId});
    return count.next() ? count.value(0).toInt() : 0;
}

QString overdueNotice(int overdue)
{
    if (overdue <= 0)
        return {};
    return overdue == 1 ? QStringLiteral("1 loan is overdue (Edit > Loans).")
                        : QStringLiteral("%1 loans are overdue (Edit > Loans).").arg(overdue);
}

} // namespace Loans
